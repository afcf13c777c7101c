// Media receive path: a 1080p H.264 stream cut into 1288-byte media datagrams is sent over loopback
// at full speed (and then paced) to the live-view port; the receiver is the real socket manager,
// reassembly and media engine with a selected camera, counting the frames that reach the media
// callback. The same traffic is also drained by a plain recvmmsg loop in the same run. Run inside
// scripts/netns-run.sh:
//
//   scripts/netns-run.sh -- BUILD/bench/media_receive BUILD/media/h264_1080p_long.h264 [REPEATS]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/CameraTypes.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "device/WindowsManage.h"
#include "media/EngMedia.h"
#include "media/MediaDataValid.h"
#include "net/LocalIp.h"
#include "net/PacketCapture.h"
#include "net/SocketManager.h"
#include "platform/PollEventLoop.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"
#include "protocol/OffCmdCameras.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t LOCAL_IP = 0x7F000001;
constexpr uint16_t LIVE_PORT = 8103;
constexpr uint16_t PLAIN_PORT = 18103;
constexpr uint32_t CAMERA_ID = 0x564D0001;
constexpr size_t kSegment = 1280;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Frames of the Annex B stream: each ends with a picture slice (NAL types 1 and 5); parameter sets
// and SEI go with the picture after them. Second element: key frame.
std::vector<std::pair<std::string, bool>> AccessUnits(const std::string& stream) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 < stream.size(); ++i)
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1)
      starts.push_back(i > 0 && stream[i - 1] == 0 ? i - 1 : i);
  std::vector<std::pair<std::string, bool>> frames;
  size_t nBegin = 0;
  bool bKey = false;
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t nStart = starts[k];
    const size_t nHeader = stream[nStart + 2] == 1 ? nStart + 3 : nStart + 4;
    const int nType = stream[nHeader] & 0x1F;
    if (nType == 5 || nType == 7) bKey = true;
    if (nType == 1 || nType == 5) {
      const size_t nEnd = k + 1 < starts.size() ? starts[k + 1] : stream.size();
      frames.push_back({stream.substr(nBegin, nEnd - nBegin), bKey});
      nBegin = nEnd;
      bKey = false;
    }
  }
  return frames;
}

// Media frame (mode 0x61 with a 10-byte extension header) of one access unit, cut into datagrams.
void AppendDatagrams(std::vector<std::string>& out, const std::string& unit, bool bKey, uint16_t usSeq) {
  std::string frame = {char(0x61), char(bKey ? 0 : 1), char(usSeq >> 8), char(usSeq & 0xFF)};
  const uint32_t dwId = CAMERA_ID;
  frame.append(reinterpret_cast<const char*>(&dwId), 4);
  frame += std::string("\x0A\0\0\0\0\0\0\0\0\0", 10);
  frame += unit;
  for (size_t nOffset = 0; nOffset < frame.size(); nOffset += kSegment) {
    const bool bOnly = frame.size() <= kSegment, bFinal = nOffset + kSegment >= frame.size();
    std::string d = {char(bOnly ? 0 : bFinal ? 1 : 2), 0, char(usSeq >> 8), char(usSeq & 0xFF)};
    const uint32_t uUnits = htonl(uint32_t(nOffset / 256));
    d.append(reinterpret_cast<const char*>(&uUnits), 4);
    out.push_back(d + frame.substr(nOffset, kSegment));
  }
}

// Sends every datagram to the port, at most uRate per second (0: as fast as possible).
void SendAll(const std::vector<std::string>& datagrams, uint16_t usPort, double dRate) {
  const int hSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(usPort);
  to.sin_addr.s_addr = htonl(LOCAL_IP);
  const Clock::time_point start = Clock::now();
  for (size_t i = 0; i < datagrams.size(); ++i) {
    if (dRate > 0)
      while (Seconds(Clock::now() - start) < double(i) / dRate) std::this_thread::yield();
    while (sendto(hSocket, datagrams[i].data(), datagrams[i].size(), 0, reinterpret_cast<sockaddr*>(&to),
                  sizeof to) < 0 &&
           errno == ENOBUFS)
      std::this_thread::yield();
  }
  close(hSocket);
}

// A discovery answer of the camera addressed to every client, as a camera lays it out.
std::vector<uint8_t> DiscoveryAnswer() {
  std::vector<uint8_t> body(104, 0);
  std::memcpy(body.data(), "Bench", 5);
  std::memcpy(body.data() + 32, "VMB000000001", 12);
  body[101] = 80;
  std::vector<uint8_t> out(COMMAND_BUFFER_SIZE);
  const size_t n = BuildCommand(out.data(), out.size(), 0x81, 0, CAMERA_ID, body.data(), body.size());
  out.resize(n);
  const uint32_t dwId = CAMERA_ID, dwAll = BROADCAST_DESTINATION;
  std::memcpy(out.data() + 8, &dwId, 4);
  std::memcpy(out.data() + 12, &dwAll, 4);
  return out;
}

