#pragma once
// The stream settings a window offers for one camera (frame rate, resolution, encoding, bit rate):
// the lists, what the camera's values select, the bit rate to propose and the checks before a set
// request. Each form loads its own camera's frame-rate table, so one camera's list never shows for
// another.
#include <cstdint>
#include <string>
#include <vector>

#include "device/DeviceInfo.h"
#include "device/VideoQuality.h"
#include "protocol/CmdValidation.h"

// Which rule gives the HD 1080p resolution entry and whether the window offers an encoding.
enum class StreamFormKind {
  Rtsp,       // 1080p when the camera reports it; encoding offered
  Recording,  // 1080p by the camera type (or its recorder's); no encoding
};

struct StreamEntry {
  std::u16string szText;
  uint32_t ulData = 0;
};

// Protocol numbers of one stream.
struct StreamValues {
  uint32_t ulFps = 0;
  uint32_t ulRes = 0;
  uint32_t ulFormat = 0;
  int64_t nBitrate = 0;
};

// List positions, -1 where nothing is chosen; the bit rate as typed.
struct StreamChoice {
  int nFps = -1;
  int nRes = -1;
  int nFormat = -1;
  int64_t nBitrate = 0;
};

// Fields of a failed check (ValidationError::nField).
enum StreamField : int { STREAM_FPS = 0, STREAM_RES = 1, STREAM_FORMAT = 2, STREAM_BITRATE = 3 };

// 1 to 10000 Kbps: the stream word holds 16 bits of it.
Validation CheckStreamBitrate(int64_t nBitrate);

class CStreamQualityForm {
 public:
  // pRecorder: the recorder of a recorder channel, else null.
  CStreamQualityForm(const DeviceInfo& device, const DeviceInfo* pRecorder, StreamFormKind enKind);

  std::vector<StreamEntry> FpsEntries() const;
  std::vector<StreamEntry> ResEntries() const;
  // Empty for a form without encoding.
  std::vector<StreamEntry> FormatEntries() const;
  bool IsPal() const { return m_bPal; }

  // What the camera's values select; a value outside this camera's lists selects nothing.
  StreamChoice Select(const StreamValues& values) const;
  // Kbps to propose for the frame rate and resolution chosen, 0 when none.
  uint32_t ProposedBitrate(int nFps, int nRes) const;
  // In order: a frame rate, a resolution, an encoding (when offered) chosen, then the bit rate.
  Validation Check(const StreamChoice& choice) const;
  // The protocol numbers of a choice that passed Check.
  StreamValues Values(const StreamChoice& choice) const;

 private:
  CVideoQuality m_quality;
  bool m_bExtendedRes = false;
  bool m_bPal = false;
  bool m_bFormat = false;
};
