// The online engine on real sockets inside the isolated namespace, driven by the virtual-time loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "app/AppContext.h"
#include "config/ConfigCameraType.h"
#include "net/Packet.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/OnlineRecords.h"
#include "protocol/PacketCipher.h"

namespace {
constexpr uint32_t LOCAL_IP = 0x7F000001;   // 127.0.0.1
constexpr uint32_t CAMERA_IP = 0x7F000014;  // 127.0.0.20
constexpr uint32_t CAMERA_ID = 0x44332211;  // wire bytes 11 22 33 44

// Takes the address and port in host order and stores both in network order.
sockaddr_in Address(uint32_t ulIp, uint16_t usPort) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(ulIp);
  a.sin_port = htons(usPort);
  return a;
}

// One UDP socket of the simulated camera.
class CUdp {
 public:
  // With a group, the socket binds the group address and joins it on the ulBindIp interface, so it
  // receives what is sent to that group on usPort. Without a group it binds the unicast address.
  // SO_REUSEADDR lets several sockets share a port.
  CUdp(uint32_t ulBindIp, uint16_t usPort, std::optional<uint32_t> group = std::nullopt) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = Address(group ? *group : ulBindIp, usPort);
    EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
    in_addr ifAddr{htonl(ulBindIp)};
    // Selects the camera's address as the interface for outgoing multicast.
    setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &ifAddr, sizeof ifAddr);
    if (group) {
      ip_mreq m{};
      m.imr_multiaddr.s_addr = htonl(*group);
      m.imr_interface.s_addr = htonl(ulBindIp);
      EXPECT_EQ(setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m), 0);
    }
    // A 200 ms receive timeout makes recv fail once nothing more arrives, which ends Drain.
    timeval tv{0, 200000};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~CUdp() { close(m_fd); }
  void Send(const std::vector<uint8_t>& data, uint32_t ulIp, uint16_t usPort) {
    sockaddr_in a = Address(ulIp, usPort);
    sendto(m_fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // Datagrams received within the timeout, in order.
  std::vector<std::vector<uint8_t>> Drain() {
    std::vector<std::vector<uint8_t>> all;
    uint8_t buf[4096];
    // Any negative return, the timeout included, stops the loop; each datagram is copied at its
    // received length.
    for (ssize_t n; (n = recv(m_fd, buf, sizeof buf, 0)) >= 0;) all.emplace_back(buf, buf + n);
    return all;
  }

 private:
  int m_fd;
};

std::vector<uint8_t> Datagram(uint8_t byCode, const std::vector<uint8_t>& body,
                              uint32_t dwDestination = LOCAL_IP) {
  std::vector<uint8_t> out(COMMAND_BUFFER_SIZE);
  // BuildCommand writes a datagram as the client would send it; only its first n bytes are kept.
  size_t n = BuildCommand(out.data(), out.size(), byCode, dwDestination, CAMERA_ID, body.data(), body.size());
  // A camera sends its id as source and our address as destination: swap the two id fields.
  std::vector<uint8_t> d(out.begin(), out.begin() + static_cast<ptrdiff_t>(n));
  uint8_t src[4], dst[4];
  // The two four-byte fields at offsets 8 and 12 trade places.
  std::memcpy(src, &d[8], 4);
  std::memcpy(dst, &d[12], 4);
  std::memcpy(&d[8], dst, 4);
  std::memcpy(&d[12], src, 4);
  return d;
}

// A discovery answer body without optional fields; flag bit 1 marks an answer to a unicast request.
std::vector<uint8_t> DiscoveryBody(const char* szName, bool bReachedByUnicast) {
  // The name goes at offset 0 and the serial at 32; the flags byte is at 52, and bytes 100 and 101
  // hold 0 and 80.
  std::vector<uint8_t> body(104, 0);
  std::memcpy(body.data(), szName, std::strlen(szName));
  std::memcpy(body.data() + 32, "SERIAL-0001", 11);
  body[52] = bReachedByUnicast ? 0x02 : 0x00;
  body[100] = 0;
  body[101] = 80;
  return body;
}

// A viewer report of class 2: sub-command and big-endian words.
std::vector<uint8_t> ViewerReport(uint32_t dwSubCommand, std::initializer_list<uint32_t> words) {
  // The class byte 2 and two unused bytes come first. The sub-command and each word follow as four
  // big-endian bytes, so ViewerReport(0x40, {0, 20u << 19, 0, 0}) is 3 + 4 + 16 = 23 bytes.
  std::vector<uint8_t> body = {2, 0, 0};
  // The one-element list reuses the word encoding for the sub-command.
  for (uint32_t w : std::initializer_list<uint32_t>{dwSubCommand})
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<uint8_t>(w >> shift));
  for (uint32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) body.push_back(static_cast<uint8_t>(w >> shift));
  return body;
}

