/*
 * Runs the main window. It builds a title row of tabs and buttons, places the panes, and listens
 * for camera notifications. The live and playback tabs switch modes and broadcast the new mode.
 * The other tabs and title buttons open modal dialogs through RunDialog. Camera notifications
 * cancel the selection or a download and queue a message. RunDialog, ShowMessage and the pane and
 * dialog factories use injected functions when set, and closing is refused while downloads run.
 */
#include "ui/main/DlgMain.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QShortcut>
#include <QUrl>

#include "app/AppContext.h"
#include "app/LanguageSwitch.h"
#include "config/ConfigFileManager.h"
#include "device/CameraSelection.h"
#include "device/IDeviceManager.h"
#include "device/IDownloadRecordManager.h"
#include "device/NotifyManager.h"
#include "device/VideoStatusError.h"
#include "firmware/FirmwareUpdate.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/config/DlgCamConfigPane.h"
#include "ui/config/DlgConfigSystem.h"
#include "ui/main/DlgAbout.h"
#include "ui/main/DlgCamSetPane.h"
#include "ui/main/DlgFirmwareUpdate.h"
#include "ui/main/DlgLanguage.h"
#include "ui/main/DlgNetworkAdapter.h"
#include "ui/main/DlgNotReady.h"
#include "ui/main/DlgRightBottomPane.h"
#include "ui/main/DlgShortcutKeyPane.h"
#include "ui/main/DlgSystemRTSP.h"
#include "ui/skin/DlgMessageBox.h"

namespace {
// The fixed size is used only when the background picture cannot be loaded.
constexpr QSize MAIN_SIZE(1026, 736);
constexpr int TITLE_ROW_Y = 5;
constexpr int TAB_WIDTH = 105, TAB_HEIGHT = 26;

struct TitleControl {
  int nX;
  const char* szPicture;  // tabs: empty, their picture follows the mode
  uint32_t dwTextId;      // tab caption or button tooltip
};

// Tabs are 109 px apart: TAB_WIDTH 105 plus a 4 px gap.
constexpr TitleControl kTabs[CDlgMain::TAB_COUNT] = {
    {8, "", IDS_REALTIME},         {117, "", IDS_PLAYBACK},        {226, "", IDS_CONFIG},
    {335, "", IDS_ST_UPDATETITLE}, {444, "", IDS_DOWNLOAD_RECORD},
};
// The indexes follow the BTN_ constants used in CreateTitleRow; the buttons are 39 px apart.
constexpr TitleControl kTitleButtons[CDlgMain::TITLE_BUTTON_COUNT] = {
    {787, "PictureSkin\\Btn_Website.jpg", IDS_WEBSITE_REGISTER},
    {826, "PictureSkin\\Btn_Version.jpg", IDS_WIN_ABOUT},
    {865, "PictureSkin\\Btn_Config.jpg", IDS_WEBSITE_REGISTER},
    {904, "PictureSkin\\Btn_Language.jpg", IDS_LANGUAGE_SELECT},
    {943, "PictureSkin\\Btn_Min.jpg", IDS_CTLTIP_MINBOX},
    {982, "PictureSkin\\Btn_Close.jpg", IDS_CTLTIP_CLOSE},
};
constexpr const char* TAB_SELECTED = "PictureSkin\\Btn_Tab_Main_Select.jpg";
constexpr const char* TAB_UNSELECTED = "PictureSkin\\Btn_Tab_Main_Unselect.jpg";
// Orange is used for a hovered or pressed tab and for the selected tab's text, white for the
// others; see SkinTabs.
const QColor TAB_ORANGE(250, 180, 82);
const QColor TAB_WHITE(250, 250, 250);

// Pane places; a pane of fixed size keeps its own.
constexpr QPoint DEVICE_LIST_AT(9, 35);
// The not-ready placeholder takes its size from this rectangle too.
constexpr QRect VIDEO_RECT(290, 37, 727, 545);
constexpr QPoint CAM_SET_AT(9, 496);
constexpr QPoint SHORTCUT_AT(292, 582);
constexpr QPoint RIGHT_BOTTOM_AT(289, 616);
constexpr QSize DEVICE_LIST_SIZE(275, 464);
}  // namespace

