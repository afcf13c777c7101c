#include "ui/DlgRealplayCamList.h"

#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

#include "device/CameraSelection.h"
#include "device/CameraTypes.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"

namespace {
QToolButton* MakeButton(QWidget* pParent, int nX, const char* pszGlyph) {
  auto* pButton = new QToolButton(pParent);
  pButton->setGeometry(nX, 4, 30, 26);
  pButton->setText(QString::fromUtf8(pszGlyph));
  return pButton;
}
}  // namespace

CDlgRealplayCamList::CDlgRealplayCamList(IDeviceManager& devices, CNotifyManager& notify, QWidget* pParent)
    : CDlgDeviceListBase(devices, notify, false, pParent) {
  setFixedSize(275, 464);
  m_pSortAddress = MakeButton(this, 170, "IP");
  m_pSortName = MakeButton(this, 205, "A-Z");
  m_pSearch = MakeButton(this, 240, "⟳");
  connect(m_pSortAddress, &QToolButton::clicked, this, &CDlgRealplayCamList::SortByAddress);
  connect(m_pSortName, &QToolButton::clicked, this, &CDlgRealplayCamList::SortByName);
  connect(m_pSearch, &QToolButton::clicked, this, &CDlgRealplayCamList::SearchAgain);
  SetListGeometry(1, 35, 275, 424);
  m_pStreamMenu = new QMenu(this);
  m_pStreamMenu->addAction(QString())->setData(MENU_MAIN_STREAM);
  m_pStreamMenu->addAction(QString())->setData(MENU_SUB_STREAM);
  connect(m_pStreamMenu, &QMenu::triggered, this, [this](QAction* pAction) { ChooseStream(pAction->data().toInt()); });
  m_pTable->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pTable, &QTableWidget::customContextMenuRequested, this, &CDlgRealplayCamList::OnContextMenu);
  connect(&m_duplicateTimer, &QTimer::timeout, this, &CDlgRealplayCamList::CheckDuplicateAddresses);
  m_duplicateTimer.start(DUPLICATE_CHECK_MS);
  RenewTexts();
  Rebuild(m_enSortKey, true);
}

void CDlgRealplayCamList::RenewTexts() {
  CDlgDeviceListBase::RenewTexts();
  m_pSortAddress->setToolTip(UiText(IDS_SHOWIPSORT));
  m_pSortName->setToolTip(UiText(IDS_CTLTIP_NAMESORT));
  m_pSearch->setToolTip(UiText(IDS_CTLTIP_SEARCH));
  m_pStreamMenu->actions()[0]->setText(UiText(IDS_MAIN_STREAM));
  m_pStreamMenu->actions()[1]->setText(UiText(IDS_SUB_STREAM));
}

void CDlgRealplayCamList::Sort(DeviceSortKey enKey) {
  m_enSortKey = enKey;
  m_bAscending = !m_bAscending;
  Rebuild(m_enSortKey, m_bAscending);
}

void CDlgRealplayCamList::SearchAgain() {
  m_devices.ReSearchDevices();
  m_pTitle->setText(UiText(IDS_HINT_BEGINSCAN));
}

void CDlgRealplayCamList::CheckDuplicateAddresses() {
  if (m_rows.MarkDuplicateAddresses()) ShowRows();
}

void CDlgRealplayCamList::OnItemDoubleClicked(int nRow) {
  if (nRow < 0) return;
  DeviceInfo* pDevice = DeviceOfRow(nRow);
  if (pDevice == nullptr) return;
  VLOG(4, "CDlgRealplayCamList::OnItemDoubleClicked: beg { row:%d, id:%u", nRow, unsigned(pDevice->dwDVIPID));
  if (m_devices.GetSelectedDevice() == pDevice) return;
  if (!ConfirmPassword(*pDevice)) return;
  std::string szStream = "main.";
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
  SelectCamera(m_devices, *pDevice, PT_REALTIME);
  VLOG(4, "CDlgRealplayCamList::OnItemDoubleClicked: end }");
}

QMenu* CDlgRealplayCamList::StreamMenuFor(int nRow) {
  if (nRow < 0 || size_t(nRow) >= m_rows.Rows().size()) return nullptr;
  const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
  if (pSelected == nullptr || pSelected->dwDVIPID != m_rows.Rows()[size_t(nRow)].dwDVIPID) return nullptr;
  return m_pStreamMenu;
}

void CDlgRealplayCamList::OnContextMenu(const QPoint& point) {
  if (QMenu* pMenu = StreamMenuFor(m_pTable->rowAt(point.y())))
    pMenu->popup(m_pTable->viewport()->mapToGlobal(point));
}

void CDlgRealplayCamList::ChooseStream(int nMenuItem) {
  std::string szStream = nMenuItem == MENU_SUB_STREAM ? "sub." : "main.";
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
  if (m_devices.GetSelectedDevice() != nullptr) m_devices.RestartVideo(0);
}
