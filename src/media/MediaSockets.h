#pragma once
// The media engine's eight sockets: per stream role a unicast port and a port on the media group,
// in registration order.
#include <array>
#include <cstddef>
#include <cstdint>

enum class StreamRole : uint8_t {
  Live,            // live view
  Playback,        // record playback, play type 2
  Download,        // SD-card download
  SecondPlayback,  // record playback, play type 3
  Unknown,
};

struct MediaSocketSpec {
  StreamRole enRole;
  bool bUnicast;
  uint32_t dwGroupIp;  // 0 for the unicast socket
  uint16_t usPort;
};

constexpr uint32_t MEDIA_GROUP_IP = 236u << 24 | 5u << 16 | 7u << 8 | 21u;  // 236.5.7.21

constexpr std::array<MediaSocketSpec, 8> kMediaSockets = {{
    {StreamRole::Live, true, 0, 8103},
    {StreamRole::Live, false, MEDIA_GROUP_IP, 8100},
    {StreamRole::Playback, true, 0, 8106},
    {StreamRole::Playback, false, MEDIA_GROUP_IP, 8104},
    {StreamRole::Download, true, 0, 8107},
    {StreamRole::Download, false, MEDIA_GROUP_IP, 8105},
    {StreamRole::SecondPlayback, true, 0, 8110},
    {StreamRole::SecondPlayback, false, MEDIA_GROUP_IP, 8108},
}};

constexpr StreamRole StreamRoleOfPort(uint16_t usPort) {
  for (const MediaSocketSpec& spec : kMediaSockets)
    if (spec.usPort == usPort) return spec.enRole;
  return StreamRole::Unknown;
}

const char* StreamRoleName(StreamRole enRole);
