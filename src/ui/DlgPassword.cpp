#include "ui/DlgPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "device/CameraSelection.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"
#include "ui/skin/BalloonTip.h"

CDlgPassword::CDlgPassword(IDeviceManager& devices, const DeviceInfo& device, QWidget* pParent)
    : QDialog(pParent), m_devices(devices), m_device(device) {
  setFixedSize(350, 203);
  setWindowTitle(UiText(IDS_ST_INPUTPASSWD));
  auto* pTitle = new QLabel(UiText(IDS_ST_INPUTPASSWD), this);
  pTitle->setGeometry(6, 9, 135, 20);
  auto* pClose = new QPushButton(QStringLiteral("×"), this);
  pClose->setGeometry(305, 4, 40, 24);
  pClose->setToolTip(UiText(IDS_CTLTIP_CLOSE));
  auto* pLabel = new QLabel(UiText(IDS_ST_PASSWD), this);
  pLabel->setGeometry(60, 85, 90, 17);
  m_pEdit = new QLineEdit(this);
  m_pEdit->setGeometry(170, 85, 108, 18);
  m_pEdit->setEchoMode(QLineEdit::Password);
  m_pEdit->setMaxLength(MAX_PASSWORD_CHARS);
  auto* pOk = new QPushButton(UiText(IDS_CTLTIP_OK), this);
  pOk->setGeometry(70, 170, 90, 24);
  pOk->setDefault(true);
  auto* pCancel = new QPushButton(UiText(IDS_CTLTIP_CANCEL), this);
  pCancel->setGeometry(190, 170, 90, 24);
  connect(pOk, &QPushButton::clicked, this, &CDlgPassword::OnOk);
  connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(pClose, &QPushButton::clicked, this, &QDialog::reject);
  m_pEdit->setFocus();
}

void CDlgPassword::OnOk() {
  VLOG(4, "CDlgPassword::OnOK: beg {");
  const QByteArray password = m_pEdit->text().toUtf8();
  if (TryPassword(m_devices, m_device, std::string_view(password.constData(), size_t(password.size())))) {
    VLOG(4, "CDlgPassword::OnOK: end }");
    accept();
    return;
  }
  m_szError = UiText(IDS_HINT_PASSERR);
  CBalloonTip::Instance().Show(m_pEdit, m_szError, font(), QPixmap(), 0, 0, ERROR_TIP_MS);
  m_pEdit->setFocus();
  m_pEdit->selectAll();
}
