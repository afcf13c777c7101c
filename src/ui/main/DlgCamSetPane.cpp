/*
 * Hosts the PTZ tab button and the PTZ page, and decides which of them show. CamSetVisibility
 * makes that choice from whether the selected camera is watched live, its camera type and the
 * current tab. Mode, selection and language notifications drive updates, and a cancelled selection
 * hides everything without asking the selection. The dialog runner is passed straight to the PTZ
 * page.
 */
#include "ui/main/DlgCamSetPane.h"

#include "device/CameraTypes.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "ui/UiText.h"
#include "ui/main/DlgCamSetPTZ.h"

namespace {
constexpr int PANE_BACKGROUND = 458;
constexpr QSize PANE_SIZE(275, 229);
constexpr int IDC_TAB_PTZ = 1051;
constexpr QRect PTZ_TAB_RECT(4, 4, 88, 26);
constexpr QPoint PAGE_AT(1, 33);
const QColor TAB_ORANGE(250, 180, 82);
}  // namespace

CDlgCamSetPane::CDlgCamSetPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                               CEngCmd& engCmd)
    : CDlgBasic(pParent, Kind::ChildPane), m_devices(devices), m_notify(notify) {
  // Falls back to a fixed size when the background picture cannot be set.
  if (!SetBackground(PANE_BACKGROUND)) setFixedSize(PANE_SIZE);
  m_pPtzTab = new CSkinButton(this, IDC_TAB_PTZ);
  m_pPtzTab->SetImage("PictureSkin\\Btn_Tab_CamSet_Select.jpg", 3, 1);
  m_pPtzTab->setGeometry(PTZ_TAB_RECT);
  m_pPtzTab->SetTab(true);
  m_pPtzTab->SetColour(CSkinButton::BTNST_COLOR_FG_OUT, TAB_ORANGE);
  connect(m_pPtzTab, &QAbstractButton::clicked, this, [this] {
    m_enTab = CAMSET_TAB_PTZ;
    UpdateView();
  });
  // The page shares the pane's device and notification managers and registers for its own
  // notifications.
  m_pPtz = new CDlgCamSetPTZ(this, devices, notify, engCmd);
  m_pPtz->move(PAGE_AT);
  SetTexts();
  // Registered after the tab and page exist, since NotifySink reaches both.
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  UpdateView();
}

CDlgCamSetPane::~CDlgCamSetPane() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgCamSetPane::SetDialogRunner(std::function<int(QDialog&)> fnRun) {
  m_pPtz->SetDialogRunner(std::move(fnRun));
}

void CDlgCamSetPane::SetTexts() { m_pPtzTab->SetCaption(GetText(IDS_PTZ)); }

void CDlgCamSetPane::UpdateView() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // A camera counts as live only when one is selected and the play type is realtime; a playback
  // selection gives false.
  const bool bLive = pDevice != nullptr && m_devices.GetSelectedPlayType() == PT_REALTIME;
  // With no device, SINGLE is passed as the camera type.
  Show(CamSetVisibility(bLive, pDevice ? pDevice->enCameraType : SINGLE, m_enTab));
}

void CDlgCamSetPane::Show(const CamSetView& view) {
  m_pPtzTab->setVisible(view.bTabs);
  m_pPtz->setVisible(view.enPage == CamSetPage::Ptz);
}

// The selection ends after its cancel notification: the pages go at once.
void CDlgCamSetPane::NotifySink(uint32_t dwNotifyID, void*) {
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
      SetTexts();
      break;
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME:
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK:
      // The default CamSetView is shown as it is, and UpdateView is skipped.
      return Show({});
    default:
      break;
  }
  UpdateView();
}
