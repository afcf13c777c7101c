/*
 * Edits a camera's patrol schedule: the tour groups listed from 1, each with its presets, and a
 * list of time ranges, each tied to a group. The constructor fills the preset choice from the
 * preset list CEngCmd holds, copies the device's stored schedule into m_work and unpacks its
 * ranges into m_ranges. The preset buttons change m_work.groups for the group selected in the
 * group list, and OnGroupChanged redraws that group's presets; the range buttons change m_ranges,
 * and FillRanges redraws them. OnOk packs the ranges back into m_work, sends it, and stores it in
 * the device record only if the send succeeded.
 */
#include "ui/main/DlgPTZScanSchedule.h"

#include "device/IDeviceManager.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "protocol/CmdPatrol.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinLabel.h"

namespace {
constexpr int SCHEDULE_BACKGROUND = 457;
constexpr QSize SCHEDULE_SIZE(470, 360);
constexpr int IDC_PRESET = 1150, IDC_GROUPS = 1365, IDC_GROUP_PRESETS = 1364, IDC_RANGES = 1366;
constexpr int IDC_START = 1423, IDC_END = 1424, IDC_CLOSE = 1025;
constexpr const char* BUTTON_PICTURE = "PictureSkin\\Btn_Apply_Gray.jpg";
// Group rows hold the tour groups 1 to 9; group 0 is the camera's default tour.
constexpr int FIRST_LISTED_GROUP = 1;
// A tour group holds one byte per preset.
constexpr int PRESET_CHOICE_MAX = 255;

struct CommandButton {
  int nId;
  QRect rect;
  uint32_t dwCaptionId;
};
// In the order of CDlgPTZScanSchedule::Command.
constexpr CommandButton kCommands[] = {
    {1270, {250, 96, 80, 24}, IDS_CTL_PRESETADD},    {1357, {250, 126, 80, 24}, IDS_CTL_PRESETDEL},
    {1151, {250, 156, 80, 24}, IDS_CTL_PRESETCLEAR}, {1271, {340, 280, 58, 24}, IDS_CTL_PRESETADD},
    {1358, {402, 280, 58, 24}, IDS_CTL_PRESETDEL},   {1043, {120, 322, 100, 24}, IDS_CTLTIP_OK},
    {1017, {250, 322, 100, 24}, IDS_CTLTIP_CANCEL},
};

// Group 0 gets the translated word for default; any other group shows its number.
QString GroupLabel(int nGroup) { return nGroup == 0 ? UiText(IDS_CMB_DEFAULT) : QString::number(nGroup); }
SkinListCell Cell(const QString& szText) { return {szText, {}, -1, {}}; }
// An error without arguments shows its plain text; otherwise the text is formatted with the first
// argument only.
QString ErrorText(const ValidationError& error) {
  return error.args.empty() ? UiText(error.dwTextId) : ToQString(FormatText(error.dwTextId, error.args[0]));
}
// Packs the hour into the high byte and the minute into the low byte: 07:30 gives 7*256+30 = 1822,
// and FillRanges unpacks it with >> 8 and & 0xFF.
uint32_t TimeOf(const QTime& time) { return uint32_t(time.hour() * 256 + time.minute()); }
}  // namespace

