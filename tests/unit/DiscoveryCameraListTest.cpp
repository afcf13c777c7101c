#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <utility>

#include "protocol/CameraList.h"

namespace {

CameraItem Child(uint32_t dwDVIPID, const char* szSerial) {
  CameraItem child;
  child.dwDVIPID = dwDVIPID;
  child.nChildCount = -1;
  std::strncpy(child.szSerial, szSerial, sizeof child.szSerial);
  return child;
}

// Links each child of a record made by hand to its parent, as discovery does.
void AddChildren(CameraItem& parent, std::initializer_list<CameraItem> children) {
  parent.children = children;
  parent.nChildCount = static_cast<int32_t>(parent.children.size());
  for (CameraItem& child : parent.children) child.pParent = &parent;
}

// List: single 1 "S-ONE", recorder 2 with children 3 and 1, single 2 "S-TWO".
class CameraListTest : public ::testing::Test {
 protected:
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
  const std::tuple<uint32_t, bool, const CameraItem*> cases[] = {
      {1, false, pSingle},  // the single comes before the recorder's child with the same id
      {1, true, nullptr},  {2, true, pRecorder}, {2, false, nullptr},
      {3, false, pChild3}, {3, true, nullptr},   {9, false, nullptr},
  };
  for (const auto& [dwDVIPID, bParent, pExpected] : cases) {
    SCOPED_TRACE(testing::Message() << dwDVIPID << " " << bParent);
    EXPECT_EQ(m_list.FindItemById(dwDVIPID, bParent), pExpected);
  }
  m_pSingle->dwDVIPID = 7;
  EXPECT_EQ(m_list.FindItemById(1, false), pChild1);
}

TEST_F(CameraListTest, FindItemBySerialComparesTwentyCharactersCaseSensitive) {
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
  single2.dwDVIPID = 2;
  EXPECT_EQ(m_list.FindAnswering(2), m_pRecorder);
  EXPECT_EQ(m_list.FindAnswering(3), &m_pRecorder->children[0]);
  EXPECT_EQ(m_list.FindAnswering(55), nullptr);

  for (uint32_t id = 100; id < 1100; ++id) Add(id);
  EXPECT_EQ(m_list.Items().size(), 1003u);
  EXPECT_EQ(&m_list.Items().front(), m_pSingle);
  EXPECT_EQ(m_pRecorder->children[1].pParent, m_pRecorder);
  EXPECT_EQ(m_list.Items().back().dwDVIPID, 1099u);
}

// Copies and moves keep every child pointing at the record that owns it.
TEST(CameraItemTest, CopyAndMoveRelinkChildren) {
  CameraItem grand;
  grand.dwDVIPID = 1;
  AddChildren(grand, {Child(2, "A"), Child(3, "B")});

  const auto expectLinked = [](const CameraItem& parent) {
    for (const CameraItem& child : parent.children) EXPECT_EQ(child.pParent, &parent);
  };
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
  grand = grand;
  expectLinked(grand);
  ASSERT_EQ(grand.children.size(), 2u);
  grand.children[1].nChildCount = 1;
  grand.children[1].children.push_back(Child(4, "C"));
  grand = grand.children[1];
  EXPECT_EQ(grand.dwDVIPID, 3u);
  ASSERT_EQ(grand.children.size(), 1u);
  EXPECT_EQ(grand.children[0].dwDVIPID, 4u);
  expectLinked(grand);
}

}  // namespace
