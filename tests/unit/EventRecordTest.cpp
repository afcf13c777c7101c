// Compile-time checks of the event-to-record ties: a build that compiles is the passing test.
#include "protocol/EngBase.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/MSCmdEvents.h"
#include "protocol/OffCmdEvents.h"

namespace {

template <auto Id, typename Record>
concept CanRaise = requires(CEngBase& engine, Record& record) {
  engine.NotifyEvent<Id>(0, record);
};

// Short-lived records are const, the offline engine's kept ones are not.
static_assert(std::is_same_v<EventRecordType<EVT_VOLUME>, const VolumeReport>);
static_assert(std::is_same_v<EventRecordType<EVT_ANSWER_84>, const RawAnswer>);
static_assert(std::is_same_v<EventRecordType<MS_EVT_REC_TIME_RANGE>, const RecTimeRangeList>);
static_assert(std::is_same_v<EventRecordType<OFF_EVT_WIFI>, WifiInfo>);
static_assert(std::is_same_v<EventRecordType<OFF_EVT_3G>, ThreeGInfo>);
static_assert(std::is_same_v<EventRecordType<OFF_EVT_NET_PARAM>, NetParam>);

// Only the alarm time travels in wParam.
static_assert(EventRecord<EVT_ALARM_TIME>::bInWParam);
static_assert(!EventRecord<EVT_VIDEO_REPORT>::bInWParam);

// Events of plain values have no record; equal numbers of two engines are different events.
static_assert(!CarriesRecord<EVT_PASSWORD_RESULT>);
static_assert(!CarriesRecord<MS_EVT_RECORD_FINISH>);
static_assert(static_cast<int>(EVT_CAPABILITY) == static_cast<int>(OFF_EVT_DSERVER));
static_assert(!std::is_same_v<EventRecordType<EVT_CAPABILITY>, EventRecordType<OFF_EVT_DSERVER>>);

// A sender cannot raise an event with another record, nor a kept record from a const one.
static_assert(CanRaise<EVT_VOLUME, VolumeReport>);
static_assert(CanRaise<EVT_VOLUME, const VolumeReport>);
static_assert(!CanRaise<EVT_VOLUME, VideoReport>);
static_assert(!CanRaise<EVT_ANSWER_9D, ViewerWordsReport>);
static_assert(CanRaise<OFF_EVT_WIFI, WifiInfo>);
static_assert(!CanRaise<OFF_EVT_WIFI, const WifiInfo>);
static_assert(!CanRaise<OFF_EVT_3G_STATUS, ThreeGInfo>);

// A receiver gets the event's own type back, with its constness.
static_assert(std::is_same_v<decltype(EventRecordOf<EVT_SENSOR_9900>(0, 0)), const Sensor9900Report&>);
static_assert(std::is_same_v<decltype(EventRecordOf<OFF_EVT_WIFI>(0, 0)), WifiInfo&>);

}  // namespace