// CreateTitleRow must come before SkinTabs and SetTexts, which use m_tabs and m_titleButtons.
// Notifications are registered only after the panes exist.
CDlgMain::CDlgMain(MainWindowParts parts) : CDlgBasic(nullptr, Kind::Dialog), m_parts(std::move(parts)) {
  VLOG(1, "BOOL CDlgMain::OnInitDialog() \n");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowSystemMenuHint);
  setWindowTitle(UiText(IDS_VER_NAME_VALUE));
  setWindowIcon(QIcon(":/velmora/velmora.svg"));
  // Without its picture the window keeps the size its panes are placed in.
  if (!SetBackgroundFile("PictureSkin\\Dlg_Main.jpg")) setFixedSize(MAIN_SIZE);
  CreateTitleRow();
  CreatePanes();
  SkinTabs();
  SetTexts();
  for (uint32_t dwId : kNotifyIds) m_parts.notify.RegisterNotify(dwId, this);
  m_parts.devices.SearchDevices(10000);
}

// Removes exactly the ids registered in the constructor.
CDlgMain::~CDlgMain() {
  for (uint32_t dwId : kNotifyIds) m_parts.notify.RemoveNotify(dwId, this);
  // The panes go with their widgets after this; each drops its own subscriptions.
}

void CDlgMain::CreateTitleRow() {
  for (int i = 0; i < TAB_COUNT; ++i) {
    m_tabs[i] = new CSkinButton(this);
    m_tabs[i]->move(kTabs[i].nX, TITLE_ROW_Y);
    m_tabs[i]->resize(TAB_WIDTH, TAB_HEIGHT);
  }
  for (int i = 0; i < TITLE_BUTTON_COUNT; ++i) {
    m_titleButtons[i] = new CSkinButton(this);
    m_titleButtons[i]->SetImage(kTitleButtons[i].szPicture, 3, 0);
    m_titleButtons[i]->move(kTitleButtons[i].nX, TITLE_ROW_Y);
  }
  // The website button is hidden, but its click handler below is still connected.
  m_titleButtons[BTN_WEBSITE]->hide();
  connect(m_tabs[TAB_REAL], &QAbstractButton::clicked, this, [this] { OnTabReal(); });
  connect(m_tabs[TAB_PLAY_BACK], &QAbstractButton::clicked, this, [this] { OnTabPlayBack(); });
  connect(m_tabs[TAB_SET_CONFIG], &QAbstractButton::clicked, this, [this] { OnTabSetConfig(); });
  connect(m_tabs[TAB_UPDATE_CAM], &QAbstractButton::clicked, this, [this] { OnTabUpdateCam(); });
  connect(m_tabs[TAB_DOWNLOAD_RECORD], &QAbstractButton::clicked, this, [this] { OnTabDownloadRecord(); });
  // Only an http or https address from the configuration is opened; any other scheme is ignored.
  connect(m_titleButtons[BTN_WEBSITE], &QAbstractButton::clicked, this, [] {
    const QUrl url(QString::fromStdU16String(GetConfigFileManager().GetWebsite()));
    if (url.scheme() == "http" || url.scheme() == "https") QDesktopServices::openUrl(url);
  });
  connect(m_titleButtons[BTN_VER], &QAbstractButton::clicked, this, [this] { OnBtnVersion(); });
  connect(m_titleButtons[BTN_CONF], &QAbstractButton::clicked, this, [this] { OnBtnConf(); });
  connect(m_titleButtons[BTN_LAN], &QAbstractButton::clicked, this, [this] { OnBtnLanguage(); });
  connect(m_titleButtons[BTN_MIN], &QAbstractButton::clicked, this, [this] { showMinimized(); });
  connect(m_titleButtons[BTN_CLOSE], &QAbstractButton::clicked, this, [this] { OnBtnClose(); });
  // Ctrl+Tab and Ctrl+Shift+Tab step through the two views, live and playback.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_Backtab),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)})
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { OnNextView(); });
}

