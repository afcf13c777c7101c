/*
 * Collects raw key/value entries from scenario text and command-line option lists, and turns them
 * into a Scenario only in Finish. AddFile, AddText, AddCameraOptions and AddGlobalOptions only
 * append entries, each tagged with where it came from. Finish applies the file globals first and
 * the command-line globals second. It then builds each camera in order: its keys, then defaults
 * derived from its address, then verifiers, then child records. Errors carry the origin and line
 * of the entry.
 */
#include "ScenarioParser.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "ScenarioKeys.h"

namespace camsim {
namespace {

// Used only in the check that all child records fit into one answer datagram.
constexpr size_t kChildRecordSize = 74;
constexpr size_t kBodyBeforeChildren = 122;

// Eight uppercase hex digits plus the terminator fill the nine bytes; id C0 A8 01 05 gives
// "C0A80105".
std::string HexId(const CameraId& id) {
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", id[0], id[1], id[2], id[3]);
  return text;
}

// Adds the origin and key to a value error, e.g. "scene.ini:12: port: number larger than 65535".
// The unknown-key error is thrown outside the try, so its origin is not added twice.
template <class Apply>
void ApplyEntry(const auto& entry, const char* section, Apply apply) {
  bool bKnown = false;
  try {
    bKnown = apply(entry.szKey, entry.szValue);
  } catch (const CScenarioError& e) {
    throw CScenarioError(entry.szWhere + ": " + entry.szKey + ": " + e.what());
  }
  if (!bKnown) throw CScenarioError(entry.szWhere + ": unknown key '" + entry.szKey + "' in " + section);
}

// Defaults of child N (from 1): numbered after the parent.
ChildConfig DefaultChild(const CameraConfig& parent, size_t index) {
  // Child i takes the parent id with its last byte raised by i + 1, so parent C0 A8 01 05 gives C0
  // A8 01 06 for the first child. With parent name "cam1" and serial "SIMC0A80105", the first
  // child is named "cam1 CH1" with serial "SIMC0A80105-C01". Keeping 16 parent bytes plus "-C" and
  // two digits gives 20 bytes.
  ChildConfig child;
  std::string number = std::to_string(index + 1);
  child.byId = parent.byId;
  child.byId[3] = static_cast<uint8_t>(parent.byId[3] + index + 1);
  child.name.szText = parent.name.szText + " CH" + number;
  child.name.enForm = parent.name.enForm;
  child.szSerial = parent.szSerial.substr(0, 16) + "-C" + (index + 1 < 10 ? "0" : "") + number;
  return child;
}

// A [child] section keeps what it sets; id, name and serial default as for a generated child.
void CompleteChild(ChildConfig& child, const ChildConfig& defaults) {
  // An all-zero id, an empty name without raw bytes, or an empty serial counts as not set. So an
  // explicit id of 00000000 still gets the default.
  if (child.byId == CameraId{}) child.byId = defaults.byId;
  if (child.name.szText.empty() && !child.name.rawField) child.name.szText = defaults.name.szText;
  if (child.szSerial.empty()) child.szSerial = defaults.szSerial;
}

void ResolveChildren(CameraConfig& camera, bool bCountGiven, const std::string& where) {
  // Without a children key, the count is the number of [child] sections. Without growth, the grown
  // count equals the base count. Example: children=2, growafter=5, growto=4 and one [child]
  // section give needed 4, so three children are generated.
  size_t described = camera.children.size();
  if (!bCountGiven) camera.nChildren = static_cast<uint32_t>(described);
  if (camera.uGrowAfterAnswers == 0) camera.nChildrenGrown = camera.nChildren;
  size_t needed = std::max(camera.nChildren, camera.nChildrenGrown);
  // With 10 children the body is 122 + 10 * 74 = 862 bytes, before the header is added.
  if (kBodyBeforeChildren + needed * kChildRecordSize + kHeaderSize > kMaxDatagram) {
    throw CScenarioError(where + ": too many children for one datagram");
  }
  // Child records come after the optional fields, so optional=no leaves no place for them.
  if (needed > 0 && !camera.bOptionalFields) {
    throw CScenarioError(where + ": children need the optional fields (optional=yes)");
  }
  // Described children are completed first and keep their positions. Generated ones fill the
  // positions from described up to needed - 1, so numbering continues, e.g. the third record is
  // "CH3".
  for (size_t i = 0; i < described; ++i) CompleteChild(camera.children[i], DefaultChild(camera, i));
  for (size_t i = described; i < needed; ++i) camera.children.push_back(DefaultChild(camera, i));
  // Runs after completion and generation and uses the parent's sequence as the challenge. Every
  // child with a password gets such a verifier, replacing any verifier key.
  for (auto& child : camera.children) {
    if (child.password)
      child.byVerifier = ComputeProof(camera.bySequence, *child.password, camera.byEncryptVersion);
  }
}

}  // namespace

// The whole file is read into memory and parsed with the path as origin.
void CScenarioParser::AddFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw CScenarioError(path + ": cannot open");
  std::stringstream text;
  text << in.rdbuf();
  AddText(text.str(), path);
}

