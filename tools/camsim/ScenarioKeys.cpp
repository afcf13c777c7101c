/*
 * Maps each scenario key to the field it sets, with one table of key rules per section, and routes
 * a key through those tables. ApplyFromTable scans a table in order and runs the first rule whose
 * key matches exactly; the parser lowercases keys before they get here. ApplyCameraKey and
 * ApplyChildKey chain several tables with ||, so the first table that knows a key claims it and
 * later tables never see it. The name keys come first, then the section's own table, then the
 * fault, offline, settings and media tables. A value parser that throws CScenarioError ends the
 * chain at once.
 */
#include "ScenarioKeys.h"

#include <cstdint>

#include "ScenarioValues.h"

namespace camsim {
namespace {

// One entry of a section table: the lowercase key and a captureless function, such as a lambda,
// that parses the value into the target.
template <class T>
struct KeyRule {
  std::string_view key;
  void (*apply)(T& target, std::string_view value);
};

// Returns false when no rule matches, so the caller can try the next table. N is deduced from the
// array, so a table needs no terminator.
template <class T, size_t N>
bool ApplyFromTable(const KeyRule<T> (&table)[N], T& target, std::string_view key, std::string_view value) {
  for (const auto& rule : table) {
    if (rule.key == key) {
      rule.apply(target, value);
      return true;
    }
  }
  return false;
}

// The limit of 0xFF makes the cast lossless, so "300" throws rather than wrapping to 44.
uint8_t ParseByte(std::string_view value) { return static_cast<uint8_t>(ParseUnsigned(value, 0xFF)); }

// The limit counts bytes, not characters, so a UTF-8 serial holds fewer than 20 letters if it uses
// multi-byte ones.
std::string ParseSerial(std::string_view value) {
  if (value.size() > 20) throw CScenarioError("a serial number has at most 20 bytes");
  return std::string(value);
}

// Cameras and children both use this, so both sections take name, namehex and nameform. namehex
// fills rawField beside szText rather than replacing it. A field shorter than 32 bytes is
// accepted, e.g. "4142" gives two bytes. Any other key returns false, so the section's own table
// gets it.
bool ApplyNameKey(NameConfig& name, std::string_view key, std::string_view value) {
  if (key == "name") {
    name.szText = std::string(value);
  } else if (key == "namehex") {
    std::vector<uint8_t> raw = ParseHex(value);
    if (raw.size() > 32) throw CScenarioError("the name field has 32 bytes");
    name.rawField = raw;
  } else if (key == "nameform") {
    if (value == "codepage") {
      name.enForm = ENameForm::CodePage;
    } else if (value == "utf8") {
      name.enForm = ENameForm::Utf8;
    } else {
      throw CScenarioError("expected codepage or utf8");
    }
  } else {
    return false;
  }
  return true;
}

// Any value other than the three keywords is read as a dotted IPv4 address for EAnswerDest::Fixed.
// A typo such as "sorce" therefore fails with "expected an IPv4 address".
void ParseAnswerDest(CameraConfig& c, std::string_view value) {
  if (value == "source") {
    c.enAnswerDest = EAnswerDest::Source;
  } else if (value == "zero") {
    c.enAnswerDest = EAnswerDest::Zero;
  } else if (value == "broadcast") {
    c.enAnswerDest = EAnswerDest::Broadcast;
  } else {
    c.enAnswerDest = EAnswerDest::Fixed;
    c.dwAnswerDestAddress = ParseAddress(value);
  }
}

// Values are compared as given, since only keys are lowercased, so "Plain" throws.
void ParseChannel(CameraConfig& c, std::string_view value) {
  if (value == "plain") {
    c.enChannel = EChannel::Plain;
  } else if (value == "encrypted") {
    c.enChannel = EChannel::Encrypted;
  } else {
    throw CScenarioError("expected plain or encrypted");
  }
}

// Finish tries this table first and kFaultKeys second, so fault keys also work in the global
// section. duration is capped at 86400 seconds, one day.
const KeyRule<Scenario> kGlobalKeys[] = {
    {"seed", [](Scenario& s, std::string_view v) { s.uSeed = ParseUnsigned(v, UINT32_MAX); }},
    {"duration", [](Scenario& s, std::string_view v) { s.uDuration_s = ParseUnsigned(v, 86400); }},
    {"verbose", [](Scenario& s, std::string_view v) { s.bVerbose = ParseBool(v); }},
    {"stats", [](Scenario& s, std::string_view v) { s.bStats = ParseBool(v); }},
    {"mediadir", [](Scenario& s, std::string_view v) { s.szMediaDir = std::string(v); }},
    {"rtspserver", [](Scenario& s, std::string_view v) { s.szRtspServer = std::string(v); }},
};

// Every probability must lie in [0, 1]. truncate is capped at kMaxDatagram, and 0 means whole
// answers.
const KeyRule<FaultConfig> kFaultKeys[] = {
    {"drop", [](FaultConfig& f, std::string_view v) { f.dDrop = ParseProbability(v); }},
    {"duplicate", [](FaultConfig& f, std::string_view v) { f.dDuplicate = ParseProbability(v); }},
    {"reorder", [](FaultConfig& f, std::string_view v) { f.dReorder = ParseProbability(v); }},
    {"garbage", [](FaultConfig& f, std::string_view v) { f.dGarbage = ParseProbability(v); }},
    {"truncate",
     [](FaultConfig& f, std::string_view v) { f.uTruncateBytes = ParseUnsigned(v, kMaxDatagram); }},
};

// Each entry overwrites its field, so a key given twice keeps its last value. The exception is
// recording, which appends one recording per entry. children and growto are capped at 255, though
// the parser's datagram size check may allow fewer. mask and answermask take exactly two hex
// digits, e.g. "A5"; key, answerkey and sequence take sixteen.
const KeyRule<CameraConfig> kCameraKeys[] = {
    {"label", [](CameraConfig& c, std::string_view v) { c.szLabel = std::string(v); }},
    {"address", [](CameraConfig& c, std::string_view v) { c.dwAddress = ParseAddress(v); }},
    {"id", [](CameraConfig& c, std::string_view v) { c.byId = ParseHexArray<4>(v); }},
    {"serial", [](CameraConfig& c, std::string_view v) { c.szSerial = ParseSerial(v); }},
    {"channel", ParseChannel},
    {"multicast", [](CameraConfig& c, std::string_view v) { c.bAnswerMulticast = ParseBool(v); }},
    {"unicast", [](CameraConfig& c, std::string_view v) { c.bAnswerUnicast = ParseBool(v); }},
    {"reachflag", [](CameraConfig& c, std::string_view v) { c.bReachFlag = ParseBool(v); }},
    {"sd", [](CameraConfig& c, std::string_view v) { c.bHasSD = ParseBool(v); }},
    {"wifi", [](CameraConfig& c, std::string_view v) { c.bHasWifi = ParseBool(v); }},
    {"3g", [](CameraConfig& c, std::string_view v) { c.bHas3G = ParseBool(v); }},
    {"framerange", [](CameraConfig& c, std::string_view v) { c.bFrameRange = ParseBool(v); }},
    {"nas", [](CameraConfig& c, std::string_view v) { c.byNASStatus = ParseByte(v); }},
    {"upnp", [](CameraConfig& c, std::string_view v) { c.byUpnp = ParseByte(v); }},
    {"upnpena", [](CameraConfig& c, std::string_view v) { c.byUpnpEna = ParseByte(v); }},
    {"recordflag", [](CameraConfig& c, std::string_view v) { c.byRecordFlag = ParseByte(v); }},
    {"encryptversion", [](CameraConfig& c, std::string_view v) { c.byEncryptVersion = ParseByte(v); }},
    {"dvipmode", [](CameraConfig& c, std::string_view v) { c.dwDVIPMode = ParseUnsigned(v, UINT32_MAX); }},
    {"port",
     [](CameraConfig& c, std::string_view v) { c.usPort = static_cast<uint16_t>(ParseUnsigned(v, 0xFFFF)); }},
    {"optional", [](CameraConfig& c, std::string_view v) { c.bOptionalFields = ParseBool(v); }},
    {"sequence", [](CameraConfig& c, std::string_view v) { c.bySequence = ParseHexArray<8>(v); }},
    {"verifier", [](CameraConfig& c, std::string_view v) { c.byVerifier = ParseHexArray<16>(v); }},
    {"password", [](CameraConfig& c, std::string_view v) { c.password = ParsePassword(v); }},
    {"key", [](CameraConfig& c, std::string_view v) { c.byKey = ParseHexArray<8>(v); }},
    {"mask", [](CameraConfig& c, std::string_view v) { c.byMask = ParseHexArray<1>(v)[0]; }},
    {"answerkey", [](CameraConfig& c, std::string_view v) { c.answerKey = ParseHexArray<8>(v); }},
    {"answermask", [](CameraConfig& c, std::string_view v) { c.answerMask = ParseHexArray<1>(v)[0]; }},
    {"answerdest", ParseAnswerDest},
    {"children", [](CameraConfig& c, std::string_view v) { c.nChildren = ParseUnsigned(v, 255); }},
    {"growafter",
     [](CameraConfig& c, std::string_view v) { c.uGrowAfterAnswers = ParseUnsigned(v, UINT32_MAX); }},
    {"growto", [](CameraConfig& c, std::string_view v) { c.nChildrenGrown = ParseUnsigned(v, 255); }},
    {"recording", [](CameraConfig& c, std::string_view v) { c.recordings.push_back(ParseRecording(v)); }},
    {"msversion",
     [](CameraConfig& c,
        std::string_view v) { c.usMsVersion = static_cast<uint16_t>(ParseUnsigned(v, 0xFFFF)); }},
};

// Child keys that are absent keep the ChildConfig defaults; the parser later fills id, name and
// serial from the parent. A child that also has a password has its verifier key overwritten.
const KeyRule<ChildConfig> kChildKeys[] = {
    {"id", [](ChildConfig& c, std::string_view v) { c.byId = ParseHexArray<4>(v); }},
    {"serial", [](ChildConfig& c, std::string_view v) { c.szSerial = ParseSerial(v); }},
    {"verifier", [](ChildConfig& c, std::string_view v) { c.byVerifier = ParseHexArray<16>(v); }},
    {"password", [](ChildConfig& c, std::string_view v) { c.password = ParsePassword(v); }},
    {"recordflag", [](ChildConfig& c, std::string_view v) { c.byRecordFlag = ParseByte(v); }},
    {"nas", [](ChildConfig& c, std::string_view v) { c.byNASStatus = ParseByte(v); }},
};

}  // namespace

// Returns false for fault keys; the caller tries ApplyFaultKey next.
bool ApplyGlobalKey(Scenario& scenario, std::string_view key, std::string_view value) {
  return ApplyFromTable(kGlobalKeys, scenario, key, value);
}

bool ApplyFaultKey(FaultConfig& faults, std::string_view key, std::string_view value) {
  return ApplyFromTable(kFaultKeys, faults, key, value);
}

// Fault keys here go into the camera's own faults. BuildCamera has already copied the global
// faults into that field, so these keys override them for this camera alone.
bool ApplyCameraKey(CameraConfig& camera, std::string_view key, std::string_view value) {
  return ApplyNameKey(camera.name, key, value) || ApplyFromTable(kCameraKeys, camera, key, value) ||
         ApplyFaultKey(camera.faults, key, value) || ApplyOfflineKey(camera.offline, key, value) ||
         ApplyCameraSettingsKey(camera.settings, key, value) || ApplyMediaKey(camera.media, key, value);
}

// Child sections reach only the name keys, the child table and the per-channel settings keys.
bool ApplyChildKey(ChildConfig& child, std::string_view key, std::string_view value) {
  return ApplyNameKey(child.name, key, value) || ApplyFromTable(kChildKeys, child, key, value) ||
         ApplyChannelSettingsKey(child.settings, key, value);
}

}  // namespace camsim
