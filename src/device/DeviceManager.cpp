/*
 * Keeps the map of discovered cameras, each a DeviceInfo that owns its recorder channels, and
 * drives them from the timers and engine messages of one registered window. The check-exist timer
 * ages each present camera by its last unicast and multicast answers. It marks a camera absent or
 * forgets it, and it queues query passes through the pacer. The search timer repeats discovery and
 * reopens unfinished plans. Only one camera is selected at a time, so SelectDevice and
 * CancelSelectDevice must alternate; m_pDevice and m_enPlayType then steer the video, heartbeats
 * and info refresh.
 */
#include "device/DeviceManager.h"

#include <cstring>

#include "device/CameraSelection.h"
#include "device/CameraTypes.h"
#include "device/IDownloadRecordManager.h"
#include "device/NotifyManager.h"
#include "device/QueryPlan.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"

namespace {

// These are periods in milliseconds for the timers the constructor arms on m_hWnd; the user-scan
// period comes from SearchDevices instead.
constexpr uint32_t CHECK_EXIST_PERIOD_MS = 1000;
constexpr uint32_t VIDEO_HEARTBEAT_PERIOD_MS = 20000;
constexpr uint32_t DOWNLOAD_HEARTBEAT_PERIOD_MS = 20000;
constexpr uint32_t RECORD_PUMP_PERIOD_MS = 1000;
constexpr uint32_t CAMINFO_REFLESH_PERIOD_MS = 10000;
constexpr uint32_t DOWNLOAD_CHECK_PERIOD_MS = 90000;
constexpr uint32_t RECENT_SEARCH_MS = 10000;
// Searches a camera may miss before it counts as absent; more while it is downloading.
constexpr uint32_t MISSED_SEARCHES = 2;
constexpr uint32_t MISSED_SEARCHES_DOWNLOADING = 10;
constexpr size_t SORT_NAME_BYTES = 32;

// A fixed-size view into the record's encrypted id, sent as the proof with media requests; it is
// valid only while the record lives.
std::span<const uint8_t, PASSWORD_BYTES> Proof(const DeviceInfo& device) {
  return std::span<const uint8_t, PASSWORD_BYTES>(device.stPasswordInfo.pbEncryptedID, PASSWORD_BYTES);
}

// The name as the lists order it: UTF-8, cut to at most 32 bytes at a character boundary.
std::string SortName(const std::u16string& szName) {
  std::string szKey = Utf16ToUtf8(szName);
  if (szKey.size() <= SORT_NAME_BYTES) return szKey;
  // Steps back from byte 32 while it is a UTF-8 continuation byte (10xxxxxx), so the cut falls
  // before a character's first byte. Example: a three-byte character at bytes 31-33 leaves nCut at
  // 31 and a 31-byte key.
  size_t nCut = SORT_NAME_BYTES;
  while (nCut > 0 && (static_cast<uint8_t>(szKey[nCut]) & 0xC0) == 0x80) --nCut;
  return szKey.substr(0, nCut);
}

}  // namespace

CDeviceManager::CDeviceManager(CEventLoop& loop, CWindowsManage& windows, CEngCmd& engCmd,
                               CEngOffCmd& engOffCmd, CMSCmd& msCmd, CNotifyManager& notify,
                               IDownloadRecordManager* pDownload)
    : m_loop(loop),
      m_windows(windows),
      m_engCmd(engCmd),
      m_engOffCmd(engOffCmd),
      m_msCmd(msCmd),
      m_notify(notify),
      m_pDownload(pDownload),
      m_hWnd(m_windows.RegisterWindow(u"DeviceMangager", this)),
      m_pacer(loop, m_hWnd, TR_QUERY_PACE, *this, engCmd, engOffCmd) {
  if (m_hWnd == NULL_HWND) ASSERT_REPORT("CDeviceManager: no window");
  SubscribeEngines();
  // Every timer below is bound to m_hWnd and arrives through OnWndProcSink as WM_TIMER.
  m_loop.SetTimer(m_hWnd, TR_CHECK_EXIST, CHECK_EXIST_PERIOD_MS);
  m_loop.SetTimer(m_hWnd, TR_VIDEO_HEARTBEAT, VIDEO_HEARTBEAT_PERIOD_MS);
  m_loop.SetTimer(m_hWnd, TR_DOWNLOAD_HEARTBEAT, DOWNLOAD_HEARTBEAT_PERIOD_MS);
  m_loop.SetTimer(m_hWnd, TR_RECORD_PUMP, RECORD_PUMP_PERIOD_MS);
  m_loop.SetTimer(m_hWnd, TR_CAMINFO_REFLESH, CAMINFO_REFLESH_PERIOD_MS);
  m_loop.SetTimer(m_hWnd, TR_DOWNLOAD_CHECK, DOWNLOAD_CHECK_PERIOD_MS);
}

