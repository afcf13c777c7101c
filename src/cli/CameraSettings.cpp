/*
 * Looks settings up by name over the online and network tables. It also gives the setting families
 * their shared pieces: showing a record section, building refusals, and waiting on the session
 * loop while a request is sent again every second until its answer or event arrives.
 */
#include "cli/CameraSettings.h"

#include <algorithm>
#include <iostream>

#include "cli/DeviceInfoPrinter.h"
#include "lang/TextFormat.h"
#include "platform/TextConv.h"

const CameraSetting* FindCameraSetting(std::string_view szName) {
  // Online settings come first, so a name in both tables finds the online one; an unknown name
  // gives null.
  for (const CameraSetting* pSetting : AllCameraSettings())
    if (szName == pSetting->pszName) return pSetting;
  return nullptr;
}

std::vector<const CameraSetting*> AllCameraSettings() {
  std::vector<const CameraSetting*> all;
  for (size_t i = 0; i < g_nOnlineSettings; ++i) all.push_back(&g_onlineSettings[i]);
  for (size_t i = 0; i < g_nNetworkSettings; ++i) all.push_back(&g_networkSettings[i]);
  return all;
}

void ShowSection(SettingRun& run, CJsonWriter* pJson, const char* pszSection) {
  if (pJson)
    WriteDeviceSection(*pJson, "value", run.device, pszSection);
  else
    PrintDeviceSection(stdout, run.device, pszSection);
}

ApplyResult Refused(std::string szMessage) { return {ApplyResult::Refused, std::move(szMessage)}; }

ApplyResult RefusedText(uint32_t dwTextId, const std::vector<int64_t>& args) {
  std::u16string szText;
  // At most two arguments reach the text; any further ones are ignored.
  switch (args.size()) {
    case 0:
      szText = GetText(dwTextId);
      break;
    case 1:
      szText = FormatText(dwTextId, args[0]);
      break;
    default:
      szText = FormatText(dwTextId, args[0], args[1]);
      break;
  }
  return Refused(Utf16ToUtf8(szText));
}

ApplyResult RefusedRange(const std::string& szValue, int64_t nMin, int64_t nMax) {
  return Refused(szValue + " is from " + std::to_string(nMin) + " to " + std::to_string(nMax));
}

namespace {
// A lost request or answer is asked again this often while the command waits.
constexpr uint32_t RESEND_PERIOD_MS = 1000;

// Waits until done, sending at once and then again every RESEND_PERIOD_MS.
bool SendUntil(SettingRun& run, const std::function<bool()>& send, const std::function<bool()>& done) {
  // A next-send time of 0 makes the first poll send at once, unless the answer is already there.
  uint64_t nextSend = 0;
  bool bSent = true;
  return run.session.WaitUntil([&] {
    if (done()) return true;
    if (run.loop.NowMs() >= nextSend) {
      bSent = send();
      nextSend = run.loop.NowMs() + RESEND_PERIOD_MS;
    }
    // The result is true only when done was seen and no send failed. A failed send ends the wait
    // with false.
    return !bSent;  // nothing can be sent: stop waiting
  }) && bSent;
}
}  // namespace

bool FetchFlag(SettingRun& run, uint8_t QueryDoneFlags::*pFlag, const std::function<bool()>& sendQuery) {
  // Cleared first, so an answer stored before this query does not count.
  run.device.stQueryDone.*pFlag = 0;
  return SendUntil(run, sendQuery, [&] { return run.device.stQueryDone.*pFlag != 0; });
}

namespace {
// One engine event for a waiting command.
class CEventWaiter final : public IMessageTarget {
 public:
  explicit CEventWaiter(const std::function<bool(WPARAM, LPARAM)>& accept) : m_accept(accept) {}
  LRESULT OnMessage(HWND, UINT, WPARAM wParam, LPARAM lParam) override {
    // Only the first accepted message counts; later deliveries are not judged.
    if (!bArrived) bArrived = m_accept(wParam, lParam);
    return 0;
  }
  bool bArrived = false;

 private:
  // Held by reference, so the predicate must outlive the waiter, as the caller's argument does
  // here.
  const std::function<bool(WPARAM, LPARAM)>& m_accept;
};
}  // namespace

bool WaitForEventMessage(SettingRun& run, CEngBase& engine, uint8_t byEvent,
                         const std::function<void()>& send,
                         const std::function<bool(WPARAM, LPARAM)>& accept) {
  CEventWaiter waiter(accept);
  const HWND hWnd = run.loop.CreateWindow(&waiter);
  engine.Subscribe(byEvent, hWnd, WM_USER, false);
  const bool bArrived = SendUntil(
      run,
      [&] {
        // The send always reports success, so the wait ends only on an accepted event or when
        // WaitUntil itself returns false.
        send();
        return true;
      },
      [&] { return waiter.bArrived; });
  // Unsubscribed, and the window destroyed, before the local waiter goes away at return.
  engine.Unsubscribe(byEvent, hWnd);
  run.loop.DestroyWindow(hWnd);
  return bArrived;
}

bool ParseKeyValues(const std::vector<std::string>& values, const std::vector<std::string>& keys,
                    std::vector<std::pair<std::string, std::string>>& pairs, std::string& szError) {
  for (const std::string& value : values) {
    const size_t nEquals = value.find('=');
    // The key is the text before the first '=': "ssid=a=b" gives key ssid and value "a=b". An
    // argument without '=' is refused.
    const std::string key = value.substr(0, nEquals);
    if (nEquals == std::string::npos || std::find(keys.begin(), keys.end(), key) == keys.end()) {
      szError = "not a key=value of this setting: " + value;
      return false;
    }
    pairs.emplace_back(key, value.substr(nEquals + 1));
  }
  if (pairs.empty()) szError = "no value given";
  return !pairs.empty();
}

std::optional<std::string> ReadSecretLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  // A line ending in CR LF loses its CR; end of input gives no value.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}
