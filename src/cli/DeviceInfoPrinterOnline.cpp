// Sections of the answers to the online queries and viewer reports.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "cli/DeviceInfoPrinterTree.h"

namespace {

// Maps the camera UI type to its listed name. Values other than 1, 2 and 3 give "not listed"
// rather than their number, so the caller prints the raw value beside it.
std::string CategoryName(uint32_t dwCategory) {
  switch (dwCategory) {
    case 1:
      return "TYPE_D";
    case 2:
      return "TYPE_M";
    case 3:
      return "TYPE_HD";
    default:
      return "not listed";
  }
}

// The snapshot picture sizes; other values are shown as their number.
std::string PictureResolutionName(uint8_t byResolution) {
  // The array is indexed directly by the resolution byte, so the order is the byte's value: 0 is
  // QQVGA and 3 is HD.
  static const char* const kNames[] = {"QQVGA", "QVGA", "VGA", "HD"};
  // std::size gives 4 here, so 4 and above fall through to the decimal number; 7 gives "7".
  if (byResolution < std::size(kNames)) return kNames[byResolution];
  return std::to_string(byResolution);
}

// A patrol time is hour * 256 + minute.
std::string PatrolTimeText(uint32_t dwTime) {
  char text[16];
  // Only the low two bytes are read, and higher bits are masked off: 0x081E gives hour 8 and
  // minute 30, printed as "08:30".
  std::snprintf(text, sizeof text, "%02u:%02u", (dwTime >> 8) & 0xFFu, dwTime & 0xFFu);
  return text;
}

// Writes one stream's settings into its object. The RTSP section calls it once for the main stream
// and once for the sub stream, so both objects have the same keys in the same order.
void AddStream(InfoNode& stream, uint8_t byFrameRate, uint8_t byResolution, uint8_t byVideoFormat,
               uint16_t usBitrate, uint8_t bRateFlag) {
  stream.Number("frameRate", byFrameRate)
      .Number("resolution", byResolution)
      .Number("videoFormat", byVideoFormat)
      .Number("bitrateKbps", usBitrate)
      .Flag("rateControl", bRateFlag != 0);
}

}  // namespace

void BuildCapability(InfoNode& section, const DeviceInfo& device) {
  const CapabilityInfo& cap = device.stCapabilityInfo;
  // The single-flag bits of the capability word, by bit number.
  const struct {
    // Each bit number is paired with the field holding that bit, so the loop below lists the set
    // bits from one table. Bit 7 comes from bColorOffset, which is also shown as its own flag.
    int nBit;
    uint8_t bSet;
  } kFlagBits[] = {{3, cap.bCapabilityBit3},   {4, cap.bCapabilityBit4},   {5, cap.bCapabilityBit5},
                   {6, cap.bCapabilityBit6},   {7, cap.bColorOffset},      {8, cap.bCapabilityBit8},
                   {9, cap.bCapabilityBit9},   {10, cap.bCapabilityBit10}, {11, cap.bCapabilityBit11},
                   {16, cap.bCapabilityBit16}, {17, cap.bCapabilityBit17}, {18, cap.bCapabilityBit18}};
  // The category is shown twice: as the raw number, and as its name, which gives no number for
  // values outside 1-3.
  section.Number("cameraType", cap.dwCameraType)
      .Number("cameraSubType", cap.dwCameraSubType)
      .Number("category", cap.dwCameraUIType)
      .Text("categoryName", CategoryName(cap.dwCameraUIType))
      .Flag("supportHD1080p", cap.bSupportHD1080p != 0)
      .Flag("colorOffset", cap.bColorOffset != 0)
      .Number("lowBits", cap.byCapabilityLow);
  // Array elements have no key, hence the null name. The list follows the table order: with only
  // the fields for bits 3 and 16 non-zero it is [3, 16], and it is empty when none is set.
  InfoNode& bits = section.Array("flagBits");
  for (const auto& flag : kFlagBits)
    if (flag.bSet) bits.Number(nullptr, flag.nBit);
  // Hex prints the full 32-bit words as eight digits; the half-words are shown as plain numbers.
  section.Hex("capabilityWord", cap.dwCapabilityWord)
      .Hex("word0", cap.dwWord0)
      .Number("word2Low", cap.usWord2Low)
      .Number("word2High", cap.usWord2High)
      .Number("word3Low", cap.usWord3Low)
      .Number("word3High", cap.usWord3High);
}

void BuildVolume(InfoNode& section, const DeviceInfo& device) {
  const MicrophoneInfo& mic = device.stMicrophoneInfo;
  // Volumes and the microphone type are printed as stored; the two enables become flags from any
  // non-zero value.
  section.Number("microphoneType", mic.bMicrophoneType)
      .Number("microphoneVolume", mic.bVolMicrophone)
      .Flag("microphoneOn", mic.bMicEnable != 0)
      .Number("speakerVolume", mic.bVolSpeaker)
      .Flag("speakerOn", mic.bSpkEnable != 0);
}

