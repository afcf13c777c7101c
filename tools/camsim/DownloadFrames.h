#pragma once
// The frames of a camera's recordings as an SD-card download reads them: a recorded stretch holds
// the camera's media from the stretch's start, the video pictures one frame interval apart and the
// audio blocks at their duration, both looping over their files. What a frame holds is a function
// of its record time, so a download asked again from any time sends the same frames again.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "CommandHeader.h"
#include "MediaContent.h"
#include "Recordings.h"

namespace camsim {

struct RecordedFrame {
  std::vector<uint8_t> frame;           // the media frame
  uint32_t dwRecordTime = 0;            // seconds
  uint64_t uTime_us = 0;                // record time in microseconds
  uint32_t dwStretchEnd = 0;            // end of the recorded stretch it belongs to
  std::span<const uint8_t> codecBytes;  // the picture or audio bytes inside it
  bool bVideo = false;
};

class CRecordedFrames {
 public:
  // The frames of the stretches (whole recordings, ascending) whose record second lies in
  // [dwFrom, dwTo], in time order, video first at equal times.
  CRecordedFrames(std::shared_ptr<const MediaContent> content, const CameraId& id,
                  std::vector<RecordTimeRange> stretches, uint32_t dwFrom, uint32_t dwTo);

  std::optional<RecordedFrame> Next();

 private:
  void EnterStretch();
  uint64_t VideoTime_us(uint64_t uIndex) const;
  uint64_t AudioTime_us(uint64_t uIndex) const;
  RecordedFrame MakeVideo(uint64_t uIndex) const;
  RecordedFrame MakeAudio(uint64_t uIndex) const;

  std::shared_ptr<const MediaContent> m_content;
  CameraId m_id;
  std::vector<RecordTimeRange> m_stretches;
  uint64_t m_uFrom_us;
  uint64_t m_uTo_us;  // excluded
  size_t m_nStretch = 0;
  uint64_t m_uVideo = 0;  // next indexes inside the stretch
  uint64_t m_uAudio = 0;
  // Per loop of the files: groups of pictures before each unit, sub-sequence of each unit, and
  // the samples before each audio block.
  std::vector<uint32_t> m_groupsBefore;
  std::vector<uint8_t> m_subSeq;
  uint32_t m_uGroupsPerLoop = 0;
  std::vector<uint64_t> m_samplesBefore;
  uint64_t m_uSamplesPerLoop = 0;
};

}  // namespace camsim