CDeviceManager::~CDeviceManager() {
  // A realtime selection still open at destruction has both audio directions switched off, as
  // StopVedio would do.
  if (m_pDevice != nullptr && m_enPlayType == PT_REALTIME)
    m_engCmd.Cmd_AudioChannelSwitch(m_pDevice->dwDVIPID, false, true, true);
  UnsubscribeEngines();
  m_windows.UnregisterWindow(m_hWnd);  // its timers go with it
}

void CDeviceManager::SetDownloadCheckPeriod(uint32_t dwPeriod_ms) {
  // Re-arms TR_DOWNLOAD_CHECK on the same window with the new period.
  m_loop.SetTimer(m_hWnd, TR_DOWNLOAD_CHECK, dwPeriod_ms);
}

bool CDeviceManager::IsDownloading(uint32_t dwDVIPID) const {
  // Without a download manager no camera counts as downloading. That also gives every camera the
  // shorter absence limit and sends no download heartbeats.
  return m_pDownload != nullptr && m_pDownload->IsDownloading(dwDVIPID);
}

// --- lookups ----------------------------------------------------------------------------------

template <typename Match>
DeviceInfo* CDeviceManager::FindDevice(uint32_t dwCameraType, Match matches, bool& bChild) const {
  // dwCameraType is a bit mask tested against each record's kind, so one call can accept several
  // kinds.
  const auto fits = [&](const DeviceInfo& device) {
    return matches(device) && (dwCameraType & device.enCameraType);
  };
  // In map order, each top-level record is tried before its children, and bChild tells the caller
  // whether the match was a child.
  for (const auto& [dwKey, pDevice] : m_mapDevices) {
    bChild = false;
    if (fits(*pDevice)) return pDevice.get();
    bChild = true;
    for (const auto& pChild : pDevice->vecChild)
      if (fits(*pChild)) return pChild.get();
  }
  return nullptr;
}

DeviceInfo* CDeviceManager::GetDevice(uint32_t dwDVIPID, uint32_t dwCameraType) const {
  VLOG(4, "CDeviceManager::GetDevice(DWORD): beg { id:%d, dwCameraType %d", static_cast<int>(dwDVIPID),
       static_cast<int>(dwCameraType));
  bool bChild = false;
  DeviceInfo* pDevice = FindDevice(
      dwCameraType, [dwDVIPID](const DeviceInfo& d) { return d.dwDVIPID == dwDVIPID; }, bChild);
  if (pDevice == nullptr)
    VLOG(4, "CDeviceManager::GetDevice(DWORD): end } return NULL");
  else if (bChild)
    VLOG(4, "CDeviceManager::GetDevice(DWORD): end } CHILD enCameraType:%d", pDevice->enCameraType);
  else
    VLOG(4, "CDeviceManager::GetDevice(DWORD): end } enCameraType:%d", pDevice->enCameraType);
  return pDevice;
}

