#include "protocol/OffCmdCameras.h"

#include <cstring>

#include "protocol/CameraList.h"

const CameraItem* COffCmdCameraList::FindCameraBySerial(const char* szSerial) {
  for (const CameraItem& item : m_cameras.Items())
    if (std::strncmp(item.szSerial, szSerial, CAMERA_SERIAL_BYTES) == 0) return &item;
  return nullptr;
}

const CameraItem* COffCmdCameraList::FindCameraById(uint32_t dwDVIPID) {
  for (const CameraItem& item : m_cameras.Items())
    if (item.dwDVIPID == dwDVIPID) return &item;
  return nullptr;
}
