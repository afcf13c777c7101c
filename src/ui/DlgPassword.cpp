/*
 * Builds the password dialog and handles OK. The camera is looked up again by its key and the
 * typed text is tested through TryPassword; the dialog accepts on a pass or stays open with the
 * error shown.
 */
#include "ui/DlgPassword.h"

#include "device/CameraSelection.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "platform/SecureWipe.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/SkinEdit.h"

CDlgPassword::CDlgPassword(IDeviceManager& devices, const DeviceInfo& device, QWidget* pParent)
    : CDlgBasic(pParent, Kind::Dialog), m_devices(devices), m_camera(CameraKey::Of(device)) {
  const DialogFrame frame = MakeDialogFrame(*this, IDS_ST_INPUTPASSWD, true);
  m_pOk = frame.pOk;
  m_pCancel = frame.pCancel;
  CSkinLabel* pLabel = MakeLabel(*this, {60, 85, 90, 17});
  m_pEdit = new CSkinEdit(this, IDC_PASSWORD);
  pLabel->SetBuddy(m_pEdit);
  pLabel->SetText(GetText(IDS_ST_PASSWD));
  m_pEdit->setGeometry(170, 85, 108, 18);
  m_pEdit->setEchoMode(QLineEdit::Password);
  m_pEdit->setMaxLength(MAX_PASSWORD_CHARS);
  // Enter in the edit presses OK, the dialog's default button.
  connect(m_pOk, &CSkinButton::clicked, this, &CDlgPassword::OnOk);
  SetFirstFocus(m_pEdit);
}

void CDlgPassword::OnOk() {
  VLOG(4, "CDlgPassword::OnOK: beg {");
  const DeviceInfo* pDevice = m_camera.Find(m_devices);
  if (pDevice == nullptr) {
    VLOG(1, "CDlgPassword::OnOK: camera %u is gone", unsigned(m_camera.dwDVIPID));
    reject();
    return;
  }
  QByteArray password = m_pEdit->text().toUtf8();
  const bool bRight =
      TryPassword(m_devices, *pDevice, std::string_view(password.constData(), size_t(password.size())));
  // The UTF-8 copy is overwritten right after the test, whether the password passed or not.
  SecureWipe(password.data(), size_t(password.size()));
  if (bRight) {
    VLOG(4, "CDlgPassword::OnOK: end }");
    accept();
    return;
  }
  // The text is kept so that ErrorShown can report it.
  m_szError = UiText(IDS_HINT_PASSERR);
  ShowBalloon(IDC_PASSWORD, IDS_HINT_PASSERR, true);
  // Focus plus selecting all the text lets the next keystrokes replace the wrong password.
  m_pEdit->setFocus();
  m_pEdit->selectAll();
}