struct Event {
  uint8_t byEvent;
  WPARAM wParam;
  LPARAM lParam;  // a pointer is valid only inside onEvent
  std::vector<uint8_t> raw;
};

class CEventSink final : public IMessageTarget {
 public:
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    // Start subscribes each event under WM_USER plus its number, so subtracting WM_USER recovers
    // the event.
    Event e{static_cast<uint8_t>(uMsg - WM_USER), wParam, lParam, {}};
    // Only the 0x84 answer's body is copied, because its record is readable only during this call.
    if (e.byEvent == EVT_ANSWER_84) {
      const RawAnswer& raw = EventRecordOf<EVT_ANSWER_84>(wParam, lParam);
      e.raw.assign(raw.pBody, raw.pBody + raw.nLength);
    }
    // onEvent runs before the event is stored, while lParam still points at a live record.
    if (onEvent) onEvent(e);
    events.push_back(std::move(e));
    return 0;
  }
  std::vector<Event> events;
  std::function<void(const Event&)> onEvent;  // reads the typed record during the delivery
};

class EngCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test binds real loopback addresses and multicast groups, so it refuses to run unless
    // the environment variable equals "1".
    ASSERT_STREQ(std::getenv("VELMORA_NETNS"), "1") << "run inside scripts/netns-run.sh";
  }

  // The optional ini text is written before the app starts, so settings such as encryption are in
  // place when the app reads its configuration.
  void Start(const std::string& szIni = "") {
    if (!szIni.empty()) {
      FILE* f = std::fopen(m_configDir.Path("Velmora.ini").c_str(), "w");
      std::fputs(szIni.c_str(), f);
      std::fclose(f);
    }
    m_app.emplace(m_loop);
    StartupOptions options;
    options.szConfigDir = m_configDir.Path().string();
    options.localIpFilter = {LOCAL_IP};
    options.bNoCapture = true;
    options.bSingleInstance = false;
    ASSERT_EQ(m_app->Start(options), StartupResult::Started);
    m_hSink = m_loop.CreateWindow(&m_sink);
    // Subscribes the sink to the events the tests inspect. Each uses message WM_USER plus the
    // event number, which OnMessage relies on.
    for (uint8_t e : {EVT_DISCOVERY, EVT_VERSION, EVT_CAPABILITY, EVT_PRESET_LIST, EVT_ANSWER_84,
                      EVT_SENSOR_9900, EVT_SENSOR_9P031, EVT_TIME_FORMAT, EVT_START_VIDEO, EVT_ANSWER_A9})
      Eng().Subscribe(e, m_hSink, WM_USER + e, false);
  }

  CEngCmd& Eng() { return m_app->EngCmd(); }
  // Delivers what arrived. Without capture a socket reads itself 5 s (virtual) after its first datagram.
  void Pump() {
    // The predicate never becomes true, so each RunUntil runs the loop for its full limit of 100.
    // The 5000 advance in between is what lets the sockets read.
    m_loop.RunUntil([] { return false; }, 100);
    m_loop.Advance(5000);
    m_loop.RunUntil([] { return false; }, 100);
  }

  CScratchDir m_configDir;
  CVirtualEventLoop m_loop;
  // Optional, so Start can write the ini first. Declared after m_loop, which it is built from, so
  // it is destroyed before the loop.
  std::optional<CAppContext> m_app;
  CEventSink m_sink;
  HWND m_hSink = NULL_HWND;
};
}  // namespace

