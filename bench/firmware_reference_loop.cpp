// The reference of the firmware benchmark: the same transfer as velmoractl firmware (write request,
// every 1024-byte block acknowledged before the next, write command, reports until finished; one
// block in flight per camera, all cameras at once) done by a bare loop over one UDP socket with
// recvmmsg and sendmmsg, no engine, no event loop, no timers beyond a 2 s resend. What it costs is
// the floor of the protocol against the same camsim.
//   firmware_reference_loop IMAGE SERIAL@ADDRESS...
// Prints: seconds, CPU seconds, datagrams sent and received, cameras finished.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Each request is a 16-byte header, then the 20-byte serial; a block request adds a 4-byte block
// number and up to kBlock image bytes, so a datagram is at most 16 + 20 + 4 + 1024 = 1064 bytes,
// the size of each send slot below.
constexpr size_t kBlock = 1024, kSerial = 20, kHeader = 16, kBatch = 64;
constexpr uint16_t kCameraPort = 8001;
constexpr int kResend_ms = 2000;
constexpr int kLimit_s = 600;

// One camera's progress. uBlock is the next block to send while nState is 1, and sent is the time
// of its last request, which the 2 s resend check reads.
struct Camera {
  char szSerial[kSerial] = {};
  sockaddr_in addr{};
  int nState = 0;  // 0 request sent, 1 blocks, 2 write sent, 3 finished
  uint32_t uBlock = 0;
  std::chrono::steady_clock::time_point sent;
};

