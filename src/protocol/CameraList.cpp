/*
 * Keeps camera records in a std::list, so their addresses stay fixed, and indexes each top-level
 * tree under every camera id and serial key found in its root or children. Each tree gets a place
 * number when appended; both indexes map a key to slots sorted by place, so walking them yields
 * trees in list order. m_roots remembers, per tree, its list iterator and the keys it was indexed
 * under. Reindex compares those keys with the tree to spot changes, and Unindex uses them to drop
 * exactly those slots before a record is erased.
 */
#include "protocol/CameraList.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Index entries are kept in list order, each top-level record once per key.
template <typename Index>
auto PlaceOf(typename Index::mapped_type& slots, uint64_t nPlace) {
  return std::lower_bound(slots.begin(), slots.end(), nPlace,
                          [](const auto& slot, uint64_t n) { return slot.nPlace < n; });
}

template <typename Index>
void AddSlot(Index& index, const typename Index::key_type& key,
             const typename Index::mapped_type::value_type& slot) {
  // index[key] creates an empty slot list for a new key. A tree whose root and child share a key,
  // say two ids 7, is added once: the second call finds its place already taken.
  auto& slots = index[key];
  auto it = PlaceOf<Index>(slots, slot.nPlace);
  if (it == slots.end() || it->nPlace != slot.nPlace) slots.insert(it, slot);
}

template <typename Index>
void DropSlot(Index& index, const typename Index::key_type& key, uint64_t nPlace) {
  auto found = index.find(key);
  if (found == index.end()) return;
  auto& slots = found->second;
  auto it = PlaceOf<Index>(slots, nPlace);
  if (it != slots.end() && it->nPlace == nPlace) slots.erase(it);
  // An emptied key is erased from the map, so a lookup of a key that no tree holds finds no entry
  // rather than an empty list.
  if (slots.empty()) index.erase(found);
}

bool SameSerial(const CameraItem& item, const char* szSerial) {
  // Compares at most 20 bytes and stops at a NUL, the same cut SerialKey makes, so index keys and
  // matches agree.
  return std::strncmp(item.szSerial, szSerial, CAMERA_SERIAL_BYTES) == 0;
}

}  // namespace

// Two serial numbers compare equal on their first 20 characters exactly when these keys are equal.
std::string CCameraList::SerialKey(const char* szSerial) {
  // A serial filling all 20 bytes has no NUL; strnlen stops at 20, so the key is those 20 bytes.
  return std::string(szSerial, strnlen(szSerial, CAMERA_SERIAL_BYTES));
}

template <typename Key>
const CCameraList::Slots* CCameraList::SlotsOf(const std::unordered_map<Key, Slots>& index, const Key& key) {
  auto found = index.find(key);
  return found == index.end() ? nullptr : &found->second;
}

template <typename Match>
CameraItem* CCameraList::FindInTree(CameraItem& root, bool bParent, Match match) {
  // The child count of each record must fit bParent. The search goes one level deep: root first,
  // then each child in order.
  const auto matches = [&](const CameraItem& item) {
    return (item.nChildCount > 0) == bParent && match(item);
  };
  if (matches(root)) return &root;
  for (CameraItem& child : root.children)
    if (matches(child)) return &child;
  return nullptr;
}

// The index names every tree holding the key, in list order; the first match within them is the
// first match of the whole list.
template <typename Match>
CameraItem* CCameraList::Find(const Slots* pSlots, bool bParent, Match match) {
  if (pSlots == nullptr) return nullptr;
  for (const Slot& slot : *pSlots)
    if (CameraItem* pItem = FindInTree(*slot.pRoot, bParent, match)) return pItem;
  return nullptr;
}

CameraItem* CCameraList::FindItemById(uint32_t dwDVIPID, bool bParent) {
  return Find(SlotsOf(m_byId, dwDVIPID), bParent,
              [dwDVIPID](const CameraItem& item) { return item.dwDVIPID == dwDVIPID; });
}

CameraItem* CCameraList::FindItemBySerial(const char* szSerial, bool bParent) {
  return Find(SlotsOf(m_bySerial, SerialKey(szSerial)), bParent,
              [szSerial](const CameraItem& item) { return SameSerial(item, szSerial); });
}

CameraItem* CCameraList::FindAnswering(uint32_t dwDVIPID) {
  // The first pass covers records with a positive child count; the second covers single cameras
  // and child records.
  CameraItem* pItem = FindItemById(dwDVIPID, true);
  return pItem ? pItem : FindItemById(dwDVIPID, false);
}

