/*
 * Builds and owns the application objects for one run. Start optionally takes the single-instance
 * lock, reads settings from the chosen folder, sets the log level, protocol keys, language,
 * interface filter and capture, picks the local address, then creates the socket and command
 * engines and wires them to each other. The device manager, download manager, media validator,
 * media engine and audio engine are made later, on first access, pulling in whatever they depend
 * on. A constructed context becomes the current one behind the free accessors at the end, and its
 * destructor restores the one before it.
 */
#include "app/AppContext.h"

#include "audio/AudioEngine.h"
#include "audio/SoundDevices.h"
#include "config/ConfigCameraType.h"
#include "config/ConfigFileDServer.h"
#include "config/ConfigFileManager.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "device/VideoQuality.h"
#include "device/WindowsManage.h"
#include "lang/LanguageTable.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "lang/UserLanguage.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "media/EngMedia.h"
#include "media/MediaDataValid.h"
#include "net/LocalIp.h"
#include "net/PacketCapture.h"
#include "net/SocketBase.h"
#include "net/SocketManager.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"
#include "platform/TextConv.h"
#include "protocol/CmdMail.h"
#include "protocol/EngCmd.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"
#include "protocol/OffCmdCameras.h"
#include "protocol/ProtocolKeyStore.h"
#include "record/DownloadRecordManager.h"

namespace {
constexpr const char* INSTANCE_LOCK_NAME = "MutexToProtectKXVelmora";
constexpr uint16_t LANGUAGE_ENGLISH = 9;

// Most recently constructed context still alive; Current() reports when it is null.
CAppContext* g_pCurrent = nullptr;
}  // namespace

// Contexts stack, so they must be destroyed in reverse order of construction or the restored
// pointer names a destroyed context.
CAppContext::CAppContext(CEventLoop& loop) : m_loop(loop), m_pPrevious(g_pCurrent) { g_pCurrent = this; }

CAppContext::~CAppContext() {
  // Engines before the sockets they registered, sockets before the loop's windows go.
  m_pAudioEngine.reset();
  m_pEngMedia.reset();
  m_pMediaDataValid.reset();
  m_pDownloadRecordManager.reset();
  // The device manager holds references to MSCmd, EngOffCmd and EngCmd, so it goes before them.
  m_pDeviceManager.reset();
  m_pMSCmd.reset();
  m_pEngOffCmd.reset();
  m_pEngCmd.reset();
  // The command engines were built on the socket manager, so it is reset only after them.
  m_pSockets.reset();
  m_pWindowsManage.reset();
  g_pCurrent = m_pPrevious;
}

CAppContext& CAppContext::Current() {
  if (g_pCurrent == nullptr) ASSERT_REPORT("no application context");
  return *g_pCurrent;
}

StartupResult CAppContext::Start(const StartupOptions& options) {
  // A second copy ends silently; a lock that cannot be taken at all is an error.
  if (options.bSingleInstance) {
    m_pLock = std::make_unique<CInstanceLock>(INSTANCE_LOCK_NAME, Paths::RuntimeDir());
    // No lock and no error text means another copy holds it, so the caller can quit without a
    // message.
    if (!m_pLock->Acquired() && m_pLock->Error().empty()) return StartupResult::AlreadyRunning;
    if (!m_pLock->Acquired()) {
      m_szError = Utf8ToUtf16(m_pLock->Error());
      return StartupResult::Failed;
    }
  }

  // An explicit folder wins; Paths::ConfigDir() may come back empty, which is the failure checked
  // next.
  m_configDir = options.szConfigDir.empty() ? Paths::ConfigDir() : std::filesystem::path(options.szConfigDir);
  if (m_configDir.empty()) {
    m_szError = u"no settings folder: neither XDG_CONFIG_HOME nor a home folder is known";
    return StartupResult::Failed;
  }
  m_pConfig = std::make_unique<CConfigFileManager>(m_configDir);
  // A negative level means none was given, so the stored level applies.
  SetLogLevel(options.nLogLevel >= 0 ? options.nLogLevel : m_pConfig->GetDebugLevel());
  SetProtocolKeys(m_pConfig->GetProtocolKeys());

  // Loaded before the engines so that GetText below yields the chosen language if they fail.
  ChooseLanguage();
  // A filter given in the options replaces the stored one rather than adding to it.
  SetLocalIpFilter(options.localIpFilter.empty() ? m_pConfig->GetInterfaceFilter() : options.localIpFilter);
  SetPacketCaptureEnabled(!options.bNoCapture);
  // Must precede CreateEngines, which passes this address to EngCmd's Initialize.
  m_ulLocalIp = ChooseLocalIp(options);

  // Engines made before a throw stay set and are torn down by the destructor.
  try {
    CreateEngines();
  } catch (const CExceptionBase& e) {
    m_szError = e.Message();
    return StartupResult::Failed;
  } catch (...) {
    m_szError = GetText(IDS_EXCEPTION);
    return StartupResult::Failed;
  }
  return StartupResult::Started;
}

