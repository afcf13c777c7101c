#pragma once
// The system page of the configuration window: the camera's name, the time shown on its video and
// the buttons to its password, dome, clock and RTSP settings and to its reboot.
#include "device/CameraSelection.h"
#include "ui/config/DlgConfigPage.h"

class CEngCmd;
class CEventLoop;
class IDownloadRecordManager;

class CDlgConfigSystem final : public CDlgConfigPage {
  Q_OBJECT
 public:
  static constexpr int BACKGROUND = 427;
  static constexpr int IDC_NAME = 1024;
  static constexpr int IDC_SAVE_NAME = 1415;
  static constexpr int IDC_SHOW_TIME = 1036;
  static constexpr int IDC_TIME_FORMAT = 1066;
  static constexpr int IDC_CLOCK = 1038;
  static constexpr int IDC_PASSWORD = 1401;
  static constexpr int IDC_DOME = 1367;
  static constexpr int IDC_RTSP = 1368;
  static constexpr int IDC_REBOOT = 1023;
  static constexpr const char* kTimeFormats[] = {
      "YYYY-MM-DD HH:mm:ss",      "MM-DD-YYYY HH:mm:ss",      "DD-MM-YYYY HH:mm:ss",
      "YYYY-MM-DD week HH:mm:ss", "MM-DD-YYYY week HH:mm:ss", "DD-MM-YYYY week HH:mm:ss",
  };

  // pDownloads may be null: no download ever runs.
  CDlgConfigSystem(QWidget* pParent, IDeviceManager& devices, CEventLoop& loop, CEngCmd& engCmd,
                   const IDownloadRecordManager* pDownloads);

  void RenewTexts() override;
  // The controls' actions, as their clicks and choices run them.
  void OnBtnSetName();
  void OnTimeFormatChanged(int nIndex);
  void OnShowTimeClicked();
  void OnBtnReboot();
  void OnBtnPassword();
  void OnBtnClock();
  void OnBtnDome();

  // Runs the dialogs that the page opens; tests replace it, as they cannot answer modal windows.
  void SetDialogRunner(std::function<int(QDialog&)> fnRun) { m_fnRunDialog = std::move(fnRun); }

 Q_SIGNALS:
  // The RTSP button: the owner opens the camera's RTSP settings.
  void RtspRequested(CameraKey camera);

 protected:
  void Fill(DeviceInfo& device) override;

 private:
  void CreateControls();
  int RunDialog(QDialog& dialog);

  CEventLoop& m_loop;
  CEngCmd& m_engCmd;
  const IDownloadRecordManager* m_pDownloads;
  std::function<int(QDialog&)> m_fnRunDialog;
};
