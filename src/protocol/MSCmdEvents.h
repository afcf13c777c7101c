#pragma once
// Events of the record-query engine (CEngBase::Notify) and the records they point to. A record
// exists only while its event is delivered.
#include <cstdint>

#include "protocol/EventRecord.h"

enum MSCmdEvent : uint8_t {
  MS_EVT_REC_DATE = 0,        // wParam 0, lParam RecDateList
  MS_EVT_REC_HOUR = 1,        // wParam 0, lParam RecHourMap
  MS_EVT_REC_MINUTE = 2,      // wParam 0, lParam RecMinuteMap
  MS_EVT_RECORD_FINISH = 3,   // wParam 0, lParam the camera id itself
  MS_EVT_REC_TIME_RANGE = 4,  // wParam usMsVersion of the answer, lParam RecTimeRangeList
};

// Mark byte of an hour or minute: bit 0 recordings present; with bit 0, a non-zero value under
// REC_MARK_KIND_MASK marks recordings of the second kind.
constexpr uint8_t REC_MARK_PRESENT = 0x01;
constexpr uint8_t REC_MARK_KIND_MASK = 0x1E;

struct RecDateList {
  uint32_t dwDVIPID;
  uint32_t dwCount;
  const uint32_t* pDates;  // yyyymmdd, in the camera's order
};

struct RecHourMap {
  uint32_t dwDVIPID;
  uint32_t dwDate;
  uint8_t byHours[24];  // mark bytes as received
  uint8_t byReserved[4];
};

struct RecMinuteMap {
  uint32_t dwDVIPID;
  uint32_t dwDate;
  uint32_t dwHour;
  uint8_t byMinutes[60];  // mark bytes as received
};

struct RecTimeRange {
  uint32_t dwDVIPID;
  uint32_t dwStartTime;  // record times
  uint32_t dwEndTime;
};

struct RecTimeRangeList {
  uint32_t dwCount;
  const RecTimeRange* pRanges;
};

// The record each event carries.
template <>
struct EventRecord<MS_EVT_REC_DATE> : RecordInLParam<const RecDateList> {};
template <>
struct EventRecord<MS_EVT_REC_HOUR> : RecordInLParam<const RecHourMap> {};
template <>
struct EventRecord<MS_EVT_REC_MINUTE> : RecordInLParam<const RecMinuteMap> {};
template <>
struct EventRecord<MS_EVT_REC_TIME_RANGE> : RecordInLParam<const RecTimeRangeList> {};
