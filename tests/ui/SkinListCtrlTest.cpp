// The kit's list: how each row state is drawn (read back from the rendering), the skinned scroll bar
// with its buttons, wheel and the scrolling that a double click on a hidden row causes, and the keys
// that move the current row and activate it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "ui/UiText.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinListCtrl.h"
#include "ui/skin/SkinPalette.h"
#include "ui/skin/SkinScrollBar.h"
#include "ui/skin/SkinSlider.h"

namespace {
constexpr int kRowHeight = 17;
const QColor kRed(255, 0, 0);

SkinListRow TextRow(const QString& szName, int nLevel = 0, bool bActive = false) {
  SkinListRow row;
  row.cells = {{QStringLiteral("1"), {}, -1, {}}, {szName, {}, -1, {}}};
  row.nLevel = nLevel;
  row.bActive = bActive;
  return row;
}

// A list of 200x(10 rows); the rows are numbered "Row n".
class SkinListCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetLanguageTable().LoadLanguage(9);  // the column names screen readers hear are English texts
    m_list.SetColumns({{30, Qt::AlignHCenter}, {150, Qt::AlignLeft}}, 1);
    m_list.SetRowHeight(kRowHeight);
    m_list.resize(200, kRowHeight * 10);
  }
  void Fill(int nRows) {
    std::vector<SkinListRow> rows;
    for (int n = 0; n < nRows; ++n) rows.push_back(TextRow(QString("Row %1").arg(n)));
    m_list.SetRows(rows);
  }
  // The leftmost column of the name cell whose pixels are not the row's background, -1 when none.
  static int FirstInkX(const QImage& image, int nRow, QColor background) {
    for (int x = 30; x < 180; ++x)
      for (int y = nRow * kRowHeight + 2; y < (nRow + 1) * kRowHeight - 2; ++y)
        if (image.pixelColor(x, y) != background) return x;
    return -1;
  }
  CSkinListCtrl m_list;
};
}  // namespace

TEST_F(SkinListCtrlTest, EachRowStateHasItsOwnLook) {
  struct Case {
    const char* szName;
    SkinListRow row;
    bool bCurrent;
    bool bHover;
    QColor background;  // at the row's right end, away from the text
    QColor text;        // as the name cell is drawn
  };
  SkinListRow red = TextRow("Twin");
  red.cells[1].colour = kRed;
  const Case cases[] = {
      {"normal", TextRow("Cam"), false, false, SkinPalette::kListBackground, SkinPalette::kListText},
      {"hover", TextRow("Cam"), false, true, SkinPalette::kListHover, SkinPalette::kListText},
      {"current", TextRow("Cam"), true, false, SkinPalette::kListCurrent, SkinPalette::kListText},
      {"current wins over hover", TextRow("Cam"), true, true, SkinPalette::kListCurrent,
       SkinPalette::kListText},
      {"active", TextRow("Cam", 0, true), false, false, SkinPalette::kListBackground,
       SkinPalette::kListActiveText},
      {"own colour wins", red, false, false, SkinPalette::kListBackground, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    m_list.SetRows({TextRow("Above"), c.row});
    m_list.SetCurrentRow(c.bCurrent ? 1 : -1);
    if (c.bHover) {
      QMouseEvent move(QEvent::MouseMove, QPointF(100, kRowHeight * 1.5), QPointF(100, kRowHeight * 1.5),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&m_list, &move);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(&m_list, &leave);
    }
    EXPECT_EQ(m_list.HoverRow(), c.bHover ? 1 : -1);
    const QImage image = m_list.grab().toImage();
    EXPECT_EQ(image.pixelColor(178, kRowHeight + 8), c.background);
    EXPECT_EQ(m_list.CellColour(1, 1), c.text);
    // The active row carries the accent bar at its left edge; the others do not.
    EXPECT_EQ(image.pixelColor(1, kRowHeight + 8) == SkinPalette::kAccent, c.row.bActive);
  }
}

TEST_F(SkinListCtrlTest, SecondLevelRowsAreIndentedUnderAConnector) {
  m_list.SetRows({TextRow("Recorder"), TextRow("Recorder", 1)});
  const QImage image = m_list.grab().toImage();
  const int nTop = FirstInkX(image, 0, SkinPalette::kListBackground);
  const int nChild = FirstInkX(image, 1, SkinPalette::kListBackground);
  ASSERT_GT(nTop, 0);
  // The connector comes first, then the same text one indent further right.
  EXPECT_EQ(image.pixelColor(nChild, kRowHeight + 3), SkinPalette::kListTreeLine);
  EXPECT_LT(nChild, nTop + CSkinListCtrl::kIndent);
  QImage topText = image.copy(nTop, 0, 60, kRowHeight);
  QImage childText = image.copy(nTop + CSkinListCtrl::kIndent, kRowHeight, 60, kRowHeight);
  EXPECT_EQ(topText, childText);
}

TEST_F(SkinListCtrlTest, ScrollBarFollowsTheRowsAndMovesTheList) {
  Fill(8);  // all fit
  EXPECT_FALSE(m_list.ScrollBar()->DownButton()->isEnabled());
  EXPECT_TRUE(m_list.ScrollBar()->Slider()->isHidden());
  Fill(25);
  EXPECT_FALSE(m_list.ScrollBar()->Slider()->isHidden());
  ASSERT_EQ(m_list.VisibleRows(), 10);
  EXPECT_EQ(m_list.ScrollBar()->GetMax(), 15);
  EXPECT_TRUE(m_list.ScrollBar()->DownButton()->isEnabled());

  m_list.ScrollBar()->DownButton()->click();
  m_list.ScrollBar()->DownButton()->click();
  EXPECT_EQ(m_list.TopRow(), 2);
  EXPECT_EQ(m_list.RowAt(QPoint(50, 1)), 2);
  m_list.ScrollBar()->UpButton()->click();
  EXPECT_EQ(m_list.TopRow(), 1);

  // A wheel notch down moves three rows; the top row never goes past the last page.
  for (int n = 0; n < 10; ++n) {
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&m_list, &wheel);
  }
  EXPECT_EQ(m_list.TopRow(), 15);
  EXPECT_EQ(m_list.ScrollBar()->GetPos(), 15);

  // Fewer rows pull the list back.
  Fill(12);
  EXPECT_EQ(m_list.TopRow(), 2);
  EXPECT_EQ(m_list.ScrollBar()->GetMax(), 2);
}

