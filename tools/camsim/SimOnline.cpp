/*
 * Holds the online command table and helpers its handlers share. FindOnlineCommand maps a request
 * code to its entry, whose flag marks the commands a recorder's child answers itself. CSimTarget
 * binds a camera, or one of its children, to the shared media and checks a request's proof against
 * the camera's password. MakeAnswer and ReadTextField build and parse bodies, and SteadyNow_ms
 * supplies the clock.
 */
#include "SimOnline.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "SimSettings.h"

namespace camsim {
namespace {

// Request codes in the order of the command catalogue. Per-channel commands are those a recorder's
// children answer for themselves; the client sends the others to the recorder's own id.
const OnlineCommand kOnlineCommands[] = {
    {0x08, "viewer command", true, &AnswerViewerCommand},
    {0x41, "start video", true, &AnswerStartVideo},
    {0x42, "stop video", true, &TakeStopVideo},
    {0x4E, "audio data", true, &TakeAudioData},
    {0x09, "version query", false, &AnswerVersion},
    {0x1C, "NTP query", false, &AnswerNtp},
    {0x24, "SD recording query", true, &AnswerSdRecord},
    {0x23, "SD recording set", true, &SetSdRecord},
    {0x13, "NAS recording query", true, &AnswerNasRecord},
    {0x12, "NAS recording set", true, &SetNasRecord},
    {0x45, "SD info query", true, &AnswerSdInfo},
    {0x49, "SD card command", true, &EmptySdCard},
    {0x27, "SD recording switch", true, &SwitchSdRecording},
    {0x19, "e-mail query", true, &AnswerMail},
    {0x18, "e-mail set", true, &SetMail},
    {0x1B, "DO query", true, &AnswerDo},
    {0x1A, "DO set", true, &SetDo},
    {0x4B, "UPnP query", false, &AnswerUpnp},
    {0x4A, "UPnP set", false, &SetUpnp},
    {0x32, "camera port", false, &AnswerCameraPort},
    {0x2B, "network extension query", false, &AnswerNetworkExtension},
    {0x2F, "patrol schedule", false, &AnswerPatrolSchedule},
    {0x78, "frame range query", true, &AnswerFrameRange},
    {0x77, "snapshot account", true, &AnswerSnapshotAccount},
    {0x5E, "RTMP query", false, &AnswerRtmp},
    {0x5D, "RTMP set", false, &SetRtmp},
    {0x6A, "dome", false, &AnswerDome},
    {0x06, "password change", false, &ChangePassword},
    {0x0E, "set name", true, &SetName},
    {0x10, "D-server mode", false, &SetDServerMode},
    {0x11, "D-server mode 2", false, &AnswerDServerMode2},
    {0x31, "unsolicited-answer reply", false, &TakeReply},
};

// The child's number is its position in the camera's children vector, counted from 1. For example,
// the third child of camera cam is labelled cam/ch3. pChild must point into that vector.
std::string TargetLabel(const CameraConfig& camera, const ChildConfig* pChild) {
  if (pChild == nullptr) return camera.szLabel;
  auto index = static_cast<size_t>(pChild - camera.children.data()) + 1;
  return camera.szLabel + "/ch" + std::to_string(index);
}

}  // namespace

// Holds references to the camera and the media, so both must outlive the target. The label is
// fixed here.
CSimTarget::CSimTarget(CameraConfig& camera, ChildConfig* pChild, CSimMedia& media)
    : m_camera(camera), m_pChild(pChild), m_media(media), m_szLabel(TargetLabel(camera, pChild)) {}

// A camera without a password accepts any proof. Otherwise the expected proof comes from the
// sequence, the password and whether the encrypt version is nonzero. Comparing both ranges means a
// proof of another length fails.
bool CSimTarget::AcceptsProof(std::span<const uint8_t> proof) const {
  if (!m_camera.password) return true;
  const Proof expected =
      ComputeMediaProof(m_camera.bySequence, *m_camera.password, m_camera.byEncryptVersion != 0);
  return std::equal(proof.begin(), proof.end(), expected.begin(), expected.end());
}

// Linear search that returns nullptr for an unknown code.
const OnlineCommand* FindOnlineCommand(uint8_t byCode) {
  const auto* it = std::find_if(std::begin(kOnlineCommands), std::end(kOnlineCommands),
                                [&](const OnlineCommand& command) { return command.byCode == byCode; });
  return it == std::end(kOnlineCommands) ? nullptr : it;
}

// Takes the writer's bytes by move as the answer body.
SimAnswer MakeAnswer(uint8_t byAnswerCode, CWireWriter& body) {
  return {byAnswerCode, std::move(body.Data())};
}

// Consumes the whole width and keeps the text before the first zero. For example, abc and zeros in
// a 32-byte field give abc, and a field with no zero gives all 32 bytes.
std::string ReadTextField(CWireReader& body, size_t nWidth) {
  auto field = body.ReadBytes(nWidth);
  return std::string(field.begin(), std::find(field.begin(), field.end(), uint8_t{0}));
}

// Milliseconds on the monotonic steady clock, whose zero point is unspecified. It suits due times,
// not wall-clock time.
uint64_t SteadyNow_ms() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace camsim
