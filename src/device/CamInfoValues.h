#pragma once
// The texts the camera information pane shows for a camera: device id, camera type, firmware
// edition and video encoding, each empty until the camera has answered the query it comes from.
#include <string>

#include "device/DeviceInfo.h"
#include "device/IDeviceManager.h"

class ConfigCameraType;

struct CamInfoValues {
  std::string szDeviceId;  // the camera's id text (its serial number), 8-bit as copied
  std::u16string szCameraType;
  std::u16string szVersion;
  std::u16string szEncoding;  // stream name followed by the codec, e.g. "main.h264"
};

// szStreamName is the stream being shown; it is reset to "main." for a camera that reports no
// encoding. A child camera of a recorder shows its recorder's type and firmware edition.
CamInfoValues ReadCamInfoValues(const IDeviceManager& devices, const ConfigCameraType& types,
                                const DeviceInfo& device, std::string& szStreamName);
