#include "protocol/CameraList.h"

#include <cstring>

template <typename Match>
CameraItem* CCameraList::Find(bool bParent, Match match) {
  const auto matches = [&](const CameraItem& item) {
    return (item.nChildCount > 0) == bParent && match(item);
  };
  for (CameraItem& item : m_items) {
    if (matches(item)) return &item;
    for (CameraItem& child : item.children)
      if (matches(child)) return &child;
  }
  return nullptr;
}

CameraItem* CCameraList::FindItemById(uint32_t dwDVIPID, bool bParent) {
  return Find(bParent, [dwDVIPID](const CameraItem& item) { return item.dwDVIPID == dwDVIPID; });
}

CameraItem* CCameraList::FindItemBySerial(const char* szSerial, bool bParent) {
  return Find(bParent, [szSerial](const CameraItem& item) {
    return std::strncmp(item.szSerial, szSerial, CAMERA_SERIAL_BYTES) == 0;
  });
}

CameraItem* CCameraList::FindAnswering(uint32_t dwDVIPID) {
  CameraItem* pItem = FindItemById(dwDVIPID, true);
  return pItem ? pItem : FindItemById(dwDVIPID, false);
}

CameraItem& CCameraList::Append(CameraItem&& item) { return m_items.emplace_back(std::move(item)); }
