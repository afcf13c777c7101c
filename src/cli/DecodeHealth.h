#pragma once
// Carries a decode session's figures (decode errors, decode delay) into the media engine's health
// record of one camera's stream of a role (live or playback), as the watching commands print it.
#include <cstdint>
#include <optional>

#include "media/EngMedia.h"
#include "media/VideoSession.h"

class CDecodeHealth {
 public:
  CDecodeHealth(CEngMedia& media, uint32_t dwCameraIp, StreamRole enRole)
      : m_media(media), m_dwCameraIp(dwCameraIp), m_enRole(enRole) {}

  // Passes on what the session counted since the last call; a restarted video has a new session.
  void Update(const CVideoSession* pSession);
  // The camera's stream of the role, once media arrived.
  std::optional<StreamHealth> Stream() const;

 private:
  CEngMedia& m_media;
  const uint32_t m_dwCameraIp;
  const StreamRole m_enRole;
  const CVideoSession* m_pSession = nullptr;
  uint32_t m_dwErrorsReported = 0;  // of the current session
};
