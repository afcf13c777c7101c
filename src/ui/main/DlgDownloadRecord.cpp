/*
 * Lists the cameras that DownloadCameraIds returns, together with their download progress. For the
 * selected row it shows the recorded range and lets the user download part of it, cancel one or
 * all downloads, or choose the folder. Row n of the list always belongs to m_ids[n], and
 * UpdateRows keeps the two in step. Two timers drive it: one renews the rows and range fields, and
 * the other asks for record info for cameras that are not downloading. Every notification rebuilds
 * the rows, and a finish notification marks its camera in m_finished. Confirmation and folder
 * choice go through replaceable function members set in the constructor.
 */
#include "ui/main/DlgDownloadRecord.h"

#include <QFileDialog>
#include <algorithm>

#include "config/ConfigFileManager.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "platform/TextConv.h"
#include "record/DownloadCameraList.h"
#include "record/DownloadRecordManager.h"
#include "record/DownloadRequest.h"
#include "record/RecordTimeText.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/DlgMessageBox.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinListCtrl.h"

namespace {
constexpr const char* BUTTON_PICTURE = "PictureSkin\\Btn_Apply_Gray.jpg";
constexpr int ROW_HEIGHT = 17;

// A caption drawn as a plain label above one list column.
struct Caption {
  QRect rect;
  uint32_t dwTextId;
};
constexpr int CAPTION_Y = 60, CAPTION_HEIGHT = 18;
const Caption kColumnCaptions[] = {
    {{17, CAPTION_Y, 130, CAPTION_HEIGHT}, IDS_CAMERA_NAME},
    {{147, CAPTION_Y, 129, CAPTION_HEIGHT}, IDS_DOWNLOAD_TIME},
    {{284, CAPTION_Y, 92, CAPTION_HEIGHT}, IDS_DOWNLOAD_DATA},
    {{356, CAPTION_Y, 65, CAPTION_HEIGHT}, IDS_DOWNLOAD_PERCENT},
};

// One time box: the control id, its place, and the text id used as its accessible name.
struct RangeEdit {
  int nId;
  QRect rect;
  uint32_t dwNameId;  // for screen readers
};
const RangeEdit kRangeEdits[] = {
    {CDlgDownloadRecord::IDC_RECORD_START, {445, 120, 146, 20}, IDS_A11Y_RECORD_START},
    {CDlgDownloadRecord::IDC_RECORD_END, {445, 150, 146, 20}, IDS_A11Y_RECORD_END},
    {CDlgDownloadRecord::IDC_DOWNLOAD_START, {445, 240, 146, 20}, IDS_A11Y_DOWNLOAD_START},
    {CDlgDownloadRecord::IDC_DOWNLOAD_END, {445, 270, 146, 20}, IDS_A11Y_DOWNLOAD_END},
};

// One command button: control id, top-left corner and caption text id.
struct Command {
  int nId;
  QPoint at;
  uint32_t dwCaptionId;
};
const Command kCommands[] = {
    {CDlgDownloadRecord::IDC_DOWNLOAD, {440, 330}, IDS_BTN_DOWNLOAD},
    {CDlgDownloadRecord::IDC_CANCELDOWNLOAD, {530, 330}, IDS_BTN_CANCELDOWNLOAD},
    {CDlgDownloadRecord::IDC_CANCELALL, {440, 367}, IDS_BTN_CANCELALL},
    {CDlgDownloadRecord::IDC_SETTING, {530, 367}, IDS_BTN_DOWNLOAD_SETTING},
    {CDlgDownloadRecord::IDC_OK, {530, 429}, IDS_CTLTIP_OK},
};

// Converts UTF-8 to UTF-16 and then to QString, giving a cell with default styling.
SkinListCell Cell(const std::string& szText) { return {ToQString(Utf8ToUtf16(szText)), {}, -1, {}}; }
}  // namespace

