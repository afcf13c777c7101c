#pragma once
// The D-server list: section [SERVER] and sections [server_1] ... [server_n] of "Velmora.ini". Read-only.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Paths.h"

class ConfigFileDServer {
 public:
  explicit ConfigFileDServer(const std::filesystem::path& folder = Paths::ConfigDir());

  bool IsFileExist() const { return m_bFileExist; }
  // [SERVER] set: the first server of the list is not used.
  bool IsSet() const { return m_bSet; }
  int GetServerNum() const { return static_cast<int>(m_vecNames.size()); }
  // Name and address of server n, 1 <= n <= GetServerNum(); any other n is an assertion failure.
  const std::u16string& GetServerName(int nServer) const;
  const std::u16string& GetServerUrl(int nServer) const;
  // Position (from 1) of the first server with this name or address; 0 when there is none.
  int FindServerByName(std::u16string_view szName) const;
  int FindServerByUrl(std::u16string_view szUrl) const;

 private:
  void CheckIndex(int nServer) const;

  bool m_bFileExist = false;
  bool m_bSet = false;
  std::vector<std::u16string> m_vecNames;
  std::vector<std::u16string> m_vecUrls;
};

// The process-wide instance, owned by the application context.
ConfigFileDServer& GetConfigFileDServer();
