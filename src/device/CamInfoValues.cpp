/*
 * Fills the camera information pane's texts from a DeviceInfo. The id always comes from the camera
 * itself; type and version come from the recorder's record for a child camera whose recorder is
 * found, otherwise from the camera, and each is filled only once its query flag is set. The
 * encoding text reads the caller's stream name and may reset it.
 */
#include "device/CamInfoValues.h"

#include <cstring>

#include "config/ConfigCameraType.h"
#include "platform/TextConv.h"

namespace {
constexpr uint8_t VIDEO_FORMAT_H265 = 2;
constexpr const char* MAIN_STREAM = "main.";  // the live view's name of the main stream

const DeviceInfo& TypeSource(const IDeviceManager& devices, const DeviceInfo& device) {
  if (device.enCameraType == CHILD) {
    // A child whose recorder is not found falls back to its own record.
    if (const DeviceInfo* pParent = devices.GetParentDevice(device.dwDVIPID)) return *pParent;
  }
  return device;
}

std::u16string EncodingText(const DeviceInfo& device, std::string& szStreamName) {
  // Without an RTSP report the name is reset to "main." and the codec shows as h264.
  if (!device.stQueryDone.bCmdGetRtsp) szStreamName = MAIN_STREAM;
  const RtspReport& rtsp = device.stRtspReport;
  // Any stream name other than "main." reads the sub-stream format.
  const uint8_t byFormat = szStreamName == MAIN_STREAM ? rtsp.byMainVideoFormat : rtsp.bySubVideoFormat;
  // A main format of 2 gives "main.h265"; any other value gives h264.
  const bool bH265 = device.stQueryDone.bCmdGetRtsp && byFormat == VIDEO_FORMAT_H265;
  return Utf8ToUtf16(szStreamName + (bH265 ? "h265" : "h264"));
}
}  // namespace

CamInfoValues ReadCamInfoValues(const IDeviceManager& devices, const ConfigCameraType& types,
                                const DeviceInfo& device, std::string& szStreamName) {
  CamInfoValues values;
  // strnlen bounds the copy to the array when the serial fills it with no NUL.
  values.szDeviceId.assign(device.szSerial, strnlen(device.szSerial, sizeof device.szSerial));
  const DeviceInfo& source = TypeSource(devices, device);
  if (source.stQueryDone.bCmdGetSensorCap) {
    values.szCameraType =
        types.GetDisplayName(source.stCapabilityInfo.dwCameraType, source.stCapabilityInfo.dwCameraSubType);
  }
  if (source.stQueryDone.bCmdGetVersion)
    values.szVersion =
        Utf8ToUtf16(std::string(source.szVersion, strnlen(source.szVersion, sizeof source.szVersion)));
  values.szEncoding = EncodingText(device, szStreamName);
  return values;
}
