#pragma once
// Asks for a camera's password: OK tests it against the camera's verifier (a recorder channel's
// against its recorder's) and stores it through the device manager when it passes; a wrong one
// shows the error balloon at the edit box and keeps the dialog open. The camera is kept by its key:
// when the device manager forgot it while the dialog was open, OK closes the dialog as cancelled.
#include "device/CameraSelection.h"
#include "device/IDeviceManager.h"
#include "ui/skin/DlgBasic.h"

class CSkinButton;
class CSkinEdit;

class CDlgPassword final : public CDlgBasic {
  Q_OBJECT
 public:
  static constexpr int MAX_PASSWORD_CHARS = 16;
  static constexpr int IDC_PASSWORD = 1020;

  CDlgPassword(IDeviceManager& devices, const DeviceInfo& device, QWidget* pParent = nullptr);

  CSkinEdit* PasswordEdit() const { return m_pEdit; }
  CSkinButton* OkButton() const { return m_pOk; }
  CSkinButton* CancelButton() const { return m_pCancel; }
  // The last error shown at the edit box; empty while none was.
  const QString& ErrorShown() const { return m_szError; }

 private:
  void OnOk();

  IDeviceManager& m_devices;
  const CameraKey m_camera;
  CSkinEdit* m_pEdit = nullptr;
  CSkinButton* m_pOk = nullptr;
  CSkinButton* m_pCancel = nullptr;
  QString m_szError;
};
