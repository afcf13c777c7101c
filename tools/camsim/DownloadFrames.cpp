/*
 * Computes a download's frames on demand rather than storing them. In a stretch, video index i
 * lies i frame intervals after the stretch start, and an audio block lies after the samples of all
 * blocks before it; both loop over the files. Next merges the two by time, and EnterStretch finds
 * the first indexes at or after the window start in each new stretch.
 */
#include "DownloadFrames.h"

#include <algorithm>

#include "MediaFrames.h"

namespace camsim {
namespace {
constexpr uint64_t kMicroseconds = 1000000;
}  // namespace

// The window end is one second past dwTo and excluded, so all of the last second counts: dwFrom 10
// and dwTo 12 give [10 000 000, 13 000 000) µs.
CRecordedFrames::CRecordedFrames(std::shared_ptr<const MediaContent> content, const CameraId& id,
                                 std::vector<RecordTimeRange> stretches, uint32_t dwFrom, uint32_t dwTo)
    : m_content(std::move(content)),
      m_id(id),
      m_stretches(std::move(stretches)),
      m_uFrom_us(uint64_t{dwFrom} * kMicroseconds),
      m_uTo_us((uint64_t{dwTo} + 1) * kMicroseconds) {
  uint32_t uGroups = 0;
  uint8_t bySub = 0;
  // A group starts at each key unit. Units K P P K P give groups-before 1 1 1 2 2, sub-sequences 0
  // 1 2 0 1 and 2 groups per loop.
  for (const VideoUnit& unit : m_content->video) {
    if (unit.bKey) {
      ++uGroups;
      bySub = 0;
    } else {
      ++bySub;
    }
    m_groupsBefore.push_back(uGroups);
    m_subSeq.push_back(bySub);
  }
  m_uGroupsPerLoop = uGroups;
  for (const AudioUnit& unit : m_content->audio.units) {
    m_samplesBefore.push_back(m_uSamplesPerLoop);
    m_uSamplesPerLoop += unit.uSamples;
  }
  EnterStretch();
}

uint64_t CRecordedFrames::VideoTime_us(uint64_t uIndex) const {
  // The interval is in whole microseconds: 40 000 at 25 fps, so index 3 lies 120 000 µs after the
  // stretch start.
  return uint64_t{m_stretches[m_nStretch].dwStart} * kMicroseconds +
         uIndex * (kMicroseconds / m_content->uFrameRate);
}

uint64_t CRecordedFrames::AudioTime_us(uint64_t uIndex) const {
  const size_t nUnits = m_content->audio.units.size();
  // Counts the samples before the block across whole loops. With three blocks of 1024 samples,
  // index 4 gives 3072 + 1024 = 4096 samples, which is 512 000 µs at 8000 Hz.
  const uint64_t uSamples = uIndex / nUnits * m_uSamplesPerLoop + m_samplesBefore[uIndex % nUnits];
  return uint64_t{m_stretches[m_nStretch].dwStart} * kMicroseconds +
         uSamples * kMicroseconds / m_content->audio.uSampleRate;
}

// The first frames of the current stretch at or after the start of the window.
void CRecordedFrames::EnterStretch() {
  for (; m_nStretch < m_stretches.size(); ++m_nStretch) {
    const RecordTimeRange& stretch = m_stretches[m_nStretch];
    if (uint64_t{stretch.dwEnd} * kMicroseconds <= m_uFrom_us) continue;
    // A stretch starting at or after the window end stops the search. Next then finds no frame
    // before the window end in that stretch and steps past it.
    if (uint64_t{stretch.dwStart} * kMicroseconds >= m_uTo_us) break;
    const uint64_t uOrigin_us = uint64_t{stretch.dwStart} * kMicroseconds;
    const uint64_t uSkip_us = m_uFrom_us > uOrigin_us ? m_uFrom_us - uOrigin_us : 0;
    m_uVideo = 0;
    m_uAudio = 0;
    if (m_content->HasVideo()) {
      const uint64_t uInterval = kMicroseconds / m_content->uFrameRate;
      // Rounds up to the first picture at or after the window start: a skip of 1 000 010 µs at 40
      // 000 µs gives index 26, at 1 040 000 µs.
      m_uVideo = (uSkip_us + uInterval - 1) / uInterval;
    }
    if (m_content->HasAudio()) {
      // Whole loops first, then block by block.
      const uint64_t uLoop_us = m_uSamplesPerLoop * kMicroseconds / m_content->audio.uSampleRate;
      // A loop shorter than a microsecond gives 0, which leaves the whole walk to the loop below.
      m_uAudio = uLoop_us == 0 ? 0 : (uSkip_us / uLoop_us) * m_content->audio.units.size();
      while (AudioTime_us(m_uAudio) < m_uFrom_us) ++m_uAudio;
    }
    return;
  }
}

std::optional<RecordedFrame> CRecordedFrames::Next() {
  while (m_nStretch < m_stretches.size()) {
    const uint64_t uEnd_us = std::min(uint64_t{m_stretches[m_nStretch].dwEnd} * kMicroseconds, m_uTo_us);
    const bool bVideo = m_content->HasVideo() && VideoTime_us(m_uVideo) < uEnd_us;
    const bool bAudio = m_content->HasAudio() && AudioTime_us(m_uAudio) < uEnd_us;
    if (bVideo && (!bAudio || VideoTime_us(m_uVideo) <= AudioTime_us(m_uAudio))) return MakeVideo(m_uVideo++);
    if (bAudio) return MakeAudio(m_uAudio++);
    ++m_nStretch;
    EnterStretch();
  }
  return std::nullopt;
}

RecordedFrame CRecordedFrames::MakeVideo(uint64_t uIndex) const {
  const size_t nUnits = m_content->video.size();
  const size_t nUnit = uIndex % nUnits;
  const VideoUnit& unit = m_content->video[nUnit];
  // Group numbers keep counting across loops and wrap at 16 bits. With 5 units and 2 groups per
  // loop, index 8 is unit 3 of loop 1, so its group is 1*2 + 2 = 4.
  const auto usGroup = static_cast<uint16_t>(uIndex / nUnits * m_uGroupsPerLoop + m_groupsBefore[nUnit]);
  const uint64_t uTime_us = VideoTime_us(uIndex);
  const FrameTime time{static_cast<uint32_t>(uTime_us / kMicroseconds),
                       static_cast<uint32_t>(uTime_us % kMicroseconds)};
  return {BuildVideoFrame(m_content->byVideoMode, usGroup, m_subSeq[nUnit], m_id, time, unit.bytes),
          time.uSeconds,
          uTime_us,
          m_stretches[m_nStretch].dwEnd,
          unit.bytes,
          true};
}

RecordedFrame CRecordedFrames::MakeAudio(uint64_t uIndex) const {
  const size_t nUnits = m_content->audio.units.size();
  const AudioUnit& unit = m_content->audio.units[uIndex % nUnits];
  const uint64_t uSamples = uIndex / nUnits * m_uSamplesPerLoop + m_samplesBefore[uIndex % nUnits];
  const uint64_t uTime_us = AudioTime_us(uIndex);
  // Audio frames are numbered from 1 by their index, wrapping at 16 bits, and carry the running
  // sample count cut to 32 bits.
  return {BuildAudioFrame(m_content->byAudioMode, static_cast<uint16_t>(uIndex + 1), m_id,
                          static_cast<uint32_t>(uSamples), unit.bytes),
          static_cast<uint32_t>(uTime_us / kMicroseconds),
          uTime_us,
          m_stretches[m_nStretch].dwEnd,
          unit.bytes,
          false};
}

}  // namespace camsim
