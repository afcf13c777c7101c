#pragma once
// The RTSP stream dialog: the camera's main and sub stream (frame rate, resolution, encoding, bit
// rate) as the camera reports them. Opening asks the camera; its first answer fills the dialog, and
// OK sends the chosen stream with the other stream and the authentication switch as reported, then
// restarts the camera's live video.
#include <optional>

#include "device/CameraSelection.h"
#include "platform/EventLoop.h"
#include "protocol/OnlineRecords.h"
#include "ui/StreamQualityControls.h"
#include "ui/skin/DlgBasic.h"

class IDeviceManager;
class CNotifyManager;
class CEngCmd;
class CSkinButton;
class CSkinComboBox;
class CSkinEdit;

class CDlgSystemRTSP final : public CDlgBasic, private IMessageTarget {
  Q_OBJECT

 public:
  static constexpr int BACKGROUND = 484;
  static constexpr int IDC_OK = 1, IDC_FPS = 1005, IDC_RES = 1006, IDC_FORMAT = 1007, IDC_BITRATE = 1202,
                       IDC_CHANNEL = 1480;
  static constexpr int CHANNEL_MAIN = 0, CHANNEL_SUB = 1;
  static constexpr uint32_t ANSWER_WAIT_MS = 3000;

  // Asks the camera for its streams at once.
  CDlgSystemRTSP(QWidget* pParent, CEventLoop& loop, IDeviceManager& devices, CNotifyManager& notify,
                 CEngCmd& engCmd, CameraKey camera);
  ~CDlgSystemRTSP() override;

  // Runs the dialog modally until Close or Cancel; OK sends and keeps it open.
  int Run() { return exec(); }

  void OnChannelChanged();
  void OnOk();

  CSkinComboBox& Channel() { return *m_pChannel; }
  CSkinComboBox& Fps() { return *m_pFps; }
  CSkinComboBox& Res() { return *m_pRes; }
  CSkinComboBox& Format() { return *m_pFormat; }
  CSkinEdit& Bitrate() { return *m_pBitrate; }
  CSkinButton& OkButton() { return *m_pOk; }

 private:
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnAnswer(const RtspReport& report);
  void StopWaiting();
  void ShowStream();

  CEventLoop& m_loop;
  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CEngCmd& m_engCmd;
  const CameraKey m_camera;
  HWND m_hWnd = 0;
  std::optional<RtspReport> m_report;  // the camera's answer
  CSkinButton* m_pOk = nullptr;
  CSkinComboBox* m_pChannel = nullptr;
  CSkinComboBox* m_pFps = nullptr;
  CSkinComboBox* m_pRes = nullptr;
  CSkinComboBox* m_pFormat = nullptr;
  CSkinEdit* m_pBitrate = nullptr;
  std::optional<CStreamQualityControls> m_controls;
};
