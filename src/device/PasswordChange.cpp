/*
 * Runs one password change on a window of the event loop. Start subscribes to the password-result
 * event, sends the request and arms a timeout. OnMessage turns the timer, or the answer for the
 * same camera, into Finish. Finish stops both, stores the new password only on acceptance, wipes
 * the kept copy and reports through the callback.
 */
#include "device/PasswordChange.h"

#include <algorithm>

#include "log/DebugLog.h"
#include "platform/SecureWipe.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"

namespace {
constexpr uintptr_t TIMEOUT_TIMER = 1;
}  // namespace

CPasswordChange::CPasswordChange(CEventLoop& loop, CEngCmd& engine, IDeviceManager& devices,
                                 std::function<void(Outcome)> fnDone)
    : m_loop(loop),
      m_engine(engine),
      m_devices(devices),
      m_fnDone(std::move(fnDone)),
      m_hWnd(loop.CreateWindow(this)) {}

CPasswordChange::~CPasswordChange() {
  // Finish and a failed Start have already unsubscribed, so only a change still waiting needs it
  // here.
  if (m_enOutcome == Outcome::Waiting) m_engine.Unsubscribe(EVT_PASSWORD_RESULT, m_hWnd);
  m_loop.DestroyWindow(m_hWnd);
  SecureWipe(m_newPassword.data(), m_newPassword.size());
}

CPasswordChange::Outcome CPasswordChange::Start(const DeviceInfo& device,
                                                std::span<const uint8_t, PASSWORD_BYTES> oldPassword,
                                                std::span<const uint8_t, PASSWORD_BYTES> newPassword) {
  if (m_enOutcome == Outcome::Waiting) return Outcome::NotSent;
  VLOG(3, "CPasswordChange::Start: id:%u", unsigned(device.dwDVIPID));
  // A key rather than a pointer is kept, and Finish looks the camera up again after the wait.
  m_camera = CameraKey::Of(device);
  m_dwResult = 0;
  std::copy(newPassword.begin(), newPassword.end(), m_newPassword.begin());
  // Subscribing before the request goes out means the answer cannot arrive while nothing listens
  // for it.
  m_engine.Subscribe(EVT_PASSWORD_RESULT, m_hWnd, WM_USER, false);
  if (!m_engine.Cmd_ChangePassword(device.dwDVIPID, oldPassword, newPassword)) {
    m_engine.Unsubscribe(EVT_PASSWORD_RESULT, m_hWnd);
    SecureWipe(m_newPassword.data(), m_newPassword.size());
    // This path arms no timer and never calls fnDone.
    return m_enOutcome = Outcome::NotSent;
  }
  m_enOutcome = Outcome::Waiting;
  m_loop.SetTimer(m_hWnd, TIMEOUT_TIMER, ANSWER_TIMEOUT_MS);
  return m_enOutcome;
}

LRESULT CPasswordChange::OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Anything arriving after the outcome is settled is ignored, such as an answer that comes after
  // the timeout.
  if (m_enOutcome != Outcome::Waiting) return 0;
  if (uMsg == WM_TIMER) {
    Finish(Outcome::NoAnswer);
  } else if (uMsg == WM_USER && static_cast<uint32_t>(wParam) == m_camera.dwDVIPID) {
    m_dwResult = static_cast<uint32_t>(lParam);
    Finish(m_dwResult == 0 ? Outcome::Accepted : Outcome::Refused);
  }
  return 0;
}

void CPasswordChange::Finish(Outcome enOutcome) {
  m_loop.KillTimer(m_hWnd, TIMEOUT_TIMER);
  m_engine.Unsubscribe(EVT_PASSWORD_RESULT, m_hWnd);
  VLOG(3, "CPasswordChange::Finish: id:%u outcome:%d result:%u", unsigned(m_camera.dwDVIPID), int(enOutcome),
       unsigned(m_dwResult));
  if (enOutcome == Outcome::Accepted) {
    // The camera may have been forgotten during the wait: then there is nothing to store.
    if (DeviceInfo* pDevice = m_camera.Find(m_devices)) {
      PasswordInfo& info = pDevice->stPasswordInfo;
      std::copy(m_newPassword.begin(), m_newPassword.end(), info.pszInputPassword);
      // The proof is computed after the copy, so it is derived from the new password.
      info.ComputeEncryptedID();
    }
  }
  SecureWipe(m_newPassword.data(), m_newPassword.size());
  // The outcome is set before the callback, so fnDone may call Start again without getting
  // NotSent.
  m_enOutcome = enOutcome;
  if (m_fnDone) m_fnDone(enOutcome);
}
