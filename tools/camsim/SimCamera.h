#pragma once
// One simulated camera: reads the requests that reach it and builds its answers. The command table
// in SimCamera.cpp lists the request codes it understands.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Channels.h"
#include "CommandHeader.h"
#include "OutgoingDatagram.h"
#include "Scenario.h"
#include "SimMedia.h"
#include "SimRecords.h"
#include "Stats.h"

namespace camsim {

struct ReceivedRequest {
  std::span<const uint8_t> datagram;  // as received: still enciphered on the encrypted channel
  bool bMulticast = false;
  uint32_t dwSourceAddress = 0;  // host order
  uint16_t usSourcePort = 0;
};

class CSimCamera {
 public:
  explicit CSimCamera(CameraConfig config);

  // The answer ready to send (enciphered when the camera's channel is), or nothing.
  std::optional<OutgoingDatagram> HandleRequest(const ReceivedRequest& request);
  // Datagrams the camera sends on its own once due: record answers and their repeats.
  std::vector<OutgoingDatagram> TakeDue(uint64_t uNow_ms);
  // Media datagrams due now, and when the next are.
  std::vector<OutgoingDatagram> TakeMediaDue(uint64_t uNow_ms) { return m_media.TakeDue(uNow_ms); }
  std::optional<uint64_t> NextMediaDue_ms() const { return m_media.NextDue_ms(); }
  const MediaCounters& Media() const { return m_media.Counters(); }

  const CameraConfig& Config() const { return m_config; }
  // After a reboot command the camera answers nothing for a while (SimCameraOnline.cpp).
  bool IsRebooting() const;
  // The camera moved to another address (its wired settings were changed).
  void SetAddress(uint32_t dwAddress) { m_config.dwAddress = dwAddress; }
  const ChannelEndpoints& Endpoints() const { return EndpointsOf(m_config.enChannel); }
  const char* Label() const { return m_config.szLabel.c_str(); }
  CameraStats& Stats() { return m_stats; }

 private:
  struct Context {
    const CommandHeader& header;
    CWireReader& body;
    const ReceivedRequest& request;
    const CameraId& target;  // the camera or the channel the request names
  };
  using Handler = std::optional<std::vector<uint8_t>> (CSimCamera::*)(const Context& context);
  struct CommandRule {
    uint8_t byCode;
    uint8_t byAnswerCode;
    const char* pszName;
    Handler handler;
    bool bPerChannel;  // a recorder's channels take it too, under their own ids
  };
  static const CommandRule kCommands[];

  std::optional<OutgoingDatagram> Answer(const ReceivedRequest& request);
  std::optional<std::vector<uint8_t>> AnswerDiscovery(const Context& context);
  std::optional<std::vector<uint8_t>> AnswerRecordRequest(const Context& context);  // SimCameraRecords.cpp
  std::optional<std::vector<uint8_t>> TakeRecordAck(const Context& context);
  std::optional<std::vector<uint8_t>> TakeDownloadAck(const Context& context);
  // Viewer and settings commands, to the camera or a child (SimCameraOnline.cpp).
  std::optional<OutgoingDatagram> AnswerOnline(const CommandHeader& header, CWireReader& body,
                                               const ReceivedRequest& request);

  // The id a request names when it is for this camera (destination 0 names the camera) or, for a
  // per-channel request, one of its children; nothing otherwise.
  std::optional<CameraId> TargetOf(const CommandHeader& header, bool bPerChannel) const;
  uint32_t AnswerDestination(const CommandHeader& header) const;
  OutgoingDatagram Address(std::vector<uint8_t> datagram, const ReceivedRequest& request) const;
  // Header, cipher and address of an answer with this code and body to the request; the source id
  // is the camera's unless given (a child's answer).
  OutgoingDatagram Seal(uint8_t byCode, std::span<const uint8_t> body, const CommandHeader& header,
                        const ReceivedRequest& request, const CameraId* pSource = nullptr) const;

  CameraConfig m_config;
  CameraStats m_stats;
  uint32_t m_uDiscoveryAnswers = 0;
  CSimRecords m_records;
  CSimMedia m_media;
};

}  // namespace camsim