void CScenarioParser::AddText(std::string_view text, const std::string& origin) {
  // The section state lives only for one call, so each text starts in the global section. A
  // [child] at the top of a text throws even if an earlier text ended inside a camera.
  enum class ESection { Global, Camera, Child } current = ESection::Global;
  size_t lineNumber = 0;
  std::istringstream lines{std::string(text)};
  for (std::string raw; std::getline(lines, raw);) {
    ++lineNumber;
    // Blank and comment lines still advance lineNumber, so the reported origin matches the file's
    // own line.
    std::string where = origin + ":" + std::to_string(lineNumber);
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // Section names are compared lowercased, so "[Camera]" works. Spaces inside the brackets are
    // kept, so "[ camera ]" is unknown.
    if (line.front() == '[') {
      std::string name = ToLower(line);
      if (name == "[global]") {
        current = ESection::Global;
      } else if (name == "[camera]") {
        current = ESection::Camera;
        // A new camera starts empty; later entries and [child] sections attach to the last camera
        // pushed.
        m_cameras.push_back({where, {}, {}});
      } else if (name == "[child]") {
        if (current == ESection::Global) throw CScenarioError(where + ": [child] needs a [camera] before it");
        current = ESection::Child;
        m_cameras.back().children.emplace_back();
      } else {
        throw CScenarioError(where + ": unknown section " + line);
      }
      continue;
    }
    // The split is at the first '=', so a value may contain '='. Keys are lowercased, but values
    // keep their case.
    size_t eq = line.find('=');
    if (eq == std::string::npos) throw CScenarioError(where + ": expected key = value");
    Entry entry{ToLower(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)), where};
    switch (current) {
      case ESection::Global:
        m_global.push_back(std::move(entry));
        break;
      case ESection::Camera:
        m_cameras.back().entries.push_back(std::move(entry));
        break;
      case ESection::Child:
        m_cameras.back().children.back().push_back(std::move(entry));
        break;
    }
  }
}

void CScenarioParser::AddOptionList(std::string_view list, const std::string& origin,
                                    std::vector<Entry>& into) {
  // Items are separated by commas, so a value cannot contain one. Empty items, as in "a=1,,b=2,",
  // are skipped. Every item gets the same origin, without its position in the list.
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = std::min(list.find(',', start), list.size());
    std::string item = Trim(list.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;
    size_t eq = item.find('=');
    if (eq == std::string::npos) throw CScenarioError(origin + ": expected key=value, got '" + item + "'");
    into.push_back({ToLower(Trim(item.substr(0, eq))), Trim(item.substr(eq + 1)), origin});
  }
}

void CScenarioParser::AddCameraOptions(std::string_view list) {
  // Cameras are numbered across all cameras so far, including those from files, so after two file
  // cameras the first --camera is "#3".
  std::string origin = "--camera #" + std::to_string(m_cameras.size() + 1);
  m_cameras.push_back({origin, {}, {}});
  AddOptionList(list, origin, m_cameras.back().entries);
}

void CScenarioParser::AddGlobalOptions(std::string_view list, const std::string& origin) {
  AddOptionList(list, origin, m_cliGlobal);
}

