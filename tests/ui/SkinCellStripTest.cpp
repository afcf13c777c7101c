// The cell strip: which cell a click lands on, the keys that move and activate, and what screen
// readers are told of each cell.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "ui/UiText.h"
#include "ui/skin/SkinCellStrip.h"
#include "ui/skin/SkinLabel.h"

namespace {
// The strip is a child of owner, so owner's destruction deletes it and the raw pointer needs no
// cleanup. Language 9 is loaded first so the mark texts resolve in it.
struct StripFixture {
  QWidget owner;
  CSkinCellStrip* pStrip;
  explicit StripFixture(int nCells, int nWidth = 610) : pStrip(new CSkinCellStrip(&owner, 1331, nCells)) {
    GetLanguageTable().LoadLanguage(9);
    owner.resize(nWidth + 20, 30);
    pStrip->setGeometry(10, 10, nWidth, 7);
    pStrip->SetMarkColours({Qt::blue, Qt::yellow, Qt::green});
    pStrip->SetMarkTextIds(
        {IDS_A11Y_CELL_NO_RECORDING, IDS_A11Y_CELL_RECORDING, IDS_A11Y_CELL_EVENT_RECORDING});
    owner.show();
  }
};
}  // namespace

// For example, with 24 cells x 305 is the first pixel of cell 12 (12 × 610 / 24 = 305), and x 304
// still belongs to cell 11.
TEST(SkinCellStripTest, AClickReportsTheCellUnderThePointer) {
  // 610 pixels: 24 cells are 25 or 26 wide (cell 1 starts at 25), 60 cells 10 or 11 (cell 1 at 10).
  const struct {
    int nCells, nX, nCell;
  } cases[] = {
      {24, 0, 0}, {24, 24, 0}, {24, 25, 1}, {24, 304, 11}, {24, 305, 12}, {24, 609, 23},
      {60, 0, 0}, {60, 9, 0},  {60, 10, 1}, {60, 305, 30}, {60, 609, 59},
  };
  for (const auto& c : cases) {
    StripFixture f(c.nCells);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.owner));
    QSignalSpy activated(f.pStrip, &CSkinCellStrip::CellActivated);
    // Click points are in strip coordinates, so the strip's 10-pixel offset inside owner does not
    // enter the expectations.
    QTest::mouseClick(f.pStrip, Qt::LeftButton, {}, QPoint(c.nX, 3));
    ASSERT_EQ(activated.count(), 1) << c.nCells << " cells at x " << c.nX;
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1331);
    EXPECT_EQ(activated.at(0).at(1).toInt(), c.nCell) << c.nCells << " cells at x " << c.nX;
    EXPECT_TRUE(f.pStrip->CellRect(c.nCell).contains(QPoint(c.nX, 3)));
  }
  // The cells cover the strip without gaps or overlaps.
  StripFixture f(60);
  // Each cell starts one past the previous cell's right edge, and the last ends at 609, the
  // strip's final pixel.
  for (int n = 1; n < 60; ++n) EXPECT_EQ(f.pStrip->CellRect(n).left(), f.pStrip->CellRect(n - 1).right() + 1);
  EXPECT_EQ(f.pStrip->CellRect(59).right(), 609);
}

