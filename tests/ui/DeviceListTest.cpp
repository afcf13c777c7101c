// The device lists over a real device manager: rows, numbering and order from the device records
// (recorders with their channels), refresh on the hub's notifications, the password prompt on a
// double click, the stream menu, and the playback list's refusals.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QTest>
#include <cstring>
#include <utility>

#include "DeviceManagerTestSupport.h"
#include "ModalAnswer.h"
#include "device/CameraTypes.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "platform/TextConv.h"
#include "ui/DlgDeviceListPane.h"
#include "ui/DlgPassword.h"
#include "ui/DlgPlaybackCamList.h"
#include "ui/DlgRealplayCamList.h"
#include "ui/UiText.h"
#include "ui/main/CameraAutoSelect.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/DlgMessageBox.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListCtrl.h"
#include "ui/skin/SkinScrollBar.h"
#include "ui/skin/SkinSlider.h"

using namespace dmtest;

namespace {
constexpr uint32_t YARD_ID = 0x11, GATE_ID = 0x12, LOCKED_ID = 0x13, RECORDER_ID = 0x50;
constexpr uint32_t CHANNEL1_ID = 0x51, CHANNEL2_ID = 0x52;
constexpr char kSecret[] = "s3cret";

// Keeps the stream names of notification 169, whose text lives only during the call.
class CStreamNames final : public INotifySink {
 public:
  void NotifySink(uint32_t, void* pData) override { names.emplace_back(static_cast<const char*>(pData)); }
  std::vector<std::string> names;
};

// Gives the record a verifier made from the password, as a camera does.
CameraItem Locked(CameraItem item, const char* szPassword) {
  item.ulSequenceId[0] = 0x11223344;
  item.ulSequenceId[1] = 0x55667788;
  uint8_t password[PASSWORD_BYTES] = {};
  std::memcpy(password, szPassword, std::strlen(szPassword));
  ComputePasswordProof(reinterpret_cast<const uint8_t*>(item.ulSequenceId), password, false,
                       item.pszEncryptedSourceId);
  return item;
}

std::vector<std::string> Column(const CSkinListCtrl& list, int nColumn) {
  std::vector<std::string> texts;
  for (int n = 0; n < list.RowCount(); ++n)
    texts.push_back(list.Row(n).cells[size_t(nColumn)].szText.toStdString());
  return texts;
}

// The region the widget painted since the last Take.
class CPaintedRegion final : public QObject {
 public:
  explicit CPaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* pEvent) override {
    if (pEvent->type() == QEvent::Paint) m_region += static_cast<QPaintEvent*>(pEvent)->region();
    return false;
  }
  QRegion Take() { return std::exchange(m_region, QRegion()); }
  bool IsEmpty() const { return m_region.isEmpty(); }

 private:
  QRegion m_region;
};

CSkinButton* ButtonWithText(QDialog& dialog, uint32_t uTextId) {
  for (CSkinButton* pButton : dialog.findChildren<CSkinButton*>())
    if (pButton->Caption() == UiText(uTextId)) return pButton;
  return nullptr;
}
}  // namespace

class DeviceListTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    GetLanguageTable().LoadLanguage(9);  // the English texts
    Start(true);
    m_hub.RegisterNotify(DWORD_NOTIFYID_CAMERA_STREAM, &m_streams);
  }
  void TearDown() override { m_hub.RemoveNotify(DWORD_NOTIFYID_CAMERA_STREAM, &m_streams); }
  // Four cameras in discovery order: a recorder with two channels between them. The address sort
  // reads the address of the camera's network settings.
  void DiscoverFleet() {
    const auto at = [](DeviceInfo* pDevice, uint32_t dwIp) {
      pDevice->dwIP = dwIp;
      pDevice->stNetParam.dwSecondObtained = dwIp;
    };
    at(Discover(Camera(YARD_ID, u"Yard", "YARD-01", Now())), Ip(127, 0, 0, 30));
    at(Discover(Recorder(RECORDER_ID, {CHANNEL1_ID, CHANNEL2_ID}, Now())), Ip(127, 0, 0, 10));
    at(Discover(Camera(GATE_ID, u"Gate", "GATE-01", Now())), Ip(127, 0, 0, 20));
    at(Discover(Locked(Camera(LOCKED_ID, u"Attic", "ATTIC-01", Now()), kSecret)), Ip(127, 0, 0, 40));
  }
  CStreamNames m_streams;
  int RowOf(const CDlgDeviceListBase& list, uint32_t dwId) const { return list.Rows().RowOf(dwId); }
};

