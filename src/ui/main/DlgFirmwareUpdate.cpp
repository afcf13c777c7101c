/*
 * Builds the firmware-update dialog's controls and relays between them and a CFirmwareUpdate
 * model. Buttons and list double clicks call the model's move, browse and update methods. The
 * model answers through the observer set in the constructor, naming what changed: one row of the
 * update list, the controls' enabled state with the path and version, or both lists. The dialog
 * never edits its lists itself; it only redraws what the model holds. The observer is removed in
 * the destructor, and closing is refused while the model reports it is not idle.
 */
#include "ui/main/DlgFirmwareUpdate.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/DlgPassword.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/DlgMessageBox.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListCtrl.h"

namespace {
// All buttons of kButtons share this picture; only their place and caption differ.
constexpr const char* BUTTON_PICTURE = "PictureSkin\\Btn_Apply_Gray.jpg";
// LIST_WIDTH is also the width of each list's single column, so that column fills its list.
constexpr int LIST_WIDTH = 193, LIST_HEIGHT = 146, ROW_HEIGHT = 17;
// Passed to FrameControlsWithImage when the frame picture is painted around both lists.
constexpr int LIST_FRAME_MARGIN = 2;
constexpr int LEFT_BUTTON_X = 18, RIGHT_BUTTON_X = 119;

// With an empty szCaption the button shows the text of dwTextId; otherwise it shows the symbol,
// and dwTextId becomes its accessible name and tooltip.
struct ButtonPlace {
  int nId;
  QPoint at;
  const char* szCaption;  // language text when empty
  uint32_t dwTextId;      // the caption, or the name read out for a symbol caption
};
// Button() looks a button up by its id, so every id that is connected, put in the tab order or
// listed in kIdleOnly needs an entry here.
constexpr ButtonPlace kButtons[] = {
    {CDlgFirmwareUpdate::IDC_BROWSE, {127, 58}, "", IDS_CTL_BROWSE},
    {CDlgFirmwareUpdate::IDC_MOVE_ONE, {LEFT_BUTTON_X, 284}, ">", IDS_A11Y_FIRMWARE_MOVE_ONE},
    {CDlgFirmwareUpdate::IDC_MOVE_ALL, {RIGHT_BUTTON_X, 284}, ">>", IDS_A11Y_FIRMWARE_MOVE_ALL},
    {CDlgFirmwareUpdate::IDC_MOVE_BACK_ONE, {LEFT_BUTTON_X, 314}, "<", IDS_A11Y_FIRMWARE_MOVE_BACK_ONE},
    {CDlgFirmwareUpdate::IDC_MOVE_BACK_ALL, {RIGHT_BUTTON_X, 314}, "<<", IDS_A11Y_FIRMWARE_MOVE_BACK_ALL},
    {CDlgFirmwareUpdate::IDC_UPDATE, {LEFT_BUTTON_X, 532}, "", IDS_CTL_UPDATEFIRM},
    {CDlgFirmwareUpdate::IDC_EXIT, {RIGHT_BUTTON_X, 532}, "", IDS_CTL_CLOSE},
};
// Usable only while no update runs.
constexpr int kIdleOnly[] = {CDlgFirmwareUpdate::IDC_BROWSE,        CDlgFirmwareUpdate::IDC_MOVE_ONE,
                             CDlgFirmwareUpdate::IDC_MOVE_ALL,      CDlgFirmwareUpdate::IDC_MOVE_BACK_ONE,
                             CDlgFirmwareUpdate::IDC_MOVE_BACK_ALL, CDlgFirmwareUpdate::IDC_UPDATE,
                             CDlgFirmwareUpdate::IDC_EXIT};

// Each task becomes a one-cell row that holds only its szRow text, since the lists have one
// column.
SkinListRow RowOf(const UpdateTask& task) {
  SkinListRow row;
  row.cells.push_back({ToQString(task.szRow), QColor(), -1, QString()});
  return row;
}

// Rows keep the order of the tasks, so row n of a list stands for task n of the model's vector;
// OnMoveOne, OnMoveBackOne and ShowRow rely on this.
std::vector<SkinListRow> RowsOf(const std::vector<UpdateTask>& tasks) {
  std::vector<SkinListRow> rows;
  rows.reserve(tasks.size());
  for (const UpdateTask& task : tasks) rows.push_back(RowOf(task));
  return rows;
}
}  // namespace

