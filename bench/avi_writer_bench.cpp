// The AVI layer writing a long H.264 frame sequence (the 20 s 1920x1080 test stream, each frame
// with the camera's extension header and its time) through CAVIProcess, beside "ffmpeg -c copy"
// of the same elementary stream into AVI in the same run. Both write into the same scratch folder.
// Reports wall and CPU time of the best of three runs, the elementary-stream megabytes per second
// of each and the ratio ours / ffmpeg. The ffmpeg figure includes its start-up and stream parsing;
// ours starts from frames already cut.
//
//   avi_writer_bench [FILE]     (default: the test media's h264_1080p_long.h264)
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "avi/AVIProcess.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct Frame {
  std::vector<uint8_t> data;  // extension header with the frame's time, then the access unit
  uint16_t usSeq;
  uint8_t ucSubSeq;
};

std::vector<Frame> CameraFrames(const std::string& szPath, size_t& nStreamBytes) {
  std::vector<uint8_t> stream;
  if (FILE* pFile = std::fopen(szPath.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
      stream.insert(stream.end(), buffer, buffer + n);
    std::fclose(pFile);
  }
  nStreamBytes = stream.size();
  std::vector<Frame> frames;
  AVCodecParserContext* pParser = av_parser_init(AV_CODEC_ID_H264);
  AVCodecContext* pContext = avcodec_alloc_context3(nullptr);
  stream.resize(nStreamBytes + AV_INPUT_BUFFER_PADDING_SIZE);
  const uint8_t* p = stream.data();
  int nLeft = int(nStreamBytes);
  uint16_t usSeq = 0;
  uint8_t ucSubSeq = 0;
  for (bool bFlush = false; !bFlush;) {
    bFlush = nLeft == 0;
    uint8_t* pOut = nullptr;
    int nOut = 0;
    const int nUsed =
        av_parser_parse2(pParser, pContext, &pOut, &nOut, p, nLeft, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    p += nUsed;
    nLeft -= nUsed;
    if (nOut <= 0) continue;
    if (pParser->key_frame == 1) {
      ++usSeq;
      ucSubSeq = 0;
    } else {
      ++ucSubSeq;
    }
    const uint64_t ullTimeUs = uint64_t(frames.size()) * 40000;
    const uint32_t dwSeconds = 1388534400 + uint32_t(ullTimeUs / 1000000),
                   dwMicros = uint32_t(ullTimeUs % 1000000);
    Frame frame{std::vector<uint8_t>(10, 0), usSeq, ucSubSeq};
    frame.data[0] = 10;
    std::memcpy(&frame.data[2], &dwSeconds, 4);
    std::memcpy(&frame.data[6], &dwMicros, 4);
    frame.data.insert(frame.data.end(), pOut, pOut + nOut);
    frames.push_back(std::move(frame));
  }
  av_parser_close(pParser);
  avcodec_free_context(&pContext);
  return frames;
}

class CNoEvents : public IAVIEvents {
 public:
  void NeedReCreateFile() override { ++m_nReCreate; }
  void OnError(int) override {}
  int m_nReCreate = 0;
};

Cost RunOurs(const std::vector<Frame>& frames, const std::string& szOut, bool& bOk) {
  const double dWall = Now(), dCpu = CpuSeconds(RUSAGE_SELF);
  CNoEvents events;
  size_t nWritten = 0;
  {
    CAVIProcess avi(&events);
    bOk = avi.Create(szOut, u"/records/cam/140101000000.avi", false, AVI_MODE_H264, -1, -1, -1);
    for (const Frame& frame : frames)
      nWritten +=
          avi.WriteVideoData(frame.data.data(), frame.data.size(), frame.usSeq, frame.ucSubSeq) ? 1 : 0;
  }  // closing writes the index and the header
  bOk = bOk && nWritten == frames.size() && events.m_nReCreate == 0;
  return {Now() - dWall, CpuSeconds(RUSAGE_SELF) - dCpu};
}

Cost RunFfmpeg(const std::string& szPath, const std::string& szOut) {
  const std::string szCommand = "ffmpeg -v error -y -i '" + szPath + "' -c copy -f avi '" + szOut + "'";
  const double dWall = Now(), dCpu = CpuSeconds(RUSAGE_CHILDREN);
  if (std::system(szCommand.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", szCommand.c_str());
  return {Now() - dWall, CpuSeconds(RUSAGE_CHILDREN) - dCpu};
}

void Keep(Cost& best, const Cost& run) {
  best.dWallS = std::min(best.dWallS, run.dWallS);
  best.dCpuS = std::min(best.dCpuS, run.dCpuS);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string szPath = argc > 1 ? argv[1] : std::string(VELMORA_MEDIA_DIR) + "/h264_1080p_long.h264";
  size_t nStreamBytes = 0;
  const std::vector<Frame> frames = CameraFrames(szPath, nStreamBytes);
  if (frames.empty()) {
    std::fprintf(stderr, "no frames in %s\n", szPath.c_str());
    return 1;
  }
  std::string szTemplate = (std::filesystem::temp_directory_path() / "velmora-avibench-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(szTemplate.data());
  const std::string szOurs = (dir / "ours.avi").string(), szReference = (dir / "ffmpeg.avi").string();
  Cost ours, reference;
  bool bOk = true;
  for (int i = 0; i < 3; ++i) {
    Keep(reference, RunFfmpeg(szPath, szReference));
    bool bRun = false;
    Keep(ours, RunOurs(frames, szOurs, bRun));
    bOk = bOk && bRun;
  }
  const double dMb = double(nStreamBytes) / 1e6;
  std::printf("%s: %zu frames, %.1f MB elementary stream; files: ours %.1f MB, ffmpeg %.1f MB\n",
              szPath.c_str(), frames.size(), dMb, double(std::filesystem::file_size(szOurs)) / 1e6,
              double(std::filesystem::file_size(szReference)) / 1e6);
  std::printf("%-30s %8s %8s %8s\n", "", "wall s", "cpu s", "MB/s");
  auto line = [&](const char* pszName, const Cost& cost) {
    std::printf("%-30s %8.4f %8.4f %8.1f\n", pszName, cost.dWallS, cost.dCpuS, dMb / cost.dWallS);
  };
  line("ffmpeg -c copy -f avi", reference);
  line("CAVIProcess", ours);
  std::printf("ratio ours / ffmpeg: wall %.3f, cpu %.3f (speed-up %.1fx)\n", ours.dWallS / reference.dWallS,
              ours.dCpuS / reference.dCpuS, reference.dWallS / ours.dWallS);
  std::filesystem::remove_all(dir);
  return bOk ? 0 : 1;
}
