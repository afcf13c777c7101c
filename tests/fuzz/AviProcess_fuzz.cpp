// Downloaded frames through the AVI layer into a scratch file: video frames with arbitrary
// extension headers and pictures, and sound frames. The first byte chooses MPEG-4 or H.264 and the
// raw flag; each frame is a flags byte (bit 7 sound, bits 0-3 the place in its group: 0 a key frame,
// bits 4-6 added to the group number), a 16-bit length and its bytes. Limits of 1 MB and 2 s make
// the layer ask for new files, which its owner makes at once, from inside the event as the download
// task does.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "avi/AVIProcess.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

const std::string& ScratchFile() {
  static const std::string s_szPath = [] {
    std::string szTemplate = (std::filesystem::temp_directory_path() / "velmora-avifuzz-XXXXXX").string();
    return std::string(mkdtemp(szTemplate.data())) + "/fuzz.avi";
  }();
  return s_szPath;
}

class COwner : public IAVIEvents {
 public:
  COwner(int nMode, bool bRaw) : m_nMode(nMode), m_bRaw(bRaw) {}
  void NeedReCreateFile() override { m_pAvi.reset(); }
  void OnError(int) override {}

  IKXOAVI* Avi() {
    if (!m_pAvi) {
      m_pAvi.reset(CreateIKXOAVI(this));
      m_pAvi->SetMaxFileSize(1);
      m_pAvi->SetMaxDuration(2);
      if (!m_pAvi->Create(ScratchFile(), u"/records/cam/140101000000.avi", m_bRaw, m_nMode, -1, -1, -1))
        m_pAvi.reset();
    }
    return m_pAvi.get();
  }

 private:
  struct Deleter {
    void operator()(IKXOAVI* p) const { DestroyIKXOAVI(p); }
  };
  int m_nMode;
  bool m_bRaw;
  std::unique_ptr<IKXOAVI, Deleter> m_pAvi;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  av_log_set_level(AV_LOG_QUIET);
  COwner owner((pData[0] & 1) != 0 ? AVI_MODE_MPEG4 : AVI_MODE_H264, (pData[0] & 2) != 0);
  uint16_t usGroup = 0;
  fuzz::ForEachDatagram(pData + 1, nSize - 1, [&](uint8_t byFlags, std::span<const uint8_t> frame) {
    IKXOAVI* pAvi = owner.Avi();
    if (!pAvi) return;
    const uint8_t ucSubSeq = byFlags & 0x0F;
    usGroup = uint16_t(usGroup + ((byFlags >> 4) & 7));
    if ((byFlags & 0x80) != 0)
      pAvi->WriteAudioData(frame.data(), frame.size(), usGroup);
    else
      pAvi->WriteVideoData(frame.data(), frame.size(), usGroup, ucSubSeq);
  });
  return 0;
}
