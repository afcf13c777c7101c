/*
 * Shows a CDeviceListRows in a skinned list control: each change to the rows returns a span, and
 * ShowSpan turns that span's rows into lines that replace the old lines at the same place. Camera
 * notifications drive InsertCam, RemoveCam and UpdateInfo, while selection and language
 * notifications redraw every line. A blink timer flips the phase and redraws only the blinking
 * rows. A single-shot timer turns the title from the search-finished hint back to the list title.
 */
#include "ui/DlgDeviceListBase.h"

#include "device/CameraSelection.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/DlgPassword.h"
#include "ui/UiText.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListCtrl.h"

namespace {
const QColor kTitleColour(250, 250, 250);
constexpr int IDC_LIST = 1001;
constexpr int IDC_TITLE = 1002;
}  // namespace

CDlgDeviceListBase::CDlgDeviceListBase(IDeviceManager& devices, CNotifyManager& notify, bool bShowAddress,
                                       QWidget* pParent)
    : CDlgBasic(pParent, Kind::ChildPane),
      m_devices(devices),
      m_notify(notify),
      m_rows(devices, bShowAddress) {
  SetBackground(BACKGROUND);
  m_pTitle = AddTitle({12, 10, 155, 20}, IDC_TITLE);
  m_pTitle->SetTextColour(kTitleColour);
  m_pList = new CSkinListCtrl(this, IDC_LIST);
  m_pList->setFont(NormalFont());
  m_pList->SetColumns({{COLUMN_WIDTHS[0], Qt::AlignHCenter, IDS_A11Y_COLUMN_NUMBER},
                       {COLUMN_WIDTHS[1], Qt::AlignLeft, IDS_CTLTIP_CAMERA},
                       {COLUMN_WIDTHS[2], Qt::AlignHCenter, IDS_A11Y_COLUMN_RECORDING}},
                      1);
  SkinAccessible::SetAccessibleNameId(*m_pList, IDS_ST_CAMERALIST);
  m_pList->SetRowHeight(ROW_HEIGHT);
  m_pList->SetIconStrip(kStatusPicture, STATUS_FRAMES);
  connect(m_pList, &CSkinListCtrl::ItemDoubleClicked, this, [this](int nRow) { OnItemDoubleClicked(nRow); });

  // Each id registered here is removed again in the destructor.
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  m_blinkTimer.setInterval(BLINK_MS);
  connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
    // Each blink period the phase flips and each blinking row is redrawn as the one-row span {n,
    // 1, 1}; rows with a steady icon are not touched.
    m_bBlinkPhase = !m_bBlinkPhase;
    for (size_t n = 0; n < m_rows.Rows().size(); ++n)
      if (m_rows.Rows()[n].stIcon.nBlinkFrame != 0) ShowSpan({n, 1, 1});
  });
  m_blinkTimer.start();
  // Two seconds after a search finishes, the title shows the list title again.
  m_titleTimer.setSingleShot(true);
  m_titleTimer.setInterval(2000);
  connect(&m_titleTimer, &QTimer::timeout, this, [this] { m_pTitle->SetText(UiText(IDS_ST_CAMERALIST)); });
  m_pTitle->SetText(UiText(IDS_ST_CAMERALIST));
}

CDlgDeviceListBase::~CDlgDeviceListBase() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgDeviceListBase::SetListGeometry(int nX, int nY, int nWidth, int nHeight) {
  m_pList->setGeometry(nX, nY, nWidth, nHeight);
}

bool CDlgDeviceListBase::DoubleClickCamera(uint32_t dwDVIPID) {
  const int nRow = m_rows.RowOf(dwDVIPID);
  if (nRow < 0) return false;
  m_pList->DoubleClickRow(nRow);
  return true;
}

void CDlgDeviceListBase::NotifySink(uint32_t dwNotifyID, void* pData) {
  // pData is read as a camera record only in the camera cases; the other cases do not touch it.
  const auto* pDevice = static_cast<const DeviceInfo*>(pData);
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_MODE_PLAYBACK:
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
      RenewTexts();
      return;
    case DWORD_NOTIFYID_CAMERA_EXIST_ONLINE:
      if (pDevice) ShowSpan(m_rows.InsertCam(*pDevice));
      return;
    case DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE:
      if (pDevice) {
        // RemoveCam's span has nAfter 0, so ShowSpan only drops the lines; the refresh then shows
        // the lowered numbers of the rows below.
        const DeviceRowSpan span = m_rows.RemoveCam(pDevice->dwDVIPID);
        ShowSpan(span);
        if (span.nBefore > 0) RefreshRows(span.nAt);  // the rows after it are numbered again
      }
      return;
    case DWORD_NOTIFYID_CAMERA_LIST_INFO:
      if (pDevice) ShowSpan(m_rows.UpdateInfo(*pDevice));
      return;
    case DWORD_NOTIFYID_SCAN_FINISH:
      m_pTitle->SetText(UiText(IDS_HINT_SCANFINISH));
      m_titleTimer.start();
      return;
    default:  // a selection changed: the selected row is drawn apart
      // The active mark follows the selected camera, which can be on any row, so every line is
      // redrawn.
      RefreshRows(0);
      return;
  }
}

