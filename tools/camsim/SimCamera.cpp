#include "SimCamera.h"

#include <algorithm>
#include <utility>

#include "DiscoveryAnswer.h"
#include "ScenarioValues.h"
#include "SimLog.h"
#include "SimOnline.h"

namespace camsim {

const CSimCamera::CommandRule CSimCamera::kCommands[] = {
    {kCodeDiscovery, kCodeDiscoveryAnswer, "discovery", &CSimCamera::AnswerDiscovery},
    {kCodeRecordReliable, kCodeRecordAck, "record query", &CSimCamera::AnswerRecordRequest},
    {kCodeRecordAck, kCodeRecordAck, "record acknowledgement", &CSimCamera::TakeRecordAck},
    {kCodeRecordPlain, kCodeRecordPlain, "record data acknowledgement", &CSimCamera::TakeDownloadAck},
};

CSimCamera::CSimCamera(CameraConfig config)
    : m_config(std::move(config)), m_records(m_config), m_media(m_config) {}

std::optional<OutgoingDatagram> CSimCamera::HandleRequest(const ReceivedRequest& request) {
  ++m_stats.uRequests;
  std::optional<OutgoingDatagram> answer;
  try {
    answer = Answer(request);
  } catch (const CWireError& e) {
    LogVerbose("%s: drops a request from %s:%u: %s", Label(), FormatAddress(request.dwSourceAddress).c_str(),
               request.usSourcePort, e.what());
  }
  if (answer) {
    ++m_stats.uAnswers;
  } else {
    ++m_stats.uIgnored;
  }
  return answer;
}

std::optional<OutgoingDatagram> CSimCamera::Answer(const ReceivedRequest& request) {
  const char* pszVia = request.bMulticast ? "multicast" : "unicast";
  if (!(request.bMulticast ? m_config.bAnswerMulticast : m_config.bAnswerUnicast)) {
    LogVerbose("%s: ignores %s requests", Label(), pszVia);
    return std::nullopt;
  }
  if (IsRebooting()) {
    LogVerbose("%s: rebooting: ignores a %s request", Label(), pszVia);
    return std::nullopt;
  }

  std::vector<uint8_t> plain(request.datagram.begin(), request.datagram.end());
  if (m_config.enChannel == EChannel::Encrypted && plain.size() > 1) {
    CPacketCipher(m_config.byKey, m_config.byMask).Decrypt(std::span(plain).subspan(1));
  }
  CWireReader reader(plain);
  CommandHeader header = ReadCommandHeader(reader);
  if (header.byMagic == kCommandMagic && FindOnlineCommand(header.byCode) != nullptr)
    return AnswerOnline(header, reader, request);  // SimCameraOnline.cpp
  const auto* rule = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandRule& r) { return r.byCode == header.byCode; });
  if (header.byMagic != kCommandMagic || rule == std::end(kCommands) || !IsForThisCamera(header)) {
    LogVerbose("%s: ignores a %s datagram (magic 0x%02X, code 0x%02X) from %s:%u", Label(), pszVia,
               header.byMagic, header.byCode, FormatAddress(request.dwSourceAddress).c_str(),
               request.usSourcePort);
    return std::nullopt;
  }
  LogVerbose("%s: <- %s %s %s from %s:%u", Label(), rule->pszName, Endpoints().pszName, pszVia,
             FormatAddress(request.dwSourceAddress).c_str(), request.usSourcePort);

  auto body = (this->*rule->handler)({header, reader, request});
  if (!body) return std::nullopt;
  return Seal(rule->byAnswerCode, *body, header, request);
}

OutgoingDatagram CSimCamera::Seal(uint8_t byCode, std::span<const uint8_t> body, const CommandHeader& header,
                                  const ReceivedRequest& request, const CameraId* pSource) const {
  std::vector<uint8_t> datagram =
      BuildAnswer(byCode, pSource ? *pSource : m_config.byId, AnswerDestination(header), body);
  if (m_config.enChannel == EChannel::Encrypted) {
    CPacketCipher(m_config.answerKey.value_or(m_config.byKey), m_config.answerMask.value_or(m_config.byMask))
        .Encrypt(std::span(datagram).subspan(1));
  }
  return Address(std::move(datagram), request);
}

std::optional<std::vector<uint8_t>> CSimCamera::AnswerDiscovery(const Context& /*context*/) {
  ++m_uDiscoveryAnswers;
  bool bGrown = m_config.uGrowAfterAnswers > 0 && m_uDiscoveryAnswers > m_config.uGrowAfterAnswers;
  uint32_t nChildren = bGrown ? m_config.nChildrenGrown : m_config.nChildren;
  LogVerbose("%s: -> discovery answer #%u with %u children", Label(), m_uDiscoveryAnswers, nChildren);
  // A camera that takes unicast requests reports itself reachable by unicast in every answer,
  // unless the scenario says otherwise.
  return BuildDiscoveryAnswerBody(m_config, nChildren, m_config.bReachFlag.value_or(m_config.bAnswerUnicast));
}

// Requests to all cameras carry destination 0; others the camera's id.
bool CSimCamera::IsForThisCamera(const CommandHeader& header) const {
  return header.byDestination == CameraId{} || header.byDestination == m_config.byId;
}

uint32_t CSimCamera::AnswerDestination(const CommandHeader& header) const {
  switch (m_config.enAnswerDest) {
    case EAnswerDest::Source:
      return header.dwSource;
    case EAnswerDest::Zero:
      return 0;
    case EAnswerDest::Broadcast:
      return 0xFFFFFFFF;
    case EAnswerDest::Fixed:
      return m_config.dwAnswerDestAddress;
  }
  return header.dwSource;
}

// Multicast requests are answered to the channel's answer group, unicast ones to their sender.
OutgoingDatagram CSimCamera::Address(std::vector<uint8_t> datagram, const ReceivedRequest& request) const {
  if (request.bMulticast) return {std::move(datagram), Endpoints().dwAnswerGroup, Endpoints().usGroupPort};
  return {std::move(datagram), request.dwSourceAddress, request.usSourcePort};
}

}  // namespace camsim
