/*
 * Tests CCameraList's lookups by id and serial, its removal and the stability of record addresses,
 * and checks that copying or moving a CameraItem relinks its children. Records are appended, then
 * changed in place through the returned reference, and Reindex is called after each change to an
 * id, serial or child list so that the lookups follow it. A randomized test checks every lookup
 * against a plain walk of Items() after each step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <tuple>
#include <utility>

#include "protocol/CameraList.h"

namespace {

// A count of -1 marks the record as a channel. strncpy fills the whole serial array and leaves no
// terminator when the serial is as long as the array.
CameraItem Child(uint32_t dwDVIPID, const char* szSerial) {
  CameraItem child;
  child.dwDVIPID = dwDVIPID;
  child.nChildCount = -1;
  std::strncpy(child.szSerial, szSerial, sizeof child.szSerial);
  return child;
}

// Links each child of a record made by hand to its parent, as discovery does.
void AddChildren(CameraItem& parent, std::initializer_list<CameraItem> children) {
  // Assigning the list copies the records into the parent's vector, and only then are the pParent
  // links set, so they point at the stored copies.
  parent.children = children;
  parent.nChildCount = static_cast<int32_t>(parent.children.size());
  for (CameraItem& child : parent.children) child.pParent = &parent;
}

// List: single 1 "S-ONE", recorder 2 with children 3 and 1, single 2 "S-TWO".
class CameraListTest : public ::testing::Test {
 protected:
  // Append returns the record where the list stores it; the tests change it through that reference
  // and then call Reindex.
  CameraItem& Add(uint32_t dwDVIPID) {
    CameraItem item;
    item.dwDVIPID = dwDVIPID;
    return m_list.Append(std::move(item));
  }
  void SetUp() override {
    CameraItem& single = Add(1);
    std::strcpy(single.szSerial, "S-ONE");
    CameraItem& recorder = Add(2);
    std::memcpy(recorder.szSerial, "REC-SERIAL-TWENTY-20", 20);  // all 20 bytes, no terminator
    AddChildren(recorder, {Child(3, "CH-THREE"), Child(1, "CH-ONE")});
    // Reindex is called after the serial and children are set, so the lookups use those values
    // rather than the ones the records had at Append.
    m_list.Reindex(single);
    m_list.Reindex(recorder);
    m_pSingle = &single;
    m_pRecorder = &recorder;
  }
  CCameraList m_list;
  CameraItem* m_pSingle = nullptr;
  CameraItem* m_pRecorder = nullptr;
};

TEST_F(CameraListTest, FindItemByIdMatchesKindAndSearchesChildren) {
  const CameraItem* pSingle = m_pSingle;
  const CameraItem* pRecorder = m_pRecorder;
  const CameraItem* pChild3 = &m_pRecorder->children[0];
  const CameraItem* pChild1 = &m_pRecorder->children[1];
  // With bParent true only records with children match; with false, single cameras and channels
  // match, in list order with each record before its own children.
  const std::tuple<uint32_t, bool, const CameraItem*> cases[] = {
      {1, false, pSingle},  // the single comes before the recorder's child with the same id
      {1, true, nullptr},  {2, true, pRecorder}, {2, false, nullptr},
      {3, false, pChild3}, {3, true, nullptr},   {9, false, nullptr},
  };
  for (const auto& [dwDVIPID, bParent, pExpected] : cases) {
    SCOPED_TRACE(testing::Message() << dwDVIPID << " " << bParent);
    EXPECT_EQ(m_list.FindItemById(dwDVIPID, bParent), pExpected);
  }
  // Once the single has another id and is reindexed, id 1 falls through to the recorder's channel.
  m_pSingle->dwDVIPID = 7;
  m_list.Reindex(*m_pSingle);
  EXPECT_EQ(m_list.FindItemById(1, false), pChild1);
}

TEST_F(CameraListTest, FindItemBySerialComparesTwentyCharactersCaseSensitive) {
  // Serials compare in their first 20 characters, exactly and case by case: "S-ON" misses because
  // the stored serial goes on, while a longer key still matches the unterminated 20-byte serial of
  // the recorder.
  EXPECT_EQ(m_list.FindItemBySerial("S-ONE", false), m_pSingle);
  EXPECT_EQ(m_list.FindItemBySerial("s-one", false), nullptr);
  EXPECT_EQ(m_list.FindItemBySerial("S-ON", false), nullptr);
  EXPECT_EQ(m_list.FindItemBySerial("REC-SERIAL-TWENTY-20", true), m_pRecorder);
  EXPECT_EQ(m_list.FindItemBySerial("REC-SERIAL-TWENTY-20 and more", true), m_pRecorder);
  EXPECT_EQ(m_list.FindItemBySerial("CH-ONE", false), &m_pRecorder->children[1]);
  EXPECT_EQ(m_list.FindItemBySerial("CH-ONE", true), nullptr);
}

TEST_F(CameraListTest, FindAnsweringPrefersRecordsWithChildrenAndAppendKeepsAddresses) {
  // A second top-level record with the recorder's id, but no children.
  CameraItem& single2 = Add(20);
  // The id changes after Append, so only Reindex files the record under id 2.
  single2.dwDVIPID = 2;
  m_list.Reindex(single2);
  // FindAnswering takes a record with children before any other record with the same id, and
  // otherwise falls back to any record, here the channel with id 3.
  EXPECT_EQ(m_list.FindAnswering(2), m_pRecorder);
  EXPECT_EQ(m_list.FindAnswering(3), &m_pRecorder->children[0]);
  EXPECT_EQ(m_list.FindAnswering(55), nullptr);

  // A thousand appends must not move the records already in the list; the earlier pointers and the
  // children's pParent links are checked afterwards. 3 + 1000 records make 1003.
  for (uint32_t id = 100; id < 1100; ++id) Add(id);
  EXPECT_EQ(m_list.Items().size(), 1003u);
  EXPECT_EQ(&m_list.Items().front(), m_pSingle);
  EXPECT_EQ(m_pRecorder->children[1].pParent, m_pRecorder);
  EXPECT_EQ(m_list.Items().back().dwDVIPID, 1099u);
}

TEST_F(CameraListTest, RemoveDropsATopLevelRecordWithItsChildrenOnly) {
  // Remove only takes top-level ids, and 3 exists only as a channel.
  EXPECT_FALSE(m_list.Remove(3)) << "a recorder's channel is not removed alone";
  EXPECT_FALSE(m_list.Remove(55));
  // Removing the recorder also takes its channels out of the id and serial lookups.
  EXPECT_TRUE(m_list.Remove(2));
  EXPECT_EQ(m_list.FindItemById(2, true), nullptr);
  EXPECT_EQ(m_list.FindItemById(3, false), nullptr);
  EXPECT_EQ(m_list.FindItemBySerial("CH-ONE", false), nullptr);
  EXPECT_EQ(m_list.FindItemById(1, false), m_pSingle) << "the others keep their addresses";
  EXPECT_EQ(m_list.FindItemBySerial("S-ONE", false), m_pSingle);
  ASSERT_EQ(m_list.Items().size(), 1u);

  // Heard again, a removed camera is a new record at the end of the list.
  CameraItem& again = Add(2);
  EXPECT_EQ(m_list.FindAnswering(2), &again);
  EXPECT_EQ(&m_list.Items().back(), &again);
  EXPECT_TRUE(m_list.Remove(1));
  EXPECT_TRUE(m_list.Remove(2));
  EXPECT_TRUE(m_list.Items().empty());
}

// The indexed lookups against a plain walk of the list, over appends, discovery answers that
// change ids, serials and children, and removals.
const CameraItem* Walk(const CCameraList& list, bool bParent, bool bTopLevel,
                       const std::function<bool(const CameraItem&)>& match) {
  // With bTopLevel the kind is ignored and children are skipped; otherwise a record matches only
  // if it has children exactly when bParent is set.
  const auto matches = [&](const CameraItem& item) {
    return (bTopLevel || (item.nChildCount > 0) == bParent) && match(item);
  };
  // Each top-level record is tried before its own children, in list order, and the indexed lookups
  // must give the same first match.
  for (const CameraItem& item : list.Items()) {
    if (matches(item)) return &item;
    if (bTopLevel) continue;
    for (const CameraItem& child : item.children)
      if (matches(child)) return &child;
  }
  return nullptr;
}

TEST(CameraListIndexTest, LookupsAgreeWithAWalkOfTheList) {
  const char* const serials[] = {"", "A", "B", "LONG-SERIAL-NUMBER-X", "LONG-SERIAL-NUMBER-XY"};
  // A fixed seed makes every run take the same 3000 steps, so a failure recurs at the same step.
  std::mt19937 random(20240601);
  const auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  // Ids come from 1 to 12 and serials from five strings, two of them equal in their first 20
  // characters, so lookups often meet duplicates.
  const auto fill = [&](CameraItem& item, int32_t nChildCount) {
    item.dwDVIPID = 1 + pick(12);
    std::memset(item.szSerial, 0, sizeof item.szSerial);
    std::strncpy(item.szSerial, serials[pick(5)], sizeof item.szSerial);
    item.nChildCount = nChildCount;
  };
  // Plays a discovery answer: a new id and serial and 0 to 3 children, each linked to the record;
  // with no children the count 0 makes it a single camera.
  const auto answer = [&](CameraItem& item) {  // what a discovery answer may change
    fill(item, 0);
    item.children.assign(pick(4), CameraItem{});
    item.nChildCount = static_cast<int32_t>(item.children.size());
    for (CameraItem& child : item.children) {
      fill(child, -1);
      child.pParent = &item;
    }
  };

  CCameraList list;
  for (int nStep = 0; nStep < 3000; ++nStep) {
    // Out of ten values, 0-3 append, 4-7 change an existing record, and 8-9 remove one.
    const uint32_t dwOperation = pick(10);
    const uint32_t dwId = 1 + pick(12);
    if (dwOperation < 4) {
      CameraItem item;
      answer(item);
      list.Append(std::move(item));
    } else if (dwOperation < 8) {
      CameraItem* pItem = list.FindItemById(dwId, pick(2) == 1);
      if (pItem == nullptr) continue;
      // A channel only gets a new id and serial; a top-level record keeps its id but gets a new
      // serial and child list.
      if (pItem->nChildCount < 0) {
        fill(*pItem, -1);  // a channel under another id and serial
      } else {
        const uint32_t dwOwnId = pItem->dwDVIPID;
        answer(*pItem);
        pItem->dwDVIPID = dwOwnId;
      }
      list.Reindex(*pItem);
    } else {
      // The walk gives the first top-level record with the id, which Remove should drop, so the
      // list shrinks by one or not at all.
      const CameraItem* pExpected =
          Walk(list, false, true, [dwId](const CameraItem& i) { return i.dwDVIPID == dwId; });
      const size_t nBefore = list.Items().size();
      EXPECT_EQ(list.Remove(dwId), pExpected != nullptr);
      EXPECT_EQ(list.Items().size(), nBefore - (pExpected != nullptr ? 1 : 0));
    }

    SCOPED_TRACE(nStep);
    // Ids 0 and 13 are never given out, so keys that are absent are checked too.
    for (uint32_t id = 0; id <= 13; ++id) {
      const auto byId = [id](const CameraItem& i) { return i.dwDVIPID == id; };
      ASSERT_EQ(list.FindItemById(id, false), Walk(list, false, false, byId)) << id;
      ASSERT_EQ(list.FindItemById(id, true), Walk(list, true, false, byId)) << id;
      ASSERT_EQ(list.FindTopLevelById(id), Walk(list, false, true, byId)) << id;
      const CameraItem* pAnswering = Walk(list, true, false, byId);
      // FindAnswering is expected to act as a parent lookup that falls back to a lookup of any
      // other kind.
      ASSERT_EQ(list.FindAnswering(id), pAnswering ? pAnswering : Walk(list, false, false, byId)) << id;
    }
    for (const char* pszSerial : serials) {
      const auto bySerial = [pszSerial](const CameraItem& i) {
        return std::strncmp(i.szSerial, pszSerial, CAMERA_SERIAL_BYTES) == 0;
      };
      ASSERT_EQ(list.FindItemBySerial(pszSerial, false), Walk(list, false, false, bySerial)) << pszSerial;
      ASSERT_EQ(list.FindItemBySerial(pszSerial, true), Walk(list, true, false, bySerial)) << pszSerial;
      ASSERT_EQ(list.FindTopLevelBySerial(pszSerial), Walk(list, false, true, bySerial)) << pszSerial;
    }
  }
}

// Copies and moves keep every child pointing at the record that owns it.
TEST(CameraItemTest, CopyAndMoveRelinkChildren) {
  CameraItem grand;
  grand.dwDVIPID = 1;
  AddChildren(grand, {Child(2, "A"), Child(3, "B")});

  const auto expectLinked = [](const CameraItem& parent) {
    for (const CameraItem& child : parent.children) EXPECT_EQ(child.pParent, &parent);
  };
  // The copy gets its own children linked to it, while the source's children stay linked to the
  // source.
  CameraItem copy(grand);
  expectLinked(copy);
  expectLinked(grand);
  EXPECT_EQ(copy.children[1].dwDVIPID, 3u);

  CameraItem assigned;
  assigned = grand;
  expectLinked(assigned);

  CameraItem moved(std::move(copy));
  expectLinked(moved);
  CameraItem moveAssigned;
  moveAssigned = std::move(moved);
  expectLinked(moveAssigned);

  // A copy of a child keeps referring to the child's parent.
  CameraItem childCopy = grand.children[0];
  EXPECT_EQ(childCopy.pParent, &grand);

  // Self-assignment and assignment from inside the record's own child list.
  const CameraItem& self = grand;
  // Assigning a record to itself must keep its children intact and linked.
  grand = self;
  expectLinked(grand);
  ASSERT_EQ(grand.children.size(), 2u);
  grand.children[1].nChildCount = 1;
  grand.children[1].children.push_back(Child(4, "C"));
  // The source here lives inside the child list that the assignment replaces; the result must hold
  // that child's values and its one child, relinked to grand.
  grand = grand.children[1];
  EXPECT_EQ(grand.dwDVIPID, 3u);
  ASSERT_EQ(grand.children.size(), 1u);
  EXPECT_EQ(grand.children[0].dwDVIPID, 4u);
  expectLinked(grand);
}

}  // namespace
