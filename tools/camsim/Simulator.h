#pragma once
// The cameras' sockets and the main loop: one unicast socket per camera (bound to its address and
// channel port, also used for its answers) and one multicast listener per interface and channel,
// shared by the cameras on that interface so that each hears every group request once.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "FaultInjector.h"
#include "OfflinePorts.h"
#include "RtspServer.h"
#include "Scenario.h"
#include "SimCamera.h"
#include "UdpSocket.h"

namespace camsim {

class CSimulator {
 public:
  explicit CSimulator(const Scenario& scenario);

  // Binds every socket; throws CNetworkError when one cannot be opened.
  void Open();
  // Serves requests until the stop flag is set or the duration has passed.
  void Run(const volatile std::sig_atomic_t& bStop);
  void PrintStats(std::FILE* out);

 private:
  struct CameraSlot {
    CSimCamera camera;
    std::unique_ptr<CUdpSocket> socket;
    FaultState faultState;
    int nInterfaceIndex = 0;
    std::unique_ptr<CUdpSocket> mediaSocket;  // sends the media streams, from a port of its own
    FaultState mediaFaultState;
  };
  struct Listener {
    CUdpSocket socket;
    EChannel enChannel;
    int nInterfaceIndex;
    std::vector<size_t> cameras;  // indexes into m_cameras
  };

  void OpenListener(size_t cameraIndex);
  void ServeListener(Listener& listener);
  void ServeCamera(size_t cameraIndex);
  void Deliver(size_t cameraIndex, const ReceivedRequest& request);
  void Send(CameraSlot& slot, const OutgoingDatagram& datagram);
  void SendMedia(CameraSlot& slot, std::span<const OutgoingDatagram> datagrams);
  void SendDueMedia();
  // Milliseconds to wait for requests before the next media frame is due.
  int PollTimeout_ms() const;
  static std::unique_ptr<CUdpSocket> OpenMediaSocket(uint32_t dwAddress, int nInterfaceIndex);
  void ReleaseHeldAnswers();
  void SendDueDatagrams();  // what the cameras send on their own (record answers), through the faults
  // SimulatorOffline.cpp: every socket to poll, offline ones included, and cameras that move.
  void BuildPollList(std::vector<pollfd>& fds) const;
  void MoveCamera(size_t cameraIndex, uint32_t dwAddress);

  std::vector<CameraSlot> m_cameras;
  std::vector<Listener> m_listeners;
  COfflinePorts m_offline;
  CFaultInjector m_faults;
  uint32_t m_uDuration_s;
  std::vector<uint8_t> m_buffer;
  std::string m_szRtspServer;
  std::vector<std::unique_ptr<CRtspServer>> m_rtspServers;
};

}  // namespace camsim
