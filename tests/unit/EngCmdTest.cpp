// The online engine on real sockets inside the isolated namespace, driven by the virtual-time loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/AppContext.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/Packet.h"
#include "protocol/PacketCipher.h"
#include "platform/VirtualEventLoop.h"

namespace {
constexpr uint32_t LOCAL_IP = 0x7F000001;   // 127.0.0.1
constexpr uint32_t CAMERA_IP = 0x7F000014;  // 127.0.0.20
constexpr uint32_t CAMERA_ID = 0x44332211;  // wire bytes 11 22 33 44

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
  CUdp(uint32_t ulBindIp, uint16_t usPort, std::optional<uint32_t> group = std::nullopt) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = Address(group ? *group : ulBindIp, usPort);
    EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
    in_addr ifAddr{htonl(ulBindIp)};
    setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &ifAddr, sizeof ifAddr);
    if (group) {
      ip_mreq m{};
      m.imr_multiaddr.s_addr = htonl(*group);
      m.imr_interface.s_addr = htonl(ulBindIp);
      EXPECT_EQ(setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m), 0);
    }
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
    for (ssize_t n; (n = recv(m_fd, buf, sizeof buf, 0)) >= 0;) all.emplace_back(buf, buf + n);
    return all;
  }

 private:
  int m_fd;
};

std::vector<uint8_t> Datagram(uint8_t byCode, const std::vector<uint8_t>& body, uint32_t dwDestination = LOCAL_IP) {
  std::vector<uint8_t> out(COMMAND_BUFFER_SIZE);
  size_t n = BuildCommand(out.data(), out.size(), byCode, dwDestination, CAMERA_ID, body.data(), body.size());
  // A camera sends its id as source and our address as destination: swap the two id fields.
  std::vector<uint8_t> d(out.begin(), out.begin() + static_cast<ptrdiff_t>(n));
  uint8_t src[4], dst[4];
  std::memcpy(src, &d[8], 4);
  std::memcpy(dst, &d[12], 4);
  std::memcpy(&d[8], dst, 4);
  std::memcpy(&d[12], src, 4);
  return d;
}

// A discovery answer body without optional fields; flag bit 1 marks an answer to a unicast request.
std::vector<uint8_t> DiscoveryBody(const char* szName, bool bReachedByUnicast) {
  std::vector<uint8_t> body(104, 0);
  std::memcpy(body.data(), szName, std::strlen(szName));
  std::memcpy(body.data() + 32, "SERIAL-0001", 11);
  body[52] = bReachedByUnicast ? 0x02 : 0x00;
  body[100] = 0;
  body[101] = 80;
  return body;
}

struct Event {
  uint8_t byEvent;
  WPARAM wParam;
  std::vector<uint8_t> raw;
};

class CEventSink final : public IMessageTarget {
 public:
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    Event e{static_cast<uint8_t>(uMsg - WM_USER), wParam, {}};
    if (e.byEvent != EVT_DISCOVERY && e.byEvent != EVT_SCAN_FINISHED && lParam) {
      const RawAnswer* raw = reinterpret_cast<const RawAnswer*>(lParam);
      e.raw.assign(raw->pBody, raw->pBody + raw->nLength);
    }
    events.push_back(std::move(e));
    return 0;
  }
  std::vector<Event> events;
};

class EngCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(std::getenv("VELMORA_NETNS"), "1") << "run inside scripts/netns-run.sh";
    m_configDir = std::filesystem::temp_directory_path() / ("velmora-engcmd-" + std::to_string(getpid()));
    std::filesystem::create_directories(m_configDir);
  }
  void TearDown() override { std::filesystem::remove_all(m_configDir); }

  void Start(const std::string& szIni = "") {
    if (!szIni.empty()) {
      FILE* f = std::fopen((m_configDir / "Velmora.ini").c_str(), "w");
      std::fputs(szIni.c_str(), f);
      std::fclose(f);
    }
    m_app.emplace(m_loop);
    StartupOptions options;
    options.szConfigDir = m_configDir.string();
    options.localIpFilter = {LOCAL_IP};
    options.bNoCapture = true;
    options.bSingleInstance = false;
    ASSERT_EQ(m_app->Start(options), StartupResult::Started);
    m_hSink = m_loop.CreateWindow(&m_sink);
    for (uint8_t e : {EVT_DISCOVERY, EVT_VERSION, EVT_CAPABILITY, EVT_PRESET_LIST, EVT_ANSWER_84})
      Eng().Subscribe(e, m_hSink, WM_USER + e, false);
  }

  CEngCmd& Eng() { return m_app->EngCmd(); }
  // Delivers what arrived. Without capture a socket reads itself 5 s (virtual) after its first datagram.
  void Pump() {
    m_loop.RunUntil([] { return false; }, 100);
    m_loop.Advance(5000);
    m_loop.RunUntil([] { return false; }, 100);
  }

  std::filesystem::path m_configDir;
  CVirtualEventLoop m_loop;
  std::optional<CAppContext> m_app;
  CEventSink m_sink;
  HWND m_hSink = NULL_HWND;
};
}  // namespace

