// CVideoSession decoding a 20 s 1920x1080 H.264 stream, fed frame by frame as a camera sends it,
// beside the ffmpeg program decoding the same file in the same run. Both decode with one thread
// (the session's decoder thread count 1, "ffmpeg -threads 1"). The session also converts every
// picture to the frame sink's 32-bit pixels; the second reference line ("-pix_fmt bgra") has
// ffmpeg do the same conversion. Reports wall and CPU time of the best of three runs each and the
// ratio ours / ffmpeg.
//
//   video_session_bench [FILE]     (default: the test media's h264_1080p_long.h264)
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "media/FrameSink.h"
#include "media/VideoSession.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct Frame {
  std::vector<uint8_t> data;  // 12-byte extension header, then the access unit
  bool bKey;
};

std::vector<Frame> CameraFrames(const std::string& szPath) {
  std::vector<uint8_t> stream;
  if (FILE* pFile = std::fopen(szPath.c_str(), "rb")) {
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
      stream.insert(stream.end(), buffer, buffer + n);
    std::fclose(pFile);
  }
  std::vector<Frame> frames;
  AVCodecParserContext* pParser = av_parser_init(AV_CODEC_ID_H264);
  AVCodecContext* pContext = avcodec_alloc_context3(nullptr);
  const size_t nSize = stream.size();
  stream.resize(nSize + AV_INPUT_BUFFER_PADDING_SIZE);
  const uint8_t* p = stream.data();
  int nLeft = int(nSize);
  for (bool bFlush = false; !bFlush;) {
    bFlush = nLeft == 0;
    uint8_t* pOut = nullptr;
    int nOut = 0;
    const int nUsed =
        av_parser_parse2(pParser, pContext, &pOut, &nOut, p, nLeft, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    p += nUsed;
    nLeft -= nUsed;
    if (nOut > 0) {
      Frame frame{std::vector<uint8_t>(12, 0), pParser->key_frame == 1};
      frame.data[0] = 12;
      frame.data.insert(frame.data.end(), pOut, pOut + nOut);
      frames.push_back(std::move(frame));
    }
  }
  av_parser_close(pParser);
  avcodec_free_context(&pContext);
  return frames;
}

class CCountingSink final : public IFrameSink {
 public:
  void OnVideoPicture(const VideoPicture& picture) override { m_nPictures += picture.nWidth > 0; }
  std::atomic<uint32_t> m_nPictures{0};
};

Cost RunSession(const std::vector<Frame>& frames, uint32_t& nPictures) {
  CCountingSink sink;
  const double dWall = Now(), dCpu = CpuSeconds(RUSAGE_SELF);
  {
    CVideoSession session(sink, 1);
    uint16_t usSeq = 0;
    uint8_t ucSubSeq = 0;
    for (const Frame& frame : frames) {
      if (frame.bKey) {
        // A group at a time, so the decoder never falls behind and drops.
        session.WaitIdle(60000);
        ++usSeq;
        ucSubSeq = 0;
      } else {
        ++ucSubSeq;
      }
      VideoSample sample{frame.data.data(),   uint32_t(frame.data.size()), usSeq, ucSubSeq, 0, 0,
                         VIDEO_CODEC_H264_EXT};
      session.AddBuffer(sample);
    }
    session.WaitIdle(60000);
  }
  nPictures = sink.m_nPictures;
  return {Now() - dWall, CpuSeconds(RUSAGE_SELF) - dCpu};
}

Cost RunFfmpeg(const std::string& szPath, const char* pszOutput) {
  const std::string szCommand = "ffmpeg -v error -threads 1 -i '" + szPath + "' " + pszOutput + " -f null -";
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
  const std::vector<Frame> frames = CameraFrames(szPath);
  if (frames.empty()) {
    std::fprintf(stderr, "no frames in %s\n", szPath.c_str());
    return 1;
  }
  Cost ours, plain, bgra;
  uint32_t nPictures = 0;
  for (int i = 0; i < 3; ++i) {
    Keep(plain, RunFfmpeg(szPath, ""));
    Keep(ours, RunSession(frames, nPictures));
    Keep(bgra, RunFfmpeg(szPath, "-pix_fmt bgra"));
  }
  std::printf("%s: %zu frames, %u pictures decoded by the session\n", szPath.c_str(), frames.size(),
              nPictures);
  std::printf("%-36s %8s %8s %8s\n", "", "wall s", "cpu s", "fps");
  auto line = [&](const char* pszName, const Cost& cost) {
    std::printf("%-36s %8.3f %8.3f %8.1f\n", pszName, cost.dWallS, cost.dCpuS,
                double(frames.size()) / cost.dWallS);
  };
  line("ffmpeg -threads 1 -f null", plain);
  line("ffmpeg -threads 1 -pix_fmt bgra", bgra);
  line("CVideoSession (1 thread) + RGB32", ours);
  std::printf("ratio ours / ffmpeg -f null:          wall %.3f, cpu %.3f\n", ours.dWallS / plain.dWallS,
              ours.dCpuS / plain.dCpuS);
  std::printf("ratio ours / ffmpeg -pix_fmt bgra:    wall %.3f, cpu %.3f\n", ours.dWallS / bgra.dWallS,
              ours.dCpuS / bgra.dCpuS);
  return nPictures == frames.size() ? 0 : 1;
}
