/*
 * Reads and builds the SD and NAS recording settings and reads the SD card report. Each layout is
 * one field list written as a template over an I/O adapter, so Reader fills a RecordSettings from
 * the packet and Writer sends the same fields in the same order. After a read the session word is
 * split into resolution, frame rate and bit rate; before a write those three are packed back into
 * it, keeping the word's other bits.
 */
#include "protocol/CmdRecording.h"

namespace {
constexpr size_t SD_KEPT_BYTES = 5;
constexpr size_t NAS_KEPT_BYTES = 6;
constexpr uint32_t SESSION_MODE_FIELDS = 0xFFFFFE3C;  // bits 2-5, 9-15, 16-31

// The fields both layouts share, from the schedule on, in wire order. Reading and writing go
// through the same list so that both directions stay in step.
template <typename Io>
void ScheduleFields(Io& io, RecordSettings& s, size_t nKept) {
  io.Byte(s.bScheduleEnabled);
  io.Byte(s.byScheduleType);
  io.Byte(s.bHoursDefined);
  io.Bytes(s.byHourMask, sizeof s.byHourMask);
  io.Byte(s.byWeekdayMask);
  io.Bytes(s.byDateMask, sizeof s.byDateMask);
  io.Bytes(s.byHourPlan, sizeof s.byHourPlan);
  io.Bytes(s.byKept, nKept);
  io.Byte(s.byKeptByte);
}

// Byte, Word and Bytes take non-const references so one template serves both directions: the
// Reader overwrites them, the Writer only sends them.
struct Reader {
  CPacket& p;
  void Byte(uint8_t& v) { v = p.ReadU8(); }
  void Word(uint32_t& v) { v = p.ReadU32(); }
  void Bytes(void* pData, size_t n) { p.ReadBytes(pData, n); }
};

struct Writer {
  CPacket& p;
  void Byte(uint8_t& v) { p.WriteU8(v); }
  void Word(uint32_t& v) { p.WriteU32(v); }
  void Bytes(void* pData, size_t n) { p.WriteBytes(pData, n); }
};

// Inverse of PackSessionMode: resolution is 4 bits from bit 2, frame rate 7 bits from bit 9, bit
// rate the top 16 bits.
void SplitSessionMode(RecordSettings& s) {
  s.byResolution = static_cast<uint8_t>((s.dwSessionMode >> 2) & 0x0F);
  s.byFrameRate = static_cast<uint8_t>((s.dwSessionMode >> 9) & 0x7F);
  s.usBitrate = static_cast<uint16_t>(s.dwSessionMode >> 16);
}

template <typename Io>
void SdFields(Io& io, RecordSettings& s) {
  io.Word(s.dwSizeLimit);
  io.Byte(s.byFlags);
  io.Byte(s.bBootUpRecording);
  ScheduleFields(io, s, SD_KEPT_BYTES);
  io.Word(s.dwSessionMode);
}

template <typename Io>
void NasFields(Io& io, RecordSettings& s) {
  io.Word(s.dwSizeLimit);
  io.Word(s.dwNasAddress);
  io.Byte(s.byFlags);
  io.Bytes(s.szNasPath, sizeof s.szNasPath);
  io.Bytes(s.szNasAccount, sizeof s.szNasAccount);
  io.Bytes(s.szNasPassword, sizeof s.szNasPassword);
  ScheduleFields(io, s, NAS_KEPT_BYTES);
  io.Word(s.dwSessionMode);
}

template <typename Fields>
CmdBody BuildSettingsBody(const RecordSettings& settings, Fields fields) {
  // A copy, because the session word is rewritten and the field lists need non-const references.
  RecordSettings s = settings;
  s.dwSessionMode = PackSessionMode(s.dwSessionMode, s.byFrameRate, s.byResolution, s.usBitrate);
  // The record's size is an upper bound on the wire size.
  return WriteBody(sizeof s, [&](CPacket& p) {
    // Only requests carry the proof; the readers start directly at the size limit.
    p.WriteBytes(s.byProof, sizeof s.byProof);
    Writer w{p};
    fields(w, s);
  });
}
}  // namespace

// Bits 0, 1 and 6-8 of the received word are kept and the rest replaced; resolution 3, frame rate
// 25 and bit rate 512 give 0xC | 0x3200 | 0x02000000 over the kept bits. A frame rate above 127 or
// resolution above 15 is masked, not clamped.
uint32_t PackSessionMode(uint32_t dwReceived, uint8_t byFrameRate, uint8_t byResolution, uint16_t usBitrate) {
  return (dwReceived & ~SESSION_MODE_FIELDS) | (uint32_t{byResolution} & 0x0F) << 2 |
         (uint32_t{byFrameRate} & 0x7F) << 9 | uint32_t{usBitrate} << 16;
}

RecordSettings ReadSdRecordSettings(CPacket& body) {
  RecordSettings s;
  Reader r{body};
  SdFields(r, s);
  SplitSessionMode(s);
  return s;
}

RecordSettings ReadNasRecordSettings(CPacket& body) {
  RecordSettings s;
  Reader r{body};
  NasFields(r, s);
  SplitSessionMode(s);
  return s;
}

CmdBody BuildSdRecordSettingsBody(const RecordSettings& settings) {
  return BuildSettingsBody(settings, [](Writer& w, RecordSettings& s) { SdFields(w, s); });
}

CmdBody BuildNasRecordSettingsBody(const RecordSettings& settings) {
  return BuildSettingsBody(settings, [](Writer& w, RecordSettings& s) { NasFields(w, s); });
}

SDInfo ReadSDInfo(CPacket& body) {
  SDInfo info;
  info.dwCapacityMB = body.ReadU32();
  info.dwRecordDuration = body.ReadU32();
  info.dwUsedMB = body.ReadU32();
  // An answer that stops after the three words leaves the flag at its default.
  if (body.Remaining() >= 1) info.bRecordWithoutEnd = body.ReadU8();
  return info;
}