void BuildVersion(InfoNode& section, const DeviceInfo& device) {
  // The firmware text goes through Field, so it is cut at its first NUL within the array and
  // turned into UTF-8.
  section.Field("firmware", device.szVersion);
}

void BuildUpnp(InfoNode& section, const DeviceInfo& device) {
  const UpnpStatus& upnp = device.stUpnpStatus;
  // Only the enable becomes a flag; the state, map result, nibble and port fields are printed as
  // their raw numbers.
  section.Flag("enabled", upnp.bUpnpEnable != 0)
      .Number("state", upnp.byUpnpState)
      .Number("mapResult", upnp.byMapResult)
      .Number("lowNibble", upnp.byLowNibble)
      .Number("highNibble", upnp.byHighNibble)
      .Number("externalPort", upnp.usExternalPort)
      .Number("externalAppPort", upnp.usExternalAppPort);
}

// The preset-list header word: bits 0-15 count, 16-23 name length, 24-31 a kept byte.
void BuildPreset(InfoNode& section, const DeviceInfo& device) {
  const uint32_t dwHeader = device.dwPresetInfo;
  // For example, header 0x01200005 gives count 5, nameLength 32 and headerByte 1. The top byte
  // needs no mask because the shift leaves only 8 bits.
  section.Number("count", dwHeader & 0xFFFFu)
      .Number("nameLength", (dwHeader >> 16) & 0xFFu)
      .Number("headerByte", dwHeader >> 24);
}

void BuildAutoScan(InfoNode& section, const DeviceInfo& device) {
  section.Flag("scanning", device.bScanning != 0);
}

// Tour groups are shown by slot when they hold presets; time ranges up to their count.
void BuildPatrolSchedule(InfoNode& section, const DeviceInfo& device) {
  const PatrolSchedule& patrol = device.stPatrolSchedule;
  // groupCount is printed as stored. The group list below does not use it and scans every slot of
  // the groups array instead.
  section.Flag("enabled", patrol.bEnable != 0).Number("groupCount", patrol.byGroupCount);
  InfoNode& groups = section.Array("groups");
  for (const PatrolGroup& group : patrol.groups) {
    // An empty slot is skipped, so listed groups are identified by their own number, not by their
    // position.
    if (group.byPresetCount == 0) continue;
    // The preset count is capped at PATROL_MAX_PRESETS, so a larger stored count never reads past
    // byPresets.
    groups.Object()
        .Number("number", group.byGroupNumber)
        .Numbers("presets", group.byPresets, std::min<size_t>(group.byPresetCount, PATROL_MAX_PRESETS));
  }
  InfoNode& ranges = section.Array("timeRanges");
  // The range count is capped the same way, at PATROL_TIME_RANGES. Unlike the groups, ranges are
  // taken by position.
  for (size_t j = 0; j < std::min<size_t>(patrol.byTimeRangeCount, PATROL_TIME_RANGES); ++j) {
    const PatrolTimeRange& range = patrol.ranges[j];
    ranges.Object()
        .Number("group", range.byGroupNumber)
        .Text("start", PatrolTimeText(range.dwStart))
        .Text("end", PatrolTimeText(range.dwEnd));
  }
}

void BuildSensor(InfoNode& section, const DeviceInfo& device) {
  // Each object appears only once its query has been answered, as recorded in stQueryDone. With
  // neither answered the section stays empty, and both objects can appear together.
  if (device.stQueryDone.bCmdGetSensor141A) {
    section.Object("9900")
        .Number("ab", device.b140AB)
        .Number("ac", device.b140AC)
        .Number("ah", device.b140AH)
        .Number("as", device.b140AS)
        .Number("horizontal", device.b140GHorizontal)
        .Number("vertical", device.b140GVertical);
  }
  if (device.stQueryDone.bCmdGetSensor140G) {
    section.Object("9P031")
        .Number("sharpness", device.b140GSharpness)
        .Number("frequency", device.b140GFreq)
        .Number("horizontal", device.b140GHorizontal)
        .Number("vertical", device.b140GVertical)
        .Number("mode", device.b140GMode)
        .Number("targetY", device.b140GTargetY);
  }
}

void BuildVideoReport(InfoNode& section, const DeviceInfo& device) {
  const VideoReport& video = device.stVideoReport;
  // Splits the colour word into its four bytes, least significant first: 0x04030201 gives [1, 2,
  // 3, 4].
  const uint8_t byColors[4] = {
      static_cast<uint8_t>(video.dwColorWord), static_cast<uint8_t>(video.dwColorWord >> 8),
      static_cast<uint8_t>(video.dwColorWord >> 16), static_cast<uint8_t>(video.dwColorWord >> 24)};
  // All of these fields are printed as stored except mainChannel, which becomes a flag.
  section.Number("frameRate", video.byFrameRate)
      .Number("frameRateLow", video.byFrameRateLow)
      .Number("resolution", video.byResolution)
      .Number("bitrateKbps", video.usBitrate)
      .Number("videoFormat", video.byVideoFormat)
      .Number("videoStandard", video.byVideoStandard)
      .Number("rateControl", video.byRateControl)
      .Number("word2Bits28", video.byW2Bits28)
      .Flag("mainChannel", video.bMainChannel != 0)
      .Numbers("colors", byColors, std::size(byColors));
}