CDlgDownloadRecord::CDlgDownloadRecord(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                                       CDownloadRecordManager& downloads, CConfigFileManager& config)
    : CDlgBasic(pParent, Kind::Dialog),
      m_devices(devices),
      m_notify(notify),
      m_downloads(downloads),
      m_config(config),
      m_fnConfirm([this](const QString& szQuestion) {
        CDlgMessageBox box(this);
        box.SetText(szQuestion);
        box.ShowCancel(true);
        // True only when the user answers OK; Cancel and closing the box both give false.
        return box.DoModal() == CDlgMessageBox::IDOK;
      }),
      m_fnChooseFolder([this](const QString& szCurrent) {
        // Gives an empty string when the user cancels, which OnSetting treats as no change.
        return QFileDialog::getExistingDirectory(this, UiText(IDS_DOWNLOAD_FOLDER), szCurrent);
      }) {
  VLOG(4, "CDlgDownloadRecord::OnInitDialog: beg {");
  CreateControls();
  UpdateRows();
  // Comes after UpdateRows, because it walks m_ids, which UpdateRows fills.
  RequestRanges();
  // Registered once the list exists, since NotifySink calls UpdateRows.
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] { UpdateDownloadProgress(); });
  connect(&m_rangeTimer, &QTimer::timeout, this, [this] { RequestRanges(); });
  m_progressTimer.start(PROGRESS_MS);
  m_rangeTimer.start(RANGE_MS);
  VLOG(4, "CDlgDownloadRecord::OnInitDialog: end } rows:%d", m_pList->RowCount());
}

CDlgDownloadRecord::~CDlgDownloadRecord() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgDownloadRecord::CreateControls() {
  SetBackground(BACKGROUND);
  setWindowTitle(UiText(IDS_DOWNLOAD_RECORD));
  AddTitle({9, 8, 200, 20})->SetText(GetText(IDS_DOWNLOAD_RECORD));
  auto* pClose = new CSkinButton(this, IDC_CLOSE);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  pClose->move(592, 4);
  connect(pClose, &QAbstractButton::clicked, this, &QDialog::reject);

  for (const Caption& caption : kColumnCaptions)
    MakeLabel(*this, caption.rect)->SetText(GetText(caption.dwTextId));
  m_pList = new CSkinListCtrl(this, IDC_LIST_CAMERA);
  m_pList->setGeometry(12, 79, 402, 320);
  m_pList->SetRowHeight(ROW_HEIGHT);
  m_pList->SetColumns({{135, Qt::AlignLeft, IDS_CAMERA_NAME},
                       {137, Qt::AlignHCenter, IDS_DOWNLOAD_TIME},
                       {72, Qt::AlignRight, IDS_DOWNLOAD_DATA},
                       {58, Qt::AlignRight, IDS_DOWNLOAD_PERCENT}},
                      COLUMN_NAME);
  SkinAccessible::SetAccessibleNameId(*m_pList, IDS_ST_CAMERALIST);
  // Choosing a row also proposes that camera's recorded range as the download range.
  connect(m_pList, &CSkinListCtrl::CurrentRowChanged, this, [this] { ShowRecordRange(true); });

  MakeLabel(*this, {445, 90, 150, 18})->SetText(GetText(IDS_RECORDTIME_RANGE));
  MakeLabel(*this, {445, 210, 150, 18})->SetText(GetText(IDS_DOWNLOADTIME_RANGE));
  for (const RangeEdit& range : kRangeEdits) {
    auto* pEdit = new CSkinEdit(this, range.nId);
    pEdit->setGeometry(range.rect);
    // The dialog is modal: the language cannot change while it shows.
    pEdit->setAccessibleName(UiText(range.dwNameId));
    // The two record-range boxes only display the camera's range; the download boxes are editable.
    pEdit->setReadOnly(range.nId == IDC_RECORD_START || range.nId == IDC_RECORD_END);
  }

  for (const Command& command : kCommands) {
    auto* pButton = new CSkinButton(this, command.nId);
    pButton->SetImage(BUTTON_PICTURE, 3, 1);
    pButton->SetCaption(GetText(command.dwCaptionId));
    pButton->move(command.at);
  }
  // Finds a button by control id. The cast holds because kCommands made every one of these ids a
  // CSkinButton.
  const auto button = [this](int nId) { return static_cast<CSkinButton*>(GetDlgItem(this, nId)); };
  connect(button(IDC_DOWNLOAD), &QAbstractButton::clicked, this, [this] { OnDownload(); });
  connect(button(IDC_CANCELDOWNLOAD), &QAbstractButton::clicked, this, [this] { OnCancelDownload(); });
  connect(button(IDC_CANCELALL), &QAbstractButton::clicked, this, [this] { OnCancelAll(); });
  connect(button(IDC_SETTING), &QAbstractButton::clicked, this, [this] { OnSetting(); });
  connect(button(IDC_OK), &QAbstractButton::clicked, this, &QDialog::accept);
  SetDefaultButton(button(IDC_OK));
  SetFirstFocus(m_pList);
}