TEST_F(SkinListCtrlTest, DoubleClickOnARowMakesItCurrentAndShowsIt) {
  Fill(25);
  QSignalSpy clicks(&m_list, &CSkinListCtrl::ItemDoubleClicked);
  m_list.DoubleClickRow(20);
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 20);
  EXPECT_EQ(m_list.CurrentRow(), 20);
  EXPECT_EQ(m_list.TopRow(), 11);  // the least scrolling that shows row 20 whole
  // Outside the rows: -1 and no current row.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 5), QPointF(50, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  Fill(0);
  QApplication::sendEvent(&m_list, &dbl);
  ASSERT_EQ(clicks.count(), 2);
  EXPECT_EQ(clicks.at(1).at(0).toInt(), -1);
  EXPECT_EQ(m_list.CurrentRow(), -1);
}

// 30 rows, 10 shown: each key moves the current row from where the one before left it, and the
// current row stays in view.
TEST_F(SkinListCtrlTest, KeysMoveTheCurrentRowKeepItInViewAndEnterActivatesIt) {
  Fill(30);
  struct Step {
    Qt::Key enKey;
    int nCurrent;
    int nTop;
  };
  const Step steps[] = {
      {Qt::Key_Down, 0, 0},  // no current row yet: the top row shown
      {Qt::Key_Down, 1, 0},     {Qt::Key_Up, 0, 0},        {Qt::Key_Up, 0, 0},  // stops at the top
      {Qt::Key_PageDown, 9, 0}, {Qt::Key_PageDown, 18, 9}, {Qt::Key_End, 29, 20}, {Qt::Key_Down, 29, 20},
      {Qt::Key_PageUp, 20, 20}, {Qt::Key_PageUp, 11, 11},  {Qt::Key_Home, 0, 0},
  };
  QSignalSpy activated(&m_list, &CSkinListCtrl::ItemDoubleClicked);
  for (const Step& step : steps) {
    QTest::keyClick(&m_list, step.enKey);
    EXPECT_EQ(m_list.CurrentRow(), step.nCurrent) << step.enKey;
    EXPECT_EQ(m_list.TopRow(), step.nTop) << step.enKey;
  }
  EXPECT_EQ(activated.count(), 0);
  QTest::keyClick(&m_list, Qt::Key_Down);
  QTest::keyClick(&m_list, Qt::Key_Enter);
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 1);
}

// The owner hears of every move of the current row to another line, and of its loss, once.
TEST_F(SkinListCtrlTest, CurrentRowChangesReachTheOwnerOnce) {
  Fill(12);
  QSignalSpy changes(&m_list, &CSkinListCtrl::CurrentRowChanged);
  const auto click = [this](int nRow) {
    QTest::mouseClick(&m_list, Qt::LeftButton, Qt::NoModifier, QPoint(50, nRow * kRowHeight + 5));
  };
  struct Step {
    const char* szName;
    std::function<void()> fnAct;
    std::vector<int> signalled;  // the rows signalled by the step
    int nCurrent;
  };
  const Step steps[] = {
      {"click", [&] { click(3); }, {3}, 3},
      {"click again", [&] { click(3); }, {}, 3},
      {"key", [&] { QTest::keyClick(&m_list, Qt::Key_Down); }, {4}, 4},
      {"key at the end", [&] { QTest::keyClick(&m_list, Qt::Key_End); }, {11}, 11},
      {"set", [&] { m_list.SetCurrentRow(2); }, {2}, 2},
      {"row above removed", [&] { m_list.ReplaceRows(0, 1, {}); }, {}, 1},
      {"row above inserted", [&] { m_list.ReplaceRows(0, 0, {TextRow("new")}); }, {}, 2},
      {"current row replaced", [&] { m_list.ReplaceRows(2, 1, {TextRow("changed")}); }, {}, 2},
      {"current row removed", [&] { m_list.ReplaceRows(2, 1, {}); }, {-1}, -1},
      {"set again", [&] { m_list.SetCurrentRow(10); }, {10}, 10},
      {"rows replaced, current kept", [&] { Fill(11); }, {}, 10},
      {"rows replaced, current gone", [&] { Fill(5); }, {-1}, -1},
  };
  for (const Step& step : steps) {
    changes.clear();
    step.fnAct();
    std::vector<int> signalled;
    for (const QList<QVariant>& args : changes) signalled.push_back(args.at(0).toInt());
    EXPECT_EQ(signalled, step.signalled) << step.szName;
    EXPECT_EQ(m_list.CurrentRow(), step.nCurrent) << step.szName;
  }
}

