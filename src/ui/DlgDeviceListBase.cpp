#include "ui/DlgDeviceListBase.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

#include "device/CameraSelection.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/DlgPassword.h"
#include "ui/UiText.h"

namespace {
const QColor kTextColour(214, 220, 236);
const QColor kSelectedColour(255, 210, 80);
const QColor kDuplicateColour(255, 0, 0);

// One frame of the recording-state picture: a dot in the frame's colour with its letter.
QIcon DrawStatusIcon(int nFrame) {
  struct Look {
    QColor colour;
    const char* pszLetter;
  };
  static const Look looks[] = {
      {QColor(140, 150, 170), ""},   {QColor(140, 150, 170), ""},   {QColor(140, 150, 170), ""},
      {QColor(140, 150, 170), "C"},  {QColor(120, 120, 120), "SD"}, {QColor(40, 200, 90), "SD"},
      {QColor(20, 90, 40), "SD"},    {QColor(60, 140, 255), "N"},   {QColor(20, 50, 110), "N"},
  };
  const Look& look = looks[std::clamp(nFrame, 0, int(std::size(looks)) - 1)];
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(look.colour);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(1, 1, 12, 12);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(7);
  painter.setFont(font);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QString::fromLatin1(look.pszLetter));
  return QIcon(pixmap);
}

const QIcon& StatusIcon(int nFrame) {
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> drawn;
    for (int n = 0; n < 9; ++n) drawn.push_back(DrawStatusIcon(n));
    return drawn;
  }();
  return icons[size_t(std::clamp(nFrame, 0, 8))];
}
}  // namespace

CDlgDeviceListBase::CDlgDeviceListBase(IDeviceManager& devices, CNotifyManager& notify, bool bShowAddress,
                                       QWidget* pParent)
    : QWidget(pParent), m_devices(devices), m_notify(notify), m_rows(devices, bShowAddress) {
  m_pTitle = new QLabel(this);
  m_pTitle->setGeometry(12, 10, 155, 20);
  m_pTitle->setStyleSheet(QStringLiteral("color: rgb(250,250,250);"));
  m_pTable = new QTableWidget(0, 3, this);
  m_pTable->horizontalHeader()->hide();
  m_pTable->verticalHeader()->hide();
  m_pTable->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
  m_pTable->verticalHeader()->setMinimumSectionSize(ROW_HEIGHT);
  for (int n = 0; n < 3; ++n) m_pTable->setColumnWidth(n, COLUMN_WIDTHS[n]);
  m_pTable->setShowGrid(false);
  m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTable->setWordWrap(false);
  m_pTable->setTextElideMode(Qt::ElideRight);
  m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pTable->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(28,34,48); border: none; }"));
  connect(m_pTable, &QTableWidget::cellDoubleClicked, this, [this](int nRow, int) { OnItemDoubleClicked(nRow); });

  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  m_blinkTimer.setInterval(BLINK_MS);
  connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
    m_bBlinkPhase = !m_bBlinkPhase;
    ShowIcons();
  });
  m_blinkTimer.start();
  m_titleTimer.setSingleShot(true);
  m_titleTimer.setInterval(2000);
  connect(&m_titleTimer, &QTimer::timeout, this, [this] { m_pTitle->setText(UiText(IDS_ST_CAMERALIST)); });
  m_pTitle->setText(UiText(IDS_ST_CAMERALIST));
}

CDlgDeviceListBase::~CDlgDeviceListBase() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgDeviceListBase::SetListGeometry(int nX, int nY, int nWidth, int nHeight) {
  m_pTable->setGeometry(nX, nY, nWidth, nHeight);
}

