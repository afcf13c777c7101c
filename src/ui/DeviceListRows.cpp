/*
 * Keeps the list's rows as one flat vector in which each top-level camera's row is followed by its
 * children's rows, its block. Rebuild fills the vector from the device manager's sorted maps.
 * InsertCam, RemoveCam and UpdateInfo each change one block in place and return the DeviceRowSpan
 * that tells the view which rows to replace. Numbers count only top-level rows and are rewritten
 * by Renumber from the first changed row down; duplicate marks change only in
 * MarkDuplicateAddresses.
 */
#include "ui/DeviceListRows.h"

#include <algorithm>
#include <unordered_map>

#include "lang/TextIds.h"
#include "net/IpText.h"
#include "net/LocalIp.h"
#include "platform/TextConv.h"

namespace {
// Frames of the status picture.
constexpr int FRAME_NO_RECORDING = 3;
constexpr int FRAME_SD_IDLE = 4;
constexpr int FRAME_SD = 5;
constexpr int FRAME_SD_BLINK = 6;
constexpr int FRAME_NAS = 7;
constexpr int FRAME_NAS_BLINK = 8;
}  // namespace

RecordingIcon RecordingIconOf(const DeviceInfo& device) {
  if (device.enCameraType == PARENT) return {};
  if (device.bHasNAS) {
    // Only the low two bits of the NAS status count: 1 gives a blinking NAS icon, 2 a steady one,
    // and anything else falls through to the SD rules.
    if ((device.byNASStatus & 3) == 1) return {FRAME_NAS, FRAME_NAS_BLINK, IDS_CAMERA_NAS_RECORDING};
    if ((device.byNASStatus & 3) == 2) return {FRAME_NAS, 0, IDS_CAMERA_NAS_ENABLE_NOT_RECORDING};
  }
  if (device.bHasSD) {
    // RecordFlag 1 blinks, and 2 or 3 stand; any other value, 0 included, shows the idle SD frame.
    if (device.RecordFlag == 1) return {FRAME_SD, FRAME_SD_BLINK, IDS_CAMERA_SD_RECORDING};
    if (device.RecordFlag == 2 || device.RecordFlag == 3)
      return {FRAME_SD, 0, IDS_CAMERA_SD_ENABLE_NOT_RECORDING};
    return {FRAME_SD_IDLE, 0, IDS_CAMERA_SD_NOT_ENABLE_RECORD};
  }
  return {FRAME_NO_RECORDING, 0, IDS_CTLTIP_CAMERA};
}

int CDeviceListRows::RowOf(uint32_t dwDVIPID) const {
  for (size_t n = 0; n < m_rows.size(); ++n)
    if (m_rows[n].dwDVIPID == dwDVIPID) return int(n);
  return -1;
}

void CDeviceListRows::Rebuild(DeviceSortKey enKey, bool bAscending) {
  std::vector<const DeviceInfo*> sorted;
  if (enKey == DeviceSortKey::Name) {
    IDeviceManager::NameSortedDevices byName;
    m_devices.GetAllSortedDevices(byName);
    for (const auto& [name, pDevice] : byName) sorted.push_back(pDevice);
  } else {
    IDeviceManager::IPSortedDevices byAddress;
    m_devices.GetAllIPSortedDevices(byAddress);
    for (const auto& [ip, pDevice] : byAddress) sorted.push_back(pDevice);
  }
  // The device order is reversed before the blocks are built, so each recorder's children still
  // follow it in descending order.
  if (!bAscending) std::reverse(sorted.begin(), sorted.end());
  m_rows.clear();
  for (const DeviceInfo* pDevice : sorted) {
    const std::vector<DeviceListRow> block = BlockFor(*pDevice);
    m_rows.insert(m_rows.end(), block.begin(), block.end());
  }
  Renumber(0);
  MarkDuplicateAddresses();
}

DeviceRowSpan CDeviceListRows::InsertCam(const DeviceInfo& device) {
  if (RowOf(device.dwDVIPID) >= 0) return UpdateInfo(device);
  // A child gets no block of its own: its recorder's block is rebuilt so the child appears under
  // it, and without a known recorder nothing changes.
  if (device.enCameraType == CHILD) {  // a new channel of a listed recorder
    if (const DeviceInfo* pParent = m_devices.GetParentDevice(device.dwDVIPID)) return UpdateInfo(*pParent);
    return {};
  }
  const std::vector<DeviceListRow> block = BlockFor(device);
  // Example: with 7 rows, a camera with 2 children gives {7, 0, 3}, that is nothing replaced and
  // three rows added. The new rows stay unmarked until MarkDuplicateAddresses runs.
  const DeviceRowSpan span{m_rows.size(), 0, block.size()};
  m_rows.insert(m_rows.end(), block.begin(), block.end());
  Renumber(span.nAt);
  return span;
}

DeviceRowSpan CDeviceListRows::RemoveCam(uint32_t dwDVIPID) {
  const int nRow = RowOf(dwDVIPID);
  if (nRow < 0) return {};
  // The whole block goes: removing a recorder at row 2 that has two children erases rows 2 to 4,
  // and renumbering from row 2 makes each later number one smaller.
  const DeviceRowSpan span{size_t(nRow), BlockSize(size_t(nRow)), 0};
  m_rows.erase(m_rows.begin() + ptrdiff_t(span.nAt), m_rows.begin() + ptrdiff_t(span.nAt + span.nBefore));
  Renumber(span.nAt);
  return span;
}

