#pragma once
// The dome dialog: the PTZ dome's serial address and baud rate. It asks the camera for the current
// ones when it opens and fills from the camera's first answer; OK checks and sends the new ones.
#include "device/CameraSelection.h"
#include "platform/EventLoop.h"
#include "ui/skin/DlgBasic.h"

class CEngCmd;
class CSkinComboBox;
class CSkinEdit;
struct DomeInfo;

class CDlgSystemDome final : public CDlgBasic, private IMessageTarget {
  Q_OBJECT
 public:
  static constexpr int BACKGROUND = 470;
  static constexpr int IDC_ADDRESS = 1368;
  static constexpr int IDC_BAUD = 1066;
  static constexpr int IDC_OK = 1;

  CDlgSystemDome(QWidget* pParent, IDeviceManager& devices, CEventLoop& loop, CEngCmd& engCmd,
                 CameraKey camera);
  ~CDlgSystemDome() override;

  // The camera's answer, as the engine delivers it: the first one for this camera fills the dialog.
  void OnDomeAnswer(uint32_t dwDVIPID, const DomeInfo& dome);
  void OnBtnOk();
  CSkinEdit& Address() const { return *m_pAddress; }
  CSkinComboBox& Baud() const { return *m_pBaud; }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  IDeviceManager& m_devices;
  CEventLoop& m_loop;
  CEngCmd& m_engCmd;
  CameraKey m_camera;
  HWND m_hWnd;
  bool m_bAnswered = false;
  CSkinEdit* m_pAddress;
  CSkinComboBox* m_pBaud;
};
