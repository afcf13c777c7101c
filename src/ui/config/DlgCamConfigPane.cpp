/*
 * Builds the configuration window from the kPages table, one tab button and one hidden page per
 * entry, beside the camera list, and shows at most one page for the selected camera. Notifications
 * drive it: a selection recomputes the current page and reruns ShowPages, cancelling a selection
 * hides every page and stops its wait, and a language change renews all captions. ShowPages and
 * HidePages start or stop each page's wait, so only the visible page polls the camera.
 */
#include "ui/config/DlgCamConfigPane.h"

#include <algorithm>

#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"
#include "ui/config/DlgConfigCamList.h"
#include "ui/config/DlgConfigSystem.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinLabel.h"

namespace {
constexpr const char* TAB_SELECTED = "PictureSkin\\Btn_Tab_Config_Select.jpg";
constexpr const char* TAB_UNSELECTED = "PictureSkin\\Btn_Tab_Config_Unselect.jpg";
constexpr QSize WINDOW_SIZE(666, 616);
constexpr int TAB_X = 229, TAB_Y = 38, TAB_WIDTH = 100, TAB_HEIGHT = 26;
constexpr int IDC_TITLE = 1000;

// The pages of this version, in tab order: adding a page is adding its line.
struct PageKind {
  ConfigPage enPage;
  int nTabId;
  uint32_t dwTabTextId;
  CDlgConfigPage* (*fnCreate)(QWidget* pParent, const ConfigPageParts& parts);
};
constexpr PageKind kPages[] = {
    {CONFIG_PAGE_SYSTEM, 1052, IDS_CTL_PAGE2,
     [](QWidget* pParent, const ConfigPageParts& parts) -> CDlgConfigPage* {
       return new CDlgConfigSystem(pParent, parts.devices, parts.loop, parts.engCmd, parts.pDownloads);
     }},
};
}  // namespace

CDlgCamConfigPane::CDlgCamConfigPane(QWidget* pParent, const ConfigPageParts& parts)
    : CDlgBasic(pParent, Kind::Dialog), m_notify(parts.notify), m_devices(parts.devices) {
  CreateControls(parts);
  RenewTexts();
  // The same kNotifyIds list is removed in the destructor, so every registration has a matching
  // removal.
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // With no selected camera the opening page is chosen as for a SINGLE camera.
  m_enPage = ConfigOpeningPage(pDevice != nullptr ? pDevice->enCameraType : SINGLE);
  ShowPages();
}

CDlgCamConfigPane::~CDlgCamConfigPane() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgCamConfigPane::CreateControls(const ConfigPageParts& parts) {
  // The fixed size applies only when the background picture could not be set.
  if (!SetBackground(BACKGROUND)) setFixedSize(WINDOW_SIZE);
  AddTitle({6, 9, 300, 20}, IDC_TITLE);
  auto* pClose = new CSkinButton(this, IDC_CLOSE);
  pClose->SetImage("PictureSkin\\Btn_Close.jpg", 3, 0);
  pClose->move(width() - pClose->width() - 5, 4);
  connect(pClose, &QAbstractButton::clicked, this, &CDlgCamConfigPane::reject);
  m_pCameraList = new CDlgConfigCamList(parts.devices, parts.notify, this);
  m_pCameraList->move(CAMERA_LIST_AT);
  // Tabs are laid out left to right in table order, each TAB_WIDTH wide: the first at x 229, a
  // second would start at 329.
  int nTabX = TAB_X;
  for (const PageKind& kind : kPages) {
    auto* pTab = new CSkinButton(this, kind.nTabId);
    pTab->setGeometry(nTabX, TAB_Y, TAB_WIDTH, TAB_HEIGHT);
    nTabX += TAB_WIDTH;
    CDlgConfigPage* pPage = kind.fnCreate(this, parts);
    pPage->move(PAGE_AT);
    pPage->hide();
    connect(pTab, &QAbstractButton::clicked, this, [this, enPage = kind.enPage] { OnTab(enPage); });
    m_slots.push_back({kind.enPage, pTab, pPage});
  }
}

