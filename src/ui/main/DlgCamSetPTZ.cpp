/*
 * Builds the PTZ page from fixed tables and turns its controls into commands sent through CEngCmd
 * for whatever camera IDeviceManager reports as selected. The constructor creates the controls,
 * sets their texts, registers for kNotifyIds and fills the page; the destructor removes the same
 * registrations. Holding a move button sends a move with both speed boxes' values, and releasing
 * it sends a stop. Refresh rebuilds the preset list and the scan buttons' enabled state, and every
 * notification calls it. The preset manager and patrol dialogs run through RunDialog, which uses
 * an injected runner when one is set.
 */
#include "ui/main/DlgCamSetPTZ.h"

#include <QRegularExpressionValidator>

#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "device/PtzPresets.h"
#include "lang/TextIds.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/main/DlgPTZPreset.h"
#include "ui/main/DlgPTZScanSchedule.h"

namespace {
constexpr int PTZ_BACKGROUND = 459;
constexpr QSize PTZ_SIZE(273, 194);
// Control ids: PaintOverBackground finds the two speed boxes by IDC_HSPEED and IDC_VSPEED to draw
// frames around them.
constexpr int IDC_HSPEED = 1417, IDC_VSPEED = 1267, IDC_PRESET = 1150;
// 0 to 255 and nothing else: a number validator would let 256 to 999 in as unfinished input.
const QRegularExpression SPEED_PATTERN("25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9]");
// Written into both speed boxes at creation, before their change handlers are connected, so it is
// also the first value those handlers fall back to.
constexpr int DEFAULT_SPEED = 5;
constexpr int MOVE_SIZE = 30;
// Presets the list offers: a tour group holds one byte per preset.
constexpr int PRESET_LIST_MAX = 255;

// One press-and-hold button: its top-left corner, picture, tooltip text id, and the action sent
// while it is held.
struct MoveButton {
  QPoint at;
  const char* szPicture;
  uint32_t dwTooltipId;
  PtzAction enAction;
};
// Row order is both the creation order, and so the keyboard order, and the index that
// MoveButton(n) and MoveAction(n) use. There are eight directions on a 3x3 grid without its
// centre, at 32-pixel steps (10, 42, 74), then zoom, focus and iris pairs in the columns at 115
// and 147: 8 + 6 = 14.
constexpr MoveButton kMoves[CDlgCamSetPTZ::MOVE_BUTTON_COUNT] = {
    {{10, 10}, "PictureSkin\\Btn_LeftUp.jpg", IDS_CTLTIP_PTZLU, PTZ_UP_LEFT},
    {{42, 10}, "PictureSkin\\Btn_Up.jpg", IDS_CTLTIP_PTZU, PTZ_UP},
    {{74, 10}, "PictureSkin\\Btn_RightUp.jpg", IDS_CTLTIP_PTZRU, PTZ_UP_RIGHT},
    {{10, 42}, "PictureSkin\\Btn_Left.jpg", IDS_CTLTIP_PTZL, PTZ_LEFT},
    {{74, 42}, "PictureSkin\\Btn_Right.jpg", IDS_CTLTIP_PTZR, PTZ_RIGHT},
    {{10, 74}, "PictureSkin\\Btn_LeftDown.jpg", IDS_CTLTIP_PTZLD, PTZ_DOWN_LEFT},
    {{42, 74}, "PictureSkin\\Btn_Down.jpg", IDS_CTLTIP_PTZD, PTZ_DOWN},
    {{74, 74}, "PictureSkin\\Btn_RightDown.jpg", IDS_CTLTIP_PTZRD, PTZ_DOWN_RIGHT},
    {{115, 10}, "PictureSkin\\Btn_ZoomOut.jpg", IDS_CTLTIP_ZOOMWIDE, PTZ_ZOOM_OUT},
    {{147, 10}, "PictureSkin\\Btn_ZoomIn.jpg", IDS_CTLTIP_ZOOMTELE, PTZ_ZOOM_IN},
    {{115, 42}, "PictureSkin\\Btn_Near.jpg", IDS_CTLTIP_FOCUSNEAR, PTZ_FOCUS_NEAR},
    {{147, 42}, "PictureSkin\\Btn_Far.jpg", IDS_CTLTIP_FOCUSFAR, PTZ_FOCUS_FAR},
    {{115, 74}, "PictureSkin\\Btn_Wide.jpg", IDS_CTLTIP_IRISOPEN, PTZ_IRIS_OPEN},
    {{147, 74}, "PictureSkin\\Btn_Narrow.jpg", IDS_CTLTIP_IRISCLOSE, PTZ_IRIS_CLOSE},
};

// Indexes m_labels, kLabelTextIds and kLabelRects alike, so all three must keep the same order.
enum PageLabel { LABEL_HSPEED, LABEL_VSPEED, LABEL_PRESET };
constexpr uint32_t kLabelTextIds[] = {IDS_ST_HSPEED, IDS_ST_VSPEED, IDS_ST_PRESET};

// An empty box counts as 0; nothing but 0-255 can be typed in.
uint8_t SpeedOf(const CSkinEdit& edit) { return static_cast<uint8_t>(edit.text().toUInt()); }
}  // namespace

