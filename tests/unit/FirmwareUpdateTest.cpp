// The firmware update model against the real device manager and offline engine: the requests go out
// on the offline request group, where a scripted camera answers them through the engine's receive
// path. Timers run on virtual time, so the 2 s, 6 s and 180 s limits take no real time.

#include <fstream>
#include <functional>
#include <map>

#include "DeviceManagerTestSupport.h"
#include "EngOffCmdTestSupport.h"
#include "ScratchDir.h"
#include "device/CameraSelection.h"
#include "firmware/FirmwareUpdate.h"
#include "lang/LanguageTable.h"
#include "platform/TextConv.h"

using namespace dmtest;
using offtest::Bytes;
using offtest::Wire;

namespace {
// Multicast group that the model sends its firmware requests to; the fixture's socket joins it in
// SetUp so that Serve hears every request.
constexpr uint32_t REQUEST_GROUP = Ip(236, 5, 7, 1);
constexpr uint32_t ID_A = 0x21, ID_B = 0x22, ID_C = 0x23;
constexpr uint32_t RECORDER_ID = 0x50, CHANNEL_ID = 0x51;

// How a scripted camera answers.
struct CameraScript {
  std::optional<uint8_t> requestStatus = 0;              // none: the write request goes unanswered
  std::function<std::optional<uint32_t>(uint32_t)> ack;  // block number -> acknowledged number (none: silent)
  // The default reports take a successful camera through the rows "Writing 40%", "Writing 80%" and
  // "Write finished, reboot.", with 1 in the second byte of the last one.
  std::vector<std::array<uint8_t, 4>> reports = {{2, 0, 40, 0}, {3, 0, 80, 0}, {3, 1, 100, 0}};
};

// What one camera received, kept per id by Serve; a test clears these maps before each run it
// checks.
struct ReceivedImage {
  std::map<uint32_t, Bytes> blocks;
  // Counts of request, block and write datagrams, so resends can be counted from the difference
  // between two snapshots.
  int nRequests = 0, nBlockSends = 0, nWrites = 0;
  // The big-endian length carried by the most recent request, for comparison with the image size.
  uint32_t uAnnouncedLength = 0;
  Bytes Joined() const {
    Bytes all;
    // The map orders blocks by number, so the join follows block order whatever the arrival order;
    // a resent block replaces its earlier copy rather than adding bytes.
    for (const auto& [k, block] : blocks) all.insert(all.end(), block.begin(), block.end());
    return all;
  }
};

Bytes OfflinePacket(uint8_t byCode, const Bytes& body) {
  // The header is 16 bytes (two code bytes, a zero 16-bit field, the total length and ten zero
  // bytes), and the length covers header and body, e.g. 20 serial bytes plus a status byte give
  // 37.
  return Wire().U8s({0x80, byCode}).U16(0).U16(uint16_t(16 + body.size())).Fill(0, 10).Raw(body).b;
}

std::string Row(const UpdateTask& task) { return Utf16ToUtf8(task.szRow); }
}  // namespace

class FirmwareUpdateTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    // The expected row texts below are this language's strings.
    GetLanguageTable().LoadLanguage(9);
    Start(/*bWithDownloads=*/true);
    // The socket must be bound and in the group before the model exists, or its first requests
    // would go unheard.
    ASSERT_TRUE(m_group.IsBound() && m_group.JoinGroup(REQUEST_GROUP, LOCAL_IP));
    AddCamera(ID_A, u"Alpha", "SER-A", "V1.0");
    AddCamera(ID_B, u"", "SER-B", "V2.0");  // no name: the serial stands in
    AddCamera(ID_C, u"Gamma", "SER-C", "V3.0");
    m_model.emplace(m_loop, Manager(), m_engOffCmd, &m_downloads);
    // Each Row change appends the row text under the task's id, so Rows gives the whole sequence a
    // camera showed, not just its last state.
    m_model->SetObserver([this](UpdateChange enChange, const UpdateTask* pTask) {
      if (enChange == UpdateChange::Row) m_rows[pTask->dwDVIPID].push_back(Row(*pTask));
    });
  }
  void TearDown() override { m_model.reset(); }

  void AddCamera(uint32_t dwDVIPID, const std::u16string& szName, const char* pszSerial,
                 const char* pszVersion) {
    m_present.push_back({dwDVIPID, szName, pszSerial});
    DeviceInfo* pDevice = Discover(Camera(dwDVIPID, szName, pszSerial, Now()));
    ASSERT_NE(pDevice, nullptr);
    // The version becomes the row suffix before an update, as in "Alpha (V1.0)".
    pDevice->SetVersion(pszVersion, std::strlen(pszVersion));
    m_serials[pszSerial] = dwDVIPID;
  }
  std::string Image(size_t nBytes, const std::string& szVersion = "V9.8.7") {
    Bytes bytes(nBytes);
    // The pattern changes with the offset inside each 1024-byte stretch and also from one stretch
    // to the next, so a block sent in the wrong place or twice makes Joined differ from the image.
    for (size_t i = 0; i < nBytes; ++i) bytes[i] = uint8_t(i * 7 + i / 1024);
    // The version text goes at offset 16, cut off where the file ends, and gets a NUL after it
    // when there is room, e.g. 32 bytes with "V1.2" fill 16 to 19 and zero byte 20.
    for (size_t i = 0; i < szVersion.size() && 16 + i < nBytes; ++i) bytes[16 + i] = uint8_t(szVersion[i]);
    if (nBytes > 16 + szVersion.size()) bytes[16 + szVersion.size()] = 0;
    // Each call writes a fresh numbered file and replaces m_image, so m_image always holds the
    // latest image's bytes.
    const std::string szPath = m_dir.Path("image" + std::to_string(m_nImages++) + ".img");
    std::ofstream(szPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(nBytes));
    m_image = bytes;
    return szPath;
  }
  // The cameras answer discovery again, so that they stay present while time goes by.
  void KeepPresent() {
    // Called after each virtual second in the timeout test; the refreshed discovery time uses the
    // advanced clock.
    for (const auto& [dwDVIPID, szName, pszSerial] : m_present)
      Discover(Camera(dwDVIPID, szName, pszSerial, Now()));
  }
  // Opens the model with the cameras of the ids moved to the update list.
  void Prepare(std::initializer_list<uint32_t> ids, size_t nImageBytes) {
    m_model->SetImagePath(Image(nImageBytes));
    m_model->Open();
    for (uint32_t dwDVIPID : ids)
      for (size_t i = 0; i < m_model->Unselected().size(); ++i)
        if (m_model->Unselected()[i].dwDVIPID == dwDVIPID) {
          // The camera's index is searched afresh for each id, since a move shifts the later
          // entries; the empty callback means none of these cameras asks for a password.
          ASSERT_EQ(m_model->MoveToUpdate(i, {}), MoveResult::Moved);
          break;
        }
  }
  // Finds the task in either list, so a test can read a task's state before or after it was moved
  // back; an unknown id throws.
  const UpdateTask& Task(uint32_t dwDVIPID) const {
    for (const UpdateTask& task : m_model->ToUpdate())
      if (task.dwDVIPID == dwDVIPID) return task;
    for (const UpdateTask& task : m_model->Unselected())
      if (task.dwDVIPID == dwDVIPID) return task;
    throw std::runtime_error("no task");
  }
  std::vector<std::string> Rows(uint32_t dwDVIPID) const {
    auto it = m_rows.find(dwDVIPID);
    return it == m_rows.end() ? std::vector<std::string>{} : it->second;
  }

  // Answers every firmware request heard on the group as the cameras' scripts say, until none comes
  // within the wait; returns the number of firmware requests (the device manager's own queries are
  // left out).
  int Serve(int nWait_ms = 100) {
    int nServed = 0;
    // The cap only bounds a runaway exchange; normally the loop ends when a wait passes with no
    // datagram.
    for (int i = 0; i < 100000; ++i) {
      std::optional<PeerDatagram> d = m_group.Receive(nWait_ms);
      if (!d) break;
      const Bytes packet(d->szData.begin(), d->szData.end());
      // Datagrams shorter than the 16-byte header plus the 20-byte serial, or with a code outside
      // 0x36 to 0x38, are the device manager's own traffic and are neither answered nor counted.
      if (packet.size() < 36 || packet[1] < 0x36 || packet[1] > 0x38) continue;
      ++nServed;
      const std::string szSerial(reinterpret_cast<const char*>(packet.data() + 16));
      // The serial in bytes 16 to 35 names the camera; a serial that was never added maps to id 0.
      const uint32_t dwDVIPID = m_serials[szSerial];
      // operator[] gives a camera with no script set the defaults: status 0, each block
      // acknowledged by its own number, and the three reports.
      CameraScript& script = m_scripts[dwDVIPID];
      ReceivedImage& image = m_received[dwDVIPID];
      const Bytes serial(packet.begin() + 16, packet.begin() + 36);
      switch (packet[1]) {
        case 0x36:
          ++image.nRequests;
          image.uAnnouncedLength =
              uint32_t(packet[36]) << 24 | packet[37] << 16 | packet[38] << 8 | packet[39];
          // The answer is dispatched synchronously, so the model may already have sent its next
          // datagram, which the following Receive picks up.
          if (script.requestStatus) Answer(0xb6, Wire().Raw(serial).U8(*script.requestStatus).b);
          break;
        case 0x37: {
          ++image.nBlockSends;
          const uint32_t uBlock =
              uint32_t(packet[36]) << 24 | packet[37] << 16 | packet[38] << 8 | packet[39];
          image.blocks[uBlock] = Bytes(packet.begin() + 40, packet.end());
          // With no ack function each block is acknowledged by its own number; a function
          // returning nothing leaves the block unanswered.
          const std::optional<uint32_t> acked = script.ack ? script.ack(uBlock) : uBlock;
          if (acked) Answer(0xb7, Wire().Raw(serial).U32(*acked).b);
          break;
        }
        case 0x38:
          ++image.nWrites;
          for (const auto& report : script.reports)
            Answer(0xb8, Wire().Raw(serial).U8s({report[0], report[1], report[2], report[3]}).b);
          break;
      }
    }
    return nServed;
  }
  void Answer(uint8_t byCode, const Bytes& body) {
    const Bytes packet = OfflinePacket(byCode, body);
    // The answer goes into the offline engine's receive path as though it came from the camera's
    // address and port 8001, not over the network.
    m_engOffCmd.DispatchDatagram(packet, CAMERA_IP, 8001);
  }

  CPeerSocket m_group{REQUEST_GROUP, 8000};
  CScratchDir m_dir;
  int m_nImages = 0;
  Bytes m_image;
  std::map<std::string, uint32_t> m_serials;
  std::vector<std::tuple<uint32_t, std::u16string, const char*>> m_present;
  // Set per test before Update; the scripts persist across the cases of a loop, so each case
  // assigns its own.
  std::map<uint32_t, CameraScript> m_scripts;
  std::map<uint32_t, ReceivedImage> m_received;
  std::map<uint32_t, std::vector<std::string>> m_rows;
  std::optional<CFirmwareUpdate> m_model;
};

