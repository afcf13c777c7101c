/*
 * Reads and sets the volume of a PulseAudio sink or source over a connection of its own. Open
 * connects, resolves the device name and accepts it only if its volume can be read. GetVolume and
 * SetVolume then take the connection lock, issue a request by name and wait in Complete. The
 * callbacks write into a struct on the caller's stack and call Signal to wake that wait. An empty
 * m_szDevice marks a control that is not open, and each public call checks it before touching the
 * connection.
 */
#include "audio/VolumeControl.h"

#include <algorithm>
#include <vector>

namespace {
// Lives on ReadVolume's stack while Complete waits; the callback fills it.
struct VolumeQuery {
  CPulseConnection* pConnection;
  pa_cvolume volume{};
  bool bFound = false;
};

template <typename Info>
void ReceiveVolume(pa_context*, const Info* pInfo, int nEnd, void* pUser) {
  auto* pQuery = static_cast<VolumeQuery*>(pUser);
  // Only a call with nEnd zero and an entry carries a volume, so an unknown device leaves bFound
  // false. Every call still signals.
  if (nEnd == 0 && pInfo) {
    pQuery->volume = pInfo->volume;
    pQuery->bFound = true;
  }
  pQuery->pConnection->Signal();
}

struct SetResult {
  CPulseConnection* pConnection;
  bool bSuccess = false;
};

void ReceiveSuccess(pa_context*, int nSuccess, void* pUser) {
  auto* pResult = static_cast<SetResult*>(pUser);
  pResult->bSuccess = nSuccess != 0;
  pResult->pConnection->Signal();
}
}  // namespace

// Values above VOLUME_MAX are clamped. The 64-bit product cannot overflow, and adding VOLUME_MAX /
// 2 rounds to nearest. VOLUME_MAX maps exactly to PA_VOLUME_NORM and 0 to 0.
pa_volume_t CVolumeControl::ToServerVolume(uint32_t dwVolume) {
  const uint64_t ullVolume = std::min(dwVolume, VOLUME_MAX);
  return static_cast<pa_volume_t>((ullVolume * PA_VOLUME_NORM + VOLUME_MAX / 2) / VOLUME_MAX);
}

// Server volumes above PA_VOLUME_NORM are clamped first, so any boosted level reads as VOLUME_MAX.
uint32_t CVolumeControl::FromServerVolume(pa_volume_t volume) {
  const uint64_t ullVolume = std::min<uint64_t>(volume, PA_VOLUME_NORM);
  return static_cast<uint32_t>((ullVolume * VOLUME_MAX + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

// An explicit name wins and a negative index picks the server default. Otherwise the index selects
// from the listed outputs or inputs, giving an empty name when it is out of range.
std::string CVolumeControl::DeviceToControl(const std::string& szDevice, int nDevice) {
  const bool bSpeaker = m_enKind == VolumeKind::Speaker;
  if (!szDevice.empty()) return szDevice;
  if (nDevice < 0) return m_pConnection->DefaultDevice(bSpeaker);
  const std::vector<PulseDevice> devices =
      bSpeaker ? m_pConnection->ListOutputs() : m_pConnection->ListInputs();
  return static_cast<size_t>(nDevice) < devices.size() ? devices[static_cast<size_t>(nDevice)].szName : "";
}

bool CVolumeControl::Open(const std::string& szDevice, int nDevice) {
  Close();
  auto pConnection = std::make_unique<CPulseConnection>();
  if (!pConnection->Connect(m_enKind == VolumeKind::Speaker ? "Velmora speaker volume"
                                                            : "Velmora microphone volume"))
    return false;
  // Stored only after a successful connect; on failure Close has already left the control empty.
  m_pConnection = std::move(pConnection);
  CPulseConnection::CLock lock(*m_pConnection);
  m_szDevice = DeviceToControl(szDevice, nDevice);
  pa_cvolume volume;
  // A device whose volume cannot be read is dropped, so later calls return at once.
  if (!m_szDevice.empty() && ReadVolume(volume)) return true;
  m_szDevice.clear();
  return false;
}

void CVolumeControl::Close() {
  m_pConnection.reset();
  m_szDevice.clear();
}

bool CVolumeControl::ReadVolume(pa_cvolume& volume) {
  VolumeQuery query{m_pConnection.get()};
  pa_context* pContext = m_pConnection->Context();
  pa_operation* pOperation = m_enKind == VolumeKind::Speaker
                                 ? pa_context_get_sink_info_by_name(pContext, m_szDevice.c_str(),
                                                                    ReceiveVolume<pa_sink_info>, &query)
                                 : pa_context_get_source_info_by_name(pContext, m_szDevice.c_str(),
                                                                      ReceiveVolume<pa_source_info>, &query);
  // A zero channel count is refused because GetVolume reads values[0] and SetVolume sets that many
  // channels.
  if (!m_pConnection->Complete(pOperation, CPulseConnection::TIMEOUT_MS) || !query.bFound ||
      query.volume.channels == 0)
    return false;
  volume = query.volume;
  return true;
}

uint32_t CVolumeControl::GetVolume() {
  if (m_szDevice.empty()) return 0;
  CPulseConnection::CLock lock(*m_pConnection);
  pa_cvolume volume;
  return ReadVolume(volume) ? FromServerVolume(volume.values[0]) : 0;
}

bool CVolumeControl::SetVolume(uint32_t dwVolume) {
  if (m_szDevice.empty()) return false;
  CPulseConnection::CLock lock(*m_pConnection);
  pa_cvolume volume;
  // The read supplies the device's channel count. Every channel then gets the same value, which
  // replaces any per-channel balance.
  if (!ReadVolume(volume)) return false;
  pa_cvolume_set(&volume, volume.channels, ToServerVolume(dwVolume));
  SetResult result{m_pConnection.get()};
  pa_context* pContext = m_pConnection->Context();
  pa_operation* pOperation =
      m_enKind == VolumeKind::Speaker
          ? pa_context_set_sink_volume_by_name(pContext, m_szDevice.c_str(), &volume, ReceiveSuccess, &result)
          : pa_context_set_source_volume_by_name(pContext, m_szDevice.c_str(), &volume, ReceiveSuccess,
                                                 &result);
  return m_pConnection->Complete(pOperation, CPulseConnection::TIMEOUT_MS) && result.bSuccess;
}