DeviceInfo* CDeviceManager::GetDevice(const char* szSerial, uint32_t dwCameraType) const {
  VLOG(4, "CDeviceManager::GetDevice(char*): beg { szSerial:%.20s, dwCameraType %d", szSerial,
       static_cast<int>(dwCameraType));
  bool bChild = false;
  DeviceInfo* pDevice = FindDevice(
      dwCameraType,
      [szSerial](const DeviceInfo& d) {
        // At most CAMERA_SERIAL_BYTES bytes are compared, so serials that agree up to that length
        // match.
        return std::strncmp(d.szSerial, szSerial, CAMERA_SERIAL_BYTES) == 0;
      },
      bChild);
  if (pDevice == nullptr)
    VLOG(4, "CDeviceManager::GetDevice(char*): end } return NULL");
  else if (bChild)
    VLOG(4, "CDeviceManager::GetDevice(char*): end } CHILD enCameraType:%d", pDevice->enCameraType);
  else
    VLOG(4, "CDeviceManager::GetDevice(char*): end } enCameraType:%d", pDevice->enCameraType);
  return pDevice;
}

DeviceInfo* CDeviceManager::GetParentDevice(uint32_t dwDVIPID) const {
  // Searches one level down only: it returns the top-level record that owns the id as a channel,
  // and null for a top-level id or an unknown one.
  for (const auto& [dwKey, pDevice] : m_mapDevices)
    for (const auto& pChild : pDevice->vecChild)
      if (pChild->dwDVIPID == dwDVIPID) return pDevice.get();
  return nullptr;
}

void CDeviceManager::GetAllSortedDevices(NameSortedDevices& devices) const {
  // Only present top-level records are listed; channels and absent cameras are left out.
  for (const auto& [dwKey, pDevice] : m_mapDevices)
    if (pDevice->bIsExist) devices.emplace(SortName(pDevice->szName), pDevice.get());
}

void CDeviceManager::GetAllIPSortedDevices(IPSortedDevices& devices) const {
  // Uses the same filter as the name list, keyed by the sort address taken from the camera's
  // network parameters.
  for (const auto& [dwKey, pDevice] : m_mapDevices)
    if (pDevice->bIsExist) devices.emplace(NetParamSortAddress(pDevice->stNetParam), pDevice.get());
}

bool CDeviceManager::HasValidDevice() const {
  for (const auto& [dwKey, pDevice] : m_mapDevices)
    if (pDevice->bIsExist) return true;
  return false;
}

// --- search, presence and the query plan ------------------------------------------------------

void CDeviceManager::SearchDevices(uint32_t dwTimer) {
  // Killing and re-arming the timer restarts the period from this search instead of keeping the
  // old phase.
  m_loop.KillTimer(m_hWnd, TR_USER_SCAN);
  m_dwSearchPeriod = dwTimer;
  Search();
  m_loop.SetTimer(m_hWnd, TR_USER_SCAN, m_dwSearchPeriod);
}

// Only asks the engine for a user scan; unlike Search, it leaves m_dwLastSearchTick unchanged.
void CDeviceManager::ReSearchDevices() { m_engCmd.UserScan(); }

void CDeviceManager::Search() {
  m_engCmd.Search();
  m_engCmd.SearchUnicast();
  // CheckExistCmd reads this tick.
  m_dwLastSearchTick = m_loop.GetTickCount();
}

void CDeviceManager::CheckExistCmd(DeviceInfo& device) {
  const uint32_t dwNow = m_loop.GetTickCount();
  if (dwNow - m_dwLastSearchTick < RECENT_SEARCH_MS) VLOG(5, "CDeviceManager::CheckExistCmd: end } < 10000");
  // Example: with a 5000 ms search period the limit is 2 * 5000 + 1 = 10001 ms, or 50001 ms while
  // the camera downloads. A period of 0 leaves a limit of 1 ms.
  const uint32_t dwLimit =
      (IsDownloading(device.dwDVIPID) ? MISSED_SEARCHES_DOWNLOADING : MISSED_SEARCHES) * m_dwSearchPeriod + 1;
  // Differences of the tick counter stay right across its wrap.
  if (device.bAnsweredByUnicast && dwNow - device.dwLastUnicastTick > dwLimit) device.bAnsweredByUnicast = 0;
  // Each answer path ages on its own, and the camera stays present while either one was heard
  // within the limit.
  if (device.bAnsweredByMulticast && dwNow - device.dwLastMulticastTick > dwLimit)
    device.bAnsweredByMulticast = 0;
  if (device.bAnsweredByUnicast || device.bAnsweredByMulticast) return;

  VLOG(5, "CDeviceManager::CheckExistCmd: beg { !! id:%d", static_cast<int>(device.dwDVIPID));
  // The notification goes out while the record still reads as present. The flags are cleared
  // afterwards, so every query runs again once the camera returns.
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE, &device);
  device.bIsExist = 0;
  device.ClearQueryDone();
  VLOG(5, "CDeviceManager::CheckExistCmd: end }");
}

