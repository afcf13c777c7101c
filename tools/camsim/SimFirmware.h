#pragma once
// A camera's side of the firmware transfer: the write request announces the image length, numbered
// 1024-byte blocks fill the image, and the write command makes the camera check it and report the
// stages of writing it (initialising, checking, erasing, writing) until it is finished. The image
// received is kept in a file when one is named. Failures on request (docs/camsim.md).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace camsim {

enum class FirmwareFailure : uint8_t {
  None,
  Refuse,        // acknowledges block 160 instead of block 0
  Silent,        // answers no firmware request
  WrongAck,      // the first acknowledgement of block 1 names block 2
  Transmission,  // the check ends with result 4
  Stage0,        // initialising fails
  Stage1,        // checking fails
  Stage2,        // erasing fails
  Stage3,        // writing fails
};

struct FirmwareConfig {
  uint8_t byRequestStatus = 0;  // answer to the write request: 1 not an image, 2 no memory, others accept
  FirmwareFailure enFailure = FirmwareFailure::None;
  std::string szImageFile;  // where the received image is written at the write command
  uint32_t uReportStep_ms = 50;
};

// One write report: stage, status (1 finished), percent, result (0 success, 4 transmission error).
struct FirmwareReport {
  uint32_t uDelay_ms;  // after the write command
  std::array<uint8_t, 4> bytes;
};

class CSimFirmware {
 public:
  static constexpr size_t kBlockBytes = 1024;
  static constexpr uint32_t kMaxImageBytes = 64u << 20;  // a longer image: no memory
  static constexpr uint32_t kRefusalBlock = 160;

  CSimFirmware(const FirmwareConfig& config, std::string szLabel)
      : m_config(config), m_szLabel(std::move(szLabel)) {}

  // The status byte that answers the write request; none when silent.
  std::optional<uint8_t> Request(uint32_t uLength);
  // The block number acknowledged; none when silent or when no transfer was accepted.
  std::optional<uint32_t> Block(uint32_t uBlock, std::span<const uint8_t> data);
  // The reports after the write command; none when silent.
  std::vector<FirmwareReport> Write();

 private:
  bool IsComplete() const;
  void KeepImage() const;

  FirmwareConfig m_config;
  std::string m_szLabel;
  bool m_bAccepted = false;
  bool m_bWrongAckSent = false;
  std::vector<uint8_t> m_image;
  std::vector<bool> m_received;  // per block
};

}  // namespace camsim
