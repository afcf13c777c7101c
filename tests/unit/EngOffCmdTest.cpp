// The offline engine on real sockets inside the isolated namespace, driven by the virtual-time
// loop: the path of each request, and answers turned into events and kept records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "EngOffCmdTestSupport.h"
#include "NetTestSupport.h"
#include "net/ParserException.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/CameraList.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EngOffCmd.h"

namespace {

using namespace offtest;

// Both ends run on loopback: the engine on .1 and the camera peer on .20. Requests go to one
// multicast group and answers to the other.
constexpr uint32_t LOCAL_IP = Ip(127, 0, 0, 1);
constexpr uint32_t CAMERA_IP = Ip(127, 0, 0, 20);
constexpr uint32_t REQUEST_GROUP = Ip(236, 5, 7, 1);
constexpr uint32_t ANSWER_GROUP = Ip(236, 5, 7, 2);

// A 16-byte header (0x80, the code, a zero 16-bit field, the total length 16 + body, and 10 zero
// bytes) followed by the body.
Bytes Packet(uint8_t byCode, const Bytes& body) {
  return Wire().U8s({0x80, byCode}).U16(0).U16(uint16_t(16 + body.size())).Fill(0, 10).Raw(body).b;
}

std::string AsString(const Bytes& b) { return {b.begin(), b.end()}; }

// byEvent is recovered as the message minus WM_USER, matching the way SetUp subscribes with
// WM_USER + e.
struct OffEvent {
  uint8_t byEvent;
  WPARAM wParam;
  LPARAM lParam;
  Bytes content;  // copy of what lParam pointed to during the delivery
};

// Logs each message. For D-server, 3G status and the raw firmware answers it copies the bytes
// while the call is running. Events for kept records are checked by address against the engine's
// Find methods instead.
class COffEventSink final : public IMessageTarget {
 public:
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    OffEvent e{static_cast<uint8_t>(uMsg - WM_USER), wParam, lParam, {}};
    // Copies the whole record by its size; copyRaw copies only the answer body.
    const auto copy = [&](const auto& record) {
      const auto* p = reinterpret_cast<const uint8_t*>(&record);
      e.content.assign(p, p + sizeof record);
    };
    const auto copyRaw = [&](const RawAnswer& raw) { e.content.assign(raw.pBody, raw.pBody + raw.nLength); };
    switch (e.byEvent) {
      case OFF_EVT_DSERVER:
        copy(EventRecordOf<OFF_EVT_DSERVER>(wParam, lParam));
        break;
      case OFF_EVT_3G_STATUS:
        copy(EventRecordOf<OFF_EVT_3G_STATUS>(wParam, lParam));
        break;
      case OFF_EVT_FIRM_REQ:
        copyRaw(EventRecordOf<OFF_EVT_FIRM_REQ>(wParam, lParam));
        break;
      case OFF_EVT_FIRM_SEND:
        copyRaw(EventRecordOf<OFF_EVT_FIRM_SEND>(wParam, lParam));
        break;
      case OFF_EVT_FIRM_WRITE:
        copyRaw(EventRecordOf<OFF_EVT_FIRM_WRITE>(wParam, lParam));
        break;
      default:
        break;
    }
    events.push_back(std::move(e));
    return 0;
  }
  std::vector<OffEvent> events;
};

