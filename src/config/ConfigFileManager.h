#pragma once
// The settings file "Velmora.ini": read once at construction; four values are written back, and only
// when the file existed.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/ProtocolKeys.h"
#include "platform/Paths.h"

class CConfigFileManager {
 public:
  explicit CConfigFileManager(const std::filesystem::path& folder = Paths::ConfigDir());
  virtual ~CConfigFileManager() = default;

  virtual bool IsFileExist() const { return m_bFileExist; }
  virtual const std::u16string& GetWebsite() const { return m_szWebsite; }
  virtual const std::u16string& GetRecordPath() const { return m_szRecordPath; }
  virtual bool IsEncrypt() const { return m_bEncrypt; }
  virtual int GetLanguageID() const { return m_nLanguageID; }
  virtual bool IsShowDialogue() const { return m_bShowDialogue; }
  virtual int GetDebugLevel() const { return m_nDebugLevel; }
  virtual bool SetLanguageID(int nLanguageID);
  // [PATH] record. A folder that would not read back whole (a line break, 260 characters or more) is
  // refused and nothing changes.
  virtual bool SetRecordPath(const std::u16string& szRecordPath);
  virtual bool SetNetworkCardIndex(int iIndex);
  virtual bool SetLocalIp(uint32_t ulLocalIp);
  virtual int GetNetworkCardIndex() const { return m_nNetworkCardIndex; }
  virtual uint32_t GetLocalIp() const { return m_ulLocalIp; }

  // [PROTOCOL]: the camera protocol constants, the built-in defaults where a key is absent or invalid.
  const ProtocolKeys& GetProtocolKeys() const { return m_stProtocolKeys; }
  // [LOCAL] INTERFACES: the local addresses (host byte order) the program may use; empty for all.
  const std::vector<uint32_t>& GetInterfaceFilter() const { return m_vecInterfaceFilter; }
  // [MAIL]: an e-mail answer whose sender equals the built-in sender name shows the default sender.
  // Empty when the file names none: the engines keep their built-in values.
  const std::string& GetMailSenderName() const { return m_szMailSenderName; }
  const std::string& GetMailDefaultSender() const { return m_szMailDefaultSender; }
  // [3G] cdmacredential: account and password of the default CDMA dial parameters (empty: built-in).
  // Never logged.
  const std::string& GetCdmaCredential() const { return m_szCdmaCredential; }
  // [DOWNLOAD] checkperiod: milliseconds between two checks of the download watchdog (default 90000,
  // at least 1000).
  uint32_t GetDownloadCheckPeriod() const { return m_dwDownloadCheckPeriod; }
  // [FIRMWARE] noprogress: milliseconds a camera being updated may go without progress before its
  // update fails (default 180000, at least 20000).
  uint32_t GetFirmwareNoProgressLimit() const { return m_dwFirmwareNoProgressLimit; }

 private:
  std::filesystem::path m_path;
  bool m_bFileExist = false;
  std::u16string m_szWebsite;
  std::u16string m_szRecordPath;
  bool m_bEncrypt = false;
  int m_nLanguageID = 0;
  bool m_bShowDialogue = false;
  int m_nDebugLevel = 0;
  int m_nNetworkCardIndex = 0;
  uint32_t m_ulLocalIp = 0;
  ProtocolKeys m_stProtocolKeys;
  std::vector<uint32_t> m_vecInterfaceFilter;
  std::string m_szMailSenderName;
  std::string m_szMailDefaultSender;
  std::string m_szCdmaCredential;
  uint32_t m_dwDownloadCheckPeriod = 90000;
  uint32_t m_dwFirmwareNoProgressLimit = 180000;
};

// The process-wide instance, owned by the application context.
CConfigFileManager& GetConfigFileManager();
