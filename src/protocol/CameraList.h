#pragma once
// The online engine's camera list: one record per camera heard, in order of first answer. Records
// are never removed and never move, so a record's address stays valid while the program runs.
#include <cstdint>
#include <deque>

#include "protocol/CameraItem.h"

class CCameraList {
 public:
  // First record, in list order and each followed by its children, whose camera id is dwDVIPID
  // and which has children exactly when bParent is set; null when there is none.
  CameraItem* FindItemById(uint32_t dwDVIPID, bool bParent);
  // The same, matching the first 20 characters of the serial number (case-sensitive).
  CameraItem* FindItemBySerial(const char* szSerial, bool bParent);

  // The record of a camera that answered discovery: found first among records with children,
  // then among the others; null for a camera not heard before.
  CameraItem* FindAnswering(uint32_t dwDVIPID);
  // Appends the record of a newly heard camera.
  CameraItem& Append(CameraItem&& item);

  const std::deque<CameraItem>& Items() const { return m_items; }

 private:
  template <typename Match>
  CameraItem* Find(bool bParent, Match match);

  std::deque<CameraItem> m_items;
};
