#pragma once
// The rows of a device list, built from the device manager's records only: a running number for
// each top-level camera in insertion order, child cameras straight after their recorder without a
// number, the recording-state icon and its tooltip, and the names drawn in red because another
// listed camera has the same address. The list widgets show these rows and nothing else.
#include <cstdint>
#include <string>
#include <vector>

#include "device/IDeviceManager.h"

enum class DeviceSortKey { Address, Name };

// Frames of the recording-state icon: two different frames blink, one frame stands.
struct RecordingIcon {
  int nFrame = 0;       // 0: no icon (a recorder's row)
  int nBlinkFrame = 0;  // the frame shown every other blink period; 0: no blinking
  uint32_t uTipId = 0;  // tooltip text id
  bool operator==(const RecordingIcon&) const = default;
};

struct DeviceListRow {
  uint32_t dwDVIPID = 0;
  uint32_t enCameraType = 0;
  std::u16string szNumber;  // empty for a child camera
  std::u16string szName;
  RecordingIcon stIcon;
  bool bDuplicateAddress = false;
  bool operator==(const DeviceListRow&) const = default;
};

// What a change of the rows touched: the nBefore rows from nAt became the nAfter rows from nAt.
struct DeviceRowSpan {
  size_t nAt = 0;
  size_t nBefore = 0;
  size_t nAfter = 0;
};

// The icon of the first rule that holds; NAS rules come before SD rules.
RecordingIcon RecordingIconOf(const DeviceInfo& device);

class CDeviceListRows {
 public:
  // bShowAddress: the name column reads "address name".
  CDeviceListRows(const IDeviceManager& devices, bool bShowAddress)
      : m_devices(devices), m_bShowAddress(bShowAddress) {}

  const std::vector<DeviceListRow>& Rows() const { return m_rows; }
  // -1 when the camera has no row.
  int RowOf(uint32_t dwDVIPID) const;

  // Every present camera sorted by the key in the direction, each recorder followed by its children.
  void Rebuild(DeviceSortKey enKey, bool bAscending);
  // Appends the camera with its children when it has no row yet; refreshes it otherwise.
  DeviceRowSpan InsertCam(const DeviceInfo& device);
  // Removes the camera's row and its children's rows, and numbers the rows after them again.
  DeviceRowSpan RemoveCam(uint32_t dwDVIPID);
  // Name and icon from the record again; a recorder's children rows follow its current children.
  // An empty span when the rows read as before.
  DeviceRowSpan UpdateInfo(const DeviceInfo& device);
  // Marks the rows whose camera shares its address with another listed camera. True when a mark
  // changed.
  bool MarkDuplicateAddresses();

 private:
  DeviceListRow RowFor(const DeviceInfo& device) const;
  // The camera's row followed by its children's rows.
  std::vector<DeviceListRow> BlockFor(const DeviceInfo& device) const;
  // The rows of the camera at nAt and its children.
  size_t BlockSize(size_t nAt) const;
  // Numbers the top-level rows from nFrom on, counting on from the rows above.
  void Renumber(size_t nFrom);

  const IDeviceManager& m_devices;
  const bool m_bShowAddress;
  std::vector<DeviceListRow> m_rows;
};