// click() runs the same handlers as a mouse press, so the mode switch, the tab pictures and the
// notification all happen. Example: in MODE_REAL it clicks playback, OnTabPlayBack sets
// MODE_PLAY_BACK, and focus goes to the playback tab.
void CDlgMain::OnNextView() {
  if (m_enBtnType == MODE_REAL)
    m_tabs[TAB_PLAY_BACK]->click();
  else
    m_tabs[TAB_REAL]->click();
  m_tabs[m_enBtnType == MODE_REAL ? TAB_REAL : TAB_PLAY_BACK]->setFocus(Qt::ShortcutFocusReason);
}

// Injected factories supply the device list and video panes; without them a not-ready pane fills
// each slot at its size.
void CDlgMain::CreatePanes() {
  m_pDeviceListPane = m_parts.fnCreateDeviceListPane ? m_parts.fnCreateDeviceListPane(this)
                                                     : new CDlgNotReadyPane(this, DEVICE_LIST_SIZE);
  m_pDeviceListPane->move(DEVICE_LIST_AT);
  m_pVideoPane = m_parts.fnCreateVideoPane ? m_parts.fnCreateVideoPane(this)
                                           : new CDlgNotReadyPane(this, VIDEO_RECT.size());
  m_pVideoPane->setGeometry(VIDEO_RECT);
  auto* pCamSetPane = new CDlgCamSetPane(this, m_parts.devices, m_parts.notify, CEngCmd::Instance());
  // Dialogs of this pane go through RunDialog, so an injected runner covers them too.
  pCamSetPane->SetDialogRunner([this](QDialog& dialog) { return RunDialog(dialog); });
  pCamSetPane->move(CAM_SET_AT);
  m_pCamSetPane = pCamSetPane;
  m_pShortcutKeyPane = new CDlgShortcutKeyPane(this, m_parts.devices, m_parts.notify);
  m_pShortcutKeyPane->move(SHORTCUT_AT);
  m_pRightBottomPane = new CDlgRightBottomPane(this, m_parts.devices, m_parts.notify, m_parts.pPlayback);
  m_pRightBottomPane->move(RIGHT_BOTTOM_AT);
}

// The selected tab shows the select strip in orange; the others the unselect strip, white unless
// hovered or pressed.
void CDlgMain::SkinTabs() {
  // Only the live and playback tabs can be selected; the dialog tabs always show the unselect
  // strip.
  for (int i = 0; i < TAB_COUNT; ++i) {
    const bool bSelected =
        (i == TAB_REAL && m_enBtnType == MODE_REAL) || (i == TAB_PLAY_BACK && m_enBtnType == MODE_PLAY_BACK);
    m_tabs[i]->SetImage(bSelected ? TAB_SELECTED : TAB_UNSELECTED, 3, 1);
    m_tabs[i]->SetTab(bSelected);
    m_tabs[i]->SetColour(1, TAB_ORANGE);
    m_tabs[i]->SetColour(3, bSelected ? TAB_ORANGE : TAB_WHITE, true);
  }
}

// Called again after a language switch, so every caption and tooltip is read anew.
void CDlgMain::SetTexts() {
  for (int i = 0; i < TAB_COUNT; ++i) m_tabs[i]->SetCaption(GetText(kTabs[i].dwTextId));
  for (int i = 0; i < TITLE_BUTTON_COUNT; ++i)
    m_titleButtons[i]->SetTooltip(UiText(kTitleButtons[i].dwTextId));
}

// A repeated click does nothing. The three dialog tabs hidden in playback come back, and the
// selection is cancelled before the mode is broadcast.
void CDlgMain::OnTabReal() {
  if (m_enBtnType == MODE_REAL) return;
  m_enBtnType = MODE_REAL;
  for (int i : {TAB_SET_CONFIG, TAB_UPDATE_CAM, TAB_DOWNLOAD_RECORD}) m_tabs[i]->show();
  SkinTabs();
  m_parts.devices.CancelSelectDevice();
  m_parts.notify.Notify(DWORD_NOTIFYID_MODE_REALTIME, nullptr);
}

void CDlgMain::OnTabPlayBack() {
  if (m_enBtnType == MODE_PLAY_BACK) return;
  m_enBtnType = MODE_PLAY_BACK;
  for (int i : {TAB_SET_CONFIG, TAB_UPDATE_CAM, TAB_DOWNLOAD_RECORD}) m_tabs[i]->hide();
  SkinTabs();
  m_parts.devices.CancelSelectDevice();
  m_parts.notify.Notify(DWORD_NOTIFYID_MODE_PLAYBACK, nullptr);
}

