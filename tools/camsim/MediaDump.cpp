/*
 * Writes each streamed frame's codec bytes to the video or the audio dump, chosen by the frame's
 * kind. Both files are created empty at construction, and a frame whose kind has no file is
 * skipped.
 */
#include "MediaDump.h"

#include "ScenarioValues.h"

namespace camsim {
namespace {

void Open(std::ofstream& file, const std::string& path) {
  if (path.empty()) return;
  file.open(path, std::ios::binary | std::ios::trunc);
  if (!file) throw CScenarioError(path + ": cannot create the media dump file");
}

}  // namespace

CMediaDump::CMediaDump(const std::string& szVideoPath, const std::string& szAudioPath) {
  Open(m_video, szVideoPath);
  Open(m_audio, szAudioPath);
}

void CMediaDump::Write(const StreamFrame& frame) {
  std::ofstream& file = frame.bVideo ? m_video : m_audio;
  if (!file.is_open()) return;
  file.write(reinterpret_cast<const char*>(frame.codecBytes.data()),
             static_cast<std::streamsize>(frame.codecBytes.size()));
  // Flushed after each frame so that the file holds every frame sent so far.
  file.flush();
}

}  // namespace camsim
