/*
 * Declares the two stages of command-line handling. ParseCliOptions splits argv into the global
 * options, which fill startup, the command word and the words after it. CCommandArgs then takes
 * those words with the lists of option names one command allows and sorts them into positional
 * words, valued options and flags. Each stage reports a bad line as text, through szError or
 * Error(). USAGE holds the help text for every command.
 */
#pragma once
// Command line of velmoractl: global options, then a command and its own options.
#include <optional>
#include <string>
#include <vector>

#include "app/AppContext.h"

struct CliOptions {
  // Filled by ParseStartupArg from the options before the command word.
  StartupOptions startup;
  std::string szCommand;
  std::vector<std::string> args;  // the command's own arguments
};

// Parses argv; on a bad command line returns nothing and sets szError.
std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string& szError);

// Reads "--name VALUE" options of a command: the value of name, or fallback when absent.
// Unknown options and missing values set szError.
class CCommandArgs {
 public:
  // A name in valueOptions takes the next word as its value, a name in flagOptions stands alone,
  // and any other word beginning with "--" stops parsing with an error.
  CCommandArgs(const std::vector<std::string>& args, std::vector<std::string> valueOptions,
               std::vector<std::string> flagOptions);
  // After an error the remaining words are not read, so Flag, Value and Positional reflect only
  // the words before it.
  bool Ok() const { return m_szError.empty(); }
  const std::string& Error() const { return m_szError; }
  bool Flag(const std::string& name) const;
  // Returns nothing when the option was not given; when it was given twice, the first value wins.
  std::optional<std::string> Value(const std::string& name) const;
  const std::vector<std::string>& Positional() const { return m_positional; }

 private:
  // Option and value pairs in command-line order.
  std::vector<std::pair<std::string, std::string>> m_values;
  std::vector<std::string> m_flags;
  std::vector<std::string> m_positional;
  std::string m_szError;
};

// Help text covering the global options, every command and the CAMERA forms.
constexpr const char* USAGE =
    "usage: velmoractl [--interface ADDR]... [--config-dir DIR] [--log-level N] [--no-capture] COMMAND\n"
    "commands:\n"
    "  discover [--wait SECONDS] [--expect N] [--json] [--stats]\n"
    "      find cameras for SECONDS (default 15), or until N cameras are listed, and print the tree;\n"
    "      --stats counts the malformed datagrams received\n"
    "  info CAMERA [--wait SECONDS] [--json]       everything the camera reports\n"
    "  get CAMERA SETTING [--wait SECONDS] [--json]\n"
    "  set CAMERA SETTING VALUE... [--wait SECONDS] [--json]\n"
    "  recordings CAMERA [--date YYYYMMDD|YYYY-MM-DD [--hour H]] [--local [DIR]] [--wait SECONDS] [--json]\n"
    "  talk CAMERA (--wav FILE | --tone HZ) [--seconds S] [--password-stdin]\n"
    "  listen CAMERA --seconds S [--wav FILE] [--password-stdin]\n"
    "  watch CAMERA [--seconds S] [--video FILE] [--audio FILE.wav] [--json] [--password-stdin]\n"
    "  snapshot CAMERA FILE.png [--stream main|sub] [--wait SECONDS] [--password-stdin]\n"
    "  playback CAMERA --from \"YYYY-MM-DD HH:MM:SS\" [--speed N] [--seconds S] [--video FILE]\n"
    "      [--pause-at S] [--resume-at S] [--json] [--password-stdin]\n"
    "  firmware --image FILE CAMERA... [--wait SECONDS] [--json] [--password-stdin]\n"
    "  download CAMERA... (--from \"YYYY-MM-DD HH:MM:SS\" --to \"...\" | --all) [--dir DIR] [--idle S]\n"
    "      [--wait SECONDS] [--json] [--password-stdin]\n"
    "  export FILE.avi... --out FILE.mp4     join downloaded AVI files into one MP4 (files only)\n"
    "CAMERA: address, id (8 hex digits) or serial number. Commands that wait for a camera wait up to\n"
    "15 s unless --wait says otherwise. velmoractl --help (or COMMAND --help) prints this text.\n"
    "See README.md for the settings and the exit codes.\n";
