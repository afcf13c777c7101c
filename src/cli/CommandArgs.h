#pragma once
// Arguments shared by the camera commands: CAMERA, the command's values, --wait and --json.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/CameraTarget.h"
#include "cli/CliOptions.h"

struct CameraCommandOptions {
  CCameraTarget target{""};
  std::vector<std::string> values;  // positional arguments after CAMERA
  unsigned uWait_s = 15;
  bool bJson = false;
  std::map<std::string, std::string> options;  // the command's own valued options
  std::vector<std::string> flags;              // the command's own flags that were given
};

// Parses "CAMERA [VALUE...] [--wait S] [--json] [own options]"; prints the reason and returns
// nothing on a bad command line.
std::optional<CameraCommandOptions> ParseCameraCommand(const char* szCommand,
                                                       const std::vector<std::string>& args,
                                                       size_t nMinValues,
                                                       const std::vector<std::string>& ownOptions,
                                                       const std::vector<std::string>& ownFlags = {});

// An unsigned number in 0..uMax; prints the reason when it is not.
bool ParseUnsignedText(const char* szName, const std::string& text, unsigned uMax, unsigned& uValue);
