// The download-record dialog over the real download manager: the rows of the cameras with an SD
// card, the range of the selected camera shown and proposed, the refusals of Download with their
// balloons, the questions of the two cancels with the cases where the task ended meanwhile, the
// progress columns, the stored record folder, and the Download tab that opens it.
#include <QTemporaryDir>
#include <fstream>
#include <tuple>

#include "MainWindowFixture.h"
#include "config/ConfigFileManager.h"
#include "device/VideoStatusError.h"
#include "lang/TextIds.h"
#include "record/DownloadRecordManager.h"
#include "record/RecordTimeText.h"
#include "ui/UiText.h"
#include "ui/main/DlgDownloadRecord.h"
#include "ui/skin/AccessibleCheck.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinListCtrl.h"

namespace uitest {
namespace {

// FIRST is a Unix time in seconds; with LAST it gives Yard a range of one hour.
constexpr uint32_t FIRST = 1388534400;  // 2014-01-01 00:00:00
// The range is inclusive, so adding 3599 seconds ends it at 00:59:59, as the shown texts below
// expect.
constexpr uint32_t LAST = FIRST + 3599;
using D = CDlgDownloadRecord;

// Three cameras are discovered, two with an SD card, and only Yard is given a record range. The
// dialog is built over the application's real download manager and configuration, and its
// confirmation question is replaced by a recorder.
class DlgDownloadRecordTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The record folder points into the scratch area, so started downloads and the
    // downloaded-before check write and look under a temporary path.
    Downloads().SetRecordFolder(m_scratch.Path("records"));
    // Hall has no card, so it gets no row until the first test gives it one; Gate has a card but
    // no range, which drives the "no range yet" cases.
    for (auto [dwId, szName, bHasSD] : {std::tuple{0x0A000001u, u"Yard", true},
                                        {0x0A000002u, u"Hall", false},
                                        {0x0A000003u, u"Gate", true}}) {
      DeviceInfo& device = Discover(dwId, szName, "VM0000001");
      device.bHasSD = bHasSD ? 1 : 0;
    }
    // Only Yard knows its range at start; Gate's edits stay empty until a test sets one.
    Yard().stDownloadRecord.SetRecordTime(FIRST, LAST);
    m_dialog =
        std::make_unique<CDlgDownloadRecord>(m_main.get(), Devices(), Hub(), Downloads(), m_app->Config());
    // The runner stands in for the modal question: it records the text, runs the optional hook as
    // if the question were still open, and returns the answer the test chose.
    m_dialog->SetConfirmRunner([this](const QString& szQuestion) {
      m_questions.push_back(szQuestion);
      if (m_fnDuringQuestion) m_fnDuringQuestion();
      return m_bAnswer;
    });
    m_dialog->show();
  }
  void TearDown() override {
    // Running downloads are cancelled before the dialog is destroyed and before the base fixture
    // tears the application down.
    Downloads().CancelAllDownload();
    m_dialog.reset();
    MainWindowTest::TearDown();
  }
  CDownloadRecordManager& Downloads() { return m_app->DownloadRecordManager(); }
  DeviceInfo& Yard() { return *Devices().GetDevice(0x0A000001, CAMERA_MASK_VIDEO); }
  // RowOf gives -1 for a camera without a row, and that is passed on to SetCurrentRow as is.
  void Select(uint32_t dwId) { m_dialog->List().SetCurrentRow(m_dialog->RowOf(dwId)); }
  void SetRange(const char* szFrom, const char* szTo) {
    m_dialog->Edit(D::IDC_DOWNLOAD_START).setText(szFrom);
    m_dialog->Edit(D::IDC_DOWNLOAD_END).setText(szTo);
  }
  // The balloon shown last: its control and text; closed afterwards.
  std::pair<int, QString> Balloon() {
    // A closed balloon gives {0, ""}, which is what the cases that expect no balloon compare with.
    CBalloonTip& tip = CBalloonTip::Instance();
    std::pair<int, QString> shown{tip.IsOpen() ? GetDlgCtrlID(tip.Target()) : 0,
                                  tip.IsOpen() ? tip.Text() : ""};
    // Closing it here means the next check sees only a balloon opened after this call.
    tip.Close();
    return shown;
  }
  // Each column of the row is read in column order: name, an empty column, size and percent, as
  // the progress test shows.
  QStringList RowTexts(int nRow) const {
    QStringList texts;
    for (int nColumn = 0; nColumn < m_dialog->List().ColumnCount(); ++nColumn)
      texts << m_dialog->List().CellText(nRow, nColumn);
    return texts;
  }