// Known: the camera (or one of a recorder's channels) has answered a request sent to its id, holds
// the user's password, is selected, held or downloading. Anything else that goes absent was heard of
// only through discovery answers and offline answers, which anyone on the network can send under
// any id, so keeping it would let such traffic grow the map without end.
bool CDeviceManager::IsKnown(const DeviceInfo& device) const {
  const auto known = [this](const DeviceInfo& d) {
    return d.bAnsweredRequest || d.stPasswordInfo.pszInputPassword[0] != 0 || &d == m_pDevice ||
           m_held.count(d.dwDVIPID) != 0 || IsDownloading(d.dwDVIPID);
  };
  if (known(device)) return true;
  // A recorder also stays when any of its channels is known.
  for (const auto& pChild : device.vecChild)
    if (known(*pChild)) return true;
  return false;
}

void CDeviceManager::ReleaseDevice(uint32_t dwDVIPID) {
  // Holds are counted, and the entry is removed when the count reaches zero. Releasing an id that
  // is not held does nothing.
  auto it = m_held.find(dwDVIPID);
  if (it != m_held.end() && --it->second == 0) m_held.erase(it);
}

CDeviceManager::DeviceMap::iterator CDeviceManager::ForgetDevice(DeviceMap::iterator it) {
  const DeviceInfo& device = *it->second;
  VLOG(3, "CDeviceManager::ForgetDevice: id:%d never answered a request, forgotten",
       static_cast<int>(device.dwDVIPID));
  // The pacer's work for the camera and each of its channels is cancelled before the erase
  // destroys those records.
  m_pacer.Cancel(device);
  for (const auto& pChild : device.vecChild) m_pacer.Cancel(*pChild);
  m_engCmd.ForgetCamera(device.dwDVIPID);
  // Returns the iterator after the erased entry, which the TR_CHECK_EXIST loop continues from.
  return m_mapDevices.erase(it);
}

// The pass goes out as the pacing budget allows, after the passes waiting already.
void CDeviceManager::CheckBasicCmd(const DeviceInfo& device) { m_pacer.Queue(device); }

// A camera whose plan is still open after its passes (answers lost in a burst or on a busy
// network) gets one more pass at each search, as long as it stays present.
void CDeviceManager::ReopenIncompletePlans() {
  const auto reopen = [](DeviceInfo& device, const DeviceInfo* pParent) {
    // Dropping the count to one below the maximum lets the plan run one more pass. Complete plans,
    // and plans still within their passes, are left alone.
    if (device.stQueryDone.uPassCount >= QUERY_PLAN_MAX_PASSES && !IsQueryPlanComplete(device, pParent))
      device.stQueryDone.uPassCount = QUERY_PLAN_MAX_PASSES - 1;
  };
  for (const auto& [dwKey, pDevice] : m_mapDevices) {
    // Absent cameras are skipped; ClearQueryDone already reset their pass counts when they went
    // absent.
    if (!pDevice->bIsExist) continue;
    reopen(*pDevice, nullptr);
    for (const auto& pChild : pDevice->vecChild) reopen(*pChild, pDevice.get());
  }
}

// --- timers -----------------------------------------------------------------------------------

