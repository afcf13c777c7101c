// Camera-wide settings commands: version, clock and NTP, UPnP, ports, network extension, RTMP,
// dome, password, name and D-server mode. Answer codes as in docs/protocol/online.md.
#include "SimSettings.h"

#include <algorithm>
#include <array>

#include "Cipher.h"
#include "SimClock.h"
#include "SimLog.h"

namespace camsim {
namespace {

constexpr size_t kNameBytes = 32;
constexpr uint16_t kMinCameraPort = 3479;
constexpr uint16_t kMaxCameraPort = 7997;
constexpr uint8_t kMaxDomeAddress = 32;
constexpr std::array<uint16_t, 8> kDomeBaudRates{0, 300, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr uint32_t kResultOk = 0;
constexpr uint32_t kResultRefused = 1;

SimAnswer Result32(uint8_t byAnswerCode, uint32_t dwResult) {
  CWireWriter w;
  w.WriteU32(dwResult);
  return MakeAnswer(byAnswerCode, w);
}

SimAnswer Acknowledge(uint8_t byAnswerCode) {
  CWireWriter w;
  w.WriteU8(0);
  return MakeAnswer(byAnswerCode, w);
}

// A UTF-8 text cut to at most nBytes without splitting a character.
std::string CutUtf8(const std::string& text, size_t nBytes) {
  if (text.size() <= nBytes) return text;
  size_t n = nBytes;
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

std::optional<SimAnswer> AnswerVersion(CSimTarget& target, CWireReader&) {
  CWireWriter w;
  w.WriteFixedText(target.CameraWide().szHardware, 16);
  w.WriteFixedText(target.CameraWide().szFirmware, 16);
  return MakeAnswer(0x89, w);
}

// Time zone (signed minutes), NTP enable, server, daylight saving, interval, the camera's clock as
// BCD time and date words, two kept fields.
std::optional<SimAnswer> AnswerNtp(CSimTarget& target, CWireReader&) {
  const CameraSettings& s = target.CameraWide();
  CameraTime now = CameraClockNow(s);
  CWireWriter w;
  w.WriteU16(static_cast<uint16_t>(s.sTimeZone_min));
  w.WriteU16(s.usNtpEnable);
  w.WriteFixedText(s.szNtpServer, 32);
  w.WriteU8(s.byDaylightSaving);
  w.WriteU32(s.dwNtpInterval_h);
  w.WriteU32(now.dwTimeWord);
  w.WriteU32(now.dwDateWord);
  w.WriteU32(0);
  w.WriteU8(0);
  return MakeAnswer(0x9C, w);
}

// The enabled byte is the discovery answer's bDVIPUpnpEna, which the UPnP set changes.
std::optional<SimAnswer> AnswerUpnp(CSimTarget& target, CWireReader&) {
  const CameraSettings& s = target.CameraWide();
  CWireWriter w;
  w.WriteU8(target.Camera().byUpnpEna);
  w.WriteU8(s.byUpnpState);
  w.WriteU8(s.byUpnpMapping);
  w.WriteU8(s.byUpnpNibbles);
  w.WriteU16(s.usUpnpExternalPort);
  w.WriteU16(s.usUpnpExternalAppPort);
  return MakeAnswer(0xCB, w);
}

std::optional<SimAnswer> SetUpnp(CSimTarget& target, CWireReader& body) {
  target.Camera().byUpnpEna = body.ReadU8() != 0 ? 1 : 0;
  LogVerbose("%s: UPnP %s", target.Label(), target.Camera().byUpnpEna ? "on" : "off");
  return std::nullopt;
}

// Operation 0 asks, 1 sets the port (3479..7997; others leave it); both answer the ports, with
// the scenario's flag, once the silence after the first port query is over.
std::optional<SimAnswer> AnswerCameraPort(CSimTarget& target, CWireReader& body) {
  CameraSettings& s = target.CameraWide();
  uint16_t usOperation = body.ReadU16();
  uint16_t usValue = body.ReadU16();
  const uint64_t uNow_ms = SteadyNow_ms();
  if (s.uFirstPortQuery_ms == 0) s.uFirstPortQuery_ms = uNow_ms;
  if (uNow_ms - s.uFirstPortQuery_ms < s.uPortSilence_ms) {
    LogVerbose("%s: camera port query left unanswered (silence)", target.Label());
    return std::nullopt;
  }
  if (usOperation == 1 && usValue >= kMinCameraPort && usValue <= kMaxCameraPort) {
    s.usCameraPort = usValue;
    LogVerbose("%s: camera port set to %u", target.Label(), usValue);
  } else if (usOperation != 0) {
    LogVerbose("%s: camera port operation %u with %u refused", target.Label(), usOperation, usValue);
  }
  CWireWriter w;
  w.WriteU32(s.dwPortFlag);
  w.WriteU16(s.usCameraPort);
  w.WriteU16(s.usAppPort);
  w.WriteU16(s.usStreamPort);
  return MakeAnswer(0xB2, w);
}

// Connection type (the request's wired flag), link up at 100 Mbit/s, a MAC made of the camera id,
// and the address settings the offline protocol starts from.
std::optional<SimAnswer> AnswerNetworkExtension(CSimTarget& target, CWireReader& body) {
  const CameraConfig& camera = target.Camera();
  CWireWriter w;
  w.WriteU8(body.ReadU8());
  w.WriteU8(1);
  w.WriteU16(100);
  w.WriteU8(0x02);  // a locally administered address
  w.WriteU8(0xCA);
  w.WriteBytes(camera.byId);
  w.WriteU32(camera.dwAddress);
  w.WriteU32(camera.offline.dwNetmask);
  w.WriteU32(camera.offline.dwGateway);
  w.WriteU32(camera.offline.dwDns);
  w.WriteU32(camera.offline.dwDns2);
  return MakeAnswer(0xAB, w);
}

std::optional<SimAnswer> AnswerRtmp(CSimTarget& target, CWireReader&) {
  CWireWriter w;
  w.WriteBytes(target.CameraWide().rtmp);
  return MakeAnswer(0xDE, w);
}

std::optional<SimAnswer> SetRtmp(CSimTarget& target, CWireReader& body) {
  auto block = body.ReadBytes(kRtmpBlockBytes);
  std::copy(block.begin(), block.end(), target.CameraWide().rtmp.begin());
  LogVerbose("%s: RTMP settings set (URL 1 %s, URL 2 %s)", target.Label(), block[0] ? "on" : "off",
             block[128] ? "on" : "off");
  return Acknowledge(0xDD);
}

// Operation 1 asks, 2 sets address (at most 32) and baud rate (a rate of the dome list).
std::optional<SimAnswer> AnswerDome(CSimTarget& target, CWireReader& body) {
  CameraSettings& s = target.CameraWide();
  uint8_t byOperation = body.ReadU8();
  uint8_t byAddress = body.ReadU8();
  uint16_t usBaud = body.ReadU16();
  if (byOperation == 2) {
    bool bValid = byAddress <= kMaxDomeAddress &&
                  std::find(kDomeBaudRates.begin(), kDomeBaudRates.end(), usBaud) != kDomeBaudRates.end();
    if (bValid) {
      s.byDomeAddress = byAddress;
      s.usDomeBaud = usBaud;
    }
    LogVerbose("%s: dome address %u, baud rate %u %s", target.Label(), byAddress, usBaud,
               bValid ? "set" : "refused");
  }
  CWireWriter w;
  w.WriteU8(s.byDomeAddress);
  w.WriteU16(s.usDomeBaud);
  return MakeAnswer(0xDA, w);
}

// DES-ECB under the first 8 bytes of the old password, of the old password then the new one (16
// bytes each). The camera deciphers with its own password: a wrong old password comes out as
// something else. A camera given only a verifier does not know its password and refuses.
std::optional<SimAnswer> ChangePassword(CSimTarget& target, CWireReader& body) {
  CameraConfig& camera = target.Camera();
  auto cipher = body.ReadBytes(32);
  bool bKnown = camera.password.has_value() || camera.byVerifier == std::array<uint8_t, 16>{};
  Password current = camera.password.value_or(Password{});
  DesKey key;
  std::copy_n(current.begin(), key.size(), key.begin());
  std::array<uint8_t, 32> plain;
  std::copy(cipher.begin(), cipher.end(), plain.begin());
  CPacketCipher(key, 0).Decrypt(plain);  // four whole blocks: plain DES-ECB
  if (!bKnown || !std::equal(current.begin(), current.end(), plain.begin())) {
    LogVerbose("%s: password change refused: the old password does not match", target.Label());
    return Result32(0x86, kResultRefused);
  }
  Password fresh;
  std::copy(plain.begin() + 16, plain.end(), fresh.begin());
  if (fresh == Password{}) {
    camera.password.reset();
    camera.byVerifier.fill(0);
  } else {
    camera.password = fresh;
    camera.byVerifier = ComputeProof(camera.bySequence, fresh, camera.byEncryptVersion != 0);
  }
  LogVerbose("%s: password changed", target.Label());
  return Result32(0x86, kResultOk);
}

// Name (32 bytes UTF-8) and the recorder flag. An ASCII name goes into later discovery answers in
// the code-page form, any other in the UTF-8 form (byte 0 zero, at most 31 bytes).
std::optional<SimAnswer> SetName(CSimTarget& target, CWireReader& body) {
  std::string text = ReadTextField(body, kNameBytes);
  uint8_t byRecorder = body.ReadU8();
  if (text.empty()) {
    LogVerbose("%s: empty name refused", target.Label());
    return Result32(0x8E, kResultRefused);
  }
  bool bAscii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  NameConfig& name = target.Name();
  name.rawField.reset();
  name.enForm = bAscii ? ENameForm::CodePage : ENameForm::Utf8;
  name.szText = bAscii ? text : CutUtf8(text, kNameBytes - 1);
  LogVerbose("%s: name set to \"%s\" (recorder flag %u)", target.Label(), name.szText.c_str(), byRecorder);
  return Result32(0x8E, kResultOk);
}

std::optional<SimAnswer> SetDServerMode(CSimTarget& target, CWireReader& body) {
  LogVerbose("%s: D-server mode %u", target.Label(), body.ReadU8());
  return Acknowledge(0x90);
}

std::optional<SimAnswer> AnswerDServerMode2(CSimTarget&, CWireReader&) { return Acknowledge(0x91); }

std::optional<SimAnswer> TakeReply(CSimTarget& target, CWireReader&) {
  LogVerbose("%s: reply to an unsolicited answer taken", target.Label());
  return std::nullopt;
}

}  // namespace camsim