// A null system page skips both hooks. The RTSP dialog is parented to the config dialog, which
// must still exist while the request is handled.
void CDlgMain::OnTabSetConfig() {
  CEventLoop& loop = CAppContext::Current().Loop();
  CDlgCamConfigPane dialog(this,
                           {m_parts.devices, m_parts.notify, loop, CEngCmd::Instance(), m_parts.pDownloads});
  if (auto* pSystem = static_cast<CDlgConfigSystem*>(dialog.Page(CONFIG_PAGE_SYSTEM))) {
    pSystem->SetDialogRunner([this](QDialog& box) { return RunDialog(box); });
    connect(pSystem, &CDlgConfigSystem::RtspRequested, this, [this, &dialog, &loop](CameraKey camera) {
      CDlgSystemRTSP rtsp(&dialog, loop, m_parts.devices, m_parts.notify, CEngCmd::Instance(), camera);
      RunDialog(rtsp);
    });
  }
  RunDialog(dialog);
}

// A new model is made on each opening; the image path from the last run is carried in
// m_szFirmwareImagePath, so Browse starts in that folder.
void CDlgMain::OnTabUpdateCam() {
  if (!m_parts.devices.HasValidDevice()) {
    VLOG(2, "CDlgMain::OnBtnUpdateCam: end } !GetDeviceManager().HasValidDevice()");
    return ShowMessage(GetText(IDS_NO_UPDATE_CAMERA));
  }
  const std::unique_ptr<CFirmwareUpdate> pUpdate = m_parts.fnCreateFirmwareUpdate();
  pUpdate->SetImagePath(m_szFirmwareImagePath);
  CDlgFirmwareUpdate dialog(this, *pUpdate, m_parts.devices);
  RunDialog(dialog);
  m_szFirmwareImagePath = pUpdate->ImagePath();
}

// With no download-dialog factory set, the tab does nothing once a valid device exists.
void CDlgMain::OnTabDownloadRecord() {
  if (!m_parts.devices.HasValidDevice()) return ShowMessage(GetText(IDS_NOCAMERA_FORDOWNLOAD));
  if (!m_fnCreateDownloadDialog) return;
  const std::unique_ptr<QDialog> pDialog = m_fnCreateDownloadDialog(this);
  RunDialog(*pDialog);
}

void CDlgMain::OnBtnVersion() {
  CDlgAbout dialog(this);
  RunDialog(dialog);
}

// The adapter information message is shown whatever the adapter dialog returned.
void CDlgMain::OnBtnConf() {
  CDlgNetworkAdapter dialog(this, GetConfigFileManager());
  RunDialog(dialog);
  ShowMessage(GetText(IDS_NETWORK_ADAPTER_INFO));
}

// Only an accepted dialog with another language applies it.
void CDlgMain::OnBtnLanguage() {
  CDlgLanguage dialog(this, GetConfigFileManager());
  if (RunDialog(dialog) == QDialog::Accepted && dialog.IsChanged())
    ApplyLanguageChange(dialog.ChosenLanguage());
}

// After the switch, SetTexts reloads the tab captions and tooltips, and update() repaints.
void CDlgMain::ApplyLanguageChange(uint16_t wLanguageId) {
  SwitchLanguage(wLanguageId);
  SetTexts();
  update();
}

// Closing is refused while any download runs. m_bClosing lets the closeEvent that follows done()
// be accepted.
void CDlgMain::OnBtnClose() {
  if (m_parts.pDownloads != nullptr && m_parts.pDownloads->HasDownloading())
    return ShowMessage(GetText(IDS_STOPDOWNLOAD_CLOSEAPP));
  m_parts.devices.CancelSelectDevice();
  m_bClosing = true;
  done(QDialog::Accepted);
}

// The window's own close command (Alt+F4, the window manager) asks like the Close button.
void CDlgMain::closeEvent(QCloseEvent* pEvent) {
  // Without m_bClosing every close request goes through OnBrowse-style checks in OnBtnClose, which
  // may refuse it.
  if (m_bClosing) return pEvent->accept();
  pEvent->ignore();
  OnBtnClose();
}

