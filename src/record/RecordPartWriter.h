#pragma once
// The file side of a download task: one writer per part of the range being fetched, which writes
// the part's frames into AVI files and names each file when it closes (on destruction at the
// latest).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct DownloadFrame;

class IRecordPartWriter {
 public:
  virtual ~IRecordPartWriter() = default;
  virtual bool FeedMediaData(const DownloadFrame& frame) = 0;
  // The end of the part (record time).
  virtual uint32_t GetEndTime() const = 0;
  // The frames fed so far end a whole second: a later write failure keeps exactly these.
  virtual void SetMark() = 0;
  // Closes and names the open file; WriteError then tells whether it reached the disk.
  virtual void Close() = 0;
  // errno of the write failure that stopped the writer, 0 while it writes. A stopped writer has
  // closed and named its file with the frames up to the mark and refuses every later frame.
  virtual int WriteError() const = 0;
};

// Makes the writer of the part [dwStartTimeSec, dwEndTimeSec] in the folder (ending in '/').
using RecordPartWriterFactory = std::function<std::unique_ptr<IRecordPartWriter>(
    uint32_t dwStartTimeSec, uint32_t dwEndTimeSec, const std::string& szFileDir)>;

// The AVI download writer.
RecordPartWriterFactory AviPartWriterFactory();