CSkinEdit& CDlgDownloadRecord::Edit(int nId) const { return *static_cast<CSkinEdit*>(GetDlgItem(this, nId)); }

// Linear search; gives -1 when the id has no row.
int CDlgDownloadRecord::RowOf(uint32_t dwDVIPID) const {
  const auto it = std::find(m_ids.begin(), m_ids.end(), dwDVIPID);
  return it == m_ids.end() ? -1 : int(it - m_ids.begin());
}

// The name cell is always there. The three progress cells come from a running download first, then
// from an ended one (finished when m_finished holds the id), then from a finished mark with no
// progress. When none of these apply, the row has only the name.
SkinListRow CDlgDownloadRecord::RowFor(uint32_t dwDVIPID) const {
  SkinListRow row;
  const DeviceInfo* pDevice = m_devices.GetDevice(dwDVIPID, CAMERA_MASK_VIDEO);
  row.cells.push_back({pDevice ? ToQString(pDevice->szName) : QString(), {}, -1, {}});
  std::optional<DownloadProgressTexts> texts;
  if (const std::optional<DownloadProgress> progress = m_downloads.GetProgress(dwDVIPID))
    texts = ProgressTexts(*progress, false);
  else if (const std::optional<DownloadProgress> end = m_downloads.GetEndProgress(dwDVIPID))
    texts = ProgressTexts(*end, m_finished.contains(dwDVIPID));
  else if (m_finished.contains(dwDVIPID))
    texts = ProgressTexts({}, true);
  if (texts) {
    for (const std::string* pText : {&texts->szTime, &texts->szData, &texts->szPercent})
      row.cells.push_back(Cell(*pText));
  }
  return row;
}

void CDlgDownloadRecord::UpdateRows() {
  const std::vector<uint32_t> ids = DownloadCameraIds(m_devices);
  // Rows of cameras gone, from the bottom up; then the rows kept, renewed; then the new cameras.
  for (int nRow = int(m_ids.size()) - 1; nRow >= 0; --nRow) {
    if (std::find(ids.begin(), ids.end(), m_ids[size_t(nRow)]) != ids.end()) continue;
    m_ids.erase(m_ids.begin() + nRow);
    m_pList->ReplaceRows(nRow, 1, {});
  }
  for (size_t n = 0; n < m_ids.size(); ++n) m_pList->ReplaceRows(int(n), 1, {RowFor(m_ids[n])});
  for (uint32_t dwId : ids) {
    if (RowOf(dwId) >= 0) continue;
    m_ids.push_back(dwId);
    // New cameras are appended in the order DownloadCameraIds gives them.
    m_pList->ReplaceRows(m_pList->RowCount(), 0, {RowFor(dwId)});
  }
}

