#pragma once
// The online commands a camera answers besides discovery and the record queries: the viewer
// commands (code 0x08) and the settings commands with codes of their own. A request names the
// camera by its id or, for the per-channel commands, one of its children by the child's id; the
// answer carries the id of the one named. Layouts follow docs/protocol/online.md.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Scenario.h"
#include "SimMedia.h"
#include "Wire.h"

namespace camsim {

// The camera, or the child of a recorder, that a request names.
class CSimTarget {
 public:
  CSimTarget(CameraConfig& camera, ChildConfig* pChild, CSimMedia& media);

  const CameraId& Id() const { return m_pChild ? m_pChild->byId : m_camera.byId; }
  const char* Label() const { return m_szLabel.c_str(); }
  bool IsChild() const { return m_pChild != nullptr; }
  CameraConfig& Camera() { return m_camera; }
  CameraSettings& CameraWide() { return m_camera.settings; }
  ChannelSettings& Channel() { return m_pChild ? m_pChild->settings : m_camera.settings.channel; }
  NameConfig& Name() { return m_pChild ? m_pChild->name : m_camera.name; }
  uint8_t& RecordFlag() { return m_pChild ? m_pChild->byRecordFlag : m_camera.byRecordFlag; }
  CSimMedia& Media() { return m_media; }
  // The proof of a media request, checked as the camera does: against its password (a recorder's
  // channels share the recorder's). A camera without a password, or with a verifier but no known
  // password, takes any proof.
  bool AcceptsProof(std::span<const uint8_t> proof) const;

 private:
  CameraConfig& m_camera;
  ChildConfig* m_pChild;
  CSimMedia& m_media;
  std::string m_szLabel;
};

struct SimAnswer {
  uint8_t byCode = 0;
  std::vector<uint8_t> body;
};

// Reads the request body (a short one throws CWireError) and returns the answer, if any.
using SimHandler = std::optional<SimAnswer> (*)(CSimTarget& target, CWireReader& body);

struct OnlineCommand {
  uint8_t byCode;
  const char* pszName;
  bool bPerChannel;  // children answer it from their own settings; others only the camera's id
  SimHandler handler;
};

// The command of a request code, or null.
const OnlineCommand* FindOnlineCommand(uint8_t byCode);

// An answer with this code and the written body.
SimAnswer MakeAnswer(uint8_t byAnswerCode, CWireWriter& body);
// A fixed-width text field: its bytes up to the first NUL.
std::string ReadTextField(CWireReader& body, size_t nWidth);

// Milliseconds of the steady clock, for the reboot silence.
uint64_t SteadyNow_ms();

}  // namespace camsim
