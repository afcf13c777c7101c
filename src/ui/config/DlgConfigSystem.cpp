/*
 * Builds the system settings page from tables of buttons and labels, fills it from the selected
 * camera's record when its wait completes, and turns each control's action into a command to the
 * camera. Name, time format and time display go out through CEngCmd directly. Password, clock and
 * dome open modal dialogs keyed by the camera, and RTSP is passed to the owner through a signal.
 * Reboot asks first and is refused while a download from the camera runs. Fill enables or disables
 * buttons by camera kind, and the record's time-format byte changes only after a set-format
 * command is accepted.
 */
#include "ui/config/DlgConfigSystem.h"

#include <QSignalBlocker>

#include "device/IDownloadRecordManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/CmdSystem.h"
#include "protocol/CmdValidation.h"
#include "protocol/CmdViewer.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/config/DlgSystemDome.h"
#include "ui/config/DlgSystemNTP.h"
#include "ui/config/DlgSystemPassword.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ByteWidthLimit.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/DlgMessageBox.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"

namespace {
constexpr const char* BUTTON_PICTURE = "PictureSkin\\Btn_Apply_Gray.jpg";

// The buttons, their captions and places, and the camera kind that may not use them.
struct ButtonPlace {
  int nId;
  uint32_t dwTextId;
  QPoint at;
  uint32_t dwRefusedKind;
};
constexpr ButtonPlace kButtons[] = {
    {CDlgConfigSystem::IDC_SAVE_NAME, IDS_BTN_SAVE2, {300, 52}, 0},
    {CDlgConfigSystem::IDC_CLOCK, IDS_CTL_SETTIME, {300, 172}, CHILD},
    {CDlgConfigSystem::IDC_PASSWORD, IDS_BTN_UPDATEPASSWD, {30, 240}, CHILD},
    {CDlgConfigSystem::IDC_DOME, IDS_BTN_SETDOME, {160, 240}, PARENT},
    {CDlgConfigSystem::IDC_RTSP, IDS_RTSP, {290, 240}, PARENT},
    {CDlgConfigSystem::IDC_REBOOT, IDS_CTL_RESETDVIP, {30, 290}, CHILD},
};

struct LabelPlace {
  QRect rect;
  uint32_t dwTextId;
  int nBuddyId;  // 0: a heading
};
constexpr LabelPlace kLabels[] = {
    {{30, 30, 250, 20}, IDS_ST_DVIPNAME, CDlgConfigSystem::IDC_NAME},
    {{30, 110, 250, 20}, IDS_WIN_SETTIME, 0},
};
}  // namespace

CDlgConfigSystem::CDlgConfigSystem(QWidget* pParent, IDeviceManager& devices, CEventLoop& loop,
                                   CEngCmd& engCmd, const IDownloadRecordManager* pDownloads)
    : CDlgConfigPage(pParent, devices, kSystemPageReadiness),
      m_loop(loop),
      m_engCmd(engCmd),
      m_pDownloads(pDownloads) {
  CreateControls();
  RenewTexts();
}