void CDlgDeviceListBase::NotifySink(uint32_t dwNotifyID, void* pData) {
  const auto* pDevice = static_cast<const DeviceInfo*>(pData);
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_MODE_PLAYBACK:
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
      RenewTexts();
      return;
    case DWORD_NOTIFYID_CAMERA_EXIST_ONLINE:
      if (pDevice) m_rows.InsertCam(*pDevice);
      break;
    case DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE:
      if (pDevice) m_rows.RemoveCam(pDevice->dwDVIPID);
      break;
    case DWORD_NOTIFYID_CAMERA_LIST_INFO:
      if (pDevice) m_rows.UpdateInfo(*pDevice);
      break;
    case DWORD_NOTIFYID_SCAN_FINISH:
      m_pTitle->setText(UiText(IDS_HINT_SCANFINISH));
      m_titleTimer.start();
      return;
    default:  // a selection changed: the selected row is drawn apart
      break;
  }
  ShowRows();
}

void CDlgDeviceListBase::RenewTexts() {
  if (!m_titleTimer.isActive()) m_pTitle->setText(UiText(IDS_ST_CAMERALIST));
  ShowIcons();
}

DeviceInfo* CDlgDeviceListBase::DeviceOfRow(int nRow) const {
  if (nRow < 0 || size_t(nRow) >= m_rows.Rows().size()) return nullptr;
  const DeviceListRow& row = m_rows.Rows()[size_t(nRow)];
  DeviceInfo* pDevice =
      m_devices.GetDevice(row.dwDVIPID, row.enCameraType == CHILD ? CHILD : CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr)
    VLOG(1, "CDlgDeviceListBase::DeviceOfRow: no record for row %d id:%u", nRow, unsigned(row.dwDVIPID));
  return pDevice;
}

bool CDlgDeviceListBase::ConfirmPassword(const DeviceInfo& device) {
  if (!NeedsPassword(m_devices, device)) return true;
  CDlgPassword dlg(m_devices, device, this);
  if (dlg.exec() == QDialog::Accepted) return true;
  VLOG(4, "dlg.DoModal() != IDOK");
  return false;
}

void CDlgDeviceListBase::Rebuild(DeviceSortKey enKey, bool bAscending) {
  m_rows.Rebuild(enKey, bAscending);
  ShowRows();
}

void CDlgDeviceListBase::ShowRows() {
  const std::vector<DeviceListRow>& rows = m_rows.Rows();
  const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
  m_pTable->setRowCount(int(rows.size()));
  for (int n = 0; n < int(rows.size()); ++n) {
    const DeviceListRow& row = rows[size_t(n)];
    const bool bSelected = pSelected != nullptr && pSelected->dwDVIPID == row.dwDVIPID;
    const QColor colour = bSelected ? kSelectedColour : kTextColour;
    auto* pNumber = new QTableWidgetItem(ToQString(row.szNumber));
    pNumber->setTextAlignment(Qt::AlignCenter);
    pNumber->setForeground(colour);
    auto* pName = new QTableWidgetItem(ToQString(row.szName));
    pName->setForeground(row.bDuplicateAddress ? kDuplicateColour : colour);
    pName->setData(Qt::UserRole, QVariant::fromValue(row.dwDVIPID));
    pName->setData(Qt::UserRole + 1, QVariant::fromValue(row.enCameraType));
    m_pTable->setItem(n, 0, pNumber);
    m_pTable->setItem(n, 1, pName);
    m_pTable->setItem(n, 2, new QTableWidgetItem());
  }
  ShowIcons();
}

void CDlgDeviceListBase::ShowIcons() {
  const std::vector<DeviceListRow>& rows = m_rows.Rows();
  for (int n = 0; n < int(rows.size()) && n < m_pTable->rowCount(); ++n) {
    const RecordingIcon& icon = rows[size_t(n)].stIcon;
    QTableWidgetItem* pItem = m_pTable->item(n, 2);
    if (pItem == nullptr) continue;
    if (icon.nFrame == 0) {
      pItem->setIcon(QIcon());
      pItem->setToolTip({});
      continue;
    }
    pItem->setIcon(StatusIcon(m_bBlinkPhase && icon.nBlinkFrame ? icon.nBlinkFrame : icon.nFrame));
    pItem->setToolTip(UiText(icon.uTipId));
  }
}
