/*
 * Serves camera lookups from the online engine's camera list, asking it only for top-level
 * cameras.
 */
#include "protocol/OffCmdCameras.h"

#include "protocol/CameraList.h"

const CameraItem* COffCmdCameraList::FindCameraBySerial(const char* szSerial) {
  return m_cameras.FindTopLevelBySerial(szSerial);
}

const CameraItem* COffCmdCameraList::FindCameraById(uint32_t dwDVIPID) {
  return m_cameras.FindTopLevelById(dwDVIPID);
}