TEST_F(EngCmdTest, MulticastOnlyCameraIsAddressedByGroupUntilItAnswersByUnicast) {
  Start();
  // The camera takes unicast requests on its own address at port 8102; a second socket receives
  // the request group at port 8101.
  CUdp camera(CAMERA_IP, 8102);
  CUdp requests(CAMERA_IP, 8101, inet_network("236.5.7.22"));

  // A discovery answer without the unicast flag, sent to the engine's group, registers the camera
  // as answered by multicast.
  camera.Send(Datagram(0x81, DiscoveryBody("Porch", false)), inet_network("236.5.7.23"), 8101);
  Pump();
  const CameraItem* pItem = Eng().FindItemById(CAMERA_ID, false);
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->dwIP, CAMERA_IP);
  EXPECT_TRUE(pItem->bAnsweredByMulticast);
  EXPECT_FALSE(pItem->bReachedByUnicast);

  // A bare 0x09 request addressed to the camera id. The engine decides whether it goes to the
  // group or to the camera's address.
  std::vector<uint8_t> request = Datagram(0x09, {}, CAMERA_ID);
  Eng().SendToDevice(request.data(), request.size(), CAMERA_ID);
  camera.Drain();  // sweep and discovery requests may arrive on the unicast port
  auto viaGroup = requests.Drain();
  bool bSeen = false;
  // Byte 1 of each datagram is the command code.
  for (const auto& d : viaGroup) bSeen |= d.size() >= 2 && d[1] == 0x09;
  EXPECT_TRUE(bSeen) << "request not sent to the plain group";

  // The sweep reaches the camera, which answers by unicast with the reached-by-unicast flag.
  camera.Send(Datagram(0x81, DiscoveryBody("Porch", true)), LOCAL_IP, 8102);
  Pump();
  // The first lookup's pointer still shows the new flag, so the item was updated in place.
  EXPECT_TRUE(pItem->bReachedByUnicast);
  // Clears the group socket, so the check that follows sees only what the second SendToDevice
  // sends.
  requests.Drain();
  Eng().SendToDevice(request.data(), request.size(), CAMERA_ID);
  bool bUnicast = false;
  for (const auto& d : camera.Drain()) bUnicast |= d.size() >= 2 && d[1] == 0x09;
  EXPECT_TRUE(bUnicast) << "request not sent to the camera's address";
  for (const auto& d : requests.Drain()) EXPECT_NE(d[1], 0x09) << "request still sent to the group";
}

TEST_F(EngCmdTest, EncryptedAnswerIsDecipheredAndTheCameraMarked) {
  Start();
  CUdp camera(CAMERA_IP, 8113);
  std::vector<uint8_t> answer = Datagram(0x81, DiscoveryBody("Vault", false));
  EncipherDatagram(answer.data(), answer.size());
  camera.Send(answer, inet_network("236.5.7.123"), 8112);
  Pump();
  const CameraItem* pItem = Eng().FindItemById(CAMERA_ID, false);
  ASSERT_NE(pItem, nullptr);
  // The flag is set, and the name reads back as "Vault", which needs the body to have been
  // deciphered.
  EXPECT_EQ(pItem->bUseEncryptedProtocol, 1);
  EXPECT_EQ(pItem->szName, u"Vault");
}

TEST_F(EngCmdTest, EncryptSettingIgnoresPlainAnswers) {
  // With encrypt=1, the plain discovery answer on the plain group creates no camera.
  Start("[ENCRYPT]\nencrypt=1\n");
  CUdp camera(CAMERA_IP, 8102);
  camera.Send(Datagram(0x81, DiscoveryBody("Plain", false)), inet_network("236.5.7.23"), 8101);
  Pump();
  EXPECT_EQ(Eng().FindItemById(CAMERA_ID, false), nullptr);
}

