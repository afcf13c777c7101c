/*
 * Builds the bodies of viewer sub-commands and packs their parameter words. Most functions are
 * thin wrappers that pass a sub-command and up to five 32-bit words to BuildViewerCommand. The
 * work lies in packing bit fields: RTSP stream words, snapshot-server bytes, BCD clock words,
 * motion areas and flags, and PTZ data split into words. Query variants send an operation code or
 * no parameters at all.
 */
#include "protocol/CmdViewer.h"

#include <algorithm>

#include "net/Packet.h"

namespace {
constexpr uint32_t CAPABILITY_QUERY_KIND = 3;
constexpr uint32_t MOTION_QUERY = 3;
constexpr uint32_t MOTION_SET = 2;
constexpr uint32_t TIME_FORMAT_QUERY = 0;
constexpr uint32_t TIME_FORMAT_SET = 2;
constexpr uint32_t AUDIO_CHANNEL_KEY = 0x167;
constexpr uint8_t REBOOT_ITEM = 1;
constexpr uint32_t MAX_STREAM_RESOLUTION = 9;
constexpr uint32_t MAX_STREAM_FORMAT = 7;

// Two BCD digits of n: 45 becomes 0x45; hundreds are dropped, so 123 becomes 0x23.
uint8_t Bcd(unsigned n) { return static_cast<uint8_t>(((n / 10) % 10) << 4 | (n % 10)); }
uint32_t Bit(bool b, unsigned n) { return b ? (1u << n) : 0u; }
}  // namespace

uint32_t PackRtspStreamWord(bool bRateFlag, uint32_t dwResolution, uint32_t dwVideoFormat,
                            uint32_t dwFrameRate, uint32_t dwBitrate) {
  // Resolution and format are clamped to their maxima while frame rate and bit rate are masked: a
  // resolution of 12 goes out as 9, a frame rate of 130 as 2.
  return Bit(bRateFlag, 1) | (std::min(dwResolution, MAX_STREAM_RESOLUTION) << 2) |
         (std::min(dwVideoFormat, MAX_STREAM_FORMAT) << 6) | ((dwFrameRate & 0x7F) << 9) |
         ((dwBitrate & 0xFFFF) << 16);
}

SnapshotServerPacking PackSnapshotServer(const SnapshotServerInfo& info) {
  SnapshotServerPacking packed{};
  // byEnable holds the enable in bit 0, the picture resolution in bits 1-2, zero in bit 3 and the
  // picture count in bits 4-7; byMode holds the six send switches in bits 0-5.
  packed.byEnable =
      static_cast<uint8_t>(Bit(info.bEnableSnapshotServer != 0, 0) | ((info.ucPicResolution & 3u) << 1) |
                           ((info.ucPicCount & 0x0Fu) << 4));
  packed.byMode = static_cast<uint8_t>(Bit(info.bSendInTimer != 0, 0) | Bit(info.b485Send != 0, 1) |
                                       Bit(info.bRegion1Send != 0, 2) | Bit(info.bRegion2Send != 0, 3) |
                                       Bit(info.bRegion3Send != 0, 4) | Bit(info.bRegionDISend != 0, 5));
  packed.usParameter = info.usTimeInterval;
  return packed;
}

uint32_t BcdTimeWord(const ClockTime& t) {
  // 13:45:09 gives 0x134509.
  return uint32_t{Bcd(t.nSecond)} | uint32_t{Bcd(t.nMinute)} << 8 | uint32_t{Bcd(t.nHour)} << 16;
}

uint32_t BcdDateWord(const ClockTime& t) {
  return uint32_t{Bcd(t.nDay)} | uint32_t{Bcd(t.nMonth)} << 8 | uint32_t{Bcd(t.nYear - 2000)} << 16;
}

ViewerCommandBody ViewerImageParam(uint8_t byParameter, uint8_t byValue) {
  return BuildViewerCommand(VIEWER_IMAGE_PARAM, byParameter, byValue);
}

