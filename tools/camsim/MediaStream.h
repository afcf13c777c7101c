#pragma once
// One media stream of a camera, paced in real time: the video units at the frame rate, each group
// of pictures one usSeq with ucSubSeq 0, 1, 2, ... for its pictures, and the audio blocks
// interleaved at their own duration; both loop over their files. A live stream stamps its frames
// with the wall clock; a playback stream walks the recordings from a start time, puts the 12-byte
// prefix with the frame's record time in front of each frame, and obeys pause, resume, speed,
// next frame and sound.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "CommandHeader.h"
#include "MediaContent.h"
#include "Recordings.h"

namespace camsim {

struct StreamFrame {
  std::vector<uint8_t> frame;           // as sent, playback prefix included
  std::span<const uint8_t> codecBytes;  // the picture or audio samples inside it
  bool bVideo = false;
};

class CMediaStream {
 public:
  // A live stream from now until uEnd_ms.
  CMediaStream(std::shared_ptr<const MediaContent> content, const CameraId& id, uint64_t uNow_ms,
               uint64_t uEnd_ms);
  // A playback stream over the spans (ascending, not empty), from the first one's start.
  CMediaStream(std::shared_ptr<const MediaContent> content, const CameraId& id, uint64_t uNow_ms,
               uint64_t uEnd_ms, std::vector<RecordTimeRange> spans);

  // The frames due by now, in sending order.
  std::vector<StreamFrame> TakeDue(uint64_t uNow_ms);
  // When the next frame is due; nothing while paused, frame by frame or finished.
  std::optional<uint64_t> NextDue_ms() const;
  bool IsFinished() const { return m_bFinished; }
  bool IsPlayback() const { return !m_spans.empty(); }
  const CameraId& Id() const { return m_id; }
  void ExtendTo(uint64_t uEnd_ms) { m_uEnd_ms = uEnd_ms; }
  uint16_t NextSegmentSequence() { return ++m_usSegmentSeq; }

  void Pause() { m_bPaused = true; }
  void Resume(uint64_t uNow_ms);
  // 1, 2, 4, 8, 16: that many times faster; 32 + d: d times slower; 0: frame by frame.
  void SetSpeed(uint8_t bySpeed, uint64_t uNow_ms);
  void SetSound(bool bOn) { m_bSound = bOn; }
  // Frame by frame: the next picture now.
  std::optional<StreamFrame> NextFrame();

 private:
  bool AudioRuns() const;
  uint64_t VideoInterval_us() const;
  StreamFrame EmitVideo();
  StreamFrame EmitAudio();
  void AdvancePosition(uint64_t uPlayed_us);
  std::vector<uint8_t> WithPrefix(std::vector<uint8_t> frame) const;  // playback: the 12-byte prefix in front

  std::shared_ptr<const MediaContent> m_content;
  CameraId m_id;
  uint64_t m_uEnd_ms;
  uint64_t m_uNextVideo_us;
  uint64_t m_uNextAudio_us;
  size_t m_nVideo = 0;
  size_t m_nAudio = 0;
  uint16_t m_usGroup = 0;
  uint8_t m_ucSubSeq = 0;
  uint16_t m_usAudioSeq = 0;
  uint32_t m_uAudioSample = 0;
  uint16_t m_usSegmentSeq = 0;
  bool m_bFinished = false;
  bool m_bPaused = false;
  uint8_t m_bySpeed = 1;
  bool m_bSound = true;
  // Playback only.
  std::vector<RecordTimeRange> m_spans;
  size_t m_nSpan = 0;
  uint64_t m_uPosition_us = 0;  // record time of the next frame
};

}  // namespace camsim