// Screen readers see the rows as a tree: first-level rows under the list, second-level rows under
// the row above them, each named by its tree-column text and described by its other cells.
TEST_F(SkinListCtrlTest, RowsAreATreeOfNamedItemsWithTheCurrentOneSelected) {
  m_list.SetColumns({{30, Qt::AlignHCenter, IDS_A11Y_COLUMN_NUMBER}, {150, Qt::AlignLeft}}, 1);
  m_list.SetRows({TextRow("Recorder"), TextRow("Channel 1", 1), TextRow("Channel 2", 1), TextRow("Yard")});
  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(&m_list);
  ASSERT_EQ(pList->childCount(), 3);  // two first-level rows and the scroll bar
  QAccessibleInterface* pRecorder = pList->child(0);
  EXPECT_EQ(pRecorder->role(), QAccessible::TreeItem);
  EXPECT_EQ(pRecorder->text(QAccessible::Name), "Recorder");
  EXPECT_EQ(pRecorder->text(QAccessible::Description), UiText(IDS_A11Y_COLUMN_NUMBER) + ": 1");
  ASSERT_EQ(pRecorder->childCount(), 2);
  EXPECT_EQ(pRecorder->child(1)->text(QAccessible::Name), "Channel 2");
  EXPECT_EQ(pRecorder->child(1)->parent(), pRecorder);
  EXPECT_EQ(pList->indexOfChild(pList->child(1)), 1);
  EXPECT_EQ(pList->child(1)->text(QAccessible::Name), "Yard");
  EXPECT_EQ(pList->child(2)->role(), QAccessible::ScrollBar);

  m_list.SetCurrentRow(2);
  EXPECT_TRUE(pRecorder->child(1)->state().selected);
  EXPECT_FALSE(pRecorder->state().selected);
  QSignalSpy activated(&m_list, &CSkinListCtrl::ItemDoubleClicked);
  pList->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QCoreApplication::processEvents();
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated[0][0].toInt(), 3);

  // Fewer rows: the interfaces of rows that went are no longer valid.
  QAccessibleInterface* pYard = pList->child(1);
  m_list.SetRows({TextRow("Recorder")});
  EXPECT_FALSE(pYard->isValid());
  EXPECT_EQ(pList->childCount(), 2);
}

// Rows replaced in place, as the device lists keep themselves current: the rows around them keep
// their interfaces for screen readers, and the current row follows its line.
TEST_F(SkinListCtrlTest, ReplacedRowsLeaveTheOtherRowsAndTheirInterfacesAlone) {
  m_list.SetRows({TextRow("Yard"), TextRow("Recorder"), TextRow("Gate")});
  QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(&m_list);
  QAccessibleInterface* pGate = pList->child(2);
  ASSERT_EQ(pGate->text(QAccessible::Name), "Gate");
  m_list.SetCurrentRow(2);

  // The recorder's two channels come in.
  m_list.ReplaceRows(1, 1, {TextRow("Recorder"), TextRow("Channel 1", 1), TextRow("Channel 2", 1)});
  EXPECT_EQ(m_list.RowCount(), 5);
  EXPECT_EQ(m_list.CurrentRow(), 4);
  EXPECT_EQ(pList->child(2), pGate);
  EXPECT_EQ(pGate->text(QAccessible::Name), "Gate");
  EXPECT_TRUE(pGate->state().selected);
  ASSERT_EQ(pList->child(1)->childCount(), 2);
  EXPECT_EQ(pList->child(1)->child(1)->text(QAccessible::Name), "Channel 2");

  // The first camera goes; a channel is renamed.
  m_list.ReplaceRows(0, 1, {});
  m_list.ReplaceRows(1, 1, {TextRow("Porch", 1)});
  EXPECT_EQ(m_list.CurrentRow(), 3);
  EXPECT_EQ(pList->indexOfChild(pGate), 1);
  EXPECT_EQ(pGate->text(QAccessible::Name), "Gate");
  EXPECT_EQ(pList->child(0)->child(0)->text(QAccessible::Name), "Porch");

  // The current row goes: no row is current.
  m_list.ReplaceRows(3, 1, {});
  EXPECT_EQ(m_list.CurrentRow(), -1);
  EXPECT_EQ(pList->childCount(), 2);  // the recorder and the scroll bar
}
