/*
 * Turns a device record into an InfoNode tree and writes that tree either as JSON or as indented
 * text lines. BuildDevice adds the identity and flag members, one object for each kSections row
 * whose IsStored test passes, a "missing" array, and a "children" array built recursively with
 * each child's own missing queries. WriteNode walks the tree into a CJsonWriter, while PrintDevice
 * and Flatten render the same tree as "key: path=value" lines, quoting texts through QuotedText
 * and TerminalText. The single-section writers find a kSections row by key and build it without
 * its IsStored test.
 */
#include "cli/DeviceInfoPrinter.h"

#include <cstring>

#include "app/CameraTarget.h"
#include "cli/DeviceInfoPrinterTree.h"
#include "device/QueryPlan.h"
#include "platform/TextConv.h"

namespace {

// Shared by BuildDevice and PrintDevice: the text printer recognises the children array by this
// key and prints each child as its own indented camera block instead of flattening it.
constexpr const char* CHILDREN_KEY = "children";

// A table row: the output key, the test that the record holds the answer, and the builder that
// fills the section's object.
struct InfoSection {
  const char* pszKey;
  bool (*IsStored)(const DeviceInfo& device);
  void (*Build)(InfoNode& section, const DeviceInfo& device);
};

// Builds an IsStored test from a pointer to one QueryDoneFlags member; e.g.
// Answered<&QueryDoneFlags::bCmdGetVolume> is true once that flag is non-zero.
template <uint8_t QueryDoneFlags::*pFlag>
bool Answered(const DeviceInfo& device) {
  return device.stQueryDone.*pFlag != 0;
}

// One section per stored answer, in output order; a section is shown once its answer is stored.
const InfoSection kSections[] = {
    {"capability", Answered<&QueryDoneFlags::bCmdGetSensorCap>, BuildCapability},
    {"volume", Answered<&QueryDoneFlags::bCmdGetVolume>, BuildVolume},
    {"version", Answered<&QueryDoneFlags::bCmdGetVersion>, BuildVersion},
    {"dServer", Answered<&QueryDoneFlags::bCmdGetDServerIP>, BuildDServer},
    {"upnp", Answered<&QueryDoneFlags::bCmdGetUpnpStatus>, BuildUpnp},
    {"preset", Answered<&QueryDoneFlags::bCmdGetPreset>, BuildPreset},
    {"autoScan", Answered<&QueryDoneFlags::bCmdQuaryAutoScan>, BuildAutoScan},
    {"patrolSchedule", Answered<&QueryDoneFlags::bCmdAutoScanSchedule>, BuildPatrolSchedule},
    {"sensor",
     [](const DeviceInfo& d) {
       // Either of the two sensor answers is enough to show this section.
       return d.stQueryDone.bCmdGetSensor141A != 0 || d.stQueryDone.bCmdGetSensor140G != 0;
     },
     BuildSensor},
    {"videoReport", Answered<&QueryDoneFlags::bCmdGetVideoReport>, BuildVideoReport},
    {"cameraPort", Answered<&QueryDoneFlags::bCmdGetCameraPort>, BuildCameraPort},
    {"netParam", Answered<&QueryDoneFlags::bCmdGetNetParam>, BuildNetParam},
    {"wifi", [](const DeviceInfo& d) { return d.stQueryDone.bCmdGetWireless != 0 && d.pWifiInfo != nullptr; },
     BuildWifi},
    {"threeG",
     [](const DeviceInfo& d) { return d.stQueryDone.bCmdGetWire3G != 0 && d.pThreeGInfo != nullptr; },
     BuildThreeG},
    {"threeGStatus", Answered<&QueryDoneFlags::bCmdGet3GStatus>, BuildThreeGStatus},
    {"frameRange", Answered<&QueryDoneFlags::bCmdGetFrameRange>, BuildFrameRange},
    {"rtsp", Answered<&QueryDoneFlags::bCmdGetRtsp>, BuildRtsp},
    {"timeFormat", Answered<&QueryDoneFlags::bCmdGetTimeFormat>, BuildTimeFormat},
    {"ntp", Answered<&QueryDoneFlags::bCmdGetNTP>, BuildNtp},
    {"motion", Answered<&QueryDoneFlags::bCmdGetMotion>, BuildMotion},
    {"snapshotServer", Answered<&QueryDoneFlags::bCmdGetSnapshotServer>, BuildSnapshotServer},
    {"mail", Answered<&QueryDoneFlags::bCmdGetMailInfo>, BuildMail},
    {"do", Answered<&QueryDoneFlags::bCmdGetDoInfo>, BuildDo},
    {"alarmTime", Answered<&QueryDoneFlags::bCmdGetAlarmTime>, BuildAlarmTime},
    {"recordSD", Answered<&QueryDoneFlags::bCmdGetRecordSD>, BuildRecordSD},
    {"sdInfo", Answered<&QueryDoneFlags::bCmdGetSDInfo>, BuildSDInfo},
    {"recordNas", Answered<&QueryDoneFlags::bCmdGetRecordNas>, BuildRecordNas},
    {"recordTimeRange", [](const DeviceInfo& d) { return d.stDownloadRecord.IsGetRecordTime(); },
     BuildRecordTimeRange},
};

// The password flag reports only whether any byte of the field is non-zero; the bytes themselves
// are not output.
bool HasVerifier(const CameraItem& item) {
  for (uint8_t b : item.pszEncryptedSourceId)
    if (b != 0) return true;
  return false;
}

void AddIdentity(InfoNode& node, const CameraItem& item) {
  node.Text("id", CameraIdHex(item.dwDVIPID))
      .Text("name", Utf16ToUtf8(item.szName))
      .Text("serial", CameraSerial(item))
      .Address("address", item.dwIP)
      .Number("port", item.usPort)
      .Text("kind", CameraKindName(item))
      .Text("channel", item.bUseEncryptedProtocol ? "encrypted" : "plain");
}

void AddFlags(InfoNode& node, const CameraItem& item) {
  node.Object("flags")
      .Flag("sd", item.bHasSD != 0)
      .Flag("wifi", item.bHasWifi != 0)
      .Flag("3g", item.bHas3G != 0)
      .Flag("nas", item.bHasNAS != 0)
      .Flag("frameRange", item.bFrameRangeSupport != 0)
      .Number("upnp", item.bUpnpIsSupport)
      .Number("recordFlag", item.RecordFlag)
      .Number("dvipMode", item.dwDVIPMode)
      .Number("encryptVersion", item.bEncryptVersion)
      .Flag("password", HasVerifier(item));
}

void BuildDevice(InfoNode& node, const DeviceInfo& device, const std::vector<std::string>& missing) {
  AddIdentity(node, device);
  AddFlags(node, device);
  for (const InfoSection& section : kSections)
    if (section.IsStored(device)) section.Build(node.Object(section.pszKey), device);
  InfoNode& missingList = node.Array("missing");
  // A null key adds an unnamed element to the array.
  for (const std::string& szQuery : missing) missingList.Text(nullptr, szQuery);
  InfoNode& children = node.Array(CHILDREN_KEY);
  for (const auto& pChild : device.vecChild)
    if (pChild) BuildDevice(children.Object(), *pChild, MissingQueries(*pChild, &device));
}

// Each node kind maps onto one writer call; a Flag keeps its value in nValue and is written as a
// boolean.
void WriteNode(CJsonWriter& json, const InfoNode& node) {
  switch (node.enKind) {
    case InfoNode::Kind::Object:
      json.BeginObject(node.pszKey);
      for (const InfoNode& member : node.members) WriteNode(json, member);
      json.EndObject();
      break;
    case InfoNode::Kind::Array:
      json.BeginArray(node.pszKey);
      for (const InfoNode& member : node.members) WriteNode(json, member);
      json.EndArray();
      break;
    case InfoNode::Kind::Text:
      json.Value(node.pszKey, node.szText);
      break;
    case InfoNode::Kind::Flag:
      json.Value(node.pszKey, node.nValue != 0);
      break;
    case InfoNode::Kind::Number:
      json.Value(node.pszKey, node.nValue);
      break;
  }
}

// --- text output ---------------------------------------------------------------------------

// Texts are quoted when they are empty or hold a separator, a quote or a control character.
std::string ScalarText(const InfoNode& node) {
  if (node.enKind == InfoNode::Kind::Flag) return node.nValue ? "true" : "false";
  if (node.enKind == InfoNode::Kind::Number) return std::to_string(node.nValue);
  const std::string& szText = node.szText;
  bool bQuote = szText.empty();
  for (unsigned char c : szText) bQuote = bQuote || c <= ' ' || std::strchr("\"\\=,[]", c) != nullptr;
  return bQuote ? QuotedText(szText) : szText;
}

// A node with no members counts as all-scalar, so an empty array flattens to path=[].
bool AllScalar(const InfoNode& node) {
  for (const InfoNode& member : node.members)
    if (!member.IsScalar()) return false;
  return true;
}

// " path=value" for every scalar below node; a list of scalars as path=[a,b].
void Flatten(const InfoNode& node, const std::string& szPath, std::string& szLine) {
  if (node.IsScalar()) {
    szLine += ' ' + szPath + '=' + ScalarText(node);
    return;
  }
  if (node.enKind == InfoNode::Kind::Array && AllScalar(node)) {
    std::string szList;
    for (const InfoNode& member : node.members) szList += (szList.empty() ? "" : ",") + ScalarText(member);
    szLine += ' ' + szPath + "=[" + szList + ']';
    return;
  }
  // Array elements extend the path with an index and object members with a dot, so a survey
  // entry's ssid becomes survey[0].ssid.
  size_t nIndex = 0;
  for (const InfoNode& member : node.members) {
    if (node.enKind == InfoNode::Kind::Array)
      Flatten(member, szPath + '[' + std::to_string(nIndex++) + ']', szLine);
    else
      Flatten(member, szPath.empty() ? member.pszKey : szPath + '.' + member.pszKey, szLine);
  }
}

// The device's scalar members go on one "camera:" line first, then each non-scalar member gets its
// own line; children recurse with two more spaces of indent per level.
void PrintDevice(FILE* out, const InfoNode& device, int nDepth) {
  const std::string szIndent(2 * static_cast<size_t>(nDepth), ' ');
  std::string szLine;
  for (const InfoNode& member : device.members)
    if (member.IsScalar()) Flatten(member, member.pszKey, szLine);
  std::fprintf(out, "%scamera:%s\n", szIndent.c_str(), szLine.c_str());
  for (const InfoNode& member : device.members) {
    if (member.IsScalar()) continue;
    if (std::strcmp(member.pszKey, CHILDREN_KEY) == 0) {
      for (const InfoNode& child : member.members) PrintDevice(out, child, nDepth + 1);
      continue;
    }
    szLine.clear();
    // A list of scalars, such as missing, prints as space-separated items with no path.
    if (member.enKind == InfoNode::Kind::Array && AllScalar(member)) {
      for (const InfoNode& item : member.members) szLine += ' ' + ScalarText(item);
    } else {
      // An empty starting path makes the section's own members the top-level keys, so the wifi
      // section prints as "wifi: enabled=... link.quality=...".
      Flatten(member, "", szLine);
    }
    std::fprintf(out, "%s%s:%s\n", szIndent.c_str(), member.pszKey, szLine.c_str());
  }
}

}  // namespace