DeviceRowSpan CDeviceListRows::UpdateInfo(const DeviceInfo& device) {
  const int nRow = RowOf(device.dwDVIPID);
  if (nRow < 0) return {};
  const size_t nAt = size_t(nRow);
  const std::u16string szNumber = m_rows[nAt].szNumber;
  std::vector<DeviceListRow> block =
      device.enCameraType == CHILD ? std::vector<DeviceListRow>{RowFor(device)} : BlockFor(device);
  block.front().szNumber = szNumber;
  block.front().bDuplicateAddress = m_rows[nAt].bDuplicateAddress;
  // A child rewrites only its own row. A recorder replaces its old block, whose size may differ
  // from the new one when children came or went; later numbers stay valid because child rows carry
  // none.
  const DeviceRowSpan span{nAt, device.enCameraType == CHILD ? 1 : BlockSize(nAt), block.size()};
  if (span.nBefore == span.nAfter) {
    // Rows equal in every field give the empty span, which replaces nothing.
    if (std::equal(block.begin(), block.end(), m_rows.begin() + ptrdiff_t(nAt))) return {};
    std::move(block.begin(), block.end(), m_rows.begin() + ptrdiff_t(nAt));
  } else {
    m_rows.erase(m_rows.begin() + ptrdiff_t(nAt), m_rows.begin() + ptrdiff_t(nAt + span.nBefore));
    m_rows.insert(m_rows.begin() + ptrdiff_t(nAt), block.begin(), block.end());
  }
  return span;
}

bool CDeviceListRows::MarkDuplicateAddresses() {
  // A recorder's channels share its address: only top-level cameras are compared.
  // The addresses are read in one pass over the present cameras: a look-up per row would walk the
  // records once for every row, and this runs every few seconds.
  IDeviceManager::IPSortedDevices present;
  m_devices.GetAllIPSortedDevices(present);
  std::unordered_map<uint32_t, uint32_t> addressOf;
  for (const auto& [dwSortAddress, pDevice] : present) addressOf.emplace(pDevice->dwDVIPID, pDevice->dwIP);
  std::vector<uint32_t> addresses(m_rows.size(), 0);
  std::unordered_map<uint32_t, int> count;
  for (size_t n = 0; n < m_rows.size(); ++n) {
    // Child rows get no address. Rows whose camera is missing from the manager's map, or whose
    // address is 0, stay unmarked and add nothing to the counts.
    const auto it = m_rows[n].enCameraType == CHILD ? addressOf.end() : addressOf.find(m_rows[n].dwDVIPID);
    if (it == addressOf.end() || it->second == 0) continue;
    addresses[n] = it->second;
    ++count[it->second];
  }
  bool bChanged = false;
  for (size_t n = 0; n < m_rows.size(); ++n) {
    // Example: three top-level cameras on one address and one on another give counts 3 and 1, so
    // only the three are marked.
    const bool bDuplicate = addresses[n] != 0 && count[addresses[n]] > 1;
    bChanged |= m_rows[n].bDuplicateAddress != bDuplicate;
    m_rows[n].bDuplicateAddress = bDuplicate;
  }
  return bChanged;
}

DeviceListRow CDeviceListRows::RowFor(const DeviceInfo& device) const {
  DeviceListRow row;
  row.dwDVIPID = device.dwDVIPID;
  row.enCameraType = device.enCameraType;
  row.szName = device.szName;
  if (m_bShowAddress) row.szName = Utf8ToUtf16(DottedIp(device.dwIP)) + u" " + device.szName;
  row.stIcon = RecordingIconOf(device);
  return row;
}

std::vector<DeviceListRow> CDeviceListRows::BlockFor(const DeviceInfo& device) const {
  std::vector<DeviceListRow> block{RowFor(device)};
  for (const auto& pChild : device.vecChild) block.push_back(RowFor(*pChild));
  return block;
}

size_t CDeviceListRows::BlockSize(size_t nAt) const {
  // Counts the row at nAt and every CHILD row right after it, so the block ends at the next
  // top-level row or at the end of the vector.
  size_t nEnd = nAt + 1;
  while (nEnd < m_rows.size() && m_rows[nEnd].enCameraType == CHILD) ++nEnd;
  return nEnd - nAt;
}

void CDeviceListRows::Renumber(size_t nFrom) {
  const auto isTopLevel = [](const DeviceListRow& row) { return row.enCameraType != CHILD; };
  // Example: with three top-level rows above nFrom, the next top-level row gets "4".
  int nNumber = int(std::count_if(m_rows.begin(), m_rows.begin() + ptrdiff_t(nFrom), isTopLevel));
  for (size_t n = nFrom; n < m_rows.size(); ++n)
    m_rows[n].szNumber = isTopLevel(m_rows[n]) ? Utf8ToUtf16(std::to_string(++nNumber)) : std::u16string();
}
