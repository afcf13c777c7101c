#pragma once
// Reads scenario files (INI-like: global keys, [camera] sections, [child] sections after their
// camera) and the command line's camera and fault option lists ("key=value,key=value"), then fills in
// defaults, generated children and verifiers. docs/camsim.md describes the format.
#include <string>
#include <string_view>
#include <vector>

#include "Scenario.h"
#include "ScenarioValues.h"

namespace camsim {

class CScenarioParser {
 public:
  void AddFile(const std::string& path);
  void AddText(std::string_view text, const std::string& origin);
  void AddCameraOptions(std::string_view list);
  void AddGlobalOptions(std::string_view list, const std::string& origin);

  // The finished scenario; throws CScenarioError naming the file and line of a bad entry.
  Scenario Finish() const;

 private:
  struct Entry {
    std::string szKey;
    std::string szValue;
    std::string szWhere;
  };
  struct CameraSection {
    std::string szWhere;
    std::vector<Entry> entries;
    std::vector<std::vector<Entry>> children;
  };

  void AddOptionList(std::string_view list, const std::string& origin, std::vector<Entry>& into);
  CameraConfig BuildCamera(const CameraSection& section, const FaultConfig& defaultFaults,
                           size_t index) const;

  std::vector<Entry> m_global;
  std::vector<Entry> m_cliGlobal;  // command-line options override the files
  std::vector<CameraSection> m_cameras;
};

}  // namespace camsim
