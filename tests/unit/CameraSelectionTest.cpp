// Selecting a camera with a password: the test runs against the camera's own record, or its
// recorder's for a channel; a passing password is stored and the camera then needs none.
#include <cstring>

#include "DeviceManagerTestSupport.h"
#include "device/CameraSelection.h"

using namespace dmtest;

namespace {
constexpr uint32_t LOCKED_ID = 0x01;
constexpr uint32_t OPEN_ID = 0x02;
constexpr uint32_t RECORDER_ID = 0x50;
constexpr uint32_t CHANNEL_ID = 0x51;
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