TEST_F(DeviceListTest, RowsFollowDiscoveryThenTheChosenSortWithChannelsUnderTheirRecorder) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  // Discovery order, numbered among the top-level cameras only.
  EXPECT_EQ(Column(*list.List(), 0), (std::vector<std::string>{"1", "2", "", "", "3", "4"}));
  EXPECT_EQ(Column(*list.List(), 1)[0], "Yard");
  EXPECT_EQ(list.Rows().Rows()[2].dwDVIPID, CHANNEL1_ID);
  EXPECT_EQ(list.Rows().Rows()[3].dwDVIPID, CHANNEL2_ID);

  struct Case {
    const char* szName;
    void (CDlgRealplayCamList::*fnPress)();
    std::vector<uint32_t> order;
  };
  const std::vector<uint32_t> byAddress{RECORDER_ID, CHANNEL1_ID, CHANNEL2_ID, GATE_ID, YARD_ID, LOCKED_ID};
  const std::vector<uint32_t> byName{LOCKED_ID, GATE_ID, RECORDER_ID, CHANNEL1_ID, CHANNEL2_ID, YARD_ID};
  const std::vector<uint32_t> byAddressDown{LOCKED_ID,   YARD_ID,     GATE_ID,
                                            RECORDER_ID, CHANNEL1_ID, CHANNEL2_ID};
  const std::vector<uint32_t> byNameDown{YARD_ID, RECORDER_ID, CHANNEL1_ID, CHANNEL2_ID, GATE_ID, LOCKED_ID};
  // Every press flips the direction, whichever key it sorts by.
  for (const Case& c : {Case{"address, ascending", &CDlgRealplayCamList::SortByAddress, byAddress},
                        Case{"address, descending", &CDlgRealplayCamList::SortByAddress, byAddressDown},
                        Case{"name, ascending", &CDlgRealplayCamList::SortByName, byName},
                        Case{"name, descending", &CDlgRealplayCamList::SortByName, byNameDown}}) {
    SCOPED_TRACE(c.szName);
    (list.*c.fnPress)();
    std::vector<uint32_t> ids;
    for (const DeviceListRow& row : list.Rows().Rows()) ids.push_back(row.dwDVIPID);
    EXPECT_EQ(ids, c.order);
    // Numbers follow the new order; channels stay unnumbered.
    int nNumber = 0;
    for (const DeviceListRow& row : list.Rows().Rows())
      EXPECT_EQ(row.szNumber, row.enCameraType == CHILD ? u"" : Utf8ToUtf16(std::to_string(++nNumber)));
  }
  EXPECT_EQ(list.List()->RowCount(), 6);
}

TEST_F(DeviceListTest, NotificationsAddRefreshAndRemoveRows) {
  CDlgDeviceListPane pane(Manager(), m_hub, &m_downloads);
  CDlgRealplayCamList& live = *pane.RealplayList();
  CDlgPlaybackCamList& playback = *pane.PlaybackList();
  DiscoverFleet();
  for (CDlgDeviceListBase* pList :
       {static_cast<CDlgDeviceListBase*>(&live), static_cast<CDlgDeviceListBase*>(&playback)})
    EXPECT_EQ(pList->List()->RowCount(), 6);

  // A new name and a recording SD card come with the camera's next answer.
  DeviceInfo* pGate = Manager().GetDevice(GATE_ID, SINGLE);
  pGate->szName = u"Front gate";
  pGate->bHasSD = 1;
  pGate->RecordFlag = 1;
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, pGate);
  const int nGate = RowOf(live, GATE_ID);
  EXPECT_EQ(live.List()->Row(nGate).cells[1].szText, QStringLiteral("Front gate"));
  EXPECT_EQ(live.List()->Row(nGate).cells[2].szTip, UiText(IDS_CAMERA_SD_RECORDING));

  // The recorder goes away with its channels; the cameras after it are numbered again.
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE, Manager().GetDevice(RECORDER_ID, PARENT));
  EXPECT_EQ(Column(*live.List(), 0), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(RowOf(live, CHANNEL1_ID), -1);
  EXPECT_EQ(RowOf(playback, RECORDER_ID), -1);
  // A second online notification of a listed camera adds no second row.
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE, pGate);
  EXPECT_EQ(live.List()->RowCount(), 3);

  // The search-finished title goes back to the list title after two seconds.
  m_hub.Notify(DWORD_NOTIFYID_SCAN_FINISH, nullptr);
  EXPECT_EQ(live.Title()->Text(), UiText(IDS_HINT_SCANFINISH));
  ProcessEventsFor(2300);
  EXPECT_EQ(live.Title()->Text(), UiText(IDS_ST_CAMERALIST));

  // The mode notifications show one list at a time.
  pane.show();
  m_hub.Notify(DWORD_NOTIFYID_MODE_PLAYBACK, nullptr);
  EXPECT_TRUE(playback.isVisible());
  EXPECT_FALSE(live.isVisible());
  m_hub.Notify(DWORD_NOTIFYID_MODE_REALTIME, nullptr);
  EXPECT_TRUE(live.isVisible());
  EXPECT_FALSE(playback.isVisible());
}

