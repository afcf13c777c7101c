#pragma once
// The online engine's camera list: one record per camera heard, in order of first answer. A record
// keeps its address until it is removed (with its children); lookups by camera id and by serial
// number go through indexes, so they cost the same with thousands of records.
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/CameraItem.h"

class CCameraList {
 public:
  CCameraList() = default;
  // The indexes point at the records: a copy would point at the source's, a move keeps them.
  CCameraList(const CCameraList&) = delete;
  CCameraList& operator=(const CCameraList&) = delete;
  CCameraList(CCameraList&&) = default;
  CCameraList& operator=(CCameraList&&) = default;

  // First record, in list order and each followed by its children, whose camera id is dwDVIPID
  // and which has children exactly when bParent is set; null when there is none.
  CameraItem* FindItemById(uint32_t dwDVIPID, bool bParent);
  // The same, matching the first 20 characters of the serial number (case-sensitive).
  CameraItem* FindItemBySerial(const char* szSerial, bool bParent);

  // The record of a camera that answered discovery: found first among records with children,
  // then among the others; null for a camera not heard before.
  CameraItem* FindAnswering(uint32_t dwDVIPID);

  // First top-level record (single camera or recorder, whatever its children) in list order with
  // this camera id, or with these first 20 characters of the serial number.
  const CameraItem* FindTopLevelById(uint32_t dwDVIPID) const;
  const CameraItem* FindTopLevelBySerial(const char* szSerial) const;

  // Appends the record of a newly heard camera.
  CameraItem& Append(CameraItem&& item);
  // Indexes again the record tree that holds item, after a discovery answer changed the ids,
  // serial numbers, child counts or children in it. Every change of those goes through here.
  void Reindex(const CameraItem& item);
  // Removes the top-level record with this camera id, with its children; false when there is none.
  bool Remove(uint32_t dwDVIPID);

  const std::list<CameraItem>& Items() const { return m_items; }

 private:
  // A top-level record and its place in list order, which only grows with each append.
  struct Slot {
    uint64_t nPlace;
    CameraItem* pRoot;
  };
  using Slots = std::vector<Slot>;  // by place
  struct Root {
    uint64_t nPlace;
    std::list<CameraItem>::iterator it;
    // The keys the tree is indexed under (its own and its children's).
    std::vector<uint32_t> ids;
    std::vector<std::string> serials;
  };

  static std::string SerialKey(const char* szSerial);
  template <typename Match>
  static CameraItem* FindInTree(CameraItem& root, bool bParent, Match match);
  template <typename Match>
  static CameraItem* Find(const Slots* pSlots, bool bParent, Match match);
  template <typename Key>
  static const Slots* SlotsOf(const std::unordered_map<Key, Slots>& index, const Key& key);
  // True when the tree still has the keys it is indexed under.
  static bool IsIndexedAs(const CameraItem& root, const Root& entry);
  void Index(CameraItem& root, Root& entry);
  void Unindex(const Root& entry);

  std::list<CameraItem> m_items;
  std::unordered_map<const CameraItem*, Root> m_roots;
  std::unordered_map<uint32_t, Slots> m_byId;
  std::unordered_map<std::string, Slots> m_bySerial;
  uint64_t m_nNextPlace = 0;
};
