#pragma once
// Readers of the viewer reports (code 0x08 from the camera). Each takes the sub-report (class 2:
// from body offset 7) or, for the preset list, the body after its class byte and unused bytes.
#include <cstdint>
#include <optional>

#include "net/Packet.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t VIEWER_CLASS_REPORT = 2;
constexpr uint8_t VIEWER_CLASS_PRESET_LIST = 0x0F;
constexpr size_t VIEWER_REPORT_HEADER = 7;  // class, two unused bytes, sub-command word

// Capability 0x40; dwDVIPID and dwCameraUIType are left to the caller.
CapabilityInfo ReadCapability(CPacket& sub);
VolumeReport ReadVolumeReport(CPacket& sub);
// Video report 0x2000; nCategory is the camera's category (0 forces the video format to 1).
VideoReport ReadVideoReport(CPacket& sub, int nCategory);

// Sensor report 0x100: five words from at most 100 bytes, missing words 0.
struct SensorWords {
  uint32_t dwWord[5];
};
SensorWords ReadSensorWords(CPacket& sub);
// Nothing unless the lowest byte of word 1 is the query mark 0xAE.
std::optional<Sensor9900Report> DecodeSensor9900(const SensorWords& words);
std::optional<Sensor9P031Report> DecodeSensor9P031(const SensorWords& words);

MotionParam ReadMotionParam(CPacket& sub);
// 0x80000001: word 1 (low byte bTimeFormat).
uint32_t ReadTimeFormat(CPacket& sub);
AlarmTime ReadAlarmTime(CPacket& sub);
// 0x80000020: word 0 (low byte bScanning).
uint32_t ReadAutoScan(CPacket& sub);
RtspReport ReadRtspReport(CPacket& sub);
SnapshotServerInfo ReadSnapshotServer(CPacket& sub);
PtzReport ReadPtzReport(CPacket& sub);
// The small page reports: nWords mandatory words.
ViewerWordsReport ReadWords(CPacket& sub, size_t nWords);
// 0x04: word 0, then word 1 when the sub-report has at least 12 bytes.
ViewerWordsReport ReadReport0004(CPacket& sub);
// 0x101: word 0 and the rest as a block.
ViewerWordsReport ReadReport0101(CPacket& sub);
// 0x400: every whole word, at most 64.
ViewerWordsReport ReadReport0400(CPacket& sub);

// Preset list from its header word on: replaces the names of the list; a list cut short changes nothing.
void ReadPresetList(CPacket& body, PresetList& list);