TEST_F(EngCmdTest, BadDatagramsAreDroppedAndTheEngineGoesOn) {
  Start();
  CUdp camera(CAMERA_IP, 8102);
  const uint32_t group = inet_network("236.5.7.23");
  std::vector<uint8_t> truncated = Datagram(0x81, DiscoveryBody("Short", false));
  // The 16-byte header plus 60 body bytes keeps the name, serial and flags but drops the rest of
  // the 104-byte body.
  truncated.resize(16 + 60);
  const std::vector<std::vector<uint8_t>> junk = {
      {0x5B, 0x01, 0x02},                                         // dropped silently
      {0x91, 0x81, 0, 0, 0, 16, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},    // wrong magic
      {0x90, 0x81, 0, 0, 0},                                      // shorter than a header
      truncated,                                                  // a mandatory field missing
      Datagram(0x81, DiscoveryBody("Other", false), 0x0A000001),  // for another client
      Datagram(0x77, {1, 2, 3}),                                  // a code without a handler
      Datagram(0x08, {2, 0, 0, 0, 0, 0, 0x80, 1, 2}),             // viewer report 0x80: no event
      Datagram(0x08, {2, 0, 0}),                                  // viewer report cut short
  };
  // Each of these must be rejected: no event is raised and no camera item is created.
  for (const auto& d : junk) camera.Send(d, group, 8101);
  Pump();
  EXPECT_TRUE(m_sink.events.empty());
  EXPECT_EQ(Eng().FindItemById(CAMERA_ID, false), nullptr);

  // After the junk, a good discovery and a 0x84 answer still arrive in send order, so the engine
  // kept working.
  camera.Send(Datagram(0x81, DiscoveryBody("Good", false)), group, 8101);
  camera.Send(Datagram(0x84, {9, 8, 7}), group, 8101);
  Pump();
  ASSERT_EQ(m_sink.events.size(), 2u);
  EXPECT_EQ(m_sink.events[0].byEvent, EVT_DISCOVERY);
  EXPECT_EQ(m_sink.events[1].byEvent, EVT_ANSWER_84);
  // wParam carries the camera id.
  EXPECT_EQ(m_sink.events[1].wParam, CAMERA_ID);
  EXPECT_EQ(m_sink.events[1].raw, (std::vector<uint8_t>{9, 8, 7}));
}

TEST_F(EngCmdTest, ViewerReportsRouteByClassAndSubCommand) {
  Start();
  CUdp camera(CAMERA_IP, 8102);
  const uint32_t group = inet_network("236.5.7.23");
  std::vector<uint32_t> seen;  // capability type, preset count, time format, then its lParam
  camera.Send(Datagram(0x81, DiscoveryBody("Porch", false)), group, 8101);
  Pump();
  m_sink.events.clear();
  // The hook reads the typed records while they are valid. The time-format event carries its value
  // in wParam and the camera id in lParam, which gives 0x85 and CAMERA_ID.
  m_sink.onEvent = [&](const Event& e) {
    if (e.byEvent == EVT_CAPABILITY)
      seen.push_back(EventRecordOf<EVT_CAPABILITY>(e.wParam, e.lParam).dwCameraType);
    if (e.byEvent == EVT_PRESET_LIST)
      seen.push_back(EventRecordOf<EVT_PRESET_LIST>(e.wParam, e.lParam).usCount);
    if (e.byEvent == EVT_TIME_FORMAT)
      seen.insert(seen.end(), {static_cast<uint32_t>(e.wParam), static_cast<uint32_t>(e.lParam)});
  };
  // The word 20 << 19 leads to a capability record with dwCameraType 20, the first value in seen.
  camera.Send(Datagram(0x08, ViewerReport(0x40, {0, 20u << 19, 0, 0})), group, 8101);
  // Class 0x0F with a zeroed header is a preset list with a count of 0.
  camera.Send(Datagram(0x08, {0x0F, 0, 0, 0, 0, 0, 0}), group, 8101);             // empty preset list
  camera.Send(Datagram(0x08, ViewerReport(0x80000001, {0, 0x85})), group, 8101);  // time format
  // Class 3 raises nothing, which leaves three events.
  camera.Send(Datagram(0x08, {3, 0, 0, 0, 0, 0, 0x40}), group, 8101);             // other class
  Pump();
  ASSERT_EQ(m_sink.events.size(), 3u);
  EXPECT_EQ(m_sink.events[0].byEvent, EVT_CAPABILITY);
  EXPECT_EQ(m_sink.events[1].byEvent, EVT_PRESET_LIST);
  EXPECT_EQ(m_sink.events[2].byEvent, EVT_TIME_FORMAT);
  EXPECT_EQ(seen, (std::vector<uint32_t>{20, 0, 0x85, CAMERA_ID}));
  ASSERT_NE(Eng().GetCapability(CAMERA_ID), nullptr);
  EXPECT_EQ(Eng().GetCapability(CAMERA_ID)->dwCameraUIType, 0u);  // no camera-type table wired
}