ViewerCommandBody ViewerPtzCommand(uint32_t dwCommand, std::span<const uint8_t> data) {
  uint8_t padded[PTZ_DATA_BYTES] = {};
  // Data beyond 16 bytes is cut; shorter data leaves the rest of the buffer zero.
  std::copy_n(data.begin(), std::min(data.size(), PTZ_DATA_BYTES), padded);
  uint32_t words[4];
  // A CPacket over the local buffer reads it back as four consecutive words, P2 to P5.
  CPacket reader(static_cast<const uint8_t*>(padded), sizeof padded);
  for (uint32_t& w : words) w = reader.ReadRaw32();
  return BuildViewerCommand(VIEWER_PTZ, dwCommand, words[0], words[1], words[2], words[3]);
}

ViewerCommandBody ViewerQueryCapability(uint32_t dwLocalIp) {
  return BuildViewerCommand(VIEWER_QUERY_CAPABILITY, dwLocalIp, CAPABILITY_QUERY_KIND);
}

ViewerCommandBody ViewerSensor(uint8_t byA, uint8_t byB, uint8_t byC, uint32_t dwValue) {
  // byA, byB and byC fill bytes 0-2 of the first word; byte 3 is zero.
  return BuildViewerCommand(VIEWER_SENSOR, uint32_t{byA} | uint32_t{byB} << 8 | uint32_t{byC} << 16, dwValue);
}

ViewerCommandBody ViewerSensorControl8() { return ViewerSensor(1, 8, 0, SENSOR_QUERY_MARK); }
ViewerCommandBody ViewerSensorControl13() { return ViewerSensor(1, 13, 0, SENSOR_QUERY_MARK); }

ViewerCommandBody ViewerMicSpeaker(uint8_t byVolume, uint32_t dwSwitch, uint32_t dwFurther) {
  // The first word is twice the volume, plus 1 when the switch is 0: volume 5 with switch 0 gives
  // 11.
  return BuildViewerCommand(VIEWER_MIC_SPEAKER, 2u * byVolume + (dwSwitch == 0 ? 1u : 0u), dwFurther);
}

ViewerCommandBody ViewerTimeDisplay(bool bShown) {
  return BuildViewerCommand(VIEWER_SYSTEM_VALUE, bShown ? 1 : 0);
}

ViewerCommandBody ViewerAudioChannel(bool bOn, bool bListen, bool bTalk) {
  // The second word is a fixed key; bit 0 of the third word is listen, bit 1 talk.
  return BuildViewerCommand(VIEWER_AUDIO_CHANNEL, bOn ? 1 : 0, AUDIO_CHANNEL_KEY,
                            Bit(bListen, 0) | Bit(bTalk, 1));
}

ViewerCommandBody ViewerLoadConfig() { return BuildViewerCommand(VIEWER_LOAD_CONFIG); }
ViewerCommandBody ViewerGetMotionParam() { return BuildViewerCommand(VIEWER_MOTION, MOTION_QUERY); }

ViewerCommandBody ViewerSetMotionParam(const MotionParam& m) {
  uint32_t area[3];
  uint32_t dwFlags = 0;
  for (unsigned i = 0; i < 3; ++i) {
    // Each area word holds left, top, right and bottom in bytes 0-3.
    area[i] = uint32_t{m.bLeft[i]} | uint32_t{m.bTop[i]} << 8 | uint32_t{m.bRight[i]} << 16 |
              uint32_t{m.bBottom[i]} << 24;
    // Flag bits 1-3 are the areas' enables and bits 5-7 their motion switches.
    dwFlags |= Bit(m.bEnable[i] != 0, 1 + i) | Bit(m.bMotion[i] != 0, 5 + i);
  }
  // Bit 0 is set when any area is enabled.
  if (m.bEnable[0] || m.bEnable[1] || m.bEnable[2]) dwFlags |= 1;
  const uint32_t dwSensitivity = uint32_t{m.bSen[0]} | uint32_t{m.bSen[1]} << 8 | uint32_t{m.bSen[2]} << 16;
  // The first word carries the threshold in its top byte over the set operation; the last puts the
  // flags in the top byte over the three sensitivities in bytes 0-2.
  return BuildViewerCommand(VIEWER_MOTION, uint32_t{m.bThreshold} << 24 | MOTION_SET, area[0], area[1],
                            area[2], dwFlags << 24 | dwSensitivity);
}

