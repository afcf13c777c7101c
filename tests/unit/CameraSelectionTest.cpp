// Selecting a camera with a password: the test runs against the camera's own record, or its
// recorder's for a channel; a passing password is stored and the camera then needs none.
#include <algorithm>
#include <cstring>
#include <vector>

#include "DeviceManagerTestSupport.h"
#include "device/CameraSelection.h"

using namespace dmtest;

namespace {
constexpr uint32_t LOCKED_ID = 0x01;
constexpr uint32_t OPEN_ID = 0x02;
constexpr uint32_t RECORDER_ID = 0x50;
constexpr uint32_t CHANNEL_ID = 0x51;
constexpr uint32_t LATE_CHANNEL_ID = 0x52;
constexpr char kCameraSecret[] = "s3cret";
constexpr char kRecorderSecret[] = "r3corder";

// Gives the record a verifier made from the password, as a camera does.
CameraItem Locked(CameraItem item, const char* szPassword) {
  item.ulSequenceId[0] = 0x11223344;
  item.ulSequenceId[1] = 0x55667788;
  uint8_t password[PASSWORD_BYTES] = {};
  std::memcpy(password, szPassword, std::strlen(szPassword));
  ComputePasswordProof(reinterpret_cast<const uint8_t*>(item.ulSequenceId), password, false,
                       item.pszEncryptedSourceId);
  return CameraItem(item);
}

// The proof a camera with this record's challenge expects for the password.
std::vector<uint8_t> ExpectedProof(const DeviceInfo& device, const char* szPassword) {
  PasswordInfo info = device.stPasswordInfo;
  std::fill_n(info.pszInputPassword, PASSWORD_BYTES, uint8_t{0});
  std::memcpy(info.pszInputPassword, szPassword, std::strlen(szPassword));
  info.ComputeEncryptedID();
  return {info.pbEncryptedID, info.pbEncryptedID + PASSWORD_BYTES};
}

std::vector<uint8_t> ProofOf(const DeviceInfo& device) {
  return {device.stPasswordInfo.pbEncryptedID, device.stPasswordInfo.pbEncryptedID + PASSWORD_BYTES};
}
}  // namespace

class CameraSelectionTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    m_pLocked = Discover(Locked(Camera(LOCKED_ID, u"Gate", "LOCKED-01", Now()), kCameraSecret));
    m_pOpen = Discover(Camera(OPEN_ID, u"Yard", "OPEN-01", Now()));
    Discover(Locked(Recorder(RECORDER_ID, {CHANNEL_ID}, Now()), kRecorderSecret));
    m_pChannel = Manager().GetDevice(CHANNEL_ID, CHILD);
    ASSERT_NE(m_pLocked, nullptr);
    ASSERT_NE(m_pOpen, nullptr);
    ASSERT_NE(m_pChannel, nullptr);
  }
  DeviceInfo* m_pLocked = nullptr;
  DeviceInfo* m_pOpen = nullptr;
  DeviceInfo* m_pChannel = nullptr;
};

TEST_F(CameraSelectionTest, PasswordIsAskedOnlyUntilOneThatPassesIsStored) {
  EXPECT_FALSE(NeedsPassword(Manager(), *m_pOpen));
  EXPECT_TRUE(TryPassword(Manager(), *m_pOpen, "anything"));  // no verifier: every password passes

  struct Case {
    const char* szName;
    DeviceInfo* pDevice;
    const char* szSecret;
  };
  for (const Case& c :
       {Case{"camera", m_pLocked, kCameraSecret}, Case{"recorder channel", m_pChannel, kRecorderSecret}}) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(&PasswordSource(Manager(), *c.pDevice),
              c.pDevice == m_pChannel ? Manager().GetDevice(RECORDER_ID, PARENT) : c.pDevice);
    EXPECT_TRUE(NeedsPassword(Manager(), *c.pDevice));
    EXPECT_FALSE(TryPassword(Manager(), *c.pDevice, "wrong"));
    EXPECT_FALSE(
        TryPassword(Manager(), *c.pDevice, c.pDevice == m_pChannel ? kCameraSecret : kRecorderSecret));
    EXPECT_FALSE(TryPassword(Manager(), *c.pDevice, "s3cret-and-more-than-16"));  // never cut to fit
    EXPECT_TRUE(NeedsPassword(Manager(), *c.pDevice));
    EXPECT_TRUE(TryPassword(Manager(), *c.pDevice, c.szSecret));
    EXPECT_FALSE(NeedsPassword(Manager(), *c.pDevice));
  }
}

TEST_F(CameraSelectionTest, SelectingEndsTheCurrentSelectionFirst) {
  SelectCamera(Manager(), *m_pOpen, PT_REALTIME);
  ASSERT_EQ(Manager().GetSelectedDevice(), m_pOpen);
  SelectCamera(Manager(), *m_pLocked, PT_REALTIME);
  EXPECT_EQ(Manager().GetSelectedDevice(), m_pLocked);
  EXPECT_EQ(Manager().GetSelectedPlayType(), PT_REALTIME);
}

// The media requests of a channel carry the proof of its recorder's password, also for a channel
// the recorder announced after the password was stored; forgetting the password wipes them.
TEST_F(CameraSelectionTest, ChannelProofIsRenewedFromItsRecorderPassword) {
  ASSERT_TRUE(TryPassword(Manager(), *m_pChannel, kRecorderSecret));
  Discover(Locked(Recorder(RECORDER_ID, {CHANNEL_ID, LATE_CHANNEL_ID}, Now()), kRecorderSecret));
  DeviceInfo* pLate = Manager().GetDevice(LATE_CHANNEL_ID, CHILD);
  ASSERT_NE(pLate, nullptr);
  for (DeviceInfo* pChannel : {m_pChannel, pLate}) {
    for (uint32_t enPlayType : {PT_REALTIME, PT_SD_CARD_PLAYBACK}) {
      SCOPED_TRACE(testing::Message() << "channel " << pChannel->dwDVIPID << ", play type " << enPlayType);
      std::fill_n(pChannel->stPasswordInfo.pbEncryptedID, PASSWORD_BYTES, uint8_t{0});
      EXPECT_FALSE(NeedsPassword(Manager(), *pChannel));
      SelectCamera(Manager(), *pChannel, enPlayType);
      EXPECT_EQ(ProofOf(*pChannel), ExpectedProof(*pChannel, kRecorderSecret));
      EXPECT_NE(ProofOf(*pChannel), ExpectedProof(*pChannel, ""));
      Manager().CancelSelectDevice();
    }
  }
  // The record-time request that opens a download carries the proof too.
  std::fill_n(pLate->stPasswordInfo.pbEncryptedID, PASSWORD_BYTES, uint8_t{0});
  Manager().GetRecordInfo(pLate);
  EXPECT_EQ(ProofOf(*pLate), ExpectedProof(*pLate, kRecorderSecret));

  ClearStoredPassword(Manager(), *m_pChannel);
  EXPECT_TRUE(NeedsPassword(Manager(), *pLate));
  EXPECT_EQ(ProofOf(*m_pChannel), std::vector<uint8_t>(PASSWORD_BYTES, 0));
  EXPECT_EQ(ProofOf(*pLate), std::vector<uint8_t>(PASSWORD_BYTES, 0));
}