// Every search brings an answer from every camera, mostly saying what the list already shows: such
// answers leave the list alone, so the next repaint covers only the row whose camera did change.
TEST_F(DeviceListTest, AnswersRepaintOnlyTheRowsTheyChange) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  CPaintedRegion painted(*list.List());
  list.List()->update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.IsEmpty(); }));
  painted.Take();

  for (uint32_t dwId : {YARD_ID, GATE_ID, LOCKED_ID}) {
    m_hub.Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, Manager().GetDevice(dwId, SINGLE));
    m_hub.Notify(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE, Manager().GetDevice(dwId, SINGLE));
  }
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, Manager().GetDevice(RECORDER_ID, PARENT));
  DeviceInfo* pGate = Manager().GetDevice(GATE_ID, SINGLE);
  pGate->szName = u"Front gate";
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, pGate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.IsEmpty(); }));
  EXPECT_EQ(painted.Take(), QRegion(list.List()->RowRect(RowOf(list, GATE_ID))));
  EXPECT_EQ(list.List()->Row(RowOf(list, GATE_ID)).cells[1].szText, QStringLiteral("Front gate"));
}

TEST_F(DeviceListTest, RecordingIconFollowsTheFirstRuleThatHolds) {
  struct Case {
    const char* szName;
    CameraKind enKind;
    uint32_t bHasSD, bHasNAS;
    uint8_t byRecordFlag, byNASStatus;
    RecordingIcon icon;
  };
  const Case cases[] = {
      {"recorder", PARENT, 1, 0, 1, 0, {}},
      {"sd recording", SINGLE, 1, 0, 1, 0, {5, 6, IDS_CAMERA_SD_RECORDING}},
      {"sd enabled (2)", SINGLE, 1, 0, 2, 0, {5, 0, IDS_CAMERA_SD_ENABLE_NOT_RECORDING}},
      {"sd enabled (3)", SINGLE, 1, 0, 3, 0, {5, 0, IDS_CAMERA_SD_ENABLE_NOT_RECORDING}},
      {"sd off", SINGLE, 1, 0, 0, 0, {4, 0, IDS_CAMERA_SD_NOT_ENABLE_RECORD}},
      {"nas recording over sd", SINGLE, 1, 1, 1, 0x09, {7, 8, IDS_CAMERA_NAS_RECORDING}},
      {"nas enabled", CHILD, 0, 1, 0, 0x02, {7, 0, IDS_CAMERA_NAS_ENABLE_NOT_RECORDING}},
      {"nas idle falls to sd", SINGLE, 1, 1, 2, 0x00, {5, 0, IDS_CAMERA_SD_ENABLE_NOT_RECORDING}},
      {"neither", SINGLE, 0, 0, 1, 0, {3, 0, IDS_CTLTIP_CAMERA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    DeviceInfo device;
    device.enCameraType = c.enKind;
    device.bHasSD = c.bHasSD;
    device.bHasNAS = c.bHasNAS;
    device.RecordFlag = c.byRecordFlag;
    device.byNASStatus = c.byNASStatus;
    EXPECT_EQ(RecordingIconOf(device), c.icon);
  }
}

TEST_F(DeviceListTest, CamerasSharingAnAddressAreDrawnRed) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  const auto isRed = [&](uint32_t dwId) {
    return list.List()->CellColour(RowOf(list, dwId), 1) == QColor(255, 0, 0);
  };
  list.CheckDuplicateAddresses();
  // A recorder's channels share its address without counting as duplicates.
  for (uint32_t dwId : {YARD_ID, GATE_ID, RECORDER_ID, CHANNEL1_ID}) EXPECT_FALSE(isRed(dwId));
  Manager().GetDevice(GATE_ID, SINGLE)->dwIP = Ip(127, 0, 0, 30);  // now Yard's address
  // The check runs every two seconds; a loaded machine may run the timer late.
  ProcessEventsFor(CDlgRealplayCamList::DUPLICATE_CHECK_MS);
  for (int n = 0; n < 30 && !isRed(GATE_ID); ++n) ProcessEventsFor(100);
  EXPECT_TRUE(isRed(YARD_ID));
  EXPECT_TRUE(isRed(GATE_ID));
  EXPECT_FALSE(isRed(LOCKED_ID));
  // The camera's next answer leaves the mark until the next check.
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, Manager().GetDevice(GATE_ID, SINGLE));
  EXPECT_TRUE(isRed(GATE_ID));
}

