/*
 * Unit tests for copying a discovered camera item into a device record, and for the small
 * DeviceInfo helpers. The Camera and Recorder helpers build CameraItem values with distinct
 * challenge and verifier numbers, so a test can tell whose values a record ended up with.
 * DeviceTree owns the records and gives CopyItemToDevice a finder lambda that counts its lookups.
 * The tests check which fields a repeated copy overwrites and which it keeps, how channels take
 * their recorder's challenge, what the copy logs, and that a child item without a parent throws
 * CMyExceptionExit. They also check the clearing, clamping, truncation and kilobyte-counting rules
 * of the flag, volume, version and download helpers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "device/DeviceInfo.h"
#include "log/Exceptions.h"

namespace {

// Both sequence ids come from one number and every verifier byte is byVerifier, so each value can
// be told apart: Camera(7, 0x11223344, 0x5A) gives ids 0x11223344 and 0x11223345 and a verifier of
// all 0x5A bytes.
CameraItem Camera(uint32_t dwDVIPID, uint32_t ulChallenge, uint8_t byVerifier) {
  CameraItem item;
  item.dwDVIPID = dwDVIPID;
  item.ulSequenceId[0] = ulChallenge;
  item.ulSequenceId[1] = ulChallenge + 1;
  std::memset(item.pszEncryptedSourceId, byVerifier, sizeof item.pszEncryptedSourceId);
  return item;
}

// A recorder with its channels, linked as the online engine's camera list links them.
CameraItem Recorder(uint32_t dwDVIPID, const std::vector<uint32_t>& childIds) {
  CameraItem recorder = Camera(dwDVIPID, 0x1000, 0xAA);
  for (uint32_t dwChild : childIds) {
    // The recorder uses challenge 0x1000 and verifier 0xAA, while the channel gets 0x2000 plus its
    // id and 0xBB, so any channel value that reads 0x1000 or 0xAA came from the recorder.
    CameraItem child = Camera(dwChild, 0x2000 + dwChild, 0xBB);  // own challenge, must not be used
    // A child count of -1 is what marks an item as a channel; the orphan test below uses the same
    // marker without a parent.
    child.nChildCount = -1;
    recorder.children.push_back(child);
  }
  recorder.nChildCount = static_cast<int32_t>(childIds.size());
  return CameraItem(recorder);  // the copy links the children to their parent
}

// The device manager's lookup: top-level records, then each one's children.
class DeviceTree {
 public:
  // Each record is held through a unique_ptr, so references returned by earlier Add calls stay
  // valid when the vector grows.
  DeviceInfo& Add() { return *m_devices.emplace_back(std::make_unique<DeviceInfo>()); }
  DeviceFinder Finder() {
    // The lambda captures this, so the finder must not outlive the tree. Each call counts one
    // lookup and searches every top-level record and then its direct children. A record matches
    // only if its id is equal and its type bit is in dwMask. The first match is returned, or
    // nullptr if there is none.
    return [this](uint32_t dwDVIPID, uint32_t dwMask) -> DeviceInfo* {
      ++m_nLookups;
      for (auto& pDevice : m_devices) {
        if (pDevice->dwDVIPID == dwDVIPID && (dwMask & pDevice->enCameraType)) return pDevice.get();
        for (auto& pChild : pDevice->vecChild) {
          if (pChild->dwDVIPID == dwDVIPID && (dwMask & pChild->enCameraType)) return pChild.get();
        }
      }
      return nullptr;
    };
  }
  // Public so a test can assert how often the copy consulted the finder.
  int m_nLookups = 0;

 private:
  std::vector<std::unique_ptr<DeviceInfo>> m_devices;
};

// Keeps vecChild order, so comparisons check both which channels exist and their order.
std::vector<uint32_t> ChildIds(const DeviceInfo& device) {
  std::vector<uint32_t> ids;
  for (const auto& pChild : device.vecChild) ids.push_back(pChild->dwDVIPID);
  return ids;
}

TEST(DeviceInfoTest, SingleCameraCopyTakesKindFlagsAndChallenge) {
  DeviceTree tree;
  DeviceInfo& device = tree.Add();
  CameraItem item = Camera(7, 0x11223344, 0x5A);
  item.bHasWifi = 1;
  item.bHas3G = 0;
  // Any nonzero value is expected to be stored as 1: this 9 is read back as 1 below.
  item.bFrameRangeSupport = 9;
  item.bEncryptVersion = 1;
  item.szName = u"garden";

  CopyItemToDevice(device, item, tree.Finder());

  EXPECT_EQ(device.enCameraType, SINGLE);
  EXPECT_EQ(device.dwDVIPID, 7u);
  EXPECT_EQ(device.szName, u"garden");
  EXPECT_EQ(device.stQueryDone.bHasWifi, 1);
  EXPECT_EQ(device.stQueryDone.bHas3G, 0);
  EXPECT_EQ(device.stQueryDone.bFrameRangeSupport, 1);
  EXPECT_EQ(device.stPasswordInfo.bEncryptVersion, 1);
  EXPECT_EQ(device.stPasswordInfo.ulSequenceId[0], 0x11223344u);
  EXPECT_EQ(device.stPasswordInfo.ulSequenceId[1], 0x11223345u);
  EXPECT_EQ(0, std::memcmp(device.stPasswordInfo.pszEncryptedSourceId, item.pszEncryptedSourceId, 16));
  EXPECT_TRUE(device.vecChild.empty());
  // A single camera's copy must never ask the finder.
  EXPECT_EQ(tree.m_nLookups, 0);
}

// The copy's dumps at level 4 name the camera but not its password challenge or verifier.
TEST(DeviceInfoTest, CopyDumpsLeaveOutTheChallengeAndVerifier) {
  DeviceTree tree;
  DeviceInfo& device = tree.Add();
  CLogCapture log(5);
  CopyItemToDevice(device, Camera(7, 0x11223344, 0x5A), tree.Finder());
  EXPECT_TRUE(log.Contains("DeviceInfo::PrintInfo: id:7, HasPassword():1"));
  // Neither sequence id may appear as decimal text in the captured log.
  EXPECT_FALSE(log.Contains(std::to_string(0x11223344)));
  EXPECT_FALSE(log.Contains(std::to_string(0x11223345)));
  // Two verifier bytes as hex text must not appear either.
  EXPECT_FALSE(log.Contains("5A5A"));
}

// A new answer overwrites the discovery part and the challenge, never what was stored since.
TEST(DeviceInfoTest, RepeatedCopyKeepsStoredAnswersAndPassword) {
  DeviceTree tree;
  DeviceInfo& device = tree.Add();
  // The first copy uses challenge 0x100 and verifier 0x01; the lines after it store a version, a
  // query flag, a typed password byte and an encrypted-id byte, as later answers would.
  CopyItemToDevice(device, Camera(7, 0x100, 0x01), tree.Finder());
  device.SetVersion("1.2.3", 5);
  device.stQueryDone.bCmdGetVersion = 1;
  device.stPasswordInfo.pszInputPassword[0] = 'p';
  device.stPasswordInfo.pbEncryptedID[0] = 0x77;

  CopyItemToDevice(device, Camera(7, 0x200, 0x02), tree.Finder());

  EXPECT_EQ(device.stPasswordInfo.ulSequenceId[0], 0x200u);
  // Index 15 is the last of the 16 verifier bytes compared at the start of the file, so the whole
  // verifier was replaced.
  EXPECT_EQ(device.stPasswordInfo.pszEncryptedSourceId[15], 0x02);
  EXPECT_EQ(device.stPasswordInfo.pszInputPassword[0], 'p');
  EXPECT_EQ(device.stPasswordInfo.pbEncryptedID[0], 0x77);
  EXPECT_STREQ(device.szVersion, "1.2.3");
  EXPECT_EQ(device.stQueryDone.bCmdGetVersion, 1);
}

TEST(DeviceInfoTest, GrowingRecorderAppendsNewChannelsAndKeepsTheOld) {
  DeviceTree tree;
  DeviceInfo& recorder = tree.Add();
  {
    // The capture lives only in this block, so only the first copy's log is inspected.
    CLogCapture log(4);
    CopyItemToDevice(recorder, Recorder(50, {51, 52}), tree.Finder());
    const std::string szLog = log.Text();
    EXPECT_NE(szLog.find("CDeviceManager::CopyItemToDevice: new ChildDevice"), std::string::npos);
  }
  ASSERT_EQ(ChildIds(recorder), (std::vector<uint32_t>{51, 52}));
  DeviceInfo* pFirst = recorder.vecChild[0].get();
  // This value marks the first channel, so the test can prove it survives the next copy.
  pFirst->stMicrophoneInfo.bVolSpeaker = 42;  // an answer stored for the channel

  CopyItemToDevice(recorder, Recorder(50, {51, 52, 53}), tree.Finder());

  EXPECT_EQ(recorder.enCameraType, PARENT);
  ASSERT_EQ(ChildIds(recorder), (std::vector<uint32_t>{51, 52, 53}));
  // The same address shows channel 51 was kept rather than rebuilt, while 53 was appended after
  // it.
  EXPECT_EQ(recorder.vecChild[0].get(), pFirst);
  EXPECT_EQ(pFirst->stMicrophoneInfo.bVolSpeaker, 42);
  for (const auto& pChild : recorder.vecChild) {
    SCOPED_TRACE(pChild->dwDVIPID);
    EXPECT_EQ(pChild->enCameraType, CHILD);
    EXPECT_EQ(pChild->nChildCount, -1);
    // The channel proves the password with its recorder's challenge and verifier.
    EXPECT_EQ(pChild->stPasswordInfo.ulSequenceId[0], 0x1000u);
    EXPECT_EQ(pChild->stPasswordInfo.ulSequenceId[1], 0x1001u);
    EXPECT_EQ(pChild->stPasswordInfo.pszEncryptedSourceId[0], 0xAA);
    EXPECT_EQ(pChild->ulSequenceId[0], 0x2000u + pChild->dwDVIPID);  // its own stays in the item part
  }
}

TEST(DeviceInfoTest, ChildRecordWithoutParentIsAnAssertion) {
  DeviceTree tree;
  CameraItem orphan = Camera(9, 1, 1);
  orphan.nChildCount = -1;
  CLogCapture log(0);
  // An item marked as a child that reaches the copy with no parent must end in CMyExceptionExit.
  EXPECT_THROW(CopyItemToDevice(tree.Add(), orphan, tree.Finder()), CMyExceptionExit);
}

TEST(DeviceInfoTest, QueryDoneClearingVariants) {
  DeviceInfo device;
  // Sets every byte of the flag struct to 1 and the pass count to 3, and also sets two fields next
  // to the flags, so the tests can show what each clearing call leaves.
  auto fill = [&device] {
    std::memset(static_cast<void*>(&device.stQueryDone), 1, sizeof device.stQueryDone);
    device.stQueryDone.uPassCount = 3;
    device.bIsExist = 1;
    device.bReScanWifi = 1;
  };

  fill();
  device.ClearQueryDone();
  // A value-initialised QueryDoneFlags is the all-zero reference for the byte comparison.
  const QueryDoneFlags cleared{};
  EXPECT_EQ(0, std::memcmp(&device.stQueryDone, &cleared, sizeof cleared));

  fill();
  // After a refill, only bCmdGetSensorCap may remain set.
  device.ClearQueryDoneExceptSensorCap();
  QueryDoneFlags sensorCapOnly{};
  sensorCapOnly.bCmdGetSensorCap = 1;
  EXPECT_EQ(0, std::memcmp(&device.stQueryDone, &sensorCapOnly, sizeof sensorCapOnly));

  // The neighbours of the flags are not part of them.
  EXPECT_EQ(device.bIsExist, 1);
  EXPECT_EQ(device.bReScanWifi, 1);
}

TEST(DeviceInfoTest, MicrophoneVolumeAbove100IsStoredAs100) {
  const struct {
    uint8_t byReported;
    uint8_t byStored;
  } cases[] = {{0, 0}, {99, 99}, {100, 100}, {101, 100}, {127, 100}, {150, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byReported);
    VolumeReport report;
    report.dwDVIPID = 12;
    report.bMicrophoneType = 3;
    report.bVolMicrophone = c.byReported;
    report.bVolSpeaker = 120;  // only the microphone volume is limited
    report.bMicEnable = 1;
    MicrophoneInfo info;
    info.Store(report);
    EXPECT_EQ(info.bVolMicrophone, c.byStored);
    EXPECT_EQ(info.bVolSpeaker, 120);
    EXPECT_EQ(info.dwDVIPID, 12u);
    EXPECT_EQ(info.bMicrophoneType, 3);
    EXPECT_EQ(info.bMicEnable, 1u);
    // The report never sets the speaker-enable field, so Store must leave it 0.
    EXPECT_EQ(info.bSpkEnable, 0u);
  }
}

TEST(DeviceInfoTest, VersionTextIsCutTo15Characters) {
  DeviceInfo device;
  const char szLong[] = "V2.10.33-build.4567";
  // The text is 19 characters long; only the first 15, "V2.10.33-build.", are kept.
  device.SetVersion(szLong, sizeof szLong - 1);
  EXPECT_STREQ(device.szVersion, "V2.10.33-build.");
  const char szField[16] = {'1', '.', '0'};  // NUL-padded wire field
  // The full 16-byte length is passed, but the stored text stops at the first NUL, giving "1.0".
  device.SetVersion(szField, sizeof szField);
  EXPECT_STREQ(device.szVersion, "1.0");
}

TEST(DeviceInfoTest, ReceivedAmountCarriesBytesBelowAKilobyte) {
  DownloadRecord record;
  // 1000+1000+48+3000 = 5048 bytes, which is 4 whole kilobytes (4096) with 952 bytes carried over.
  for (uint32_t ulLen : {1000u, 1000u, 48u, 3000u}) record.AddReceiveData(ulLen);
  EXPECT_EQ(record.GetReceiveData(), 4u);  // 5048 bytes
  // 952 + 72 = 1024 completes the fifth kilobyte, so 5120 bytes read as 5.
  record.AddReceiveData(72);
  EXPECT_EQ(record.GetReceiveData(), 5u);  // exactly 5120
  record.ResetCounters();
  // After the reset no remainder is carried, so 1023 bytes stay below one kilobyte and read as 0.
  record.AddReceiveData(1023);
  EXPECT_EQ(record.GetReceiveData(), 0u);
}

}  // namespace
