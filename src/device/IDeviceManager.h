#pragma once
// What the windows, the engines' users and the CLI ask of the device manager: the cameras it
// knows, the one selected camera with its play type, and the operations that send requests for
// them. Camera answers never return here: they arrive as notifications (NotifyIds.h).
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "device/DeviceInfo.h"
#include "device/PasswordInfo.h"

class IDeviceManager {
 public:
  // Top-level cameras (SINGLE and PARENT) by camera id; a CHILD lives in its parent's child list.
  using DeviceMap = std::map<uint32_t, std::unique_ptr<DeviceInfo>>;
  // Present top-level cameras by name (UTF-8, at most 32 bytes) or by address; equal keys keep the
  // device-map order.
  using NameSortedDevices = std::multimap<std::string, DeviceInfo*>;
  using IPSortedDevices = std::multimap<uint32_t, DeviceInfo*>;

  virtual const DeviceMap& GetAllDevices() const = 0;
  virtual void GetAllSortedDevices(NameSortedDevices& devices) const = 0;
  virtual void GetAllIPSortedDevices(IPSortedDevices& devices) const = 0;
  virtual bool HasValidDevice() const = 0;

  // Searches now and then every dwTimer milliseconds.
  virtual void SearchDevices(uint32_t dwTimer) = 0;
  // A new sweep of the local networks.
  virtual void ReSearchDevices() = 0;

  // The camera must exist with enCameraType equal to dwCameraType, the play type must be 1-3 and
  // nothing may be selected yet (assertions).
  virtual void SelectDevice(uint32_t dwDVIPID, uint32_t dwCameraType, uint32_t enPlayType) = 0;
  virtual void CancelSelectDevice() = 0;
  virtual DeviceInfo* GetSelectedDevice() const = 0;
  virtual uint32_t GetSelectedPlayType() const = 0;

  // A camera whose kind is in the mask, top-level cameras first, then each one's children. The
  // serial number is compared over its 20 bytes (up to a NUL).
  virtual DeviceInfo* GetDevice(const char* szSerial, uint32_t dwCameraType) const = 0;
  virtual DeviceInfo* GetDevice(uint32_t dwDVIPID, uint32_t dwCameraType) const = 0;
  virtual DeviceInfo* GetParentDevice(uint32_t dwDVIPID) const = 0;

  // Network-extension query of the selected camera (its NetParam must be stored).
  virtual void GetNetworkExtendInfo() = 0;
  // Stores the password in every top-level camera whose verifier it passes.
  virtual void SetPassword(std::span<const uint8_t, PASSWORD_BYTES> password) = 0;
  // Recording time ranges of every present camera with an SD card.
  virtual void GetAllRecordInfo() = 0;
  virtual void GetRecordInfo(DeviceInfo* pDevice) = 0;
  // Stops and starts the selected camera's video; the argument is not used. Returns 0.
  virtual uint32_t RestartVideo(uint32_t dwUnused) = 0;
  // Asks the selected camera for a new Wi-Fi survey (its Wi-Fi record must be kept).
  virtual void ReScanWifi() = 0;

 protected:
  ~IDeviceManager() = default;
};

// The device manager of the current application context.
IDeviceManager& GetDeviceManager();
