// The playback pane over the real playback model, device manager and record-query engine: the
// buttons, lists, strips and slider show the model's state as the camera's answers and positions
// arrive, the user's clicks reach the model, the "Completed" balloon, the language switch and the
// names screen readers get.
#include <QAccessible>
#include <QTest>

#include "MainWindowFixture.h"
#include "device/CameraTypes.h"
#include "lang/TextIds.h"
#include "protocol/MSCmd.h"
#include "protocol/RecordTime.h"
#include "ui/UiText.h"
#include "ui/main/DlgCamInfoPane.h"
#include "ui/main/DlgPlaybackPane.h"
#include "ui/main/DlgRightBottomPane.h"
#include "ui/skin/AccessibleCheck.h"
#include "ui/skin/BalloonTip.h"

namespace uitest {
namespace {
// Record days in the numeric form that the date list shows as year/month/day text; DAY2 is the day
// after DAY1.
constexpr uint32_t DAY1 = 20261215, DAY2 = 20261216;

// Adds a CPlaybackModel and a parentless playback pane over it to the main-window fixture.
class PlaybackPaneTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Built after the base SetUp, because it needs the app's loop, devices, MSCmd and hub.
    m_model.emplace(m_loop, Devices(), m_app->MSCmd(), Hub());
    m_pane = std::make_unique<CDlgPlaybackPane>(nullptr, *m_model, Hub());
    m_pane->show();
  }
  void TearDown() override {
    // The panes that draw from the model are destroyed before it, and the base then tears down the
    // app.
    m_pane.reset();
    m_main.reset();  // its playback pane draws from the model
    m_model.reset();
    MainWindowTest::TearDown();
  }

  // Selects the fixture camera for SD card playback and answers for it as the camera would: two
  // dates, the hours of DAY1, and the minutes of hour 8 of DAY1.
  DeviceInfo& StartPlayback() {
    DeviceInfo& camera = SelectedCamera(PT_SD_CARD_PLAYBACK);
    std::vector<uint32_t> dates = {DAY1, DAY2};
    RecDateList list{camera.dwDVIPID, 2, dates.data()};
    m_app->MSCmd().NotifyEvent<MS_EVT_REC_DATE>(0, list);
    RecHourMap hours{camera.dwDVIPID, DAY1, {}, {}};
    // The marks table in the first test shows how the strips read these values: hour 8 gets mark 1
    // and hour 23 gets mark 2.
    hours.byHours[8] = 0x01;
    hours.byHours[23] = 0x03;
    m_app->MSCmd().NotifyEvent<MS_EVT_REC_HOUR>(0, hours);
    RecMinuteMap minutes{camera.dwDVIPID, DAY1, 8, {}};
    // In that same table, minutes 0 to 9 get mark 1 and minute 40 gets mark 2.
    for (int n = 0; n < 10; ++n) minutes.byMinutes[n] = 0x01;
    minutes.byMinutes[40] = 0x09;
    m_app->MSCmd().NotifyEvent<MS_EVT_REC_MINUTE>(0, minutes);
    return camera;
  }
  void Position(uint32_t dwDate, int nHour, int nMinute, int nSecond) {
    // The position arrives as two words: the packed record time, then a zero.
    uint32_t words[2] = {ToRecordTime(RecordDateTimeOf(dwDate, nHour, nMinute, nSecond)), 0};
    Hub().Notify(DWORD_NOTIFYID_PLAYBACK_POSITION, words);
  }
  // Which of Play, Resume, Pause and Next-frame show, as "P..." letters.
  std::string ShownButtons() {
    std::string szShown;
    // Letter i stands for PlaybackButton i, so S is Pause, and "S" alone means playing.
    const char letters[] = "PRSN";
    for (int i = 0; i < 4; ++i)
      if (!m_pane->Button(static_cast<PlaybackButton>(i)).isHidden()) szShown += letters[i];
    return szShown;
  }
  void ClickCell(CSkinCellStrip& strip, int nCell) {
    // Clicks the centre of the cell so the strip hit-tests it as that cell.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.CellRect(nCell).center());
  }

  std::optional<CPlaybackModel> m_model;
  std::unique_ptr<CDlgPlaybackPane> m_pane;
};