// Reports under an id that never answered discovery are passed on but not kept; a camera's later
// preset list replaces its earlier one.
TEST_F(EngCmdTest, OnlyDiscoveredCamerasHaveReportsKeptAndAPresetListReplacesTheLast) {
  Start();
  CUdp camera(CAMERA_IP, 8102);
  const uint32_t group = inet_network("236.5.7.23");
  auto presetList = [](uint8_t byNumber, char cName) {
    // class 0x0F, two unused bytes, header: names of 8 bytes, one preset; the preset.
    std::vector<uint8_t> body = {0x0F, 0, 0, 0x00, 0x08, 0x00, 0x01, 0, 0, 0, byNumber};
    body.push_back(static_cast<uint8_t>(cName));
    body.insert(body.end(), 7, 0);
    return body;
  };
  // Three preset lists and one capability report arrive before discovery. All four reach the sink,
  // but neither kind of record is kept.
  for (uint8_t by = 1; by <= 3; ++by) camera.Send(Datagram(0x08, presetList(by, 'S')), group, 8101);
  camera.Send(Datagram(0x08, ViewerReport(0x40, {0, 20u << 19, 0, 0})), group, 8101);
  Pump();
  ASSERT_EQ(m_sink.events.size(), 4u) << "reports are still passed on";
  EXPECT_EQ(Eng().GetPresetList(CAMERA_ID), nullptr);
  EXPECT_EQ(Eng().GetCapability(CAMERA_ID), nullptr);

  camera.Send(Datagram(0x81, DiscoveryBody("Porch", false)), group, 8101);
  Pump();
  // Each list is pumped on its own so the two arrive in order. The second replaces the first
  // whole: only preset 6 named B remains, with nothing kept from preset 5.
  camera.Send(Datagram(0x08, presetList(5, 'A')), group, 8101);
  Pump();
  camera.Send(Datagram(0x08, presetList(6, 'B')), group, 8101);
  Pump();
  const PresetList* pList = Eng().GetPresetList(CAMERA_ID);
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->mapNames, (std::map<uint32_t, std::string>{{6, "B"}}));
}

