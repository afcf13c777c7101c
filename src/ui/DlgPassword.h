#pragma once
// Asks for a camera's password: OK tests it against the camera's verifier (a recorder channel's
// against its recorder's) and stores it through the device manager when it passes; a wrong one
// shows the error balloon at the edit box and keeps the dialog open.
#include <QDialog>

#include "device/IDeviceManager.h"

class QLineEdit;

class CDlgPassword final : public QDialog {
  Q_OBJECT
 public:
  static constexpr int MAX_PASSWORD_CHARS = 16;
  static constexpr int ERROR_TIP_MS = 3000;

  CDlgPassword(IDeviceManager& devices, const DeviceInfo& device, QWidget* pParent = nullptr);

  QLineEdit* PasswordEdit() const { return m_pEdit; }
  // The last error shown at the edit box; empty while none was.
  const QString& ErrorShown() const { return m_szError; }

 private:
  void OnOk();

  IDeviceManager& m_devices;
  const DeviceInfo& m_device;
  QLineEdit* m_pEdit = nullptr;
  QString m_szError;
};