// CPU time of the calling thread: the receiver's own cost, whatever else the machine runs.
double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Result {
  double dSeconds = 0;     // first send to the last frame (datagram) received
  double dCpuSeconds = 0;  // the receiving thread's CPU time
  uint64_t ulFrames = 0;
  uint64_t ulDatagrams = 0;
  uint64_t ulReassemblyLosses = 0;  // frames or datagrams the reassembly dropped (stream health)
};

// The windows' part: every notification has a listener.
class CQuietSink final : public INotifySink {
 public:
  void NotifySink(uint32_t, void*) override {}
};

class CReceiver {
 public:
  CReceiver() {
    SetLocalIpFilter({LOCAL_IP});
    SetPacketCaptureEnabled(false);
    for (uint32_t dwId : ALL_NOTIFY_IDS) m_hub.RegisterNotify(dwId, &m_sink);
    const std::vector<uint8_t> answer = DiscoveryAnswer();
    m_engCmd.DispatchDatagram(answer, 0x7F000014, 8000, false, false, 0);
    m_manager.SelectDevice(CAMERA_ID, SINGLE, PT_REALTIME);
    m_engine.Init(NULL_HWND, [this](MediaFrame*) {
      ++m_ulFrames;
      m_lastFrame = Clock::now();
    });
    // A socket reads itself from 5 s after its first datagram (without capture): spend that now.
    std::vector<std::string> first;
    AppendDatagrams(first, "warm-up", true, 60000);
    SendAll(first, LIVE_PORT, 0);
    m_loop.RunFor(5500);
    if (m_ulFrames != 1)
      std::fprintf(stderr, "warm-up frame not delivered (%llu)\n",
                   static_cast<unsigned long long>(m_ulFrames));
  }

  // Runs the loop while the sender thread sends; ends when the sender is done and nothing has
  // arrived for 300 ms.
  Result Run(const std::vector<std::string>& datagrams, double dRate) {
    m_ulFrames = 0;
    std::atomic<bool> bDone{false};
    const Clock::time_point start = Clock::now();
    const double dCpuStart = ThreadCpuSeconds();
    std::thread sender([&] {
      SendAll(datagrams, LIVE_PORT, dRate);
      bDone = true;
    });
    uint64_t ulSeen = ~0ull;
    int nIdle = 0;
    while (nIdle < 3) {
      m_loop.RunFor(100);
      nIdle = bDone && m_ulFrames == ulSeen ? nIdle + 1 : 0;
      ulSeen = m_ulFrames;
    }
    sender.join();
    Result r;
    r.dSeconds = Seconds(m_lastFrame - start);
    r.dCpuSeconds = ThreadCpuSeconds() - dCpuStart;
    r.ulFrames = m_ulFrames;
    r.ulReassemblyLosses = 0;
    for (const StreamHealth& h : m_engine.GetStreamHealth())
      for (uint64_t ulLost : h.ulFramesLost) r.ulReassemblyLosses += ulLost;
    r.ulReassemblyLosses -= m_ulLossesBefore;
    m_ulLossesBefore += r.ulReassemblyLosses;
    return r;
  }

 private:
  CPollEventLoop m_loop;
  CSocketManager m_sockets{m_loop};
  CEngCmd m_engCmd{m_loop, m_sockets, false};
  COffCmdCameraList m_offCameras{m_engCmd.Cameras()};
  CEngOffCmd m_engOffCmd{m_loop, m_sockets, m_offCameras};
  CMSCmd m_msCmd{m_loop, m_engCmd};
  CWindowsManage m_windows{m_loop};
  CNotifyManager m_hub;
  CQuietSink m_sink;
  CDeviceManager m_manager{m_loop, m_windows, m_engCmd, m_engOffCmd, m_msCmd, m_hub, nullptr};
  CMediaDataValid m_filter{m_manager, nullptr};
  CEngMedia m_engine{m_loop, m_sockets, m_manager, m_engCmd, m_msCmd, m_hub, nullptr, m_filter};
  uint64_t m_ulFrames = 0;
  uint64_t m_ulLossesBefore = 0;
  Clock::time_point m_lastFrame;
};