class EngOffCmdTest : public ::testing::Test {
 protected:
  // The engine needs the socket manager and the loop, so they are created first. Every subscribed
  // event is sent to the sink window. The two peers stand in for the group listener on port 8000
  // and the camera on port 8001.
  void SetUp() override {
    REQUIRE_NETNS();
    m_pSockets = std::make_unique<CSocketManager>(m_loop);
    m_pEngine = std::make_unique<CEngOffCmd>(m_loop, *m_pSockets, m_directory);
    ASSERT_TRUE(m_pEngine->Initialize());
    ASSERT_TRUE(m_pEngine->Initialize());  // a second call changes nothing
    m_hSink = m_loop.CreateWindow(&m_sink);
    for (uint8_t e :
         {OFF_EVT_NET_PARAM, OFF_EVT_DSERVER, OFF_EVT_FIRM_SEND, OFF_EVT_WIFI, OFF_EVT_3G, OFF_EVT_3G_STATUS})
      m_pEngine->Subscribe(e, m_hSink, WM_USER + e, false);
    m_pGroupListener = std::make_unique<CPeerSocket>(REQUEST_GROUP, 8000);
    m_pCamera = std::make_unique<CPeerSocket>(CAMERA_IP, 8001);
    // The listener joins the request group on the local interface; without that it receives no
    // multicast requests.
    ASSERT_TRUE(m_pGroupListener->IsBound() && m_pGroupListener->JoinGroup(REQUEST_GROUP, LOCAL_IP));
    ASSERT_TRUE(m_pCamera->IsBound());
  }

  // Delivers what arrived. Without capture a socket reads itself 5 s (virtual) after its first datagram.
  void Pump() {
    // The first run handles what is already readable. The advance reaches the 5-second read
    // described above, and the second run handles what that makes due.
    m_loop.RunUntil([] { return false; }, 100);
    m_loop.Advance(5000);
    m_loop.RunUntil([] { return false; }, 100);
  }
  // The camera's answer, to the answer group or to the engine's unicast port.
  void Answer(uint8_t byCode, const Bytes& body, bool bUnicast = false) {
    ASSERT_TRUE(m_pCamera->Send(AsString(Packet(byCode, body)), bUnicast ? LOCAL_IP : ANSWER_GROUP,
                                bUnicast ? 8001 : 8000));
  }
  // The three flags record how the camera was heard and reached. They decide whether a request
  // goes to the group or to the camera, as the request-path test shows.
  CameraItem& AddCamera(const char* pszSerial, uint32_t dwId, bool bMulticast, bool bUnicast, bool bReached) {
    CameraItem item;
    std::strncpy(item.szSerial, pszSerial, sizeof item.szSerial);
    item.dwDVIPID = dwId;
    item.dwIP = CAMERA_IP;
    item.bAnsweredByMulticast = bMulticast;
    item.bAnsweredByUnicast = bUnicast;
    item.bReachedByUnicast = bReached;
    return m_cameras.Append(std::move(item));
  }

  // Members are built in declaration order, so the loop and camera list exist before the
  // directory, sockets and engine that use them. They are destroyed in reverse, so the engine goes
  // first.
  CNetSettingsScope m_settings{{LOCAL_IP}, false};
  CVirtualEventLoop m_loop;
  CCameraList m_cameras;
  COffCmdCameraList m_directory{m_cameras};
  std::unique_ptr<CSocketManager> m_pSockets;
  std::unique_ptr<CEngOffCmd> m_pEngine;
  COffEventSink m_sink;
  HWND m_hSink = NULL_HWND;
  std::unique_ptr<CPeerSocket> m_pGroupListener;  // the cameras' request group
  std::unique_ptr<CPeerSocket> m_pCamera;         // a camera's own port
};

}  // namespace

