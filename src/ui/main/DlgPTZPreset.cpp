/*
 * Edits a camera's PTZ preset names in a two-column list of number and name. The constructor reads
 * the preset list CEngCmd holds for the camera, keeps its names as m_original and works on a copy,
 * m_edited. Add/Change, Delete and Clear change only that copy and the list rows, and OnRowChanged
 * keeps the name box and buttons in step with the current row. OnSave sends the difference between
 * the two maps and then asks the camera for its presets again.
 */
#include "ui/main/DlgPTZPreset.h"

#include "device/IDeviceManager.h"
#include "lang/TextIds.h"
#include "platform/TextConv.h"
#include "protocol/CmdValidation.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinLabel.h"

namespace {
constexpr int PRESET_BACKGROUND = 447;
constexpr QSize PRESET_SIZE(360, 330);
constexpr int IDC_LIST = 1364, IDC_NAME = 1154, IDC_CLOSE = 1025;
constexpr const char* BUTTON_PICTURE = "PictureSkin\\Btn_Apply_Gray.jpg";
constexpr int COLUMN_NUMBER = 0, COLUMN_NAME = 1;

struct CommandButton {
  int nId;
  QRect rect;
  uint32_t dwCaptionId;
};
// In the order of CDlgPTZPreset::Command; Add and Change share one place.
constexpr CommandButton kCommands[] = {
    {1270, {230, 76, 110, 24}, IDS_CTL_PRESETADD},  {1150, {230, 76, 110, 24}, IDS_CTL_PRESETSET},
    {1051, {230, 108, 110, 24}, IDS_CTL_PRESETDEL}, {1151, {230, 140, 110, 24}, IDS_CTL_PRESETCLEAR},
    {1042, {70, 292, 100, 24}, IDS_CTLTIP_OK},      {1017, {190, 292, 100, 24}, IDS_CTLTIP_CANCEL},
};
}  // namespace

CDlgPTZPreset::CDlgPTZPreset(QWidget* pParent, IDeviceManager& devices, CEngCmd& engCmd, CameraKey camera)
    : CDlgBasic(pParent, Kind::Dialog), m_devices(devices), m_engCmd(engCmd), m_camera(camera) {
  CreateControls();
  int nCount = 0;
  // Without a held list the count and the name length stay 0, so the dialog shows only row 0.
  if (const PresetList* pList = m_engCmd.GetPresetList(m_camera.dwDVIPID)) {
    m_original = NamedPresets(pList->mapNames);
    m_byNameLength = pList->byNameLength;
    nCount = pList->usCount;
  }
  m_edited = m_original;
  std::vector<SkinListRow> rows;
  // Rows run from 0 to the count inclusive, so a count of 3 gives four rows, 0 to 3; the row index
  // equals the preset number, which the handlers rely on when they use CurrentRow as the map key.
  for (int n = 0; n <= nCount; ++n) {
    const auto found = m_original.find(uint32_t(n));
    rows.push_back(
        {{{QString::number(n), {}, -1, {}},
          {found == m_original.end() ? QString() : ToQString(Utf8ToUtf16(found->second)), {}, -1, {}}}});
  }
  m_pList->SetRows(std::move(rows));
  // Sets the name box and buttons for whatever row the list starts on.
  OnRowChanged();
}

void CDlgPTZPreset::CreateControls() {
  // Without the background image the dialog still gets a fixed size.
  if (!SetBackground(PRESET_BACKGROUND)) setFixedSize(PRESET_SIZE);
  setWindowTitle(UiText(IDS_ST_PRESETMAN));
  AddTitle({9, 8, 200, 20})->SetText(GetText(IDS_ST_PRESETMAN));
  auto* pClose = new CSkinButton(this, IDC_CLOSE);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  pClose->move(330, 4);
  connect(pClose, &QAbstractButton::clicked, this, &QDialog::reject);

  m_pList = new CSkinListCtrl(this, IDC_LIST);
  m_pList->setGeometry(12, 40, 205, 240);
  m_pList->SetColumns({{55, Qt::AlignHCenter, IDS_CTLTIP_GOTOPRESET}, {146, Qt::AlignLeft, IDS_BTN_CAMERA}},
                      COLUMN_NUMBER);
  SkinAccessible::SetAccessibleNameId(*m_pList, IDS_ST_PRESETMAN);
  connect(m_pList, &CSkinListCtrl::CurrentRowChanged, this, [this] { OnRowChanged(); });

  m_pName = new CSkinEdit(this, IDC_NAME);
  m_pName->setGeometry(230, 44, 110, 20);
  // The dialog is modal: the language cannot change while it shows.
  m_pName->setAccessibleName(UiText(IDS_A11Y_PRESET_NAME));

  // kCommands is in Command order, so m_buttons[i] is the button for command i; Add and Change
  // share one rectangle and OnRowChanged shows only one of them.
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i] = new CSkinButton(this, kCommands[i].nId);
    m_buttons[i]->SetImage(BUTTON_PICTURE, 3, 1);
    m_buttons[i]->setGeometry(kCommands[i].rect);
    m_buttons[i]->SetCaption(GetText(kCommands[i].dwCaptionId));
  }
  connect(m_buttons[CMD_ADD], &QAbstractButton::clicked, this, [this] { OnAddOrChange(); });
  connect(m_buttons[CMD_CHANGE], &QAbstractButton::clicked, this, [this] { OnAddOrChange(); });
  connect(m_buttons[CMD_DELETE], &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(m_buttons[CMD_CLEAR], &QAbstractButton::clicked, this, [this] { OnClear(); });
  connect(m_buttons[CMD_SAVE], &QAbstractButton::clicked, this, [this] { OnSave(); });
  connect(m_buttons[CMD_CANCEL], &QAbstractButton::clicked, this, &QDialog::reject);
  SetDefaultButton(m_buttons[CMD_SAVE]);
  SetFirstFocus(m_pList);
}

