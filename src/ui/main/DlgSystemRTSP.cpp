/*
 * Lets the user set the frame rate, resolution, video format and bitrate of one of a camera's two
 * RTSP streams. The camera is looked up again by its CameraKey whenever it is needed. The
 * constructor loads the fields from the device, sends an RTSP query and waits on an event-loop
 * window for the report or the ANSWER_WAIT_MS timer. The report enables OK; OK validates the
 * choice, sends the report with that channel's values replaced and copies the result into the
 * device record.
 */
#include "ui/main/DlgSystemRTSP.h"

#include <utility>

#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/CmdViewer.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"

namespace {
constexpr uintptr_t ANSWER_TIMER = 0;
constexpr int LABEL_X = 40, LABEL_WIDTH = 120, FIELD_X = 170, FIELD_WIDTH = 140, ROW_Y = 60, ROW_STEP = 40;

// Picks the FormatText overload by argument count; beyond two, only the first two are used.
QString ErrorText(const ValidationError& error) {
  switch (error.args.size()) {
    case 0:
      return UiText(error.dwTextId);
    case 1:
      return ToQString(FormatText(error.dwTextId, error.args[0]));
    default:
      return ToQString(FormatText(error.dwTextId, error.args[0], error.args[1]));
  }
}

// Only a CHILD camera has a recorder, found by its dwDVIPID; any other kind gets null.
const DeviceInfo* RecorderOf(const IDeviceManager& devices, const DeviceInfo& device) {
  return device.enCameraType == CHILD ? devices.GetParentDevice(device.dwDVIPID) : nullptr;
}

// Maps the report's main or sub fields onto the one StreamValues shape the controls show.
StreamValues StreamOf(const RtspReport& report, bool bMain) {
  if (bMain)
    return {report.byMainFrameRate, report.byMainResolution, report.byMainVideoFormat, report.usMainBitrate};
  return {report.bySubFrameRate, report.bySubResolution, report.bySubVideoFormat, report.usSubBitrate};
}
}  // namespace

CDlgSystemRTSP::CDlgSystemRTSP(QWidget* pParent, CEventLoop& loop, IDeviceManager& devices,
                               CNotifyManager& notify, CEngCmd& engCmd, CameraKey camera)
    : CDlgBasic(pParent, Kind::Dialog),
      m_loop(loop),
      m_devices(devices),
      m_notify(notify),
      m_engCmd(engCmd),
      m_camera(camera) {
  const DialogFrame frame = MakeDialogFrame(*this, IDS_RTSP_QUALITY, /*bCloseButton=*/true);
  SetBackground(BACKGROUND);
  m_pOk = frame.pOk;
  m_pOk->move(70, 360);
  frame.pCancel->move(190, 360);
  m_pOk->setEnabled(false);  // until the camera's streams are known

  m_pChannel = new CSkinComboBox(this, IDC_CHANNEL);
  m_pFps = new CSkinComboBox(this, IDC_FPS);
  m_pRes = new CSkinComboBox(this, IDC_RES);
  m_pFormat = new CSkinComboBox(this, IDC_FORMAT);
  m_pBitrate = new CSkinEdit(this, IDC_BITRATE);
  const std::pair<uint32_t, QWidget*> rows[] = {{IDS_SELECT_CHANNEL, m_pChannel},
                                                {IDS_ST_FPS, m_pFps},
                                                {IDS_ST_RESOLUTION, m_pRes},
                                                {IDS_ST_VIDEO_FORMAT, m_pFormat},
                                                {IDS_ST_BPSCBR, m_pBitrate}};
  // Rows step 40 px from y 60, so the bitrate edit lands at 220; only the combo boxes get a
  // drop-down picture.
  int nY = ROW_Y;
  for (const auto& [dwTextId, pControl] : rows) {
    CSkinLabel* pLabel = MakeLabel(*this, {LABEL_X, nY, LABEL_WIDTH, 22});
    pLabel->SetBuddy(pControl);
    pLabel->SetText(GetText(dwTextId));
    pControl->setGeometry(FIELD_X, nY, FIELD_WIDTH, 22);
    if (auto* pCombo = qobject_cast<CSkinComboBox*>(pControl))
      pCombo->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
    nY += ROW_STEP;
  }
  m_pChannel->AddString(GetText(IDS_MASTER_CHANNEL));
  m_pChannel->AddString(GetText(IDS_SLAVE_CHANNEL));
  m_pChannel->SetCurSel(CHANNEL_MAIN);
  SetFirstFocus(m_pChannel);
  m_controls.emplace(*m_pFps, *m_pRes, m_pFormat, *m_pBitrate);

  connect(m_pChannel, &CSkinComboBox::SelChange, this, [this](int) { OnChannelChanged(); });
  connect(m_pOk, &QAbstractButton::clicked, this, [this] { OnOk(); });

  // The frame rates are this camera's from the start; the answer adds the rest.
  const DeviceInfo* pDevice = m_camera.Find(m_devices);
  // A camera not found gets no query, so OK stays disabled.
  if (!pDevice) return;
  m_controls->Load(*pDevice, RecorderOf(m_devices, *pDevice), StreamFormKind::Rtsp);
  m_hWnd = m_loop.CreateWindow(this);
  // Subscribed before the query goes out, so the report cannot arrive unheard; the timer bounds
  // the wait.
  m_engCmd.Subscribe(EVT_RTSP_REPORT, m_hWnd, WM_USER, false);
  m_engCmd.Cmd_ControlRTSP(m_camera.dwDVIPID, RTSP_OP_QUERY, 0, 0, 0, 0);
  m_loop.SetTimer(m_hWnd, ANSWER_TIMER, ANSWER_WAIT_MS);
}