TEST_F(EngOffCmdTest, QueryBySerialReachesTheGroupAndTheAnswerRaisesTheEvent) {
  AddCamera(kSerial, 0x42, true, false, false);
  // The engine reports 48 bytes sent: a 16-byte header and the 32-byte serial, as the next check
  // confirms.
  EXPECT_EQ(m_pEngine->Cmd_WifiQuery(kSerial), 48);
  std::optional<PeerDatagram> request = m_pGroupListener->Receive(2000);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->szData, AsString(Packet(0x29, Wire().Text(kSerial, 32).b)));

  const Bytes longAnswer =
      WifiAnswer(kSerial, true, true, {SurveyEntry("Cafe", 4, 3), SurveyEntry("Lab", 0, 0)});
  Answer(0xa9, longAnswer);
  Pump();
  ASSERT_EQ(m_sink.events.size(), 1u);
  EXPECT_EQ(m_sink.events[0].byEvent, OFF_EVT_WIFI);
  // Wi-Fi events carry 0 in wParam, and lParam resolves to the kept record.
  EXPECT_EQ(m_sink.events[0].wParam, 0u);
  const WifiInfo* pFirst = m_pEngine->FindWifiInfo(kSerial);
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(&EventRecordOf<OFF_EVT_WIFI>(0, m_sink.events[0].lParam), pFirst);
  EXPECT_EQ(pFirst->dwSize, longAnswer.size() + 64);

  // Later answers overwrite the kept block in place: a device may point at it.
  Answer(0xab, WifiAnswer(kSerial, false, false, {}));
  Pump();
  ASSERT_EQ(m_sink.events.size(), 2u);
  EXPECT_EQ(m_pEngine->FindWifiInfo(kSerial), pFirst);
  EXPECT_EQ(pFirst->dwSize, 292u + 64);
  EXPECT_EQ(pFirst->arSurvey[0].bySsidLength, 0) << "bytes of the longer answer left behind";

  Answer(0xa9, WifiAnswer(kSerial, true, true, {SurveyEntry("Cafe", 4, 3)}));
  Pump();
  ASSERT_EQ(m_sink.events.size(), 3u);
  EXPECT_EQ(m_pEngine->FindWifiInfo(kSerial), pFirst);
  EXPECT_EQ(&EventRecordOf<OFF_EVT_WIFI>(0, m_sink.events[2].lParam), pFirst);
  // Only one survey entry was sent this time, so the count drops to 1.
  EXPECT_EQ(pFirst->bySurveyCount, 1);

  // One byte longer than the first answer: still the same block.
  Answer(0xa9, WifiAnswer(kSerial, true, true, {SurveyEntry("Cafe", 4, 3), SurveyEntry("Lab", 0, 0)}, 1));
  Pump();
  ASSERT_EQ(m_sink.events.size(), 4u);
  EXPECT_EQ(m_pEngine->FindWifiInfo(kSerial), pFirst);
  EXPECT_EQ(pFirst->dwSize, longAnswer.size() + 1 + 64);
}

// Answers for serial numbers no discovered camera has are not kept, whatever their number; answers
// of discovered cameras are.
TEST_F(EngOffCmdTest, AnswersForUndiscoveredSerialsAreNotKept) {
  // Only kSerial is known. Three rounds of Wi-Fi, 3G and wired answers with unknown serials are
  // sent before one real Wi-Fi answer, so exactly one event is expected.
  AddCamera(kSerial, 0x42, true, false, false);
  const Bytes threeG = Wire().Text("SPOOFED-0001", 32).U8s({2, 1, 0}).b;
  Wire net;
  net.Text("SPOOFED-0002", 20).U8s({1, 0}).U32(9).U8s({0, 1}).U32(CAMERA_IP).U8(1).Fill(0, 3);
  net.U32s({0, CAMERA_IP, 0xFF000000}).Fill(0, 16).Fill(0, 64);
  for (int i = 0; i < 3; ++i) {
    Answer(0xa9, WifiAnswer(("SPOOFED-W" + std::to_string(i)).c_str(), false, true, {}));
    Answer(0xb1, threeG);
    Answer(0x81, net.b);
  }
  Answer(0xa9, WifiAnswer(kSerial, false, true, {}));
  Pump();
  ASSERT_EQ(m_sink.events.size(), 1u);
  EXPECT_EQ(m_sink.events[0].byEvent, OFF_EVT_WIFI);
  EXPECT_NE(m_pEngine->FindWifiInfo(kSerial), nullptr);
  // The first and last spoofed Wi-Fi serials are checked.
  for (const char* pszSerial : {"SPOOFED-W0", "SPOOFED-W2"})
    EXPECT_EQ(m_pEngine->FindWifiInfo(pszSerial), nullptr);
  EXPECT_EQ(m_pEngine->FindThreeGInfo("SPOOFED-0001"), nullptr);
  EXPECT_EQ(m_pEngine->FindNetParam("SPOOFED-0002"), nullptr);
}

