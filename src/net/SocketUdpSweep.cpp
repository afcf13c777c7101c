/*
 * A worker thread sends one stored UDP packet to each other host of the local /24 network, one
 * host per step, and posts a report to a window after each sweep. SetSweepPacket fills the shared
 * Worker and starts the thread, StartSweep raises bWake, and the destructor raises bStop and waits
 * for bExited. These flags and the step are exchanged under the Worker's mutex.
 */
#include "net/SocketUdpSweep.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "log/DebugLog.h"

struct CSocketUdpSweep::Worker {
  explicit Worker(CEventLoop& eventLoop) : loop(eventLoop) {}

  CEventLoop& loop;
  std::mutex mutex;
  std::condition_variable wake;
  bool bWake = false;
  bool bStop = false;
  bool bExited = false;
  int hSocket = -1;  // a duplicate of the socket's handle, closed by the worker
  uint32_t dwLocalIp = 0;
  uint16_t usDestPort = 0;
  std::vector<uint8_t> packet;
  HWND hReportWnd = NULL_HWND;
  UINT uReportMsg = 0;
  uint32_t uStep_ms = kDefaultStep_ms;

  // Pauses one step; false when the stop flag is set.
  bool Pause() {
    std::unique_lock<std::mutex> lock(mutex);
    // True after a full step; wait_for with this predicate returns true only once bStop is set, so
    // a stop ends the pause at once.
    return !wake.wait_for(lock, std::chrono::milliseconds(uStep_ms), [this] { return bStop; });
  }
  // One sweep over hosts 1..254 of the /24 network; false when stopped on the way.
  bool Sweep() {
    // The low byte is the host part: with a low byte of 7 the loop sends to hosts 1..6 and 8..254,
    // 253 packets, about 12.65 s at the default 50 ms step.
    const uint32_t dwBase = dwLocalIp & 0xFFFFFF00;
    for (uint32_t h = 1; h <= 254; ++h) {
      uint32_t dwDest = dwBase + h;
      if (dwDest == dwLocalIp) continue;
      CSocketUdp::SendToSocket(hSocket, packet.data(), int(packet.size()), dwDest, usDestPort);
      if (!Pause()) return false;
    }
    return true;
  }
};

CSocketUdpSweep::CSocketUdpSweep(CEventLoop& loop)
    : CSocketUdp(loop), m_pWorker(std::make_shared<Worker>(loop)) {}

CSocketUdpSweep::~CSocketUdpSweep() {
  if (!m_hThread.joinable()) return;
  bool bExited;
  {
    std::unique_lock<std::mutex> lock(m_pWorker->mutex);
    m_pWorker->bStop = true;
    m_pWorker->wake.notify_all();
    // Waits at most kStopWait_ms, with the lock released meanwhile, for the worker to end its
    // step, close its handle and set bExited.
    bExited = m_pWorker->wake.wait_for(lock, std::chrono::milliseconds(kStopWait_ms),
                                       [this] { return m_pWorker->bExited; });
  }
  if (bExited) {
    m_hThread.join();
  } else {
    VLOG(1, "CSocketUdpSweep: worker did not stop within %u ms", kStopWait_ms);
    // Possible because the worker owns a shared_ptr to Worker and its own socket handle.
    m_hThread.detach();
  }
}

void CSocketUdpSweep::SetSweepStep(uint32_t uStep_ms) {
  std::lock_guard<std::mutex> lock(m_pWorker->mutex);
  m_pWorker->uStep_ms = uStep_ms;
}

void CSocketUdpSweep::SetSweepPacket(const uint8_t* pPacket, int nLength, uint16_t usDestPort) {
  if (m_hThread.joinable() || m_hSocket < 0) return;
  Worker& w = *m_pWorker;
  w.packet.assign(pPacket, pPacket + (nLength > 0 ? nLength : 0));
  w.usDestPort = usDestPort;
  w.dwLocalIp = GetLocalIp();
  w.hSocket = dup(m_hSocket);
  m_hThread = std::thread(&CSocketUdpSweep::RunWorker, m_pWorker);
}

void CSocketUdpSweep::StartSweep(HWND hReportWnd, UINT uReportMsg) {
  std::lock_guard<std::mutex> lock(m_pWorker->mutex);
  m_pWorker->hReportWnd = hReportWnd;
  m_pWorker->uReportMsg = uReportMsg;
  m_pWorker->bWake = true;
  m_pWorker->wake.notify_all();
}

void CSocketUdpSweep::RunWorker(std::shared_ptr<Worker> pWorker) {
  Worker& w = *pWorker;
  for (;;) {
    HWND hReportWnd;
    UINT uReportMsg;
    {
      std::unique_lock<std::mutex> lock(w.mutex);
      w.wake.wait(lock, [&w] { return w.bWake || w.bStop; });
      if (w.bStop) break;
      // Clearing before the sweep lets a StartSweep during it set bWake again, which gives exactly
      // one more sweep.
      w.bWake = false;
      hReportWnd = w.hReportWnd;
      uReportMsg = w.uReportMsg;
    }
    if (!w.Sweep()) break;
    w.loop.PostMessage(hReportWnd, uReportMsg, 0, FD_READ);
  }
  close(w.hSocket);
  std::lock_guard<std::mutex> lock(w.mutex);
  w.bExited = true;
  w.wake.notify_all();
}