TEST_F(FirmwareUpdateTest, OpeningListsPresentCamerasByNameAndPreselectsTheSelectedOne) {
  Manager().SelectDevice(ID_C, SINGLE, PT_REALTIME);
  m_model->Open();
  ASSERT_EQ(m_model->ToUpdate().size(), 1u);
  EXPECT_EQ(Row(m_model->ToUpdate()[0]), "Gamma (V3.0)");
  ASSERT_EQ(m_model->Unselected().size(), 2u);
  // Rows use the serial when the name is empty, and the unselected list is ordered by that name,
  // so SER-B comes before Alpha.
  EXPECT_EQ(Row(m_model->Unselected()[0]), "SER-B (V2.0)");  // the empty name sorts first
  EXPECT_EQ(Row(m_model->Unselected()[1]), "Alpha (V1.0)");
  EXPECT_TRUE(m_model->IsIdle());

  // A downloading camera is not preselected.
  m_downloads.downloading = {ID_C};
  // Opening again rebuilds both lists, so the earlier preselection does not carry over.
  m_model->Open();
  EXPECT_TRUE(m_model->ToUpdate().empty());
  EXPECT_EQ(m_model->Unselected().size(), 3u);
}

TEST_F(FirmwareUpdateTest, ASelectedChannelPreselectsItsRecorder) {
  ASSERT_NE(Discover(Recorder(RECORDER_ID, {CHANNEL_ID}, Now())), nullptr);
  Manager().SelectDevice(CHANNEL_ID, CHILD, PT_REALTIME);
  m_model->Open();
  ASSERT_EQ(m_model->ToUpdate().size(), 1u);
  EXPECT_EQ(m_model->ToUpdate()[0].dwDVIPID, RECORDER_ID);
  // The three unselected entries are the cameras; the recorder took the preselection in place of
  // the channel.
  EXPECT_EQ(m_model->Unselected().size(), 3u);  // the channel has no task of its own
}