TEST_F(DeviceListTest, DoubleClickSelectsForLiveViewAfterThePasswordPrompt) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  enum class Answer { None, Right, WrongThenCancel, Cancel };
  struct Case {
    const char* szName;
    uint32_t dwId;
    Answer enAnswer;
    bool bPrompted;
    bool bSelected;
  };
  // In order: the right password is stored, so the last case needs no prompt.
  const Case cases[] = {
      {"no password", YARD_ID, Answer::None, false, true},
      {"cancelled", LOCKED_ID, Answer::Cancel, true, false},
      {"wrong, then cancelled", LOCKED_ID, Answer::WrongThenCancel, true, false},
      {"right", LOCKED_ID, Answer::Right, true, true},
      {"stored password passes", LOCKED_ID, Answer::None, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    Manager().CancelSelectDevice();
    QString szErrorShown;
    bool bStayedOpen = false;
    bool bBalloonAtEdit = false;
    CModalAnswer answer([&](QDialog& dialog) {
      auto& prompt = dynamic_cast<CDlgPassword&>(dialog);
      if (c.enAnswer == Answer::Cancel) return dialog.reject();
      prompt.PasswordEdit()->setText(c.enAnswer == Answer::Right ? kSecret : "s3cret!");
      ButtonWithText(dialog, IDS_CTLTIP_OK)->click();
      szErrorShown = prompt.ErrorShown();
      bBalloonAtEdit = CBalloonTip::Instance().IsOpen() &&
                       CBalloonTip::Instance().Target() == prompt.PasswordEdit() &&
                       CBalloonTip::Instance().Text() == szErrorShown;
      bStayedOpen = dialog.isVisible();
      if (bStayedOpen) ButtonWithText(dialog, IDS_CTLTIP_CANCEL)->click();
    });
    m_notes.seen.clear();
    m_streams.names.clear();
    list.OnItemDoubleClicked(RowOf(list, c.dwId));
    EXPECT_EQ(answer.Answered(), c.bPrompted);
    if (c.enAnswer == Answer::WrongThenCancel) {
      EXPECT_TRUE(bStayedOpen);
      EXPECT_EQ(szErrorShown, UiText(IDS_HINT_PASSERR));
      EXPECT_TRUE(bBalloonAtEdit);
      EXPECT_FALSE(szErrorShown.isEmpty());
    }
    const DeviceInfo* pSelected = Manager().GetSelectedDevice();
    EXPECT_EQ(pSelected != nullptr && pSelected->dwDVIPID == c.dwId, c.bSelected);
    if (c.bSelected) {
      EXPECT_EQ(Manager().GetSelectedPlayType(), uint32_t(PT_REALTIME));
      EXPECT_EQ(m_streams.names, std::vector<std::string>{"main."});
    }
  }
  // A double click outside the rows, or on the selected camera, changes nothing.
  m_notes.seen.clear();
  list.OnItemDoubleClicked(-1);
  list.OnItemDoubleClicked(RowOf(list, LOCKED_ID));
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME), 0u);
  EXPECT_EQ(Manager().GetSelectedDevice()->dwDVIPID, LOCKED_ID);
}

// The device manager forgets a camera that goes silent, also while its password prompt is open: OK
// then closes the prompt and nothing is selected or stored.
TEST_F(DeviceListTest, CameraForgottenWhileThePromptIsOpenIsNotSelected) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  bool bClosed = false;
  CModalAnswer answer([&](QDialog& dialog) {
    m_loop.Advance(30000);
    ASSERT_EQ(Manager().GetDevice(LOCKED_ID, SINGLE), nullptr) << "the silent camera is forgotten";
    dynamic_cast<CDlgPassword&>(dialog).PasswordEdit()->setText(kSecret);
    ButtonWithText(dialog, IDS_CTLTIP_OK)->click();
    bClosed = !dialog.isVisible();
    if (!bClosed) dialog.reject();
  });
  list.OnItemDoubleClicked(RowOf(list, LOCKED_ID));
  EXPECT_TRUE(answer.Answered());
  EXPECT_TRUE(bClosed);
  EXPECT_EQ(Manager().GetSelectedDevice(), nullptr);
}