TEST_F(EngCmdTest, MulticastOnlyCameraIsAddressedByGroupUntilItAnswersByUnicast) {
  Start();
  CUdp camera(CAMERA_IP, 8102);
  CUdp requests(CAMERA_IP, 8101, inet_network("236.5.7.22"));

  camera.Send(Datagram(0x81, DiscoveryBody("Porch", false)), inet_network("236.5.7.23"), 8101);
  Pump();
  const CameraItem* pItem = Eng().FindItemById(CAMERA_ID, false);
  ASSERT_NE(pItem, nullptr);
  EXPECT_EQ(pItem->dwIP, CAMERA_IP);
  EXPECT_TRUE(pItem->bAnsweredByMulticast);
  EXPECT_FALSE(pItem->bReachedByUnicast);

  std::vector<uint8_t> request = Datagram(0x09, {}, CAMERA_ID);
  Eng().SendToDevice(request.data(), request.size(), CAMERA_ID);
  camera.Drain();  // sweep and discovery requests may arrive on the unicast port
  auto viaGroup = requests.Drain();
  bool bSeen = false;
  for (const auto& d : viaGroup) bSeen |= d.size() >= 2 && d[1] == 0x09;
  EXPECT_TRUE(bSeen) << "request not sent to the plain group";

  // The sweep reaches the camera, which answers by unicast with the reached-by-unicast flag.
  camera.Send(Datagram(0x81, DiscoveryBody("Porch", true)), LOCAL_IP, 8102);
  Pump();
  EXPECT_TRUE(pItem->bReachedByUnicast);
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
  EXPECT_EQ(pItem->bUseEncryptedProtocol, 1);
  EXPECT_EQ(pItem->szName, u"Vault");
}

TEST_F(EngCmdTest, EncryptSettingIgnoresPlainAnswers) {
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
  truncated.resize(16 + 60);
  const std::vector<std::vector<uint8_t>> junk = {
      {0x5B, 0x01, 0x02},                               // dropped silently
      {0x91, 0x81, 0, 0, 0, 16, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0},  // wrong magic
      {0x90, 0x81, 0, 0, 0},                            // shorter than a header
      truncated,                                        // a mandatory field missing
      Datagram(0x81, DiscoveryBody("Other", false), 0x0A000001),  // for another client
      Datagram(0x77, {1, 2, 3}),                        // a code without a handler
      Datagram(0x08, {2, 0, 0, 0, 0, 0, 0x80, 1, 2}),   // viewer report 0x80: no event
      Datagram(0x08, {2, 0, 0}),                        // viewer report cut short
  };
  for (const auto& d : junk) camera.Send(d, group, 8101);
  Pump();
  EXPECT_TRUE(m_sink.events.empty());
  EXPECT_EQ(Eng().FindItemById(CAMERA_ID, false), nullptr);

  camera.Send(Datagram(0x81, DiscoveryBody("Good", false)), group, 8101);
  camera.Send(Datagram(0x84, {9, 8, 7}), group, 8101);
  Pump();
  ASSERT_EQ(m_sink.events.size(), 2u);
  EXPECT_EQ(m_sink.events[0].byEvent, EVT_DISCOVERY);
  EXPECT_EQ(m_sink.events[1].byEvent, EVT_ANSWER_84);
  EXPECT_EQ(m_sink.events[1].wParam, CAMERA_ID);
  EXPECT_EQ(m_sink.events[1].raw, (std::vector<uint8_t>{9, 8, 7}));
}

TEST_F(EngCmdTest, ViewerReportsRouteByClassAndSubCommand) {
  Start();
  CUdp camera(CAMERA_IP, 8102);
  const uint32_t group = inet_network("236.5.7.23");
  camera.Send(Datagram(0x08, {2, 0, 0, 0, 0, 0, 0x40, 0xAA, 0xBB}), group, 8101);  // capability
  camera.Send(Datagram(0x08, {0x0F, 5, 6}), group, 8101);                          // preset list
  camera.Send(Datagram(0x08, {3, 0, 0, 0, 0, 0, 0x40}), group, 8101);               // other class
  Pump();
  ASSERT_EQ(m_sink.events.size(), 2u);
  EXPECT_EQ(m_sink.events[0].byEvent, EVT_CAPABILITY);
  EXPECT_EQ(m_sink.events[0].raw, (std::vector<uint8_t>{0xAA, 0xBB}));
  EXPECT_EQ(m_sink.events[1].byEvent, EVT_PRESET_LIST);
}