CDlgSystemRTSP::~CDlgSystemRTSP() { StopWaiting(); }

void CDlgSystemRTSP::StopWaiting() {
  // Clearing m_hWnd at the end makes a later call do nothing, so the timer, the answer and the
  // destructor can each call it.
  if (!m_hWnd) return;
  m_loop.KillTimer(m_hWnd, ANSWER_TIMER);
  m_engCmd.Unsubscribe(EVT_RTSP_REPORT, m_hWnd);
  m_loop.DestroyWindow(m_hWnd);
  m_hWnd = 0;
}

LRESULT CDlgSystemRTSP::OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER) {
    StopWaiting();
    ShowBalloon(IDC_OK, IDS_HINT_GET_INFO_FAIL, true);
  } else if (EventValueOf<EVT_RTSP_REPORT>(wParam, lParam) == m_camera.dwDVIPID) {
    StopWaiting();  // only the first answer counts
    OnAnswer(EventRecordOf<EVT_RTSP_REPORT>(wParam, lParam));
  }
  return 0;
}

void CDlgSystemRTSP::OnAnswer(const RtspReport& report) {
  VLOG(4,
       "CDlgSystemRTSP::OnAnswer: id %u main fps %d, res %d, vfs %d, bps %d; sub fps %d, res %d, vfs %d, bps "
       "%d",
       m_camera.dwDVIPID, report.byMainFrameRate, report.byMainResolution, report.byMainVideoFormat,
       report.usMainBitrate, report.bySubFrameRate, report.bySubResolution, report.bySubVideoFormat,
       report.usSubBitrate);
  const DeviceInfo* pDevice = m_camera.Find(m_devices);
  if (!pDevice) {
    ShowBalloon(IDC_OK, IDS_SELCAMERA_OFFLINE, true);
    return;
  }
  // Both stream words carry the rate-control flag of the video report.
  if (!pDevice->stQueryDone.bCmdGetVideoReport) {
    ShowBalloon(IDC_OK, IDS_HINT_GET_INFO_FAIL, true);
    return;
  }
  m_report = report;
  // The fields are reloaded from the device as it is now, then show the reported values for the
  // current channel.
  m_controls->Load(*pDevice, RecorderOf(m_devices, *pDevice), StreamFormKind::Rtsp);
  m_pOk->setEnabled(true);
  ShowStream();
}