TEST_F(PlaybackPaneTest, ThePaneFollowsTheModelFromSelectionToCompletion) {
  // Before a camera is selected: everything disabled, Play alone, no speed, no dates.
  EXPECT_FALSE(m_pane->SpeedList().isEnabled());
  EXPECT_FALSE(m_pane->HourStrip().isEnabled());
  EXPECT_FALSE(m_pane->Slider().isEnabled());
  EXPECT_FALSE(m_pane->Button(PlaybackButton::Play).isEnabled());
  EXPECT_EQ(ShownButtons(), "P");
  // Nine speeds are listed even before selection, with none of them chosen.
  EXPECT_EQ(m_pane->SpeedList().GetCount(), 9);
  EXPECT_EQ(m_pane->SpeedList().GetCurSel(), -1);
  EXPECT_EQ(m_pane->DateList().GetCount(), 0);

  StartPlayback();
  EXPECT_TRUE(m_pane->SpeedList().isEnabled());
  EXPECT_TRUE(m_pane->Slider().isEnabled());
  // Playback starts once the dates arrive: Pause alone shows, at the first speed and the first
  // date.
  EXPECT_EQ(ShownButtons(), "S");
  EXPECT_EQ(m_pane->SpeedList().currentText(), UiText(IDS_CMB_FASTPLAY1));
  ASSERT_EQ(m_pane->DateList().GetCount(), 2);
  EXPECT_EQ(m_pane->DateList().GetLBText(0), "2026/12/15");
  EXPECT_EQ(m_pane->DateList().GetLBText(1), "2026/12/16");
  EXPECT_EQ(m_pane->DateList().GetCurSel(), 0);
  const struct {
    CSkinCellStrip& strip;
    int nCell, nMark;
  } marks[] = {
      {m_pane->HourStrip(), 0, 0},    {m_pane->HourStrip(), 8, 1},    {m_pane->HourStrip(), 23, 2},
      {m_pane->MinuteStrip(), 0, 1},  {m_pane->MinuteStrip(), 9, 1},  {m_pane->MinuteStrip(), 10, 0},
      {m_pane->MinuteStrip(), 40, 2}, {m_pane->MinuteStrip(), 59, 0},
  };
  for (const auto& m : marks) EXPECT_EQ(m.strip.Mark(m.nCell), m.nMark) << m.nCell;
  // Hour 8, whose minutes arrived, is selected; no minute is selected until the user picks one.
  EXPECT_EQ(m_pane->HourStrip().Selected(), 8);
  EXPECT_EQ(m_pane->MinuteStrip().Selected(), CSkinCellStrip::NO_CELL);

  // A click on a minute selects it; positions move the slider, the minute and the hour.
  ClickCell(m_pane->MinuteStrip(), 5);
  EXPECT_EQ(m_model->SelectedMinute(), 5);
  EXPECT_EQ(m_pane->MinuteStrip().Selected(), 5);
  // The slider tracks seconds within the minute, so second 17 puts it at 17.
  Position(DAY1, 8, 5, 17);
  EXPECT_EQ(m_pane->Slider().GetPos(), 17);
  Position(DAY1, 8, 6, 0);
  EXPECT_EQ(m_pane->MinuteStrip().Selected(), 6);
  // A position on DAY2 selects the second date and clears both strips until DAY2's hours arrive.
  Position(DAY2, 0, 0, 3);
  EXPECT_EQ(m_pane->DateList().GetCurSel(), 1);
  EXPECT_EQ(m_pane->HourStrip().Selected(), CSkinCellStrip::NO_CELL);
  EXPECT_EQ(m_pane->HourStrip().Mark(8), 0) << "the strips empty until the new date's hours come";

  // Pause and Resume share the place; the keyboard stays there.
  m_pane->Button(PlaybackButton::Pause).setFocus();
  QTest::keyClick(&m_pane->Button(PlaybackButton::Pause), Qt::Key_Space);
  EXPECT_EQ(ShownButtons(), "R");
  EXPECT_TRUE(m_model->IsPaused());
  // Focus moves from the now hidden Pause to Resume, which takes its place.
  EXPECT_EQ(m_pane->focusWidget(), &m_pane->Button(PlaybackButton::Resume));
  // Frame by frame shows Next-frame alone; a speed again shows Resume while paused.
  m_pane->SpeedList().setFocus();
  QTest::keyClick(&m_pane->SpeedList(), Qt::Key_End);
  // End picks the last of the nine speeds, index 8, which is frame by frame.
  EXPECT_EQ(m_model->SpeedIndex(), 8);
  EXPECT_EQ(ShownButtons(), "N");
  QTest::keyClick(&m_pane->SpeedList(), Qt::Key_Home);
  EXPECT_EQ(m_pane->SpeedList().GetCurSel(), 0);
  // Home goes back to the first speed while playback is still paused, so Resume shows again.
  EXPECT_EQ(ShownButtons(), "R");

  // The camera ends the stream: back to Play with the balloon at it.
  m_app->MSCmd().Notify(MS_EVT_RECORD_FINISH, 0, 0x01020304);
  EXPECT_EQ(ShownButtons(), "P");
  EXPECT_EQ(m_pane->DateList().GetCount(), 0);
  EXPECT_EQ(m_pane->SpeedList().GetCurSel(), -1);
  ASSERT_TRUE(CBalloonTip::Instance().IsOpen());
  EXPECT_EQ(CBalloonTip::Instance().Target(), &m_pane->Button(PlaybackButton::Play));
  EXPECT_EQ(CBalloonTip::Instance().Text(), UiText(IDS_PLAYBACK_COMPLETE));
  // The balloon is one shared instance, so it is closed here rather than left open for later
  // checks.
  CBalloonTip::Instance().Close();

  // Deselection disables the pane again.
  Devices().CancelSelectDevice();
  EXPECT_FALSE(m_pane->DateList().isEnabled());
  EXPECT_FALSE(m_pane->Button(PlaybackButton::Play).isEnabled());
}