  std::unique_ptr<CDlgDownloadRecord> m_dialog;
  // Each question passed to the confirm runner, in the order asked.
  std::vector<QString> m_questions;
  // Empty by default; when set it runs while the question is pending, so a test can end the task
  // before the answer comes back.
  std::function<void()> m_fnDuringQuestion;
  bool m_bAnswer = true;
};

// Rows follow discovery order and only cameras with a card: Yard at 0 and Gate at 1, while Hall is
// left out.
TEST_F(DlgDownloadRecordTest, ListsTheCamerasWithACardAndFollowsThem) {
  ASSERT_EQ(m_dialog->List().RowCount(), 2);
  EXPECT_EQ(m_dialog->List().CellText(0, D::COLUMN_NAME), "Yard");
  EXPECT_EQ(m_dialog->List().CellText(1, D::COLUMN_NAME), "Gate");
  EXPECT_EQ(m_dialog->List().ColumnHeader(D::COLUMN_PERCENT), UiText(IDS_DOWNLOAD_PERCENT));
  // The accessibility check lists every control without a name; the list is printed when it is not
  // empty.
  EXPECT_TRUE(NamelessControls(*m_dialog).isEmpty()) << NamelessControls(*m_dialog).join("\n").toStdString();
  Select(0x0A000003);
  DeviceInfo& hall = *Devices().GetDevice(0x0A000002, CAMERA_MASK_VIDEO);
  hall.bHasSD = 1;  // a card put in
  // The camera-list notification makes the dialog add Hall, appended after the existing rows at
  // index 2.
  Hub().Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, &hall);
  ASSERT_EQ(m_dialog->List().RowCount(), 3);
  EXPECT_EQ(m_dialog->List().CellText(2, D::COLUMN_NAME), "Hall");
  Yard().bIsExist = 0;  // gone
  // The offline notification removes Yard's row, so Gate moves from row 1 to row 0.
  Hub().Notify(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE, &Yard());
  ASSERT_EQ(m_dialog->List().RowCount(), 2);
  EXPECT_EQ(m_dialog->RowOf(0x0A000001), -1);
  // The selection stays with its camera.
  EXPECT_EQ(m_dialog->RowCamera(m_dialog->List().CurrentRow()), 0x0A000003u);
}

TEST_F(DlgDownloadRecordTest, TheSelectedCamerasRangeIsShownAndProposed) {
  Select(0x0A000001);
  // Both the read-only record edits and the editable download edits show Yard's range, formatted
  // as local text.
  for (int nId : {D::IDC_RECORD_START, D::IDC_DOWNLOAD_START})
    EXPECT_EQ(m_dialog->Edit(nId).text(), "2014-01-01 00:00:00");
  for (int nId : {D::IDC_RECORD_END, D::IDC_DOWNLOAD_END})
    EXPECT_EQ(m_dialog->Edit(nId).text(), "2014-01-01 00:59:59");
  EXPECT_TRUE(m_dialog->Edit(D::IDC_RECORD_START).isReadOnly());
  EXPECT_FALSE(m_dialog->Edit(D::IDC_DOWNLOAD_START).isReadOnly());
  // Gate has not told its range yet: nothing shown until it has.
  Select(0x0A000003);
  for (int nId : {D::IDC_RECORD_START, D::IDC_RECORD_END, D::IDC_DOWNLOAD_START, D::IDC_DOWNLOAD_END})
    EXPECT_EQ(m_dialog->Edit(nId).text(), "") << nId;
  Devices().GetDevice(0x0A000003, CAMERA_MASK_VIDEO)->stDownloadRecord.SetRecordTime(FIRST + 60, LAST);
  // A refresh picks up the range once the camera has told it: FIRST + 60 is shown as 00:01:00 in
  // both the record and the download start.
  m_dialog->UpdateDownloadProgress();
  EXPECT_EQ(m_dialog->Edit(D::IDC_RECORD_START).text(), "2014-01-01 00:01:00");
  EXPECT_EQ(m_dialog->Edit(D::IDC_DOWNLOAD_START).text(), "2014-01-01 00:01:00");
  // A range the user typed stays.
  SetRange("2014-01-01 00:02:00", "2014-01-01 00:03:00");
  // The refresh rewrites only the record edits, so a typed download range survives it.
  m_dialog->UpdateDownloadProgress();
  EXPECT_EQ(m_dialog->Edit(D::IDC_DOWNLOAD_START).text(), "2014-01-01 00:02:00");
}