// Controls are created before the observer is set, because its callbacks touch the lists and
// labels. The observer is set before Open, so any change Open reports reaches the dialog.
// ShowControls then shows the model's state even when no change was reported.
CDlgFirmwareUpdate::CDlgFirmwareUpdate(QWidget* pParent, CFirmwareUpdate& model, IDeviceManager& devices)
    : CDlgBasic(pParent, Kind::Dialog), m_model(model), m_devices(devices) {
  CreateControls();
  m_model.SetObserver(
      [this](UpdateChange enChange, const UpdateTask* pTask) { OnModelChanged(enChange, pTask); });
  m_model.Open();
  ShowControls();
}

// The model outlives the dialog, so the observer is cleared here; otherwise a later change would
// call a lambda that still holds this destroyed dialog.
CDlgFirmwareUpdate::~CDlgFirmwareUpdate() { m_model.SetObserver({}); }

void CDlgFirmwareUpdate::CreateControls() {
  SetBackground(BACKGROUND);
  setWindowTitle(UiText(IDS_ST_UPDATETITLE));
  AddTitle({6, 9, 170, 20}, IDC_TITLE)->SetText(GetText(IDS_ST_UPDATETITLE));
  auto* pClose = new CSkinButton(this, IDC_CLOSE);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  // Puts the close box 5 px from the right edge, whatever width its picture gives it.
  pClose->move(width() - pClose->width() - 5, 4);
  // Goes through reject, so the close box is refused while an update runs.
  connect(pClose, &QAbstractButton::clicked, this, &CDlgFirmwareUpdate::reject);

  CSkinLabel* pPathLabel = MakeLabel(*this, {10, 38, 197, 18});
  pPathLabel->SetText(GetText(IDS_ST_IMAGEFILEPATH));
  m_pPath = new CSkinEdit(this, IDC_PATH);
  m_pPath->setGeometry(12, 61, 108, 20);
  // The path changes only through Browse: OnBrowse sets it in the model, and ShowControls writes
  // it back here.
  m_pPath->setReadOnly(true);
  pPathLabel->SetBuddy(m_pPath);
  m_pVersion = MakeLabel(*this, {10, 88, 197, 18});
  SetDlgCtrlID(m_pVersion, IDC_VERSION);

  // Each list has its label at nY and sits 20 px below it; the label is the list's buddy.
  const auto makeList = [this](int nId, int nLabelId, int nY, uint32_t dwLabelTextId) {
    CSkinLabel* pLabel = MakeLabel(*this, {10, nY, 197, 18});
    SetDlgCtrlID(pLabel, nLabelId);
    pLabel->SetText(GetText(dwLabelTextId));
    auto* pList = new CSkinListCtrl(this, nId);
    pList->setFont(NormalFont());
    pList->setGeometry(12, nY + 20, LIST_WIDTH, LIST_HEIGHT);
    pList->SetColumns({{LIST_WIDTH, Qt::AlignLeft, IDS_CTLTIP_CAMERA}}, 0);
    pList->SetRowHeight(ROW_HEIGHT);
    pLabel->SetBuddy(pList);
    return pList;
  };
  m_pUnselected = makeList(IDC_UNSELECTED, IDC_UNSELECTED_LABEL, 110, IDS_ST_NOTUPDATE);
  m_pToUpdate = makeList(IDC_TO_UPDATE, IDC_TO_UPDATE_LABEL, 346, IDS_ST_TOUPDATE);

  for (const ButtonPlace& place : kButtons) {
    auto* pButton = new CSkinButton(this, place.nId);
    pButton->SetImage(BUTTON_PICTURE, 3, 1);
    pButton->move(place.at);
    // An empty caption means a text button; the arrow symbols get a spoken name and tooltip
    // instead.
    if (*place.szCaption == '\0') {
      pButton->SetCaption(GetText(place.dwTextId));
    } else {
      pButton->SetCaption(QString::fromLatin1(place.szCaption));
      pButton->setAccessibleName(UiText(place.dwTextId));
      pButton->SetTooltip(UiText(place.dwTextId));
    }
  }
  connect(&Button(IDC_BROWSE), &QAbstractButton::clicked, this, [this] { OnBrowse(); });
  connect(&Button(IDC_MOVE_ONE), &QAbstractButton::clicked, this, [this] { OnMoveOne(); });
  connect(&Button(IDC_MOVE_ALL), &QAbstractButton::clicked, this, [this] { OnMoveAll(); });
  connect(&Button(IDC_MOVE_BACK_ONE), &QAbstractButton::clicked, this, [this] { OnMoveBackOne(); });
  connect(&Button(IDC_MOVE_BACK_ALL), &QAbstractButton::clicked, this, [this] { OnMoveBackAll(); });
  connect(&Button(IDC_UPDATE), &QAbstractButton::clicked, this, [this] { OnUpdate(); });
  connect(&Button(IDC_EXIT), &QAbstractButton::clicked, this, [this] { reject(); });
  // A double click moves the current row, just as the single move buttons do.
  connect(m_pUnselected, &CSkinListCtrl::ItemDoubleClicked, this, [this] { OnMoveOne(); });
  connect(m_pToUpdate, &CSkinListCtrl::ItemDoubleClicked, this, [this] { OnMoveBackOne(); });
  // Tab goes down the dialog as it reads. Enter presses no button of its own: an update starts only
  // when Update itself is pressed.
  QWidget* const order[] = {&Button(IDC_BROWSE),
                            m_pUnselected,
                            &Button(IDC_MOVE_ONE),
                            &Button(IDC_MOVE_ALL),
                            &Button(IDC_MOVE_BACK_ONE),
                            &Button(IDC_MOVE_BACK_ALL),
                            m_pToUpdate,
                            &Button(IDC_UPDATE),
                            &Button(IDC_EXIT),
                            pClose};
  // Links neighbours pairwise: the 10 widgets give 9 setTabOrder calls, from Browse through to the
  // close box.
  for (size_t n = 1; n < std::size(order); ++n) setTabOrder(order[n - 1], order[n]);
  SetFirstFocus(&Button(IDC_BROWSE));
}

