/*
 * Runs the simulated cameras' network side. Open creates each camera's unicast and media sockets,
 * the shared multicast listeners, the offline ports and any RTSP servers, and must come before
 * Run. Run polls until the stop flag is set or the duration ends, and hands each readable socket
 * to the listener, camera or offline code by its position in the poll list. It then moves cameras
 * and sends what is due. Answers, self-sent datagrams and media all pass through the fault
 * injector, and every socket receives into the one shared buffer.
 */
#include "Simulator.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "ScenarioValues.h"
#include "SimLog.h"

namespace camsim {
namespace {

constexpr size_t kReceiveBuffer = 4096;
// Upper bound on each poll wait, so the stop flag and the end time are checked at least this
// often, even with no traffic or media.
constexpr int kPollInterval_ms = 100;
constexpr int kMaxDatagramsPerWake = 64;           // per socket, so one busy socket cannot starve the others
constexpr int kMediaSendBuffer = 4 * 1024 * 1024;  // a key frame of a large picture goes out at once

// Uses the steady clock, so wall-clock changes do not shift due times or the end of the run.
uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

CSimulator::CSimulator(const Scenario& scenario)
    : m_faults(scenario.uSeed),
      m_uDuration_s(scenario.uDuration_s),
      m_buffer(kReceiveBuffer),
      m_szRtspServer(scenario.szRtspServer) {
  // Sockets stay null until Open. Slots keep scenario order, and listeners store their indexes.
  for (const auto& config : scenario.cameras)
    m_cameras.push_back({CSimCamera(config), nullptr, {}, 0, nullptr, {}});
}

void CSimulator::Open() {
  for (size_t i = 0; i < m_cameras.size(); ++i) {
    CameraSlot& slot = m_cameras[i];
    const CameraConfig& config = slot.camera.Config();
    // The interface index found for the camera's address is used for the multicast sender, the
    // media socket, the group join and the offline ports.
    slot.nInterfaceIndex = FindInterfaceIndex(config.dwAddress);
    slot.socket = std::make_unique<CUdpSocket>(config.dwAddress, slot.camera.Endpoints().usUnicastPort);
    slot.socket->SetMulticastSender(config.dwAddress, slot.nInterfaceIndex);
    slot.mediaSocket = OpenMediaSocket(config.dwAddress, slot.nInterfaceIndex);
    // Only cameras that answer multicast join a listener. An RTSP server is made only for a
    // non-zero RTSP port.
    if (config.bAnswerMulticast) OpenListener(i);
    m_offline.AddCamera(slot.camera, slot.nInterfaceIndex);
    if (config.media.usRtspPort != 0)
      m_rtspServers.push_back(
          std::make_unique<CRtspServer>(m_szRtspServer, config.dwAddress, config.media, slot.camera.Label()));
    LogVerbose("%s: %s channel on %s (interface %d), multicast %s, unicast %s", slot.camera.Label(),
               slot.camera.Endpoints().pszName, FormatAddress(config.dwAddress).c_str(), slot.nInterfaceIndex,
               config.bAnswerMulticast ? "yes" : "no", config.bAnswerUnicast ? "yes" : "no");
  }
}

void CSimulator::OpenListener(size_t cameraIndex) {
  const CameraSlot& slot = m_cameras[cameraIndex];
  EChannel enChannel = slot.camera.Config().enChannel;
  // One listener per channel and interface. A second camera with the same pair is added to the
  // existing socket, so Deliver runs once per camera for each group datagram.
  auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const Listener& l) {
    return l.enChannel == enChannel && l.nInterfaceIndex == slot.nInterfaceIndex;
  });
  if (it == m_listeners.end()) {
    const ChannelEndpoints& endpoints = slot.camera.Endpoints();
    CUdpSocket socket(endpoints.dwRequestGroup, endpoints.usGroupPort);
    socket.JoinGroup(endpoints.dwRequestGroup, slot.nInterfaceIndex);
    m_listeners.push_back({std::move(socket), enChannel, slot.nInterfaceIndex, {}});
    // push_back may reallocate, so the iterator is taken afresh.
    it = std::prev(m_listeners.end());
  }
  it->cameras.push_back(cameraIndex);
}

