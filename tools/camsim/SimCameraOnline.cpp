// The online viewer and settings commands of a simulated camera: finds the camera or the child that
// a request names, runs the command and seals the answer with the id of the one named.
#include <algorithm>

#include "ScenarioValues.h"
#include "SimCamera.h"
#include "SimLog.h"
#include "SimOnline.h"

namespace camsim {

std::optional<OutgoingDatagram> CSimCamera::AnswerOnline(const CommandHeader& header, CWireReader& body,
                                                         const ReceivedRequest& request) {
  const OnlineCommand* command = FindOnlineCommand(header.byCode);
  const char* pszVia = request.bMulticast ? "multicast" : "unicast";
  std::string szFrom = FormatAddress(request.dwSourceAddress) + ":" + std::to_string(request.usSourcePort);
  ChildConfig* pChild = nullptr;
  if (header.byDestination != m_config.byId) {
    auto it = std::find_if(m_config.children.begin(), m_config.children.end(),
                           [&](const ChildConfig& child) { return child.byId == header.byDestination; });
    if (it == m_config.children.end() || !command->bPerChannel) {
      LogVerbose("%s: ignores a %s %s for id %02X%02X%02X%02X from %s", Label(), pszVia, command->pszName,
                 header.byDestination[0], header.byDestination[1], header.byDestination[2],
                 header.byDestination[3], szFrom.c_str());
      return std::nullopt;
    }
    pChild = &*it;
  }
  CSimTarget target(m_config, pChild, m_media);
  LogVerbose("%s: <- %s %s %s from %s", target.Label(), command->pszName, Endpoints().pszName, pszVia,
             szFrom.c_str());
  auto answer = command->handler(target, body);
  if (!answer) return std::nullopt;
  LogVerbose("%s: -> answer 0x%02X with %zu bytes", target.Label(), answer->byCode, answer->body.size());
  return Seal(answer->byCode, answer->body, header, request, &target.Id());
}

bool CSimCamera::IsRebooting() const { return m_config.settings.uRebootUntil_ms > SteadyNow_ms(); }

}  // namespace camsim