// Finds the child with this control id and casts it to a skin button.
CSkinButton& CDlgFirmwareUpdate::Button(int nId) { return *static_cast<CSkinButton*>(GetDlgItem(this, nId)); }

// Draws the frame picture around both lists, LIST_FRAME_MARGIN px outside each.
void CDlgFirmwareUpdate::PaintOverBackground(QPainter& painter) {
  FrameControlsWithImage(painter, EditUpdateCamListFrame(), {IDC_UNSELECTED, IDC_TO_UPDATE},
                         LIST_FRAME_MARGIN);
}

// An empty result means no file was chosen, and the model keeps its path. The chosen path is
// stored in the file system's local encoding.
void CDlgFirmwareUpdate::OnBrowse() {
  const QString szPath = m_fnChooseImage ? m_fnChooseImage() : DefaultChooseImage();
  if (!szPath.isEmpty()) m_model.SetImagePath(QFile::encodeName(szPath).toStdString());
}

QString CDlgFirmwareUpdate::DefaultChooseImage() {
  // The file dialog opens in the folder of the current image path.
  const QString szFolder = QFileInfo(QFile::decodeName(m_model.ImagePath().c_str())).path();
  return QFileDialog::getOpenFileName(this, UiText(IDS_ST_UPDATETITLE), szFolder,
                                      UiText(IDS_FIRMWARE_IMAGE_FILTER) + " (*.img)");
}

// True only when the password dialog is accepted; the model calls this for each camera it asks
// about.
bool CDlgFirmwareUpdate::ConfirmPassword(const DeviceInfo& device) {
  CDlgPassword dialog(m_devices, device, this);
  return dialog.exec() == QDialog::Accepted;
}

