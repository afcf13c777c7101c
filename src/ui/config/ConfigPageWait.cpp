/*
 * Polls on a timer whether the selected camera's answers for one settings page have arrived. Once
 * they have, it fills and enables the page; after PAGE_POLL_TICKS failed polls it gives up with a
 * failure balloon. Start resets the count and disables the page, and FillIfReady is tried at once
 * and then on each Tick. Stop halts the timer and turns only a running wait back to idle, so a
 * Ready or Failed state stays visible.
 */
#include "ui/config/ConfigPageWait.h"

#include "lang/TextIds.h"
#include "ui/UiText.h"
#include "ui/skin/DlgBasic.h"

CConfigPageWait::CConfigPageWait(CDlgBasic& page, const PageReadiness& readiness, IDeviceManager& devices,
                                 std::function<void(DeviceInfo&)> fnFill)
    : m_page(page), m_readiness(readiness), m_devices(devices), m_fnFill(std::move(fnFill)) {
  m_timer.setInterval(PAGE_POLL_MS);
  connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CConfigPageWait::Start() {
  m_timer.stop();
  m_nTicks = 0;
  m_page.setEnabled(false);
  m_enState = m_devices.GetSelectedDevice() != nullptr ? State::Waiting : State::Idle;
  // Answers already there fill the page at once; the asks count only after that.
  if (m_enState == State::Waiting && !FillIfReady()) m_timer.start();
}

void CConfigPageWait::Stop() {
  m_timer.stop();
  if (m_enState == State::Waiting) m_enState = State::Idle;
}

void CConfigPageWait::Tick() {
  if (m_enState != State::Waiting || FillIfReady()) return;
  // The immediate check in Start is not counted; the PAGE_POLL_TICKS-th failed tick ends the wait.
  if (++m_nTicks < PAGE_POLL_TICKS) return;
  m_timer.stop();
  m_enState = State::Failed;
  m_page.ShowBalloon(&m_page, UiText(IDS_GETINFO_FAIL), true);
}

bool CConfigPageWait::FillIfReady() {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr || !IsPageReady(m_readiness, m_devices, *pDevice)) return false;
  m_timer.stop();
  m_enState = State::Ready;
  m_fnFill(*pDevice);
  m_page.setEnabled(true);
  return true;
}

void ShowSendResult(CDlgBasic& page, int nCtrlId, bool bSent) {
  page.ShowBalloon(nCtrlId, bSent ? IDS_CTLTIP_SAVETORIGHT : IDS_CTLTIP_SAVETOFAIL, !bSent);
}