CDlgCamSetPTZ::CDlgCamSetPTZ(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                             CEngCmd& engCmd)
    : CDlgBasic(pParent, Kind::ChildPane), m_devices(devices), m_notify(notify), m_engCmd(engCmd) {
  // When SetBackground reports failure the page gets this fixed size instead, so the absolutely
  // placed controls still fit: the lowest ones end at 166 + 22 = 188 and the rightmost at 140 +
  // 124 = 264.
  if (!SetBackground(PTZ_BACKGROUND)) setFixedSize(PTZ_SIZE);
  CreateControls();
  SetTexts();
  // Registration comes after the controls exist, because NotifySink calls Refresh, which uses the
  // preset list and scan buttons.
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  // Fills the page at once instead of waiting for the first notification.
  Refresh();
}

CDlgCamSetPTZ::~CDlgCamSetPTZ() {
  // Removes every id registered in the constructor, so the manager keeps no pointer to this page
  // once it is destroyed.
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

// The index is not checked: callers keep it within 0 to MOVE_BUTTON_COUNT - 1.
PtzAction CDlgCamSetPTZ::MoveAction(int nIndex) const { return kMoves[nIndex].enAction; }

// Made in the order the keyboard goes through them.
void CDlgCamSetPTZ::CreateControls() {
  for (int i = 0; i < MOVE_BUTTON_COUNT; ++i) {
    m_moves[size_t(i)] = new CSkinButton(this);
    CSkinButton& button = *m_moves[size_t(i)];
    button.SetImage(kMoves[i].szPicture, 3, 0);
    button.setGeometry(QRect(kMoves[i].at, QSize(MOVE_SIZE, MOVE_SIZE)));
    const PtzAction enAction = kMoves[i].enAction;
    // Each button's action is captured by value, so one handler serves all fourteen buttons. Press
    // sends the move and release sends the stop.
    connect(&button, &QAbstractButton::pressed, this, [this, enAction] { OnMovePressed(enAction); });
    connect(&button, &QAbstractButton::released, this, [this] { OnMoveReleased(); });
  }
  m_pStartScan = new CSkinButton(this);
  m_pStartScan->SetImage("PictureSkin\\Btn_StartScan.jpg", 3, 0);
  m_pStartScan->setGeometry(185, 10, 80, 26);
  m_pStopScan = new CSkinButton(this);
  m_pStopScan->SetImage("PictureSkin\\Btn_StopScan.jpg", 3, 0);
  m_pStopScan->setGeometry(185, 42, 80, 26);
  connect(m_pStartScan, &QAbstractButton::clicked, this, [this] { OnScan(true); });
  connect(m_pStopScan, &QAbstractButton::clicked, this, [this] { OnScan(false); });

  // Same order as PageLabel: horizontal speed, vertical speed, preset.
  constexpr QRect kLabelRects[] = {{10, 112, 82, 20}, {140, 112, 82, 20}, {10, 140, 60, 20}};
  for (size_t i = 0; i < m_labels.size(); ++i) m_labels[i] = MakeLabel(*this, kLabelRects[i]);
  m_pHorizontalSpeed = new CSkinEdit(this, IDC_HSPEED);
  m_pHorizontalSpeed->setGeometry(94, 112, 36, 20);
  m_pVerticalSpeed = new CSkinEdit(this, IDC_VSPEED);
  m_pVerticalSpeed->setGeometry(224, 112, 36, 20);
  for (CSkinEdit* pSpeed : {m_pHorizontalSpeed, m_pVerticalSpeed}) {
    // The validator is parented to its edit box, so it lives as long as the box.
    pSpeed->setValidator(new QRegularExpressionValidator(SPEED_PATTERN, pSpeed));
    pSpeed->setText(QString::number(DEFAULT_SPEED));
    // Text set from outside the keyboard (a screen reader, an automation tool) passes no validator:
    // a value outside 0-255 gives way to the last one inside.
    connect(pSpeed, &QLineEdit::textChanged, this,
            [pSpeed, szLast = pSpeed->text()](const QString& szText) mutable {
              // An empty box is accepted so the user can clear it and retype; SpeedOf reads it as
              // 0. Trace: the text "300" arriving from outside is rejected, so the box gets back
              // "5". That setText fires this handler again with "5", which is acceptable, so the
              // handler stores "5" again and stops there.
              if (szText.isEmpty() || pSpeed->hasAcceptableInput())
                szLast = szText;
              else
                pSpeed->setText(szLast);
            });
  }
  m_labels[LABEL_HSPEED]->SetBuddy(m_pHorizontalSpeed);
  m_labels[LABEL_VSPEED]->SetBuddy(m_pVerticalSpeed);

  m_pPresets = new CSkinComboBox(this, IDC_PRESET);
  m_pPresets->setGeometry(72, 140, 150, 20);
  m_pPresets->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  m_labels[LABEL_PRESET]->SetBuddy(m_pPresets);
  // activated fires only on a user's choice, so the SetCurSel in Refresh never sends the camera to
  // a preset.
  connect(m_pPresets, &QComboBox::activated, this, [this](int nIndex) { OnGotoPreset(nIndex); });

  m_pPresetManager = new CSkinButton(this);
  m_pPresetManager->SetImage("PictureSkin\\Btn_PresetSetting.jpg", 3, 0);
  m_pPresetManager->setGeometry(10, 166, 124, 22);
  m_pPatrol = new CSkinButton(this);
  m_pPatrol->SetImage("PictureSkin\\Btn_PresetSchedule.jpg", 3, 0);
  m_pPatrol->setGeometry(140, 166, 124, 22);
  connect(m_pPresetManager, &QAbstractButton::clicked, this, [this] { OnPresetManager(); });
  connect(m_pPatrol, &QAbstractButton::clicked, this, [this] { OnPatrol(); });
}

void CDlgCamSetPTZ::SetTexts() {
  // Runs again on every language change, so tooltips and labels follow the new language.
  for (int i = 0; i < MOVE_BUTTON_COUNT; ++i) m_moves[size_t(i)]->SetTooltip(UiText(kMoves[i].dwTooltipId));
  for (size_t i = 0; i < m_labels.size(); ++i) m_labels[i]->SetText(GetText(kLabelTextIds[i]));
  // Picture buttons: the text is their tooltip and their name, a caption would be drawn over the picture.
  m_pStartScan->SetTooltip(UiText(IDS_CTL_STARTSCAN));
  m_pStopScan->SetTooltip(UiText(IDS_CTL_STOPSCAN));
  m_pPresetManager->SetTooltip(UiText(IDS_ST_PRESETMAN));
  m_pPatrol->SetTooltip(UiText(IDS_BTN_SCANSCHEDULE));
}

void CDlgCamSetPTZ::PaintOverBackground(QPainter& painter) {
  // Frames only the two speed boxes, looked up by their control ids.
  FrameControlsWithImage(painter, EditPTZSpeedFrame(), {IDC_HSPEED, IDC_VSPEED}, 1);
}

void CDlgCamSetPTZ::Refresh() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // With no selected camera, Start is enabled and Stop is disabled.
  const bool bScanning = pDevice != nullptr && pDevice->bScanning != 0;
  m_pStartScan->setEnabled(!bScanning);
  m_pStopScan->setEnabled(bScanning);
  // The current row is read before ResetContent clears the list, so it can be restored afterwards.
  const int nKept = m_pPresets->currentIndex();
  m_pPresets->ResetContent();
  const PresetList* pList = pDevice ? m_engCmd.GetPresetList(pDevice->dwDVIPID) : nullptr;
  // With no camera or no preset list, the combo box stays empty.
  if (pList == nullptr) return;
  const bool bAutoPatrol360 = HasAutoPatrol360(m_devices, pDevice->dwDVIPID);
  const PresetNames names = NamedPresets(pList->mapNames);
  // Presets are numbered from 1, and the list is capped at PRESET_LIST_MAX. Example: usCount 300
  // gives 255 rows, and row 0 is preset 1.
  for (int n = 1; n <= std::min<int>(pList->usCount, PRESET_LIST_MAX); ++n) {
    m_pPresets->AddString(PresetLabel(uint32_t(n), names, bAutoPatrol360));
    // Stores the preset number on the row just added; OnGotoPreset reads it back from there.
    m_pPresets->setItemData(m_pPresets->count() - 1, n);
  }
  // The old row comes back only if the new list still has it. For example, row 7 is dropped when
  // the list now has 5 rows.
  if (nKept < m_pPresets->count()) m_pPresets->SetCurSel(nKept);
}

