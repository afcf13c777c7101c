#pragma once
// Shared by the device manager tests: the three engines on real sockets inside the isolated
// namespace, a hub listening to every notification the manager raises, a fake download manager,
// discovery records fed straight into the online engine's event, and a camera socket that answers
// discovery over the network and counts the requests it is sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "MSCmdTestSupport.h"
#include "NetTestSupport.h"
#include "device/CameraTypes.h"
#include "device/DeviceManager.h"
#include "device/IDownloadRecordManager.h"
#include "device/NotifyManager.h"
#include "device/WindowsManage.h"
#include "media/DownloadFrame.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"

namespace dmtest {

constexpr uint32_t LOCAL_IP = Ip(127, 0, 0, 1);
constexpr uint32_t CAMERA_IP = Ip(127, 0, 0, 20);

// Every id the device manager raises.
constexpr uint32_t kNotifyIds[] = {
    DWORD_NOTIFYID_CAMERA_3G_STATUS,
    DWORD_NOTIFYID_CAMERA_WIFI_SURVEY,
    DWORD_NOTIFYID_CAMERA_INFO_COMMON,
    DWORD_NOTIFYID_CAMERA_CAPABILITY,
    DWORD_NOTIFYID_CAMERA_VERSION,
    DWORD_NOTIFYID_CAMERA_NETWORK_INFO,
    DWORD_NOTIFYID_CAMERA_DSERVER_INFO,
    DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND,
    DWORD_NOTIFYID_CAMERA_EXIST_ONLINE,
    DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE,
    DWORD_NOTIFYID_CAMERA_LIST_INFO,
    DWORD_NOTIFYID_SCAN_FINISH,
    DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
    DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
    DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK,
    DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
    DWORD_NOTIFYID_CAMERA_SENSOR_9P031,
    DWORD_NOTIFYID_CAMERA_SENSOR_9900,
    DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR,
    DWORD_NOTIFYID_VIDEO_START,
    DWORD_NOTIFYID_VIDEO_STOP,
    DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED,
};

struct Notification {
  uint32_t dwNotifyID;
  void* pData;
};

class CNotifyRecorder final : public INotifySink {
 public:
  void NotifySink(uint32_t dwNotifyID, void* pData) override { seen.push_back({dwNotifyID, pData}); }
  std::vector<void*> DataOf(uint32_t dwNotifyID) const {
    std::vector<void*> data;
    for (const Notification& n : seen)
      if (n.dwNotifyID == dwNotifyID) data.push_back(n.pData);
    return data;
  }
  size_t Count(uint32_t dwNotifyID) const { return DataOf(dwNotifyID).size(); }
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const Notification& n : seen) ids.push_back(n.dwNotifyID);
    return ids;
  }
  std::vector<Notification> seen;
};

class CFakeDownloads final : public IDownloadRecordManager {
 public:
  bool IsDownloading(uint32_t dwDVIPID) const override {
    return std::find(downloading.begin(), downloading.end(), dwDVIPID) != downloading.end();
  }
  bool HasDownloading() const override { return !downloading.empty(); }
  size_t GetDownloadCount() const override { return downloading.size(); }
  bool Download(uint32_t) override { return false; }
  void CancelDownload(uint32_t) override {}
  void CancelAllDownload() override {}
  void DownloadNext(uint32_t dwDVIPID) override { next.push_back(dwDVIPID); }
  void CheckTask() override { ++nChecks; }
  bool FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq) override {
    fed.push_back({frame.ulCameraID, uSendSeq, frame.dwRecordTime, frame.ulRawLen, frame.byMediaType});
    return uSendSeq != uRefusedSeq;
  }
  uint32_t uRefusedSeq = 0xFFFFFFFF;  // FeedMediaData refuses this sequence
  std::vector<uint32_t> downloading;
  std::vector<uint32_t> next;
  int nChecks = 0;
  struct Fed {
    uint32_t ulCameraID, uSendSeq, dwRecordTime, ulRawLen;
    uint8_t byMediaType;
    bool operator==(const Fed&) const = default;
  };
  std::vector<Fed> fed;
};

// A discovery record as the online engine keeps it, last heard by unicast now.
inline CameraItem Camera(uint32_t dwDVIPID, const std::u16string& szName, const char* pszSerial,
                         uint32_t dwNow) {
  CameraItem item;
  item.dwDVIPID = dwDVIPID;
  item.szName = szName;
  std::strncpy(item.szSerial, pszSerial, sizeof item.szSerial);
  item.bAnsweredByUnicast = 1;
  item.dwLastUnicastTick = dwNow;
  return item;
}

// A recorder with the given channel ids.
inline CameraItem Recorder(uint32_t dwDVIPID, const std::vector<uint32_t>& channels, uint32_t dwNow) {
  CameraItem item = Camera(dwDVIPID, u"Recorder", "REC-0001", dwNow);
  item.nChildCount = static_cast<int32_t>(channels.size());
  for (uint32_t dwChannel : channels) {
    CameraItem child;
    child.dwDVIPID = dwChannel;
    child.nChildCount = -1;
    item.children.push_back(child);
  }
  return CameraItem(item);  // the copy points the children at their parent
}

// A camera's datagram to this client: header with the camera's id as source, then the body.
inline std::string Datagram(uint8_t byCode, uint32_t dwCameraId, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(COMMAND_BUFFER_SIZE);
  const size_t n =
      BuildCommand(out.data(), out.size(), byCode, LOCAL_IP, dwCameraId, body.data(), body.size());
  std::string d(out.begin(), out.begin() + static_cast<ptrdiff_t>(n));
  // BuildCommand writes a request: source address then destination id; a camera swaps the two.
  std::string src = d.substr(8, 4), dst = d.substr(12, 4);
  d.replace(8, 4, dst);
  d.replace(12, 4, src);
  return d;
}

