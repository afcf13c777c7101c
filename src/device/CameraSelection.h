#pragma once
// Selecting a camera as the device lists do: a camera whose record carries a password verifier is
// selected only once a password that passes its test is stored. A child camera is tested against
// its recorder's record, which holds the password data they share; the password is stored there
// alone, and a child's proof is renewed from it.
#include <cstdint>
#include <string_view>

#include "device/IDeviceManager.h"

// Who a camera is, to find its record again after a dialog or a wait: the device manager may forget
// a camera that went silent meanwhile, and with it the record.
struct CameraKey {
  uint32_t dwDVIPID = 0;
  bool bChild = false;

  static CameraKey Of(const DeviceInfo& device);
  // The camera's record, or null once it is forgotten.
  DeviceInfo* Find(const IDeviceManager& devices) const;
};

// The record whose password data counts for the camera: the recorder of a child camera, else the
// camera itself.
const DeviceInfo& PasswordSource(const IDeviceManager& devices, const DeviceInfo& device);
// True when the camera has a password and no stored password passes its test.
bool NeedsPassword(const IDeviceManager& devices, const DeviceInfo& device);
// Tests the password (at most 16 bytes, zero-padded) and stores it through the device manager when
// it passes. False, and nothing stored, for a wrong or too long password.
bool TryPassword(IDeviceManager& devices, const DeviceInfo& device, std::string_view szPassword);
// Renews the camera's proof (the one its media requests carry) from the password that counts for
// it: its recorder's for a child camera, its own otherwise.
void RenewProof(const IDeviceManager& devices, DeviceInfo& device);
// Forgets the password stored for the camera (in its recorder's record for a child camera) and the
// proofs made from it, so the next selection asks again.
void ClearStoredPassword(IDeviceManager& devices, DeviceInfo& device);
// Ends the current selection and selects the camera with the play type (1 live, 2 or 3 playback).
void SelectCamera(IDeviceManager& devices, const DeviceInfo& device, uint32_t enPlayType);
