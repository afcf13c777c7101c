#pragma once
// Shared by the video tests: the encoded test media, streams cut into frames by FFmpeg's own
// parsers and fed as a camera sends them, reference pictures decoded by the ffmpeg program, a frame
// sink that keeps copies, and picture comparison.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "media/FrameSink.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace mediatest {

struct StreamFrame {
  std::vector<uint8_t> data;
  bool bKey = false;
};

// The elementary stream cut into access units (H.264) or VOPs with their headers (MPEG-4).
inline std::vector<StreamFrame> SplitStream(const std::vector<uint8_t>& stream, AVCodecID enCodec) {
  std::vector<StreamFrame> frames;
  AVCodecParserContext* pParser = av_parser_init(enCodec);
  AVCodecContext* pContext = avcodec_alloc_context3(nullptr);
  std::vector<uint8_t> padded(stream);
  padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  const uint8_t* p = padded.data();
  int nLeft = int(stream.size());
  for (bool bFlush = false; !bFlush;) {
    bFlush = nLeft == 0;
    uint8_t* pOut = nullptr;
    int nOut = 0;
    const int nUsed =
        av_parser_parse2(pParser, pContext, &pOut, &nOut, p, nLeft, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    p += nUsed;
    nLeft -= nUsed;
    // The MPEG-4 parser tells key frames by their picture type only.
    if (nOut > 0)
      frames.push_back({std::vector<uint8_t>(pOut, pOut + nOut),
                        pParser->key_frame == 1 || pParser->pict_type == AV_PICTURE_TYPE_I});
  }
  av_parser_close(pParser);
  avcodec_free_context(&pContext);
  return frames;
}

// A frame as the camera sends it: its group number and its place in the group.
struct CameraFrame {
  std::vector<uint8_t> data;
  uint16_t usSeq = 0;
  uint8_t ucSubSeq = 0;
};

// Groups start at key frames; extension headers of nExtension bytes (0: none) go in front.
inline std::vector<CameraFrame> AsCameraFrames(const std::vector<StreamFrame>& frames, uint8_t nExtension,
                                               uint16_t usFirstSeq = 100) {
  std::vector<CameraFrame> out;
  uint16_t usSeq = usFirstSeq - 1;
  uint8_t ucSubSeq = 0;
  for (const StreamFrame& frame : frames) {
    if (frame.bKey) {
      ++usSeq;
      ucSubSeq = 0;
    } else {
      ++ucSubSeq;
    }
    CameraFrame c{{}, usSeq, ucSubSeq};
    if (nExtension) {
      c.data.assign(nExtension, 0xEE);
      c.data[0] = nExtension;
    }
    c.data.insert(c.data.end(), frame.data.begin(), frame.data.end());
    out.push_back(std::move(c));
  }
  return out;
}

// Output of a command, read whole.
inline std::vector<uint8_t> RunCommand(const std::string& szCommand) {
  std::vector<uint8_t> out;
  if (FILE* pPipe = popen(szCommand.c_str(), "r")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pPipe)) > 0) out.insert(out.end(), buffer, buffer + n);
    pclose(pPipe);
  }
  return out;
}

// The pictures of a file as the ffmpeg program decodes them, in the sink's 32-bit layout.
inline std::vector<uint8_t> ReferencePictures(const std::string& szPath) {
  return RunCommand("ffmpeg -v error -threads 1 -i '" + szPath + "' -f rawvideo -pix_fmt bgra -");
}

struct KeptPicture {
  uint32_t nWidth = 0, nHeight = 0;
  std::vector<uint8_t> pixels;  // rows of nWidth * 4 bytes
  int64_t llTimestampUs = 0;
};

// Keeps copies of the pictures it is handed: all of them, or the last nKeep.
class CKeepingSink final : public IFrameSink {
 public:
  explicit CKeepingSink(size_t nKeep = SIZE_MAX) : m_nKeep(nKeep) {}
  void OnVideoPicture(const VideoPicture& picture) override {
    KeptPicture kept{picture.nWidth, picture.nHeight, {}, picture.llTimestampUs};
    for (uint32_t y = 0; y < picture.nHeight; ++y) {
      const uint8_t* pRow = picture.pPixels + size_t(y) * picture.nStride;
      kept.pixels.insert(kept.pixels.end(), pRow, pRow + size_t(picture.nWidth) * 4);
    }
    std::lock_guard lock(m_mutex);
    ++m_nCount;
    if (m_pictures.size() == m_nKeep) m_pictures.erase(m_pictures.begin());
    m_pictures.push_back(std::move(kept));
  }
  std::vector<KeptPicture> Pictures() const {
    std::lock_guard lock(m_mutex);
    return m_pictures;
  }
  // Pictures handed over so far, kept or not.
  size_t Count() const {
    std::lock_guard lock(m_mutex);
    return m_nCount;
  }

 private:
  const size_t m_nKeep;
  mutable std::mutex m_mutex;
  std::vector<KeptPicture> m_pictures;
  size_t m_nCount = 0;
};

// PSNR of the colour bytes (alpha left out); 100 for identical pictures.
inline double Psnr(const uint8_t* pA, const uint8_t* pB, size_t nPixels) {
  double dSum = 0;
  for (size_t i = 0; i < nPixels * 4; ++i) {
    if (i % 4 == 3) continue;
    const double d = double(pA[i]) - double(pB[i]);
    dSum += d * d;
  }
  const double dMse = dSum / double(nPixels * 3);
  return dMse == 0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / dMse);
}

// Mean of the R, G and B bytes, and the mean spread between them (0 for a grey picture).
struct PictureMeans {
  double dLevel = 0;
  double dColourfulness = 0;
};
inline PictureMeans MeansOf(const KeptPicture& picture) {
  PictureMeans means;
  const size_t nPixels = size_t(picture.nWidth) * picture.nHeight;
  for (size_t i = 0; i < nPixels; ++i) {
    const uint8_t* p = &picture.pixels[i * 4];
    means.dLevel += (p[0] + p[1] + p[2]) / 3.0;
    means.dColourfulness += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
  }
  means.dLevel /= double(nPixels);
  means.dColourfulness /= double(nPixels);
  return means;
}

// Width and height of an image file as ffprobe reads them, "WxH".
inline std::string ProbeSize(const std::string& szPath) {
  std::vector<uint8_t> out = RunCommand(
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
      "-of csv=s=x:p=0 '" +
      szPath + "'");
  std::string szSize(out.begin(), out.end());
  while (!szSize.empty() && (szSize.back() == '\n' || szSize.back() == '\r')) szSize.pop_back();
  return szSize;
}

}  // namespace mediatest