// Without a mouse: Enter on the camera's row opens the prompt with the focus in its edit box, the
// password typed there and Enter select the camera; a wrong one keeps the prompt open.
TEST_F(DeviceListTest, PasswordPromptWorksFromTheKeyboardAlone) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  for (const char* szTyped : {"wrong", kSecret}) {
    SCOPED_TRACE(szTyped);
    bool bFocusInEdit = false;
    bool bStayedOpen = false;
    CModalAnswer answer([&](QDialog& dialog) {
      auto& prompt = dynamic_cast<CDlgPassword&>(dialog);
      bFocusInEdit = dialog.focusWidget() == prompt.PasswordEdit();
      QTest::keyClicks(prompt.PasswordEdit(), szTyped);
      QTest::keyClick(prompt.PasswordEdit(), Qt::Key_Return);
      bStayedOpen = dialog.isVisible();
      if (bStayedOpen) QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    list.List()->SetCurrentRow(RowOf(list, LOCKED_ID));
    QTest::keyClick(list.List(), Qt::Key_Return);
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(bFocusInEdit);
    const bool bRight = std::strcmp(szTyped, kSecret) == 0;
    EXPECT_EQ(bStayedOpen, !bRight);
    const DeviceInfo* pSelected = Manager().GetSelectedDevice();
    EXPECT_EQ(pSelected != nullptr && pSelected->dwDVIPID == LOCKED_ID, bRight);
  }
}

// A recorder's channel asks for the recorder's password; once it is given, the channel's media
// requests carry the proof of that password (the recorder checks it), and a wrong one selects
// nothing.
TEST_F(DeviceListTest, DoubleClickOnAProtectedChannelCarriesTheRecorderProof) {
  CDlgRealplayCamList list(Manager(), m_hub);
  Discover(Locked(Recorder(RECORDER_ID, {CHANNEL1_ID, CHANNEL2_ID}, Now()), kSecret));
  DeviceInfo* pChannel = Manager().GetDevice(CHANNEL2_ID, CHILD);
  ASSERT_NE(pChannel, nullptr);
  PasswordInfo expected = pChannel->stPasswordInfo;  // the channel's challenge, the recorder's password
  std::memcpy(expected.pszInputPassword, kSecret, std::strlen(kSecret));
  expected.ComputeEncryptedID();

  for (const char* szAnswer : {"wrong", kSecret}) {
    SCOPED_TRACE(szAnswer);
    CModalAnswer answer([&](QDialog& dialog) {
      auto& prompt = dynamic_cast<CDlgPassword&>(dialog);
      prompt.PasswordEdit()->setText(szAnswer);
      ButtonWithText(dialog, IDS_CTLTIP_OK)->click();
      if (dialog.isVisible()) ButtonWithText(dialog, IDS_CTLTIP_CANCEL)->click();
    });
    m_notes.seen.clear();
    list.OnItemDoubleClicked(RowOf(list, CHANNEL2_ID));
    EXPECT_TRUE(answer.Answered());
    const bool bRight = std::strcmp(szAnswer, kSecret) == 0;
    EXPECT_EQ(Manager().GetSelectedDevice(), bRight ? pChannel : nullptr);
    EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_VIDEO_START), bRight ? 1u : 0u);
  }
  EXPECT_EQ(std::memcmp(pChannel->stPasswordInfo.pbEncryptedID, expected.pbEncryptedID, PASSWORD_BYTES), 0);
}

TEST_F(DeviceListTest, StreamMenuOnlyOnTheSelectedCamerasRow) {
  CDlgRealplayCamList list(Manager(), m_hub);
  DiscoverFleet();
  EXPECT_EQ(list.StreamMenuFor(RowOf(list, YARD_ID)), nullptr);
  list.OnItemDoubleClicked(RowOf(list, YARD_ID));
  EXPECT_EQ(list.StreamMenuFor(RowOf(list, GATE_ID)), nullptr);
  QMenu* pMenu = list.StreamMenuFor(RowOf(list, YARD_ID));
  ASSERT_NE(pMenu, nullptr);
  ASSERT_EQ(pMenu->actions().size(), 2);
  EXPECT_EQ(pMenu->actions()[1]->text(), UiText(IDS_SUB_STREAM));
  m_notes.seen.clear();
  m_streams.names.clear();
  pMenu->actions()[1]->trigger();
  EXPECT_EQ(m_streams.names, std::vector<std::string>{"sub."});
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_VIDEO_STOP), 1u);
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_VIDEO_START), 1u);
}

