#pragma once
// What the simulator plays: the cameras, their children, their faults and the run options.
// Filled by the scenario parser; read-only afterwards.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Cipher.h"
#include "CommandHeader.h"
#include "MediaConfig.h"
#include "OfflineConfig.h"
#include "Recordings.h"
#include "SimState.h"

namespace camsim {

enum class EChannel { Plain, Encrypted };
enum class ENameForm { CodePage, Utf8 };  // code page: text from byte 0; UTF-8: byte 0 zero, text from byte 1
enum class EAnswerDest { Source, Zero, Broadcast, Fixed };

// The packet key and mask the client uses unless configured otherwise.
constexpr DesKey kDefaultPacketKey{0x3A, 0x9F, 0x51, 0xC7, 0x08, 0xE4, 0x6B, 0x2D};
constexpr uint8_t kDefaultPacketMask = 0xA5;

struct FaultConfig {
  double dDrop = 0;             // probability an answer is not sent
  double dDuplicate = 0;        // probability an answer is sent twice
  double dReorder = 0;          // probability an answer is held back and sent after the camera's next one
  double dGarbage = 0;          // probability a junk datagram goes out before an answer
  uint32_t uTruncateBytes = 0;  // answers cut to this length; 0 leaves them whole
};

// The 32-byte name field of an answer or child record.
struct NameConfig {
  std::string szText;
  std::optional<std::vector<uint8_t>> rawField;  // exact field bytes (for code-page texts)
  ENameForm enForm = ENameForm::CodePage;
};

struct ChildConfig {
  CameraId byId{};
  NameConfig name;
  std::string szSerial;
  std::array<uint8_t, 16> byVerifier{};
  std::optional<Password> password;  // when set, the verifier is computed from the parent's challenge
  uint8_t byRecordFlag = 0;
  uint8_t byNASStatus = 0;
  ChannelSettings settings;  // what the child answers to the per-channel online commands
};

struct CameraConfig {
  std::string szLabel;
  uint32_t dwAddress = 0;  // host order
  CameraId byId{};
  NameConfig name;
  std::string szSerial;
  EChannel enChannel = EChannel::Plain;
  bool bAnswerMulticast = true;
  bool bAnswerUnicast = true;
  std::optional<bool> bReachFlag;  // flag bit 1 of the discovery answer; unset: bAnswerUnicast

  bool bHasSD = false;
  bool bHasWifi = false;
  bool bHas3G = false;
  bool bFrameRange = false;
  uint8_t byNASStatus = 0;
  uint8_t byUpnp = 0;
  uint8_t byUpnpEna = 0;
  uint8_t byRecordFlag = 0;
  uint8_t byEncryptVersion = 0;
  uint32_t dwDVIPMode = 0;
  uint16_t usPort = 80;
  bool bOptionalFields = true;  // sequence ids, NAS status and children after byte 104

  DesBlock bySequence{};  // the two sequence ids as raw wire bytes: the password challenge
  std::array<uint8_t, 16> byVerifier{};
  std::optional<Password> password;

  DesKey byKey = kDefaultPacketKey;
  uint8_t byMask = kDefaultPacketMask;
  std::optional<DesKey> answerKey;  // a different cipher for answers only
  std::optional<uint8_t> answerMask;

  EAnswerDest enAnswerDest = EAnswerDest::Source;
  uint32_t dwAnswerDestAddress = 0;  // for EAnswerDest::Fixed

  // Child records announced: nChildren, or nChildrenGrown once uGrowAfterAnswers answers have gone out
  // (0: never grows).
  uint32_t nChildren = 0;
  uint32_t uGrowAfterAnswers = 0;
  uint32_t nChildrenGrown = 0;
  std::vector<ChildConfig> children;  // at least as many as either count, after resolution

  FaultConfig faults;

  OfflineConfig offline;                    // wired, Wi-Fi, 3G and D-server settings of the offline protocol
  std::vector<RecordingConfig> recordings;  // the SD card, for the record queries
  uint16_t usMsVersion = 1;                 // record-protocol version in record-query answers
  CameraSettings settings;                  // what the online viewer and settings commands show
  MediaConfig media;                        // what it streams, and its RTSP server
};

struct Scenario {
  std::vector<CameraConfig> cameras;
  uint32_t uSeed = 1;
  uint32_t uDuration_s = 1800;
  bool bVerbose = false;
  bool bStats = false;
  std::string szMediaDir = CAMSIM_MEDIA_DIR;      // relative media file names are taken from here
  std::string szRtspServer = CAMSIM_RTSP_SERVER;  // the RTSP server script
};

}  // namespace camsim