ViewerCommandBody ViewerSetClock(const ClockTime& t) {
  return BuildViewerCommand(VIEWER_SYSTEM_COMMAND, BcdTimeWord(t), BcdDateWord(t));
}

ViewerCommandBody ViewerReboot() { return BuildViewerCommand(VIEWER_SYSTEM_VALUE_PAIR, REBOOT_ITEM); }
ViewerCommandBody ViewerGetVolume() { return BuildViewerCommand(VIEWER_GET_VOLUME); }
ViewerCommandBody ViewerMicDialog() { return BuildViewerCommand(VIEWER_MIC_DIALOG); }
ViewerCommandBody ViewerGetTimeFormat() { return BuildViewerCommand(VIEWER_TIME_FORMAT, TIME_FORMAT_QUERY); }

ViewerCommandBody ViewerSetTimeFormat(uint8_t byFormat) {
  return BuildViewerCommand(VIEWER_TIME_FORMAT, TIME_FORMAT_SET, byFormat);
}

uint8_t TimeFormatByte(uint8_t byCurrent, uint8_t byFormatIndex) {
  constexpr uint8_t TIME_HIDDEN = 0x80;
  // A current byte of 0x83 with index 2 gives 0x82: the hidden bit is kept and index bits above
  // bit 6 are dropped.
  return static_cast<uint8_t>((byCurrent & TIME_HIDDEN) | (byFormatIndex & ~TIME_HIDDEN));
}

ViewerCommandBody ViewerControlMotionTime(uint32_t dwOperation, uint32_t dwStart, uint32_t dwEnd) {
  return BuildViewerCommand(VIEWER_MOTION_TIME, dwOperation, dwStart, dwEnd);
}

ViewerCommandBody ViewerQuaryAutoScan() { return BuildViewerCommand(VIEWER_AUTO_SCAN); }

ViewerCommandBody ViewerControlRTSP(uint32_t dwOperation, uint32_t dwEnable, uint32_t dwMain, uint32_t dwSub,
                                    uint32_t dwFurther) {
  return BuildViewerCommand(VIEWER_RTSP, dwOperation, dwEnable, dwMain, dwSub, dwFurther);
}

ViewerCommandBody ViewerSetRtsp(const RtspReport& r, bool bRateFlag) {
  // The high half comes from usEnableHigh, the low half is the authentication switch.
  const uint32_t dwEnable = uint32_t{r.usEnableHigh} << 16 | r.bEnableAuthenticate;
  const uint32_t dwMain = PackRtspStreamWord(bRateFlag, r.byMainResolution, r.byMainVideoFormat,
                                             r.byMainFrameRate, r.usMainBitrate);
  const uint32_t dwSub =
      PackRtspStreamWord(bRateFlag, r.bySubResolution, r.bySubVideoFormat, r.bySubFrameRate, r.usSubBitrate);
  // The fifth word is always 0 on this set.
  return ViewerControlRTSP(RTSP_OP_SET, dwEnable, dwMain, dwSub, 0);
}

ViewerCommandBody ViewerControlSnapshotServer(uint32_t dwOperation, uint8_t byEnable, uint8_t byMode,
                                              uint16_t usParameter, uint32_t ulServerIP,
                                              uint32_t ulServerPort, uint32_t ulSessionMode) {
  // Enable in the top byte, mode below it and the parameter in the low 16 bits, matching the
  // fields of PackSnapshotServer.
  const uint32_t dwPacked = uint32_t{byEnable} << 24 | uint32_t{byMode} << 16 | usParameter;
  return BuildViewerCommand(VIEWER_SNAPSHOT_SERVER, dwOperation, dwPacked, ulServerIP, ulServerPort,
                            ulSessionMode);
}

// With no data all four PTZ data words are zero.
ViewerCommandBody ViewerPTZQueryPreset() { return ViewerPtzCommand(PTZ_QUERY_PRESET); }
