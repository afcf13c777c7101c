/*
 * Loads the camera-type table from CameraType.ini in the given folder. It keeps one name map per
 * category section, one map of all category names, and one of sub-type names. A file that does not
 * load leaves every map empty, so every id is unlisted and every name empty. GetCategory checks
 * TYPE_D, then TYPE_M, then TYPE_HD.
 */
#include "config/ConfigCameraType.h"

#include <string_view>
#include <vector>

#include "config/CameraCategory.h"
#include "config/PrivateProfile.h"
#include "platform/TextConv.h"

namespace {
constexpr size_t kSectionBufferSize = 1024;

// Adds every "name=value" line of the section whose value's leading digits are not 0.
void ReadSection(const CIniFile& ini, std::string_view szSection, std::map<uint32_t, std::string>& names,
                 std::map<uint32_t, std::string>* pAllNames) {
  // Lines without '=' are skipped, and the value's leading integer is the id; "Cam=12" maps 12 to
  // "Cam". An id read again keeps the last name, and in the all-types map later sections overwrite
  // earlier ones.
  for (const std::string& szLine : GetPrivateProfileSection(ini, szSection, kSectionBufferSize)) {
    const size_t nEquals = szLine.find('=');
    if (nEquals == std::string::npos) continue;
    const auto dwTypeId =
        static_cast<uint32_t>(ParseLeadingInt(std::string_view(szLine).substr(nEquals + 1)));
    if (dwTypeId == 0) continue;
    const std::string szName = szLine.substr(0, nEquals);
    names[dwTypeId] = szName;
    if (pAllNames) (*pAllNames)[dwTypeId] = szName;
  }
}

// An unlisted id gives an empty view, so GetDisplayName appends nothing for it.
std::string_view Lookup(const std::map<uint32_t, std::string>& names, uint32_t dwTypeId) {
  const auto it = names.find(dwTypeId);
  return it == names.end() ? std::string_view() : std::string_view(it->second);
}
}  // namespace

ConfigCameraType::ConfigCameraType(const std::filesystem::path& folder) {
  const CIniFile ini = CIniFile::Load(folder / "CameraType.ini");
  if (!ini.IsLoaded()) return;
  ReadSection(ini, "TYPE_D", m_mapTypeD, &m_mapAllTypes);
  ReadSection(ini, "TYPE_M", m_mapTypeM, &m_mapAllTypes);
  ReadSection(ini, "TYPE_HD", m_mapTypeHD, &m_mapAllTypes);
  ReadSection(ini, "SUBTYPE", m_mapSubType, nullptr);
}

int ConfigCameraType::GetCategory(uint32_t dwTypeId) const {
  if (m_mapTypeD.contains(dwTypeId)) return CATEGORY_TYPE_D;
  if (m_mapTypeM.contains(dwTypeId)) return CATEGORY_TYPE_M;
  if (m_mapTypeHD.contains(dwTypeId)) return CATEGORY_TYPE_HD;
  return CATEGORY_NOT_LISTED;
}

std::u16string ConfigCameraType::GetDisplayName(uint32_t dwTypeId, uint32_t dwSubTypeId) const {
  std::string szName(Lookup(m_mapAllTypes, dwTypeId));
  szName += Lookup(m_mapSubType, dwSubTypeId);
  return Utf8ToUtf16(szName);
}
