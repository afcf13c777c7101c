/*
 * Maintains the DeviceInfo record. It resets the query-done flags, stores a bounded version text
 * and fills the record from a discovery item. CopyItemToDevice overwrites the CameraItem base and
 * mirrors the discovery flags and the password challenge into the sub-records. It then recurses
 * into each child item, reusing a record the finder already holds or appending a new one.
 */
#include "device/DeviceInfo.h"

#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"

// Resets every flag, including uPassCount and the three discovery copies; CopyItemToDevice sets
// those copies again.
void DeviceInfo::ClearQueryDone() { stQueryDone = QueryDoneFlags{}; }

void DeviceInfo::ClearQueryDoneExceptSensorCap() {
  const uint8_t bSensorCap = stQueryDone.bCmdGetSensorCap;
  ClearQueryDone();
  stQueryDone.bCmdGetSensorCap = bSensorCap;
}

void DeviceInfo::SetVersion(const char* pszVersion, size_t nLength) {
  // Example: nLength 20 for the text "V1.2.3" copies 6 bytes, and a 30-byte text copies 15. The
  // zero fill below supplies the terminator in both cases.
  const size_t nCopy = std::min({nLength, DEVICE_VERSION_BYTES - 1, strnlen(pszVersion, nLength)});
  std::memset(szVersion, 0, sizeof szVersion);
  std::memcpy(szVersion, pszVersion, nCopy);
}

void DeviceInfo::PrintInfo() const {
  if (GetLogLevel() < 4) return;
  // Without the password challenge and verifier, which together allow an offline password search.
  WriteDebugLog(4, "DeviceInfo::PrintInfo: id:%d, HasPassword():%d", static_cast<int>(dwDVIPID),
                stPasswordInfo.HasPassword() ? 1 : 0);
}

void CopyItemToDevice(DeviceInfo& device, const CameraItem& item, const DeviceFinder& finder) {
  // Only the CameraItem base is assigned; the record's own sub-records and child list are left as
  // they were.
  static_cast<CameraItem&>(device) = item;
  device.pParent = nullptr;  // the engine's records can be forgotten; the device's parent is its own

  device.stQueryDone.bHasWifi = item.bHasWifi != 0;
  device.stQueryDone.bHas3G = item.bHas3G != 0;
  device.stQueryDone.bFrameRangeSupport = item.bFrameRangeSupport != 0;
  device.stPasswordInfo.bEncryptVersion = item.bEncryptVersion;

  // A recorder's channels answer with the recorder's challenge.
  const CameraItem* pSource = &item;
  // A negative child count marks a recorder channel, whose challenge and verifier are taken from
  // its parent item.
  if (item.nChildCount < 0) {
    if (item.pParent == nullptr)
      ASSERT_REPORT("CopyItemToDevice: child without parent id:%d", static_cast<int>(item.dwDVIPID));
    pSource = item.pParent;
  }
  std::memcpy(device.stPasswordInfo.ulSequenceId, pSource->ulSequenceId, sizeof pSource->ulSequenceId);
  std::memcpy(device.stPasswordInfo.pszEncryptedSourceId, pSource->pszEncryptedSourceId,
              CAMERA_VERIFIER_BYTES);

  device.enCameraType = CameraKindOf(item);
  device.PrintInfo();
  device.stPasswordInfo.PrintInfo();

  // A count of zero or less ends here, so only a record with a positive child count walks its
  // children.
  if (item.nChildCount <= 0) return;
  for (const CameraItem& childItem : item.children) {
    // The finder searches every record, so a known channel is refreshed where it already lives.
    // Only an unknown one is appended to this recorder's list.
    DeviceInfo* pChild = finder(childItem.dwDVIPID, CHILD);
    if (pChild == nullptr) {
      VLOG(4, "CDeviceManager::CopyItemToDevice: new ChildDevice");
      device.vecChild.push_back(std::make_unique<DeviceInfo>());
      pChild = device.vecChild.back().get();
    }
    CopyItemToDevice(*pChild, childItem, finder);
  }
}
