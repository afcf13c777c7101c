// The record-query answers: each body checked and read into its record, then raised as an event.
// A body of the wrong length is ignored; one too short to read throws to Dispatch.
#include <vector>

#include "log/DebugLog.h"
#include "net/Packet.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdEvents.h"

void CMSCmd::OnGetRecDateResponse(const AnswerContext& answer) {
  DisabledTrace("ipcam: OnGetRecDateResponse ");
  CPacket& body = answer.body;
  const size_t nLength = body.Remaining();
  // Eight bytes are needed for the camera id and the count before the count can be checked.
  if (nLength < 8) return;
  RecDateList list{};
  list.dwDVIPID = body.ReadU32();
  list.dwCount = body.ReadU32();
  // The body must be exactly 8 + 4 × count bytes. The 64-bit product matters here: a count of
  // 0x40000000 would wrap to 0 in 32 bits and match an 8-byte body.
  if (nLength - 8 != 4 * static_cast<uint64_t>(list.dwCount)) return;
  std::vector<uint32_t> dates(list.dwCount);
  for (uint32_t& dwDate : dates) dwDate = body.ReadU32();
  // pDates points into the local vector, so it is valid only while the event is delivered.
  list.pDates = dates.data();
  NotifyEvent<MS_EVT_REC_DATE>(0, list);
}

void CMSCmd::OnGetRecHourResponse(const AnswerContext& answer) {
  CPacket& body = answer.body;
  // 32 bytes are 4 for the id, 4 for the date and 24 hour marks; byReserved is not read and stays
  // zero from the {} initialisation.
  if (body.Remaining() != 32) return;
  RecHourMap map{};
  map.dwDVIPID = body.ReadU32();
  map.dwDate = body.ReadU32();
  body.ReadBytes(map.byHours, sizeof map.byHours);
  NotifyEvent<MS_EVT_REC_HOUR>(0, map);
}

void CMSCmd::OnGetRecMinuteResponse(const AnswerContext& answer) {
  CPacket& body = answer.body;
  // 72 bytes are 12 for the id, date and hour, plus 60 minute marks.
  if (body.Remaining() != 72) return;
  RecMinuteMap map{};
  map.dwDVIPID = body.ReadU32();
  map.dwDate = body.ReadU32();
  map.dwHour = body.ReadU32();
  body.ReadBytes(map.byMinutes, sizeof map.byMinutes);
  NotifyEvent<MS_EVT_REC_MINUTE>(0, map);
}

void CMSCmd::OnRecordFinish(const AnswerContext& answer) {
  // Nothing is read from the body; the camera id comes from the envelope and travels as the plain
  // value.
  Notify(MS_EVT_RECORD_FINISH, 0, static_cast<LPARAM>(answer.dwDVIPID));
}

void CMSCmd::OnGetRecTimeResponse(const AnswerContext& answer) {
  CPacket& body = answer.body;
  const size_t nLength = body.Remaining();
  if (nLength < 4) return;
  const uint32_t dwCount = body.ReadU32();
  // A count of 2, for example, needs exactly 4 + 24 = 28 bytes.
  if (nLength - 4 != 12 * static_cast<uint64_t>(dwCount)) return;
  std::vector<RecTimeRange> ranges(dwCount);
  for (RecTimeRange& range : ranges) {
    range.dwDVIPID = body.ReadU32();
    range.dwStartTime = body.ReadU32();
    range.dwEndTime = body.ReadU32();
  }
  if (!ranges.empty()) DisabledTrace("ipcam6: CMSCmd::OnGetRecTimeResponse id %d", ranges.front().dwDVIPID);
  RecTimeRangeList list{dwCount, ranges.data()};
  // The answer's record-protocol version travels as the event's plain value.
  NotifyEvent<MS_EVT_REC_TIME_RANGE>(answer.usMsVersion, list);
}