CDlgPTZScanSchedule::CDlgPTZScanSchedule(QWidget* pParent, IDeviceManager& devices, CEngCmd& engCmd,
                                         CameraKey camera)
    : CDlgBasic(pParent, Kind::Dialog), m_devices(devices), m_engCmd(engCmd), m_camera(camera) {
  CreateControls();
  int nPresets = 0;
  if (const PresetList* pList = m_engCmd.GetPresetList(m_camera.dwDVIPID)) {
    m_names = NamedPresets(pList->mapNames);
    // The choice is capped at 255 because a group stores each preset as a byte: a count of 300
    // lists presets 1 to 255.
    nPresets = std::min<int>(pList->usCount, PRESET_CHOICE_MAX);
  }
  m_bAutoPatrol360 = HasAutoPatrol360(m_devices, m_camera.dwDVIPID);
  // Presets are numbered from 1, and each item's data holds its number, which OnAddPreset reads
  // back instead of the item index.
  for (int n = 1; n <= nPresets; ++n) {
    m_pPresets->AddString(PresetText(uint8_t(n)));
    m_pPresets->setItemData(m_pPresets->count() - 1, n);
  }
  // The first preset is selected only if there is one; with none the choice stays at -1 and
  // OnAddPreset returns without a balloon.
  if (nPresets > 0) m_pPresets->SetCurSel(0);
  // If the device is not found, m_work keeps its default-constructed schedule.
  if (const DeviceInfo* pDevice = m_camera.Find(m_devices)) m_work = pDevice->stPatrolSchedule;
  m_pEnable->SetCheck(m_work.bEnable != 0);
  m_ranges = LoadPatrolRanges(m_work);
  FillRanges();
}

void CDlgPTZScanSchedule::CreateControls() {
  if (!SetBackground(SCHEDULE_BACKGROUND)) setFixedSize(SCHEDULE_SIZE);
  setWindowTitle(UiText(IDS_TITLE_SCANSCHEDULE));
  AddTitle({9, 8, 200, 20})->SetText(GetText(IDS_TITLE_SCANSCHEDULE));
  auto* pClose = new CSkinButton(this, IDC_CLOSE);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  pClose->move(440, 4);
  connect(pClose, &QAbstractButton::clicked, this, &QDialog::reject);

  m_pEnable = new CSkinCheckBox(this);
  m_pEnable->setGeometry(12, 38, 200, 20);
  m_pEnable->SetImages("PictureSkin\\ChkBtn_Box_Select.jpg", "PictureSkin\\ChkBtn_Box_Unselect.jpg", 1);
  m_pEnable->SetText(GetText(IDS_CC_SCANSCHEDULE));

  m_pGroups = new CSkinListCtrl(this, IDC_GROUPS);
  m_pGroups->setGeometry(12, 66, 80, 240);
  m_pGroups->SetColumns({{76, Qt::AlignHCenter, IDS_ST_GROUPPRESET}}, 0);
  SkinAccessible::SetAccessibleNameId(*m_pGroups, IDS_ST_GROUPPRESET);
  std::vector<SkinListRow> groups;
  // Rows start at group 1, so row r is group r+1; SelectedGroup undoes this offset.
  for (int g = FIRST_LISTED_GROUP; g < int(PATROL_GROUPS); ++g) groups.push_back({{Cell(GroupLabel(g))}});
  m_pGroups->SetRows(std::move(groups));
  connect(m_pGroups, &CSkinListCtrl::CurrentRowChanged, this, [this] { OnGroupChanged(); });

  m_pPresets = new CSkinComboBox(this, IDC_PRESET);
  m_pPresets->setGeometry(104, 66, 136, 20);
  m_pPresets->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  m_pPresets->setAccessibleName(UiText(IDS_CTLTIP_GOTOPRESET));
  m_pGroupPresets = new CSkinListCtrl(this, IDC_GROUP_PRESETS);
  m_pGroupPresets->setGeometry(104, 96, 136, 210);
  m_pGroupPresets->SetColumns({{132, Qt::AlignLeft, IDS_CTLTIP_GOTOPRESET}}, 0);
  SkinAccessible::SetAccessibleNameId(*m_pGroupPresets, IDS_CTLTIP_GOTOPRESET);

  m_pStart = new QTimeEdit(this);
  SetDlgCtrlID(m_pStart, IDC_START);
  m_pStart->setGeometry(340, 66, 58, 22);
  m_pEnd = new QTimeEdit(this);
  SetDlgCtrlID(m_pEnd, IDC_END);
  m_pEnd->setGeometry(402, 66, 58, 22);
  // The dialog is modal: the language cannot change while it shows.
  m_pStart->setAccessibleName(UiText(IDS_A11Y_PATROL_START));
  m_pEnd->setAccessibleName(UiText(IDS_A11Y_PATROL_END));
  // Both times show only hours and minutes, which is all the packed time holds.
  for (QTimeEdit* pTime : {m_pStart, m_pEnd}) pTime->setDisplayFormat("HH:mm");
  m_pRanges = new CSkinListCtrl(this, IDC_RANGES);
  m_pRanges->setGeometry(340, 96, 120, 176);
  m_pRanges->SetColumns({{84, Qt::AlignLeft, IDS_ST_TIMERANGE}, {32, Qt::AlignHCenter, IDS_ST_GROUPPRESET}},
                        0);
  SkinAccessible::SetAccessibleNameId(*m_pRanges, IDS_ST_TIMERANGE);

  for (size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i] = new CSkinButton(this, kCommands[i].nId);
    m_buttons[i]->SetImage(BUTTON_PICTURE, 3, 1);
    m_buttons[i]->setGeometry(kCommands[i].rect);
    m_buttons[i]->SetCaption(GetText(kCommands[i].dwCaptionId));
  }
  connect(m_buttons[CMD_ADD_PRESET], &QAbstractButton::clicked, this, [this] { OnAddPreset(); });
  connect(m_buttons[CMD_DELETE_PRESET], &QAbstractButton::clicked, this, [this] { OnDeletePreset(); });
  connect(m_buttons[CMD_CLEAR_PRESETS], &QAbstractButton::clicked, this, [this] { OnClearPresets(); });
  connect(m_buttons[CMD_ADD_RANGE], &QAbstractButton::clicked, this, [this] { OnAddRange(); });
  connect(m_buttons[CMD_DELETE_RANGE], &QAbstractButton::clicked, this, [this] { OnDeleteRange(); });
  connect(m_buttons[CMD_OK], &QAbstractButton::clicked, this, [this] { OnOk(); });
  connect(m_buttons[CMD_CANCEL], &QAbstractButton::clicked, this, &QDialog::reject);
  SetDefaultButton(m_buttons[CMD_OK]);
  SetFirstFocus(m_pEnable);
}