void CDeviceManager::OnWndProcSink(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  VLOG(5, "CDeviceManager::OnWndProcSink: beg { unMessage:%d, unParam:%d, ulParam:%d", static_cast<int>(uMsg),
       static_cast<int>(wParam), static_cast<int>(lParam));
  // An assertion has written its report and ends this message's work; timers and some engine
  // events (the end of a sweep) have nobody above to catch it.
  try {
    if (uMsg == WM_TIMER) {
      HandleTimer(wParam);
      VLOG(5, "CDeviceManager::OnWndProcSink: end } unMessage == WM_TIMER");
      return;
    }
    // Engine messages with both parameters zero are dropped before the handler lookup.
    if (wParam == 0 && lParam == 0) {
      VLOG(5, "CDeviceManager::OnWndProcSink: end } unParam == 0 && ulParam == 0");
      return;
    }
    // m_mapMessage maps a message number to the member function that handles it, which receives
    // both parameters.
    auto it = m_mapMessage.find(uMsg);
    if (it == m_mapMessage.end()) {
      VLOG(2, "CDeviceManager::OnWndProcSink: pFunc == NULL unMessage:%d", static_cast<int>(uMsg));
      return;
    }
    (this->*(it->second))(wParam, lParam);
  } catch (const CMyExceptionExit&) {
  }
}

void CDeviceManager::HandleTimer(uintptr_t uId) {
  switch (uId) {
    case TR_USER_SCAN:
      Search();
      ReopenIncompletePlans();
      break;
    case TR_CHECK_EXIST:
      // The iterator is advanced by hand because ForgetDevice may erase the current entry.
      for (auto it = m_mapDevices.begin(); it != m_mapDevices.end();) {
        DeviceInfo& device = *it->second;
        // An absent camera is neither aged nor queried here.
        if (!device.bIsExist) {
          ++it;
          continue;
        }
        CheckExistCmd(device);
        // A camera that has just gone absent is erased now if it is unknown; a known one stays in
        // the map as absent.
        if (!device.bIsExist) {
          it = IsKnown(device) ? std::next(it) : ForgetDevice(it);
          continue;
        }
        CheckBasicCmd(device);
        // A recorder's channels have their passes queued after the recorder's own pass.
        if (device.enCameraType == PARENT)
          for (const auto& pChild : device.vecChild) CheckBasicCmd(*pChild);
        ++it;
      }
      break;
    case TR_VIDEO_HEARTBEAT:
      // This heartbeat runs only while SD-card playback is selected. It repeats the start-video
      // request with false as its last argument, as StartVideo does.
      if (m_pDevice == nullptr || m_enPlayType != PT_SD_CARD_PLAYBACK) break;
      m_engCmd.Cmd_StartVideo(Proof(*m_pDevice), m_pDevice->dwDVIPID,
                              StreamKindFromPlayType(PT_SD_CARD_PLAYBACK), false);
      VLOG(4, "CDeviceManager::HandleTimer: end } TR_VIDEO_HEARTBEAT id:%d, type:%d",
           static_cast<int>(m_pDevice->dwDVIPID), static_cast<int>(m_enPlayType));
      break;
    case TR_DOWNLOAD_HEARTBEAT:
      SendDownloadHeartbeats();
      break;
    case TR_RECORD_PUMP:
      m_msCmd.Pump();
      break;
    case TR_CAMINFO_REFLESH:
      // Every 10 s, network, UPnP, connection and 3G status are requested for the selected camera
      // only.
      if (m_pDevice == nullptr) break;
      m_engOffCmd.Cmd_QueryNetParam(m_pDevice->dwDVIPID);
      m_engCmd.Cmd_GetUpnpStatus(m_pDevice->dwDVIPID);
      m_engOffCmd.Cmd_SNConnect(m_pDevice->dwDVIPID);
      m_engOffCmd.Cmd_Query3GStatus(m_pDevice->szSerial);
      VLOG(4, "CDeviceManager::HandleTimer: end } TR_CAMINFO_REFLESH id:%d, type:%d",
           static_cast<int>(m_pDevice->dwDVIPID), static_cast<int>(StreamKindFromPlayType(m_enPlayType)));
      break;
    case TR_DOWNLOAD_CHECK:
      if (m_pDownload != nullptr) m_pDownload->CheckTask();
      break;
    case TR_QUERY_PACE:
      m_pacer.OnTick();
      break;
    default:
      ASSERT_REPORT("CDeviceManager::HandleTimer: uId:%d", static_cast<int>(uId));
  }
}

