/*
 * The live-view list: three buttons sort by address, sort by name and start a new search. A double
 * click confirms the password and selects the camera for live view on the main stream. A right
 * click on the selected camera's row opens a menu that switches between main and sub stream. A
 * timer checks duplicate addresses again and redraws all rows only when a mark changed.
 */
#include "ui/DlgRealplayCamList.h"

#include <QMenu>

#include "device/CameraSelection.h"
#include "device/CameraTypes.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListCtrl.h"

namespace {
constexpr int IDC_SORT_IP = 1010, IDC_SORT_NAME = 1011, IDC_SEARCH = 1012;

CSkinButton* MakeButton(QWidget* pParent, int nId, int nX, const char* pszPicture) {
  auto* pButton = new CSkinButton(pParent, nId);
  pButton->SetImage(pszPicture, 3, 0);
  pButton->move(nX, 4);
  return pButton;
}
}  // namespace

CDlgRealplayCamList::CDlgRealplayCamList(IDeviceManager& devices, CNotifyManager& notify, QWidget* pParent)
    : CDlgDeviceListBase(devices, notify, false, pParent) {
  m_pSortAddress = MakeButton(this, IDC_SORT_IP, 170, "PictureSkin\\Btn_SortIP.jpg");
  m_pSortName = MakeButton(this, IDC_SORT_NAME, 205, "PictureSkin\\Btn_SortCamera.jpg");
  m_pSearch = MakeButton(this, IDC_SEARCH, 240, "PictureSkin\\Btn_ReSearchCam.jpg");
  connect(m_pSortAddress, &CSkinButton::clicked, this, &CDlgRealplayCamList::SortByAddress);
  connect(m_pSortName, &CSkinButton::clicked, this, &CDlgRealplayCamList::SortByName);
  connect(m_pSearch, &CSkinButton::clicked, this, &CDlgRealplayCamList::SearchAgain);
  SetListGeometry(1, 35, 275, 424);
  m_pStreamMenu = new QMenu(this);
  // The order of the actions fixes the indexes through which RenewTexts sets their texts: 0 main,
  // 1 sub.
  m_pStreamMenu->addAction(QString())->setData(MENU_MAIN_STREAM);
  m_pStreamMenu->addAction(QString())->setData(MENU_SUB_STREAM);
  connect(m_pStreamMenu, &QMenu::triggered, this,
          [this](QAction* pAction) { ChooseStream(pAction->data().toInt()); });
  connect(m_pList, &CSkinListCtrl::ItemRightClicked, this, &CDlgRealplayCamList::OnItemRightClicked);
  connect(&m_duplicateTimer, &QTimer::timeout, this, &CDlgRealplayCamList::CheckDuplicateAddresses);
  m_duplicateTimer.start(DUPLICATE_CHECK_MS);
  RenewTexts();
  // The first build is ascending by the current key.
  Rebuild(m_enSortKey, true);
}

void CDlgRealplayCamList::RenewTexts() {
  CDlgDeviceListBase::RenewTexts();
  m_pSortAddress->SetTooltip(UiText(IDS_SHOWIPSORT));
  m_pSortName->SetTooltip(UiText(IDS_CTLTIP_NAMESORT));
  m_pSearch->SetTooltip(UiText(IDS_CTLTIP_SEARCH));
  m_pStreamMenu->actions()[0]->setText(UiText(IDS_MAIN_STREAM));
  m_pStreamMenu->actions()[1]->setText(UiText(IDS_SUB_STREAM));
}

void CDlgRealplayCamList::Sort(DeviceSortKey enKey) {
  m_enSortKey = enKey;
  // The direction flips on each click, also when the key changes, so a click on the other button
  // can give descending order.
  m_bAscending = !m_bAscending;
  Rebuild(m_enSortKey, m_bAscending);
}

void CDlgRealplayCamList::SearchAgain() {
  m_devices.ReSearchDevices();
  // This hint stays until the scan-finished notification replaces it.
  m_pTitle->SetText(UiText(IDS_HINT_BEGINSCAN));
}

void CDlgRealplayCamList::CheckDuplicateAddresses() {
  if (m_rows.MarkDuplicateAddresses()) RefreshRows(0);
}

void CDlgRealplayCamList::OnItemDoubleClicked(int nRow) {
  if (nRow < 0) return;
  DeviceInfo* pDevice = DeviceOfRow(nRow);
  if (pDevice == nullptr) return;
  VLOG(4, "CDlgRealplayCamList::OnItemDoubleClicked: beg { row:%d, id:%u", nRow, unsigned(pDevice->dwDVIPID));
  // A double click on the camera already selected does nothing: no password prompt and no stream
  // notification.
  if (m_devices.GetSelectedDevice() == pDevice) return;
  pDevice = ConfirmPassword(*pDevice);
  if (pDevice == nullptr) return;
  // A new selection always starts on the main stream, and this notification goes out before
  // SelectCamera.
  std::string szStream = "main.";
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
  SelectCamera(m_devices, *pDevice, PT_REALTIME);
  VLOG(4, "CDlgRealplayCamList::OnItemDoubleClicked: end }");
}

QMenu* CDlgRealplayCamList::StreamMenuFor(int nRow) {
  if (nRow < 0 || size_t(nRow) >= m_rows.Rows().size()) return nullptr;
  const DeviceInfo* pSelected = m_devices.GetSelectedDevice();
  // Only the selected camera's row offers the stream menu; other rows give null, and no menu
  // opens.
  if (pSelected == nullptr || pSelected->dwDVIPID != m_rows.Rows()[size_t(nRow)].dwDVIPID) return nullptr;
  return m_pStreamMenu;
}

void CDlgRealplayCamList::OnItemRightClicked(int nRow, QPoint globalPos) {
  if (QMenu* pMenu = StreamMenuFor(nRow)) pMenu->popup(globalPos);
}

void CDlgRealplayCamList::ChooseStream(int nMenuItem) {
  // Any item other than the sub stream picks the main stream, and the video restarts only when a
  // camera is selected.
  std::string szStream = nMenuItem == MENU_SUB_STREAM ? "sub." : "main.";
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
  if (m_devices.GetSelectedDevice() != nullptr) m_devices.RestartVideo(0);
}
