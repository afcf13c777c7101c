/*
 * Takes a firmware image from the network and answers each step. Request resets the transfer and
 * sizes the image buffer and the per-block received flags. Block copies each numbered block into
 * place and returns the block number to acknowledge. Write saves the image to a file and builds
 * the timed stage reports. Request must come first: until it accepts a length, Block answers
 * nothing and Write finds the image incomplete. The configured failure mode can alter each of the
 * three answers.
 */
#include "SimFirmware.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SimLog.h"

namespace camsim {
namespace {
constexpr uint8_t kStatusNotImage = 1;
constexpr uint8_t kStatusNoMemory = 2;
constexpr uint8_t kResultFailed = 1;
constexpr uint8_t kResultTransmission = 4;

// Stage, percent of the whole procedure.
struct Step {
  uint8_t byStage;
  uint8_t byPercent;
};
constexpr Step kSteps[] = {{0, 5}, {1, 10}, {2, 20}, {2, 40}, {3, 60}, {3, 80}};
}  // namespace

std::optional<uint8_t> CSimFirmware::Request(uint32_t uLength) {
  if (m_config.enFailure == FirmwareFailure::Silent) return std::nullopt;
  uint8_t byStatus = m_config.byRequestStatus;
  // Only a configured status of 0 is checked against the size limit: for example 0 with a 70 MiB
  // image becomes status 2, while any nonzero status passes through unchanged.
  if (byStatus == 0 && uLength > kMaxImageBytes) byStatus = kStatusNoMemory;
  m_bAccepted = byStatus != kStatusNotImage && byStatus != kStatusNoMemory;
  m_bWrongAckSent = false;
  m_image.assign(m_bAccepted ? uLength : 0, 0);
  // The block count rounds up, so 2500 bytes make (2500 + 1023) / 1024 = 3 blocks, and the last
  // block holds 452 bytes.
  m_received.assign(m_bAccepted ? (uLength + kBlockBytes - 1) / kBlockBytes : 0, false);
  LogVerbose("%s: firmware write request of %u bytes: status %u", m_szLabel.c_str(), uLength, byStatus);
  return byStatus;
}

std::optional<uint32_t> CSimFirmware::Block(uint32_t uBlock, std::span<const uint8_t> data) {
  if (m_config.enFailure == FirmwareFailure::Silent || !m_bAccepted) return std::nullopt;
  // The refusal comes before any copy, so block 0 is never marked received and Write later stops
  // at the check with a transmission error.
  if (m_config.enFailure == FirmwareFailure::Refuse && uBlock == 0) return kRefusalBlock;
  const uint64_t ullOffset = uint64_t{uBlock} * kBlockBytes;
  // A short last block is accepted, but the block must still end inside the image; the offset is
  // 64-bit so it cannot wrap.
  if (uBlock >= m_received.size() || data.empty() || data.size() > kBlockBytes ||
      ullOffset + data.size() > m_image.size()) {
    LogVerbose("%s: firmware block %u of %zu bytes lies outside the image", m_szLabel.c_str(), uBlock,
               data.size());
    return std::nullopt;
  }
  std::copy(data.begin(), data.end(), m_image.begin() + static_cast<ptrdiff_t>(ullOffset));
  m_received[uBlock] = true;
  // The data is still stored; only the first block 1 is acknowledged as 2, and a repeat gets 1
  // because Request alone clears the flag.
  if (m_config.enFailure == FirmwareFailure::WrongAck && uBlock == 1 && !m_bWrongAckSent) {
    m_bWrongAckSent = true;
    return uBlock + 1;
  }
  return uBlock;
}

std::vector<FirmwareReport> CSimFirmware::Write() {
  if (m_config.enFailure == FirmwareFailure::Silent) return {};
  // The image is saved before the checks run, so an incomplete image is still written to the file.
  if (m_bAccepted) KeepImage();
  std::vector<FirmwareReport> reports;
  const auto add = [&](uint8_t byStage, uint8_t byStatus, uint8_t byPercent, uint8_t byResult) {
    reports.push_back(
        {uint32_t(reports.size()) * m_config.uReportStep_ms, {byStage, byStatus, byPercent, byResult}});
  };
  const FirmwareFailure failAt[] = {FirmwareFailure::Stage0, FirmwareFailure::Stage1, FirmwareFailure::Stage2,
                                    FirmwareFailure::Stage3};
  for (const Step& step : kSteps) {
    add(step.byStage, 0, step.byPercent, 0);
    // With the default 50 ms step, a Transmission failure gives reports at 0 ms (0,0,5,0), 50 ms
    // (1,0,10,0) and 100 ms (1,1,10,4).
    if (step.byStage == 1 && (!IsComplete() || m_config.enFailure == FirmwareFailure::Transmission)) {
      add(1, 1, step.byPercent, kResultTransmission);
      return reports;
    }
    // The failure table is indexed by stage, so a StageN failure ends at the first step of that
    // stage, after its progress report.
    if (m_config.enFailure == failAt[step.byStage]) {
      add(step.byStage, 1, step.byPercent, kResultFailed);
      return reports;
    }
  }
  // On success there are seven reports in total, the last one after 6 × step, which is 300 ms by
  // default.
  add(3, 1, 100, 0);
  LogVerbose("%s: firmware image of %zu bytes written", m_szLabel.c_str(), m_image.size());
  return reports;
}

bool CSimFirmware::IsComplete() const {
  return m_bAccepted && std::all_of(m_received.begin(), m_received.end(), [](bool b) { return b; });
}

void CSimFirmware::KeepImage() const {
  if (m_config.szImageFile.empty()) return;
  std::FILE* pFile = std::fopen(m_config.szImageFile.c_str(), "wb");
  const bool bWritten =
      pFile != nullptr && std::fwrite(m_image.data(), 1, m_image.size(), pFile) == m_image.size();
  if (pFile != nullptr && std::fclose(pFile) != 0)
    LogError("%s: cannot close %s", m_szLabel.c_str(), m_config.szImageFile.c_str());
  if (!bWritten)
    LogError("%s: cannot write the firmware image to %s: errno %d", m_szLabel.c_str(),
             m_config.szImageFile.c_str(), errno);
}

}  // namespace camsim
