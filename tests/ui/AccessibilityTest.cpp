// What screen readers and UI automation see of the program: every window the screenshot tour opens
// names each of its controls in each language; names follow a language switch; the kit's controls
// have their roles and states; the camera list is a tree of named rows that the keyboard and an
// automation tool's press both activate; and the kit check finds a control left without a name.
#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "MainWindowFixture.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "record/PlaybackModel.h"
#include "ui/DlgDeviceListPane.h"
#include "ui/DlgRealplayCamList.h"
#include "ui/DlgVlcVideoPane.h"
#include "ui/UiText.h"
#include "ui/VideoWindow.h"
#include "ui/main/DlgCamInfoPane.h"
#include "ui/main/DlgRightBottomPane.h"
#include "ui/main/DlgShortcutKeyPane.h"
#include "ui/main/ScreenshotTour.h"
#include "ui/skin/AccessibleCheck.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListCtrl.h"
#include "ui/skin/SkinScrollBar.h"

namespace uitest {
namespace {

QAccessibleInterface* Accessible(QObject* pObject) { return QAccessible::queryAccessibleInterface(pObject); }
QString NameOf(QObject* pObject) { return Accessible(pObject)->text(QAccessible::Name); }

// The first descendant of the node (depth first) with the role and name.
QAccessibleInterface* Find(QAccessibleInterface* pNode, QAccessible::Role enRole, const QString& szName) {
  for (int i = 0; i < pNode->childCount(); ++i) {
    QAccessibleInterface* pChild = pNode->child(i);
    if (pChild == nullptr) continue;
    if (pChild->role() == enRole && pChild->text(QAccessible::Name) == szName) return pChild;
    if (QAccessibleInterface* pFound = Find(pChild, enRole, szName)) return pFound;
  }
  return nullptr;
}

// The main window with the program's own list, video and playback panes.
class AccessibilityTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    m_playback.emplace(m_loop, Devices(), m_app->MSCmd(), Hub());
    m_main = std::make_unique<CDlgMain>(MainWindowParts{
        Devices(), Hub(), &m_downloads,
        [this](QWidget* pParent) -> QWidget* {
          return m_pLists = new CDlgDeviceListPane(Devices(), Hub(), nullptr, pParent);
        },
        [this](QWidget* pParent) -> QWidget* { return m_pVideo = new CDlgVlcVideoPane(*m_app, pParent); },
        &*m_playback, FirmwareUpdates()});
    m_main->SetMessageSink([this](const std::u16string& szText) { m_messages.push_back(szText); });
    m_main->SetDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    m_main->show();
  }
  void TearDown() override {
    m_main.reset();  // its playback pane draws from the model
    m_playback.reset();
    MainWindowTest::TearDown();
  }
  CSkinListCtrl& List() { return *m_pLists->RealplayList()->List(); }

  std::optional<CPlaybackModel> m_playback;
  CDlgDeviceListPane* m_pLists = nullptr;
  CDlgVlcVideoPane* m_pVideo = nullptr;
};

TEST_F(AccessibilityTest, EveryTourWindowNamesEveryControlInEveryLanguage) {
  Discover(0x0A0B0C01, u"Garden", "VM0000001");
  DeviceInfo& porch = SelectedCamera();  // the shortcut buttons show with a camera selected
  ASSERT_TRUE(m_main->ShortcutKeyPane().ButtonAt(CDlgShortcutKeyPane::BTN_TALK).isVisible());
  QStringList failures;
  QStringList visited;
  VisitTourWindows(*m_main, [&](QWidget& window, const char* szLanguage, const char* szWindow) {
    const QString szWhere = QString("%1/%2").arg(szLanguage, szWindow);
    visited << szWhere;
    for (const QString& szControl : NamelessControls(window)) failures << szWhere + ": " + szControl;
    if (&window != m_main.get()) return;
    // The names are those of the language shown.
    EXPECT_EQ(NameOf(&m_main->Tab(TAB_REAL)), UiText(IDS_REALTIME)) << szWhere.toStdString();
    EXPECT_EQ(NameOf(&m_main->TitleButton(BTN_LAN)), UiText(IDS_LANGUAGE_SELECT)) << szWhere.toStdString();
    EXPECT_EQ(NameOf(&List()), UiText(IDS_ST_CAMERALIST)) << szWhere.toStdString();
    EXPECT_NE(Find(Accessible(m_main.get()), QAccessible::TreeItem, "Garden"), nullptr)
        << szWhere.toStdString();
  });
  EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
  EXPECT_EQ(visited.size(), 3 * 21) << visited.join(" ").toStdString();
  EXPECT_EQ(porch.dwDVIPID, 0x01020304u);
}

