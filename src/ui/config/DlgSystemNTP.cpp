/*
 * Builds a small dialog that shows the computer's local time and, on request, sends that time to
 * the selected camera as its clock. The constructor lays out a read-only date and time field and a
 * Set button, then starts a timer that refreshes the field every second. OnBtnSet reads whatever
 * the field last showed, checks it, and hands it to the engine command.
 */
#include "ui/config/DlgSystemNTP.h"

#include <QDateTimeEdit>

#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/CmdValidation.h"
#include "protocol/CmdViewer.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/config/ConfigPageWait.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ControlId.h"

CDlgSystemNTP::CDlgSystemNTP(QWidget* pParent, IDeviceManager& devices, CEngCmd& engCmd, CameraKey camera)
    : CDlgBasic(pParent, Kind::Dialog), m_devices(devices), m_engCmd(engCmd), m_camera(camera) {
  // Only the close button of the shared frame is kept; OK and Cancel are hidden, so Set is the
  // only action besides closing.
  const DialogFrame frame = MakeDialogFrame(*this, IDS_WIN_SETTIME, /*bCloseButton=*/true);
  SetBackground(BACKGROUND);
  frame.pOk->hide();
  frame.pCancel->hide();
  CSkinLabel* pLabel = MakeLabel(*this, {30, 50, 250, 20});
  pLabel->SetText(GetText(IDS_ST_UPDATETIME));
  m_pTime = new QDateTimeEdit(this);
  SetDlgCtrlID(m_pTime, IDC_TIME);
  m_pTime->setGeometry(30, 80, 200, 22);
  m_pTime->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
  // The field is read-only, so the user never edits it; the value sent is always the one the timer
  // last wrote.
  m_pTime->setReadOnly(true);
  pLabel->SetBuddy(m_pTime);
  auto* pSet = new CSkinButton(this, IDC_SET);
  pSet->SetImage("PictureSkin\\Btn_Round.jpg", 3, 0);
  pSet->SetTooltip(UiText(IDS_CTLTIP_UPDATETIME));
  pSet->move(245, 78);
  SetDefaultButton(pSet);
  SetFirstFocus(pSet);
  connect(pSet, &QAbstractButton::clicked, this, [this] { OnBtnSet(); });
  // The field is filled at once, so it is not blank during the first second before the timer's
  // first tick.
  ShowTime(QDateTime::currentDateTime());
  m_timer.setInterval(REFRESH_MS);
  connect(&m_timer, &QTimer::timeout, this, [this] { ShowTime(QDateTime::currentDateTime()); });
  m_timer.start();
}

void CDlgSystemNTP::ShowTime(const QDateTime& time) { m_pTime->setDateTime(time); }

void CDlgSystemNTP::OnBtnSet() {
  // The camera is looked up again on each click; if it is no longer known, the click does nothing
  // and shows no message.
  const DeviceInfo* pDevice = m_camera.Find(m_devices);
  if (pDevice == nullptr) return;
  // The field is refreshed only once per REFRESH_MS, so the time sent can be up to about one
  // second behind the computer's clock at the moment of the click.
  const QDateTime shown = m_pTime->dateTime();
  const ClockTime t{unsigned(shown.date().year()),   unsigned(shown.date().month()),
                    unsigned(shown.date().day()),    unsigned(shown.time().hour()),
                    unsigned(shown.time().minute()), unsigned(shown.time().second())};
  // If the clock fails validation, a balloon on the Set button shows the validation text, and
  // nothing is sent.
  if (Validation error = ValidateClock(t)) return ShowBalloon(IDC_SET, error->dwTextId, true);
  VLOG(3, "CDlgSystemNTP::OnBtnSet: id:%u", unsigned(pDevice->dwDVIPID));
  ShowSendResult(*this, IDC_SET, m_engCmd.Cmd_SetClock(pDevice->dwDVIPID, t));
}
