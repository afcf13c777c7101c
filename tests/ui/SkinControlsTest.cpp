/*
 * Checks the skinned combo box, slider and edit against their display and signal rules. For the
 * combo box, it checks that the program's own selections stay silent and only a user key reaches
 * SelChange. For the slider, the shared SliderFixture builds it on an owner widget over a
 * placeholder. The slider tests then check clamping, key steps and mouse presses and drags through
 * ValueChanged, ValueSettled and PageStep. The edit test reads its frame back from a rendering.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "SkinTestSupport.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"

TEST(SkinComboBoxTest, SelectionClearingResetAndPictureItems) {
  CSkinComboBox combo(nullptr, 1364);
  combo.resize(108, 19);
  EXPECT_TRUE(combo.SetDropImage("PictureSkin\\Dropdown.jpg", 3, false));
  EXPECT_EQ(combo.ArrowRect().width(), 18);
  EXPECT_EQ(combo.AddString(QString("Normal speed")), 0);
  EXPECT_EQ(combo.AddString(std::u16string(u"2X speed")), 1);
  EXPECT_EQ(combo.AddImageItem(QPixmap(30, 10)), 2);
  // A picture item reports the text "pic" in place of a label.
  EXPECT_EQ(combo.GetLBText(2), "pic");

  QSignalSpy selChange(&combo, &CSkinComboBox::SelChange);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  EXPECT_EQ(combo.currentText(), "2X speed");
  // -1 clears the selection and the text but still returns CB_ERR.
  EXPECT_EQ(combo.SetCurSel(-1), CSkinComboBox::CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_TRUE(combo.currentText().isEmpty());
  // Only indexes 0 to 2 exist, so 3 fails and leaves the selection cleared.
  EXPECT_EQ(combo.SetCurSel(3), CSkinComboBox::CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_EQ(selChange.count(), 0) << "the program's own choices are not the user's";

  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetCurSel(), -1);
}

TEST(SkinComboBoxTest, TheUsersChoiceReachesTheOwner) {
  CSkinComboBox combo;
  combo.resize(165, 20);
  combo.SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  for (const char16_t* psz : {u"English", u"简体中文", u"繁體中文"}) combo.AddString(std::u16string(psz));
  combo.SetCurSel(0);
  combo.show();
  // Key clicks reach the combo only once its window is exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  QSignalSpy selChange(&combo, &CSkinComboBox::SelChange);
  // Down from item 0 selects item 1, and SelChange carries that new index.
  QTest::keyClick(&combo, Qt::Key_Down);
  ASSERT_EQ(selChange.count(), 1);
  EXPECT_EQ(selChange.at(0).at(0).toInt(), 1);
  EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST(SkinComboBoxTest, KeptEditPartLeavesRoomForTheArrow) {
  CSkinComboBox combo;
  combo.resize(120, 20);
  combo.SetDropImage("PictureSkin\\Dropdown.jpg", 3, true);
  ASSERT_NE(combo.lineEdit(), nullptr);
  // With the edit part kept, its right edge must stop at or before the arrow so typing never runs
  // under it.
  EXPECT_LE(combo.lineEdit()->geometry().right(), combo.ArrowRect().left());
  combo.SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  // Passing false afterwards removes the edit part again.
  EXPECT_EQ(combo.lineEdit(), nullptr);
}

namespace {
// owner is declared first, so it exists before the three children are created with it as parent.
struct SliderFixture {
  QWidget owner;
  QWidget* pPlaceholder = new QWidget(&owner);
  CSkinSlider* pSlider = new CSkinSlider(&owner);
  CSkinLabel* pValue = new CSkinLabel(&owner);
  SliderFixture(int nMin, int nMax) {
    owner.resize(300, 60);
    pPlaceholder->setGeometry(46, 24, 200, 18);
    SetDlgCtrlID(pPlaceholder, 1000);
    // Attach gives the slider the placeholder's geometry and control ID 1000, then hides the
    // placeholder.
    pSlider->Attach(pPlaceholder, nMin, nMax);
    pSlider->SetImages("PictureSkin\\Slide.jpg");
    pSlider->SetValueLabel(pValue);
    owner.show();
  }
};
}  // namespace

TEST(SkinSliderTest, TakesThePlaceholdersPlaceAndClampsPositions) {
  SliderFixture f(-128, 127);
  EXPECT_EQ(f.pSlider->geometry(), QRect(46, 24, 200, 18));
  EXPECT_EQ(GetDlgCtrlID(f.pSlider), 1000);
  EXPECT_FALSE(f.pPlaceholder->isVisible());
  EXPECT_EQ(GetDlgItem(&f.owner, 1000), f.pSlider);

  QSignalSpy changed(f.pSlider, &CSkinSlider::ValueChanged);
  // Out-of-range values clamp to the ends: -500 becomes -128 and 128 becomes 127.
  const struct { int nSet, nPos; } cases[] = {{0, 0}, {-500, -128}, {127, 127}, {128, 127}, {-128, -128}};
  for (const auto& c : cases) {
    f.pSlider->SetPos(c.nSet);
    EXPECT_EQ(f.pSlider->GetPos(), c.nPos) << c.nSet;
    EXPECT_EQ(f.pValue->Text(), QString::number(c.nPos));
  }
  // SetPos updates the value label but emits no ValueChanged.
  EXPECT_EQ(changed.count(), 0);
}

TEST(SkinSliderTest, KeysStepAndTellTheOwner) {
  const struct {
    Qt::Key key;
    int nPos;
    // PageStep's second argument is -1 for PageUp and 1 for PageDown; from 50 the page keys move
    // 20 and the arrow keys move 1.
    int nPageStep;  // 0: none
  } cases[] = {
      {Qt::Key_PageUp, 30, -1}, {Qt::Key_PageDown, 70, 1}, {Qt::Key_End, 100, 0}, {Qt::Key_Home, 0, 0},
      {Qt::Key_Right, 51, 0},   {Qt::Key_Down, 51, 0},     {Qt::Key_Left, 49, 0}, {Qt::Key_Up, 49, 0},
  };
  for (const auto& c : cases) {
    // Each key gets a fresh fixture, so every case starts at 50 with new spies.
    SliderFixture f(0, 100);
    f.pSlider->SetPos(50);
    QSignalSpy changed(f.pSlider, &CSkinSlider::ValueChanged);
    QSignalSpy paged(f.pSlider, &CSkinSlider::PageStep);
    QSignalSpy settled(f.pSlider, &CSkinSlider::ValueSettled);
    QTest::keyClick(f.pSlider, c.key);
    EXPECT_EQ(f.pSlider->GetPos(), c.nPos) << c.key;
    ASSERT_EQ(changed.count(), 1) << c.key;
    // ValueChanged carries the control ID first, then the new position.
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1000);
    EXPECT_EQ(changed.at(0).at(1).toInt(), c.nPos);
    ASSERT_EQ(settled.count(), 1) << "every key step settles: " << c.key;
    EXPECT_EQ(settled.at(0).at(1).toInt(), c.nPos);
    ASSERT_EQ(paged.count(), c.nPageStep == 0 ? 0 : 1) << c.key;
    if (c.nPageStep != 0) {
      EXPECT_EQ(paged.at(0).at(1).toInt(), c.nPageStep);
    }
  }
  // At the end nothing changes, so nothing is told; a disabled slider ignores keys.
  SliderFixture f(0, 100);
  f.pSlider->SetPos(100);
  QSignalSpy changed(f.pSlider, &CSkinSlider::ValueChanged);
  QSignalSpy settled(f.pSlider, &CSkinSlider::ValueSettled);
  // Already at 100, Right changes nothing, so no signal is sent.
  QTest::keyClick(f.pSlider, Qt::Key_Right);
  f.pSlider->Enable(false);
  // Once disabled, Home is ignored and the position stays 100.
  QTest::keyClick(f.pSlider, Qt::Key_Home);
  EXPECT_EQ(f.pSlider->GetPos(), 100);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(settled.count(), 0);
}

TEST(SkinSliderTest, PressingTheChannelJumpsAndDraggingTheThumbFollows) {
  SliderFixture f(0, 59);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.owner));
  QSignalSpy changed(f.pSlider, &CSkinSlider::ValueChanged);
  QSignalSpy settled(f.pSlider, &CSkinSlider::ValueSettled);
  // Press near the right end of the channel: the thumb jumps to the end.
  QTest::mousePress(f.pSlider, Qt::LeftButton, {}, QPoint(198, 9));
  EXPECT_EQ(settled.count(), 0) << "settled only when let go";
  QTest::mouseRelease(f.pSlider, Qt::LeftButton, {}, QPoint(198, 9));
  EXPECT_EQ(f.pSlider->GetPos(), 59);
  ASSERT_EQ(settled.count(), 1);
  EXPECT_EQ(settled.at(0).at(1).toInt(), 59);
  // Drag the thumb from the end back to the start through several positions: settled once, at 0.
  const QPoint grab = f.pSlider->ThumbRect().center();
  QTest::mousePress(f.pSlider, Qt::LeftButton, {}, grab);
  for (int nX : {150, 100, 50}) QTest::mouseMove(f.pSlider, QPoint(nX, 9));
  // x -40 lies past the left edge and clamps to 0.
  QTest::mouseMove(f.pSlider, QPoint(-40, 9));
  EXPECT_EQ(settled.count(), 1);
  QTest::mouseRelease(f.pSlider, Qt::LeftButton, {}, QPoint(-40, 9));
  EXPECT_EQ(f.pSlider->GetPos(), 0);
  // Each move to 150, 100, 50 and -40 changes the position, giving at least four ValueChanged
  // signals.
  ASSERT_GE(changed.count(), 4);
  EXPECT_EQ(changed.last().at(1).toInt(), 0);
  ASSERT_EQ(settled.count(), 2);
  EXPECT_EQ(settled.last().at(1).toInt(), 0);
  // A press and release that leave the thumb where it was settle nothing.
  const QPoint still = f.pSlider->ThumbRect().center();
  QTest::mousePress(f.pSlider, Qt::LeftButton, {}, still);
  QTest::mouseRelease(f.pSlider, Qt::LeftButton, {}, still);
  // The thumb did not move, so the release settles nothing.
  EXPECT_EQ(settled.count(), 2);
}

TEST(SkinEditTest, DrawsItsFrameAroundAWhiteTextArea) {
  CSkinEdit edit(nullptr, 1154);
  edit.resize(108, 18);
  edit.setText("admin");
  EXPECT_EQ(edit.GetText(), u"admin");
  const QImage image = edit.grab().toImage();
  // The frame colour sits at x 0 and at the top-right corner, while x 1 is already the white text
  // area.
  EXPECT_EQ(image.pixelColor(0, 9), QColor(77, 80, 87));
  EXPECT_EQ(image.pixelColor(107, 0), QColor(77, 80, 87));
  EXPECT_EQ(image.pixelColor(1, 9), QColor(Qt::white));
}