TEST_F(PlaybackPaneTest, BeforePlayTheUsersChoicesChangeNothing) {
  StartPlayback();
  m_app->MSCmd().Notify(MS_EVT_RECORD_FINISH, 0, 0x01020304);  // idle again, Play shown
  CBalloonTip::Instance().Close();
  ASSERT_EQ(ShownButtons(), "P");
  m_pane->SpeedList().setFocus();
  // Down would pick the second speed, but with playback idle the list keeps the model's -1.
  QTest::keyClick(&m_pane->SpeedList(), Qt::Key_Down);
  EXPECT_EQ(m_pane->SpeedList().GetCurSel(), -1) << "the list shows the model's choice";
  // Hour clicks and slider keys are ignored in the same way.
  ClickCell(m_pane->HourStrip(), 8);
  EXPECT_EQ(m_pane->HourStrip().Selected(), CSkinCellStrip::NO_CELL);
  m_pane->Slider().setFocus();
  QTest::keyClick(&m_pane->Slider(), Qt::Key_End);
  EXPECT_EQ(m_pane->Slider().GetPos(), 0);
}

TEST_F(PlaybackPaneTest, AnHourClickAndTheSliderPlayFromTheirTimes) {
  StartPlayback();
  ClickCell(m_pane->HourStrip(), 23);
  EXPECT_EQ(m_model->SelectedHour(), 23);
  EXPECT_EQ(m_pane->HourStrip().Selected(), 23);
  // Selecting hour 23 asks for its minutes, so the strip stays empty until they come.
  EXPECT_EQ(m_pane->MinuteStrip().Mark(0), 0) << "the minutes of hour 23 are asked for";
  ClickCell(m_pane->MinuteStrip(), 30);
  m_pane->Slider().setFocus();
  QTest::keyClick(&m_pane->Slider(), Qt::Key_PageDown);
  // One PageDown press moves the model's slider to 20.
  EXPECT_EQ(m_model->Slider(), 20) << "a key step reaches the model";
  QAccessibleInterface* pSlider = QAccessible::queryAccessibleInterface(&m_pane->Slider());
  // Sets the value the way an assistive tool would.
  pSlider->valueInterface()->setCurrentValue(33);
  EXPECT_EQ(m_model->Slider(), 33) << "so does a screen reader's value";
  EXPECT_EQ(pSlider->valueInterface()->currentValue().toInt(), 33);
  // While the thumb is held, positions do not pull it away.
  QTest::mousePress(&m_pane->Slider(), Qt::LeftButton, {}, m_pane->Slider().ThumbRect().center());
  Position(DAY1, 23, 30, 45);
  EXPECT_EQ(m_model->Slider(), 45);
  EXPECT_EQ(m_pane->Slider().GetPos(), 33);
  QTest::mouseRelease(&m_pane->Slider(), Qt::LeftButton, {}, m_pane->Slider().ThumbRect().center());
  // After release, the next position is shown again.
  Position(DAY1, 23, 30, 46);
  EXPECT_EQ(m_pane->Slider().GetPos(), 46);
}

