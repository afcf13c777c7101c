#pragma once
// Command line of velmora: the start-up options shared with velmoractl, the language of this run
// and the camera to select for live view once it is found.
#include <cstdint>
#include <optional>
#include <string>

#include "app/AppContext.h"

struct VelmoraOptions {
  StartupOptions startup;
  uint16_t wLanguageId = 0;     // 0: the stored one
  std::string szCamera;         // address, id or serial number; empty: none
  std::string szScreenshotDir;  // grab every window in every language there, then end
};

// Nothing, with the reason in szError (empty for --help), on a bad command line.
std::optional<VelmoraOptions> ParseVelmoraOptions(int argc, char** argv, std::string& szError);

constexpr const char* VELMORA_USAGE =
    "usage: velmora [--interface ADDR]... [--config-dir DIR] [--log-level N] [--no-capture]\n"
    "               [--language en|zh-CN|zh-TW] [--camera ID|SERIAL|ADDRESS]\n"
    "  --interface ADDR   use only this local address (repeatable)\n"
    "  --language LANG    show the program in this language (and keep it as the choice)\n"
    "  --camera CAMERA    once found, show this camera's live view\n";
