/*
 * Reads the program settings from Velmora.ini in the given folder at construction. Each value
 * comes from the file's key or from the default named in its read call. m_bFileExist records
 * whether the file loaded. The setters change the value in memory first; SetRecordPath validates
 * before that. They then write a single key only when the file had loaded, and return false
 * otherwise, so a change to a file that did not load is kept only in memory.
 */
#include "config/ConfigFileManager.h"

#include <cstdlib>
#include <string>

#include "config/InterfaceFilter.h"
#include "config/PrivateProfile.h"
#include "config/ProtocolKeysReader.h"
#include "log/DebugLog.h"
#include "platform/Paths.h"
#include "platform/TextConv.h"

namespace {
constexpr size_t kTextBufferSize = 260;
constexpr int kDownloadCheckDefault_ms = 90000;
constexpr int kDownloadCheckMin_ms = 1000;
constexpr int kFirmwareNoProgressDefault_ms = 180000;
// Every retry timer of the update (the longest: 20 s for the write request) fits in the limit.
constexpr int kFirmwareNoProgressMin_ms = 20000;

// The record folder when the file names none: Velmora in the user's videos folder.
std::u16string DefaultRecordPath() {
  const std::filesystem::path videos = Paths::VideosDir();
  // Without a known videos folder, the record folder is "./Velmora/", relative to the current
  // directory.
  return Utf8ToUtf16((videos.empty() ? std::filesystem::path(".") : videos).string() + "/Velmora/");
}
}  // namespace

CConfigFileManager::CConfigFileManager(const std::filesystem::path& folder) : m_path(folder / "Velmora.ini") {
  const CIniFile ini = CIniFile::Load(m_path);
  m_szWebsite = GetPrivateProfileStringW(ini, "WEBSITE", "register", u"0.0.0.0", kTextBufferSize);
  m_szRecordPath = GetPrivateProfileStringW(ini, "PATH", "record", DefaultRecordPath(), kTextBufferSize);
  m_bEncrypt = GetPrivateProfileInt(ini, "ENCRYPT", "encrypt", 0) != 0;
  m_nLanguageID = GetPrivateProfileInt(ini, "LANGUAGE", "ID", 0);
  m_bShowDialogue = GetPrivateProfileInt(ini, "LANGUAGE", "ShowDialogue", 0) != 0;
  m_nDebugLevel = GetPrivateProfileInt(ini, "DEBUG", "level", 0);
  m_nNetworkCardIndex = GetPrivateProfileInt(ini, "LOCAL", "NETWORKCARD_INDEX", 0);
  m_ulLocalIp = static_cast<uint32_t>(GetPrivateProfileInt(ini, "LOCAL", "LOCALIP", 0));
  m_stProtocolKeys = ReadProtocolKeys(ini);
  m_vecInterfaceFilter =
      ParseInterfaceList(GetPrivateProfileString(ini, "LOCAL", "INTERFACES", "", kTextBufferSize));
  m_szMailSenderName = GetPrivateProfileString(ini, "MAIL", "sendername", "", kTextBufferSize);
  m_szMailDefaultSender = GetPrivateProfileString(ini, "MAIL", "defaultsender", "", kTextBufferSize);
  m_szCdmaCredential = GetPrivateProfileString(ini, "3G", "cdmacredential", "", kTextBufferSize);
  // A value below the minimum falls back to the default, not to the minimum: checkperiod=500
  // becomes 90000, while 2000 is kept.
  const int nCheck_ms = GetPrivateProfileInt(ini, "DOWNLOAD", "checkperiod", kDownloadCheckDefault_ms);
  m_dwDownloadCheckPeriod =
      static_cast<uint32_t>(nCheck_ms < kDownloadCheckMin_ms ? kDownloadCheckDefault_ms : nCheck_ms);
  const int nLimit_ms = GetPrivateProfileInt(ini, "FIRMWARE", "noprogress", kFirmwareNoProgressDefault_ms);
  // The same rule applies here: below 20000 ms, the default 180000 is used.
  m_dwFirmwareNoProgressLimit = static_cast<uint32_t>(
      nLimit_ms < kFirmwareNoProgressMin_ms ? kFirmwareNoProgressDefault_ms : nLimit_ms);
  // Set after the reads; the setters use it to decide whether to write.
  m_bFileExist = ini.IsLoaded();
}

