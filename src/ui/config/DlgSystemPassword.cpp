/*
 * Builds the password-change dialog and runs one change at a time through a CPasswordChange
 * member. OnBtnOk reads the three edits, checks them against the stored password, and starts the
 * change. It then disables OK until OnChangeDone reports the outcome. The edits are wiped whenever
 * the dialog finishes and again in the destructor.
 */
#include "ui/config/DlgSystemPassword.h"

#include <algorithm>
#include <array>

#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "platform/SecureWipe.h"
#include "protocol/CmdValidation.h"
#include "ui/UiText.h"
#include "ui/main/DialogFrame.h"
#include "ui/skin/ByteWidthLimit.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinEdit.h"

namespace {
// One row per edit: the edit's control id, its label text, and the vertical position shared by the
// label and the edit.
struct Row {
  int nId;
  uint32_t dwTextId;
  int nY;
};
constexpr Row kRows[] = {
    {CDlgSystemPassword::IDC_OLD, IDS_ST_OLDPASSWD, 45},
    {CDlgSystemPassword::IDC_NEW, IDS_ST_NEWPASSWD, 80},
    {CDlgSystemPassword::IDC_CONFIRM, IDS_ST_CONFIRMPASSWD, 115},
};
}  // namespace

CDlgSystemPassword::CDlgSystemPassword(QWidget* pParent, IDeviceManager& devices, CEventLoop& loop,
                                       CEngCmd& engCmd, CameraKey camera)
    : CDlgBasic(pParent, Kind::Dialog),
      m_devices(devices),
      m_camera(camera),
      m_change(loop, engCmd, devices,
               [this](CPasswordChange::Outcome enOutcome) { OnChangeDone(enOutcome); }) {
  // Only the OK button is connected here; Cancel and close already reject through the shared
  // frame.
  const DialogFrame frame = MakeDialogFrame(*this, IDS_CTL_UPDATEPASSWD, /*bCloseButton=*/true);
  for (const Row& row : kRows) {
    CSkinLabel* pLabel = MakeLabel(*this, {40, row.nY, 110, 20});
    pLabel->SetText(GetText(row.dwTextId));
    auto* pEdit = new CSkinEdit(this, row.nId);
    pEdit->setGeometry(155, row.nY, 150, 20);
    MakePasswordEdit(*pEdit, PASSWORD_BYTES);
    pLabel->SetBuddy(pEdit);
  }
  SetFirstFocus(Edit(IDC_OLD));
  connect(frame.pOk, &QAbstractButton::clicked, this, [this] { OnBtnOk(); });
  // The finished signal fires on both accept and reject, so the edits are wiped whichever way the
  // dialog closes.
  connect(this, &QDialog::finished, this, [this] { WipeEdits(); });
}

CDlgSystemPassword::~CDlgSystemPassword() { WipeEdits(); }

// The cast assumes the id names one of the edits created in the constructor; the row ids are the
// only ones passed.
CSkinEdit* CDlgSystemPassword::Edit(int nId) const { return static_cast<CSkinEdit*>(GetDlgItem(this, nId)); }

void CDlgSystemPassword::WipeEdits() {
  for (const Row& row : kRows) WipeEdit(*Edit(row.nId));
}

void CDlgSystemPassword::OnBtnOk() {
  // While a change is waiting for the camera, further OK presses are ignored, so a second request
  // never overlaps the first.
  if (m_change.GetOutcome() == CPasswordChange::Outcome::Waiting) return;
  const DeviceInfo* pDevice = m_camera.Find(m_devices);
  // If the camera is gone, the dialog closes as if cancelled.
  if (pDevice == nullptr) return reject();
  VLOG(3, "{CDlgSystemPassword::OnBtnOk:begin id:%d", int(pDevice->dwDVIPID));
  std::string szOld = Edit(IDC_OLD)->text().toStdString();
  std::string szNew = Edit(IDC_NEW)->text().toStdString();
  std::string szConfirm = Edit(IDC_CONFIRM)->text().toStdString();
  std::array<uint8_t, PASSWORD_BYTES> oldPassword{}, newPassword{};
  // This is declared before every return below, so the three strings and two arrays it is given
  // are covered on each path out.
  const CWipeOnExit wipe(szOld, szNew, szConfirm, oldPassword, newPassword);
  // The edits hold at most 16 bytes each.
  std::copy_n(szOld.begin(), std::min(szOld.size(), PASSWORD_BYTES), oldPassword.begin());
  // Both arrays start zeroed, so a shorter password leaves trailing zero bytes; for example, "abc"
  // fills three bytes and the rest stay 0.
  std::copy_n(szNew.begin(), std::min(szNew.size(), PASSWORD_BYTES), newPassword.begin());
  const std::span<const uint8_t, PASSWORD_BYTES> stored(
      PasswordSource(m_devices, *pDevice).stPasswordInfo.pszInputPassword, PASSWORD_BYTES);
  // Field 0 means the old password was refused, and the balloon goes to the old-password edit; any
  // other field puts it on the confirmation edit.
  if (Validation error = ValidatePasswordChange(oldPassword, stored, szNew, szConfirm))
    return ShowBalloon(error->nField == 0 ? IDC_OLD : IDC_CONFIRM, error->dwTextId, true);
  if (m_change.Start(*pDevice, oldPassword, newPassword) == CPasswordChange::Outcome::NotSent)
    return ShowBalloon(IDC_OK, IDS_CTLTIP_SAVETOFAIL, true);
  // OK stays disabled until OnChangeDone runs, whatever the outcome.
  GetDlgItem(this, IDC_OK)->setEnabled(false);
}

void CDlgSystemPassword::OnChangeDone(CPasswordChange::Outcome enOutcome) {
  GetDlgItem(this, IDC_OK)->setEnabled(true);
  // Only an accepted change closes the dialog. On any other outcome it stays open with its edits
  // intact, so the user can retry.
  if (enOutcome == CPasswordChange::Outcome::Accepted) return accept();
  ShowBalloon(IDC_OK, IDS_PASSWORD_CHANGE_FAIL, true);
}
