#pragma once
// How the offline engine finds the camera record that decides a request's path: the device
// manager's cameras, or the online engine's camera list through the adapter below.
#include <cstdint>

#include "protocol/CameraItem.h"

class CCameraList;

class IOffCmdCameras {
 public:
  // A top-level camera (single camera or recorder) by the first 20 bytes of its serial number.
  virtual const CameraItem* FindCameraBySerial(const char* szSerial) = 0;
  virtual const CameraItem* FindCameraById(uint32_t dwDVIPID) = 0;

 protected:
  ~IOffCmdCameras() = default;
};

// The online engine's camera list as the offline engine's camera directory.
class COffCmdCameraList final : public IOffCmdCameras {
 public:
  explicit COffCmdCameraList(const CCameraList& cameras) : m_cameras(cameras) {}
  const CameraItem* FindCameraBySerial(const char* szSerial) override;
  const CameraItem* FindCameraById(uint32_t dwDVIPID) override;

 private:
  const CCameraList& m_cameras;
};