// Nothing happens with no current row. A Downloading result from the model shows a balloon at the
// > button.
void CDlgFirmwareUpdate::OnMoveOne() {
  const auto fnConfirm = [this](const DeviceInfo& device) { return ConfirmPassword(device); };
  const int nRow = m_pUnselected->CurrentRow();
  if (nRow < 0) return;
  if (m_model.MoveToUpdate(size_t(nRow), fnConfirm) == MoveResult::Downloading)
    ShowBalloon(IDC_MOVE_ONE, IDS_STOPDOWNLOAD_UPDATE, true);
}

// The model returns a list of camera names; each one gets its own message, and an empty list shows
// none.
void CDlgFirmwareUpdate::OnMoveAll() {
  const auto fnConfirm = [this](const DeviceInfo& device) { return ConfirmPassword(device); };
  for (const std::u16string& szName : m_model.MoveAllToUpdate(fnConfirm)) {
    const std::u16string szText = FormatText(IDS_STOPDOWNLOAD_UPDATE_ONE, szName);
    if (m_fnShowMessage)
      m_fnShowMessage(szText);
    else
      CDlgMessageBox::Show(this, ToQString(szText));
  }
}

// With no current row in the update list nothing moves.
void CDlgFirmwareUpdate::OnMoveBackOne() {
  const int nRow = m_pToUpdate->CurrentRow();
  if (nRow >= 0) m_model.MoveBack(size_t(nRow));
}

void CDlgFirmwareUpdate::OnMoveBackAll() { m_model.MoveAllBack(); }

void CDlgFirmwareUpdate::OnUpdate() { m_model.Update(); }

// While the model is busy, Exit, the close box and Escape only log, and the dialog stays open.
void CDlgFirmwareUpdate::reject() {
  if (!m_model.IsIdle()) {
    VLOG(3, "CDlgUpdateCam::OnCancel: an update runs");
    return;
  }
  CDlgBasic::reject();
}

// The window's own close request is ignored while an update runs, just as reject is.
void CDlgFirmwareUpdate::closeEvent(QCloseEvent* pEvent) {
  if (!m_model.IsIdle()) return pEvent->ignore();
  CDlgBasic::closeEvent(pEvent);
}

// Row repaints a single row, Controls the buttons and path, and Lists both lists entirely.
void CDlgFirmwareUpdate::OnModelChanged(UpdateChange enChange, const UpdateTask* pTask) {
  switch (enChange) {
    case UpdateChange::Row:
      if (pTask != nullptr) ShowRow(*pTask);
      break;
    case UpdateChange::Controls:
      ShowControls();
      break;
    case UpdateChange::Lists:
      FillLists();
      break;
  }
}

// Both lists are rebuilt from the model, so any selection in them is not kept.
void CDlgFirmwareUpdate::FillLists() {
  m_pUnselected->SetRows(RowsOf(m_model.Unselected()));
  m_pToUpdate->SetRows(RowsOf(m_model.ToUpdate()));
}

// A row of the update list changes in place.
void CDlgFirmwareUpdate::ShowRow(const UpdateTask& task) {
  // The task is matched by address, not by value, so a task that is not in ToUpdate changes no
  // row.
  const std::vector<UpdateTask>& tasks = m_model.ToUpdate();
  for (size_t n = 0; n < tasks.size(); ++n)
    if (&tasks[n] == &task) m_pToUpdate->ReplaceRows(int(n), 1, {RowOf(task)});
}

// Every button of kIdleOnly follows the model's idle state. An empty path clears the version
// label; a path with no version found shows the not-found text; otherwise the version follows its
// caption.
void CDlgFirmwareUpdate::ShowControls() {
  const bool bIdle = m_model.IsIdle();
  for (int nId : kIdleOnly) Button(nId).setEnabled(bIdle);
  const std::string& szPath = m_model.ImagePath();
  m_pPath->setText(QFile::decodeName(szPath.c_str()));
  if (szPath.empty())
    m_pVersion->SetText(QString());
  else if (m_model.ImageVersion().empty())
    m_pVersion->SetText(GetText(IDS_ST_NOTFINDVERSIONINDIR));
  else
    m_pVersion->SetText(UiText(IDS_ST_VERSIONINDIR) + QString::fromStdString(m_model.ImageVersion()));
}
