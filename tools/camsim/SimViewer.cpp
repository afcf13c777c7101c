// Viewer commands (code 0x08): the 32-byte request with its CRC-32 check value, dispatched by
// sub-command. Queries are answered with the viewer report of their sub-command (class 2) or the
// preset list (class 0x0F); a set changes the settings and is answered with the report of its
// query showing the new values, or not at all where the query has no report.
#include <algorithm>
#include <array>
#include <iterator>
#include <span>

#include "SimClock.h"
#include "SimLog.h"
#include "SimSettings.h"
#include "SimViewerReports.h"

namespace camsim {
namespace {

// Every request starts with these four bytes. AnswerViewerCommand drops any body whose first four
// differ, and CheckValue feeds them into the CRC ahead of the words.
constexpr std::array<uint8_t, 4> kViewerPrefix{0x50, 0x02, 0x00, 0x00};

// These three are compared with the whole PTZ word P1. The three below are compared only with its
// high 16 bits, and for the name commands the low half carries the preset number.
constexpr uint32_t kQueryPresets = 0x20050000;
constexpr uint32_t kScanStart = 0xC0070062;
constexpr uint32_t kScanStop = 0xC0070063;
constexpr uint32_t kGoToPreset = 0xC007;  // high halves of the PTZ command words
constexpr uint32_t kSetPresetName = 0xC003;
constexpr uint32_t kDeletePresetName = 0xC005;

// CRC-32 of ISO-HDLC: reflected polynomial 0xEDB88320, initial value and final complement all ones.
uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// The check value: the CRC over the prefix followed by S and P1..P5 as little-endian words.
uint32_t CheckValue(const ViewerCommand& command) {
  // 28 bytes go into the CRC: the 4-byte prefix, then 24 bytes of dwSub and P1..P5. The trailing
  // check word itself is left out. For example, dwSub 0x00000020 adds 20 00 00 00.
  std::vector<uint8_t> bytes(kViewerPrefix.begin(), kViewerPrefix.end());
  auto append = [&](uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  };
  append(command.dwSub);
  for (uint32_t word : command.P) append(word);
  return Crc32(bytes);
}

using ViewerHandler = std::optional<SimAnswer> (*)(CSimTarget& target, const ViewerCommand& command);

// Logs why a command was passed over and yields no answer, so a handler can end with return
// Ignore(...).
std::optional<SimAnswer> Ignore(CSimTarget& target, const ViewerCommand& command, const char* pszWhy) {
  LogVerbose("%s: viewer command 0x%08X (P1 0x%08X) %s", target.Label(), command.dwSub, command.P[0], pszWhy);
  return std::nullopt;
}

// Pure query: the parameter words are not read. The answer is the capability report with
// sub-command 0x00000040, not the request's 0x00000020.
std::optional<SimAnswer> QueryCapability(CSimTarget& target, const ViewerCommand&) {
  return CapabilityReport(target.CameraWide());
}

// Answered with sub-command 0x40000000 rather than the request's 0x20000000.
std::optional<SimAnswer> QueryVolume(CSimTarget& target, const ViewerCommand&) {
  return VolumeReport(target.CameraWide());
}

// Answered with the video report, whose sub-command word is 0x00002000, not the request's
// 0x00400000.
std::optional<SimAnswer> LoadConfig(CSimTarget& target, const ViewerCommand&) {
  return VideoReport(target.Channel());
}

// P1 = 1 | (sensor control << 8), P2 = 0xAE: the query of the 9900 (8) or 9P031 (13) family.
std::optional<SimAnswer> Sensor(CSimTarget& target, const ViewerCommand& command) {
  // Only a query is answered: P1's low byte must be 1 and P2 must be 0xAE. Any other pair is
  // treated as a set and changes nothing.
  if (command.P[1] != 0xAE || (command.P[0] & 0xFF) != 1)
    return Ignore(target, command, "(sensor set) not applied");
  // Bits 8..15 of P1 name the family asked about. For example, P1 0x00000D01 gives control 13, the
  // 9P031 query.
  uint32_t control = command.P[0] >> 8 & 0xFF;
  ESensorFamily family = target.CameraWide().enSensor;
  bool bAsked9900 = control == 8, bAsked9P031 = control == 13;
  if (!bAsked9900 && !bAsked9P031) return Ignore(target, command, "names no sensor family");
  // Only a mismatch between the asked family and the camera's family is dropped. Any other family
  // value gets the report, which carries the values of both families.
  if ((bAsked9900 && family == ESensorFamily::Sensor9P031) ||
      (bAsked9P031 && family == ESensorFamily::Sensor9900))
    return Ignore(target, command, "asks the other sensor family: not answered");
  return SensorReport(target.CameraWide());
}

std::optional<SimAnswer> MicrophoneSet(CSimTarget& target, const ViewerCommand& command) {
  CameraSettings& s = target.CameraWide();
  // Bit 0 set means off. For example, P1 0x15 has bit 0 set, so the microphone turns off, and bits
  // 1..7 give volume 10.
  s.byMicOn = (command.P[0] & 1) == 0 ? 1 : 0;  // the request's bit 0 is set when switched off
  s.byMicVolume = static_cast<uint8_t>(command.P[0] >> 1 & 0x7F);
  // Only the low byte of P2 is kept. No answer follows; the volume query reports all three values.
  s.byMicType = static_cast<uint8_t>(command.P[1]);
  LogVerbose("%s: microphone %s, volume %u", target.Label(), s.byMicOn ? "on" : "off", s.byMicVolume);
  return std::nullopt;
}

std::optional<SimAnswer> TimeDisplay(CSimTarget& target, const ViewerCommand& command) {
  uint8_t& format = target.Channel().byTimeFormat;
  // Bit 7 of the time-format byte hides the time. P1 of exactly 1 clears it, any other value sets
  // it, and the low seven bits stay. A later time-format set overwrites the whole byte.
  format = static_cast<uint8_t>(command.P[0] == 1 ? format & 0x7F : format | 0x80);
  LogVerbose("%s: time %s on video", target.Label(), command.P[0] == 1 ? "shown" : "hidden");
  return std::nullopt;
}

// No answer shows the audio channel: the -v line is what tests read.
std::optional<SimAnswer> AudioSwitch(CSimTarget& target, const ViewerCommand& command) {
  // Bit 0 of P3 is listen and bit 1 is talk. Nothing is stored.
  LogVerbose("%s: audio channel %s, listen %u, talk %u", target.Label(), command.P[0] ? "on" : "off",
             command.P[2] & 1, command.P[2] >> 1 & 1);
  return std::nullopt;
}

std::optional<SimAnswer> Motion(CSimTarget& target, const ViewerCommand& command) {
  ChannelSettings& c = target.Channel();
  // A query needs P1 to be exactly 3. A set needs low byte 2, with the threshold in the top byte:
  // P1 0x32000002 sets threshold 0x32.
  if (command.P[0] == 3) return MotionReport(c);
  if ((command.P[0] & 0xFF) != 2) return Ignore(target, command, "has an unknown operation");
  c.byMotionThreshold = static_cast<uint8_t>(command.P[0] >> 24);
  // P2..P4 become the three area words. P5 bytes 0..2 are the sensitivities and byte 3 is the
  // flags, which is the layout MotionReport sends back, so P2..P5 of the answer repeat the
  // request.
  std::copy_n(command.P.begin() + 1, 3, c.dwMotionAreas.begin());
  for (size_t i = 0; i < 3; ++i) c.byMotionSensitivity[i] = static_cast<uint8_t>(command.P[4] >> (8 * i));
  c.byMotionFlags = static_cast<uint8_t>(command.P[4] >> 24);
  return MotionReport(c);
}

std::optional<SimAnswer> ClockSet(CSimTarget& target, const ViewerCommand& command) {
  // SetCameraClock judges the two words. When it fails, no answer is sent.
  if (!SetCameraClock(target.CameraWide(), {command.P[0], command.P[1]}))
    return Ignore(target, command, "carries no valid BCD time: clock unchanged");
  LogVerbose("%s: clock set to %06X %06X (BCD)", target.Label(), command.P[1], command.P[0]);
  return std::nullopt;
}

std::optional<SimAnswer> Reboot(CSimTarget& target, const ViewerCommand& command) {
  if ((command.P[0] & 0xFF) != 1) return Ignore(target, command, "is no reboot");
  CameraSettings& s = target.CameraWide();
  // Kept as a steady-clock time: a command at 20000 ms with a 5000 ms silence stores 25000.
  s.uRebootUntil_ms = SteadyNow_ms() + s.uRebootSilence_ms;
  LogVerbose("%s: reboots: silent for %u ms", target.Label(), s.uRebootSilence_ms);
  return std::nullopt;
}

std::optional<SimAnswer> TimeFormat(CSimTarget& target, const ViewerCommand& command) {
  ChannelSettings& c = target.Channel();
  // Operation 0 queries and operation 2 sets the byte from P2's low byte. The report repeats the
  // operation word, so both are answered with the current value.
  if (command.P[0] == 2) {
    c.byTimeFormat = static_cast<uint8_t>(command.P[1]);
  } else if (command.P[0] != 0) {
    return Ignore(target, command, "has an unknown operation");
  }
  return TimeFormatReport(c, command.P[0]);
}

std::optional<SimAnswer> AlarmTime(CSimTarget& target, const ViewerCommand& command) {
  ChannelSettings& c = target.Channel();
  // Operation 1 sets start and end from P2 and P3; operation 0 only queries.
  if (command.P[0] == 1) {
    c.dwAlarmStart = command.P[1];
    c.dwAlarmEnd = command.P[2];
  } else if (command.P[0] != 0) {
    return Ignore(target, command, "has an unknown operation");
  }
  return AlarmTimeReport(c, command.P[0]);
}

std::optional<SimAnswer> AutoScan(CSimTarget& target, const ViewerCommand&) {
  return AutoScanReport(target.Channel());
}

std::optional<SimAnswer> Rtsp(CSimTarget& target, const ViewerCommand& command) {
  ChannelSettings& c = target.Channel();
  // Operation 4 stores P2..P5 unchanged; operation 0 only queries.
  if (command.P[0] == 4) {
    c.dwRtspEnable = command.P[1];
    c.dwRtspMain = command.P[2];
    c.dwRtspSub = command.P[3];
    c.dwRtspLast = command.P[4];
  } else if (command.P[0] != 0) {
    return Ignore(target, command, "has an unknown operation");
  }
  return RtspReport(c, command.P[0]);
}

std::optional<SimAnswer> SnapshotServerCommand(CSimTarget& target, const ViewerCommand& command) {
  SnapshotServer& s = target.Channel().snapshot;
  if (command.P[0] == 1) {
    // P2 packs enable in byte 3, mode in byte 2 and the interval in the low 16 bits. For example,
    // 0x0102003C gives enable 1, mode 2 and an interval of 60 s.
    s.byEnable = static_cast<uint8_t>(command.P[1] >> 24);
    s.byMode = static_cast<uint8_t>(command.P[1] >> 16);
    s.usInterval_s = static_cast<uint16_t>(command.P[1]);
    s.dwServer = command.P[2];
    s.dwPort = command.P[3];
    s.dwSessionMode = command.P[4];
  } else if (command.P[0] != 0) {
    return Ignore(target, command, "has an unknown operation");
  }
  return SnapshotServerReport(s, command.P[0]);
}

// P2..P5 carry the data bytes as little-endian groups of four.
std::string PtzDataText(const ViewerCommand& command) {
  std::string text;
  // Sixteen bytes, starting with P2's low byte, cut at the first zero byte. With no zero byte,
  // find returns npos and substr keeps all 16.
  for (size_t i = 1; i < 5; ++i) {
    for (int b = 0; b < 4; ++b) text.push_back(static_cast<char>(command.P[i] >> (8 * b)));
  }
  return text.substr(0, text.find('\0'));
}

// No answer shows pan-tilt-zoom actions: the -v line is what tests read.
void LogPtzAction(CSimTarget& target, uint32_t dwCommand, const char* pszAction) {
  LogVerbose("%s: PTZ last action: %s (command 0x%08X)", target.Label(), pszAction, dwCommand);
}

std::optional<SimAnswer> Ptz(CSimTarget& target, const ViewerCommand& command) {
  CameraSettings& s = target.CameraWide();
  // For example, 0xC0030005 splits into high 0xC003 and low 5, which sets the name of preset 5.
  uint32_t word = command.P[0], high = word >> 16, low = word & 0xFFFF;
  if (word == kQueryPresets) return PresetList(s);
  if (high == kSetPresetName || high == kDeletePresetName) {
    // Preset numbers run from 1 to kMaxPresets; 0 and larger numbers change nothing.
    if (low == 0 || low > kMaxPresets) return Ignore(target, command, "names no preset");
    if (high == kSetPresetName) {
      s.presetNames[low] = PtzDataText(command);
      // The count only grows. Naming preset 7 while the count is 3 makes the list report presets
      // 1..7, with empty text for those without a name.
      s.uPresetCount = std::max(s.uPresetCount, low);
    } else {
      // The count stays, so the number remains in the list with an empty name.
      s.presetNames.erase(low);
    }
    LogVerbose("%s: preset %u name %s", target.Label(), low, high == kSetPresetName ? "set" : "deleted");
    return PresetList(s);
  }
  // This test must come before the go-to test, because both scan words have high half 0xC007,
  // which equals kGoToPreset.
  if (word == kScanStart || word == kScanStop) {
    // The only PTZ action that is stored; the auto-scan report reads it.
    target.Channel().byScanning = word == kScanStart ? 1 : 0;
    LogPtzAction(target, word, word == kScanStart ? "scan start" : "scan stop");
  } else if (high == kGoToPreset) {
    LogPtzAction(target, word, "go to preset");
  } else if (word == 0) {
    LogPtzAction(target, word, "stop");
  } else {
    LogPtzAction(target, word, "move");
  }
  return std::nullopt;
}

std::optional<SimAnswer> LogOnly(CSimTarget& target, const ViewerCommand& command) {
  return Ignore(target, command, "taken; nothing to change");
}

struct ViewerRule {
  uint32_t dwSub;
  ViewerHandler handler;
};

// Searched linearly for an exact dwSub match and the first entry wins, so a duplicate value would
// never be reached.
const ViewerRule kViewerRules[] = {
    {0x00000001, &LogOnly},  // image parameter set: no query shows the colour values
    {0x00000010, &Ptz},
    {0x00000020, &QueryCapability},
    {0x00000100, &Sensor},
    {0x00000800, &MicrophoneSet},
    {0x00004000, &TimeDisplay},
    {0x00020000, &AudioSwitch},
    {0x00400000, &LoadConfig},
    {0x01000000, &Motion},
    {0x08000000, &ClockSet},
    {0x10000000, &Reboot},
    {0x20000000, &QueryVolume},
    {0x80000000, &LogOnly},  // microphone dialog command
    {0x80000001, &TimeFormat},
    {0x80000008, &AlarmTime},
    {0x80000020, &AutoScan},
    {0x80000080, &Rtsp},
    {0x80000081, &SnapshotServerCommand},
};

}  // namespace

std::optional<SimAnswer> AnswerViewerCommand(CSimTarget& target, CWireReader& body) {
  // All 32 bytes are read before any test, so the body is consumed the same way whether the
  // command is answered or dropped.
  auto prefix = body.ReadBytes(kViewerPrefix.size());
  ViewerCommand command;
  command.dwSub = body.ReadU32();
  for (uint32_t& word : command.P) word = body.ReadU32();
  uint32_t dwCheck = body.ReadU32();
  if (!std::equal(prefix.begin(), prefix.end(), kViewerPrefix.begin())) {
    LogVerbose("%s: drops a viewer command without the 50 02 00 00 prefix", target.Label());
    return std::nullopt;
  }
  // Recomputed from the received words; a mismatch drops the command without an answer.
  uint32_t dwExpected = CheckValue(command);
  if (dwCheck != dwExpected) {
    LogVerbose("%s: drops viewer command 0x%08X: check value 0x%08X, expected 0x%08X", target.Label(),
               command.dwSub, dwCheck, dwExpected);
    return std::nullopt;
  }
  LogVerbose("%s: viewer command 0x%08X, P1 0x%08X", target.Label(), command.dwSub, command.P[0]);
  const auto* rule = std::find_if(std::begin(kViewerRules), std::end(kViewerRules),
                                  [&](const ViewerRule& r) { return r.dwSub == command.dwSub; });
  // Unknown sub-commands are logged and get no answer.
  if (rule == std::end(kViewerRules)) return Ignore(target, command, "is unknown");
  return rule->handler(target, command);
}

}  // namespace camsim
