#pragma once
// The application context owns the process-wide objects of one run: settings, sockets, engines
// and managers. The accessors of those objects (CEngCmd::Instance() and the like) return the
// members of the current context, so a test builds a fresh context on a virtual-time loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"

class CConfigFileManager;
class ConfigCameraType;
class ConfigFileDServer;
class CSocketManager;
class CEngCmd;
class CMSCmd;
class CEngOffCmd;
class COffCmdCameraList;
class CDeviceManager;
class CWindowsManage;
class CNotifyManager;
class CVideoQuality;
class CInstanceLock;
class CAudioEngine;
class ISoundDevices;
class CEngMedia;
class CMediaDataValid;
class CDownloadRecordManager;

struct StartupOptions {
  std::string szConfigDir;              // empty: the default settings folder
  std::vector<uint32_t> localIpFilter;  // empty: the settings file's list, else every interface
  int nLogLevel = -1;                   // -1: the settings file's level
  bool bNoCapture = false;              // sockets only, no packet capture receiver
  bool bSingleInstance = true;          // take the single-instance lock
  // Asked for the interface index when there are several interfaces and the stored address is not
  // the one at the stored index (a desktop front end shows its network-card dialog); returns the
  // index to use. Unset: the stored index.
  std::function<int(const std::vector<uint32_t>& addresses, int nStoredIndex)> fnChooseNetworkCard;
};

enum class StartupResult {
  Started,         // engines are running
  AlreadyRunning,  // another copy holds the lock: end silently
  Failed,          // the error text says why
};

class CAppContext {
 public:
  explicit CAppContext(CEventLoop& loop);
  ~CAppContext();
  CAppContext(const CAppContext&) = delete;
  CAppContext& operator=(const CAppContext&) = delete;

  static CAppContext& Current();

  // Runs start-up up to and including the creation of the engines.
  StartupResult Start(const StartupOptions& options);
  const std::u16string& ErrorText() const { return m_szError; }

  CEventLoop& Loop() { return m_loop; }
  CConfigFileManager& Config() { return *m_pConfig; }
  ConfigCameraType& CameraTypes() { return *m_pCameraTypes; }
  ConfigFileDServer& DServers() { return *m_pDServers; }
  CSocketManager& Sockets() { return *m_pSockets; }
  CEngCmd& EngCmd() { return *m_pEngCmd; }
  CMSCmd& MSCmd() { return *m_pMSCmd; }
  CEngOffCmd& EngOffCmd() { return *m_pEngOffCmd; }
  CDeviceManager& DeviceManager();
  // Created on first use; a front end calls Init on the engine to open the media sockets.
  CEngMedia& EngMedia();
  CMediaDataValid& MediaDataValid();
  // Created on first use; files go to the settings file's record folder.
  CDownloadRecordManager& DownloadRecordManager();
  CWindowsManage& WindowsManage() { return *m_pWindowsManage; }
  CNotifyManager& NotifyManager() { return *m_pNotifyManager; }
  CVideoQuality& VideoQuality() { return *m_pVideoQuality; }
  CAudioEngine& AudioEngine();
  // The PulseAudio devices unless others were set. Others may be set only before the audio engine
  // is first used (a front end that talks from a file, or also writes what it plays).
  ISoundDevices& SoundDevices();
  void SetSoundDevices(std::unique_ptr<ISoundDevices> pDevices);
  uint32_t LocalIp() const { return m_ulLocalIp; }

 private:
  void CreateEngines();
  void ChooseLanguage();
  uint32_t ChooseLocalIp(const StartupOptions& options);

  CEventLoop& m_loop;
  CAppContext* m_pPrevious;
  std::u16string m_szError;
  uint32_t m_ulLocalIp = 0;
  std::filesystem::path m_configDir;  // of this run: --config-dir, else the default settings folder
  std::unique_ptr<CInstanceLock> m_pLock;
  std::unique_ptr<CConfigFileManager> m_pConfig;
  std::unique_ptr<ConfigCameraType> m_pCameraTypes;
  std::unique_ptr<ConfigFileDServer> m_pDServers;
  std::unique_ptr<CWindowsManage> m_pWindowsManage;
  std::unique_ptr<CNotifyManager> m_pNotifyManager;
  std::unique_ptr<CVideoQuality> m_pVideoQuality;
  std::unique_ptr<CSocketManager> m_pSockets;
  std::unique_ptr<CEngCmd> m_pEngCmd;
  std::unique_ptr<COffCmdCameraList> m_pOffCmdCameras;
  std::unique_ptr<CEngOffCmd> m_pEngOffCmd;
  std::unique_ptr<CMSCmd> m_pMSCmd;
  std::unique_ptr<CDeviceManager> m_pDeviceManager;
  std::unique_ptr<ISoundDevices> m_pSoundDevices;
  std::unique_ptr<CAudioEngine> m_pAudioEngine;
  std::unique_ptr<CMediaDataValid> m_pMediaDataValid;
  std::unique_ptr<CDownloadRecordManager> m_pDownloadRecordManager;
  std::unique_ptr<CEngMedia> m_pEngMedia;
};
