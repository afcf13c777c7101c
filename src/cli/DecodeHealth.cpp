/*
 * Feeds a video session's counters into the media engine's health table for the stream found by
 * camera address and role.
 */
#include "cli/DecodeHealth.h"

void CDecodeHealth::Update(const CVideoSession* pSession) {
  if (pSession == nullptr) return;
  // A different session pointer restarts the reported count at zero, because a new session counts
  // its own errors.
  if (pSession != m_pSession) {
    m_pSession = pSession;
    m_dwErrorsReported = 0;
  }
  const std::optional<StreamHealth> stream = Stream();
  // With no stream yet, nothing is marked reported, so earlier errors are passed on once the
  // stream appears.
  if (!stream) return;
  const VideoSessionStats stats = pSession->GetStats();
  CStreamHealthTable& table = m_media.Health();
  for (; m_dwErrorsReported < stats.dwDecodeErrors; ++m_dwErrorsReported)
    table.OnDecodeError(stream->dwSenderIp, stream->usSenderPort, m_enRole);
  // A negative delay means none was measured; microseconds become whole milliseconds, e.g. 2500
  // gives 2.
  if (stats.llLastDelayUs >= 0)
    table.OnDecoded(stream->dwSenderIp, stream->usSenderPort, m_enRole,
                    static_cast<uint32_t>(stats.llLastDelayUs / 1000));
}

std::optional<StreamHealth> CDecodeHealth::Stream() const {
  for (const StreamHealth& health : m_media.GetStreamHealth())
    if (health.enRole == m_enRole && health.dwSenderIp == m_dwCameraIp) return health;
  return std::nullopt;
}
