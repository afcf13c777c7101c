// camsim's media file reader: H.264 and MPEG-4 elementary streams cut into units, GSM, ADTS AAC and
// mu-law cut into blocks. The first byte picks the reader, the rest is the file. camsim is an
// executable, not a library, so its reader is compiled in here.
#include <cstddef>
#include <cstdint>
#include <span>

#include "../../tools/camsim/MediaUnits.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> file(data + 1, size - 1);
  try {
    switch (data[0] % 5) {
      case 0:
        camsim::SplitVideo(file, camsim::EVideoCodec::H264);
        break;
      case 1:
        camsim::SplitVideo(file, camsim::EVideoCodec::Mpeg4);
        break;
      case 2:
        camsim::SplitAudio(file, camsim::EAudioCodec::Gsm);
        break;
      case 3:
        camsim::SplitAudio(file, camsim::EAudioCodec::Aac);
        break;
      default:
        camsim::SplitAudio(file, camsim::EAudioCodec::Ulaw);
        break;
    }
  } catch (const camsim::CScenarioError&) {
  }
  return 0;
}