const CameraItem* CCameraList::FindTopLevelById(uint32_t dwDVIPID) const {
  // Only the root of each listed tree is checked; a tree listed because a child holds the id is
  // passed over.
  if (const Slots* pSlots = SlotsOf(m_byId, dwDVIPID))
    for (const Slot& slot : *pSlots)
      if (slot.pRoot->dwDVIPID == dwDVIPID) return slot.pRoot;
  return nullptr;
}

const CameraItem* CCameraList::FindTopLevelBySerial(const char* szSerial) const {
  if (const Slots* pSlots = SlotsOf(m_bySerial, SerialKey(szSerial)))
    for (const Slot& slot : *pSlots)
      if (SameSerial(*slot.pRoot, szSerial)) return slot.pRoot;
  return nullptr;
}

CameraItem& CCameraList::Append(CameraItem&& item) {
  CameraItem& root = m_items.emplace_back(std::move(item));
  // The place counter only grows, so a new tree sorts after every existing slot; Root keeps the
  // list iterator Remove needs, and Index fills its key lists.
  Root& entry = m_roots.emplace(&root, Root{m_nNextPlace++, std::prev(m_items.end()), {}, {}}).first->second;
  Index(root, entry);
  return root;
}

void CCameraList::Reindex(const CameraItem& item) {
  // Walks from item up through pParent to the tree root held in m_roots; pointers not in m_roots
  // are passed over, and the walk ends at null for a record outside this list.
  for (const CameraItem* pItem = &item; pItem != nullptr; pItem = pItem->pParent) {
    auto found = m_roots.find(pItem);
    if (found == m_roots.end()) continue;
    if (IsIndexedAs(*found->second.it, found->second)) return;  // the usual answer: nothing changed
    // The old keys come from entry, not from the changed records, so every stale slot is dropped
    // before the new keys are added under the same place.
    Unindex(found->second);
    Index(*found->second.it, found->second);
    return;
  }
}

bool CCameraList::Remove(uint32_t dwDVIPID) {
  // Only top-level records qualify; an id held only by a child finds nothing and gives false.
  const CameraItem* pRoot = FindTopLevelById(dwDVIPID);
  if (pRoot == nullptr) return false;
  auto found = m_roots.find(pRoot);
  // Slots are dropped before the record is erased, so the indexes keep no pointer to it.
  Unindex(found->second);
  m_items.erase(found->second.it);
  m_roots.erase(found);
  return true;
}

void CCameraList::Index(CameraItem& root, Root& entry) {
  // Keys are stored in tree order, root at 0 and child n at n+1, which IsIndexedAs relies on when
  // it compares position by position.
  entry.ids.clear();
  entry.serials.clear();
  const auto keep = [&entry](const CameraItem& item) {
    entry.ids.push_back(item.dwDVIPID);
    entry.serials.push_back(SerialKey(item.szSerial));
  };
  keep(root);
  for (const CameraItem& child : root.children) keep(child);
  const Slot slot{entry.nPlace, &root};
  for (uint32_t dwDVIPID : entry.ids) AddSlot(m_byId, dwDVIPID, slot);
  for (const std::string& szSerial : entry.serials) AddSlot(m_bySerial, szSerial, slot);
}

bool CCameraList::IsIndexedAs(const CameraItem& root, const Root& entry) {
  // An added or removed child changes the key count: a tree with 4 children holds 5 keys, and one
  // with 5 children needs 6.
  if (entry.ids.size() != 1 + root.children.size()) return false;
  const auto same = [&entry](const CameraItem& item, size_t n) {
    const std::string& szKey = entry.serials[n];
    // The stored key must equal the record's serial cut at its first NUL or at 20 bytes, the same
    // cut SerialKey makes.
    return entry.ids[n] == item.dwDVIPID && strnlen(item.szSerial, CAMERA_SERIAL_BYTES) == szKey.size() &&
           std::memcmp(item.szSerial, szKey.data(), szKey.size()) == 0;
  };
  if (!same(root, 0)) return false;
  for (size_t n = 0; n < root.children.size(); ++n)
    if (!same(root.children[n], n + 1)) return false;
  return true;
}

void CCameraList::Unindex(const Root& entry) {
  for (uint32_t dwDVIPID : entry.ids) DropSlot(m_byId, dwDVIPID, entry.nPlace);
  for (const std::string& szSerial : entry.serials) DropSlot(m_bySerial, szSerial, entry.nPlace);
}
