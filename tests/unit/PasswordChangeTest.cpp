// A password change as the camera sees it: one change request carrying the old and the new password,
// and the new password stored (with the proof renewed from it) only when the camera answers that it
// took it; a refusal, another camera's answer or silence leave the stored password as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "DeviceManagerTestSupport.h"
#include "device/PasswordChange.h"
#include "protocol/CmdSystem.h"

namespace dmtest {
namespace {
// OTHER_ID is the next id after CAMERA_ID; an answer carrying it must leave the change waiting.
constexpr uint32_t CAMERA_ID = 0x0C0D0E0F;
constexpr uint32_t OTHER_ID = 0x0C0D0E10;
// Command codes found in byte 1 of a datagram: the request the camera receives and the answer it
// sends back.
constexpr uint8_t CODE_CHANGE_PASSWORD = 0x06;
constexpr uint8_t CODE_PASSWORD_RESULT = 0x86;

std::array<uint8_t, PASSWORD_BYTES> Field(const char* szPassword) {
  std::array<uint8_t, PASSWORD_BYTES> field{};
  std::memcpy(field.data(), szPassword, std::strlen(szPassword));
  return field;
}

// Works on a copy of the device's password info, so the device keeps its stored password and
// proof.
std::vector<uint8_t> ProofFor(const DeviceInfo& device, const char* szPassword) {
  PasswordInfo info = device.stPasswordInfo;
  const auto field = Field(szPassword);
  std::copy(field.begin(), field.end(), info.pszInputPassword);
  info.ComputeEncryptedID();
  return {info.pbEncryptedID, info.pbEncryptedID + PASSWORD_BYTES};
}
}  // namespace

class PasswordChangeTest : public DeviceManagerTest {};

TEST_F(PasswordChangeTest, NewPasswordIsStoredOnlyWhenTheCameraTookIt) {
  Start();
  ASSERT_TRUE(DiscoverOverNetwork(CAMERA_ID, "Gate"));
  DeviceInfo* pDevice = Manager().GetDevice(CAMERA_ID, CAMERA_MASK_TOP_LEVEL);
  ASSERT_NE(pDevice, nullptr);
  pDevice->stPasswordInfo.ulSequenceId[0] = 0x11223344;  // a challenge, so the proof depends on the password

  using Outcome = CPasswordChange::Outcome;
  struct Case {
    const char* szName;
    std::optional<uint32_t> answerFrom;  // the camera id of the answer; none: silence
    uint32_t dwResult;
    Outcome enOutcome;
  };
  const Case cases[] = {
      {"accepted", CAMERA_ID, 0, Outcome::Accepted},
      {"refused", CAMERA_ID, 1, Outcome::Refused},
      {"answer of another camera", OTHER_ID, 0, Outcome::NoAnswer},
      {"no answer", std::nullopt, 0, Outcome::NoAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    const auto oldPassword = Field("old-pass");
    const auto newPassword = Field("new-pass");
    // Each case starts from the old password and its proof, so one case's outcome cannot leak into
    // the next.
    std::copy(oldPassword.begin(), oldPassword.end(), pDevice->stPasswordInfo.pszInputPassword);
    pDevice->stPasswordInfo.ComputeEncryptedID();
    const std::vector<uint8_t> oldProof = ProofFor(*pDevice, "old-pass");
    // Let pending traffic settle, then read and drop the requests sent so far, so the count below
    // sees only the change request.
    m_loop.RunUntil([] { return false; }, 50);
    CameraRequests();

    std::vector<Outcome> reported;
    CPasswordChange change(m_loop, m_engCmd, Manager(),
                           [&](Outcome enOutcome) { reported.push_back(enOutcome); });
    ASSERT_EQ(change.Start(*pDevice, oldPassword, newPassword), Outcome::Waiting);
    m_loop.RunUntil([] { return false; }, 100);
    std::vector<std::string> changes;
    // Byte 1 holds the command code; the body follows the fixed-size header.
    for (const std::string& d : CameraRequests())
      if (static_cast<uint8_t>(d[1]) == CODE_CHANGE_PASSWORD)
        changes.push_back(d.substr(COMMAND_HEADER_SIZE));
    const CmdBody expectedBody = BuildPasswordChangeBody(oldPassword, newPassword);  // enciphered
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::string(expectedBody.begin(), expectedBody.end()));

    if (c.answerFrom) {
      // The result goes out big-endian: dwResult 1 becomes 00 00 00 01; 0 stands for accepted and
      // 1 for refused.
      const std::vector<uint8_t> body = {uint8_t(c.dwResult >> 24), uint8_t(c.dwResult >> 16),
                                         uint8_t(c.dwResult >> 8), uint8_t(c.dwResult)};
      m_camera.Send(Datagram(CODE_PASSWORD_RESULT, *c.answerFrom, body), LOCAL_IP,
                    CEngCmd::PLAIN_UNICAST_PORT);
      m_loop.RunUntil([&] { return change.GetOutcome() != Outcome::Waiting; }, 1000);
    }
    // Silence and the other camera's answer both leave the change waiting, so virtual time jumps
    // by the answer timeout to make it give up.
    if (change.GetOutcome() == Outcome::Waiting) {
      m_loop.Advance(CPasswordChange::ANSWER_TIMEOUT_MS);
      m_loop.RunUntil([&] { return change.GetOutcome() != Outcome::Waiting; }, 1000);
    }
    EXPECT_EQ(change.GetOutcome(), c.enOutcome);
    // The callback fires exactly once, with the final outcome, and not for the Waiting state.
    EXPECT_EQ(reported, std::vector<Outcome>{c.enOutcome});
    const bool bTaken = c.enOutcome == Outcome::Accepted;
    // Field copies up to the first zero byte, giving a zero-padded array to compare.
    const auto stored = Field(reinterpret_cast<const char*>(pDevice->stPasswordInfo.pszInputPassword));
    EXPECT_EQ(stored, bTaken ? newPassword : oldPassword);
    // When accepted, the proof is recomputed from the new password against the same challenge;
    // otherwise it is byte for byte the old one.
    EXPECT_EQ(std::vector<uint8_t>(pDevice->stPasswordInfo.pbEncryptedID,
                                   pDevice->stPasswordInfo.pbEncryptedID + PASSWORD_BYTES),
              bTaken ? ProofFor(*pDevice, "new-pass") : oldProof);
  }
}
}  // namespace dmtest