DeviceInfo* CDlgDownloadRecord::SelectedCamera() const {
  const int nRow = m_pList->CurrentRow();
  // No current row, or a camera that is no longer known, gives null.
  return nRow < 0 ? nullptr : m_devices.GetDevice(m_ids[size_t(nRow)], CAMERA_MASK_VIDEO);
}

void CDlgDownloadRecord::ShowRecordRange(bool bPropose) {
  const DeviceInfo* pDevice = SelectedCamera();
  const DownloadRecord* pRecord = pDevice != nullptr ? &pDevice->stDownloadRecord : nullptr;
  // An unknown range leaves every box it writes empty.
  const bool bKnown = pRecord != nullptr && pRecord->IsGetRecordTime();
  const QString szStart = bKnown ? QString::fromStdString(RecordTimeText(pRecord->GetRecordStartTime())) : "";
  const QString szEnd = bKnown ? QString::fromStdString(RecordTimeText(pRecord->GetRecordEndTime())) : "";
  Edit(IDC_RECORD_START).setText(szStart);
  Edit(IDC_RECORD_END).setText(szEnd);
  // Without bPropose, only the read-only record boxes change, so the user's typed download range
  // is kept.
  if (!bPropose) return;
  Edit(IDC_DOWNLOAD_START).setText(szStart);
  Edit(IDC_DOWNLOAD_END).setText(szEnd);
}

void CDlgDownloadRecord::UpdateDownloadProgress() {
  // Renews every row in place; the row count and order stay as UpdateRows left them.
  for (size_t n = 0; n < m_ids.size(); ++n) m_pList->ReplaceRows(int(n), 1, {RowFor(m_ids[n])});
  // A range that came in since the row was selected is proposed unless the user typed one.
  ShowRecordRange(Edit(IDC_DOWNLOAD_START).text().isEmpty() && Edit(IDC_DOWNLOAD_END).text().isEmpty());
}

void CDlgDownloadRecord::RequestRanges() {
  for (uint32_t dwId : m_ids) {
    // Cameras that are downloading are skipped; record info is asked for only for idle ones.
    if (m_downloads.IsDownloading(dwId)) continue;
    if (DeviceInfo* pDevice = m_devices.GetDevice(dwId, CAMERA_MASK_VIDEO)) m_devices.GetRecordInfo(pDevice);
  }
}

void CDlgDownloadRecord::OnDownload() {
  VLOG(4, "CDlgDownloadRecord::OnDownload: beg {");
  // The range is read first: a text that is not a time cannot be checked.
  const std::optional<uint32_t> start = ParseRecordTimeText(Edit(IDC_DOWNLOAD_START).text().toStdString());
  const std::optional<uint32_t> end = ParseRecordTimeText(Edit(IDC_DOWNLOAD_END).text().toStdString());
  if (!start || !end) {
    // The balloon points at the start box when the start is unreadable, otherwise at the end box.
    ShowBalloon(start ? IDC_DOWNLOAD_END : IDC_DOWNLOAD_START, IDS_HINT_VALUE_EMPTY_ERROR, true);
    VLOG(4, "CDlgDownloadRecord::OnDownload: end } no time");
    return;
  }
  DeviceInfo* pDevice = SelectedCamera();
  // Refusals are checked before anything on the device changes.
  const EDownloadRefusal enRefusal = CheckDownloadRequest(m_downloads, pDevice, *start, *end);
  if (enRefusal != EDownloadRefusal::None) {
    ShowBalloon(IDC_DOWNLOAD, DownloadRefusalTextId(enRefusal), true);
    VLOG(4, "CDlgDownloadRecord::OnDownload: end } refused:%d", static_cast<int>(enRefusal));
    return;
  }
  // Download receives only the id, so the chosen range is written onto the camera's record first.
  pDevice->stDownloadRecord.SetDownloadTime(*start, *end);
  if (!m_downloads.Download(pDevice->dwDVIPID)) {
    ShowBalloon(IDC_DOWNLOAD, IDS_HINT_DOWNLOADBEFORE, true);
    VLOG(4, "CDlgDownloadRecord::OnDownload: end } present");
    return;
  }
  // Clears an earlier finished mark, so this download's end is not shown as finished beforehand.
  m_finished.erase(pDevice->dwDVIPID);
  UpdateDownloadProgress();
  ShowBalloon(IDC_DOWNLOAD, IDS_DOWNLOAD_SUCCESS, false);
  VLOG(4, "CDlgDownloadRecord::OnDownload: end } id:%u", unsigned(pDevice->dwDVIPID));
}