// The process-wide objects and the engines, wired to each other and to the settings. A port that
// cannot be bound throws CExceptionBase.
void CAppContext::CreateEngines() {
  m_pWindowsManage = std::make_unique<CWindowsManage>(m_loop);
  m_pNotifyManager = std::make_unique<CNotifyManager>();
  m_pVideoQuality = std::make_unique<CVideoQuality>();
  m_pSockets = std::make_unique<CSocketManager>(m_loop);
  m_pCameraTypes = std::make_unique<ConfigCameraType>(m_configDir);
  m_pEngCmd = std::make_unique<CEngCmd>(m_loop, *m_pSockets, m_pConfig->IsEncrypt());
  // The lookup keeps a raw pointer to the camera types, which must therefore outlive this engine.
  m_pEngCmd->SetCategoryLookup(
      [types = m_pCameraTypes.get()](uint32_t dwType) { return types->GetCategory(dwType); });
  MailSenderDefaults mail;
  if (!m_pConfig->GetMailSenderName().empty()) mail.szBuiltInSenderName = m_pConfig->GetMailSenderName();
  if (!m_pConfig->GetMailDefaultSender().empty())
    mail.szDefaultSenderAddress = m_pConfig->GetMailDefaultSender();
  m_pEngCmd->SetMailSenderDefaults(mail);
  // Built over EngCmd's camera list, so EngCmd must already exist.
  m_pOffCmdCameras = std::make_unique<COffCmdCameraList>(m_pEngCmd->Cameras());
  m_pEngOffCmd = std::make_unique<CEngOffCmd>(m_loop, *m_pSockets, *m_pOffCmdCameras);
  if (!m_pConfig->GetCdmaCredential().empty())
    m_pEngOffCmd->SetCdmaCredential(m_pConfig->GetCdmaCredential());
  // EngOffCmd is made after EngCmd, so this hook is installed afterwards rather than at
  // construction.
  m_pEngCmd->SetSecondAddressLookup([off = m_pEngOffCmd.get()](const char* szSerial, uint32_t dwIp) {
    return off->SecondSearchAddress(szSerial, dwIp);
  });
  m_pMSCmd = std::make_unique<CMSCmd>(m_loop, *m_pEngCmd);
  m_pEngCmd->SetRecordEnvelopeSink(
      [ms = m_pMSCmd.get()](const DatagramContext& ctx) { ms->OnEnvelope(ctx, ctx.byCode); });
  // Started only once every hook above is installed, with the address chosen in Start.
  m_pEngCmd->Initialize(m_ulLocalIp);
  m_pEngOffCmd->Initialize();
  m_pDServers = std::make_unique<ConfigFileDServer>(m_configDir);
}

// The stored language when valid, else the user's language, else English; a replacement is stored.
void CAppContext::ChooseLanguage() {
  int nLanguageId = m_pConfig->GetLanguageID();
  if (!CLanguageTable::IsValidLanguage(nLanguageId)) {
    nLanguageId = GetUserDefaultUILanguage();
    // E.g. stored id invalid and user language invalid gives LANGUAGE_ENGLISH.
    if (!CLanguageTable::IsValidLanguage(nLanguageId)) nLanguageId = LANGUAGE_ENGLISH;
    // Stored so the next start finds a valid id.
    m_pConfig->SetLanguageID(nLanguageId);
  }
  GetLanguageTable().LoadLanguage(static_cast<uint16_t>(nLanguageId));
}

// The stored interface index (an index past the list gives address 0). With several interfaces and
// a stored address that is not the one at the stored index, the front end may choose instead.
uint32_t CAppContext::ChooseLocalIp(const StartupOptions& options) {
  const std::vector<uint32_t> addresses = CSocketBase::GetLocalIPs();
  const auto addressAt = [&](int nIndex) {
    // With addresses {A, B}, index 1 gives B, while index 2 or -1 gives 0.
    return nIndex >= 0 && static_cast<size_t>(nIndex) < addresses.size() ? addresses[nIndex] : 0;
  };
  const int nIndex = m_pConfig->GetNetworkCardIndex();
  // The chooser is asked only when there are several interfaces, the stored index no longer points
  // at the stored address, and a chooser was supplied; e.g. addresses {A, B}, stored index 1,
  // stored address C: B differs from C, so the chooser picks. Its answer also passes through
  // addressAt, so an index out of range gives 0.
  if (addresses.size() > 1 && addressAt(nIndex) != m_pConfig->GetLocalIp() && options.fnChooseNetworkCard)
    return addressAt(options.fnChooseNetworkCard(addresses, nIndex));
  return addressAt(nIndex);
}

