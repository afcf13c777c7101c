#include "SimViewerReports.h"

#include <initializer_list>

#include "Wire.h"

namespace camsim {
namespace {

constexpr uint8_t kClassReport = 2;
constexpr uint8_t kClassPresetList = 0x0F;

constexpr uint32_t kCapabilityReport = 0x00000040;
constexpr uint32_t kSensorReport = 0x00000100;
constexpr uint32_t kVideoReport = 0x00002000;
constexpr uint32_t kMotionReport = 0x01000000;
constexpr uint32_t kVolumeReport = 0x40000000;
constexpr uint32_t kTimeFormatReport = 0x80000001;
constexpr uint32_t kAlarmTimeReport = 0x80000008;
constexpr uint32_t kAutoScanReport = 0x80000020;
constexpr uint32_t kRtspReport = 0x80000080;
constexpr uint32_t kSnapshotServerReport = 0x80000081;

SimAnswer Report(uint32_t dwSub, std::initializer_list<uint32_t> words) {
  CWireWriter w;
  w.WriteU8(kClassReport);
  w.WriteU16(0);  // not used
  w.WriteU32(dwSub);
  for (uint32_t word : words) w.WriteU32(word);
  return {kCodeViewer, std::move(w.Data())};
}

uint32_t Bytes(uint8_t b0, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
  return uint32_t{b0} | uint32_t{b1} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24;
}

}  // namespace

// Capability word: flags in bits 0..18, camera type in bits 19..24, sub-type in bits 24..31 (bit 24
// belongs to both: the two are ORed).
SimAnswer CapabilityReport(const CameraSettings& s) {
  uint32_t word = (s.dwCapabilityFlags & 0x7FFFF) | (s.dwCameraType & 0x3F) << 19 | s.dwCameraSubType << 24;
  return Report(kCapabilityReport, {0, word, 0, 0});
}

SimAnswer VolumeReport(const CameraSettings& s) {
  uint32_t word = uint32_t{s.bySpeakerOn} | uint32_t{s.bySpeakerVolume & 0x7Fu} << 1 |
                  uint32_t{s.byMicOn} << 8 | uint32_t{s.byMicVolume & 0x7Fu} << 9;
  return Report(kVolumeReport, {0, word, s.byMicType});
}

// One report carries the values of both families; W1's low byte is the 0xAE mark.
SimAnswer SensorReport(const CameraSettings& s) {
  return Report(kSensorReport, {0, Bytes(0xAE, s.by9900AB, s.by9900AC, s.by9900AH),
                                Bytes(s.by9900AS, s.bySharpness, s.byFrequency),
                                Bytes(s.byHorizontal, s.byVertical), Bytes(s.bySensorMode, s.byTargetY)});
}

// Header word: kept byte 0, name length L, count n; then the presets 1..n with their names.
SimAnswer PresetList(const CameraSettings& s) {
  CWireWriter w;
  w.WriteU8(kClassPresetList);
  w.WriteU16(0);  // not used
  w.WriteU32(static_cast<uint32_t>(kPresetNameBytes) << 16 | s.uPresetCount);
  for (uint32_t number = 1; number <= s.uPresetCount; ++number) {
    w.WriteU32(number);
    auto it = s.presetNames.find(number);
    w.WriteFixedText(it == s.presetNames.end() ? std::string_view() : it->second, kPresetNameBytes);
  }
  return {kCodeViewer, std::move(w.Data())};
}

// W1: frame rate (bits 0..4 and 27..31), resolution (5..8), bit rate (9..24); W2: video format,
// video standard and rate-control nibbles; W3: frame rate; W5 bit 0 main channel.
SimAnswer VideoReport(const ChannelSettings& c) {
  uint32_t fps = c.byFrameRate & 0x1Fu;
  uint32_t w1 = fps | (c.byResolution & 0x0Fu) << 5 | uint32_t{c.usBitrate} << 9 | fps << 27;
  uint32_t w2 = (c.byVideoFormat & 0x0Fu) | (c.byVideoStandard & 0x0Fu) << 4 | (c.byRateControl & 0x0Fu) << 8;
  return Report(kVideoReport, {0, w1, w2, c.byFrameRate, 0, c.bMainChannel ? 1u : 0u});
}

SimAnswer MotionReport(const ChannelSettings& c) {
  const auto& sens = c.byMotionSensitivity;
  return Report(kMotionReport, {uint32_t{c.byMotionThreshold} << 24, c.dwMotionAreas[0], c.dwMotionAreas[1],
                                c.dwMotionAreas[2], Bytes(sens[0], sens[1], sens[2], c.byMotionFlags)});
}

SimAnswer AutoScanReport(const ChannelSettings& c) { return Report(kAutoScanReport, {c.byScanning}); }

SimAnswer TimeFormatReport(const ChannelSettings& c, uint32_t dwOperation) {
  return Report(kTimeFormatReport, {dwOperation, c.byTimeFormat});
}

SimAnswer AlarmTimeReport(const ChannelSettings& c, uint32_t dwOperation) {
  return Report(kAlarmTimeReport, {dwOperation, c.dwAlarmStart, c.dwAlarmEnd});
}

SimAnswer RtspReport(const ChannelSettings& c, uint32_t dwOperation) {
  return Report(kRtspReport, {dwOperation, c.dwRtspEnable, c.dwRtspMain, c.dwRtspSub, c.dwRtspLast});
}

// Operation, enable byte, mode byte, interval (u16), server address, server port, session mode.
SimAnswer SnapshotServerReport(const SnapshotServer& s, uint32_t dwOperation) {
  uint32_t packed = uint32_t{s.byEnable} << 24 | uint32_t{s.byMode} << 16 | s.usInterval_s;
  return Report(kSnapshotServerReport, {dwOperation, packed, s.dwServer, s.dwPort, s.dwSessionMode});
}

}  // namespace camsim