bool CConfigFileManager::SetLanguageID(int nLanguageID) {
  VLOG(3, "CConfigFileManager::SetLanguageID: beg { m_bFileExist:%d, nLanguageID:%d", m_bFileExist,
       nLanguageID);
  // The value in memory changes even when the file cannot be written.
  m_nLanguageID = nLanguageID;
  if (!m_bFileExist) {
    VLOG(1, "CConfigFileManager::SetLanguageID: end } !m_bFileExist");
    return false;
  }
  const bool bRet = WritePrivateProfileString("LANGUAGE", "ID", std::to_string(nLanguageID), m_path);
  VLOG(3, "CConfigFileManager::SetLanguageID: end } bRet:%d", bRet);
  return bRet;
}

bool CConfigFileManager::SetRecordPath(const std::u16string& szRecordPath) {
  VLOG(3, "CConfigFileManager::SetRecordPath: beg { m_bFileExist:%d, szRecordPath:%s", m_bFileExist,
       Utf16ToUtf8(szRecordPath).c_str());
  // Empty paths, paths of 260 or more UTF-16 units and paths with a line break are refused before
  // anything changes. A line break would split the key's line in the ini file.
  if (szRecordPath.empty() || szRecordPath.size() >= kTextBufferSize ||
      szRecordPath.find_first_of(u"\r\n") != std::u16string::npos) {
    VLOG(1, "CConfigFileManager::SetRecordPath: end } refused");
    return false;
  }
  m_szRecordPath = szRecordPath;
  if (!m_bFileExist) {
    VLOG(1, "CConfigFileManager::SetRecordPath: end } !m_bFileExist");
    return false;
  }
  const bool bRet = WritePrivateProfileString("PATH", "record", Utf16ToUtf8(szRecordPath), m_path);
  VLOG(3, "CConfigFileManager::SetRecordPath: end } bRet:%d", bRet);
  return bRet;
}

bool CConfigFileManager::SetNetworkCardIndex(int iIndex) {
  TraceOut(0, "CConfigFileManager::SetNetworkCardIndex: beg { m_bFileExist:%d, iIndex:%d \n", m_bFileExist,
           iIndex);
  // As with the other setters, memory is updated before the file check.
  m_nNetworkCardIndex = iIndex;
  if (!m_bFileExist) {
    TraceOut(0, "CConfigFileManager::SetNetworkCardIndex: end } !m_bFileExist \n");
    return false;
  }
  const bool bRet = WritePrivateProfileString("LOCAL", "NETWORKCARD_INDEX", std::to_string(iIndex), m_path);
  TraceOut(0, "CConfigFileManager::SetNetworkCardIndex: end } bRet:%d \n", bRet);
  return bRet;
}

bool CConfigFileManager::SetLocalIp(uint32_t ulLocalIp) {
  TraceOut(0, "CConfigFileManager::SetLocalIp: beg { m_bFileExist:%d, ulLocalIp:%u \n", m_bFileExist,
           ulLocalIp);
  // The address is written back as unsigned decimal text; the constructor reads it with
  // GetPrivateProfileInt.
  m_ulLocalIp = ulLocalIp;
  if (!m_bFileExist) {
    TraceOut(0, "CConfigFileManager::SetLocalIp: end } !m_bFileExist \n");
    return false;
  }
  const bool bRet = WritePrivateProfileString("LOCAL", "LOCALIP", std::to_string(ulLocalIp), m_path);
  TraceOut(0, "CConfigFileManager::SetLocalIp: end } bRet:%d \n", bRet);
  return bRet;
}