// Keeps the media of every downloading camera flowing. A recorder's channels are asked under the
// recorder's id and with its proof.
void CDeviceManager::SendDownloadHeartbeats() {
  VLOG(4, "CDeviceManager::HandleTimer: beg { TR_DOWNLOAD_HEARTBEAT size:%d",
       static_cast<int>(m_mapDevices.size()));
  // Every download heartbeat carries stream kind 1, the kind of SD-card playback.
  const uint32_t dwStreamKind = StreamKindFromPlayType(PT_SD_CARD_PLAYBACK);
  for (const auto& [dwKey, pDevice] : m_mapDevices) {
    // Cameras that are absent or report no SD card are skipped together with their channels.
    if (!pDevice->bIsExist || !pDevice->bHasSD) continue;
    // A single camera sends under its own id. A recorder sends nothing for itself and sends only
    // for its channels.
    if (pDevice->enCameraType == SINGLE && IsDownloading(pDevice->dwDVIPID)) {
      VLOG(4, "CDeviceManager::HandleTimer: TR_DOWNLOAD_HEARTBEAT SINGLE id:%d",
           static_cast<int>(pDevice->dwDVIPID));
      m_engCmd.Cmd_StartVideo(Proof(*pDevice), pDevice->dwDVIPID, dwStreamKind, true);
    }
    for (const auto& pChild : pDevice->vecChild) {
      if (!IsDownloading(pDevice->dwDVIPID)) continue;
      VLOG(4, "CDeviceManager::HandleTimer: TR_DOWNLOAD_HEARTBEAT CHILD id:%d",
           static_cast<int>(pChild->dwDVIPID));
      m_engCmd.Cmd_StartVideo(Proof(*pDevice), pChild->dwDVIPID, dwStreamKind, true);
    }
  }
}

// --- selection and video ----------------------------------------------------------------------

void CDeviceManager::SelectDevice(uint32_t dwDVIPID, uint32_t dwCameraType, uint32_t enPlayType) {
  VLOG(3, "CDeviceManager::SelectDevice: beg { id:%d, dwCameraType %d, type %d", static_cast<int>(dwDVIPID),
       static_cast<int>(dwCameraType), static_cast<int>(enPlayType));
  TraceOut(0, "CDeviceManager::SelectDevice dvip %d, cam %d, pt %d \n", static_cast<int>(dwDVIPID),
           static_cast<int>(dwCameraType), static_cast<int>(enPlayType));
  // Only realtime, SD-card playback and the second playback type may be selected, and any earlier
  // selection must be cancelled first.
  if (enPlayType < PT_REALTIME || enPlayType > PT_SECOND_PLAYBACK)
    ASSERT_REPORT("CDeviceManager::SelectDevice: type %d", static_cast<int>(enPlayType));
  if (m_pDevice != nullptr)
    ASSERT_REPORT("CDeviceManager::SelectDevice: selected id:%d", static_cast<int>(m_pDevice->dwDVIPID));
  DeviceInfo* pDevice = GetDevice(dwDVIPID, dwCameraType);
  if (pDevice == nullptr) ASSERT_REPORT("CDeviceManager::SelectDevice: pDevice == NULL");
  // The found record must be exactly the requested kind; sharing a bit with the mask is not
  // enough.
  if (pDevice->enCameraType != dwCameraType)
    ASSERT_REPORT("CDeviceManager::SelectDevice: enCameraType:%d", pDevice->enCameraType);

  // Both values are set before StartVideo, which reads them.
  m_pDevice = pDevice;
  m_enPlayType = enPlayType;
  StartVideo();
  if (enPlayType != PT_REALTIME) {
    // Example: second playback sends flag 1 to both setup requests, and SD-card playback sends 0.
    const uint32_t dwFlag = enPlayType == PT_SECOND_PLAYBACK ? 1 : 0;
    m_msCmd.SendPlaybackSetupA(dwDVIPID, dwFlag);
    m_msCmd.SendPlaybackSetupB(dwDVIPID, dwFlag);
  }
  // The selected camera's plan goes ahead of the waiting ones.
  pDevice->stQueryDone.uPassCount = 0;
  // The pass count reset above gives the plan its full number of passes again, even after it had
  // used them up.
  m_pacer.QueueFirst(*pDevice);
  m_notify.Notify(enPlayType == PT_REALTIME ? DWORD_NOTIFYID_CAMERA_SELECT_REALTIME
                                            : DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK,
                  pDevice);
  VLOG(3, "CDeviceManager::SelectDevice: end }");
}

