#pragma once
// Files of what a camera sent: the video elementary stream (the pictures without the frame and
// extension headers) and the audio frames (codec bytes only), appended in sending order, so that
// tests can compare what a client received or wrote with what went out.
#include <fstream>
#include <string>

#include "MediaStream.h"

namespace camsim {

class CMediaDump {
 public:
  // Empty names write nothing. Throws CScenarioError when a file cannot be created.
  CMediaDump(const std::string& szVideoPath, const std::string& szAudioPath);

  void Write(const StreamFrame& frame);

 private:
  std::ofstream m_video;
  std::ofstream m_audio;
};

}  // namespace camsim