// Each case sets the selection, Yard's video status and the typed range, then presses Download. It
// expects the balloon at the named control with the named text, and no download started.
TEST_F(DlgDownloadRecordTest, DownloadRefusalsShowTheirBalloonAndStartNothing) {
  struct Case {
    const char* szName;
    // Zero clears the current row instead of selecting a camera.
    uint32_t dwSelect;  // 0: no row
    const char* szFrom;
    const char* szTo;
    uint32_t dwVideoStatus;
    int nBalloonAt;
    uint32_t dwTextId;
  };
  // "00:00" lacks seconds and 02-30 is no date, so both fail to parse and the balloon goes to
  // their edit. Start early and stop late lie one second outside FIRST..LAST. The played-by-other
  // status is set on Yard itself.
  const Case cases[] = {
      {"no row", 0, "2014-01-01 00:00:00", "2014-01-01 00:59:59", 0, D::IDC_DOWNLOAD,
       IDS_SELECT_NOTDOWNLOAD_CAMERA},
      {"start not a time", 0x0A000001, "2014-01-01 00:00", "2014-01-01 00:59:59", 0, D::IDC_DOWNLOAD_START,
       IDS_HINT_VALUE_EMPTY_ERROR},
      {"stop not a time", 0x0A000001, "2014-01-01 00:00:00", "2014-02-30 00:00:00", 0, D::IDC_DOWNLOAD_END,
       IDS_HINT_VALUE_EMPTY_ERROR},
      {"played by another user", 0x0A000001, "2014-01-01 00:00:00", "2014-01-01 00:59:59",
       VIDEO_STATUS_RECORD_PLAYED_BY_OTHER, D::IDC_DOWNLOAD, IDS_HINT_OTHERSEESDCARD},
      {"no range yet", 0x0A000003, "2014-01-01 00:00:00", "2014-01-01 00:59:59", 0, D::IDC_DOWNLOAD,
       IDS_HINT_NORECORDTIME},
      {"start early", 0x0A000001, "2013-12-31 23:59:59", "2014-01-01 00:59:59", 0, D::IDC_DOWNLOAD,
       IDS_HINT_TIME_ERROR1},
      {"stop late", 0x0A000001, "2014-01-01 00:00:00", "2014-01-01 01:00:00", 0, D::IDC_DOWNLOAD,
       IDS_HINT_TIME_ERROR2},
      {"start after stop", 0x0A000001, "2014-01-01 00:30:00", "2014-01-01 00:20:00", 0, D::IDC_DOWNLOAD,
       IDS_HINT_TIME_ERROR3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    if (c.dwSelect == 0)
      m_dialog->List().SetCurrentRow(-1);
    else
      Select(c.dwSelect);
    // Set in every case, so the status from one case is reset to 0 by the next.
    Yard().dwCameraVideoStatus = c.dwVideoStatus;
    SetRange(c.szFrom, c.szTo);
    m_dialog->OnDownload();
    EXPECT_EQ(Balloon(), std::pair(c.nBalloonAt, UiText(c.dwTextId)));
    EXPECT_FALSE(Downloads().HasDownloading());
  }
}

TEST_F(DlgDownloadRecordTest, DownloadStartsOnceShowsProgressAndAPresentRangeIsRefused) {
  Select(0x0A000001);
  SetRange("2014-01-01 00:10:00", "2014-01-01 00:20:00");
  m_dialog->OnDownload();
  // A valid range inside Yard's hour is accepted and the balloon on Download says so.
  EXPECT_EQ(Balloon(), std::pair(int(D::IDC_DOWNLOAD), UiText(IDS_DOWNLOAD_SUCCESS)));
  ASSERT_TRUE(Downloads().IsDownloading(0x0A000001));
  uint32_t dwFrom = 0, dwTo = 0;
  Yard().stDownloadRecord.GetDownloadTime(dwFrom, dwTo);
  // 00:10:00 and 00:20:00 are FIRST + 600 and FIRST + 1200, stored on the camera as its download
  // range.
  EXPECT_EQ(std::pair(dwFrom, dwTo), std::pair(FIRST + 600, FIRST + 1200));
  EXPECT_EQ(RowTexts(0), (QStringList{"Yard", "", "0 KB", "0%"}));
  // A camera that is already downloading is refused with the same text as pressing Download with
  // no row selected.
  m_dialog->OnDownload();
  EXPECT_EQ(Balloon(), std::pair(int(D::IDC_DOWNLOAD), UiText(IDS_SELECT_NOTDOWNLOAD_CAMERA)));
  // The camera says the task is done: the row shows all of it.
  Downloads().CancelDownload(0x0A000001);
  // The finish notification after the cancel makes the refresh show the row at 100%.
  Hub().Notify(DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH, &Yard());
  m_dialog->UpdateDownloadProgress();
  EXPECT_EQ(RowTexts(0).last(), "100%");
  // A range whose files are all in the camera's folder is refused as downloaded.
  const std::filesystem::path folder = Downloads().DownloadFolder(Yard());
  std::filesystem::create_directories(folder);
  // The file name spans 00:00:00 to 00:59:59 on 2014-01-01 in yymmddhhmmss form, covering the
  // 00:10–00:20 range still in the edits.
  std::ofstream(folder / "140101000000-140101005959.avi") << "x";
  m_dialog->OnDownload();
  EXPECT_EQ(Balloon(), std::pair(int(D::IDC_DOWNLOAD), UiText(IDS_HINT_DOWNLOADBEFORE)));
  EXPECT_FALSE(Downloads().HasDownloading());
}

TEST_F(DlgDownloadRecordTest, CancelsAskFirstAndSayWhenTheTaskEndedMeanwhile) {
  // Starts Yard downloading its whole hour and discards the success balloon. The ASSERT inside the
  // lambda only leaves the lambda, not the test.
  const auto start = [this] {
    Select(0x0A000001);
    SetRange("2014-01-01 00:00:00", "2014-01-01 00:59:59");
    m_dialog->OnDownload();
    Balloon();
    ASSERT_TRUE(Downloads().IsDownloading(0x0A000001));
  };
  struct Case {
    const char* szName;
    bool bDownloading;
    bool bAll;
    bool bAnswer;
    bool bEndsMeanwhile;
    size_t nQuestions;
    std::pair<int, uint32_t> balloon;  // control, text
    bool bStillDownloading;
  };
  // Fields in order: name, downloading before, cancel all, answer, task ended during the question,
  // questions asked, expected balloon, still downloading. Nothing running gives no question and a
  // balloon at once. Answering no gives a question and no balloon. When the task ended meanwhile,
  // a yes reports that it finished for one camera, and that none is downloading for all.
  const Case cases[] = {
      {"one, nothing running",
       false,
       false,
       true,
       false,
       0,
       {D::IDC_CANCELDOWNLOAD, IDS_SELECT_DOWNLOAD_CAMERA},
       false},
      {"one, answered no", true, false, false, false, 1, {0, 0}, true},
      {"one, answered yes", true, false, true, false, 1, {D::IDC_CANCELDOWNLOAD, IDS_STOP_SUCCESS}, false},
      {"one, ended meanwhile",
       true,
       false,
       true,
       true,
       1,
       {D::IDC_CANCELDOWNLOAD, IDS_CAMERA_DOWNLOAD_FINISH},
       false},
      {"all, nothing running",
       false,
       true,
       true,
       false,
       0,
       {D::IDC_CANCELALL, IDS_NO_DOWNLOAD_CAMERA},
       false},
      {"all, answered no", true, true, false, false, 1, {0, 0}, true},
      {"all, answered yes", true, true, true, false, 1, {D::IDC_CANCELALL, IDS_STOP_SUCCESS}, false},
      {"all, ended meanwhile", true, true, true, true, 1, {D::IDC_CANCELALL, IDS_NO_DOWNLOAD_CAMERA}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Each case starts with no download and no recorded question, whatever the previous case left.
    Downloads().CancelAllDownload();
    m_questions.clear();
    if (c.bDownloading) start();
    m_bAnswer = c.bAnswer;
    // The hook is set or cleared in every case, so one case's early end does not carry into the
    // next.
    m_fnDuringQuestion = c.bEndsMeanwhile ? std::function<void()>([this] { Downloads().CancelAllDownload(); })
                                          : std::function<void()>();
    if (c.bAll)
      m_dialog->OnCancelAll();
    else
      m_dialog->OnCancelDownload();
    EXPECT_EQ(m_questions.size(), c.nQuestions);
    if (!m_questions.empty()) {
      // The single and the all cancel ask with different texts.
      EXPECT_EQ(m_questions[0], UiText(c.bAll ? IDS_MSG_STOPALL : IDS_MSG_STOP));
    }
    // A zero text id stands for "no balloon" and is turned into an empty QString, matching what
    // Balloon returns when the tip is closed.
    EXPECT_EQ(Balloon(), std::pair(c.balloon.first, c.balloon.second ? UiText(c.balloon.second) : QString()));
    EXPECT_EQ(Downloads().IsDownloading(0x0A000001), c.bStillDownloading);
  }
  // No row selected.
  m_dialog->List().SetCurrentRow(-1);
  m_dialog->OnCancelDownload();
  EXPECT_EQ(Balloon(), std::pair(int(D::IDC_CANCELDOWNLOAD), UiText(IDS_SELECT_DOWNLOAD_CAMERA)));
}

TEST_F(DlgDownloadRecordTest, SettingsStoreTheChosenFolderForTheNextDownloads) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString szOffered;
  // The chooser is given the current folder and returns the temporary directory, as a folder
  // dialog would.
  m_dialog->SetFolderChooser([&](const QString& szCurrent) {
    szOffered = szCurrent;
    return dir.path();
  });
  m_dialog->OnSetting();
  // The stored folder always carries a trailing slash after the chosen path.
  const std::u16string szFolder = dir.path().toStdU16String() + u"/";
  EXPECT_EQ(Balloon(), std::pair(int(D::IDC_SETTING), QString::fromStdU16String(szFolder)));
  EXPECT_EQ(m_app->Config().GetRecordPath(), szFolder);
  // A fresh configuration manager over the same directory reads the folder back, so it was written
  // to the file and not only kept in memory.
  EXPECT_EQ(CConfigFileManager(m_configDir).GetRecordPath(), szFolder);
  // The download manager takes the new folder for the next downloads at once.
  EXPECT_EQ(Downloads().RecordFolder(), std::filesystem::path(dir.path().toStdString() + "/"));
  // Cancelled: nothing changes.
  m_dialog->SetFolderChooser([&](const QString& szCurrent) {
    szOffered = szCurrent;
    // An empty result is the chooser cancelled.
    return QString();
  });
  m_dialog->OnSetting();
  // The second chooser was offered the folder stored by the first run.
  EXPECT_EQ(szOffered, QString::fromStdU16String(szFolder));
  EXPECT_EQ(m_app->Config().GetRecordPath(), szFolder);
}

// This uses the bare main-window fixture, so no camera exists at first. The factory counts the
// dialogs made: without a camera a message is shown and no dialog is made; once one is discovered,
// one dialog is made and no new message appears.
TEST_F(MainWindowTest, DownloadTabOpensTheDialogWithACamera) {
  int nMade = 0;
  m_main->SetDownloadDialogFactory([&](QWidget* pParent) {
    ++nMade;
    return std::make_unique<QDialog>(pParent);
  });
  m_main->OnTabDownloadRecord();
  EXPECT_EQ(nMade, 0);
  EXPECT_EQ(m_messages, std::vector<std::u16string>{GetText(IDS_NOCAMERA_FORDOWNLOAD)});
  Discover(0x0A000001, u"Yard", "VM0000001");
  m_main->OnTabDownloadRecord();
  EXPECT_EQ(nMade, 1);
  EXPECT_EQ(m_messages.size(), 1u);
}

}  // namespace
}  // namespace uitest