void CSimulator::Run(const volatile std::sig_atomic_t& bStop) {
  // A 30 s duration ends the loop 30000 ms after the start; with 0 the loop body never runs.
  const uint64_t uEnd_ms = NowMs() + uint64_t{m_uDuration_s} * 1000;
  std::vector<pollfd> fds;
  std::vector<CameraMove> moves;
  while (!bStop && NowMs() < uEnd_ms) {
    BuildPollList(fds);  // a camera that moved has new sockets
    // A signal interrupts poll with EINTR and the loop goes back to check the stop flag. With
    // ready at 0 or -1, no entry is served.
    int ready = poll(fds.data(), fds.size(), PollTimeout_ms());
    if (ready < 0 && errno != EINTR) {
      LogError("poll failed: errno %d", errno);
      break;
    }
    for (size_t i = 0; ready > 0 && i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      // These index ranges require BuildPollList's order: listeners first, then one entry per
      // camera, then the offline sockets.
      if (i < m_listeners.size()) {
        ServeListener(m_listeners[i]);
      } else if (i < m_listeners.size() + m_cameras.size()) {
        ServeCamera(i - m_listeners.size());
      } else {
        m_offline.Serve(fds[i].fd, NowMs(), moves);
      }
    }
    // Moves reported by the offline sockets are applied only after the pass, so the fds indexes
    // matched the sockets while they were walked.
    for (const CameraMove& move : moves) MoveCamera(move.cameraIndex, move.dwAddress);
    moves.clear();
    // Held answers are released first, then self-sent datagrams, offline sends and media follow,
    // each against a fresh time.
    ReleaseHeldAnswers();
    SendDueDatagrams();
    m_offline.SendDue(NowMs());
    SendDueMedia();
  }
}

std::unique_ptr<CUdpSocket> CSimulator::OpenMediaSocket(uint32_t dwAddress, int nInterfaceIndex) {
  // Port 0 lets the system pick the source port, so media leave from a different port than the
  // unicast answers.
  auto socket = std::make_unique<CUdpSocket>(dwAddress, 0);
  socket->SetMulticastSender(dwAddress, nInterfaceIndex);
  socket->SetSendBuffer(kMediaSendBuffer);
  return socket;
}

int CSimulator::PollTimeout_ms() const {
  uint64_t uNow_ms = NowMs();
  uint64_t uWait_ms = kPollInterval_ms;
  for (const auto& slot : m_cameras) {
    if (auto due = slot.camera.NextMediaDue_ms())
      uWait_ms = std::min(uWait_ms, *due > uNow_ms ? *due - uNow_ms : 0);
  }
  if (auto due = m_offline.NextDue_ms()) uWait_ms = std::min(uWait_ms, *due > uNow_ms ? *due - uNow_ms : 0);
  return static_cast<int>(uWait_ms);
}

// Media datagrams go through the faults like answers, with a reorder slot of their own; what is
// due goes out in one batch per camera.
void CSimulator::SendDueMedia() {
  uint64_t uNow_ms = NowMs();
  std::vector<OutgoingDatagram> batch;
  for (auto& slot : m_cameras) {
    batch.clear();
    for (auto& due : slot.camera.TakeMediaDue(uNow_ms)) {
      // Apply may turn one due datagram into none or several. The held one released afterwards
      // joins the same batch.
      for (auto& datagram : m_faults.Apply(std::move(due), slot.camera.Config().faults, slot.mediaFaultState,
                                           slot.camera.Stats(), uNow_ms))
        batch.push_back(std::move(datagram));
    }
    if (auto held = m_faults.Release(slot.mediaFaultState, uNow_ms)) batch.push_back(std::move(*held));
    if (!batch.empty()) SendMedia(slot, batch);
  }
}