TEST_F(EngOffCmdTest, RequestPathFollowsHowTheCameraAnswered) {
  // The cameras cover each flag combination: multicast only, unicast only, multicast and reached
  // by unicast, and both answers.
  AddCamera("MCAST-ONLY", 0x01, true, false, false);
  AddCamera("UNICAST-ONLY", 0x02, false, true, false);
  AddCamera("REACHED", 0x03, true, false, true);
  AddCamera("BOTH", 0x04, true, true, false);
  // A 24-byte block that starts with "BOTH", with the rest zero.
  const uint8_t block[24] = {'B', 'O', 'T', 'H'};
  const struct {
    const char* pszName;
    std::function<int()> send;
    bool bUnicast;
  } cases[] = {
      {"unknown camera", [&] { return m_pEngine->Cmd_3GQuery("NOBODY"); }, false},
      {"multicast only", [&] { return m_pEngine->Cmd_3GQuery("MCAST-ONLY"); }, false},
      {"never heard by multicast", [&] { return m_pEngine->Cmd_3GQuery("UNICAST-ONLY"); }, true},
      {"reached by unicast", [&] { return m_pEngine->Cmd_3GQuery("REACHED"); }, true},
      {"both, request without unicast flag", [&] { return m_pEngine->Cmd_3GQuery("BOTH"); }, false},
      {"both, firmware block", [&] { return m_pEngine->Cmd_FirmSendReq("BOTH", block, sizeof block); }, true},
      {"multicast only, firmware block",
       [&] { return m_pEngine->Cmd_FirmSendReq("MCAST-ONLY", block, sizeof block); }, false},
      {"by id, unicast only", [&] { return m_pEngine->Cmd_QueryNetParam(0x02); }, true},
      {"by id, unknown", [&] { return m_pEngine->Cmd_SNConnect(0x77); }, false},
  };
  // Each request must arrive at the expected peer, with the 0x80 header byte and that peer's port,
  // and must not reach the other peer within 50 ms.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    EXPECT_GT(c.send(), 0);
    CPeerSocket& expected = c.bUnicast ? *m_pCamera : *m_pGroupListener;
    CPeerSocket& other = c.bUnicast ? *m_pGroupListener : *m_pCamera;
    std::optional<PeerDatagram> d = expected.Receive(2000);
    ASSERT_TRUE(d);
    EXPECT_EQ(uint8_t(d->szData[0]), 0x80);
    EXPECT_EQ(d->usPort, c.bUnicast ? 8001 : 8000);
    EXPECT_FALSE(other.Receive(50)) << "sent by both paths";
  }
  // A 1281-byte firmware block throws before anything is sent, so the camera receives nothing.
  EXPECT_THROW(m_pEngine->Cmd_FirmSendReq("BOTH", std::vector<uint8_t>(1281).data(), 1281), CParserException);
  EXPECT_FALSE(m_pCamera->Receive(50));
}