TEST_F(AccessibilityTest, MainWindowControlsHaveTheirRolesAndStates) {
  SelectedCamera();
  QAccessibleInterface* pReal = Accessible(&m_main->Tab(TAB_REAL));
  QAccessibleInterface* pPlayback = Accessible(&m_main->Tab(TAB_PLAY_BACK));
  EXPECT_EQ(pReal->role(), QAccessible::PageTab);
  EXPECT_TRUE(pReal->state().selected);
  EXPECT_FALSE(pPlayback->state().selected);
  EXPECT_EQ(Accessible(&m_main->TitleButton(BTN_CLOSE))->role(), QAccessible::Button);

  CSkinButton& health = m_main->ShortcutKeyPane().ButtonAt(CDlgShortcutKeyPane::BTN_STREAM_HEALTH);
  EXPECT_TRUE(Accessible(&health)->state().checkable);
  EXPECT_FALSE(Accessible(&health)->state().checked);
  health.click();
  EXPECT_TRUE(Accessible(&health)->state().checked);
  health.setEnabled(false);
  EXPECT_TRUE(Accessible(&health)->state().disabled);

  // An information value is read after its caption.
  CDlgCamInfoPane& info = m_main->RightBottomPane().CamInfoPane();
  EXPECT_EQ(NameOf(&info.Value(CDlgCamInfoPane::VALUE_DEVICE_ID)), UiText(IDS_ST_SERIAL) + " VM0012345");

  // The video window is read as the hint it shows until a picture comes.
  QAccessibleInterface* pVideo = Accessible(m_pVideo->VideoWindow());
  EXPECT_EQ(pVideo->role(), QAccessible::Graphic);
  EXPECT_FALSE(pVideo->text(QAccessible::Name).isEmpty());

  m_main->OnNextView();  // Ctrl+Tab
  EXPECT_EQ(m_main->Mode(), MODE_PLAY_BACK);
  EXPECT_TRUE(pPlayback->state().selected);
  EXPECT_FALSE(pReal->state().selected);
  EXPECT_EQ(pVideo->text(QAccessible::Name), UiText(IDS_A11Y_NO_VIDEO));
  m_main->OnNextView();
  EXPECT_EQ(m_main->Mode(), MODE_REAL);
}

TEST_F(AccessibilityTest, CameraRowsAreNamedTreeItemsThatKeysAndPressActivate) {
  Discover(0x0A0B0C01, u"Garden", "VM0000001");
  Discover(0x0A0B0C02, u"Shed", "VM0000002");
  QAccessibleInterface* pList = Accessible(&List());
  EXPECT_EQ(pList->role(), QAccessible::Tree);
  QAccessibleInterface* pShed = Find(pList, QAccessible::TreeItem, "Shed");
  ASSERT_NE(pShed, nullptr);
  EXPECT_TRUE(pShed->text(QAccessible::Description).startsWith(UiText(IDS_A11Y_COLUMN_NUMBER) + ": "))
      << pShed->text(QAccessible::Description).toStdString();

  // An automation tool's press does what a double click does: the camera is selected.
  pShed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(Devices().GetSelectedDevice(), nullptr) << "the press runs after the request is answered";
  QCoreApplication::processEvents();
  ASSERT_NE(Devices().GetSelectedDevice(), nullptr);
  EXPECT_EQ(Devices().GetSelectedDevice()->dwDVIPID, 0x0A0B0C02u);
  EXPECT_TRUE(pShed->state().selected);

  // From the keyboard: Home, then Enter.
  QTest::keyClick(&List(), Qt::Key_Home);
  EXPECT_EQ(List().CurrentRow(), 0);
  QTest::keyClick(&List(), Qt::Key_Return);
  ASSERT_NE(Devices().GetSelectedDevice(), nullptr);
  EXPECT_EQ(Devices().GetSelectedDevice()->dwDVIPID, 0x0A0B0C01u);
}