// Bytes 0x80 and above pass through unchanged, so UTF-8 text keeps its characters; a tab byte
// becomes \x09.
std::string TerminalText(std::string_view szText) {
  std::string safe;
  for (unsigned char c : szText) {
    if (c == '\\') {
      safe += "\\\\";
    } else if (c < ' ' || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      safe += escape;
    } else {
      safe += static_cast<char>(c);
    }
  }
  return safe;
}

std::string QuotedText(std::string_view szText) {
  std::string quoted = "\"";
  // Escaping runs on TerminalText's output, so backslashes are doubled first and the backslash
  // added before a quote is not doubled again.
  for (const char c : TerminalText(szText)) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

void WriteDeviceInfo(CJsonWriter& json, const DeviceInfo& device, const std::vector<std::string>& missing) {
  InfoNode root;
  BuildDevice(root, device, missing);
  WriteNode(json, root);
}

void PrintDeviceInfo(FILE* out, const DeviceInfo& device, const std::vector<std::string>& missing) {
  InfoNode root;
  BuildDevice(root, device, missing);
  PrintDevice(out, root, 0);
}

bool WriteDeviceSection(CJsonWriter& json, const char* pszMemberKey, const DeviceInfo& device,
                        std::string_view szSection) {
  for (const InfoSection& section : kSections)
    if (szSection == section.pszKey) {
      InfoNode node;
      // The section is built under a named object so that WriteNode emits it as the member
      // pszMemberKey; only that object, the root's first member, is written.
      section.Build(node.Object(pszMemberKey), device);
      WriteNode(json, node.members.front());
      return true;
    }
  return false;
}

bool PrintDeviceSection(FILE* out, const DeviceInfo& device, std::string_view szSection) {
  for (const InfoSection& section : kSections)
    if (szSection == section.pszKey) {
      InfoNode node;
      // Built straight into the root node, so Flatten's paths start at the section's own members.
      section.Build(node, device);
      std::string szLine;
      Flatten(node, "", szLine);
      std::fprintf(out, "%s:%s\n", section.pszKey, szLine.c_str());
      return true;
    }
  return false;
}

std::vector<std::string> MissingQueries(const DeviceInfo& device, const DeviceInfo* pParent) {
  std::vector<std::string> missing;
  for (const QueryStepStatus& step : QueryPlanStatus(device, pParent))
    if (step.bStored && !step.bDone) missing.emplace_back(step.pszRequest);
  return missing;
}

// Built into a scratch node and written member by member, so the identity fields land in the JSON
// object the caller already has open instead of in a new one.
void WriteCameraIdentity(CJsonWriter& json, const CameraItem& item) {
  InfoNode identity;
  AddIdentity(identity, item);
  for (const InfoNode& member : identity.members) WriteNode(json, member);
}

// Here the scratch node's one member is the "flags" object itself, so a single nested object is
// written.
void WriteCameraFlags(CJsonWriter& json, const CameraItem& item) {
  InfoNode flags;
  AddFlags(flags, item);
  for (const InfoNode& member : flags.members) WriteNode(json, member);
}

// Any kind other than PARENT and CHILD is named single.
const char* CameraKindName(const CameraItem& item) {
  switch (CameraKindOf(item)) {
    case PARENT:
      return "parent";
    case CHILD:
      return "child";
    default:
      return "single";
  }
}

std::string CameraSerial(const CameraItem& item) {
  return CameraFieldText(item.szSerial, sizeof item.szSerial);
}