// The sensor report goes out as the 9900 or the 9P031 event by the category that the camera-type
// table gives the camera's type, and not at all for a type it does not list.
TEST_F(EngCmdTest, SensorReportFollowsTheCategoryOfTheCameraType) {
  Start();
  {
    // The table is written after Start and read by a separate ConfigCameraType. The engine
    // consults it through SetCategoryLookup.
    FILE* f = std::fopen(m_configDir.Path("CameraType.ini").c_str(), "w");
    std::fputs("[TYPE_D]\nD=20\n[TYPE_M]\nM=40\n[TYPE_HD]\nHD=50\n", f);
    std::fclose(f);
  }
  const ConfigCameraType cameraTypes(m_configDir.Path());
  Eng().SetCategoryLookup([&](uint32_t dwType) { return cameraTypes.GetCategory(dwType); });
  CUdp camera(CAMERA_IP, 8102);
  const uint32_t group = inet_network("236.5.7.23");
  const struct {
    uint32_t dwType;
    uint32_t dwCategory;
    int nEvent;  // -1: none
  } cases[] = {{20, 1, EVT_SENSOR_9900}, {40, 2, EVT_SENSOR_9P031}, {50, 3, EVT_SENSOR_9P031}, {33, 0, -1}};
  camera.Send(Datagram(0x81, DiscoveryBody("Porch", false)), group, 8101);
  Pump();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwType);
    // The capability event of each round is logged after this clear, so it is always events[0].
    m_sink.events.clear();
    camera.Send(Datagram(0x08, ViewerReport(0x40, {0, c.dwType << 19, 0, 0})), group, 8101);
    Pump();
    ASSERT_NE(Eng().GetCapability(CAMERA_ID), nullptr);
    EXPECT_EQ(Eng().GetCapability(CAMERA_ID)->dwCameraUIType, c.dwCategory);
    // Two sensor reports per round: the word 0xAAE marks the first, and the second, with 0xA00,
    // must raise nothing.
    camera.Send(Datagram(0x08, ViewerReport(0x100, {0, 0x00000AAE, 0, 0, 0})), group, 8101);
    camera.Send(Datagram(0x08, ViewerReport(0x100, {0, 0x00000A00, 0, 0, 0})), group, 8101);  // unmarked
    Pump();
    // The count is the capability event plus at most one sensor event, the one from the marked
    // report.
    ASSERT_EQ(m_sink.events.size(), c.nEvent < 0 ? 1u : 2u);
    if (c.nEvent >= 0) {
      EXPECT_EQ(m_sink.events[1].byEvent, c.nEvent);
    }
  }
}

