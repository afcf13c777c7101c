#include "config/ConfigFileDServer.h"

#include <algorithm>
#include <cstdio>

#include "config/PrivateProfile.h"
#include "log/DebugLog.h"

namespace {
constexpr size_t kTextBufferSize = 260;
// More sections than any installation has; a larger count in the file is taken as this.
constexpr int kMaxServers = 1000;

int FindPosition(const std::vector<std::u16string>& values, std::u16string_view szValue) {
  const auto it = std::find(values.begin(), values.end(), szValue);
  // Positions count from 1 so that 0 can mean not found; a match at index 2 returns 3.
  return it == values.end() ? 0 : static_cast<int>(it - values.begin()) + 1;
}
}  // namespace

ConfigFileDServer::ConfigFileDServer(const std::filesystem::path& folder) {
  const CIniFile ini = CIniFile::Load(folder / "Velmora.ini");
  m_bFileExist = ini.IsLoaded();
  if (!m_bFileExist) return;
  m_bSet = GetPrivateProfileInt(ini, "SERVER", "set", 0) != 0;
  int nServerNum = GetPrivateProfileInt(ini, "SERVER", "servernum", 0);
  // The count is capped at kMaxServers, and a zero or negative count reads no sections.
  if (nServerNum > kMaxServers) {
    VLOG(1, "ConfigFileDServer::ConfigFileDServer: servernum %d too large, %d used", nServerNum, kMaxServers);
    nServerNum = kMaxServers;
  }
  for (int i = 1; i <= nServerNum; ++i) {
    char szSection[32];
    std::snprintf(szSection, sizeof szSection, "%s%d", "server_", i);
    m_vecNames.push_back(GetPrivateProfileStringW(ini, szSection, "name", u"Unknown", kTextBufferSize));
    m_vecUrls.push_back(GetPrivateProfileStringW(ini, szSection, "url", u"0.0.0.0", kTextBufferSize));
  }
}

void ConfigFileDServer::CheckIndex(int nServer) const {
  if (nServer < 1 || nServer > GetServerNum()) {
    ASSERT_REPORT("ConfigFileDServer: server %d of %d", nServer, GetServerNum());
  }
}

const std::u16string& ConfigFileDServer::GetServerName(int nServer) const {
  CheckIndex(nServer);
  // The 1-based server number becomes the vector index by subtracting 1.
  return m_vecNames[static_cast<size_t>(nServer - 1)];
}

const std::u16string& ConfigFileDServer::GetServerUrl(int nServer) const {
  CheckIndex(nServer);
  return m_vecUrls[static_cast<size_t>(nServer - 1)];
}

int ConfigFileDServer::FindServerByName(std::u16string_view szName) const {
  return FindPosition(m_vecNames, szName);
}

int ConfigFileDServer::FindServerByUrl(std::u16string_view szUrl) const {
  return FindPosition(m_vecUrls, szUrl);
}
