// A download task fed by a camera (or any host) that chooses every send sequence, record time and
// frame size, with parts ending and watchdog restarts in between. Whatever arrives, every frame
// that reaches the part writer is one that was fed, whole: its bytes, length and record time
// belong together (frames kept after a gap or held for their second are copies).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "device/DeviceInfo.h"
#include "device/NotifyManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/MSCmd.h"
#include "record/DownloadRecord.h"
#include "record/DownloadRecordManager.h"

namespace {
constexpr uint32_t CAMERA_ID = 0x14000A0A;
constexpr uint32_t FIRST_SECOND = 1388534400;  // 2014-01-01 00:00:00
constexpr uint32_t LAST_SECOND = FIRST_SECOND + 600;

class CNoSender final : public IEnvelopeSender {
 public:
  void SendEnvelope(uint8_t, const uint8_t*, size_t, uint32_t) override {}
};

class CCheckingWriter final : public IRecordPartWriter {
 public:
  explicit CCheckingWriter(uint32_t dwEnd) : m_dwEnd(dwEnd) {}
  // Each fed frame's payload begins with its record time and its payload length.
  bool FeedMediaData(const DownloadFrame& frame) override {
    uint32_t mark[2];
    if (frame.pData == nullptr || frame.ulLen < sizeof mark) __builtin_trap();
    std::memcpy(mark, frame.pData, sizeof mark);
    if (mark[0] != frame.dwRecordTime || mark[1] != frame.ulLen) __builtin_trap();
    if (frame.pData + frame.ulLen != frame.pRawData + frame.ulRawLen) __builtin_trap();
    return true;
  }
  uint32_t GetEndTime() const override { return m_dwEnd; }
  void SetMark() override {}
  void Close() override {}
  int WriteError() const override { return 0; }

 private:
  uint32_t m_dwEnd;
};

const std::filesystem::path& EmptyFolder() {
  static const std::filesystem::path folder = [] {
    std::string szTemplate = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
    if (mkdtemp(szTemplate.data()) == nullptr) abort();
    return std::filesystem::path(szTemplate);
  }();
  return folder;
}
}  // namespace

// Each step is a byte: its low two bits pick a frame (then a 16-bit send sequence, a signed
// record-time step and a size in 256-byte units follow), the end of a part, or a watchdog check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzz::FormatLogLinesOnly();
  CVirtualEventLoop loop;
  CNoSender sender;
  CMSCmd msCmd(loop, sender);
  CNotifyManager notify;
  DeviceInfo device;
  device.dwDVIPID = CAMERA_ID;
  device.szName = u"cam";
  CDownloadRecordManager manager(
      [&](uint32_t dwId, uint32_t) { return dwId == CAMERA_ID ? &device : nullptr; }, msCmd, notify,
      EmptyFolder(),
      [](uint32_t, uint32_t dwEnd, const std::string&) { return std::make_unique<CCheckingWriter>(dwEnd); });
  device.stDownloadRecord.SetDownloadTime(FIRST_SECOND, LAST_SECOND);
  if (!manager.Download(CAMERA_ID)) return 0;

  std::vector<uint8_t> raw;
  uint32_t dwTime = FIRST_SECOND;
  for (size_t i = 0; i < nSize;) {
    const uint8_t byStep = pData[i++];
    if ((byStep & 3) == 1) {
      // The camera's "record finished" answer, taken only while the task runs (as the device
      // manager does).
      if (manager.IsDownloading(CAMERA_ID)) manager.DownloadNext(CAMERA_ID);
      continue;
    }
    if ((byStep & 3) == 2) {
      manager.CheckTask();
      continue;
    }
    if (i + 4 > nSize) break;
    const uint32_t uSendSeq = uint32_t(pData[i]) << 8 | pData[i + 1];
    dwTime += uint32_t(int32_t(int8_t(pData[i + 2])));
    raw.assign(8 + 8 + size_t(pData[i + 3]) * 256, 0);
    i += 4;
    raw[0] = 0x61;
    const uint32_t mark[2] = {dwTime, uint32_t(raw.size() - 8)};
    std::memcpy(raw.data() + 8, mark, sizeof mark);
    DownloadFrame frame;
    frame.ulCameraID = CAMERA_ID;
    frame.pRawData = raw.data();
    frame.ulRawLen = uint32_t(raw.size());
    frame.pData = raw.data() + 8;
    frame.ulLen = uint32_t(raw.size() - 8);
    frame.byMediaType = (byStep & 4) != 0 ? DOWNLOAD_MEDIA_AUDIO : DOWNLOAD_MEDIA_VIDEO;
    frame.dwRecordTime = dwTime;
    if (!manager.IsDownloading(CAMERA_ID)) break;
    manager.FeedMediaData(frame, uSendSeq);
  }
  return 0;
}
