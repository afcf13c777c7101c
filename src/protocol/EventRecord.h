#pragma once
// The record an engine event carries, tied to the event number at compile time. Each event that
// carries a record specialises EventRecord beside its number; senders raise it with
// CEngBase::NotifyEvent<Id>, receivers read it with EventRecordOf<Id>, and both refuse another
// type. Events without a specialisation carry plain values and use CEngBase::Notify.
//
// The record type is const when the record lives only during the event and non-const when the
// engine keeps it, so a receiver may hold on to it (and fill it in) afterwards.
#include <cstdint>
#include <type_traits>

#include "platform/Types.h"

template <auto Id>
struct EventRecord;

// Every specialisation derives from one of these: the record's pointer travels in lParam (the
// other parameter being the camera id or a plain value), or in wParam with the camera id in lParam.
template <typename Record>
struct RecordInLParam {
  using type = Record;
  static constexpr bool bInWParam = false;
};
template <typename Record>
struct RecordInWParam {
  using type = Record;
  static constexpr bool bInWParam = true;
};

template <auto Id>
using EventRecordType = typename EventRecord<Id>::type;

// Event Id carries a record: its number has a specialisation.
template <auto Id>
concept CarriesRecord = requires {
  typename EventRecord<Id>::type;
};

// A record of this type may be raised as event Id's record: the event's own type, and not const
// where the event's record is one the engine keeps (a const record does not turn into a kept one).
template <typename Record, typename EventType>
inline constexpr bool kRecordFits =
    std::conjunction_v<std::is_same<std::remove_const_t<Record>, std::remove_const_t<EventType>>,
                       std::is_convertible<Record*, EventType*>>;

template <auto Id, typename Record>
concept RecordOfEvent = kRecordFits<Record, EventRecordType<Id>>;

// The record of event Id from the parameters of its window message, valid as its type says.
template <auto Id>
EventRecordType<Id>& EventRecordOf(WPARAM wParam, LPARAM lParam) {
  const uintptr_t uAddress = EventRecord<Id>::bInWParam ? wParam : static_cast<uintptr_t>(lParam);
  return *reinterpret_cast<EventRecordType<Id>*>(uAddress);
}

// The plain value that travels beside event Id's record (the camera id, or what the event names).
template <auto Id>
uintptr_t EventValueOf(WPARAM wParam, LPARAM lParam) {
  return EventRecord<Id>::bInWParam ? static_cast<uintptr_t>(lParam) : wParam;
}