void CDeviceManager::CancelSelectDevice() {
  VLOG(3, "CDeviceManager::CancelSelectDevice: beg { m_enPlayType:%d", static_cast<int>(m_enPlayType));
  if (m_pDevice == nullptr) {
    VLOG(3, "CDeviceManager::CancelSelectDevice: end } m_pDevice == NULL");
    return;
  }
  if (m_enPlayType == PT_NONE) ASSERT_REPORT("CDeviceManager::CancelSelectDevice: m_enPlayType == 0");
  // The cancel notification goes out while m_pDevice and m_enPlayType still describe the
  // selection.
  m_notify.Notify(m_enPlayType == PT_REALTIME ? DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME
                                              : DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
                  m_pDevice);
  StopVedio();
  // Only a realtime selection clears its flags, and it keeps the capability report; a playback
  // selection keeps every flag.
  if (m_enPlayType == PT_REALTIME) m_pDevice->ClearQueryDoneExceptSensorCap();
  m_pDevice = nullptr;
  m_enPlayType = PT_NONE;
}

void CDeviceManager::StartVideo() {
  if (m_pDevice == nullptr) ASSERT_REPORT("CDeviceManager::StartVideo: m_pDevice == NULL");
  // The proof is renewed before any request below uses it.
  RenewProof(*this, *m_pDevice);
  // Only SD-card playback sends a start request here; realtime and second playback only notify.
  if (m_enPlayType == PT_SD_CARD_PLAYBACK) {
    TraceOut(0, "CEngCmd::Instance()->Cmd_StartVideo \n");
    m_engCmd.Cmd_StartVideo(Proof(*m_pDevice), m_pDevice->dwDVIPID, StreamKindFromPlayType(m_enPlayType),
                            false);
  }
  // The play type travels as the pointer-sized notification argument, not as a pointer to
  // anything.
  m_notify.Notify(DWORD_NOTIFYID_VIDEO_START, reinterpret_cast<void*>(static_cast<uintptr_t>(m_enPlayType)));
}

void CDeviceManager::StopVedio() {
  if (m_pDevice == nullptr) ASSERT_REPORT("CDeviceManager::StopVedio: m_pDevice == NULL");
  VLOG(3, "CDeviceManager::StopVedio: beg { id:%d, enCameraType:%d, m_enPlayType:%d",
       static_cast<int>(m_pDevice->dwDVIPID), m_pDevice->enCameraType, static_cast<int>(m_enPlayType));
  // For realtime, both audio directions are switched off before the video stops.
  if (m_enPlayType == PT_REALTIME) m_engCmd.Cmd_AudioChannelSwitch(m_pDevice->dwDVIPID, false, true, true);
  m_engCmd.Cmd_StopVideo(Proof(*m_pDevice), m_pDevice->dwDVIPID);
  m_notify.Notify(DWORD_NOTIFYID_VIDEO_STOP, m_pDevice);
  VLOG(3, "CDeviceManager::StopVedio: end }");
}

// The argument is ignored and the result is always 0. A selection must still exist, because both
// calls assert on a null m_pDevice.
uint32_t CDeviceManager::RestartVideo(uint32_t) {
  StopVedio();
  StartVideo();
  return 0;
}

// --- other requests ---------------------------------------------------------------------------

void CDeviceManager::SetPassword(std::span<const uint8_t, PASSWORD_BYTES> password) {
  VLOG(3, "CDeviceManager::SetPassword: beg {");
  // The password goes into every top-level record, present or absent; this loop does not reach the
  // channels in vecChild.
  for (const auto& [dwKey, pDevice] : m_mapDevices) pDevice->stPasswordInfo.StorePassword(password.data());
  VLOG(3, "CDeviceManager::SetPassword: end }");
}