// Writes v most significant byte first whatever the host byte order; Get32 reads the same layout
// back.
void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The request of the camera's state into out; its length.
size_t BuildRequest(const Camera& camera, const std::vector<uint8_t>& image, uint8_t* out) {
  uint8_t* body = out + kHeader;
  std::memcpy(body, camera.szSerial, kSerial);
  size_t nBody = kSerial;
  // From state 2 on, the request is the write command 0x38, with the serial alone as body.
  uint8_t byCode = 0x38;
  if (camera.nState == 0) {
    byCode = 0x36;
    Put32(body + kSerial, uint32_t(image.size()));
    nBody += 4;
  } else if (camera.nState == 1) {
    byCode = 0x37;
    Put32(body + kSerial, camera.uBlock);
    // uBlock stays below uBlocks here, because the camera leaves state 1 when uBlock reaches
    // uBlocks. For a 2500-byte image, block 2 starts at 2048 and carries min(1024, 452) = 452
    // bytes.
    const size_t nOffset = size_t(camera.uBlock) * kBlock;
    const size_t n = std::min(kBlock, image.size() - nOffset);
    std::memcpy(body + kSerial + 4, image.data() + nOffset, n);
    nBody += 4 + n;
  }
  std::memset(out, 0, kHeader);
  out[0] = 0x80;
  out[1] = byCode;
  // The total length, header included, goes big-endian into bytes 4 and 5; the other header bytes
  // stay zero.
  out[4] = uint8_t((kHeader + nBody) >> 8);
  out[5] = uint8_t(kHeader + nBody);
  return kHeader + nBody;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: firmware_reference_loop IMAGE SERIAL@ADDRESS...\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The block count rounds up, so a 2500-byte image gives (2500 + 1023) / 1024 = 3 blocks, the
  // last one short.
  const uint32_t uBlocks = uint32_t((image.size() + kBlock - 1) / kBlock);
  std::vector<Camera> cameras(size_t(argc - 2));
  for (size_t i = 0; i < cameras.size(); ++i) {
    const std::string arg = argv[i + 2];
    const size_t nAt = arg.find('@');
    // Serials are matched as whole 20-byte fields, so the zero padding strncpy adds after a
    // shorter serial is part of the match.
    std::strncpy(cameras[i].szSerial, arg.substr(0, nAt).c_str(), kSerial);
    cameras[i].addr.sin_family = AF_INET;
    cameras[i].addr.sin_port = htons(kCameraPort);
    inet_pton(AF_INET, arg.substr(nAt + 1).c_str(), &cameras[i].addr.sin_addr);
  }
  const int hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Port 0 lets the kernel pick the local port on the loopback address.
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (hSocket < 0 || bind(hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return 1;

  // One send slot per camera is enough: an answer only queues a camera when it advances that
  // camera's state, and the resend check skips cameras already due.
  std::vector<std::vector<uint8_t>> out(cameras.size(), std::vector<uint8_t>(kHeader + kSerial + 4 + kBlock));
  std::vector<iovec> outIov(cameras.size());
  std::vector<mmsghdr> outMsgs(cameras.size());
  std::vector<std::vector<uint8_t>> in(kBatch, std::vector<uint8_t>(2048));
  std::vector<iovec> inIov(kBatch);
  std::vector<mmsghdr> inMsgs(kBatch);
  for (size_t i = 0; i < kBatch; ++i) {
    inIov[i] = {in[i].data(), in[i].size()};
    inMsgs[i].msg_hdr = {};
    inMsgs[i].msg_hdr.msg_iov = &inIov[i];
    inMsgs[i].msg_hdr.msg_iovlen = 1;
  }
  uint64_t ulSent = 0, ulReceived = 0;
  size_t nFinished = 0;
  std::vector<size_t> due;
  // Builds each due camera's current request into slot n and stamps its send time. It then pushes
  // the batch with sendmmsg, repeating after partial sends and stopping at the first call that
  // sends nothing.
  const auto send = [&] {
    for (size_t n = 0; n < due.size(); ++n) {
      Camera& camera = cameras[due[n]];
      outIov[n] = {out[n].data(), BuildRequest(camera, image, out[n].data())};
      outMsgs[n].msg_hdr = {};
      outMsgs[n].msg_hdr.msg_name = &camera.addr;
      outMsgs[n].msg_hdr.msg_namelen = sizeof camera.addr;
      outMsgs[n].msg_hdr.msg_iov = &outIov[n];
      outMsgs[n].msg_hdr.msg_iovlen = 1;
      camera.sent = std::chrono::steady_clock::now();
    }
    for (size_t nDone = 0; nDone < due.size();) {
      const int n = sendmmsg(hSocket, outMsgs.data() + nDone, unsigned(due.size() - nDone), 0);
      if (n <= 0) break;
      nDone += size_t(n);
      ulSent += uint64_t(n);
    }
    due.clear();
  };

  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < cameras.size(); ++i) due.push_back(i);
  send();
  while (nFinished < cameras.size() &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(kLimit_s)) {
    pollfd fd{hSocket, POLLIN, 0};
    // The 100 ms poll bounds each pass, so the resend check runs even when nothing arrives; with
    // nothing queued, recvmmsg returns -1 and the loop over answers is skipped.
    poll(&fd, 1, 100);
    const int nIn = recvmmsg(hSocket, inMsgs.data(), kBatch, MSG_DONTWAIT, nullptr);
    for (int m = 0; m < nIn; ++m) {
      ++ulReceived;
      const uint8_t* p = in[size_t(m)].data();
      const size_t nLength = inMsgs[size_t(m)].msg_len;
      if (nLength < kHeader + kSerial + 1 || p[0] != 0x80) continue;
      for (size_t i = 0; i < cameras.size(); ++i) {
        Camera& camera = cameras[i];
        if (std::memcmp(p + kHeader, camera.szSerial, kSerial) != 0) continue;
        const uint8_t* body = p + kHeader + kSerial;
        // An answer's code is its request's code plus 0x80. It counts only in the state that sent
        // that request, so a late duplicate changes nothing.
        if (p[1] == 0xb6 && camera.nState == 0) {
          camera.nState = 1;
          camera.uBlock = 0;
          due.push_back(i);
        } else if (p[1] == 0xb7 && camera.nState == 1 && nLength >= kHeader + kSerial + 4 &&
                   Get32(body) == camera.uBlock) {
          if (++camera.uBlock == uBlocks) camera.nState = 2;
          due.push_back(i);
        } else if (p[1] == 0xb8 && camera.nState == 2 && nLength >= kHeader + kSerial + 4 && body[1] == 1) {
          camera.nState = 3;
          ++nFinished;
        }
        // The serial matched, so the search stops whatever the answer did.
        break;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    // Only cameras still in state 0 or 1 and silent for over 2 s are sent again.
    for (size_t i = 0; i < cameras.size(); ++i)
      if (cameras[i].nState < 2 && now - cameras[i].sent > std::chrono::milliseconds(kResend_ms) &&
          std::find(due.begin(), due.end(), i) == due.end())
        due.push_back(i);
    send();
  }
  const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double dCpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("seconds=%.2f cpu=%.2f sent=%llu received=%llu finished=%zu\n", dSeconds, dCpu,
              static_cast<unsigned long long>(ulSent), static_cast<unsigned long long>(ulReceived),
              nFinished);
  close(hSocket);
  // The exit status is 0 only when every camera finished within the 600 s limit.
  return nFinished == cameras.size() ? 0 : 1;
}
