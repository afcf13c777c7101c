#pragma once
// Joins downloaded AVI files into one standard MP4 file: the video is copied (the camera header
// stripped from each frame, which is timed by the header's own time, so gaps between files stay
// gaps of the same length), and the PCM sound is encoded to AAC. The video is timed in
// milliseconds, so two frames may lie up to 24 days apart; a file given twice is refused.
#include <cstdint>
#include <string>
#include <vector>

enum class ExportResult {
  Ok,
  MissingFile,  // an input cannot be opened
  NotOurs,      // an input is not one of our AVI files, or its codec differs from the others'
  Nothing,      // the inputs hold no video frame
  WriteFailed,  // the output cannot be written
  MuxFailed,    // the MP4 muxer refused the frames (its first complaint is the message)
};

struct ExportReport {
  ExportResult enResult = ExportResult::Ok;
  std::string szMessage;  // the reason when not Ok
  uint32_t dwVideoFrames = 0;
  uint32_t dwAudioPackets = 0;
  int64_t llDurationUs = 0;  // from the first to the last video frame
};

ExportReport ExportAviToMp4(const std::vector<std::string>& inputs, const std::string& szOutput);
