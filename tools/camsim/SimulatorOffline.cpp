// The simulator's side of camera moves: the poll list follows the sockets, and a camera whose
// wired address was set anew binds all its sockets on that address.
#include "ScenarioValues.h"
#include "SimLog.h"
#include "Simulator.h"

namespace camsim {

void CSimulator::BuildPollList(std::vector<pollfd>& fds) const {
  fds.clear();
  for (const auto& listener : m_listeners) fds.push_back({listener.socket.Fd(), POLLIN, 0});
  for (const auto& slot : m_cameras) fds.push_back({slot.socket->Fd(), POLLIN, 0});
  m_offline.AppendPollFds(fds);
}

void CSimulator::MoveCamera(size_t cameraIndex, uint32_t dwAddress) {
  CameraSlot& slot = m_cameras[cameraIndex];
  try {
    const int nInterfaceIndex = FindInterfaceIndex(dwAddress);
    auto socket = std::make_unique<CUdpSocket>(dwAddress, slot.camera.Endpoints().usUnicastPort);
    socket->SetMulticastSender(dwAddress, nInterfaceIndex);
    auto mediaSocket = OpenMediaSocket(dwAddress, nInterfaceIndex);
    m_offline.Move(cameraIndex, dwAddress, nInterfaceIndex);
    for (Listener& listener : m_listeners) std::erase(listener.cameras, cameraIndex);
    slot.socket = std::move(socket);
    slot.mediaSocket = std::move(mediaSocket);
    slot.nInterfaceIndex = nInterfaceIndex;
    slot.camera.SetAddress(dwAddress);
    if (slot.camera.Config().bAnswerMulticast) OpenListener(cameraIndex);
    LogVerbose("%s: moved to %s (interface %d)", slot.camera.Label(), FormatAddress(dwAddress).c_str(),
               nInterfaceIndex);
  } catch (const CNetworkError& e) {
    LogError("%s: cannot move to %s: %s", slot.camera.Label(), FormatAddress(dwAddress).c_str(), e.what());
    m_offline.CancelMove(cameraIndex);
  }
}

}  // namespace camsim
