/*
 * Routes offline-protocol datagrams between sockets and each camera's CSimOffline. Every camera
 * owns a socket on its own address. Each interface with a multicast-answering camera gets one
 * group listener that holds the indices of its cameras. The caller polls the descriptors from
 * AppendPollFds, passes each ready one to Serve, applies the returned CameraMove entries through
 * Move or CancelMove, and calls SendDue at the time NextDue_ms gives. Camera indices are positions
 * in m_cameras, fixed by the order of AddCamera.
 */
#include "OfflinePorts.h"

#include <algorithm>
#include <cerrno>

#include "ScenarioValues.h"
#include "SimLog.h"

namespace camsim {
namespace {

// Bounds the datagrams one Serve call reads from a socket; any left stay queued on it, and poll
// reports the socket again on the next wake.
constexpr int kMaxDatagramsPerWake = 64;

std::unique_ptr<CUdpSocket> OpenCameraSocket(uint32_t dwAddress, int nInterfaceIndex) {
  auto socket = std::make_unique<CUdpSocket>(dwAddress, kOfflineUnicastPort);
  socket->SetMulticastSender(dwAddress, nInterfaceIndex);
  return socket;
}

}  // namespace

void COfflinePorts::AddCamera(CSimCamera& camera, int nInterfaceIndex) {
  const CameraConfig& config = camera.Config();
  // Only a pointer to the camera is kept, so the CSimCamera must outlive this object; the new
  // entry's index is size() - 1.
  m_cameras.push_back({&camera, CSimOffline(config), OpenCameraSocket(config.dwAddress, nInterfaceIndex)});
  if (config.bAnswerMulticast) Listen(m_cameras.size() - 1, nInterfaceIndex);
}

void COfflinePorts::Listen(size_t cameraIndex, int nInterfaceIndex) {
  // There is one listener per interface: a second camera on the same interface finds the listener
  // the first one created and only adds its index.
  auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                         [&](const Listener& l) { return l.nInterfaceIndex == nInterfaceIndex; });
  if (it == m_listeners.end()) {
    CUdpSocket socket(kOfflineRequestGroup, kOfflineGroupPort);
    socket.JoinGroup(kOfflineRequestGroup, nInterfaceIndex);
    m_listeners.push_back({std::move(socket), nInterfaceIndex, {}});
    it = std::prev(m_listeners.end());
  }
  it->cameras.push_back(cameraIndex);
}

void COfflinePorts::AppendPollFds(std::vector<pollfd>& fds) const {
  for (const Listener& listener : m_listeners) fds.push_back({listener.socket.Fd(), POLLIN, 0});
  for (const Camera& camera : m_cameras) fds.push_back({camera.socket->Fd(), POLLIN, 0});
}

void COfflinePorts::Serve(int fd, uint64_t uNow_ms, std::vector<CameraMove>& moves) {
  for (Listener& listener : m_listeners) {
    if (listener.socket.Fd() != fd) continue;
    for (int n = 0; n < kMaxDatagramsPerWake; ++n) {
      auto from = listener.socket.Receive(m_buffer);
      if (!from) return;
      // A multicast request reaches every camera listed on the listener, and each of them counts
      // it as one of its requests.
      for (size_t index : listener.cameras)
        Deliver(index, std::span(m_buffer).first(from->uLength), true, *from, uNow_ms, moves);
    }
    return;
  }
  for (size_t index = 0; index < m_cameras.size(); ++index) {
    if (m_cameras[index].socket->Fd() != fd) continue;
    for (int n = 0; n < kMaxDatagramsPerWake; ++n) {
      auto from = m_cameras[index].socket->Receive(m_buffer);
      if (!from) return;
      Deliver(index, std::span(m_buffer).first(from->uLength), false, *from, uNow_ms, moves);
    }
    return;
  }
}