// Discovery answer body: name, serial, flags (bit 0: SD card, bit 1: answer to a unicast request),
// no children.
inline std::vector<uint8_t> DiscoveryBody(const char* pszName, const char* pszSerial, uint8_t byFlags) {
  std::vector<uint8_t> body(104, 0);
  std::memcpy(body.data(), pszName, std::strlen(pszName));
  std::memcpy(body.data() + 32, pszSerial, std::strlen(pszSerial));
  body[52] = byFlags;
  body[101] = 80;
  return body;
}

// A recorder's discovery answer body: the plain body with the child-list flag, the optional
// fields (zero) and one 74-byte record per channel.
inline std::vector<uint8_t> RecorderDiscoveryBody(const char* pszName, const char* pszSerial,
                                                  const std::vector<uint32_t>& channels) {
  std::vector<uint8_t> body = DiscoveryBody(pszName, pszSerial, 0x02 | 0x08);
  body.resize(body.size() + 14);
  for (int nShift = 24; nShift >= 0; nShift -= 8) body.push_back(uint8_t(channels.size() >> nShift));
  for (uint32_t dwChannel : channels) {
    std::vector<uint8_t> record(74, 0);
    std::memcpy(record.data(), &dwChannel, 4);  // the id's bytes as the camera sends them
    record[4] = 'C';
    body.insert(body.end(), record.begin(), record.end());
  }
  return body;
}

class DeviceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_NETNS();
    m_sockets.SetSweepStep(60000);  // the start-up sweep stays away from the camera's address
    m_engCmd.Initialize(LOCAL_IP);
    ASSERT_TRUE(m_engOffCmd.Initialize());
    ASSERT_TRUE(m_camera.IsBound());
    for (uint32_t dwId : kNotifyIds) m_hub.RegisterNotify(dwId, &m_notes);
    // Without capture a socket reads itself from 5 s after its first datagram: spend that now.
    m_camera.Send("warm-up", LOCAL_IP, CEngCmd::PLAIN_UNICAST_PORT);
    m_loop.RunUntil([] { return false; }, 100);
    m_loop.Advance(5000);
    m_loop.RunUntil([] { return false; }, 50);
  }

  void Start(bool bWithDownloads = false) {
    m_manager.emplace(m_loop, m_windows, m_engCmd, m_engOffCmd, m_msCmd, m_hub,
                      bWithDownloads ? &m_downloads : nullptr);
  }
  CDeviceManager& Manager() { return *m_manager; }
  uint32_t Now() const { return m_loop.GetTickCount(); }

  // Delivers a discovery record through the online engine's event, as the engine does.
  DeviceInfo* Discover(const CameraItem& item) {
    m_engCmd.NotifyEvent<EVT_DISCOVERY>(item.dwDVIPID, item);
    return Manager().GetDevice(item.dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  }
  template <auto Id, typename Record>
  void Answer(uint32_t dwDVIPID, const Record& record) {
    m_engCmd.NotifyEvent<Id>(dwDVIPID, record);
  }
  template <auto Id, typename Record>
  void OfflineAnswer(Record& record) {
    m_engOffCmd.NotifyEvent<Id>(0, record);
  }

  // A discovery answer from the camera's address, handed to the online engine as its socket
  // would; the manager's record of the camera (null when it made none).
  DeviceInfo* DiscoverThroughEngine(uint32_t dwCameraId, const std::vector<uint8_t>& body) {
    const std::string datagram = Datagram(0x81, dwCameraId, body);
    m_engCmd.DispatchDatagram({reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size()}, CAMERA_IP,
                              CEngCmd::PLAIN_UNICAST_PORT, false, false, 0);
    return Manager().GetDevice(dwCameraId, CAMERA_MASK_TOP_LEVEL);
  }
  // The camera answers discovery over the network; true once the manager has handled it.
  bool DiscoverOverNetwork(uint32_t dwCameraId, const char* pszName, uint8_t byFlags = 0x02) {
    const size_t nBefore = m_notes.seen.size();
    m_camera.Send(Datagram(0x81, dwCameraId, DiscoveryBody(pszName, "NET-0001", byFlags)), LOCAL_IP,
                  CEngCmd::PLAIN_UNICAST_PORT);
    return m_loop.RunUntil([&] { return m_notes.seen.size() > nBefore; }, 2000);
  }
  // Online requests the camera received since the last call (discovery sweeps left out).
  std::vector<std::string> CameraRequests() {
    std::vector<std::string> requests;
    for (const PeerDatagram& d : m_camera.Drain())
      if (d.szData.size() >= COMMAND_HEADER_SIZE && uint8_t(d.szData[1]) != 0x01)
        requests.push_back(d.szData);
    return requests;
  }

  CNetSettingsScope m_settings{{LOCAL_IP}, false};
  CVirtualEventLoop m_loop;
  CSocketManager m_sockets{m_loop};
  CEngCmd m_engCmd{m_loop, m_sockets, false};
  COffCmdCameraList m_offCameras{m_engCmd.Cameras()};
  CEngOffCmd m_engOffCmd{m_loop, m_sockets, m_offCameras};
  CEnvelopeRecorder m_envelopes{m_loop};
  CMSCmd m_msCmd{m_loop, m_envelopes};
  CWindowsManage m_windows{m_loop};
  CNotifyManager m_hub;
  CNotifyRecorder m_notes;
  CFakeDownloads m_downloads;
  CPeerSocket m_camera{CAMERA_IP, CEngCmd::PLAIN_UNICAST_PORT};
  std::optional<CDeviceManager> m_manager;
};

}  // namespace dmtest