void BuildCameraPort(InfoNode& section, const DeviceInfo& device) {
  const CameraPortInfo& port = device.stCameraPort;
  // The flag word is printed as a plain number, not in hex.
  section.Number("flag", port.dwFlag)
      .Number("port", port.usPort)
      .Number("appPort", port.usAppPort)
      .Number("streamPort", port.usStreamPort);
}

// A count of 0 means the built-in frame-rate list.
void BuildFrameRange(InfoNode& section, const DeviceInfo& device) {
  const FrameRangeTable& table = device.stFrameRange;
  // Clamps the stored count to the range from 0 to the array size before using it as a length. A
  // negative count gives 0, and a count above the array size reads only the array. The raw count
  // is still printed.
  const size_t nCount = std::clamp<int>(table.nCount, 0, static_cast<int>(std::size(table.nFrameRates)));
  // builtIn is derived from the clamped count, so a stored count of -3 is reported as the built-in
  // list with an empty frameRates array.
  section.Number("count", table.nCount)
      .Flag("builtIn", nCount == 0)
      .Numbers("frameRates", table.nFrameRates, nCount);
}

void BuildRtsp(InfoNode& section, const DeviceInfo& device) {
  const RtspReport& rtsp = device.stRtspReport;
  section.Flag("authentication", rtsp.bEnableAuthenticate != 0);
  AddStream(section.Object("main"), rtsp.byMainFrameRate, rtsp.byMainResolution, rtsp.byMainVideoFormat,
            rtsp.usMainBitrate, rtsp.bMainRateFlag);
  AddStream(section.Object("sub"), rtsp.bySubFrameRate, rtsp.bySubResolution, rtsp.bySubVideoFormat,
            rtsp.usSubBitrate, rtsp.bSubRateFlag);
  // usEnableHigh and dwLastValue are shown as raw numbers.
  section.Number("enableHigh", rtsp.usEnableHigh).Number("lastValue", rtsp.dwLastValue);
}

// The format byte: bits 0-6 the display format, bit 7 set when the time is not shown.
void BuildTimeFormat(InfoNode& section, const DeviceInfo& device) {
  // For example, 0x83 gives value 131, format 3 and timeShown false; 0x03 gives the same format
  // with the time shown.
  section.Number("value", device.bTimeFormat)
      .Number("format", device.bTimeFormat & 0x7F)
      .Flag("timeShown", (device.bTimeFormat & 0x80) == 0);
}

void BuildMotion(InfoNode& section, const DeviceInfo& device) {
  const MotionParam& motion = device.stMotionParam;
  // Every area slot is listed, enabled or not, with its index as its position in areas.
  section.Number("threshold", motion.bThreshold);
  InfoNode& areas = section.Array("areas");
  // The area count is taken from the size of bEnable; the other per-area arrays are indexed with
  // the same i.
  for (size_t i = 0; i < std::size(motion.bEnable); ++i) {
    // A non-zero bMotion selects the alert-line mode, and zero selects the rectangle.
    areas.Object()
        .Flag("enabled", motion.bEnable[i] != 0)
        .Text("mode", motion.bMotion[i] ? "alertLine" : "rectangle")
        .Number("sensitivity", motion.bSen[i])
        .Number("left", motion.bLeft[i])
        .Number("top", motion.bTop[i])
        .Number("right", motion.bRight[i])
        .Number("bottom", motion.bBottom[i]);
  }
}

void BuildSnapshotServer(InfoNode& section, const DeviceInfo& device) {
  const SnapshotServerInfo& snap = device.stSnapshotServer;
  // Only the enable and the send flags become booleans. The operation, picture count, interval and
  // port stay raw numbers, the server address is shown dotted and the session mode in hex.
  section.Number("operation", snap.ulOperation)
      .Flag("enabled", snap.bEnableSnapshotServer != 0)
      .Number("pictureCount", snap.ucPicCount)
      .Text("pictureResolution", PictureResolutionName(snap.ucPicResolution))
      .Flag("sendInTimer", snap.bSendInTimer != 0)
      .Flag("send485", snap.b485Send != 0)
      .Flag("sendRegion1", snap.bRegion1Send != 0)
      .Flag("sendRegion2", snap.bRegion2Send != 0)
      .Flag("sendRegion3", snap.bRegion3Send != 0)
      .Flag("sendRegionDI", snap.bRegionDISend != 0)
      .Number("intervalSeconds", snap.usTimeInterval)
      .Address("serverAddress", snap.ulServerIP)
      .Number("serverPort", snap.ulServerPort)
      .Hex("sessionMode", snap.ulSessionMode);
}

void BuildAlarmTime(InfoNode& section, const DeviceInfo& device) {
  // Start and end are printed as stored numbers, with no time conversion.
  section.Number("start", device.stAlarmTime.dwStartTime).Number("end", device.stAlarmTime.dwEndTime);
}
