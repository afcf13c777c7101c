/*
 * Paces one camera stream's video and audio units against microsecond due times, driven by the
 * current time the caller passes in. TakeDue emits every frame whose due time has passed,
 * interleaving video and audio in due order, and NextDue_ms tells the caller when to call again.
 * Pause, Resume, SetSpeed and NextFrame change that pacing. EmitVideo and EmitAudio step the loop
 * indices and counters and, in playback, the record position; AdvancePosition moves that position
 * across the spans until the last one ends and the stream finishes.
 */
#include "MediaStream.h"

#include <algorithm>
#include <chrono>

#include "MediaFrames.h"

namespace camsim {
namespace {

constexpr uint64_t kMicroseconds = 1000000;
constexpr uint64_t kMaxLag_us = kMicroseconds;  // further behind than this, the schedule restarts from now
constexpr int kMaxFramesPerCall = 64;
constexpr uint8_t kSpeedFrameByFrame = 0;
constexpr uint8_t kSpeedSlowBase = 32;

FrameTime WallClock() {
  using namespace std::chrono;
  auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return {static_cast<uint32_t>(us / 1000000), static_cast<uint32_t>(us % 1000000)};
}

}  // namespace

CMediaStream::CMediaStream(std::shared_ptr<const MediaContent> content, const CameraId& id, uint64_t uNow_ms,
                           uint64_t uEnd_ms)
    : m_content(std::move(content)),
      m_id(id),
      m_uEnd_ms(uEnd_ms),
      m_uNextVideo_us(uNow_ms * 1000),
      m_uNextAudio_us(uNow_ms * 1000) {}

CMediaStream::CMediaStream(std::shared_ptr<const MediaContent> content, const CameraId& id, uint64_t uNow_ms,
                           uint64_t uEnd_ms, std::vector<RecordTimeRange> spans)
    : CMediaStream(std::move(content), id, uNow_ms, uEnd_ms) {
  m_spans = std::move(spans);
  // front() needs at least one span; playback starts at the first span's start, in whole seconds.
  m_uPosition_us = uint64_t{m_spans.front().dwStart} * kMicroseconds;
}

bool CMediaStream::AudioRuns() const {
  // Playback audio plays only at normal speed with sound on; at any other speed only video is
  // sent.
  return m_content->HasAudio() && (!IsPlayback() || (m_bSound && m_bySpeed == 1));
}

uint64_t CMediaStream::VideoInterval_us() const {
  uint64_t uInterval = kMicroseconds / m_content->uFrameRate;
  // At 25 fps the base is 40000 us. Speed 4 gives 10000 us, speed 34 (two times slower) gives
  // 80000 us, and speeds 0 and 1 keep the base.
  if (m_bySpeed > kSpeedSlowBase) return uInterval * (m_bySpeed - kSpeedSlowBase);
  if (m_bySpeed > 1) return uInterval / m_bySpeed;
  return uInterval;
}

std::vector<StreamFrame> CMediaStream::TakeDue(uint64_t uNow_ms) {
  std::vector<StreamFrame> frames;
  if (!m_bFinished && uNow_ms >= m_uEnd_ms) m_bFinished = true;
  if (m_bFinished || m_bPaused || (IsPlayback() && m_bySpeed == kSpeedFrameByFrame)) return frames;
  const uint64_t uNow_us = uNow_ms * 1000;
  const bool bVideo = m_content->HasVideo();
  const bool bAudio = AudioRuns();
  // Further than one second behind, the backlog is dropped instead of being sent in a burst.
  if (m_uNextVideo_us + kMaxLag_us < uNow_us) m_uNextVideo_us = uNow_us;
  // While audio is not running, its due time is held at least at now, so it does not catch up on
  // skipped blocks when it starts again.
  if (!bAudio || m_uNextAudio_us + kMaxLag_us < uNow_us) m_uNextAudio_us = std::max(m_uNextAudio_us, uNow_us);
  // At most 64 frames per call. The loop also ends once playback runs past its last span.
  for (int n = 0; n < kMaxFramesPerCall && !m_bFinished; ++n) {
    bool bVideoDue = bVideo && m_uNextVideo_us <= uNow_us;
    bool bAudioDue = bAudio && m_uNextAudio_us <= uNow_us;
    if (!bVideoDue && !bAudioDue) break;
    // Video wins a tie in due time.
    if (bVideoDue && (!bAudioDue || m_uNextVideo_us <= m_uNextAudio_us)) {
      frames.push_back(EmitVideo());
      m_uNextVideo_us += VideoInterval_us();
    } else {
      // The unit is read before EmitAudio moves m_nAudio on. For example, 480 samples at 8000 Hz
      // add 60000 us.
      const AudioUnit& unit = m_content->audio.units[m_nAudio];
      frames.push_back(EmitAudio());
      m_uNextAudio_us += uint64_t{unit.uSamples} * kMicroseconds / m_content->audio.uSampleRate;
    }
  }
  return frames;
}

std::optional<uint64_t> CMediaStream::NextDue_ms() const {
  if (m_bFinished) return std::nullopt;
  uint64_t uDue_ms = m_uEnd_ms;
  // While paused or frame by frame, the end time is returned so the caller still wakes to finish
  // the stream.
  if (m_bPaused || (IsPlayback() && m_bySpeed == kSpeedFrameByFrame)) return uDue_ms;
  if (m_content->HasVideo()) uDue_ms = std::min(uDue_ms, m_uNextVideo_us / 1000);
  if (AudioRuns()) uDue_ms = std::min(uDue_ms, m_uNextAudio_us / 1000);
  return uDue_ms;
}

void CMediaStream::Resume(uint64_t uNow_ms) {
  m_bPaused = false;
  // Both due times restart from now, so the paused time is not caught up.
  m_uNextVideo_us = m_uNextAudio_us = uNow_ms * 1000;
}

void CMediaStream::SetSpeed(uint8_t bySpeed, uint64_t uNow_ms) {
  m_bySpeed = bySpeed;
  m_uNextVideo_us = m_uNextAudio_us = uNow_ms * 1000;
}

// Ignores pause and speed; returns nothing once finished or when there is no video.
std::optional<StreamFrame> CMediaStream::NextFrame() {
  if (m_bFinished || !m_content->HasVideo()) return std::nullopt;
  return EmitVideo();
}

StreamFrame CMediaStream::EmitVideo() {
  const VideoUnit& unit = m_content->video[m_nVideo];
  m_nVideo = (m_nVideo + 1) % m_content->video.size();
  // A key unit opens a new group with ucSubSeq 0; each other unit counts up inside the group.
  if (unit.bKey) {
    ++m_usGroup;
    m_ucSubSeq = 0;
  } else {
    ++m_ucSubSeq;
  }
  FrameTime time = IsPlayback() ? FrameTime{static_cast<uint32_t>(m_uPosition_us / kMicroseconds),
                                            static_cast<uint32_t>(m_uPosition_us % kMicroseconds)}
                                : WallClock();
  std::vector<uint8_t> frame =
      WithPrefix(BuildVideoFrame(m_content->byVideoMode, m_usGroup, m_ucSubSeq, m_id, time, unit.bytes));
  // The frame is stamped first, then the position moves by one frame's duration at normal speed,
  // whatever the speed.
  if (IsPlayback()) AdvancePosition(kMicroseconds / m_content->uFrameRate);
  return {std::move(frame), unit.bytes, true};
}

StreamFrame CMediaStream::EmitAudio() {
  const AudioUnit& unit = m_content->audio.units[m_nAudio];
  m_nAudio = (m_nAudio + 1) % m_content->audio.units.size();
  std::vector<uint8_t> frame =
      WithPrefix(BuildAudioFrame(m_content->byAudioMode, ++m_usAudioSeq, m_id, m_uAudioSample, unit.bytes));
  m_uAudioSample += unit.uSamples;
  // Audio moves the record position only when there is no video to do it.
  if (IsPlayback() && !m_content->HasVideo())
    AdvancePosition(uint64_t{unit.uSamples} * kMicroseconds / m_content->audio.uSampleRate);
  return {std::move(frame), unit.bytes, false};
}

// Playback frames carry the record time of the frame and the end of the recording it belongs to.
std::vector<uint8_t> CMediaStream::WithPrefix(std::vector<uint8_t> frame) const {
  if (!IsPlayback()) return frame;
  return PrefixPlayback(frame, static_cast<uint32_t>(m_uPosition_us / kMicroseconds), m_spans[m_nSpan].dwEnd);
}

void CMediaStream::AdvancePosition(uint64_t uPlayed_us) {
  m_uPosition_us += uPlayed_us;
  if (m_uPosition_us < uint64_t{m_spans[m_nSpan].dwEnd} * kMicroseconds) return;
  // Past the last span the stream finishes, and m_nSpan stays on the last span so WithPrefix can
  // still index it. With spans 100-160 s and 300-400 s, reaching 160 s jumps to 300 s.
  if (++m_nSpan == m_spans.size()) {
    m_bFinished = true;
    m_nSpan = m_spans.size() - 1;
    return;
  }
  m_uPosition_us = uint64_t{m_spans[m_nSpan].dwStart} * kMicroseconds;
}

}  // namespace camsim
