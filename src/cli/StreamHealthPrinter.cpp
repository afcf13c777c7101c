/*
 * Formats a media stream's health record for the command-line tools, either as one text line or as
 * a JSON object in the writer. FramesLost sums the per-cause loss counters, and both the text line
 * and the JSON total use it. kLossKeys gives the JSON key for each MediaDrop index, so its order
 * must follow that enumeration. WriteReceivedStream and PrintReceivedStream show the same data in
 * the two output forms: picture count, optional video file and optional stream health.
 */
#include "cli/StreamHealthPrinter.h"

#include <cstdio>
#include <numeric>

#include "app/CameraTarget.h"
#include "media/ElementaryStreamWriter.h"
#include "net/IpText.h"

namespace {
// JSON keys of the loss causes, in the order of MediaDrop.
constexpr const char* kLossKeys[size_t(MediaDrop::Count)] = {
    "shortDatagram",   "oversizeSegment", "noSlot",          "purged",
    "discardedOldest", "oversizeFrame",   "refusedByFilter", "overBudget",
};
}  // namespace

// Adds every MediaDrop counter. Starting from uint64_t{0} keeps the sum in 64 bits; for example,
// counters 2, 0 and 5 with the rest zero give 7.
uint64_t FramesLost(const StreamHealth& health) {
  return std::accumulate(health.ulFramesLost.begin(), health.ulFramesLost.end(), uint64_t{0});
}

std::string StreamHealthLine(const StreamHealth& health) {
  // A line longer than 255 characters is cut by snprintf instead of overflowing the buffer.
  char line[256];
  // The 64-bit counters are cast to unsigned long long to match %llu. The bit rate is divided by
  // 1000 to print kbit/s, so 812345 bit/s prints as 812.
  std::snprintf(
      line, sizeof line,
      "%s %s:%u frames %llu lost %llu gaps %llu %u fps %u kbit/s key every %u decode errors %llu delay %u ms",
      StreamRoleName(health.enRole), DottedIp(health.dwSenderIp).c_str(), unsigned(health.usSenderPort),
      static_cast<unsigned long long>(health.ulFramesDelivered),
      static_cast<unsigned long long>(FramesLost(health)),
      static_cast<unsigned long long>(health.ulSequenceGaps), unsigned(health.uFrameRate),
      unsigned(health.uBitRate / 1000), unsigned(health.uKeyFrameInterval),
      static_cast<unsigned long long>(health.ulDecodeErrors), unsigned(health.uDecodeDelay_ms));
  return line;
}

void WriteStreamHealth(CJsonWriter& json, const StreamHealth& health) {
  json.BeginObject()
      .Value("role", StreamRoleName(health.enRole))
      .Value("sender", DottedIp(health.dwSenderIp))
      .Value("port", int(health.usSenderPort))
      .Value("framesDelivered", int64_t(health.ulFramesDelivered))
      .Value("framesLostTotal", int64_t(FramesLost(health)))
      .BeginObject("framesLost");
  // framesLost is a nested object with one member per loss cause, written in MediaDrop order.
  for (size_t i = 0; i < size_t(MediaDrop::Count); ++i)
    json.Value(kLossKeys[i], int64_t(health.ulFramesLost[i]));
  // This EndObject closes framesLost; the last one closes the stream object itself.
  json.EndObject()
      .Value("sequenceGaps", int64_t(health.ulSequenceGaps))
      .Value("frameRate", health.uFrameRate)
      .Value("bitRate", health.uBitRate)
      .Value("keyFrameInterval", health.uKeyFrameInterval)
      .Value("decodeErrors", int64_t(health.ulDecodeErrors))
      .Value("decodeDelayMs", health.uDecodeDelay_ms)
      .EndObject();
}

void WriteReceivedStream(CJsonWriter& json, const std::optional<StreamHealth>& stream, uint32_t dwPictures,
                         const std::string& szVideo, const CElementaryStreamWriter& video) {
  // Members are written into an object the caller has already opened; no object of its own is
  // started.
  json.Value("pictures", dwPictures);
  if (!szVideo.empty())
    json.BeginObject("video")
        .Value("file", szVideo)
        .Value("frames", video.Frames())
        .Value("bytes", int64_t(video.Bytes()))
        .EndObject();
  // "streams" is always present and is an empty array when no media arrived, so a reader finds the
  // key either way.
  json.BeginArray("streams");
  if (stream) WriteStreamHealth(json, *stream);
  json.EndArray();
}

void PrintReceivedStream(const std::optional<StreamHealth>& stream, uint32_t dwDVIPID, uint32_t dwPictures,
                         const std::string& szVideo, const CElementaryStreamWriter& video) {
  // When there is no stream, the line names the camera, in hex, that sent nothing.
  if (stream)
    std::printf("%s\n", StreamHealthLine(*stream).c_str());
  else
    std::printf("no media arrived from %s\n", CameraIdHex(dwDVIPID).c_str());
  std::printf("pictures decoded: %u\n", unsigned(dwPictures));
  if (!szVideo.empty())
    std::printf("wrote %s: %u frames, %llu bytes\n", szVideo.c_str(), unsigned(video.Frames()),
                static_cast<unsigned long long>(video.Bytes()));
}
