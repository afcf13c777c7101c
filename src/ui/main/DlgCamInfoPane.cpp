/*
 * Builds the camera information pane: six caption and value pairs, a button that copies the serial
 * number, and a one-second statistics timer. Notifications from CNotifyManager drive it. Info and
 * selection notifications re-read the selected camera's values, and a cancelled selection clears
 * them. Other notifications send D-server or UPnP commands, mark the network parameters for
 * re-query, relabel the captions, or record the stream name. The stream name is used by the next
 * value refresh. The pane registers for notifications in its constructor and unregisters in its
 * destructor.
 */
#include "ui/main/DlgCamInfoPane.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>

#include "config/ConfigCameraType.h"
#include "device/CamInfoValues.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"

namespace {
constexpr int CAM_INFO_BACKGROUND = 452;
constexpr int IDC_COPY = 1300;
constexpr int LABEL_HEIGHT = 20;
const QColor VALUE_COLOUR(8, 53, 110);
constexpr uint32_t STATISTICS_PERIOD_MS = 1000;
constexpr uint32_t PT_REALTIME = 1;
constexpr uint8_t DSERVER_CONNECT = 7, DSERVER_DISCONNECT = 1;

// A caption and its value share the same index in the two tables. For values, the text id is
// unused.
struct LabelPlace {
  int nX, nY, nWidth;
  uint32_t dwTextId;  // captions only; 0 for an empty caption
};
// Three rows: two caption and value pairs each.
constexpr LabelPlace kCaptions[6] = {
    {13, 13, 120, IDS_ST_SERIAL},
    {370, 13, 130, IDS_ST_SENSORTYPE},
    {13, 37, 120, IDS_ST_ADDRABBR},
    {370, 37, 130, IDS_ST_IMGVER},
    {13, 62, 120, 0},
    {370, 62, 120, IDS_ST_VIDEOENCODE_TITLE},
};
// Value index i sits to the right of caption index i, on the same row.
constexpr LabelPlace kValues[6] = {
    {90, 13, 220, 0},  {500, 13, 210, 0}, {90, 37, 220, 0},
    {500, 37, 210, 0}, {90, 62, 210, 0},  {500, 62, 210, 0},
};
}  // namespace

CDlgCamInfoPane::CDlgCamInfoPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify)
    : CDlgBasic(pParent, Kind::ChildPane),
      m_devices(devices),
      m_notify(notify),
      m_pCopy(new CSkinButton(this, IDC_COPY)) {
  SetBackground(CAM_INFO_BACKGROUND);
  for (size_t i = 0; i < m_captions.size(); ++i) {
    m_captions[i] = MakeLabel(*this, {kCaptions[i].nX, kCaptions[i].nY, kCaptions[i].nWidth, LABEL_HEIGHT},
                              CSkinLabel::DT_VCENTER);
    m_values[i] = MakeLabel(*this, {kValues[i].nX, kValues[i].nY, kValues[i].nWidth, LABEL_HEIGHT},
                            CSkinLabel::DT_VCENTER);
    m_values[i]->SetTextColour(VALUE_COLOUR);
    // Each value label is tied to the caption at the same index.
    m_values[i]->SetCaptionLabel(m_captions[i]);
  }
  m_pCopy->SetImage("PictureSkin\\Btn_Copy.jpg", 3, 0);
  m_pCopy->move(336, 10);
  // The copy button stays hidden until a camera's values are shown, and it is hidden again when
  // they are cleared.
  m_pCopy->hide();
  connect(m_pCopy, &QAbstractButton::clicked, this, [this] { OnBtnCopySerial(); });
  SetTexts();
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
  connect(&m_statistics, &QTimer::timeout, this, [this] { UpdateStatistics(); });
  m_statistics.start(STATISTICS_PERIOD_MS);
}

CDlgCamInfoPane::~CDlgCamInfoPane() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgCamInfoPane::SetTexts() {
  for (size_t i = 0; i < m_captions.size(); ++i)
    m_captions[i]->SetText(kCaptions[i].dwTextId != 0 ? GetText(kCaptions[i].dwTextId) : u"");
  m_pCopy->SetTooltip(UiText(IDS_BTN_COPYSERIAL));
}

void CDlgCamInfoPane::NotifySink(uint32_t dwNotifyID, void* pData) {
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_CAMERA_INFO_COMMON:
    case DWORD_NOTIFYID_CAMERA_CAPABILITY:
    case DWORD_NOTIFYID_CAMERA_VERSION:
    case DWORD_NOTIFYID_CAMERA_NETWORK_INFO:
    case DWORD_NOTIFYID_CAMERA_DSERVER_INFO:
    case DWORD_NOTIFYID_CAMERA_SELECT_REALTIME:
      return UpdateCamInfo();
    case DWORD_NOTIFYID_CAMERA_NETWORK_CABLE:
      return ChangeNetwork();
    case DWORD_NOTIFYID_CAMERA_INFO_108:
      // Notifications 108 and 109 carry a single byte: a non-zero byte connects, and a missing
      // payload or a zero byte counts as disconnect.
      return ConnectDServer(pData != nullptr && *static_cast<const uint8_t*>(pData) != 0);
    case DWORD_NOTIFYID_CAMERA_INFO_109:
      return ConnectUpnp(pData != nullptr && *static_cast<const uint8_t*>(pData) != 0);
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME:
      return ClearCamInfo();
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
      return SetTexts();
    case DWORD_NOTIFYID_CAMERA_STREAM:
      // The stream name is only stored here. It appears on screen at the next UpdateCamInfo call.
      if (pData != nullptr) m_szStreamName = static_cast<const char*>(pData);
      VLOG(3, "CDlgCamInfoPane::NotifySink %d %s\n", dwNotifyID, m_szStreamName.c_str());
      return;
    default:
      VLOG(0, "CDlgCamInfoPane::NotifySink: unexpected notification %u", dwNotifyID);
  }
}

