/*
 * Checks the skinned button and check box, which paint one frame of an image strip chosen by
 * state. The tests cover the frame shown for hover, pressed and disabled, when a click reaches the
 * owner, the colour index range, caption wrapping and fallback, and tooltips. Strip images come
 * from CStripFiles. FrameShownAt reads back the painted frame index at a point. Hover is driven by
 * sending enter and leave events directly, inside an ActiveWindow, because hover counts only in an
 * active window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

#include "SkinTestSupport.h"
#include "ui/skin/CaptionPainter.h"
#include "ui/skin/FrameStrip.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinStyle.h"

namespace {
// sendEvent delivers synchronously, so the control's hover state is already updated when Hover
// returns.
void Hover(QWidget& control, bool bInside) {
  if (bInside) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), control.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&control, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);
  }
}

// A shown, active window holding the control, so that hover counts.
struct ActiveWindow {
  QWidget window;
  ActiveWindow() {
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};
}  // namespace

// Disabled wins over pressed, pressed over hover; a state without its frame shows frame 0.
TEST(SkinButtonTest, ShowsTheFrameOfItsStateWithFallbackToFrameZero) {
  // With 3 frames a disabled button has no frame 3 and shows 0; with 2 frames a pressed one has no
  // frame 2 and also shows 0.
  const struct {
    int nFrames;
    bool bHover, bPressed, bDisabled;
    int nShown;
  } cases[] = {
      {4, false, false, false, 0}, {4, true, false, false, 1},
      {4, false, true, false, 2},  {4, true, true, false, 2},
      {4, false, false, true, 3},  {4, true, true, true, 3},
      {3, true, false, false, 1},  {3, false, true, false, 2},
      {3, false, false, true, 0},  // no disabled frame
      {2, true, false, false, 1},  {2, false, true, false, 0},
      {2, false, false, true, 0},  {1, true, false, false, 0},
      {1, false, true, false, 0},  {1, false, false, true, 0},
  };
  CStripFiles files;
  ActiveWindow active;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nFrames << " frames, hover " << c.bHover << ", pressed "
                                    << c.bPressed << ", disabled " << c.bDisabled);
    CSkinButton button(&active.window);
    ASSERT_TRUE(button.SetImage(files.Strip(c.nFrames), c.nFrames));
    // The button takes the size of a single frame, so (10, 6) is its centre.
    EXPECT_EQ(button.size(), QSize(20, 12));  // one frame
    button.show();
    Hover(button, c.bHover);
    // setDown sets the pressed state without any mouse input.
    button.setDown(c.bPressed);
    button.setEnabled(!c.bDisabled);
    EXPECT_EQ(FrameShownAt(button, QPoint(10, 6)), c.nShown);
  }
}

TEST(SkinButtonTest, HoverEndsWhenThePointerLeavesAndNeedsAnActiveWindow) {
  CStripFiles files;
  QWidget inactive;
  CSkinButton idle(&inactive);
  idle.SetImage(files.Strip(3), 3);
  // The check is meaningful only while no window is active, so it is skipped otherwise.
  if (QApplication::activeWindow() == nullptr) {
    Hover(idle, true);
    EXPECT_FALSE(idle.IsHovered());
  }
  ActiveWindow active;
  CSkinButton button(&active.window);
  button.SetImage(files.Strip(3), 3);
  button.show();
  Hover(button, true);
  EXPECT_EQ(FrameShownAt(button, QPoint(5, 5)), 1);
  Hover(button, false);
  EXPECT_EQ(FrameShownAt(button, QPoint(5, 5)), 0);
}

// The owner hears a click only when the button is released over it.
TEST(SkinButtonTest, ClickReachesTheOwnerOnlyWhenReleasedOverTheButton) {
  // The outside release point lies within the 100×60 window but beyond the 20×12 button.
  const struct {
    const char* pszName;
    QPoint release;
    bool bEnabled;
    int nClicks;
  } cases[] = {
      {"released inside", {10, 6}, true, 1},
      {"released outside", {60, 40}, true, 0},
      {"disabled", {10, 6}, false, 0},
  };
  CStripFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    QWidget window;
    window.resize(100, 60);
    CSkinButton button(&window);
    button.SetImage(files.Strip(3), 3);
    button.move(0, 0);
    button.setEnabled(c.bEnabled);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(&button, &CSkinButton::clicked);
    // The press always lands inside the button; the move before the release carries the pointer to
    // the release point.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 6));
    QTest::mouseMove(window.windowHandle(), c.release);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, c.release);
    EXPECT_EQ(clicked.count(), c.nClicks);
  }
}

TEST(SkinButtonTest, ColoursAboveIndexFiveAreRefusedAndCaptionsWrapOnlyWhenTooWide) {
  CSkinButton button;
  for (int nIndex = 0; nIndex <= 5; ++nIndex)
    EXPECT_EQ(button.SetColour(nIndex, Qt::red, false), CSkinButton::BTNST_OK);
  EXPECT_EQ(button.SetColour(6, Qt::green, false), CSkinButton::BTNST_INVALIDINDEX);
  EXPECT_EQ(button.SetColour(-1, Qt::green, false), CSkinButton::BTNST_INVALIDINDEX);
  // Index 5 kept the red set in the loop, so the refused indices 6 and -1 changed nothing stored.
  EXPECT_EQ(button.Colour(5), QColor(Qt::red));

  QImage surface(10, 10, QImage::Format_RGB32);
  QPainter painter(&surface);
  // The painter on a small image lets CaptionFlags measure the text; wrapping is added only when
  // the caption is wider than the 80 pixels given.
  EXPECT_FALSE(CaptionFlags(painter, "Set", 80) & Qt::TextWordWrap);
  EXPECT_TRUE(CaptionFlags(painter, "Camera Downloading in Process", 80) & Qt::TextWordWrap);

  // Without a caption of its own the button draws its window text.
  button.setText("Window text");
  EXPECT_EQ(button.Caption(), "Window text");
  button.SetCaption(std::u16string(u"Save"));
  EXPECT_EQ(button.Caption(), "Save");
}

TEST(SkinCheckBoxTest, ShowsTheStripOfItsStateAndAClickInvertsOnlyWhenEnabled) {
  CStripFiles files;
  const QString szSelected = files.Strip(3, {14, 14});       // colours 0, 1, 2
  const QString szUnselected = files.Strip(3, {14, 14}, 2);  // colours 2, 3, 4
  const struct {
    bool bChecked;
    bool bEnabled;
    bool bCheckedAfterClick;
    int nClicks;
  } cases[] = {
      {false, true, true, 1}, {true, true, false, 1}, {false, false, false, 0}, {true, false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "checked " << c.bChecked << ", enabled " << c.bEnabled);
    QWidget window;
    window.resize(200, 40);
    CSkinCheckBox box(&window, 1200);
    box.setGeometry(0, 0, 150, 20);
    box.SetImages(szSelected, szUnselected, 3);
    box.SetText("Enable Cruise");
    box.SetCheck(c.bChecked);
    box.Enable(c.bEnabled);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(box.ImageRect(), QRect(0, 3, 14, 14));  // one frame wide, centred vertically
    EXPECT_EQ(box.TextRect().left(), 16);             // 2 pixels right of the image
    QSignalSpy clicked(&box, &CSkinCheckBox::clicked);
    // (5, 10) falls within the image rectangle (0, 3, 14, 14), so the click hits the box.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(box.GetCheck(), c.bCheckedAfterClick);
    EXPECT_EQ(clicked.count(), c.nClicks);
    // The strip of the new state, its frame by state, frame 0 when the strip has no such frame.
    const int nIndex = box.CurrentFrameIndex();
    // The unchecked strip's colours start at 2, so, for example, an unchecked box at frame index 1
    // shows 3, and a frame index of 3 or more falls back to that strip's frame 0.
    EXPECT_EQ(FrameShownAt(box, QPoint(7, 10)), (box.GetCheck() ? 0 : 2) + (nIndex < 3 ? nIndex : 0));
  }
}

TEST(SkinCheckBoxTest, AMissingStripHidesTheImagePart) {
  CStripFiles files;
  CSkinCheckBox box;
  box.resize(100, 20);
  // Only the unchecked strip path is missing: unchecked hides the image and text starts at 0,
  // checked still shows a 14-wide image.
  box.SetImages(files.Strip(1, {14, 14}), files.Path("missing.png"), 1);
  box.SetCheck(false);
  EXPECT_TRUE(box.ImageRect().isNull());
  EXPECT_EQ(box.TextRect().left(), 0);
  box.SetCheck(true);
  EXPECT_EQ(box.ImageRect().width(), 14);
}

TEST(SkinButtonTest, TooltipsFollowTheActivateFlagAndShowAfterTheKitsDelay) {
  CSkinButton button;
  button.SetTooltip("Close window");
  EXPECT_EQ(button.toolTip(), "Close window");
  // Passing false as the second argument clears the tooltip instead of setting it.
  button.SetTooltip("Close window", false);
  EXPECT_TRUE(button.toolTip().isEmpty());
  CSkinStyle style;
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, nullptr, nullptr),
            CSkinStyle::kTooltipDelay_ms);
}
