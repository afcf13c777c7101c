/*
 * Reads record-protocol request packets and builds the camera's answers. AnswerRecordQuery reads
 * the 16-byte header and parses the body of the four query codes. It fills the answer body from
 * the Recordings functions and wraps it in a header that carries the camera's version.
 * ReadPlaybackRequest only decodes the stream-control requests, for the caller to act on.
 */
#include "RecordQuery.h"

#include "SimLog.h"
#include "Wire.h"

namespace camsim {
namespace {

// A camera id inside a record-query body: the client's u32 of the id bytes taken little-endian,
// written big-endian, so the id bytes arrive reversed.
uint32_t BodyId(const CameraId& id) {
  // Example: id bytes 11 22 33 44 give 0x44332211, the u32 a matching request carries.
  return uint32_t{id[3]} << 24 | uint32_t{id[2]} << 16 | uint32_t{id[1]} << 8 | id[0];
}

// The header is 1 + 1 + 5 x 2 + 4 = 16 bytes, kRecordHeaderSize, with the version at offsets 8-9.
std::vector<uint8_t> Header(uint8_t byCode, uint16_t usMsVersion) {
  CWireWriter writer;
  writer.WriteU8(kRecordMagic);
  writer.WriteU8(byCode);
  writer.WriteU16(1);
  writer.WriteU16(1);
  writer.WriteU16(0);
  writer.WriteU16(usMsVersion);
  writer.WriteU16(0);
  writer.WriteU32(0);
  return std::move(writer.Data());
}

std::vector<uint8_t> Packet(uint8_t byCode, uint16_t usMsVersion, CWireWriter& body) {
  std::vector<uint8_t> packet = Header(byCode, usMsVersion);
  packet.insert(packet.end(), body.Data().begin(), body.Data().end());
  return packet;
}

}  // namespace

std::optional<std::vector<uint8_t>> AnswerRecordQuery(std::span<const uint8_t> packet, const RecordSide& side,
                                                      const CameraId& id, const char* pszLabel) {
  CWireReader reader(packet);
  uint8_t byMagic = reader.ReadU8();
  uint8_t byCode = reader.ReadU8();
  // The whole header is read before the magic is checked, so a packet shorter than 16 bytes throws
  // even when its magic is wrong.
  reader.ReadBytes(kRecordHeaderSize - 2);
  if (byMagic != kRecordMagic) {
    LogVerbose("%s: record query with magic 0x%02X ignored", pszLabel, byMagic);
    return std::nullopt;
  }

  CWireWriter body;
  uint8_t byAnswer = 0;
  uint32_t dwId = 0;
  switch (byCode) {
    case 0x21: {  // dates
      dwId = reader.ReadU32();
      std::vector<uint32_t> dates = RecordDates(side.recordings);
      body.WriteU32(dwId);
      body.WriteU32(static_cast<uint32_t>(dates.size()));
      for (uint32_t dwDate : dates) body.WriteU32(dwDate);
      byAnswer = 0x22;
      LogVerbose("%s: record dates: %zu", pszLabel, dates.size());
      break;
    }
    case 0x14: {  // hours of a date
      dwId = reader.ReadU32();
      uint32_t dwDate = reader.ReadU32();
      reader.ReadU32();
      body.WriteU32(dwId);
      body.WriteU32(dwDate);
      // The body holds 24 mark bytes, one per hour of the date.
      body.WriteBytes(HourMarks(side.recordings, dwDate));
      byAnswer = 0x15;
      LogVerbose("%s: record hours of %u", pszLabel, dwDate);
      break;
    }
    case 0x16: {  // minutes of an hour
      dwId = reader.ReadU32();
      // The u32 between the id and the date is read and not used.
      reader.ReadU32();
      uint32_t dwDate = reader.ReadU32();
      uint32_t uHour = reader.ReadU32();
      body.WriteU32(dwId);
      body.WriteU32(dwDate);
      body.WriteU32(uHour);
      body.WriteBytes(MinuteMarks(side.recordings, dwDate, uHour));
      byAnswer = 0x17;
      LogVerbose("%s: record minutes of %u hour %u", pszLabel, dwDate, uHour);
      break;
    }
    case 0x12: {  // time range
      // In this request the id is the second u32, not the first.
      reader.ReadU32();
      dwId = reader.ReadU32();
      std::optional<RecordTimeRange> range = RecordRange(side.recordings);
      // The count is 0 or 1, because the range covers all recordings as one entry.
      body.WriteU32(range ? 1 : 0);
      if (range) {
        body.WriteU32(dwId);
        body.WriteU32(range->dwStart);
        body.WriteU32(range->dwEnd);
      }
      byAnswer = 0x13;
      LogVerbose("%s: record time range: %s", pszLabel, range ? "one entry" : "none");
      break;
    }
    default:
      LogVerbose("%s: record request 0x%02X acknowledged, not answered", pszLabel, byCode);
      return std::nullopt;
  }
  // The id is checked only after the body is built, so a packet that is too short throws whichever
  // camera it names.
  if (dwId != BodyId(id)) {
    LogVerbose("%s: record request 0x%02X names camera id %08X, not this camera's: not answered", pszLabel,
               byCode, dwId);
    return std::nullopt;
  }
  return Packet(byAnswer, side.usMsVersion, body);
}

std::optional<PlaybackRequest> ReadPlaybackRequest(std::span<const uint8_t> packet) {
  CWireReader reader(packet);
  // Here the magic is checked before the rest of the header is read, so a wrong magic returns
  // nothing without throwing.
  if (reader.ReadU8() != kRecordMagic) return std::nullopt;
  PlaybackRequest request;
  request.byCode = reader.ReadU8();
  reader.ReadBytes(kRecordHeaderSize - 2);
  // Fields a code does not carry keep their defaults, so bySpeed stays 1 for every code but start
  // and speed.
  switch (request.byCode) {
    case kRecordStart:
      request.dwValue = reader.ReadU32();
      // The bytes between the fields are read and dropped, and the trailing u32 of a start request
      // is not read.
      reader.ReadU8();
      request.bySpeed = reader.ReadU8();
      request.dwStart = reader.ReadU32();
      reader.ReadU32();
      request.dwEnd = reader.ReadU32();
      break;
    case kRecordSound:
    case kRecordSetupA:
    case kRecordSetupB:
      request.dwValue = reader.ReadU32();
      break;
    case kRecordSpeed:
      request.bySpeed = reader.ReadU8();
      break;
    case kRecordStop:
    case kRecordPause:
    case kRecordResume:
    case kRecordNextFrame:
      break;
    default:
      return std::nullopt;
  }
  return request;
}

std::vector<uint8_t> RecordFinishedPacket(uint16_t usMsVersion) {
  CWireWriter body;
  // With an empty body, the packet is only the 16-byte header.
  return Packet(kRecordFinished, usMsVersion, body);
}

}  // namespace camsim