TEST(SkinCellStripTest, KeysMoveThroughTheCellsAndActivateOne) {
  StripFixture f(24);
  f.pStrip->SetSelected(5);
  EXPECT_EQ(f.pStrip->Cursor(), 5) << "without the focus the keyboard's place follows the selection";
  f.pStrip->setFocus();
  QSignalSpy activated(f.pStrip, &CSkinCellStrip::CellActivated);
  const struct {
    Qt::Key key;
    int nCursor;
    int nActivated;  // -1: none
  } steps[] = {
      {Qt::Key_Right, 6, -1}, {Qt::Key_Space, 6, 6},   {Qt::Key_Left, 5, -1},
      {Qt::Key_Home, 0, -1},  {Qt::Key_Left, 0, -1},   {Qt::Key_Return, 0, 0},
      {Qt::Key_End, 23, -1},  {Qt::Key_Right, 23, -1}, {Qt::Key_Enter, 23, 23},
  };
  // Left at cell 0 and Right at cell 23 leave the cursor in place; Space, Return and Enter each
  // activate the cursor's cell.
  for (const auto& step : steps) {
    activated.clear();
    QTest::keyClick(f.pStrip, step.key);
    EXPECT_EQ(f.pStrip->Cursor(), step.nCursor) << step.key;
    ASSERT_EQ(activated.count(), step.nActivated < 0 ? 0 : 1) << step.key;
    if (step.nActivated >= 0) {
      EXPECT_EQ(activated.at(0).at(1).toInt(), step.nActivated);
    }
  }
  EXPECT_EQ(f.pStrip->Selected(), 5) << "the owner decides what is selected";
  // A disabled strip reports nothing.
  f.pStrip->setEnabled(false);
  activated.clear();
  // Neither a click nor Space on the disabled strip emits CellActivated.
  QTest::mouseClick(f.pStrip, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(f.pStrip, Qt::Key_Space);
  EXPECT_EQ(activated.count(), 0);
}

TEST(SkinCellStripTest, ScreenReadersSeeAListOfNamedCellsWithTheirMarks) {
  StripFixture f(24);
  auto* pLabel = new CSkinLabel(&f.owner);
  pLabel->SetBuddy(f.pStrip);
  pLabel->SetText(UiText(IDS_ST_HOURTEXT));
  // Marks index the three texts given to SetMarkTextIds; unmarked cells such as 0 and 14 describe
  // mark 0.
  f.pStrip->SetMark(8, 1);
  f.pStrip->SetMark(23, 2);
  f.pStrip->SetSelected(8);
  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(f.pStrip);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->role(), QAccessible::List);
  EXPECT_EQ(pList->text(QAccessible::Name), UiText(IDS_ST_HOURTEXT));
  ASSERT_EQ(pList->childCount(), 24);
  const struct {
    int nCell;
    const char* szName;
    uint32_t dwMarkTextId;
    bool bSelected;
  } cells[] = {
      {0, "0", IDS_A11Y_CELL_NO_RECORDING, false},
      {8, "8", IDS_A11Y_CELL_RECORDING, true},
      {14, "14", IDS_A11Y_CELL_NO_RECORDING, false},
      {23, "23", IDS_A11Y_CELL_EVENT_RECORDING, false},
  };
  for (const auto& c : cells) {
    QAccessibleInterface* pCell = pList->child(c.nCell);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(pList->indexOfChild(pCell), c.nCell);
    EXPECT_EQ(pCell->parent(), pList);
    EXPECT_EQ(pCell->role(), QAccessible::ListItem);
    EXPECT_EQ(pCell->text(QAccessible::Name), c.szName);
    EXPECT_EQ(pCell->text(QAccessible::Description), UiText(c.dwMarkTextId)) << c.nCell;
    EXPECT_EQ(pCell->state().selected, c.bSelected) << c.nCell;
    EXPECT_TRUE(pCell->state().selectable);
    EXPECT_EQ(pCell->rect().size(), f.pStrip->CellRect(c.nCell).size());
  }
  // Child indices past the last cell give a null interface.
  EXPECT_EQ(pList->child(24), nullptr);
  // The marks follow the language.
  GetLanguageTable().LoadLanguage(0x804);
  // The description is read again after the language change, and the inequality confirms that the
  // text really changed.
  EXPECT_EQ(pList->child(8)->text(QAccessible::Description), UiText(IDS_A11Y_CELL_RECORDING));
  EXPECT_NE(UiText(IDS_A11Y_CELL_RECORDING), "Recordings");
  // Language 9 is restored so that the rest of the test compares texts in it.
  GetLanguageTable().LoadLanguage(9);

  // The press does what a click does, after the request is answered; the focus moves the keyboard.
  QSignalSpy activated(f.pStrip, &CSkinCellStrip::CellActivated);
  QAccessibleActionInterface* pActions = pList->child(23)->actionInterface();
  ASSERT_NE(pActions, nullptr);
  pActions->doAction(QAccessibleActionInterface::pressAction());
  // The press is queued: nothing is emitted until pending events are processed.
  EXPECT_EQ(activated.count(), 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(1).toInt(), 23);
  // The focus action moves the keyboard cursor to cell 14 without activating it.
  pList->child(14)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
  EXPECT_EQ(f.pStrip->Cursor(), 14);
  f.pStrip->setEnabled(false);
  EXPECT_TRUE(pList->child(14)->state().disabled);
}
