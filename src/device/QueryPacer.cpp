/*
 * Queues query passes per camera and sends them through ContinueQueryPass under a per-tick request
 * budget. The deque holds the order and the set holds one key per waiting camera, so a camera has
 * at most one waiting pass; Pop and Cancel keep the two in step. Each queueing call sends at once
 * from whatever budget is left, and OnTick refills the budget.
 */
#include "device/QueryPacer.h"

#include <algorithm>

#include "device/IDeviceManager.h"
#include "device/QueryPlan.h"

CQueryPacer::CQueryPacer(CEventLoop& loop, HWND hWnd, uintptr_t uTimerId, const IDeviceManager& devices,
                         CEngCmd& engCmd, CEngOffCmd& engOffCmd)
    : m_loop(loop),
      m_hWnd(hWnd),
      m_uTimerId(uTimerId),
      m_devices(devices),
      m_engCmd(engCmd),
      m_engOffCmd(engOffCmd) {}

void CQueryPacer::Queue(const DeviceInfo& device) {
  if (device.stQueryDone.uPassCount >= QUERY_PLAN_MAX_PASSES) return;
  if (!m_setQueued.insert(KeyOf(device.dwDVIPID, device.enCameraType)).second) return;
  m_queue.push_back({device.dwDVIPID, device.enCameraType, 0});
  Send();
}

void CQueryPacer::QueueFirst(const DeviceInfo& device) {
  // Cancel comes first, so even a camera whose passes are used up loses its waiting pass.
  Cancel(device);
  if (device.stQueryDone.uPassCount >= QUERY_PLAN_MAX_PASSES) return;
  m_setQueued.insert(KeyOf(device.dwDVIPID, device.enCameraType));
  m_queue.push_front({device.dwDVIPID, device.enCameraType, 0});
  Send();
}

void CQueryPacer::Cancel(const DeviceInfo& device) {
  if (m_setQueued.erase(KeyOf(device.dwDVIPID, device.enCameraType)) == 0) return;
  std::erase_if(m_queue, [&](const Pass& pass) {
    return pass.dwDVIPID == device.dwDVIPID && pass.enCameraType == device.enCameraType;
  });
}

void CQueryPacer::OnTick() {
  m_nBudget = REQUESTS_PER_TICK;
  Send();
  // A tick that sent nothing ends the ticking; the next request starts it again.
  if (m_nBudget == REQUESTS_PER_TICK) {
    m_loop.KillTimer(m_hWnd, m_uTimerId);
    m_bTicking = false;
  }
}

void CQueryPacer::Pop() {
  m_setQueued.erase(KeyOf(m_queue.front().dwDVIPID, m_queue.front().enCameraType));
  m_queue.pop_front();
}

void CQueryPacer::Send() {
  const size_t nBudgetBefore = m_nBudget;
  while (!m_queue.empty() && m_nBudget > 0) {
    Pass& pass = m_queue.front();
    // A camera that went absent while it waited has had its plan reset; it is queued again when it
    // answers.
    DeviceInfo* pDevice = m_devices.GetDevice(pass.dwDVIPID, pass.enCameraType);
    const DeviceInfo* pParent =
        pass.enCameraType == CHILD ? m_devices.GetParentDevice(pass.dwDVIPID) : nullptr;
    // A channel counts as present through its recorder; other cameras count through themselves.
    const DeviceInfo* pTop = pParent != nullptr ? pParent : pDevice;
    if (pDevice == nullptr || pTop == nullptr || !pTop->bIsExist) {
      Pop();
      continue;
    }
    pass.nNextStep = ContinueQueryPass(*pDevice, pParent, m_engCmd, m_engOffCmd, pass.nNextStep, m_nBudget);
    // An unfinished pass means the budget ran out, so the loop ends with that pass still at the
    // front. With 64 left, a camera needing 20 requests finishes, and the next one sends 44 and
    // waits.
    if (pass.nNextStep == QUERY_PLAN_STEPS) Pop();
  }
  // The timer starts only when this call sent something.
  if (m_nBudget < nBudgetBefore && !m_bTicking) {
    m_loop.SetTimer(m_hWnd, m_uTimerId, PACE_PERIOD_MS);
    m_bTicking = true;
  }
}