void COfflinePorts::Deliver(size_t cameraIndex, std::span<const uint8_t> datagram, bool bMulticast,
                            const Datagram& from, uint64_t uNow_ms, std::vector<CameraMove>& moves) {
  Camera& camera = m_cameras[cameraIndex];
  CameraStats& stats = camera.pCamera->Stats();
  ++stats.uRequests;
  if (!bMulticast && !camera.pCamera->Config().bAnswerUnicast) {
    ++stats.uIgnored;
    return;
  }
  OfflineReply reply;
  try {
    reply = camera.offline.Handle(datagram);
  } catch (const CWireError& e) {
    LogVerbose("%s: drops an offline request from %s:%u: %s", camera.pCamera->Label(),
               FormatAddress(from.dwAddress).c_str(), from.usPort, e.what());
  }
  // Multicast requests are answered to the answer group on the group port, and unicast ones to the
  // sender's address and port; delayed answers keep the same destination.
  const uint32_t dwTo = bMulticast ? kOfflineAnswerGroup : from.dwAddress;
  const uint16_t usTo = bMulticast ? kOfflineGroupPort : from.usPort;
  if (!reply.answer) {
    ++stats.uIgnored;
  } else {
    ++stats.uAnswers;
    SendAnswer(camera, *reply.answer, dwTo, usTo);
  }
  for (DelayedAnswer& later : reply.later) {
    const uint64_t uDue_ms = uNow_ms + later.uDelay_ms;
    // upper_bound keeps m_delayed in due order and puts a new entry after those with the same due
    // time. With entries due at 100, 150 and 150, a new 150 goes in fourth, so equal times are
    // sent in queue order.
    auto at = std::upper_bound(m_delayed.begin(), m_delayed.end(), uDue_ms,
                               [](uint64_t due, const Delayed& d) { return due < d.uDue_ms; });
    m_delayed.insert(at, {uDue_ms, cameraIndex, dwTo, usTo, std::move(later.datagram)});
  }
  if (reply.moveTo) moves.push_back({cameraIndex, *reply.moveTo});
}

void COfflinePorts::SendAnswer(Camera& camera, const std::vector<uint8_t>& datagram, uint32_t dwTo,
                               uint16_t usTo) {
  CameraStats& stats = camera.pCamera->Stats();
  if (camera.socket->SendTo(datagram, dwTo, usTo)) {
    ++stats.uSent;
    // Byte 1 of the answer is logged as its code, so an answer must be at least two bytes long.
    LogVerbose("%s: -> offline 0x%02X, %zu bytes to %s:%u", camera.pCamera->Label(), datagram[1],
               datagram.size(), FormatAddress(dwTo).c_str(), usTo);
  } else {
    ++stats.uSendErrors;
    LogError("%s: offline send to %s:%u failed: errno %d", camera.pCamera->Label(),
             FormatAddress(dwTo).c_str(), usTo, errno);
  }
}

void COfflinePorts::SendDue(uint64_t uNow_ms) {
  size_t nDue = 0;
  while (nDue < m_delayed.size() && m_delayed[nDue].uDue_ms <= uNow_ms) ++nDue;
  std::vector<Delayed> due(std::make_move_iterator(m_delayed.begin()),
                           std::make_move_iterator(m_delayed.begin() + static_cast<ptrdiff_t>(nDue)));
  m_delayed.erase(m_delayed.begin(), m_delayed.begin() + static_cast<ptrdiff_t>(nDue));
  for (const Delayed& d : due) {
    // A delayed answer counts as an answer only when it is sent.
    ++m_cameras[d.cameraIndex].pCamera->Stats().uAnswers;
    SendAnswer(m_cameras[d.cameraIndex], d.datagram, d.dwTo, d.usTo);
  }
}

std::optional<uint64_t> COfflinePorts::NextDue_ms() const {
  if (m_delayed.empty()) return std::nullopt;
  return m_delayed.front().uDue_ms;
}

void COfflinePorts::Move(size_t cameraIndex, uint32_t dwAddress, int nInterfaceIndex) {
  Camera& camera = m_cameras[cameraIndex];
  // The new socket is opened before anything changes, so a throw here leaves the camera on its old
  // socket and listeners.
  auto socket = OpenCameraSocket(dwAddress, nInterfaceIndex);
  for (Listener& listener : m_listeners) std::erase(listener.cameras, cameraIndex);
  // Replacing the pointer destroys the old socket; the old interface's listener stays even when no
  // camera is left on it.
  camera.socket = std::move(socket);
  camera.offline.SetAddress(dwAddress);
  if (camera.pCamera->Config().bAnswerMulticast) Listen(cameraIndex, nInterfaceIndex);
}

void COfflinePorts::CancelMove(size_t cameraIndex) {
  Camera& camera = m_cameras[cameraIndex];
  // Only the offline side's address goes back to the configured one; the socket and listeners are
  // left as they are.
  camera.offline.SetAddress(camera.pCamera->Config().dwAddress);
}

}  // namespace camsim
