#include "media/MediaDataValid.h"

#include "device/IDeviceManager.h"
#include "device/IDownloadRecordManager.h"
#include "net/Packet.h"

namespace {
constexpr int kMinFrameLength = 24;
constexpr size_t kLiveIdOffset = 4;
constexpr size_t kPlaybackIdOffset = 16;
constexpr size_t kDownloadIdOffset = 24;

// A camera id as it is stored: the wire bytes unchanged.
uint32_t IdAt(const uint8_t* pFrame, size_t nOffset) {
  CPacket word(pFrame + nOffset, 4);
  return word.ReadRaw32();
}
}  // namespace

bool CMediaDataValid::IsNeedMediaData() const {
  return m_devices.GetSelectedDevice() != nullptr ||
         (m_pDownloads != nullptr && m_pDownloads->HasDownloading());
}

bool CMediaDataValid::IsValidMediaData(const uint8_t* pFrame, int nLength) const {
  if (nLength < kMinFrameLength) return false;
  if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice()) {
    if (IdAt(pFrame, kLiveIdOffset) == pDevice->dwDVIPID ||
        IdAt(pFrame, kPlaybackIdOffset) == pDevice->dwDVIPID)
      return true;
  }
  // A download datagram of 24 bytes has no id word at offset 24.
  return m_pDownloads != nullptr && nLength >= int(kDownloadIdOffset + 4) &&
         m_pDownloads->IsDownloading(IdAt(pFrame, kDownloadIdOffset));
}
