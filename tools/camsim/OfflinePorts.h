#pragma once
// The cameras' offline-protocol sockets: one per camera on its address, port 8001 (its unicast
// requests and all its offline answers), and one listener per interface on the request group
// 236.5.7.1:8000, shared by the cameras on that interface. A camera whose wired address is set
// anew moves: its socket is bound again on the new address.
#include <poll.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "SimCamera.h"
#include "SimOffline.h"
#include "UdpSocket.h"

namespace camsim {

struct CameraMove {
  size_t cameraIndex;
  uint32_t dwAddress;
};

class COfflinePorts {
 public:
  COfflinePorts() : m_buffer(4096) {}

  // Cameras are added in the simulator's order, so both use the same index. Throws CNetworkError.
  void AddCamera(CSimCamera& camera, int nInterfaceIndex);
  void AppendPollFds(std::vector<pollfd>& fds) const;
  // Serves the socket with this descriptor; the moves that set requests ask for are appended.
  void Serve(int fd, uint64_t uNow_ms, std::vector<CameraMove>& moves);
  // Binds the camera's socket on the new address and listens on its interface. Throws
  // CNetworkError and leaves the sockets as they were.
  void Move(size_t cameraIndex, uint32_t dwAddress, int nInterfaceIndex);
  // A move that failed: the camera keeps the address its online side has.
  void CancelMove(size_t cameraIndex);
  // Sends the delayed answers that are due; the time of the next one, if any.
  void SendDue(uint64_t uNow_ms);
  std::optional<uint64_t> NextDue_ms() const;

 private:
  struct Camera {
    CSimCamera* pCamera;
    CSimOffline offline;
    std::unique_ptr<CUdpSocket> socket;
  };
  struct Listener {
    CUdpSocket socket;
    int nInterfaceIndex;
    std::vector<size_t> cameras;
  };

  struct Delayed {
    uint64_t uDue_ms;
    size_t cameraIndex;
    uint32_t dwTo;
    uint16_t usTo;
    std::vector<uint8_t> datagram;
  };

  void Listen(size_t cameraIndex, int nInterfaceIndex);
  void SendAnswer(Camera& camera, const std::vector<uint8_t>& datagram, uint32_t dwTo, uint16_t usTo);
  void Deliver(size_t cameraIndex, std::span<const uint8_t> datagram, bool bMulticast, const Datagram& from,
               uint64_t uNow_ms, std::vector<CameraMove>& moves);

  std::vector<Camera> m_cameras;
  std::vector<Listener> m_listeners;
  std::vector<uint8_t> m_buffer;
  std::vector<Delayed> m_delayed;  // in due order
};

}  // namespace camsim