TEST_F(FirmwareUpdateTest, ImageVersionIsReadFromBytes16To23OfAFileOfAtLeast32Bytes) {
  struct Case {
    size_t nBytes;
    std::string szVersion;
    std::string szExpected;
  };
  const Case cases[] = {
      {31, "V1.2", ""},
      {32, "V1.2", "V1.2"},
      {4096, "V1.2.3.4", "V1.2.3.4"},
      {64, "V1.2.3.4.5", "V1.2.3.4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFirmwareUpdate::ReadImageVersion(Image(c.nBytes, c.szVersion)), c.szExpected);
  EXPECT_EQ(CFirmwareUpdate::ReadImageVersion(m_dir.Path("missing.img")), "");
}

TEST_F(FirmwareUpdateTest, MovesCheckThePasswordAndTheDownloads) {
  // SER-B announces a password verifier.
  CameraItem locked = Camera(ID_B, u"", "SER-B", Now());
  locked.ulSequenceId[0] = 0x11223344;
  uint8_t password[PASSWORD_BYTES] = {'p', 'w'};
  // Fills the verifier fields from the sequence id and "pw", so that only the "pw" confirmation
  // below succeeds for SER-B.
  ComputePasswordProof(reinterpret_cast<const uint8_t*>(locked.ulSequenceId), password, false,
                       locked.pszEncryptedSourceId);
  Discover(locked);
  m_downloads.downloading = {ID_C};
  m_model->Open();
  int nAsked = 0;
  const auto refuse = [&](const DeviceInfo&) { return ++nAsked, false; };
  const auto confirm = [&](const DeviceInfo& device) {
    return ++nAsked, TryPassword(Manager(), device, "pw");
  };

  // Unselected is ordered SER-B, Alpha, Gamma; SER-B's password is asked once and refused.
  EXPECT_EQ(m_model->MoveToUpdate(0, refuse), MoveResult::PasswordNotConfirmed);  // SER-B
  EXPECT_EQ(nAsked, 1);
  // Gamma needs no password, so nAsked stays at 1, and its download blocks the move.
  EXPECT_EQ(m_model->MoveToUpdate(2, refuse), MoveResult::Downloading);  // Gamma, no password
  EXPECT_EQ(nAsked, 1);
  // An index past the list's end moves nothing.
  EXPECT_EQ(m_model->MoveToUpdate(7, refuse), MoveResult::NoCamera);
  EXPECT_EQ(m_model->ToUpdate().size(), 0u);

  // Moves every camera it can and returns the names of the downloading ones; SER-B is asked again
  // and refused, so only Alpha moves.
  const std::vector<std::u16string> downloading = m_model->MoveAllToUpdate(refuse);
  EXPECT_EQ(downloading, std::vector<std::u16string>{u"Gamma"});
  ASSERT_EQ(m_model->ToUpdate().size(), 1u);  // Alpha; SER-B's password was refused
  EXPECT_EQ(m_model->ToUpdate()[0].dwDVIPID, ID_A);
  // SER-B is now index 0 of Unselected, and the confirmation with "pw" lets it move.
  EXPECT_EQ(m_model->MoveToUpdate(0, confirm), MoveResult::Moved);
  EXPECT_EQ(m_model->ToUpdate().size(), 2u);

  m_model->MoveBack(0);
  EXPECT_EQ(m_model->ToUpdate().size(), 1u);
  m_model->MoveAllBack();
  EXPECT_EQ(m_model->Unselected().size(), 3u);
}

// Blocks are 1024 bytes, so 1500 bytes give 2 blocks and 5121 give 6, the last holding one byte;
// the 0% and 100% rows appear for every length, the rows in between only for longer images.
TEST_F(FirmwareUpdateTest, TheImageArrivesWholeInNumberedBlocksWhateverItsLength) {
  struct Case {
    size_t nBytes;
    size_t nBlocks;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {100, 1, {"Alpha (Updating image 0%)", "Alpha (Updating image 100%)", "Alpha (Writing 0%)"}},
      {1024, 1, {"Alpha (Updating image 0%)", "Alpha (Updating image 100%)", "Alpha (Writing 0%)"}},
      {1500, 2, {"Alpha (Updating image 0%)", "Alpha (Updating image 100%)", "Alpha (Writing 0%)"}},
      {2048, 2, {"Alpha (Updating image 0%)", "Alpha (Updating image 100%)", "Alpha (Writing 0%)"}},
      {5 * 1024 + 1,
       6,
       {"Alpha (Updating image 0%)", "Alpha (Updating image 25%)", "Alpha (Updating image 50%)",
        "Alpha (Updating image 75%)", "Alpha (Updating image 100%)", "Alpha (Writing 0%)"}},
  };
  for (const Case& c : cases) {
    m_rows.clear();
    m_received.clear();
    Prepare({ID_A}, c.nBytes);
    m_model->Update();
    EXPECT_FALSE(m_model->IsIdle());
    // One Serve runs the whole exchange, since every answer makes the model send its next datagram
    // at once.
    Serve();
    const ReceivedImage& image = m_received[ID_A];
    EXPECT_EQ(image.uAnnouncedLength, c.nBytes);
    EXPECT_EQ(image.blocks.size(), c.nBlocks) << c.nBytes;
    EXPECT_EQ(image.Joined(), m_image) << c.nBytes;
    EXPECT_EQ(image.nWrites, 1);
    std::vector<std::string> expected = c.rows;
    for (const char* psz : {"Alpha (Writing 40%)", "Alpha (Writing 80%)", "Alpha (Write finished, reboot.)"})
      expected.push_back(psz);
    EXPECT_EQ(Rows(ID_A), expected) << c.nBytes;
    EXPECT_TRUE(m_model->IsIdle());
    EXPECT_TRUE(Task(ID_A).bFinished && Task(ID_A).bSucceeded);
  }
}

// The image is read once when the update starts: a file changed meanwhile changes nothing that the
// cameras get, and every camera gets the same bytes, of the length announced.
TEST_F(FirmwareUpdateTest, AnImageChangedDuringTheUpdateIsNotSentTorn) {
  Prepare({ID_A, ID_C}, 5 * 1024 + 1);
  const Bytes original = m_image;
  m_model->Update();
  // Rewrites the file that Prepare made, now 3000 bytes of 0xEE, after Update but before any block
  // went out.
  std::ofstream(m_dir.Path("image" + std::to_string(m_nImages - 1) + ".img"),
                std::ios::binary | std::ios::trunc)
      << std::string(3000, '\xEE');
  Serve();
  for (const uint32_t dwDVIPID : {ID_A, ID_C}) {
    EXPECT_EQ(m_received[dwDVIPID].uAnnouncedLength, original.size()) << dwDVIPID;
    EXPECT_EQ(m_received[dwDVIPID].Joined(), original) << dwDVIPID;
    EXPECT_TRUE(Task(dwDVIPID).bSucceeded) << dwDVIPID;
  }
}

TEST_F(FirmwareUpdateTest, EveryFailureEndsWithItsStatusText) {
  const auto writeFails = [](uint8_t byStage, uint8_t byResult) {
    CameraScript s;
    // The first report shows 10% in the given stage; the second, with 1 in its second byte, ends
    // the write with the given result.
    s.reports = {{byStage, 0, 10, 0}, {byStage, 1, 10, byResult}};
    return s;
  };
  struct Case {
    const char* pszName;
    CameraScript script;
    std::string szLastRow;
    bool bFinished;
  };
  const auto answers = [](uint8_t byStatus) {
    CameraScript s;
    s.requestStatus = byStatus;
    return s;
  };
  CameraScript refuses;
  // Every acknowledgement is 160, a number no block of the 3000-byte image has; the task ends with
  // the no-response text although no virtual time passes.
  refuses.ack = [](uint32_t) { return 160u; };
  Case cases[] = {
      {"not an image", answers(1), "Alpha (Not a valid image file)", false},
      {"no memory", answers(2), "Alpha (Failed to allocate memory)", false},
      {"status 3 accepted", answers(3), "Alpha (Write finished, reboot.)", true},
      {"refusal", refuses, "Alpha (Camera doesn't response)", false},
      {"transmission error", writeFails(3, 4), "Alpha (Transmition error, reboot.)", false},
      {"initialising", writeFails(0, 1), "Alpha (Initializing failed, reboot.)", false},
      {"checking", writeFails(1, 1), "Alpha (Checking image failed, reboot.)", false},
      {"erasing", writeFails(2, 1), "Alpha (Erasing failed, reboot.)", false},
      {"writing", writeFails(3, 1), "Alpha (Writing failed, reboot.)", false},
      {"unknown stage", writeFails(9, 1), "Alpha (Writing 10%)", false},
  };
  for (Case& c : cases) {
    m_rows.clear();
    m_scripts[ID_A] = c.script;
    // A fresh image and Open for every case, so each case starts from the listed state.
    Prepare({ID_A}, 3000);
    m_model->Update();
    Serve();
    ASSERT_FALSE(Rows(ID_A).empty()) << c.pszName;
    EXPECT_EQ(Rows(ID_A).back(), c.szLastRow) << c.pszName;
    EXPECT_EQ(Task(ID_A).bFinished, c.bFinished) << c.pszName;
    EXPECT_EQ(Task(ID_A).bSucceeded, std::string(c.pszName) == "status 3 accepted") << c.pszName;
    EXPECT_TRUE(m_model->IsIdle()) << c.pszName;
    // A camera that did not write the image is never shown finished, and is asked again.
    m_received.clear();
    // A second Update asks only the cameras whose task did not finish.
    m_model->Update();
    Serve();
    EXPECT_EQ(m_received[ID_A].nRequests, c.bFinished ? 0 : 1) << c.pszName;
    m_model->MoveAllBack();
    // After moving back, a finished camera's row reads "Finished" instead of its version.
    EXPECT_EQ(Row(Task(ID_A)) == "Alpha (Finished)", c.bFinished) << c.pszName;
  }
}

TEST_F(FirmwareUpdateTest, AWrongAcknowledgementIsIgnoredAndTheBlockResentAfterTwoSeconds) {
  bool bWrongOnce = true;
  m_scripts[ID_A].ack = [&](uint32_t uBlock) -> std::optional<uint32_t> {
    if (uBlock == 1 && bWrongOnce) {
      bWrongOnce = false;
      // Block 1's first acknowledgement names block 5; the model ignores it and sends nothing more
      // until its timer fires.
      return 5u;
    }
    return uBlock;
  };
  Prepare({ID_A}, 3000);
  m_model->Update();
  Serve();
  EXPECT_EQ(m_received[ID_A].nBlockSends, 2);  // block 1 waits for its timer
  EXPECT_EQ(Task(ID_A).nState, UPDATE_SENDING);
  // One millisecond short of 2 s nothing is resent; the last millisecond triggers the resend,
  // whose acknowledgement lets block 2 go out.
  m_loop.Advance(1999);
  EXPECT_EQ(Serve(), 0);
  m_loop.Advance(1);
  Serve();
  EXPECT_EQ(m_received[ID_A].nBlockSends, 4);  // block 1 again, then block 2
  EXPECT_EQ(m_received[ID_A].Joined(), m_image);
  EXPECT_TRUE(Task(ID_A).bSucceeded);
}

TEST_F(FirmwareUpdateTest, ASilentCameraIsAskedAgainAndFailsAfter180SecondsWithoutProgress) {
  struct Case {
    const char* pszName;
    CameraScript script;
    int nState;          // where it stays
    uint32_t uRetry_ms;  // resend period there
  };
  CameraScript silentRequest;
  silentRequest.requestStatus.reset();
  CameraScript silentBlocks;
  silentBlocks.ack = [](uint32_t uBlock) -> std::optional<uint32_t> {
    // The 5000-byte image has blocks 0 to 4; silence at block 2 keeps the task sending.
    if (uBlock == 2) return std::nullopt;
    return uBlock;
  };
  CameraScript silentWrite;
  silentWrite.reports = {};
  CameraScript stalledWriting;
  // A single report at 50% leaves the camera writing with no further progress.
  stalledWriting.reports = {{3, 0, 50, 0}};
  const Case cases[] = {
      {"write request", silentRequest, UPDATE_REQUEST_SENT, 6000},
      {"blocks", silentBlocks, UPDATE_SENDING, 2000},
      {"write command", silentWrite, UPDATE_WRITE_SENT, 20000},
      {"writing", stalledWriting, UPDATE_WRITING, 0},
  };
  for (const Case& c : cases) {
    m_rows.clear();
    m_received.clear();
    m_scripts[ID_A] = c.script;
    Prepare({ID_A}, 5000);
    m_model->Update();
    Serve();
    EXPECT_EQ(Task(ID_A).nState, c.nState) << c.pszName;
    const ReceivedImage before = m_received[ID_A];
    uint64_t uWaited_ms = 0;
    // Time advances one virtual second per step, bounded at 200 s, with the cameras kept present
    // so that only the missing answers can end the task.
    while (Task(ID_A).nState != UPDATE_IDLE && uWaited_ms < 200000) {
      m_loop.Advance(1000);
      uWaited_ms += 1000;
      KeepPresent();
      Serve(5);  // loopback delivers at once
    }
    EXPECT_GT(uWaited_ms, 180000u) << c.pszName;
    // The task must give up after 180 s without progress and no later than one step plus the
    // longest resend period, 20 s.
    EXPECT_LE(uWaited_ms, 181000u + 20000u) << c.pszName;
    EXPECT_EQ(Rows(ID_A).back(), "Alpha (Camera doesn't response)") << c.pszName;
    const ReceivedImage& after = m_received[ID_A];
    const int nResends = (after.nRequests - before.nRequests) + (after.nBlockSends - before.nBlockSends) +
                         (after.nWrites - before.nWrites);
    // Resends in the waiting state should number about 180 s divided by its period, e.g. 90 for
    // blocks every 2 s and 9 for the write command every 20 s; while writing nothing is resent.
    if (c.uRetry_ms != 0)
      EXPECT_NEAR(nResends, int(180000 / c.uRetry_ms), 2) << c.pszName;
    else
      EXPECT_EQ(nResends, 0) << c.pszName;
  }
}

TEST_F(FirmwareUpdateTest, CamerasUpdateInParallelAndAFinishedOneIsNotSentAgain) {
  // Status 1 makes SER-B reject the image, so it gets no blocks and stays unfinished.
  m_scripts[ID_B].requestStatus = 1;
  Manager().SelectDevice(ID_A, SINGLE, PT_REALTIME);
  Prepare({ID_B, ID_C}, 4 * 1024);
  ASSERT_EQ(m_model->ToUpdate().size(), 3u);  // A preselected
  m_model->Update();
  Serve();
  EXPECT_EQ(m_received[ID_A].Joined(), m_image);
  EXPECT_EQ(m_received[ID_C].Joined(), m_image);
  EXPECT_TRUE(m_received[ID_B].blocks.empty());
  EXPECT_EQ(Rows(ID_B).back(), "SER-B (Not a valid image file)");
  EXPECT_TRUE(Task(ID_A).bSucceeded && Task(ID_C).bSucceeded);
  EXPECT_EQ(Manager().GetSelectedDevice(), nullptr);  // the updated camera's selection ends

  // Again: only the camera that did not finish is asked.
  m_received.clear();
  m_model->Update();
  Serve();
  // Counted before any operator[] adds entries: A and C, already finished, received nothing.
  EXPECT_EQ(m_received.count(ID_A) + m_received.count(ID_C), 0u);
  EXPECT_EQ(m_received[ID_B].nRequests, 1);

  m_model->MoveAllBack();
  EXPECT_EQ(Row(Task(ID_A)), "Alpha (Finished)");
  EXPECT_EQ(Row(Task(ID_B)), "SER-B (V2.0)");
}

TEST_F(FirmwareUpdateTest, AMissingImageFailsEveryTaskWithoutSending) {
  Prepare({ID_A, ID_C}, 100);
  // Replacing the path after Prepare leaves the tasks in place but makes the image unreadable.
  m_model->SetImagePath(m_dir.Path("missing.img"));
  EXPECT_EQ(m_model->ImageVersion(), "");
  m_model->Update();
  EXPECT_EQ(Serve(), 0);
  EXPECT_EQ(Rows(ID_A).back(), "Alpha (Failed to open file)");
  EXPECT_EQ(Rows(ID_C).back(), "Gamma (Failed to open file)");
  EXPECT_TRUE(m_model->IsIdle());
}

TEST_F(FirmwareUpdateTest, ShortOrForeignAnswersChangeNothing) {
  Prepare({ID_A}, 3000);
  m_scripts[ID_A].requestStatus.reset();
  m_model->Update();
  Serve();
  const Bytes serialA = Wire().Text("SER-A", 20).b;
  // Each of these four answers is dropped before it changes the task: a 19-byte serial is too
  // short, a block acknowledgement and a write report come before the request was answered, and
  // SER-X is not in the update list.
  Answer(0xb6, Wire().Text("SER-A", 19).b);                 // too short
  Answer(0xb7, Wire().Raw(serialA).U32(0).b);               // wrong state
  Answer(0xb8, Wire().Raw(serialA).U8s({3, 1, 100, 0}).b);  // wrong state
  Answer(0xb6, Wire().Text("SER-X", 20).U8(0).b);           // not in the list
  EXPECT_EQ(Task(ID_A).nState, UPDATE_REQUEST_SENT);
  EXPECT_FALSE(Task(ID_A).bFinished);
  // The request's answer with status 0 is accepted even after the ignored ones.
  Answer(0xb6, Wire().Raw(serialA).U8(0).b);
  EXPECT_EQ(Task(ID_A).nState, UPDATE_SENDING);
}
