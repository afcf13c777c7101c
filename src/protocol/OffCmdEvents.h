#pragma once
// Events of the offline engine and the records they carry; wParam is always 0. Records "kept" stay
// at their address while the engine lives, overwritten by later answers for the same camera (their
// type is not const); all other records only during the event.
#include <cstdint>

#include "protocol/EventRecord.h"
#include "protocol/OffCmdRecords.h"
#include "protocol/RawAnswer.h"

enum OffCmdEvent : uint8_t {
  OFF_EVT_NET_PARAM = 0,   // the kept NetParam
  OFF_EVT_DSERVER = 1,     // DServerInfo
  OFF_EVT_FIRM_REQ = 2,    // RawAnswer: serial 20, status byte
  OFF_EVT_FIRM_WRITE = 3,  // RawAnswer: serial 20, stage, status, percent, result
  OFF_EVT_FIRM_SEND = 4,   // RawAnswer: serial 20, 32-bit block number
  OFF_EVT_WIFI = 5,        // the kept WifiInfo
  OFF_EVT_WIFI_SET = 6,    // RawAnswer
  OFF_EVT_3G = 7,          // the kept ThreeGInfo
  OFF_EVT_3G_SET = 8,      // RawAnswer
  OFF_EVT_3G_STATUS = 9,   // ThreeGStatus
  OFF_EVT_RESULT = 10,     // OffResultAnswer
  OFF_EVT_PORT = 33,       // OffPortAnswer
};

// The record each event carries.
template <>
struct EventRecord<OFF_EVT_NET_PARAM> : RecordInLParam<NetParam> {};
template <>
struct EventRecord<OFF_EVT_DSERVER> : RecordInLParam<const DServerInfo> {};
template <>
struct EventRecord<OFF_EVT_FIRM_REQ> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<OFF_EVT_FIRM_WRITE> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<OFF_EVT_FIRM_SEND> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<OFF_EVT_WIFI> : RecordInLParam<WifiInfo> {};
template <>
struct EventRecord<OFF_EVT_WIFI_SET> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<OFF_EVT_3G> : RecordInLParam<ThreeGInfo> {};
template <>
struct EventRecord<OFF_EVT_3G_SET> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<OFF_EVT_3G_STATUS> : RecordInLParam<const ThreeGStatus> {};
template <>
struct EventRecord<OFF_EVT_RESULT> : RecordInLParam<const OffResultAnswer> {};
template <>
struct EventRecord<OFF_EVT_PORT> : RecordInLParam<const OffPortAnswer> {};
