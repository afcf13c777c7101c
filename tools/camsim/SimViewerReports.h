#pragma once
// Viewer reports (code 0x08 from the camera): class 2 with the sub-command word at offset 3 and the
// sub-report from offset 7, and the class 0x0F preset list. Layouts in docs/protocol/online.md.
#include <array>
#include <cstdint>

#include "SimOnline.h"
#include "SimState.h"

namespace camsim {

constexpr uint8_t kCodeViewer = 0x08;

struct ViewerCommand {
  uint32_t dwSub = 0;
  std::array<uint32_t, 5> P{};
};

SimAnswer CapabilityReport(const CameraSettings& settings);
SimAnswer VolumeReport(const CameraSettings& settings);
SimAnswer SensorReport(const CameraSettings& settings);
SimAnswer PresetList(const CameraSettings& settings);
SimAnswer VideoReport(const ChannelSettings& channel);
SimAnswer MotionReport(const ChannelSettings& channel);
SimAnswer AutoScanReport(const ChannelSettings& channel);
// The reports that repeat the request's operation word.
SimAnswer TimeFormatReport(const ChannelSettings& channel, uint32_t dwOperation);
SimAnswer AlarmTimeReport(const ChannelSettings& channel, uint32_t dwOperation);
SimAnswer RtspReport(const ChannelSettings& channel, uint32_t dwOperation);
SimAnswer SnapshotServerReport(const SnapshotServer& snapshot, uint32_t dwOperation);

}  // namespace camsim