void CDlgCamConfigPane::RenewTexts() {
  setWindowTitle(UiText(IDS_CONFIG));
  if (auto* pTitle = static_cast<CSkinLabel*>(GetDlgItem(this, IDC_TITLE)))
    pTitle->SetText(GetText(IDS_CONFIG));
  static_cast<CSkinButton*>(GetDlgItem(this, IDC_CLOSE))->SetTooltip(UiText(IDS_CTLTIP_CLOSE));
  for (size_t n = 0; n < m_slots.size(); ++n) {
    // m_slots was filled in kPages order, so index n in both names the same page.
    m_slots[n].pTab->SetCaption(GetText(kPages[n].dwTabTextId));
    m_slots[n].pPage->RenewTexts();
  }
}

CDlgConfigPage* CDlgCamConfigPane::Page(ConfigPage enPage) const {
  const auto it =
      std::find_if(m_slots.begin(), m_slots.end(), [&](const PageSlot& s) { return s.enPage == enPage; });
  return it != m_slots.end() ? it->pPage : nullptr;
}

CSkinButton* CDlgCamConfigPane::Tab(ConfigPage enPage) const {
  const auto it =
      std::find_if(m_slots.begin(), m_slots.end(), [&](const PageSlot& s) { return s.enPage == enPage; });
  return it != m_slots.end() ? it->pTab : nullptr;
}

void CDlgCamConfigPane::OnTab(ConfigPage enPage) {
  if (enPage == m_enPage) return;
  m_enPage = enPage;
  ShowPages();
}

void CDlgCamConfigPane::ShowPages() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // Without a camera dwKind is 0 and bShown below stays false, so every page is hidden and its
  // wait stopped.
  const uint32_t dwKind = pDevice != nullptr ? static_cast<uint32_t>(pDevice->enCameraType) : 0;
  // A page this version does not have yet gives way to the first one it has.
  if (Page(m_enPage) == nullptr && !m_slots.empty()) m_enPage = m_slots.front().enPage;
  for (const PageSlot& slot : m_slots) {
    const bool bCurrent = slot.enPage == m_enPage;
    slot.pTab->setVisible(IsConfigTabShown(dwKind, slot.enPage));
    slot.pTab->SetImage(bCurrent ? TAB_SELECTED : TAB_UNSELECTED, 3, 1);
    slot.pTab->SetTab(bCurrent);
    // A page shows only when a camera is selected, it is the current page and the camera's kind
    // allows it; showing restarts its wait, so reselecting a camera refills the page.
    const bool bShown = pDevice != nullptr && bCurrent && IsConfigPageShown(dwKind, slot.enPage);
    if (!bShown) {
      // Stopping before hiding keeps a hidden page's timer from polling or showing its failure
      // balloon.
      slot.pPage->StopWait();
      slot.pPage->hide();
      continue;
    }
    slot.pPage->show();
    slot.pPage->StartWait();
  }
}

void CDlgCamConfigPane::HidePages() {
  for (const PageSlot& slot : m_slots) {
    slot.pPage->StopWait();
    slot.pPage->hide();
  }
}

void CDlgCamConfigPane::NotifySink(uint32_t dwNotifyID, void*) {
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_CAMERA_SELECT_REALTIME:
      if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice()) {
        VLOG(4, "CDlgCamConfigPane: camera %u selected", unsigned(pDevice->dwDVIPID));
        // The page may change with the camera's kind; ShowPages then falls back to the first
        // existing page if the result has no slot.
        m_enPage = ConfigPageAfterSelect(pDevice->enCameraType, m_enPage);
      }
      ShowPages();
      return;
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME:
      // Pages are hidden and stop waiting, but the tabs and m_enPage stay as they were until the
      // next selection.
      HidePages();
      return;
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
      RenewTexts();
      return;
    default:
      return;
  }
}