QString CDlgPTZScanSchedule::PresetText(uint8_t byPreset) const {
  return ToQString(PresetLabel(byPreset, m_names, m_bAutoPatrol360));
}

int CDlgPTZScanSchedule::SelectedGroup() const {
  const int nRow = m_pGroups->CurrentRow();
  // Row 0 gives group 1; no selection gives -1, which every caller checks before it indexes
  // m_work.groups.
  return nRow < 0 ? -1 : nRow + FIRST_LISTED_GROUP;
}

void CDlgPTZScanSchedule::OnGroupChanged() {
  std::vector<SkinListRow> rows;
  // With no group selected the group's preset list is emptied.
  if (const int nGroup = SelectedGroup(); nGroup >= 0) {
    const PatrolGroup& group = m_work.groups[nGroup];
    // The shown count is capped at PATROL_MAX_PRESETS, whatever byPresetCount holds.
    for (int i = 0; i < std::min<int>(group.byPresetCount, PATROL_MAX_PRESETS); ++i)
      rows.push_back({{Cell(PresetText(group.byPresets[i]))}});
  }
  m_pGroupPresets->SetRows(std::move(rows));
}

void CDlgPTZScanSchedule::OnAddPreset() {
  const int nGroup = SelectedGroup();
  if (nGroup < 0) return ShowBalloon(kCommands[CMD_ADD_PRESET].nId, IDS_PLEASE_SELECT_PATH, true);
  if (m_pPresets->GetCurSel() < 0) return;
  // The preset number comes from the item's data, not its index: the first item is preset 1.
  const auto byPreset = static_cast<uint8_t>(m_pPresets->currentData().toUInt());
  // A rejected preset shows the error's text at the Add button and skips the redraw.
  if (Validation error = AddPatrolPreset(m_work.groups[nGroup], byPreset))
    return ShowBalloon(kCommands[CMD_ADD_PRESET].nId, ErrorText(*error), true);
  OnGroupChanged();
}