TEST_F(DeviceListTest, PlaybackListRefusesCamerasInUseAndSelectsForPlayback) {
  CDlgPlaybackCamList list(Manager(), m_hub, &m_downloads);
  DiscoverFleet();
  struct Case {
    const char* szName;
    uint32_t dwId;
    uint32_t uRefusal;
    bool bSelected;
  };
  Manager().GetDevice(GATE_ID, SINGLE)->dwCameraVideoStatus = 4;
  m_downloads.downloading.push_back(CHANNEL2_ID);
  for (const Case& c : {Case{"played back by another user", GATE_ID, IDS_HINT_OTHERSEESDCARD, false},
                        Case{"downloading", CHANNEL2_ID, IDS_STOPDOWNLOAD_PLAYBACK, false},
                        Case{"free", CHANNEL1_ID, 0, true}}) {
    SCOPED_TRACE(c.szName);
    Manager().CancelSelectDevice();
    QString szShown;
    CModalAnswer answer([&](QDialog& dialog) {
      if (auto* pBox = qobject_cast<CDlgMessageBox*>(&dialog)) szShown = pBox->MessageLabel()->Text();
      dialog.reject();
    });
    list.OnItemDoubleClicked(RowOf(list, c.dwId));
    EXPECT_EQ(list.LastRefusal(), c.uRefusal);
    EXPECT_EQ(szShown, c.uRefusal ? UiText(c.uRefusal) : QString());
    const DeviceInfo* pSelected = Manager().GetSelectedDevice();
    EXPECT_EQ(pSelected != nullptr && pSelected->dwDVIPID == c.dwId, c.bSelected);
    if (c.bSelected) {
      EXPECT_EQ(Manager().GetSelectedPlayType(), uint32_t(PT_SD_CARD_PLAYBACK));
    }
  }
}

// --camera: once the camera is found, the live list's double click on its row does the rest, the
// password prompt included.
TEST_F(DeviceListTest, CameraOptionGoesThroughTheRowsDoubleClick) {
  CDlgRealplayCamList list(Manager(), m_hub);
  std::vector<int> doubleClicked;
  QObject::connect(list.List(), &CSkinListCtrl::ItemDoubleClicked,
                   [&](int nRow) { doubleClicked.push_back(nRow); });
  CCameraAutoSelect autoSelect(Manager(), m_hub, CCameraTarget("ATTIC-01"),
                               [&](DeviceInfo& device) { list.DoubleClickCamera(device.dwDVIPID); });
  bool bPrompted = false;
  CModalAnswer answer([&](QDialog& dialog) {
    auto& prompt = dynamic_cast<CDlgPassword&>(dialog);
    bPrompted = true;
    prompt.PasswordEdit()->setText(kSecret);
    prompt.OkButton()->click();
  });
  DiscoverFleet();
  ProcessEventsFor(300);
  EXPECT_TRUE(autoSelect.Done());
  EXPECT_TRUE(bPrompted);
  EXPECT_EQ(doubleClicked, std::vector<int>{RowOf(list, LOCKED_ID)});
  EXPECT_EQ(list.List()->CurrentRow(), RowOf(list, LOCKED_ID));
  const DeviceInfo* pSelected = Manager().GetSelectedDevice();
  ASSERT_NE(pSelected, nullptr);
  EXPECT_EQ(pSelected->dwDVIPID, LOCKED_ID);
  EXPECT_EQ(Manager().GetSelectedPlayType(), uint32_t(PT_REALTIME));
  EXPECT_EQ(m_streams.names, std::vector<std::string>{"main."});
  EXPECT_TRUE(list.List()->Row(RowOf(list, LOCKED_ID)).bActive);
}

// The lists are panes of the main window: Escape on one of their controls closes nothing.
TEST_F(DeviceListTest, EscapeInsideAListLeavesItShown) {
  CDlgDeviceListPane pane(Manager(), m_hub, &m_downloads);
  pane.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(pane.RealplayList()->List()->ScrollBar()->Slider(), &escape);
  EXPECT_TRUE(pane.RealplayList()->isVisible());
  EXPECT_TRUE(pane.isVisible());
}