TEST_F(EngOffCmdTest, AnswersRaiseTheirEventsAndBadOnesAreDropped) {
  AddCamera(kSerial, 0x42, true, false, false);
  Wire net;  // network parameters: no PPPoE address, the address in use, static
  net.Text(kSerial, 20).U8s({1, 0}).U32(9).U8s({0, 1}).U32(CAMERA_IP).U8(1).Fill(0, 3);
  net.U32s({0, CAMERA_IP, 0xFF000000}).Fill(0, 16).Fill(0, 64);
  const Bytes status = Wire().Text(kSerial, 32).U32s({1, 64, 0, 2}).b;
  const Bytes dserver = Wire().Text(kSerial, 32).Fill(0, 6).Text("ds.example", 31).Fill(0, 31).b;
  const Bytes threeG = Wire().Text(kSerial, 32).U8s({2, 1, 0}).b;
  // The firmware acknowledgement is a 20-byte serial and a 32-bit value. Its body is delivered raw
  // and compared byte for byte below.
  const Bytes ack = Wire().Text(kSerial, 20).U32(160).b;
  Answer(0x81, net.b, true);
  // These datagrams are malformed: a net answer one byte short, a status cut to 40 of its 48
  // bytes, an unknown code, a wrong first byte, and a 3-byte datagram. None of them may raise an
  // event.
  Answer(0x81, Bytes(net.b.begin(), net.b.end() - 1));  // truncated: dropped
  Answer(0xc2, status);
  Answer(0xc2, Bytes(status.begin(), status.begin() + 40));
  Answer(0x85, dserver);
  Answer(0xb1, threeG);
  Answer(0xb7, ack, true);
  Answer(0xEE, ack);  // not in the table
  ASSERT_TRUE(m_pCamera->Send(AsString(Packet(0x81, net.b)).replace(0, 1, "\x90"), ANSWER_GROUP, 8000));
  ASSERT_TRUE(m_pCamera->Send(std::string("\x80\x81\x00", 3), ANSWER_GROUP, 8000));  // shorter than a header
  Pump();

  // The two sockets are read in no fixed order: look the events up by number.
  std::map<uint8_t, const OffEvent*> byEvent;
  // emplace fails on a repeated event number, which would show that a dropped answer still raised
  // an event.
  for (const OffEvent& e : m_sink.events)
    EXPECT_TRUE(byEvent.emplace(e.byEvent, &e).second) << int(e.byEvent);
  ASSERT_EQ(m_sink.events.size(), 5u);
  for (uint8_t e : {OFF_EVT_NET_PARAM, OFF_EVT_3G_STATUS, OFF_EVT_DSERVER, OFF_EVT_3G, OFF_EVT_FIRM_SEND})
    ASSERT_TRUE(byEvent.count(e)) << int(e);

  const NetParam* pNet = m_pEngine->FindNetParam(kSerial);
  ASSERT_NE(pNet, nullptr);
  EXPECT_EQ(&EventRecordOf<OFF_EVT_NET_PARAM>(0, byEvent[OFF_EVT_NET_PARAM]->lParam), pNet);
  EXPECT_EQ(pNet->dwIP, CAMERA_IP);
  EXPECT_EQ(pNet->dwFirstObtained, 0u);
  // The answer has no PPPoE address, so the sort address is the address in use.
  EXPECT_EQ(NetParamSortAddress(*pNet), CAMERA_IP);
  ThreeGStatus s;
  std::memcpy(&s, byEvent[OFF_EVT_3G_STATUS]->content.data(), sizeof s);
  EXPECT_EQ(s.unSignal, 64u);
  DServerInfo d;
  std::memcpy(&d, byEvent[OFF_EVT_DSERVER]->content.data(), sizeof d);
  EXPECT_STREQ(d.szDServerIP2, "ds.example");
  const ThreeGInfo* p3G = m_pEngine->FindThreeGInfo(kSerial);
  ASSERT_NE(p3G, nullptr);
  EXPECT_EQ(&EventRecordOf<OFF_EVT_3G>(0, byEvent[OFF_EVT_3G]->lParam), p3G);
  // The 3G answer has use-default 1 and no texts, so the CDMA defaults apply with "card" as the
  // credential.
  EXPECT_STREQ(p3G->szTelNum, "#777");
  EXPECT_STREQ(p3G->szAccount, "card");
  EXPECT_EQ(byEvent[OFF_EVT_FIRM_SEND]->content, ack);

  // The wired address is searched as well only when the camera is linked by Wi-Fi elsewhere.
  EXPECT_EQ(m_pEngine->SecondSearchAddress(kSerial, Ip(127, 0, 0, 30)), 0u);
  Answer(0xa9, WifiAnswer(kSerial, false, true, {}));
  Pump();
  // Once the camera has a Wi-Fi record, a search from another address also covers its wired
  // address. A search from the wired address itself returns 0.
  EXPECT_EQ(m_pEngine->SecondSearchAddress(kSerial, Ip(127, 0, 0, 30)), CAMERA_IP);
  EXPECT_EQ(m_pEngine->SecondSearchAddress(kSerial, CAMERA_IP), 0u);
}