// A named row offers Change and Delete, an unnamed one Add; without a row nothing is offered.
void CDlgPTZPreset::OnRowChanged() {
  const int nRow = m_pList->CurrentRow();
  const bool bRow = nRow >= 0;
  // Whether a row counts as named comes from the working copy, not from the row's text.
  const bool bNamed = bRow && m_edited.contains(uint32_t(nRow));
  m_pName->setText(bRow ? m_pList->CellText(nRow, COLUMN_NAME) : QString());
  m_buttons[CMD_ADD]->setVisible(!bNamed);
  m_buttons[CMD_ADD]->setEnabled(bRow && !bNamed);
  m_buttons[CMD_CHANGE]->setVisible(bNamed);
  m_buttons[CMD_CHANGE]->setEnabled(bNamed);
  m_buttons[CMD_DELETE]->setEnabled(bNamed);
}

void CDlgPTZPreset::SetRowName(int nRow, const QString& szName) {
  // Rows past the end of the list are ignored, so a name kept for a number above the camera's
  // count changes nothing on screen.
  if (nRow >= m_pList->RowCount()) return;
  SkinListRow row = m_pList->Row(nRow);
  row.cells[COLUMN_NAME].szText = szName;
  m_pList->ReplaceRows(nRow, 1, {row});
}

void CDlgPTZPreset::OnAddOrChange() {
  const int nRow = m_pList->CurrentRow();
  if (nRow < 0) return;
  const std::string szName = Utf16ToUtf8(m_pName->GetText());
  // The name is checked in UTF-8 against the camera's name length; a failure shows a balloon at
  // the name box and returns before the copy or the row is touched.
  if (Validation error = ValidatePresetName(szName, m_byNameLength))
    return ShowBalloon(IDC_NAME, error->dwTextId, true);
  m_edited[uint32_t(nRow)] = szName;
  // The row shows the box's text as typed, while the copy holds its UTF-8 form.
  SetRowName(nRow, m_pName->text());
  OnRowChanged();
  m_pList->setFocus(Qt::OtherFocusReason);
}

void CDlgPTZPreset::OnDelete() {
  const int nRow = m_pList->CurrentRow();
  if (nRow < 0) return;
  m_edited.erase(uint32_t(nRow));
  SetRowName(nRow, {});
  OnRowChanged();
  m_pList->setFocus(Qt::OtherFocusReason);
}

void CDlgPTZPreset::OnClear() {
  // Rows are blanked before the map is cleared, since the map's keys are what say which rows to
  // blank.
  for (const auto& entry : m_edited) SetRowName(int(entry.first), {});
  m_edited.clear();
  OnRowChanged();
}

// The camera's own list replaces the one kept once it answers the query that follows the changes.
void CDlgPTZPreset::OnSave() {
  // If the device manager no longer knows the camera, the dialog closes as cancelled.
  if (m_camera.Find(m_devices) == nullptr) return reject();
  // Only the difference between the opening names and the edited ones is sent; on failure a
  // balloon appears at Save and the dialog stays open with the edits intact.
  if (!SendPresetChanges(m_engCmd, m_camera.dwDVIPID, PresetChanges(m_original, m_edited)))
    return ShowBalloon(kCommands[CMD_SAVE].nId, IDS_CTLTIP_SAVETOFAIL, true);
  m_engCmd.Cmd_PTZQueryPreset(m_camera.dwDVIPID);
  accept();
}