// Requests built by the engine reach the camera with its id as destination and the bodies of
// the catalogue; refused requests send nothing.
TEST_F(EngCmdTest, RequestsReachTheCameraAndRefusedOnesDoNot) {
  Start();
  CUdp camera(CAMERA_IP, 8102);
  // A discovery answer with the unicast flag, sent to the engine's unicast port, so later requests
  // go straight to the camera's 8102 socket.
  camera.Send(Datagram(0x81, DiscoveryBody("Porch", true)), LOCAL_IP, 8102);
  Pump();
  ASSERT_NE(Eng().FindItemById(CAMERA_ID, false), nullptr);
  // Discards the sweeps received so far, so the later drain holds only what these calls send.
  camera.Drain();

  const std::array<uint8_t, 16> proof{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                      0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
  EXPECT_TRUE(Eng().Cmd_GetVersion(CAMERA_ID));
  EXPECT_TRUE(Eng().Cmd_StartVideo(proof, CAMERA_ID, 1, true));
  // Audio blocks up to 480 bytes are accepted; 481 is refused and sends nothing. The 1-byte block
  // is the second one sent, which is why its byte 19 reads 1.
  EXPECT_TRUE(Eng().Cmd_AudioData(CAMERA_ID, std::vector<uint8_t>(480, 7)));
  EXPECT_FALSE(Eng().Cmd_AudioData(CAMERA_ID, std::vector<uint8_t>(481, 7)));
  EXPECT_TRUE(Eng().Cmd_AudioData(CAMERA_ID, std::vector<uint8_t>(1, 8)));
  // Camera id 0 is refused.
  EXPECT_FALSE(Eng().Cmd_GetNetworkExtend(0, true));
  EXPECT_FALSE(Eng().Cmd_GetVersion(0x0BADF00D));  // not in the camera list
  // An unsolicited 0xA9 is answered with request 0x31.
  camera.Send(Datagram(0xA9, {1}), LOCAL_IP, 8102);
  Pump();

  std::vector<std::vector<uint8_t>> requests;
  for (auto& d : camera.Drain())
    if (d.size() >= 16 && d[1] != 0x01) requests.push_back(std::move(d));  // skip discovery sweeps
  // Five requests: version, start video, two audio blocks and the 0x31 reply. The refused calls
  // added none.
  ASSERT_EQ(requests.size(), 5u);
  for (const auto& d : requests) {
    // Every request starts with 0x90 and carries the camera id's wire bytes at offsets 12 to 15.
    EXPECT_EQ(d[0], 0x90);
    EXPECT_EQ((std::vector<uint8_t>(d.begin() + 12, d.begin() + 16)),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44}));
  }
  EXPECT_EQ(requests[0][1], 0x09);
  EXPECT_EQ(requests[0].size(), 16u);
  // Start video: proof, media address 127.0.0.1, port 8107 (kind 1, download), 0, kind 1.
  ASSERT_EQ(requests[1].size(), 16u + 24u);
  EXPECT_EQ(requests[1][1], 0x41);
  EXPECT_TRUE(std::equal(proof.begin(), proof.end(), requests[1].begin() + 16));
  EXPECT_EQ((std::vector<uint8_t>(requests[1].begin() + 32, requests[1].end())),
            (std::vector<uint8_t>{127, 0, 0, 1, 0x1F, 0xAB, 0, 1}));  // 8107 = 0x1FAB
  // Audio: the sequence counts the blocks sent.
  ASSERT_EQ(requests[2].size(), 16u + 8u + 480u);
  EXPECT_EQ((std::vector<uint8_t>(requests[2].begin() + 16, requests[2].begin() + 24)),
            (std::vector<uint8_t>{0x81, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(requests[3][19], 1);
  EXPECT_EQ(requests[4][1], 0x31);
  EXPECT_EQ(requests[4].size(), 16u);
}

// Every row of the dispatch tables: the shortest answer that carries all mandatory fields raises
// its event, the same answer one byte shorter raises nothing.
TEST_F(EngCmdTest, EveryAnswerRaisesItsEventAndNothingWhenCutShort) {
  Start();
  // Subscribes every event up to the last one. A repeated Subscribe replaces the earlier entry in
  // place, so each event is still delivered once.
  for (uint8_t e = 0; e <= EVT_VIEWER_80000094; ++e) Eng().Subscribe(e, m_hSink, WM_USER + e, false);
  CUdp camera(CAMERA_IP, 8102);
  const uint32_t group = inet_network("236.5.7.23");
  struct Row {
    uint8_t byCode;
    uint32_t dwSubCommand;  // viewer reports only
    size_t nMandatory;      // bytes of the body (viewer: of the sub-report)
    uint8_t byEvent;
  };
  const Row rows[] = {
      {0xC1, 0, 4, EVT_START_VIDEO},
      {0x84, 0, 0, EVT_ANSWER_84},
      {0x8E, 0, 0, EVT_SET_NAME_ACK},
      {0x8F, 0, 1, EVT_ANSWER_8F},
      {0x90, 0, 0, EVT_DSERVER_MODE_ACK},
      {0x86, 0, 4, EVT_PASSWORD_RESULT},
      {0x43, 0, 4, EVT_ANSWER_43},
      {0x89, 0, 32, EVT_VERSION},
      {0x91, 0, 0, EVT_DSERVER_MODE2_ACK},
      {0x97, 0, 2, EVT_ANSWER_97},
      {0x72, 0, 2, EVT_ANSWER_72},
      {0x9C, 0, 49, EVT_NTP},
      {0x9D, 0, 0, EVT_ANSWER_9D},
      {0x9F, 0, 0, EVT_ANSWER_9F},
      {0x9E, 0, 0, EVT_ANSWER_9E},
      {0xA2, 0, 8, EVT_ANSWER_A2},
      {0xA4, 0, 51, EVT_RECORD_INFO},
      {0xCB, 0, 8, EVT_UPNP_STATE},
      {0xA7, 0, 51, EVT_SD_SWITCH},
      {0xCC, 0, 0, EVT_ANSWER_CC},
      {0xB3, 0, 0, EVT_ANSWER_B3},
      {0xB5, 0, 0, EVT_ANSWER_B5},
      {0xB6, 0, 0, EVT_ANSWER_B6},
      {0xC5, 0, 12, EVT_SD_INFO},
      {0xC9, 0, 4, EVT_SD_CARD_RESULT},
      {0xCD, 0, 0, EVT_ANSWER_CD},
      {0xAB, 0, 30, EVT_NETWORK_EXTEND},
      {0x93, 0, 119, EVT_RECORD_NAS},
      {0x99, 0, 707, EVT_MAIL},
      {0x98, 0, 1, EVT_MAIL_SET_ACK},
      {0xAD, 0, 0, EVT_ANSWER_AD},
      {0x9B, 0, 2, EVT_DO},
      {0xAF, 0, 1, EVT_PATROL_SCHEDULE},
      {0xDA, 0, 3, EVT_DOME},
      {0xB2, 0, 10, EVT_PORT},
      {0xA6, 0, 0, EVT_VIDEO_SEQUENCE_CHANGED},
      {0xE7, 0, 8, EVT_SNAPSHOT_ACCOUNT},
      {0xE8, 0, 1, EVT_FRAME_RANGE},
      {0xDD, 0, 0, EVT_RTMP_SET_ACK},
      {0xDE, 0, 256, EVT_RTMP},
      {0x08, 0x00000004, 4, EVT_VIEWER_0004},
      {0x08, 0x00000010, 12, EVT_PTZ_REPORT},
      {0x08, 0x00000040, 16, EVT_CAPABILITY},
      {0x08, 0x00000101, 4, EVT_VIEWER_0101},
      {0x08, 0x00000400, 0, EVT_VIEWER_0400},
      {0x08, 0x00002000, 24, EVT_VIDEO_REPORT},
      {0x08, 0x01000000, 20, EVT_MOTION_PARAM},
      {0x08, 0x04000000, 12, EVT_VIEWER_04000000},
      {0x08, 0x40000000, 12, EVT_VOLUME},
      {0x08, 0x80000001, 8, EVT_TIME_FORMAT},
      {0x08, 0x80000008, 8, EVT_ALARM_TIME},
      {0x08, 0x80000020, 4, EVT_AUTO_SCAN},
      {0x08, 0x80000040, 8, EVT_VIEWER_80000040},
      {0x08, 0x80000080, 16, EVT_RTSP_REPORT},
      {0x08, 0x80000081, 20, EVT_SNAPSHOT_SERVER},
      {0x08, 0x80000093, 12, EVT_VIEWER_80000093},
      {0x08, 0x80000094, 12, EVT_VIEWER_80000094},
  };
  std::vector<uint8_t> expected;
  for (const Row& r : rows) {
    std::vector<uint8_t> body;
    // Viewer rows get the 7-byte class and sub-command prefix, and nMandatory counts only the
    // bytes after it. For example, capability is 7 + 16 = 23 bytes.
    if (r.byCode == 0x08) body = ViewerReport(r.dwSubCommand, {});
    const size_t nHeader = body.size();
    body.resize(nHeader + r.nMandatory, 0);
    if (r.byCode == 0xAF) body[0] = 1;  // a set acknowledgement: the operation byte alone
    camera.Send(Datagram(r.byCode, body), group, 8101);
    expected.push_back(r.byEvent);
    // A row with no mandatory bytes has no shorter form, so only the full answer is sent. Every
    // row adds exactly one expected event, and in send order.
    if (r.nMandatory > 0) {
      body.pop_back();
      camera.Send(Datagram(r.byCode, body), group, 8101);
    }
  }
  Pump();
  std::vector<uint8_t> raised;
  for (const Event& e : m_sink.events) raised.push_back(e.byEvent);
  EXPECT_EQ(raised, expected);
}

// The public receive entry takes any span, the empty one (whose data pointer is null) included.
TEST(EngCmdDispatchTest, EmptyDatagramIsDropped) {
  CVirtualEventLoop loop;
  CSocketManager sockets(loop);
  // An engine built directly on its own loop and socket manager, without the app context.
  CEngCmd engine(loop, sockets, false);
  // Both the plain and the encrypted path get the empty span, and neither may count it as
  // dispatched.
  for (bool bEncrypted : {false, true}) engine.DispatchDatagram({}, CAMERA_IP, 8101, true, bEncrypted, 0);
  EXPECT_EQ(engine.DatagramsDispatched(), 0u);
}