void CDlgConfigSystem::CreateControls() {
  if (!SetBackground(BACKGROUND)) setFixedSize(PAGE_SIZE);
  auto* pName = new CSkinEdit(this, IDC_NAME);
  pName->setGeometry(30, 54, 250, 20);
  LimitToByteWidth(*pName, CAMERA_NAME_BYTES);
  auto* pShowTime = new CSkinCheckBox(this, IDC_SHOW_TIME);
  pShowTime->setGeometry(30, 136, 250, 20);
  pShowTime->SetImages(CSkinCheckBox::kBoxSelect, CSkinCheckBox::kBoxUnselect, 1);
  auto* pFormat = new CSkinComboBox(this, IDC_TIME_FORMAT);
  pFormat->setGeometry(30, 172, 250, 22);
  pFormat->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  // Combo indices follow kTimeFormats, which TimeFormatIndexOf and TimeFormatByte map to and from
  // the camera's format byte.
  for (const char* pszFormat : kTimeFormats) pFormat->addItem(QString::fromLatin1(pszFormat));
  SkinAccessible::SetAccessibleNameId(*pFormat, IDS_A11Y_TIME_FORMAT);
  for (const LabelPlace& place : kLabels) {
    CSkinLabel* pLabel = MakeLabel(*this, place.rect);
    // RenewTexts finds labels by this property and re-reads their text, so the page needs no
    // stored label pointers.
    pLabel->setProperty("velmoraTextId", place.dwTextId);
    if (place.nBuddyId != 0) pLabel->SetBuddy(GetDlgItem(this, place.nBuddyId));
  }
  for (const ButtonPlace& place : kButtons) {
    auto* pButton = new CSkinButton(this, place.nId);
    pButton->SetImage(BUTTON_PICTURE, 3, 1);
    pButton->move(place.at);
  }
  // Buttons are looked up by the control ids they were created with from kButtons above.
  const auto button = [this](int nId) { return static_cast<CSkinButton*>(GetDlgItem(this, nId)); };
  connect(button(IDC_SAVE_NAME), &QAbstractButton::clicked, this, [this] { OnBtnSetName(); });
  connect(button(IDC_REBOOT), &QAbstractButton::clicked, this, [this] { OnBtnReboot(); });
  connect(button(IDC_RTSP), &QAbstractButton::clicked, this, [this] {
    if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice())
      Q_EMIT RtspRequested(CameraKey::Of(*pDevice));
  });
  connect(button(IDC_PASSWORD), &QAbstractButton::clicked, this, [this] { OnBtnPassword(); });
  connect(button(IDC_CLOCK), &QAbstractButton::clicked, this, [this] { OnBtnClock(); });
  connect(button(IDC_DOME), &QAbstractButton::clicked, this, [this] { OnBtnDome(); });
  connect(pShowTime, &CSkinCheckBox::clicked, this, [this] { OnShowTimeClicked(); });
  connect(pFormat, &CSkinComboBox::SelChange, this, [this](int nIndex) { OnTimeFormatChanged(nIndex); });
  SetFirstFocus(pName);
  SetDefaultButton(button(IDC_SAVE_NAME));
}

void CDlgConfigSystem::RenewTexts() {
  for (CSkinLabel* pLabel : findChildren<CSkinLabel*>())
    if (const QVariant id = pLabel->property("velmoraTextId"); id.isValid())
      pLabel->SetText(GetText(id.toUInt()));
  for (const ButtonPlace& place : kButtons)
    static_cast<CSkinButton*>(GetDlgItem(this, place.nId))->SetCaption(GetText(place.dwTextId));
  static_cast<CSkinCheckBox*>(GetDlgItem(this, IDC_SHOW_TIME))->SetText(GetText(IDS_ST_DISPLAYTIME));
}

void CDlgConfigSystem::Fill(DeviceInfo& device) {
  static_cast<CSkinEdit*>(GetDlgItem(this, IDC_NAME))->setText(QString::fromStdU16String(device.szName));
  auto* pFormat = static_cast<CSkinComboBox*>(GetDlgItem(this, IDC_TIME_FORMAT));
  // Blocks SelChange while the stored format is shown, so filling does not send a set-format
  // command back to the camera.
  const QSignalBlocker block(pFormat);
  pFormat->SetCurSel(TimeFormatIndexOf(device.bTimeFormat));
  static_cast<CSkinCheckBox*>(GetDlgItem(this, IDC_SHOW_TIME))->SetCheck(IsTimeShown(device.bTimeFormat));
  for (const ButtonPlace& place : kButtons)
    GetDlgItem(this, place.nId)->setEnabled(place.dwRefusedKind != device.enCameraType);
  // Time format and time display are disabled for PARENT cameras and enabled for every other kind.
  for (int nId : {IDC_TIME_FORMAT, IDC_SHOW_TIME})
    GetDlgItem(this, nId)->setEnabled(device.enCameraType != PARENT);
}