void CDlgDeviceListBase::RenewTexts() {
  // While the title timer runs the search-finished hint stays up; the timer's handler restores the
  // title later.
  if (!m_titleTimer.isActive()) m_pTitle->SetText(UiText(IDS_ST_CAMERALIST));
  RefreshRows(0);
}

DeviceInfo* CDlgDeviceListBase::DeviceOfRow(int nRow) const {
  if (nRow < 0 || size_t(nRow) >= m_rows.Rows().size()) return nullptr;
  const DeviceListRow& row = m_rows.Rows()[size_t(nRow)];
  DeviceInfo* pDevice = CameraKey{row.dwDVIPID, row.enCameraType == CHILD}.Find(m_devices);
  if (pDevice == nullptr)
    VLOG(1, "CDlgDeviceListBase::DeviceOfRow: no record for row %d id:%u", nRow, unsigned(row.dwDVIPID));
  return pDevice;
}

DeviceInfo* CDlgDeviceListBase::ConfirmPassword(DeviceInfo& device) {
  if (!NeedsPassword(m_devices, device)) return &device;
  // The key is taken before exec() because the reference may no longer name a live record when the
  // dialog closes.
  const CameraKey camera = CameraKey::Of(device);
  CDlgPassword dlg(m_devices, device, this);
  if (dlg.exec() == QDialog::Accepted) return camera.Find(m_devices);
  VLOG(4, "dlg.DoModal() != IDOK");
  return nullptr;
}

void CDlgDeviceListBase::Rebuild(DeviceSortKey enKey, bool bAscending) {
  m_rows.Rebuild(enKey, bAscending);
  const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
  std::vector<SkinListRow> lines;
  lines.reserve(m_rows.Rows().size());
  for (const DeviceListRow& row : m_rows.Rows()) lines.push_back(LineOf(row, pSelected));
  m_pList->SetRows(std::move(lines));
}

void CDlgDeviceListBase::ShowSpan(const DeviceRowSpan& span) {
  const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
  std::vector<SkinListRow> lines;
  lines.reserve(span.nAfter);
  // An empty span, as UpdateInfo returns for unchanged rows, builds no lines and replaces none.
  for (size_t n = span.nAt; n < span.nAt + span.nAfter; ++n)
    lines.push_back(LineOf(m_rows.Rows()[n], pSelected));
  m_pList->ReplaceRows(int(span.nAt), int(span.nBefore), std::move(lines));
}

void CDlgDeviceListBase::RefreshRows(size_t nFrom) {
  // An nFrom past the end gives a count of 0; an equal count before and after redraws the rows in
  // place.
  const size_t nCount = m_rows.Rows().size() - std::min(nFrom, m_rows.Rows().size());
  ShowSpan({nFrom, nCount, nCount});
}

SkinListRow CDlgDeviceListBase::LineOf(const DeviceListRow& row, const DeviceInfo* pSelected) const {
  const RecordingIcon& icon = row.stIcon;
  SkinListRow line;
  line.nLevel = row.enCameraType == CHILD ? 1 : 0;
  line.bActive = pSelected != nullptr && pSelected->dwDVIPID == row.dwDVIPID;
  line.cells.resize(3);
  line.cells[0].szText = ToQString(row.szNumber);
  line.cells[1].szText = ToQString(row.szName);
  if (row.bDuplicateAddress) line.cells[1].colour = kDuplicateColour;
  if (icon.nFrame != 0) {
    // With the phase on, a blinking icon shows its blink frame, so SD recording alternates
    // FRAME_SD and FRAME_SD_BLINK each period. A steady icon always shows nFrame, and recorder
    // rows get neither a frame nor a tooltip.
    line.cells[2].nIconFrame = m_bBlinkPhase && icon.nBlinkFrame ? icon.nBlinkFrame : icon.nFrame;
    line.cells[2].szTip = UiText(icon.uTipId);
  }
  return line;
}