TEST_F(PlaybackPaneTest, TheMainWindowShowsThePaneInPlaybackModeAndOnlyThereTheEndOfTheStream) {
  m_pane.reset();
  // Rebuilt with the fixture's model, so its bottom area holds a real playback pane; no firmware
  // factory is passed.
  m_main = std::make_unique<CDlgMain>(MainWindowParts{Devices(), Hub(), &m_downloads, {}, {}, &*m_model, {}});
  m_main->show();
  CDlgRightBottomPane& bottom = m_main->RightBottomPane();
  auto* pPane = dynamic_cast<CDlgPlaybackPane*>(&bottom.PlaybackPane());
  ASSERT_NE(pPane, nullptr);
  // Hidden at first, since the window opens in live mode.
  EXPECT_FALSE(pPane->isVisible());
  m_main->OnTabPlayBack();
  EXPECT_TRUE(pPane->isVisible());
  EXPECT_FALSE(bottom.CamInfoPane().isVisible());
  const auto shown = [&](PlaybackButton enButton) { return !pPane->Button(enButton).isHidden(); };

  // Shown: the end of the stream stops playback with the balloon at Play.
  StartPlayback();
  EXPECT_TRUE(shown(PlaybackButton::Pause));
  m_app->MSCmd().Notify(MS_EVT_RECORD_FINISH, 0, 0x01020304);
  EXPECT_TRUE(shown(PlaybackButton::Play));
  EXPECT_EQ(CBalloonTip::Instance().Target(), &pPane->Button(PlaybackButton::Play));
  CBalloonTip::Instance().Close();

  // Hidden (live view): the end of a stream is not the pane's business.
  m_main->OnTabReal();
  EXPECT_FALSE(pPane->isVisible());
  EXPECT_TRUE(bottom.CamInfoPane().isVisible());
  // Selecting again and finishing while in live mode leaves Pause shown and opens no balloon.
  StartPlayback();
  m_app->MSCmd().Notify(MS_EVT_RECORD_FINISH, 0, 0x01020304);
  EXPECT_TRUE(shown(PlaybackButton::Pause));
  EXPECT_FALSE(CBalloonTip::Instance().IsOpen());
}

TEST_F(PlaybackPaneTest, LanguageSwitchKeepsTheSpeedAndEveryControlIsNamed) {
  StartPlayback();
  m_pane->SpeedList().setFocus();
  // Down picks the second speed, index 1.
  QTest::keyClick(&m_pane->SpeedList(), Qt::Key_Down);  // 2X speed
  ASSERT_EQ(m_model->SpeedIndex(), 1);
  for (uint16_t wLanguage : {uint16_t(0x804), uint16_t(0x404), uint16_t(9)}) {
    SCOPED_TRACE(wLanguage);
    m_main->ApplyLanguageChange(wLanguage);
    // Each switch refills the nine speeds in the new language and keeps index 1 selected.
    EXPECT_EQ(m_pane->SpeedList().GetCount(), 9);
    EXPECT_EQ(m_pane->SpeedList().GetCurSel(), 1);
    EXPECT_EQ(m_pane->SpeedList().currentText(), UiText(IDS_CMB_FASTPLAY2));
    EXPECT_EQ(m_pane->Button(PlaybackButton::Pause).toolTip(), UiText(IDS_BTN_PAUSE));
    EXPECT_EQ(m_pane->HourStrip().accessibleName(), UiText(IDS_ST_HOURTEXT));
    EXPECT_EQ(m_pane->DateList().accessibleName(), UiText(IDS_ST_PLAYDATE));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&m_pane->Slider())->text(QAccessible::Name),
              UiText(IDS_A11Y_PLAYBACK_SECOND));
    // NamelessControls lists the controls that have no accessible name, and the join shows them if
    // the check fails.
    const QStringList nameless = NamelessControls(*m_pane);
    EXPECT_TRUE(nameless.isEmpty()) << nameless.join("\n").toStdString();
  }
}
}  // namespace
}  // namespace uitest
