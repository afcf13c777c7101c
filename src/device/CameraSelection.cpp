/*
 * Gathers the password and selection steps of the device lists, each going through PasswordSource,
 * so a child camera uses its recorder's record while the device manager still has that recorder.
 * NeedsPassword and TryPassword decide on and store a password, RenewProof derives a camera's
 * proof from it, and ClearStoredPassword wipes both. CameraKey keeps an id and a child flag to
 * look a record up again later.
 */
#include "device/CameraSelection.h"

#include <algorithm>
#include <array>

#include "platform/SecureWipe.h"

const DeviceInfo& PasswordSource(const IDeviceManager& devices, const DeviceInfo& device) {
  if (device.enCameraType == CHILD) {
    // A child whose recorder is not found uses its own record.
    if (const DeviceInfo* pParent = devices.GetParentDevice(device.dwDVIPID)) return *pParent;
  }
  return device;
}

bool NeedsPassword(const IDeviceManager& devices, const DeviceInfo& device) {
  const PasswordInfo& info = PasswordSource(devices, device).stPasswordInfo;
  // Tests the password already stored in the record.
  return info.HasPassword() && !info.TestPassword(info.pszInputPassword);
}

bool TryPassword(IDeviceManager& devices, const DeviceInfo& device, std::string_view szPassword) {
  // A longer password is refused outright, not truncated.
  if (szPassword.size() > PASSWORD_BYTES) return false;
  // Zero-initialised, so a shorter password is zero-padded to PASSWORD_BYTES.
  std::array<uint8_t, PASSWORD_BYTES> password{};
  std::copy(szPassword.begin(), szPassword.end(), password.begin());
  const bool bPassed = PasswordSource(devices, device).stPasswordInfo.TestPassword(password.data());
  if (bPassed) devices.SetPassword(password);
  // The local copy is wiped whether or not the test passed.
  std::fill(password.begin(), password.end(), uint8_t{0});
  return bPassed;
}

void RenewProof(const IDeviceManager& devices, DeviceInfo& device) {
  const DeviceInfo& source = PasswordSource(devices, device);
  // A top-level camera, or a child with no recorder found, renews from its own record.
  if (&source == &device) {
    device.stPasswordInfo.RenewEncryptedID();
    return;
  }
  // The channel's own challenge with its recorder's password, which stays in the recorder's record.
  PasswordInfo renewal = device.stPasswordInfo;
  // The recorder's password goes only into a copy of the child's data; just the new encrypted ID
  // is copied back, and the copy is wiped.
  std::copy_n(source.stPasswordInfo.pszInputPassword, PASSWORD_BYTES, renewal.pszInputPassword);
  renewal.RenewEncryptedID();
  std::copy_n(renewal.pbEncryptedID, PASSWORD_BYTES, device.stPasswordInfo.pbEncryptedID);
  SecureWipe(&renewal, sizeof renewal);
}

void ClearStoredPassword(IDeviceManager& devices, DeviceInfo& device) {
  DeviceInfo* pSource = &device;
  if (device.enCameraType == CHILD) {
    if (DeviceInfo* pParent = devices.GetParentDevice(device.dwDVIPID)) pSource = pParent;
  }
  PasswordInfo& info = pSource->stPasswordInfo;
  SecureWipe(info.pszInputPassword, sizeof info.pszInputPassword);
  SecureWipe(info.pbEncryptedID, sizeof info.pbEncryptedID);
  // The children's proofs are wiped too, since they were made from the wiped password.
  for (const auto& pChild : pSource->vecChild)
    SecureWipe(pChild->stPasswordInfo.pbEncryptedID, sizeof pChild->stPasswordInfo.pbEncryptedID);
}

void SelectCamera(IDeviceManager& devices, const DeviceInfo& device, uint32_t enPlayType) {
  devices.CancelSelectDevice();
  devices.SelectDevice(device.dwDVIPID, device.enCameraType, enPlayType);
}

CameraKey CameraKey::Of(const DeviceInfo& device) { return {device.dwDVIPID, device.enCameraType == CHILD}; }

DeviceInfo* CameraKey::Find(const IDeviceManager& devices) const {
  // A child is looked up with CHILD and anything else with CAMERA_MASK_TOP_LEVEL, matching how Of
  // set bChild.
  return devices.GetDevice(dwDVIPID, bChild ? CHILD : CAMERA_MASK_TOP_LEVEL);
}