CameraConfig CScenarioParser::BuildCamera(const CameraSection& section, const FaultConfig& defaultFaults,
                                          size_t index) const {
  CameraConfig camera;
  camera.faults = defaultFaults;
  // Records which keys appeared at all, since a parsed value cannot tell an explicit 0 from the
  // default.
  std::set<std::string> given;
  for (const auto& entry : section.entries) {
    given.insert(entry.szKey);
    ApplyEntry(entry, "[camera]",
               [&](const std::string& k, const std::string& v) { return ApplyCameraKey(camera, k, v); });
  }
  // Child entries are applied only after all camera entries. Their missing id, name and serial are
  // filled in later by ResolveChildren from the finished camera.
  for (const auto& childEntries : section.children) {
    ChildConfig child;
    for (const auto& entry : childEntries) {
      ApplyEntry(entry, "[child]",
                 [&](const std::string& k, const std::string& v) { return ApplyChildKey(child, k, v); });
    }
    camera.children.push_back(std::move(child));
  }

  if (camera.dwAddress == 0) throw CScenarioError(section.szWhere + ": the camera needs an address");
  if (camera.szLabel.empty()) camera.szLabel = "cam" + std::to_string(index + 1);
  if (camera.byId == CameraId{}) {
    for (size_t i = 0; i < 4; ++i) camera.byId[i] = static_cast<uint8_t>(camera.dwAddress >> (24 - 8 * i));
  }
  if (camera.name.szText.empty() && !camera.name.rawField) camera.name.szText = camera.szLabel;
  if (camera.szSerial.empty()) camera.szSerial = "SIM" + HexId(camera.byId);
  // The camera's verifier is computed from its own sequence, replacing any verifier key.
  if (camera.password)
    camera.byVerifier = ComputeProof(camera.bySequence, *camera.password, camera.byEncryptVersion);
  if (given.contains("growafter") != given.contains("growto")) {
    throw CScenarioError(section.szWhere + ": growafter and growto go together");
  }
  // ResolveChildren reads a growafter of 0 as no growth and would set the grown count back to
  // nChildren, dropping growto, so an explicit 0 is refused.
  if (given.contains("growafter") && camera.uGrowAfterAnswers == 0) {
    throw CScenarioError(section.szWhere + ": growafter counts answers from 1");
  }
  ResolveChildren(camera, given.contains("children"), section.szWhere);
  return camera;
}

Scenario CScenarioParser::Finish() const {
  Scenario scenario;
  FaultConfig globalFaults;
  // File globals run first and command-line globals second, so a key given in both keeps the
  // command-line value. Each key tries the scenario fields first and the default faults second.
  for (const auto* entries : {&m_global, &m_cliGlobal}) {
    for (const auto& entry : *entries) {
      ApplyEntry(entry, "the global options", [&](const std::string& k, const std::string& v) {
        return ApplyGlobalKey(scenario, k, v) || ApplyFaultKey(globalFaults, k, v);
      });
    }
  }
  if (m_cameras.empty()) throw CScenarioError("no camera: give a scenario file or --camera");

  // Two cameras may share an address only if one is plain and the other encrypted.
  std::set<std::pair<uint32_t, EChannel>> endpoints;
  for (size_t i = 0; i < m_cameras.size(); ++i) {
    CameraConfig camera = BuildCamera(m_cameras[i], globalFaults, i);
    if (!endpoints.insert({camera.dwAddress, camera.enChannel}).second) {
      throw CScenarioError(m_cameras[i].szWhere + ": another camera on the same channel has address " +
                           FormatAddress(camera.dwAddress));
    }
    // Runs after all global options are applied, so a mediadir given on the command line holds for
    // every camera.
    ResolveMediaPaths(camera.media, scenario.szMediaDir);
    // A camera with an RTSP server reports its port as the stream port, where clients look for it.
    if (camera.media.usRtspPort != 0) camera.settings.usStreamPort = camera.media.usRtspPort;
    scenario.cameras.push_back(std::move(camera));
  }
  return scenario;
}

}  // namespace camsim