// Each free accessor below goes through Current(), so it needs a living context.
CNotifyManager& GetNotifyManager() { return CAppContext::Current().NotifyManager(); }
CVideoQuality& CVideoQuality::Instance() { return CAppContext::Current().VideoQuality(); }
// Created on first use: its answer handlers notify the hub, whose listeners must be registered first.
CDeviceManager& CAppContext::DeviceManager() {
  if (!m_pDeviceManager) {
    // Asking for the download manager first does not recurse: its lookup calls DeviceManager()
    // only when a download starts.
    m_pDeviceManager =
        std::make_unique<CDeviceManager>(m_loop, *m_pWindowsManage, *m_pEngCmd, *m_pEngOffCmd, *m_pMSCmd,
                                         *m_pNotifyManager, &DownloadRecordManager());
    m_pDeviceManager->SetDownloadCheckPeriod(m_pConfig->GetDownloadCheckPeriod());
  }
  return *m_pDeviceManager;
}

// Cameras are looked up through the device manager when a download starts, not before.
CDownloadRecordManager& CAppContext::DownloadRecordManager() {
  if (!m_pDownloadRecordManager)
    m_pDownloadRecordManager = std::make_unique<CDownloadRecordManager>(
        [this](uint32_t dwDVIPID, uint32_t dwMask) { return DeviceManager().GetDevice(dwDVIPID, dwMask); },
        *m_pMSCmd, *m_pNotifyManager, std::filesystem::path(Utf16ToUtf8(m_pConfig->GetRecordPath())),
        AviPartWriterFactory());
  return *m_pDownloadRecordManager;
}

CDownloadRecordManager& GetDownloadRecordManager() { return CAppContext::Current().DownloadRecordManager(); }

void CAppContext::SetSoundDevices(std::unique_ptr<ISoundDevices> pDevices) {
  // The audio engine keeps the devices it was made with, so they must be set before its first use.
  if (m_pAudioEngine) ASSERT_REPORT("sound devices replaced after the audio engine was made");
  m_pSoundDevices = std::move(pDevices);
}

ISoundDevices& CAppContext::SoundDevices() {
  // Without an earlier SetSoundDevices call, the default devices are made here on first request.
  if (!m_pSoundDevices) m_pSoundDevices = std::make_unique<CSoundDevices>(m_loop);
  return *m_pSoundDevices;
}

// Created on first use; its sound devices open only when listening or talking starts.
CAudioEngine& CAppContext::AudioEngine() {
  if (!m_pAudioEngine) m_pAudioEngine = std::make_unique<CAudioEngine>(SoundDevices(), m_loop);
  return *m_pAudioEngine;
}

IAudioEngine& GetAudioEngine() { return CAppContext::Current().AudioEngine(); }

CMediaDataValid& CAppContext::MediaDataValid() {
  // Creates the device manager and the download manager as well if they do not exist yet.
  if (!m_pMediaDataValid)
    m_pMediaDataValid = std::make_unique<CMediaDataValid>(DeviceManager(), &DownloadRecordManager());
  return *m_pMediaDataValid;
}

CEngMedia& CAppContext::EngMedia() {
  if (!m_pEngMedia)
    m_pEngMedia = std::make_unique<CEngMedia>(m_loop, *m_pSockets, DeviceManager(), *m_pEngCmd, *m_pMSCmd,
                                              *m_pNotifyManager, &DownloadRecordManager(), MediaDataValid());
  return *m_pEngMedia;
}

CEngMedia& CEngMedia::Instance() { return CAppContext::Current().EngMedia(); }
CMediaDataValid& GetMediaDataValid() { return CAppContext::Current().MediaDataValid(); }
IDeviceManager& GetDeviceManager() { return CAppContext::Current().DeviceManager(); }
CMSCmd& CMSCmd::Instance() { return CAppContext::Current().MSCmd(); }
CEngCmd& CEngCmd::Instance() { return CAppContext::Current().EngCmd(); }
CConfigFileManager& GetConfigFileManager() { return CAppContext::Current().Config(); }
ConfigCameraType& GetConfigCameraType() { return CAppContext::Current().CameraTypes(); }
ConfigFileDServer& GetConfigFileDServer() { return CAppContext::Current().DServers(); }
CWindowsManage& GetWindowsManage() { return CAppContext::Current().WindowsManage(); }
