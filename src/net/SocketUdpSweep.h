#pragma once
// A UDP socket with a worker thread that sends one stored packet to every host of the bound
// address's /24 network, one host per step, whenever it is woken.
#include <cstdint>
#include <memory>
#include <thread>

#include "net/SocketUdp.h"

class CSocketUdpSweep final : public CSocketUdp {
 public:
  static constexpr uint32_t kDefaultStep_ms = 50;
  static constexpr uint32_t kStopWait_ms = 3000;

  explicit CSocketUdpSweep(CEventLoop& loop);
  // Stops a running sweep and waits (bounded) for the worker.
  ~CSocketUdpSweep() override;

  // Pause after each host; takes effect at the next host.
  void SetSweepStep(uint32_t uStep_ms);
  // Keeps a copy of the packet for the destination port and starts the worker; call after Open.
  void SetSweepPacket(const uint8_t* pPacket, int nLength, uint16_t usDestPort);
  // Wakes the worker for one sweep (a sweep under way is followed by one more); its end is
  // reported by posting (uReportMsg, 0, FD_READ) to hReportWnd.
  void StartSweep(HWND hReportWnd, UINT uReportMsg);

 private:
  struct Worker;
  static void RunWorker(std::shared_ptr<Worker> pWorker);

  // Shared with the worker thread, so that a worker that does not end in time can be left running.
  std::shared_ptr<Worker> m_pWorker;
  std::thread m_hThread;
};
