/*
 * Answers the UDP requests sent to one simulated camera. HandleRequest counts each request and
 * treats a wire error as an ignored request. Answer first filters by path and reboot state, then
 * decrypts and reads the command header. It hands online commands to AnswerOnline and sends the
 * others to their handler in kCommands. Seal builds the answer with the target id as source,
 * encrypts it on encrypted channels, and Address picks its destination. The discovery answer count
 * decides when the announced child count grows.
 */
#include "SimCamera.h"

#include <algorithm>
#include <utility>

#include "DiscoveryAnswer.h"
#include "ScenarioValues.h"
#include "SimLog.h"
#include "SimOnline.h"

namespace camsim {

// Each row holds the request code, answer code, log name, handler, and whether a child's id may be
// the target. Discovery is answered only for the camera itself; the record commands are answered
// for its children too.
const CSimCamera::CommandRule CSimCamera::kCommands[] = {
    {kCodeDiscovery, kCodeDiscoveryAnswer, "discovery", &CSimCamera::AnswerDiscovery, false},
    {kCodeRecordReliable, kCodeRecordAck, "record query", &CSimCamera::AnswerRecordRequest, true},
    {kCodeRecordAck, kCodeRecordAck, "record acknowledgement", &CSimCamera::TakeRecordAck, true},
    {kCodeRecordPlain, kCodeRecordPlain, "record data acknowledgement", &CSimCamera::TakeDownloadAck, true},
};

CSimCamera::CSimCamera(CameraConfig config)
    : m_config(std::move(config)), m_records(m_config), m_media(m_config) {}

// Only CWireError is caught. Any other exception propagates after uRequests was raised, so the
// request is counted as neither answered nor ignored.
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

  // The request is copied, so decryption leaves the received datagram unchanged. Byte 0 is never
  // ciphered in either direction, and a datagram of at most one byte is read as is.
  std::vector<uint8_t> plain(request.datagram.begin(), request.datagram.end());
  if (m_config.enChannel == EChannel::Encrypted && plain.size() > 1) {
    CPacketCipher(m_config.byKey, m_config.byMask).Decrypt(std::span(plain).subspan(1));
  }
  CWireReader reader(plain);
  CommandHeader header = ReadCommandHeader(reader);
  // Online commands are checked before kCommands, so a code found in both goes to AnswerOnline.
  if (header.byMagic == kCommandMagic && FindOnlineCommand(header.byCode) != nullptr)
    return AnswerOnline(header, reader, request);  // SimCameraOnline.cpp
  const auto* rule = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandRule& r) { return r.byCode == header.byCode; });
  // An unknown code gives no target; the check below then ignores the request, as it does one with
  // a wrong magic.
  const std::optional<CameraId> target =
      rule == std::end(kCommands) ? std::nullopt : TargetOf(header, rule->bPerChannel);
  if (header.byMagic != kCommandMagic || !target) {
    LogVerbose("%s: ignores a %s datagram (magic 0x%02X, code 0x%02X) from %s:%u", Label(), pszVia,
               header.byMagic, header.byCode, FormatAddress(request.dwSourceAddress).c_str(),
               request.usSourcePort);
    return std::nullopt;
  }
  LogVerbose("%s: <- %s %s %s from %s:%u", Label(), rule->pszName, Endpoints().pszName, pszVia,
             FormatAddress(request.dwSourceAddress).c_str(), request.usSourcePort);

  // A handler returning nullopt sends nothing. The target becomes the answer's source id, so a
  // query addressed to a child is answered from the child's id.
  auto body = (this->*rule->handler)({header, reader, request, *target});
  if (!body) return std::nullopt;
  return Seal(rule->byAnswerCode, *body, header, request, &*target);
}

// answerKey and answerMask replace the packet cipher only for answers; requests are always
// decrypted with byKey and byMask.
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
  // The count rises before the comparison. With growafter=3, answers 1 to 3 announce nChildren and
  // the fourth onward announce nChildrenGrown. Every call of this handler counts.
  ++m_uDiscoveryAnswers;
  bool bGrown = m_config.uGrowAfterAnswers > 0 && m_uDiscoveryAnswers > m_config.uGrowAfterAnswers;
  uint32_t nChildren = bGrown ? m_config.nChildrenGrown : m_config.nChildren;
  LogVerbose("%s: -> discovery answer #%u with %u children", Label(), m_uDiscoveryAnswers, nChildren);
  // A camera that takes unicast requests reports itself reachable by unicast in every answer,
  // unless the scenario says otherwise.
  return BuildDiscoveryAnswerBody(m_config, nChildren, m_config.bReachFlag.value_or(m_config.bAnswerUnicast));
}

// Requests to all cameras carry destination 0; others the camera's id, or a child's.
std::optional<CameraId> CSimCamera::TargetOf(const CommandHeader& header, bool bPerChannel) const {
  // Destination 0 is answered as the camera itself, never as a child.
  if (header.byDestination == CameraId{} || header.byDestination == m_config.byId) return m_config.byId;
  if (bPerChannel &&
      std::any_of(m_config.children.begin(), m_config.children.end(),
                  [&](const ChildConfig& child) { return child.byId == header.byDestination; }))
    return header.byDestination;
  return std::nullopt;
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
  // Reached only for a value outside the four enumerators.
  return header.dwSource;
}

// Multicast requests are answered to the channel's answer group, unicast ones to their sender.
OutgoingDatagram CSimCamera::Address(std::vector<uint8_t> datagram, const ReceivedRequest& request) const {
  // Multicast answers go to the group port from Endpoints, not to the sender's port.
  if (request.bMulticast) return {std::move(datagram), Endpoints().dwAnswerGroup, Endpoints().usGroupPort};
  return {std::move(datagram), request.dwSourceAddress, request.usSourcePort};
}

}  // namespace camsim