void CDlgSystemRTSP::OnChannelChanged() { ShowStream(); }

void CDlgSystemRTSP::ShowStream() {
  // Before the report nothing is shown; any selection but CHANNEL_SUB shows the main stream.
  if (m_report) m_controls->Show(StreamOf(*m_report, m_pChannel->GetCurSel() != CHANNEL_SUB));
}

void CDlgSystemRTSP::OnOk() {
  DeviceInfo* pDevice = m_camera.Find(m_devices);
  if (!pDevice || !m_report || !m_controls->Form()) {
    ShowBalloon(IDC_OK, IDS_SELCAMERA_OFFLINE, true);
    // No further answer can arrive once waiting stopped, so only Cancel or Close is left.
    m_pOk->setEnabled(false);
    return;
  }
  const int nChannel = m_pChannel->GetCurSel();
  if (nChannel < 0) {
    ShowBalloon(IDC_CHANNEL, IDS_HINT_VALUE_EMPTY_ERROR, true);
    return;
  }
  const CStreamQualityForm& form = *m_controls->Form();
  const StreamChoice choice = m_controls->Choice();
  if (Validation error = form.Check(choice)) {
    constexpr int kFieldIds[] = {IDC_FPS, IDC_RES, IDC_FORMAT, IDC_BITRATE};
    // nField indexes kFieldIds in frame rate, resolution, format, bitrate order, putting the
    // balloon on the faulty field.
    ShowBalloon(GetDlgItem(this, kFieldIds[error->nField]), ErrorText(*error), true);
    return;
  }
  const StreamValues values = form.Values(choice);
  const bool bMain = nChannel == CHANNEL_MAIN;
  // The other stream and the authentication switch go back as the camera reported them.
  RtspReport rtsp = *m_report;
  (bMain ? rtsp.byMainFrameRate : rtsp.bySubFrameRate) = static_cast<uint8_t>(values.ulFps);
  (bMain ? rtsp.byMainResolution : rtsp.bySubResolution) = static_cast<uint8_t>(values.ulRes);
  (bMain ? rtsp.byMainVideoFormat : rtsp.bySubVideoFormat) = static_cast<uint8_t>(values.ulFormat);
  (bMain ? rtsp.usMainBitrate : rtsp.usSubBitrate) = static_cast<uint16_t>(values.nBitrate);
  const bool bRateFlag = pDevice->stVideoReport.byRateControl != 0;
  VLOG(4, "CDlgSystemRTSP::OnOk: bEnableAuthenticate:%d, bMainChannel:%d, nFps:%u, nRes:%u, nBps:%lld",
       rtsp.bEnableAuthenticate, bMain ? 1 : 0, values.ulFps, values.ulRes,
       static_cast<long long>(values.nBitrate));
  // On a failed send nothing is stored, so the dialog and the device keep their earlier values.
  if (!m_engCmd.Cmd_ViewerCommand(m_camera.dwDVIPID, ViewerSetRtsp(rtsp, bRateFlag))) {
    ShowBalloon(IDC_OK, IDS_CTLTIP_SAVETOFAIL, true);
    return;
  }
  ShowBalloon(IDC_OK, IDS_CTLTIP_OK, false);
  // Keeping what was sent lets a second OK start from it; the device's video report mirrors only
  // the main stream.
  m_report = rtsp;
  VideoReport& video = pDevice->stVideoReport;
  video.byFrameRate = rtsp.byMainFrameRate;
  video.byResolution = rtsp.byMainResolution;
  video.byVideoFormat = rtsp.byMainVideoFormat;
  video.usBitrate = rtsp.usMainBitrate;
  pDevice->stRtspReport = rtsp;
  // Only the camera on screen plays live video.
  const bool bOnScreen = pDevice == m_devices.GetSelectedDevice();
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_RTSP_CHANGED, pDevice);
  if (bOnScreen) m_devices.RestartVideo(0);
}