void CDlgCamSetPTZ::OnMovePressed(PtzAction enAction) {
  // With no selected camera, nothing is sent; the stop on release is skipped the same way.
  if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice())
    m_engCmd.Cmd_PTZMove(pDevice->dwDVIPID, enAction, SpeedOf(*m_pHorizontalSpeed),
                         SpeedOf(*m_pVerticalSpeed));
}

void CDlgCamSetPTZ::OnMoveReleased() {
  if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice()) m_engCmd.Cmd_PTZStop(pDevice->dwDVIPID);
}

void CDlgCamSetPTZ::OnScan(bool bStart) {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // The buttons change only when the scan command reports success.
  if (pDevice == nullptr || !m_engCmd.Cmd_PTZScan(pDevice->dwDVIPID, bStart)) return;
  // The clicked button is about to be disabled, so focus moves to the one that stays enabled.
  m_pStartScan->setEnabled(!bStart);
  m_pStopScan->setEnabled(bStart);
  (bStart ? m_pStopScan : m_pStartScan)->setFocus(Qt::OtherFocusReason);
}

// The list carries each preset's number: the camera is sent the number, not the row.
void CDlgCamSetPTZ::OnGotoPreset(int nIndex) {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // A negative index means no row, so nothing is sent.
  if (pDevice == nullptr || nIndex < 0) return;
  m_engCmd.Cmd_PTZGotoPreset(pDevice->dwDVIPID, static_cast<uint16_t>(m_pPresets->itemData(nIndex).toUInt()));
}

void CDlgCamSetPTZ::OnPresetManager() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  CDlgPTZPreset dialog(this, m_devices, m_engCmd, CameraKey::Of(*pDevice));
  RunDialog(dialog);
  // The list is rebuilt after the manager closes, so it shows whatever preset list the camera has
  // by then.
  Refresh();
}

void CDlgCamSetPTZ::OnPatrol() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  CDlgPTZScanSchedule dialog(this, m_devices, m_engCmd, CameraKey::Of(*pDevice));
  RunDialog(dialog);
}

int CDlgCamSetPTZ::RunDialog(QDialog& dialog) {
  // The injected runner replaces exec, so modal dialogs can be answered without a running event
  // loop.
  return m_fnRunDialog ? m_fnRunDialog(dialog) : dialog.exec();
}

void CDlgCamSetPTZ::NotifySink(uint32_t dwNotifyID, void*) {
  // Every notification refreshes the page; a language change also resets the texts first.
  if (dwNotifyID == DWORD_NOTIFYID_LANGUAGE_CHANGED) SetTexts();
  Refresh();
}
