#pragma once
// The frame-rate, resolution and encoding combos and the bit-rate edit of a window that shows one
// stream: filled from a camera's stream form, proposing the bit rate when the user picks a frame
// rate or resolution, and read back as a choice for the form's checks.
#include <optional>

#include "device/StreamQualityForm.h"

class CSkinComboBox;
class CSkinEdit;

class CStreamQualityControls {
 public:
  // pFormat is null for a window without encoding. The controls must outlive this object.
  CStreamQualityControls(CSkinComboBox& fps, CSkinComboBox& res, CSkinComboBox* pFormat, CSkinEdit& bitrate);

  // Refills the lists for the camera; the form stays until the next Load.
  void Load(const DeviceInfo& device, const DeviceInfo* pRecorder, StreamFormKind enKind);
  // A loaded form, or null before the first Load.
  const CStreamQualityForm* Form() const { return m_form ? &*m_form : nullptr; }
  // Shows the camera's values (a value outside the lists leaves its combo empty).
  void Show(const StreamValues& values);
  // What is chosen now; a bit rate that is not a number reads as 0.
  StreamChoice Choice() const;

 private:
  void ProposeBitrate();

  CSkinComboBox& m_fps;
  CSkinComboBox& m_res;
  CSkinComboBox* m_pFormat;
  CSkinEdit& m_bitrate;
  std::optional<CStreamQualityForm> m_form;
};