// The talk control: a click switches talking on and off, holding T in the video window talks while
// it is held; the button's checked state and name say which.
TEST_F(AccessibilityTest, TalkButtonAndHoldingTTalkToTheCamera) {
  DeviceInfo& porch = SelectedCamera();
  m_main->ShortcutKeyPane().SetTalkSwitch([this](bool bOn) { return m_pVideo->SwitchTalk(bOn); });
  CSkinButton& talk = m_main->ShortcutKeyPane().ButtonAt(CDlgShortcutKeyPane::BTN_TALK);
  QAccessibleInterface* pTalk = Accessible(&talk);
  const auto expectTalking = [&](bool bTalking, const char* szAfter) {
    EXPECT_EQ(porch.bSpeakToCam != 0, bTalking) << szAfter;
    EXPECT_EQ(pTalk->state().checked, bTalking) << szAfter;
    EXPECT_EQ(pTalk->text(QAccessible::Name), UiText(bTalking ? IDS_BTN_TALK_STOP : IDS_BTN_TALK_START))
        << szAfter;
  };
  expectTalking(false, "selection");
  talk.click();
  expectTalking(true, "first click");
  talk.click();
  expectTalking(false, "second click");
  QTest::keyPress(m_pVideo->VideoWindow(), Qt::Key_T);
  expectTalking(true, "T held");
  QTest::keyRelease(m_pVideo->VideoWindow(), Qt::Key_T);
  expectTalking(false, "T let go");
}

TEST_F(AccessibilityTest, NamesFollowALanguageSwitch) {
  CSkinButton& close = m_main->TitleButton(BTN_CLOSE);
  QAccessibleInterface* pScroll = Accessible(List().ScrollBar());
  for (uint16_t wLanguage : {uint16_t(0x804), uint16_t(0x404), uint16_t(9)}) {
    m_main->ApplyLanguageChange(wLanguage);
    EXPECT_EQ(NameOf(&close), UiText(IDS_CTLTIP_CLOSE)) << wLanguage;
    EXPECT_EQ(pScroll->text(QAccessible::Name), UiText(IDS_A11Y_SCROLLBAR)) << wLanguage;
    EXPECT_EQ(NameOf(&m_main->Tab(TAB_PLAY_BACK)), UiText(IDS_PLAYBACK)) << wLanguage;
  }
  EXPECT_EQ(NameOf(&close), "Close");
}

// The kit's check finds controls left without a name, and is satisfied by each way of naming one.
TEST(AccessibleCheckTest, FindsEveryUnnamedControlAndAcceptsEveryWayOfNamingOne) {
  GetLanguageTable().LoadLanguage(9);  // names given by id are English texts
  struct Case {
    const char* szWhat;
    std::function<QWidget*(CDlgBasic&)> fnMake;  // an unnamed control
    std::function<void(QWidget&)> fnName;
  };
  const Case cases[] = {
      {"button by caption", [](CDlgBasic& d) { return new CSkinButton(&d); },
       [](QWidget& w) { static_cast<CSkinButton&>(w).SetCaption(QString("OK")); }},
      {"picture button by tooltip", [](CDlgBasic& d) { return new CSkinButton(&d); },
       [](QWidget& w) { static_cast<CSkinButton&>(w).SetTooltip("Close"); }},
      {"button by name id", [](CDlgBasic& d) { return new CSkinButton(&d); },
       [](QWidget& w) { SkinAccessible::SetAccessibleNameId(w, IDS_A11Y_SCROLL_UP); }},
      {"check box by text", [](CDlgBasic& d) { return new CSkinCheckBox(&d); },
       [](QWidget& w) { static_cast<CSkinCheckBox&>(w).SetText(QString("Hide")); }},
      {"edit by label", [](CDlgBasic& d) { return new CSkinEdit(&d); },
       [](QWidget& w) {
         auto* pLabel = new CSkinLabel(w.parentWidget());
         pLabel->SetBuddy(&w);
         pLabel->SetText(QString("Password:"));
       }},
      {"combo box by label", [](CDlgBasic& d) { return new CSkinComboBox(&d); },
       [](QWidget& w) {
         auto* pLabel = new CSkinLabel(w.parentWidget());
         pLabel->SetBuddy(&w);
         pLabel->SetText(QString("Language:"));
       }},
      {"list by name id", [](CDlgBasic& d) { return new CSkinListCtrl(&d); },
       [](QWidget& w) { SkinAccessible::SetAccessibleNameId(w, IDS_ST_CAMERALIST); }},
  };
  for (const Case& c : cases) {
    CDlgBasic window(nullptr, CDlgBasic::Kind::Dialog);
    window.resize(200, 100);
    window.show();  // first: a debug build checks the window as it shows
    QWidget* pControl = c.fnMake(window);
    pControl->show();
    const QStringList before = NamelessControls(window);
    ASSERT_EQ(before.size(), 1) << c.szWhat << ": " << before.join("; ").toStdString();
    EXPECT_TRUE(before[0].startsWith(pControl->metaObject()->className())) << before[0].toStdString();
    c.fnName(*pControl);
    EXPECT_TRUE(NamelessControls(window).isEmpty())
        << c.szWhat << ": " << NamelessControls(window).join("; ").toStdString();
    pControl->hide();  // hidden controls are not checked
  }
}

}  // namespace
}  // namespace uitest
