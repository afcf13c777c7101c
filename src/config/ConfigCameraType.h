#pragma once
// The camera-type table "CameraType.ini": model names by type id in sections TYPE_D, TYPE_M, TYPE_HD
// (categories 1, 2, 3) and SUBTYPE.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "platform/Paths.h"

class ConfigCameraType {
 public:
  explicit ConfigCameraType(const std::filesystem::path& folder = Paths::ConfigDir());

  // 1 when the id is listed in TYPE_D, else 2 for TYPE_M, else 3 for TYPE_HD, else 0.
  int GetCategory(uint32_t dwTypeId) const;
  // Name of the type id followed by the name of the sub-type id; an unlisted id adds nothing.
  std::u16string GetDisplayName(uint32_t dwTypeId, uint32_t dwSubTypeId) const;

 private:
  using NameMap = std::map<uint32_t, std::string>;  // type id -> model name (UTF-8)

  NameMap m_mapTypeD;
  NameMap m_mapTypeM;
  NameMap m_mapTypeHD;
  NameMap m_mapAllTypes;  // the three category sections together
  NameMap m_mapSubType;
};

// The process-wide instance, owned by the application context.
ConfigCameraType& GetConfigCameraType();