void CDlgConfigSystem::OnBtnSetName() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  const std::string szName = static_cast<CSkinEdit*>(GetDlgItem(this, IDC_NAME))->text().toStdString();
  // A name that fails IsCameraNameSendable is dropped with no balloon.
  if (!IsCameraNameSendable(szName)) return;
  VLOG(3, "CDlgConfigSystem::OnBtnSetName: Name:%s", szName.c_str());
  ShowSendResult(*this, IDC_SAVE_NAME,
                 m_engCmd.Cmd_SetCameraName(pDevice->dwDVIPID, szName, pDevice->enCameraType == PARENT));
}

void CDlgConfigSystem::OnTimeFormatChanged(int nIndex) {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr || nIndex < 0) return;
  const uint8_t byFormat = TimeFormatByte(pDevice->bTimeFormat, static_cast<uint8_t>(nIndex));
  // The record follows what the camera was told, so the display switch keeps the new format.
  if (m_engCmd.Cmd_SetTimeFormat(pDevice->dwDVIPID, byFormat)) pDevice->bTimeFormat = byFormat;
}

void CDlgConfigSystem::OnShowTimeClicked() {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  const bool bShown = static_cast<CSkinCheckBox*>(GetDlgItem(this, IDC_SHOW_TIME))->GetCheck();
  const uint8_t byFormat = TimeShownByte(pDevice->bTimeFormat, bShown);
  // The record's byte follows only the result of the set-format command, which is sent after the
  // display command.
  m_engCmd.Cmd_SetTimeDisplay(pDevice->dwDVIPID, bShown);
  if (m_engCmd.Cmd_SetTimeFormat(pDevice->dwDVIPID, byFormat)) pDevice->bTimeFormat = byFormat;
}

void CDlgConfigSystem::OnBtnReboot() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  // A running download from this camera blocks the reboot with an error balloon before any
  // question is asked; with no download manager the check is skipped.
  if (m_pDownloads != nullptr && m_pDownloads->IsDownloading(pDevice->dwDVIPID))
    return ShowBalloon(IDC_REBOOT, IDS_STOPDOWNLOAD_RESTART, true);
  // The key is taken before the modal question because pDevice may not stay valid while it runs.
  const CameraKey camera = CameraKey::Of(*pDevice);
  CDlgMessageBox box(this);
  box.SetText(GetText(IDS_MSG_RESET));
  if (RunDialog(box) != CDlgMessageBox::IDOK) return;
  // The question ran the event loop: the camera may be gone since.
  pDevice = camera.Find(m_devices);
  // Also drops the reboot if another camera was selected meanwhile.
  if (pDevice == nullptr || pDevice != m_devices.GetSelectedDevice()) return;
  ShowSendResult(*this, IDC_REBOOT, m_engCmd.Cmd_Reboot(pDevice->dwDVIPID));
}

void CDlgConfigSystem::OnBtnPassword() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  // Dialogs get the camera's key, not the record, and look the camera up themselves.
  CDlgSystemPassword dialog(this, m_devices, m_loop, m_engCmd, CameraKey::Of(*pDevice));
  RunDialog(dialog);
}

void CDlgConfigSystem::OnBtnClock() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  CDlgSystemNTP dialog(this, m_devices, m_engCmd, CameraKey::Of(*pDevice));
  RunDialog(dialog);
}

void CDlgConfigSystem::OnBtnDome() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  CDlgSystemDome dialog(this, m_devices, m_loop, m_engCmd, CameraKey::Of(*pDevice));
  RunDialog(dialog);
}

int CDlgConfigSystem::RunDialog(QDialog& dialog) {
  // Without a runner the dialog runs modally with exec, and its result code is returned.
  if (m_fnRunDialog) return m_fnRunDialog(dialog);
  return dialog.exec();
}