// The same traffic read by a plain recvmmsg loop that only counts datagrams.
Result PlainDrain(const std::vector<std::string>& datagrams, double dRate) {
  const int hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  int nBuffer = 4 * 1024 * 1024;
  if (setsockopt(hSocket, SOL_SOCKET, SO_RCVBUFFORCE, &nBuffer, sizeof nBuffer) != 0)
    setsockopt(hSocket, SOL_SOCKET, SO_RCVBUF, &nBuffer, sizeof nBuffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(PLAIN_PORT);
  addr.sin_addr.s_addr = htonl(LOCAL_IP);
  bind(hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  constexpr int kBatch = 16;
  static uint8_t data[kBatch][2560];
  iovec iov[kBatch];
  mmsghdr msgs[kBatch];
  Result r;
  std::atomic<bool> bDone{false};
  const Clock::time_point start = Clock::now();
  const double dCpuStart = ThreadCpuSeconds();
  std::thread sender([&] {
    SendAll(datagrams, PLAIN_PORT, dRate);
    bDone = true;
  });
  Clock::time_point last = start;
  for (;;) {
    pollfd fd{hSocket, POLLIN, 0};
    if (poll(&fd, 1, 300) <= 0) {
      if (bDone) break;
      continue;
    }
    for (int i = 0; i < kBatch; ++i) {
      iov[i] = iovec{data[i], sizeof data[i]};
      msgs[i].msg_hdr = msghdr{};
      msgs[i].msg_hdr.msg_iov = &iov[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = recvmmsg(hSocket, msgs, kBatch, MSG_DONTWAIT, nullptr);
    if (n > 0) {
      r.ulDatagrams += uint64_t(n);
      last = Clock::now();
    }
  }
  sender.join();
  close(hSocket);
  r.dSeconds = Seconds(last - start);
  r.dCpuSeconds = ThreadCpuSeconds() - dCpuStart;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::getenv("VELMORA_NETNS") == nullptr) {
    std::fprintf(stderr, "usage (inside scripts/netns-run.sh): %s STREAM.h264 [REPEATS]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const int nRepeats = argc > 2 ? std::atoi(argv[2]) : 3;
  const auto units = AccessUnits(stream);
  std::vector<std::string> datagrams;
  uint16_t usSeq = 0;
  for (int r = 0; r < nRepeats; ++r)
    for (const auto& [unit, bKey] : units) AppendDatagrams(datagrams, unit, bKey, usSeq++);
  const uint64_t ulFrames = uint64_t(units.size()) * uint64_t(nRepeats);
  std::printf("stream: %zu frames, %zu datagrams of at most 1288 bytes (%d repeats)\n", size_t(ulFrames),
              datagrams.size(), nRepeats);

  CReceiver receiver;
  std::printf("%-7s | %-40s | %-29s | %s\n", "", "reassembly + media engine", "plain recvmmsg drain",
              "ratio");
  std::printf("%-7s | %7s %8s %10s %12s | %7s %9s %11s | %6s %6s\n", "rate", "frames", "frames/s", "dgrams/s",
              "dgrams/cpu-s", "dgrams", "dgrams/s", "dgrams/cpu-s", "wall", "cpu");
  std::printf(
      "(last column: drops counted by the reassembly; other missing frames were lost in the kernel)\n");
  const double dPerFrame = double(datagrams.size()) / double(ulFrames);
  double dBestLossFree = 0;
  bool bLossFreeAtFullSpeed = false;
  for (double dRate : {0.0, 0.0, 100000.0, 60000.0, 40000.0, 20000.0}) {
    const Result ours = receiver.Run(datagrams, dRate);
    const Result plain = PlainDrain(datagrams, dRate);
    const double dOursDatagrams = double(ours.ulFrames) * dPerFrame;
    const double dPlainDatagrams = double(plain.ulDatagrams);
    std::printf("%-7s | %7llu %8.0f %10.0f %12.0f | %7llu %9.0f %11.0f | %6.2f %6.2f | %llu\n",
                dRate == 0 ? "full" : std::to_string(int(dRate)).c_str(),
                static_cast<unsigned long long>(ours.ulFrames), double(ours.ulFrames) / ours.dSeconds,
                dOursDatagrams / ours.dSeconds, dOursDatagrams / ours.dCpuSeconds,
                static_cast<unsigned long long>(plain.ulDatagrams), dPlainDatagrams / plain.dSeconds,
                dPlainDatagrams / plain.dCpuSeconds,
                (dOursDatagrams / ours.dSeconds) / (dPlainDatagrams / plain.dSeconds),
                (dOursDatagrams / ours.dCpuSeconds) / (dPlainDatagrams / plain.dCpuSeconds),
                static_cast<unsigned long long>(ours.ulReassemblyLosses));
    if (ours.ulFrames == ulFrames && dRate == 0) bLossFreeAtFullSpeed = true;
    if (ours.ulFrames == ulFrames && dRate > dBestLossFree) dBestLossFree = dRate;
  }
  if (bLossFreeAtFullSpeed)
    std::printf("loss-free at full speed\n");
  else
    std::printf("highest loss-free rate tried: %.0f datagrams/s (%.0f frames/s)\n", dBestLossFree,
                dBestLossFree / dPerFrame);
  return 0;
}
