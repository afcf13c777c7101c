#pragma once
// The camera settings that `velmoractl get` and `set` edit. Each reads its value from the camera's
// record (asking the camera first), and checks and sends a new value with the same core checks and
// requests that the configuration pages use.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "cli/JsonWriter.h"
#include "protocol/EngBase.h"
#include "protocol/EventRecord.h"
#include "protocol/OnlineRecords.h"

struct SettingRun {
  CCliSession& session;
  CPollEventLoop& loop;
  DeviceInfo& device;
  // Answers that the camera record does not keep.
  RtmpSettings rtmp{};
  DomeInfo dome{};
};

// What a set did: refused (a check failed: nothing was sent), failed (sent, but the camera did
// not confirm in time) or sent.
struct ApplyResult {
  enum Outcome { Sent, Refused, Failed } enOutcome = Sent;
  std::string szMessage;  // why it was refused or failed; with Sent, what the user should know
};

struct CameraSetting {
  const char* pszName;
  // Asks the camera for the current value and waits for it; null for actions.
  bool (*Fetch)(SettingRun& run);
  // Writes the current value: a JSON member "value", or a text line.
  void (*Show)(SettingRun& run, CJsonWriter* pJson);
  // Checks the values and sends the change.
  ApplyResult (*Apply)(SettingRun& run, const std::vector<std::string>& values);
};

const CameraSetting* FindCameraSetting(std::string_view szName);
// Every setting, for the usage text.
std::vector<const CameraSetting*> AllCameraSettings();

// Shared by the setting families.
// The current value as the record section of that key ("rtsp", "netParam", ...).
void ShowSection(SettingRun& run, CJsonWriter* pJson, const char* pszSection);
ApplyResult Refused(std::string szMessage);
ApplyResult RefusedText(uint32_t dwTextId, const std::vector<int64_t>& args = {});
// A number outside its range, named: the window's range text speaks of ports whatever the value.
ApplyResult RefusedRange(const std::string& szValue, int64_t nMin, int64_t nMax);
// Clears the query-done flag, sends the query and waits until the answer is stored, asking again
// every second meanwhile.
bool FetchFlag(SettingRun& run, uint8_t QueryDoneFlags::*pFlag, const std::function<bool()>& sendQuery);
// Sends (again every second) until one message of the engine's event arrives that the predicate
// accepts (it runs inside the delivery). Requests are sent again only while nothing was accepted,
// so a repeated set request carries the same values.
bool WaitForEventMessage(SettingRun& run, CEngBase& engine, uint8_t byEvent,
                         const std::function<void()>& send,
                         const std::function<bool(WPARAM, LPARAM)>& accept);

// What an awaited event hands its predicate: the value beside its record and the record, typed,
// or the message's parameters for an event that carries plain values.
template <auto Id>
struct EventPredicate {
  using type = std::function<bool(WPARAM, LPARAM)>;
};
template <auto Id>
requires CarriesRecord<Id>
struct EventPredicate<Id> {
  using type = std::function<bool(uintptr_t uValue, EventRecordType<Id>& record)>;
};

// WaitForEventMessage for event Id, whose predicate reads the event's own record type.
template <auto Id>
bool WaitForEvent(SettingRun& run, CEngBase& engine, const std::function<void()>& send,
                  const typename EventPredicate<Id>::type& accept) {
  if constexpr (CarriesRecord<Id>)
    return WaitForEventMessage(run, engine, Id, send, [&accept](WPARAM wParam, LPARAM lParam) {
      return accept(EventValueOf<Id>(wParam, lParam), EventRecordOf<Id>(wParam, lParam));
    });
  else
    return WaitForEventMessage(run, engine, Id, send, accept);
}
// key=value arguments; false with a message on a malformed one or an unknown key.
bool ParseKeyValues(const std::vector<std::string>& values, const std::vector<std::string>& keys,
                    std::vector<std::pair<std::string, std::string>>& pairs, std::string& szError);
// Reads one line from standard input (a secret: never echoed or logged).
std::optional<std::string> ReadSecretLine();

extern const CameraSetting g_onlineSettings[];
extern const size_t g_nOnlineSettings;
extern const CameraSetting g_networkSettings[];
extern const size_t g_nNetworkSettings;