bool CDlgDownloadRecord::Confirm(uint32_t dwQuestionId) { return m_fnConfirm(UiText(dwQuestionId)); }

void CDlgDownloadRecord::OnCancelDownload() {
  const int nRow = m_pList->CurrentRow();
  // A camera that is not downloading has nothing to cancel: the same hint as no camera.
  if (nRow < 0 || !m_downloads.IsDownloading(m_ids[size_t(nRow)]))
    return ShowBalloon(IDC_CANCELDOWNLOAD, IDS_SELECT_DOWNLOAD_CAMERA, true);
  const uint32_t dwId = m_ids[size_t(nRow)];
  // The state is checked again after the question, because the download can end while the box is
  // open.
  if (!Confirm(IDS_MSG_STOP)) return;
  if (!m_downloads.IsDownloading(dwId))
    return ShowBalloon(IDC_CANCELDOWNLOAD, IDS_CAMERA_DOWNLOAD_FINISH, true);
  m_downloads.CancelDownload(dwId);
  UpdateDownloadProgress();
  ShowBalloon(IDC_CANCELDOWNLOAD, IDS_STOP_SUCCESS, false);
}

void CDlgDownloadRecord::OnCancelAll() {
  if (!m_downloads.HasDownloading()) return ShowBalloon(IDC_CANCELALL, IDS_NO_DOWNLOAD_CAMERA, true);
  if (!Confirm(IDS_MSG_STOPALL)) return;
  // Checked again after confirmation, for the same reason as a single cancel.
  if (!m_downloads.HasDownloading()) return ShowBalloon(IDC_CANCELALL, IDS_NO_DOWNLOAD_CAMERA, true);
  m_downloads.CancelAllDownload();
  UpdateDownloadProgress();
  ShowBalloon(IDC_CANCELALL, IDS_STOP_SUCCESS, false);
}

void CDlgDownloadRecord::OnSetting() {
  const QString szChosen = m_fnChooseFolder(ToQString(m_config.GetRecordPath()));
  if (szChosen.isEmpty()) return;
  std::u16string szFolder = ToWide(szChosen);
  // Ensures a trailing separator: "C:/rec" becomes "C:/rec/".
  if (szFolder.back() != u'/') szFolder += u'/';
  const bool bStored = m_config.SetRecordPath(szFolder);
  // Without a settings file the folder still holds for this run.
  if (m_config.GetRecordPath() == szFolder) m_downloads.SetRecordFolder(Utf16ToUtf8(szFolder));
  VLOG(3, "CDlgDownloadRecord::OnSetting: folder:%s stored:%d", Utf16ToUtf8(szFolder).c_str(), bStored);
  // A failed save still shows the failure hint, even when the folder was applied for this run.
  if (!bStored) return ShowBalloon(IDC_SETTING, IDS_CTLTIP_SAVETOFAIL, true);
  ShowBalloon(IDC_SETTING, ToQString(szFolder), false);
}

// pData is read as a DeviceInfo only for a finish notification that carries one. Every
// notification rebuilds the rows.
void CDlgDownloadRecord::NotifySink(uint32_t dwNotifyID, void* pData) {
  if (dwNotifyID == DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH && pData != nullptr)
    m_finished.insert(static_cast<DeviceInfo*>(pData)->dwDVIPID);
  UpdateRows();
}