void CDeviceManager::GetNetworkExtendInfo() {
  if (m_pDevice == nullptr) ASSERT_REPORT("CDeviceManager::GetNetworkExtendInfo: m_pDevice == NULL");
  if (!m_pDevice->stQueryDone.bCmdGetNetParam)
    ASSERT_REPORT("CDeviceManager::GetNetworkExtendInfo: !bCmdGetNetParam");
  VLOG(4, "CDeviceManager::GetNetworkExtendInfo: beg { id:%d", static_cast<int>(m_pDevice->dwDVIPID));
  // bWired is true only for NET_CONN_STATIC; any other connection type sends false.
  const bool bWired = m_pDevice->stNetParam.ucConnType == NET_CONN_STATIC;
  m_engCmd.Cmd_GetNetworkExtend(m_pDevice->dwDVIPID, bWired);
  VLOG(4, "CDeviceManager::GetNetworkExtendInfo: end } byType:%d", bWired ? 1 : 0);
}

void CDeviceManager::GetRecordInfo(DeviceInfo* pDevice) {
  // A non-recorder record is required. The order is proof renewal, both playback setups with flag
  // 0, an SD stream start and then the record-time query.
  if (pDevice == nullptr) ASSERT_REPORT("CDeviceManager::GetRecordInfo: pDevice == NULL");
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::GetRecordInfo: PARENT");
  VLOG(4, "CDeviceManager::GetRecordInfo(DeviceInfo*): beg { id:%d", static_cast<int>(pDevice->dwDVIPID));
  RenewProof(*this, *pDevice);
  m_msCmd.SendPlaybackSetupA(pDevice->dwDVIPID, 0);
  m_msCmd.SendPlaybackSetupB(pDevice->dwDVIPID, 0);
  m_engCmd.Cmd_StartVideo(Proof(*pDevice), pDevice->dwDVIPID, StreamKindFromPlayType(PT_SD_CARD_PLAYBACK),
                          true);
  m_msCmd.SendGetRecTime(pDevice->dwDVIPID);
  VLOG(4, "CDeviceManager::GetRecordInfo(DeviceInfo*): end } enCameraType:%d", pDevice->enCameraType);
}

void CDeviceManager::GetAllRecordInfo() {
  VLOG(4, "CDeviceManager::GetAllRecordInfo: beg {");
  for (const auto& [dwKey, pDevice] : m_mapDevices) {
    if (!pDevice->bIsExist || !pDevice->bHasSD) continue;
    // A recorder asks only through its channels, and each channel is expected to report an SD
    // card.
    if (pDevice->enCameraType != PARENT) GetRecordInfo(pDevice.get());
    for (const auto& pChild : pDevice->vecChild) {
      if (!pChild->bHasSD) ASSERT_REPORT("CDeviceManager::GetAllRecordInfo: child without SD");
      GetRecordInfo(pChild.get());
    }
  }
  VLOG(4, "CDeviceManager::GetAllRecordInfo: end }");
}

void CDeviceManager::ReScanWifi() {
  if (m_pDevice == nullptr) ASSERT_REPORT("CDeviceManager::ReScanWifi: m_pDevice == NULL");
  // The Wi-Fi record is the one the offline engine keeps. The query goes out by that record's
  // serial, and bReScanWifi marks that a re-scan was requested.
  const WifiInfo* pWifi = m_pDevice->pWifiInfo;
  if (pWifi == nullptr) ASSERT_REPORT("CDeviceManager::ReScanWifi: pWifiInfo == NULL");
  VLOG(4, "CDeviceManager::ReScanWifi: beg { id:%d", static_cast<int>(m_pDevice->dwDVIPID));
  m_engOffCmd.Cmd_WifiQuery(pWifi->szSerial);
  m_pDevice->bReScanWifi = 1;
  VLOG(4, "CDeviceManager::ReScanWifi: end } szSerial:%.20s", pWifi->szSerial);
}
