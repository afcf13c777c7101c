// The INI layer that reads the settings file and the camera-type table.
#include <cstdint>
#include <string_view>

#include "config/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
  CIniFile ini = CIniFile::Parse(text);
  for (std::string_view szSection : {"LOCAL", "LANGUAGE", "TYPE_D", "TYPE_HD", ""}) {
    ini.GetSection(szSection);
    ini.GetValue(szSection, "LOCALIP");
  }
  ini.SetValue("LOCAL", "LOCALIP", "2130706433");
  ini.SetValue("NEW", "KEY", "1");
  if (ini.GetValue("NEW", "KEY") != "1") __builtin_trap();
  return 0;
}