// Escape does not close the main window.
void CDlgMain::reject() {}

// The 3G status is ignored before the payload check; every other notification needs a DeviceInfo
// as pData.
void CDlgMain::NotifySink(uint32_t dwNotifyID, void* pData) {
  if (dwNotifyID == DWORD_NOTIFYID_CAMERA_3G_STATUS) return;
  auto* pDevice = static_cast<DeviceInfo*>(pData);
  if (pDevice == nullptr) {
    VLOG(1, "CDlgMain::NotifySink: no camera with notification %u", dwNotifyID);
    return;
  }
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE:
      // A camera going offline loses the selection if it is the selected one; its download, if
      // any, is cancelled.
      if (pDevice == m_parts.devices.GetSelectedDevice()) m_parts.devices.CancelSelectDevice();
      if (IsDownloading(*pDevice)) HandleVideoStatusError(*pDevice, false, true, IDS_MSG_CAMERANOTONLINE);
      break;
    case DWORD_NOTIFYID_CAMERA_LIST_INFO:
      // A listed camera without an SD card has its running download cancelled.
      if (!pDevice->bHasSD && IsDownloading(*pDevice))
        HandleVideoStatusError(*pDevice, false, true, IDS_DOWNLOAD_NOSDCARD);
      break;
    case DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR:
      OnVideoStatusError(*pDevice);
      break;
    case DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH:
      HandleVideoStatusError(*pDevice, false, true, IDS_MSG_DOWNLOADCAMERASUC);
      break;
    default:
      VLOG(0, "CDlgMain::NotifySink: unexpected notification %u", dwNotifyID);
  }
}

// VideoStatusErrorAction maps the status, whether the camera is selected, the play type and
// whether it is downloading to an action; no action means an unknown status. When both cancel
// flags are set, two messages are queued.
void CDlgMain::OnVideoStatusError(DeviceInfo& device) {
  const bool bSelected = &device == m_parts.devices.GetSelectedDevice();
  const auto action = VideoStatusErrorAction(device.dwCameraVideoStatus, bSelected,
                                             m_parts.devices.GetSelectedPlayType(), IsDownloading(device));
  if (!action) {
    VLOG(0, "CDlgMain::OnVideoStatusError: unknown status %u", device.dwCameraVideoStatus);
    return;
  }
  if (action->bCancelSelection) HandleVideoStatusError(device, true, false, action->dwTextId);
  if (action->bClearPassword) ClearStoredPassword(m_parts.devices, device);
  if (action->bCancelDownload) HandleVideoStatusError(device, false, true, action->dwTextId);
}

// The message is queued, so it appears after the notification handling returns rather than inside
// it.
void CDlgMain::HandleVideoStatusError(DeviceInfo& device, bool bCancelSelection, bool bCancelDownload,
                                      uint32_t dwTextId) {
  if (bCancelSelection) m_parts.devices.CancelSelectDevice();
  if (bCancelDownload && m_parts.pDownloads != nullptr) m_parts.pDownloads->CancelDownload(device.dwDVIPID);
  ShowMessageLater(FormatText(dwTextId, device.szName));
}

// False when no download manager exists.
bool CDlgMain::IsDownloading(const DeviceInfo& device) const {
  return m_parts.pDownloads != nullptr && m_parts.pDownloads->IsDownloading(device.dwDVIPID);
}

void CDlgMain::ShowMessage(const std::u16string& szText) {
  if (m_fnShowMessage) return m_fnShowMessage(szText);
  CDlgMessageBox::Show(this, ToQString(szText));
}

// szText is captured by value, because the queued call runs after this function returns.
void CDlgMain::ShowMessageLater(const std::u16string& szText) {
  QMetaObject::invokeMethod(
      this, [this, szText] { ShowMessage(szText); }, Qt::QueuedConnection);
}

// An injected runner replaces exec(), for example where modal windows cannot be answered.
int CDlgMain::RunDialog(QDialog& dialog) { return m_fnRunDialog ? m_fnRunDialog(dialog) : dialog.exec(); }