void CDlgCamInfoPane::UpdateCamInfo() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) {
    VLOG(0, "CDlgCamInfoPane::UpdateCamInfo: no selected camera");
    return;
  }
  // Only four of the six value labels are filled from the read values; the others keep whatever
  // text they had.
  const CamInfoValues values = ReadCamInfoValues(m_devices, GetConfigCameraType(), *pDevice, m_szStreamName);
  m_values[VALUE_DEVICE_ID]->SetText(Utf8ToUtf16(values.szDeviceId));
  m_values[VALUE_CAMERA_TYPE]->SetText(values.szCameraType);
  m_values[VALUE_VERSION]->SetText(values.szVersion);
  m_values[VALUE_ENCODING]->SetText(values.szEncoding);
  m_pCopy->show();
  VLOG(4, "CDlgCamInfoPane::UpdateCamInfo: id:%u, D-server mode:%u, UPnP:%u", pDevice->dwDVIPID,
       pDevice->dwDVIPMode, pDevice->bDVIPUpnpEna);
}

void CDlgCamInfoPane::ClearCamInfo() {
  for (CSkinLabel* pValue : m_values) pValue->SetText(u"");
  m_pCopy->hide();
}

void CDlgCamInfoPane::ChangeNetwork() {
  // The selected camera's network-parameter query is marked as not done, so that state no longer
  // counts it as answered.
  if (DeviceInfo* pDevice = m_devices.GetSelectedDevice()) pDevice->stQueryDone.bCmdGetNetParam = 0;
}

void CDlgCamInfoPane::ConnectDServer(bool bConnect) {
  if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice())
    CEngCmd::Instance().Cmd_DServerMode(pDevice->dwDVIPID, bConnect ? DSERVER_CONNECT : DSERVER_DISCONNECT);
}

void CDlgCamInfoPane::ConnectUpnp(bool bConnect) {
  // Only a connect request sends a command; a disconnect does nothing here.
  if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice(); pDevice != nullptr && bConnect)
    CEngCmd::Instance().Cmd_SetUpnp(pDevice->dwDVIPID, true);
}

void CDlgCamInfoPane::OnBtnCopySerial() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  QClipboard* pClipboard = QGuiApplication::clipboard();
  if (pDevice == nullptr || pClipboard == nullptr) {
    ShowBalloon(IDC_COPY, IDS_COPY_FAIL, true);
    VLOG(1, "CDlgCamInfoPane::OnBtnCopySerial: OpenClipboard errorid:%d", 0);
    return;
  }
  // The serial field need not end in a zero byte, so its length is capped at the array size. For
  // example, a full array with no terminator copies all of its bytes.
  pClipboard->setText(QString::fromLatin1(
      pDevice->szSerial, static_cast<int>(strnlen(pDevice->szSerial, sizeof pDevice->szSerial))));
}

void CDlgCamInfoPane::UpdateStatistics() {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // Nothing is computed or shifted unless a camera is selected and it is playing live.
  if (pDevice == nullptr || m_devices.GetSelectedPlayType() != PT_REALTIME) return;
  VideoCounters& counters = pDevice->stVideoCounters;
  // The rates average slots 1 and 2. For example, frames {20, 30, 25} give (30 + 25) / 2 = 27.5,
  // and bytes of 64000 and 64000 give 128000 / 256 = 500.
  const double dFps = (counters.dwFrames[1] + counters.dwFrames[2]) / 2.0;
  const double dKbps = (counters.dwBytes[1] + counters.dwBytes[2]) / 256.0;
  // The counters shift one step. Slot 1 moves to slot 2 and slot 0 to slot 1, then slot 0 is
  // cleared, so {20, 30, 25} becomes {0, 20, 30}.
  counters.dwFrames[2] = counters.dwFrames[1];
  counters.dwFrames[1] = counters.dwFrames[0];
  counters.dwFrames[0] = 0;
  counters.dwBytes[2] = counters.dwBytes[1];
  counters.dwBytes[1] = counters.dwBytes[0];
  counters.dwBytes[0] = 0;
  // The computed rates are only logged and are not shown in the pane.
  VLOG(4, "%2.1f fps, %2.1f Kbps", dFps, dKbps);
}