void CSimulator::SendMedia(CameraSlot& slot, std::span<const OutgoingDatagram> datagrams) {
  CameraStats& stats = slot.camera.Stats();
  // uSent grows by the count SendBatch returns; the callback counts and logs each failed datagram
  // instead.
  stats.uSent += static_cast<uint32_t>(
      slot.mediaSocket->SendBatch(datagrams, [&](const OutgoingDatagram& datagram, int nErrno) {
        ++stats.uSendErrors;
        LogVerbose("%s: media send to %s:%u failed: errno %d", slot.camera.Label(),
                   FormatAddress(datagram.dwAddress).c_str(), datagram.usPort, nErrno);
      }));
}

void CSimulator::ServeListener(Listener& listener) {
  // Handles at most kMaxDatagramsPerWake per call, and stops early when Receive yields nothing.
  for (int n = 0; n < kMaxDatagramsPerWake; ++n) {
    auto datagram = listener.socket.Receive(m_buffer);
    if (!datagram) return;
    // The request views m_buffer, so every camera's Deliver finishes before the next Receive
    // overwrites it. The flag is true here and false in ServeCamera.
    ReceivedRequest request{std::span(m_buffer).first(datagram->uLength), true, datagram->dwAddress,
                            datagram->usPort};
    for (size_t index : listener.cameras) Deliver(index, request);
  }
}

void CSimulator::ServeCamera(size_t cameraIndex) {
  for (int n = 0; n < kMaxDatagramsPerWake; ++n) {
    auto datagram = m_cameras[cameraIndex].socket->Receive(m_buffer);
    if (!datagram) return;
    Deliver(cameraIndex,
            {std::span(m_buffer).first(datagram->uLength), false, datagram->dwAddress, datagram->usPort});
  }
}

void CSimulator::Deliver(size_t cameraIndex, const ReceivedRequest& request) {
  CameraSlot& slot = m_cameras[cameraIndex];
  // The camera may not answer at all. Otherwise Apply returns what to send now, which may be
  // nothing.
  auto answer = slot.camera.HandleRequest(request);
  if (!answer) return;
  for (const auto& datagram : m_faults.Apply(std::move(*answer), slot.camera.Config().faults, slot.faultState,
                                             slot.camera.Stats(), NowMs())) {
    Send(slot, datagram);
  }
}

void CSimulator::Send(CameraSlot& slot, const OutgoingDatagram& datagram) {
  CameraStats& stats = slot.camera.Stats();
  if (slot.socket->SendTo(datagram.bytes, datagram.dwAddress, datagram.usPort)) {
    ++stats.uSent;
    LogVerbose("%s: -> %zu bytes to %s:%u", slot.camera.Label(), datagram.bytes.size(),
               FormatAddress(datagram.dwAddress).c_str(), datagram.usPort);
  } else {
    ++stats.uSendErrors;
    LogError("%s: send to %s:%u failed: errno %d", slot.camera.Label(),
             FormatAddress(datagram.dwAddress).c_str(), datagram.usPort, errno);
  }
}

void CSimulator::ReleaseHeldAnswers() {
  uint64_t uNow_ms = NowMs();
  for (auto& slot : m_cameras) {
    // Releases at most one held answer per camera on each loop pass.
    if (auto held = m_faults.Release(slot.faultState, uNow_ms)) Send(slot, *held);
  }
}

void CSimulator::SendDueDatagrams() {
  uint64_t uNow_ms = NowMs();
  for (auto& slot : m_cameras) {
    // These datagrams share faultState with Deliver's answers, so both draw on one fault state per
    // camera.
    for (auto& due : slot.camera.TakeDue(uNow_ms)) {
      for (const auto& datagram : m_faults.Apply(std::move(due), slot.camera.Config().faults, slot.faultState,
                                                 slot.camera.Stats(), uNow_ms))
        Send(slot, datagram);
    }
  }
}

void CSimulator::PrintStats(std::FILE* out) {
  for (auto& slot : m_cameras)
    PrintCameraStats(out, slot.camera.Label(), slot.camera.Stats(), slot.camera.Media());
}

}  // namespace camsim
