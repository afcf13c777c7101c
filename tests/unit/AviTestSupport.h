#pragma once
// Shared by the AVI tests: downloaded frames built from the test media (extension header with the
// frame's time in front of each picture, ADTS sound frames), the chunks of a written file, and
// ffprobe's view of it.
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "VideoTestSupport.h"
#include "media/DownloadFrame.h"

namespace avitest {

// 2014-01-01 00:00:00 as a record time.
constexpr uint32_t kRecordTime2014 = 1388534400;

// A downloaded frame that owns its bytes.
struct TestFrame {
  std::vector<uint8_t> bytes;
  uint8_t byKind = MEDIA_VIDEO_H264;
  uint16_t usSeq = 0;
  uint8_t ucSubSeq = 0;
  uint32_t dwRecordTime = 0;
  bool bExtension = true;

  DownloadFrame Frame() const {
    DownloadFrame frame;
    frame.pData = bytes.data();
    frame.ulLen = uint32_t(bytes.size());
    frame.ulCameraID = 0x01020304;
    frame.usSeq = usSeq;
    frame.ucSubSeq = ucSubSeq;
    frame.byKind = byKind;
    frame.byExtension = !frame.IsAudio() && bExtension ? 1 : 0;
    frame.dwRecordTime = dwRecordTime;
    frame.byMediaType = DownloadMediaTypeOf(byKind);
    frame.ulRawLen = frame.ulLen + 8;
    return frame;
  }
};

// The extension header as the media engine leaves it: length, a byte, then seconds and
// microseconds in host order; nLength - 10 further bytes of 0xEE.
inline std::vector<uint8_t> ExtensionHeader(uint32_t dwSeconds, uint32_t dwMicroseconds,
                                            uint8_t byLength = 10) {
  std::vector<uint8_t> header(std::max<size_t>(byLength, 10), 0xEE);
  header[0] = byLength;
  header[1] = 0;
  std::memcpy(&header[2], &dwSeconds, 4);
  std::memcpy(&header[6], &dwMicroseconds, 4);
  return header;
}

// A video frame at a time given in microseconds after kRecordTime2014 (extension and record time).
inline TestFrame VideoFrame(const std::vector<uint8_t>& picture, uint16_t usSeq, uint8_t ucSubSeq,
                            uint64_t ullTimeUs, uint8_t byKind = MEDIA_VIDEO_H264) {
  const uint32_t dwSeconds = kRecordTime2014 + uint32_t(ullTimeUs / 1000000);
  TestFrame frame{ExtensionHeader(dwSeconds, uint32_t(ullTimeUs % 1000000)), byKind, usSeq, ucSubSeq,
                  dwSeconds};
  frame.bytes.insert(frame.bytes.end(), picture.begin(), picture.end());
  return frame;
}

// An elementary stream of the test media as camera frames at 25 frames/s from ullStartUs, one
// group of pictures per key frame.
inline std::vector<TestFrame> VideoStream(const std::string& szMedia, AVCodecID enCodec,
                                          uint64_t ullStartUs = 0, uint16_t usFirstSeq = 100) {
  const std::vector<mediatest::CameraFrame> camera = mediatest::AsCameraFrames(
      mediatest::SplitStream(mediatest::ReadFile(mediatest::MediaPath(szMedia)), enCodec), 0, usFirstSeq);
  const uint8_t byKind = enCodec == AV_CODEC_ID_MPEG4 ? MEDIA_VIDEO_MPEG4 : MEDIA_VIDEO_H264;
  std::vector<TestFrame> frames;
  for (size_t i = 0; i < camera.size(); ++i)
    frames.push_back(
        VideoFrame(camera[i].data, camera[i].usSeq, camera[i].ucSubSeq, ullStartUs + i * 40000, byKind));
  return frames;
}

// The ADTS frames of tone.aac (1024 samples at 16 kHz each) as sound frames from ullStartUs.
inline std::vector<TestFrame> ToneFrames(uint64_t ullStartUs = 0) {
  std::vector<TestFrame> frames;
  const auto adts = AudioTest::AdtsFrames(mediatest::ReadFile(mediatest::MediaPath("tone.aac")));
  for (size_t i = 0; i < adts.size(); ++i) {
    const uint64_t ullTimeUs = ullStartUs + i * 64000;
    frames.push_back(
        {adts[i], MEDIA_AUDIO_AAC, uint16_t(i), 0, kRecordTime2014 + uint32_t(ullTimeUs / 1000000)});
  }
  return frames;
}

// One chunk of a file's movi list.
struct FileChunk {
  std::string szId;
  std::vector<uint8_t> data;
};

inline uint32_t U32At(const std::vector<uint8_t>& file, size_t nOffset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | file.at(nOffset + size_t(i));
  return v;
}

// The chunks of a file written by our writer, walked from the movi list with their pad bytes.
inline std::vector<FileChunk> ReadChunks(const std::vector<uint8_t>& file) {
  std::vector<FileChunk> chunks;
  if (file.size() < 326) return chunks;
  const size_t nEnd = 322 + U32At(file, 318);
  for (size_t i = 326; i + 8 <= nEnd && i + 8 <= file.size();) {
    if (i % 2 != 0) ++i;
    const uint32_t dwSize = U32At(file, i + 4);
    if (i + 8 + dwSize > file.size()) break;
    chunks.push_back({std::string(file.begin() + long(i), file.begin() + long(i) + 4),
                      std::vector<uint8_t>(file.begin() + long(i) + 8, file.begin() + long(i + 8 + dwSize))});
    i += 8 + dwSize;
  }
  return chunks;
}

// ffprobe's stream entries of a file, "type:key" -> value for the first video and sound stream.
inline std::map<std::string, std::string> ProbeStreams(const std::string& szPath,
                                                       const std::string& szExtra = "") {
  const std::vector<uint8_t> out = mediatest::RunCommand(
      "ffprobe -v error " + szExtra +
      " -show_entries stream=codec_type,codec_tag_string,codec_name,width,height,nb_frames,nb_read_frames,"
      "sample_rate,channels,duration -of default '" +
      szPath + "' 2>/dev/null");
  std::map<std::string, std::string> entries, section;
  std::istringstream lines(std::string(out.begin(), out.end()));
  for (std::string szLine; std::getline(lines, szLine);) {
    if (szLine == "[/STREAM]") {
      for (const auto& [szKey, szValue] : section)
        entries.emplace(section["codec_type"] + ":" + szKey, szValue);
      section.clear();
    } else if (const size_t nEq = szLine.find('='); nEq != std::string::npos) {
      section[szLine.substr(0, nEq)] = szLine.substr(nEq + 1);
    }
  }
  return entries;
}

// Names of the files in a folder, sorted.
inline std::vector<std::string> FileNames(const std::string& szDir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(szDir))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace avitest
