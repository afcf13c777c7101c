// The part writer of a download task: the AVI download writer of the part's range.
#include "record/DownloadRecordAVI.h"
#include "record/RecordPartWriter.h"

namespace {
// Adapts CDownloadRecordAVI to IRecordPartWriter by forwarding each call to the one writer it
// holds by value. That writer is therefore destroyed together with this object.
class CAviPartWriter final : public IRecordPartWriter {
 public:
  CAviPartWriter(uint32_t dwStartTimeSec, uint32_t dwEndTimeSec, const std::string& szFileDir)
      : m_avi(dwStartTimeSec, dwEndTimeSec, szFileDir) {}
  bool FeedMediaData(const DownloadFrame& frame) override { return m_avi.FeedMediaData(frame); }
  uint32_t GetEndTime() const override { return m_avi.GetEndTime(); }
  void SetMark() override { m_avi.SetMark(); }
  void Close() override { m_avi.Close(); }
  int WriteError() const override { return m_avi.WriteError(); }

 private:
  CDownloadRecordAVI m_avi;
};
}  // namespace

// Each call of the returned factory makes a new, separately owned writer for one part, from that
// part's start and end seconds and its folder.
RecordPartWriterFactory AviPartWriterFactory() {
  return [](uint32_t dwStartTimeSec, uint32_t dwEndTimeSec, const std::string& szFileDir) {
    return std::make_unique<CAviPartWriter>(dwStartTimeSec, dwEndTimeSec, szFileDir);
  };
}