// The selection is checked before anything is removed, so that the list and the group stay alike.
void CDlgPTZScanSchedule::OnDeletePreset() {
  const int nRow = m_pGroupPresets->CurrentRow();
  if (nRow < 0) return ShowBalloon(kCommands[CMD_DELETE_PRESET].nId, IDS_PLEASE_SELECT_PRESET, true);
  const int nGroup = SelectedGroup();
  if (nGroup < 0) return ShowBalloon(kCommands[CMD_ADD_PRESET].nId, IDS_PLEASE_SELECT_PATH, true);
  // nRow indexes the group's presets directly because OnGroupChanged lists them in the group's own
  // order.
  RemovePatrolPreset(m_work.groups[nGroup], nRow);
  OnGroupChanged();
}

void CDlgPTZScanSchedule::OnClearPresets() {
  const int nGroup = SelectedGroup();
  if (nGroup < 0) return ShowBalloon(kCommands[CMD_CLEAR_PRESETS].nId, IDS_PLEASE_SELECT_PATH, true);
  // Clearing only zeroes the count; the preset bytes remain, but OnGroupChanged then lists none of
  // them.
  m_work.groups[nGroup].byPresetCount = 0;
  OnGroupChanged();
}

void CDlgPTZScanSchedule::OnAddRange() {
  const int nGroup = SelectedGroup();
  if (nGroup < 0) return ShowBalloon(kCommands[CMD_ADD_RANGE].nId, IDS_PLEASE_SELECT_PATH, true);
  // The new range is tied to the selected group; an error on field 0 points at the Add button, an
  // error on any other field at the end time.
  if (Validation error =
          AddPatrolRange(m_ranges, uint8_t(nGroup), TimeOf(m_pStart->time()), TimeOf(m_pEnd->time())))
    return ShowBalloon(error->nField == 0 ? kCommands[CMD_ADD_RANGE].nId : IDC_END, ErrorText(*error), true);
  FillRanges();
}

void CDlgPTZScanSchedule::OnDeleteRange() {
  const int nRow = m_pRanges->CurrentRow();
  if (nRow < 0) return ShowBalloon(kCommands[CMD_DELETE_RANGE].nId, IDS_PLEASE_SELECT_TIME, true);
  // nRow matches the index in m_ranges because FillRanges writes one row per range, in order.
  m_ranges.erase(m_ranges.begin() + nRow);
  FillRanges();
}

void CDlgPTZScanSchedule::FillRanges() {
  std::vector<SkinListRow> rows;
  for (const PatrolTimeRange& range : m_ranges) {
    // Unpacks the packed times: a start of 1822 is shown as 07:30.
    const QString szTime = QString::asprintf("%02u:%02u - %02u:%02u", range.dwStart >> 8,
                                             range.dwStart & 0xFF, range.dwEnd >> 8, range.dwEnd & 0xFF);
    rows.push_back({{Cell(szTime), Cell(GroupLabel(range.byGroupNumber))}});
  }
  m_pRanges->SetRows(std::move(rows));
}

void CDlgPTZScanSchedule::OnOk() {
  DeviceInfo* pDevice = m_camera.Find(m_devices);
  if (pDevice == nullptr) return reject();
  // Marks the schedule as a set operation and takes the state of the enable box before the ranges
  // are packed in.
  m_work.byOperation = PATROL_OP_SET;
  m_work.bEnable = m_pEnable->GetCheck() ? 1 : 0;
  StorePatrolRanges(m_work, m_ranges);
  // If the send fails, the device record keeps its old schedule and the dialog stays open so the
  // user can try again.
  if (!m_engCmd.Cmd_AutoScanSchedule(m_camera.dwDVIPID, m_work))
    return ShowBalloon(kCommands[CMD_OK].nId, IDS_CTLTIP_SAVETOFAIL, true);
  // The record changes only after a successful send, so the next opening shows what was sent.
  pDevice->stPatrolSchedule = m_work;
  accept();
}
