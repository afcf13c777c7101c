/*
 * Dialog for a dome's address and baud rate. On creation it subscribes to dome events and sends a
 * query; the first answer for its camera fills the two fields, and OK validates them and sends a
 * set command. Answers arrive as window messages on a window made through the event loop, which
 * the destructor unsubscribes and destroys. The camera is held by key and looked up again on OK,
 * so if it is gone meanwhile the dialog closes as rejected.
 */
#include "ui/config/DlgSystemDome.h"

#include <QFocusEvent>

#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/CmdValidation.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EventRecord.h"
#include "ui/UiText.h"
#include "ui/config/ConfigPageWait.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"

namespace {
// A positive decimal number, as the address box shows it.
bool IsPositiveNumber(const QString& szText) {
  // Rejects text that is not an integer, zero, negative values and a leading plus sign, so "+5"
  // does not count as a number and "12" does.
  bool bOk = false;
  const int nValue = szText.toInt(&bOk);
  return bOk && nValue > 0 && !szText.startsWith(u'+');
}
}  // namespace

CDlgSystemDome::CDlgSystemDome(QWidget* pParent, IDeviceManager& devices, CEventLoop& loop, CEngCmd& engCmd,
                               CameraKey camera)
    : CDlgBasic(pParent, Kind::Dialog),
      m_devices(devices),
      m_loop(loop),
      m_engCmd(engCmd),
      m_camera(camera),
      m_hWnd(loop.CreateWindow(this)) {
  const DialogFrame frame = MakeDialogFrame(*this, IDS_TITLE_SETDOME, /*bCloseButton=*/true);
  SetBackground(BACKGROUND);
  CSkinLabel* pAddressLabel = MakeLabel(*this, {40, 55, 110, 20});
  pAddressLabel->SetText(GetText(IDS_ST_DOME_PORT));
  m_pAddress = new CSkinEdit(this, IDC_ADDRESS);
  m_pAddress->setGeometry(155, 55, 150, 20);
  m_pAddress->installEventFilter(this);
  pAddressLabel->SetBuddy(m_pAddress);
  CSkinLabel* pBaudLabel = MakeLabel(*this, {40, 95, 110, 20});
  pBaudLabel->SetText(GetText(IDS_ST_DOME_BAUDRATE));
  m_pBaud = new CSkinComboBox(this, IDC_BAUD);
  m_pBaud->setGeometry(155, 95, 150, 22);
  m_pBaud->SetDropImage("PictureSkin\\Dropdown.jpg", 3, false);
  for (uint32_t dwRate : DOME_BAUD_RATES)
    m_pBaud->addItem(dwRate == 0 ? UiText(IDS_CMB_DOME_DEFAULT) : QString::number(dwRate), dwRate);
  m_pBaud->SetCurSel(-1);
  pBaudLabel->SetBuddy(m_pBaud);
  SetFirstFocus(m_pAddress);
  connect(frame.pOk, &QAbstractButton::clicked, this, [this] { OnBtnOk(); });

  // Subscribing comes before the query so its answer reaches this window.
  m_engCmd.Subscribe(EVT_DOME, m_hWnd, WM_USER, false);
  // If the camera is already gone no query is sent and the fields stay empty.
  if (const DeviceInfo* pDevice = m_camera.Find(m_devices))
    m_engCmd.Cmd_Dome(pDevice->dwDVIPID, DOME_QUERY, 0, 0);
}

CDlgSystemDome::~CDlgSystemDome() {
  m_engCmd.Unsubscribe(EVT_DOME, m_hWnd);
  m_loop.DestroyWindow(m_hWnd);
}

LRESULT CDlgSystemDome::OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_USER)
    OnDomeAnswer(static_cast<uint32_t>(EventValueOf<EVT_DOME>(wParam, lParam)),
                 EventRecordOf<EVT_DOME>(wParam, lParam));
  return 0;
}

void CDlgSystemDome::OnDomeAnswer(uint32_t dwDVIPID, const DomeInfo& dome) {
  // Only the first answer for this camera is taken, so later answers do not overwrite what the
  // user may have typed.
  if (m_bAnswered || dwDVIPID != m_camera.dwDVIPID) return;
  m_bAnswered = true;
  m_pAddress->setText(dome.byAddress == 0 ? UiText(IDS_CMB_DOME_DEFAULT) : QString::number(dome.byAddress));
  // A rate not in the list gives findData -1, which leaves nothing selected.
  m_pBaud->SetCurSel(m_pBaud->findData(uint32_t{dome.usBaudRate}));
}

// On focus a text that is not a positive number becomes "0"; on leaving, anything but a positive
// number shows as "Default".
bool CDlgSystemDome::eventFilter(QObject* pWatched, QEvent* pEvent) {
  // For example, a Default address becomes "0" on focus in so it can be edited, and turns back
  // into Default if it is left as 0 or empty.
  if (pWatched == m_pAddress && !IsPositiveNumber(m_pAddress->text())) {
    if (pEvent->type() == QEvent::FocusIn) m_pAddress->setText("0");
    if (pEvent->type() == QEvent::FocusOut) m_pAddress->setText(UiText(IDS_CMB_DOME_DEFAULT));
  }
  return CDlgBasic::eventFilter(pWatched, pEvent);
}

void CDlgSystemDome::OnBtnOk() {
  const DeviceInfo* pDevice = m_camera.Find(m_devices);
  if (pDevice == nullptr) return reject();
  // "Default" is address 0, which the check takes only as a number.
  const QString szText = m_pAddress->text();
  const std::string szAddress = szText == UiText(IDS_CMB_DOME_DEFAULT) ? "0" : szText.toStdString();
  const int nBaud = m_pBaud->GetCurSel();
  // With nothing selected, UINT32_MAX goes to ValidateDome for it to judge.
  const uint32_t dwBaud = nBaud < 0 ? UINT32_MAX : m_pBaud->itemData(nBaud).toUInt();
  uint8_t byAddress = 0;
  if (Validation error = ValidateDome(szAddress, dwBaud, byAddress)) {
    // nField 0 points the balloon at the address box, and any other value at the baud combo.
    const int nCtrlId = error->nField == 0 ? IDC_ADDRESS : IDC_BAUD;
    if (error->args.size() == 2)
      return ShowBalloon(nCtrlId, ToQString(FormatText(error->dwTextId, error->args[0], error->args[1])),
                         true);
    return ShowBalloon(nCtrlId, error->dwTextId, true);
  }
  VLOG(3, "CDlgSystemDome::OnBtnOk: id:%u address:%u baud:%u", unsigned(pDevice->dwDVIPID),
       unsigned(byAddress), unsigned(dwBaud));
  if (!m_engCmd.Cmd_Dome(pDevice->dwDVIPID, DOME_SET, byAddress, static_cast<uint16_t>(dwBaud)))
    return ShowSendResult(*this, IDC_OK, false);
  accept();
}
