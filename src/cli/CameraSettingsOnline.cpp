// Settings of the online engine: name, clock, time format, password, RTSP, RTMP, camera port,
// dome, presets, patrol schedule and the PTZ and reboot actions.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cli/CameraSettings.h"
#include "cli/DeviceInfoPrinter.h"
#include "device/PasswordChange.h"
#include "device/PatrolEditor.h"
#include "device/PtzPresets.h"
#include "device/StreamQualityForm.h"
#include "lang/TextIds.h"
#include "platform/SecureWipe.h"
#include "platform/TextConv.h"
#include "protocol/CmdNetwork.h"
#include "protocol/CmdPatrol.h"
#include "protocol/CmdValidation.h"
#include "protocol/CmdViewer.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"

namespace {
// Mode argument of Cmd_CameraPort that writes the port; FetchCameraPort passes 0 in this place to
// read it.
constexpr uint16_t CAMERA_PORT_SET = 1;
// Pan and tilt speed that ApplyPtz uses when the command gives no speed.
constexpr uint8_t PTZ_DEFAULT_SPEED = 5;
// Inclusive upper bounds that ApplyRtsp checks before narrowing each value to a byte; the frame
// rate also has a lower bound of 1.
constexpr unsigned RTSP_RESOLUTION_MAX = 9;
constexpr unsigned RTSP_FORMAT_MAX = 7;
constexpr unsigned RTSP_FRAME_RATE_MAX = 127;

// Every command in this file goes through the one engine instance returned by CEngCmd::Instance.
CEngCmd& Eng() { return CEngCmd::Instance(); }

// Accepts only text that is wholly a decimal integer in int64_t range: "12" gives 12, while "12a",
// " 12", "" and out-of-range text return false; a leading minus parses, so callers reject
// negatives themselves.
bool ParseNumber(const std::string& text, int64_t& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Rejoins the words split by the shell with single spaces, so ["Front", "door"] becomes "Front
// door"; spacing inside one word is kept as given.
std::string Joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& v : values) text += (text.empty() ? "" : " ") + v;
  return text;
}

// --- name ----------------------------------------------------------------------------------

bool FetchName(SettingRun&) { return true; }  // every discovery answer carries it

// The name comes from the discovery record in UTF-16; text output passes it through TerminalText,
// while JSON output takes the converted text as it is.
void ShowName(SettingRun& run, CJsonWriter* pJson) {
  const std::string name = Utf16ToUtf8(run.device.szName);
  if (pJson)
    pJson->Value("value", name);
  else
    std::printf("name: %s\n", TerminalText(name).c_str());
}

ApplyResult ApplyName(SettingRun& run, const std::vector<std::string>& values) {
  const std::string name = Joined(values);
  if (!IsCameraNameSendable(name)) return Refused("the name must not be empty or begin with a space");
  // Length is counted in UTF-16 units, the unit of the stored name, not in UTF-8 bytes.
  if (Utf8ToUtf16(name).size() > CAMERA_NAME_CHARS)
    return Refused("the name is longer than " + std::to_string(CAMERA_NAME_CHARS) + " characters");
  // The last argument is true only when the device's type is PARENT.
  if (!Eng().Cmd_SetCameraName(run.device.dwDVIPID, name, run.device.enCameraType == PARENT))
    return {ApplyResult::Failed, "the camera is not listed"};
  // The new name comes with the next discovery answer.
  const std::u16string wanted = Utf8ToUtf16(name);
  // A fresh discovery round is started so that an answer carrying the new name can arrive within
  // the wait.
  Eng().Search();
  // The record's UTF-16 name is compared with the sent one, so a failure here means the command
  // went out but no answer with the new name arrived during the wait.
  if (!run.session.WaitUntil([&] { return run.device.szName == wanted; }))
    return {ApplyResult::Failed, "the camera did not report the new name"};
  return {};
}

// --- clock ---------------------------------------------------------------------------------

bool FetchNtp(SettingRun& run) {
  // The value shown for this setting is the NTP section, while ApplyClock writes the clock
  // directly, so get and set of "clock" do not deal in the same data.
  return FetchFlag(run, &QueryDoneFlags::bCmdGetNTP, [&] { return Eng().Cmd_GetNTP(run.device.dwDVIPID); });
}

void ShowNtp(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "ntp"); }

ApplyResult ApplyClock(SettingRun& run, const std::vector<std::string>& values) {
  ClockTime t{};
  const std::string text = Joined(values);
  // "now" takes the host's local time, not UTC.
  if (text == "now") {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0, hence the two offsets; the other fields
    // map unchanged.
    t = {static_cast<unsigned>(local.tm_year + 1900), static_cast<unsigned>(local.tm_mon + 1),
         static_cast<unsigned>(local.tm_mday),        static_cast<unsigned>(local.tm_hour),
         static_cast<unsigned>(local.tm_min),         static_cast<unsigned>(local.tm_sec)};
  } else if (std::sscanf(text.c_str(), "%u-%u-%u %u:%u:%u", &t.nYear, &t.nMonth, &t.nDay, &t.nHour,
                         &t.nMinute, &t.nSecond) != 6) {
    // Reached when fewer than six numbers match; %u takes any count of digits, so single-digit
    // months or hours also pass and ValidateClock judges the values.
    return Refused("the clock is \"now\" or \"YYYY-MM-DD HH:MM:SS\"");
  }
  if (Validation error = ValidateClock(t)) return RefusedText(error->dwTextId, error->args);
  // Nothing waits for an answer: success means only that the engine took the command for a listed
  // camera.
  if (!Eng().Cmd_SetClock(run.device.dwDVIPID, t)) return {ApplyResult::Failed, "the camera is not listed"};
  return {};
}

// --- time format ---------------------------------------------------------------------------

bool FetchTimeFormat(SettingRun& run) {
  return FetchFlag(run, &QueryDoneFlags::bCmdGetTimeFormat,
                   [&] { return Eng().Cmd_GetTimeFormat(run.device.dwDVIPID); });
}

void ShowTimeFormat(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "timeFormat"); }

ApplyResult ApplyTimeFormat(SettingRun& run, const std::vector<std::string>& values) {
  int64_t n = 0;
  if (values.size() != 1 || !ParseNumber(values[0], n) || n < 0)
    return Refused("the time format is a number");
  if (Validation error = ValidateTimeFormat(static_cast<unsigned>(n)))
    return RefusedText(error->dwTextId, error->args);
  // The byte also carries the time-display switch, which a new format must not turn back on.
  if (!FetchTimeFormat(run)) return {ApplyResult::Failed, "the camera did not report its time format"};
  // TimeFormatByte merges the new format into the byte just read, which is why the fetch above
  // must succeed first; the send result itself is not checked.
  Eng().Cmd_SetTimeFormat(run.device.dwDVIPID,
                          TimeFormatByte(run.device.bTimeFormat, static_cast<uint8_t>(n)));
  return {};
}

// --- password ------------------------------------------------------------------------------

void ShowNothing(SettingRun&, CJsonWriter*) {}

ApplyResult ApplyPassword(SettingRun& run, const std::vector<std::string>& values) {
  if (!values.empty()) return Refused("the passwords are read from standard input, old then new");
  std::optional<std::string> szOld = ReadSecretLine();
  std::optional<std::string> szNew = ReadSecretLine();
  uint8_t oldPassword[PASSWORD_BYTES] = {}, newPassword[PASSWORD_BYTES] = {};
  // Created before the first return, so its destructor runs with both strings and both buffers on
  // every exit path below.
  const CWipeOnExit wipe(szOld, szNew, oldPassword, newPassword);
  if (!szOld || !szNew) return Refused("standard input must hold the old and the new password, one per line");
  // Sizes are bytes of the UTF-8 text and are checked so the memcpy calls stay inside the fixed
  // buffers; a shorter password is left zero-padded.
  if (szOld->size() > PASSWORD_BYTES || szNew->size() > PASSWORD_BYTES)
    return Refused("a password has at most 16 characters");
  std::memcpy(oldPassword, szOld->data(), szOld->size());
  std::memcpy(newPassword, szNew->data(), szNew->size());
  // The camera's verifier stands in for the password a window would have stored.
  const PasswordInfo& info = run.device.stPasswordInfo;
  // The old password is checked against the device record before anything is sent; a camera that
  // reports no password skips the check.
  if (info.HasPassword() && !info.TestPassword(oldPassword)) return RefusedText(IDS_HINT_PASSERR);

  CPasswordChange change(run.loop, Eng(), run.session.Devices(), {});
  if (change.Start(run.device, oldPassword, newPassword) == CPasswordChange::Outcome::NotSent)
    return {ApplyResult::Failed, "the password change could not be sent"};
  // The wait's own result is ignored; if it ends with the outcome still Waiting, the default case
  // below reports no answer.
  run.session.WaitUntil([&] { return change.GetOutcome() != CPasswordChange::Outcome::Waiting; });
  switch (change.GetOutcome()) {
    case CPasswordChange::Outcome::Accepted:
      return {};
    case CPasswordChange::Outcome::Refused:
      return {ApplyResult::Failed,
              "the camera refused the password change (" + std::to_string(change.Result()) + ")"};
    default:
      return {ApplyResult::Failed, "the camera did not answer the password change"};
  }
}

// --- RTSP ----------------------------------------------------------------------------------

bool FetchRtsp(SettingRun& run) {
  // The RTSP report is requested with Cmd_ControlRTSP and all zero arguments.
  return FetchFlag(run, &QueryDoneFlags::bCmdGetRtsp,
                   [&] { return Eng().Cmd_ControlRTSP(run.device.dwDVIPID, 0, 0, 0, 0, 0); });
}

void ShowRtsp(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "rtsp"); }

ApplyResult ApplyRtsp(SettingRun& run, const std::vector<std::string>& values) {
  if (values.empty() || (values[0] != "main" && values[0] != "sub"))
    return Refused("name the stream: main or sub");
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues({values.begin() + 1, values.end()}, {"resolution", "format", "fps", "bitrate", "auth"},
                      pairs, szError))
    return Refused(szError);
  // The current report is read first so that keys left out keep the camera's values when the whole
  // record is sent back.
  if (!FetchRtsp(run)) return {ApplyResult::Failed, "the camera did not report its RTSP settings"};
  // Both stream words carry the rate-control flag of the camera's video report.
  const bool bVideoReport = FetchFlag(run, &QueryDoneFlags::bCmdGetVideoReport,
                                      [&] { return Eng().Cmd_LoadConfig(run.device.dwDVIPID); });
  if (!bVideoReport) return {ApplyResult::Failed, "the camera did not report its video settings"};
  RtspReport rtsp = run.device.stRtspReport;
  const bool bMain = values[0] == "main";
  for (const auto& [key, text] : pairs) {
    int64_t n = 0;
    // Every value, auth included, must be a non-negative integer; each range is checked before the
    // narrowing cast.
    if (!ParseNumber(text, n) || n < 0) return Refused(key + ": not a number: " + text);
    if (key == "resolution") {
      if (n > RTSP_RESOLUTION_MAX) return RefusedRange("the resolution", 0, RTSP_RESOLUTION_MAX);
      (bMain ? rtsp.byMainResolution : rtsp.bySubResolution) = static_cast<uint8_t>(n);
    } else if (key == "format") {
      if (n > RTSP_FORMAT_MAX) return RefusedRange("the format", 0, RTSP_FORMAT_MAX);
      (bMain ? rtsp.byMainVideoFormat : rtsp.bySubVideoFormat) = static_cast<uint8_t>(n);
    } else if (key == "fps") {
      if (n < 1 || n > RTSP_FRAME_RATE_MAX) return RefusedRange("the frame rate", 1, RTSP_FRAME_RATE_MAX);
      (bMain ? rtsp.byMainFrameRate : rtsp.bySubFrameRate) = static_cast<uint8_t>(n);
    } else if (key == "bitrate") {
      // A true result from CheckStreamBitrate refuses the value.
      if (CheckStreamBitrate(n)) return RefusedRange("the bit rate", 1, BPS_MAX_KBPS);
      (bMain ? rtsp.usMainBitrate : rtsp.usSubBitrate) = static_cast<uint16_t>(n);
    } else {
      // Authentication is a single field shared by both streams, so "main" and "sub" set the same
      // switch; any nonzero number enables it.
      rtsp.bEnableAuthenticate = n != 0;
    }
  }
  // The rate-control flag comes from the video report fetched above; the command is sent without
  // waiting for a reply.
  Eng().Cmd_ViewerCommand(run.device.dwDVIPID,
                          ViewerSetRtsp(rtsp, run.device.stVideoReport.byRateControl != 0));
  return {};
}

// --- RTMP ----------------------------------------------------------------------------------

bool FetchRtmp(SettingRun& run) {
  const uint32_t dwId = run.device.dwDVIPID;
  // Only an EVT_RTMP carrying this camera's id ends the wait; answers for other ids return false
  // and are passed over, and the accepted settings are copied into run.rtmp.
  return WaitForEvent<EVT_RTMP>(
      run, Eng(), [&] { Eng().Cmd_GetRTMPStreamName(dwId); },
      [&](uintptr_t uId, const RtmpSettings& rtmp) {
        if (uId != dwId) return false;
        run.rtmp = rtmp;
        return true;
      });
}

void ShowRtmp(SettingRun& run, CJsonWriter* pJson) {
  const RtmpSettings& rtmp = run.rtmp;
  if (pJson) {
    pJson->BeginArray("value");
    // JSON lists every url entry, while the text line below prints only the first two.
    for (const RtmpUrl& url : rtmp.url)
      pJson->BeginObject()
          .Value("enabled", url.bEnabled != 0)
          .Value("url", std::string(RtmpUrlText(url)))
          .EndObject();
    pJson->EndArray();
  } else {
    std::printf("rtmp: enable1=%d url1=%s enable2=%d url2=%s\n", rtmp.url[0].bEnabled,
                std::string(RtmpUrlText(rtmp.url[0])).c_str(), rtmp.url[1].bEnabled,
                std::string(RtmpUrlText(rtmp.url[1])).c_str());
  }
}

ApplyResult ApplyRtmp(SettingRun& run, const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues(values, {"url1", "enable1", "url2", "enable2"}, pairs, szError))
    return Refused(szError);
  if (!FetchRtmp(run)) return {ApplyResult::Failed, "the camera did not report its RTMP settings"};
  // The camera's current values seed both slots, so keys left out keep what the camera has.
  std::string urls[2] = {std::string(RtmpUrlText(run.rtmp.url[0])),
                         std::string(RtmpUrlText(run.rtmp.url[1]))};
  bool enabled[2] = {run.rtmp.url[0].bEnabled != 0, run.rtmp.url[1].bEnabled != 0};
  for (const auto& [key, text] : pairs) {
    // The slot comes from the key's last digit: "url2" or "enable2" gives '2' - '1' = 1; with the
    // four keys passed to ParseKeyValues this is 0 or 1.
    const int i = key.back() - '1';
    if (key.starts_with("url"))
      urls[i] = text;
    else
      enabled[i] = text != "0";
  }
  // Validation sees the merged values, so a URL already on the camera is checked again together
  // with the new switches.
  if (Validation error = ValidateRtmp(enabled[0], urls[0], enabled[1], urls[1]))
    return RefusedText(error->dwTextId, error->args);
  // Zero-initialized, so the bytes after each copied URL are zero and fields not set here start
  // cleared.
  RtmpSettings rtmp{};
  for (int i = 0; i < 2; ++i) {
    rtmp.url[i].bEnabled = enabled[i];
    rtmp.url[i].byLength = static_cast<uint8_t>(urls[i].size());
    std::memcpy(rtmp.url[i].szUrl, urls[i].data(), urls[i].size());
  }
  const uint32_t dwId = run.device.dwDVIPID;
  // Success needs an EVT_RTMP_SET_ACK whose wParam equals this camera's id.
  if (!WaitForEvent<EVT_RTMP_SET_ACK>(
          run, Eng(), [&] { Eng().Cmd_SetRTMPStreamName(dwId, rtmp); },
          [&](WPARAM wParam, LPARAM) { return wParam == dwId; }))
    return {ApplyResult::Failed, "the camera did not acknowledge the RTMP settings"};
  return {};
}

// --- camera port ---------------------------------------------------------------------------

bool FetchCameraPort(SettingRun& run) {
  // The port is read with mode 0 and port 0.
  return FetchFlag(run, &QueryDoneFlags::bCmdGetCameraPort,
                   [&] { return Eng().Cmd_CameraPort(run.device.dwDVIPID, 0, 0); });
}

void ShowCameraPort(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "cameraPort"); }

ApplyResult ApplyCameraPort(SettingRun& run, const std::vector<std::string>& values) {
  int64_t n = 0;
  if (values.size() != 1 || !ParseNumber(values[0], n)) return Refused("the camera port is a number");
  if (Validation error = ValidateCameraPort(n)) return RefusedText(error->dwTextId, error->args);
  // ValidateCameraPort judges the range before the 16-bit cast; the command is sent without
  // waiting for a reply.
  Eng().Cmd_CameraPort(run.device.dwDVIPID, CAMERA_PORT_SET, static_cast<uint16_t>(n));
  return {};
}

// --- dome ----------------------------------------------------------------------------------

bool FetchDome(SettingRun& run) {
  const uint32_t dwId = run.device.dwDVIPID;
  // Same pattern as FetchRtmp: DOME_QUERY is sent and the first EVT_DOME for this id fills
  // run.dome.
  return WaitForEvent<EVT_DOME>(
      run, Eng(), [&] { Eng().Cmd_Dome(dwId, DOME_QUERY, 0, 0); },
      [&](uintptr_t uId, const DomeInfo& dome) {
        if (uId != dwId) return false;
        run.dome = dome;
        return true;
      });
}

void ShowDome(SettingRun& run, CJsonWriter* pJson) {
  // byAddress is widened to int so it is written as a number rather than a character.
  if (pJson)
    pJson->BeginObject("value")
        .Value("address", static_cast<int>(run.dome.byAddress))
        .Value("baudRate", static_cast<int>(run.dome.usBaudRate))
        .EndObject();
  else
    std::printf("dome: address=%u baudRate=%u\n", run.dome.byAddress, run.dome.usBaudRate);
}

ApplyResult ApplyDome(SettingRun& run, const std::vector<std::string>& values) {
  int64_t nBaud = 0;
  // Only the baud rate is parsed here; the address goes to ValidateDome as text, which returns the
  // parsed byte through byAddress.
  if (values.size() != 2 || !ParseNumber(values[1], nBaud) || nBaud < 0)
    return Refused("give the dome address and the baud rate");
  uint8_t byAddress = 0;
  // Range errors are rewritten with the dome address label and the two bounds from error->args;
  // other errors keep their own text.
  if (Validation error = ValidateDome(values[0], static_cast<uint32_t>(nBaud), byAddress))
    return error->dwTextId == IDS_HINT_RANGE_ERROR
               ? RefusedRange("the dome address", error->args[0], error->args[1])
               : RefusedText(error->dwTextId, error->args);
  // No reply is awaited.
  Eng().Cmd_Dome(run.device.dwDVIPID, DOME_SET, byAddress, static_cast<uint16_t>(nBaud));
  return {};
}

// --- presets -------------------------------------------------------------------------------

bool FetchPresets(SettingRun& run) {
  return FetchFlag(run, &QueryDoneFlags::bCmdGetPreset,
                   [&] { return Eng().Cmd_PTZQueryPreset(run.device.dwDVIPID); });
}

void ShowPresets(SettingRun& run, CJsonWriter* pJson) {
  // The list is the engine's stored copy and may be null; a null list gives an empty JSON array or
  // a bare "presets:" line.
  const PresetList* pList = Eng().GetPresetList(run.device.dwDVIPID);
  if (pJson) {
    pJson->BeginArray("value");
    if (pList)
      for (const auto& [number, name] : pList->mapNames)
        pJson->BeginObject().Value("number", number).Value("name", name).EndObject();
    pJson->EndArray();
    return;
  }
  std::printf("presets:");
  if (pList)
    for (const auto& [number, name] : pList->mapNames)
      std::printf(" %u=%s", number, QuotedText(name).c_str());
  std::printf("\n");
}

// Presets are numbered from 1 to the count the camera reports.
ApplyResult CheckPresetNumber(const PresetList* pList, int64_t n) {
  // A null list counts as zero presets, so every number is refused and callers may use the list
  // afterwards without a null check.
  const int64_t nCount = pList ? pList->usCount : 0;
  if (n < 1 || n > nCount) return RefusedRange("the preset number", 1, nCount);
  return {};
}

ApplyResult ApplyPresetName(SettingRun& run, const std::vector<std::string>& values) {
  int64_t n = 0;
  // The UINT16_MAX bound keeps the later 16-bit cast exact; the name may span several words.
  if (values.size() < 2 || !ParseNumber(values[0], n) || n < 0 || n > UINT16_MAX)
    return Refused("give the preset number and its name");
  if (!FetchPresets(run)) return {ApplyResult::Failed, "the camera did not report its presets"};
  const PresetList* pList = Eng().GetPresetList(run.device.dwDVIPID);
  if (const ApplyResult range = CheckPresetNumber(pList, n); range.enOutcome != ApplyResult::Sent)
    return range;
  const std::string name = Joined({values.begin() + 1, values.end()});
  if (Validation error = ValidatePresetName(name, pList ? pList->byNameLength : 0))
    return RefusedText(error->dwTextId, error->args);
  // pList is non-null here because CheckPresetNumber refuses every number for a null list.
  const PresetNames named = NamedPresets(pList->mapNames);
  PresetNames edited = named;
  // operator[] adds entry n when that preset had no name yet, so the two maps passed to
  // PresetChanges differ only at n.
  edited[static_cast<uint32_t>(n)] = name;
  SendPresetChanges(Eng(), run.device.dwDVIPID, PresetChanges(named, edited));
  return {};
}

ApplyResult ApplyGotoPreset(SettingRun& run, const std::vector<std::string>& values) {
  int64_t n = 0;
  if (values.size() != 1 || !ParseNumber(values[0], n) || n < 0 || n > UINT16_MAX)
    return Refused("give the preset number");
  if (!FetchPresets(run)) return {ApplyResult::Failed, "the camera did not report its presets"};
  if (const ApplyResult range = CheckPresetNumber(Eng().GetPresetList(run.device.dwDVIPID), n);
      range.enOutcome != ApplyResult::Sent)
    return range;
  // Nothing waits for the camera to reach the preset.
  Eng().Cmd_PTZGotoPreset(run.device.dwDVIPID, static_cast<uint16_t>(n));
  return {};
}

// --- PTZ and reboot ------------------------------------------------------------------------

ApplyResult ApplyPtz(SettingRun& run, const std::vector<std::string>& values) {
  // Maps the direction words to engine actions; "stop" is handled apart since it has no direction.
  static const std::pair<const char*, PtzAction> kActions[] = {
      {"up", PTZ_UP}, {"down", PTZ_DOWN}, {"left", PTZ_LEFT}, {"right", PTZ_RIGHT}};
  int64_t nSpeed = PTZ_DEFAULT_SPEED;
  // The speed is optional and bounded 0..255 so the byte casts keep it exactly; "ptz left 10"
  // moves at 10, "ptz left" at 5.
  if (values.empty() || values.size() > 2 ||
      (values.size() == 2 && (!ParseNumber(values[1], nSpeed) || nSpeed < 0 || nSpeed > 255)))
    return Refused("give up, down, left, right or stop, and a speed 0..255");
  const uint32_t dwId = run.device.dwDVIPID;
  if (values[0] == "stop") {
    Eng().Cmd_PTZStop(dwId);
    return {};
  }
  for (const auto& [pszName, enAction] : kActions)
    if (values[0] == pszName) {
      // The one speed is given for both speed arguments.
      Eng().Cmd_PTZMove(dwId, enAction, static_cast<uint8_t>(nSpeed), static_cast<uint8_t>(nSpeed));
      return {};
    }
  return Refused("not a PTZ action: " + values[0]);
}

ApplyResult ApplyReboot(SettingRun& run, const std::vector<std::string>& values) {
  if (!values.empty()) return Refused("reboot takes no value");
  // Sent without waiting; any answer from the camera is not checked.
  Eng().Cmd_Reboot(run.device.dwDVIPID);
  return {};
}

// --- patrol schedule -----------------------------------------------------------------------

bool FetchPatrol(SettingRun& run) {
  return FetchFlag(run, &QueryDoneFlags::bCmdAutoScanSchedule,
                   [&] { return Eng().Cmd_QueryAutoScanSchedule(run.device.dwDVIPID); });
}

void ShowPatrol(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "patrolSchedule"); }

// "G:P,P,..." into the group's presets.
std::optional<ApplyResult> ApplyPatrolGroup(PatrolSchedule& schedule, const std::string& text) {
  unsigned uGroup = 0;
  int nUsed = 0;
  // %n records the offset after the colon only when the colon matched, so nUsed of 0 means no
  // colon; the count of 1 alone would also accept "3" with no list.
  if (std::sscanf(text.c_str(), "%u:%n", &uGroup, &nUsed) != 1 || nUsed == 0 || uGroup >= PATROL_GROUPS)
    return Refused("a group is G:P,P,... with G 0..9: " + text);
  PatrolGroup& group = schedule.groups[uGroup];
  // The group is cleared first, so the given list replaces its presets rather than adding to them;
  // "3:" with nothing after leaves group 3 empty.
  group = PatrolGroup{};
  group.byGroupNumber = static_cast<uint8_t>(uGroup);
  // Each pass reads one number and skips at most one comma; "1,,2" is refused at the second comma
  // because %u cannot read it.
  for (const char* p = text.c_str() + nUsed; *p;) {
    unsigned uPreset = 0;
    int nLength = 0;
    if (std::sscanf(p, "%u%n", &uPreset, &nLength) != 1 || uPreset > 255)
      return Refused("not a preset list: " + text);
    if (Validation error = AddPatrolPreset(group, static_cast<uint8_t>(uPreset)))
      return RefusedText(error->dwTextId, error->args);
    p += nLength;
    if (*p == ',') ++p;
  }
  // nullopt means the group was accepted; a value is the refusal to return.
  return std::nullopt;
}

// "G:HH:MM-HH:MM" added to the time ranges in their order.
std::optional<ApplyResult> ApplyPatrolRange(PatrolRanges& ranges, const std::string& text) {
  unsigned uGroup = 0, h1 = 0, m1 = 0, h2 = 0, m2 = 0;
  // Hours may be 24 so a range can end at 24:00; minutes run 0..59.
  if (std::sscanf(text.c_str(), "%u:%u:%u-%u:%u", &uGroup, &h1, &m1, &h2, &m2) != 5 ||
      uGroup >= PATROL_GROUPS || h1 > 24 || h2 > 24 || m1 > 59 || m2 > 59)
    return Refused("a time range is G:HH:MM-HH:MM: " + text);
  // Each time is packed as hour * 256 + minute, so 08:30 becomes 8 * 256 + 30 = 2078.
  if (Validation error = AddPatrolRange(ranges, static_cast<uint8_t>(uGroup), h1 * 256 + m1, h2 * 256 + m2))
    return RefusedText(error->dwTextId, error->args);
  return std::nullopt;
}

ApplyResult ApplyPatrol(SettingRun& run, const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues(values, {"enable", "group", "range"}, pairs, szError)) return Refused(szError);
  if (!FetchPatrol(run)) return {ApplyResult::Failed, "the camera did not report its patrol schedule"};
  // Edits go to this copy of the fetched schedule and reach the camera only through the send
  // below.
  PatrolSchedule schedule = run.device.stPatrolSchedule;
  schedule.byOperation = PATROL_OP_SET;
  // The ranges are unpacked into a list for editing and must be packed back by StorePatrolRanges
  // before sending.
  PatrolRanges ranges = LoadPatrolRanges(schedule);
  bool bRangesGiven = false;
  for (const auto& [key, text] : pairs) {
    std::optional<ApplyResult> refused;
    if (key == "enable") {
      schedule.bEnable = text != "0";
    } else if (key == "group") {
      refused = ApplyPatrolGroup(schedule, text);
    } else {
      if (!bRangesGiven) ranges.clear();  // the ranges given replace the stored ones
      bRangesGiven = true;
      refused = ApplyPatrolRange(ranges, text);
    }
    // The first refusal ends the run; the edited copy is dropped and nothing is sent.
    if (refused) return *refused;
  }
  // Needed because range edits live only in ranges until stored back into schedule.
  StorePatrolRanges(schedule, ranges);
  const uint32_t dwId = run.device.dwDVIPID;
  if (!WaitForEvent<EVT_PATROL_SCHEDULE>(
          run, Eng(), [&] { Eng().Cmd_AutoScanSchedule(dwId, schedule); },
          [&](uintptr_t uId, const PatrolSchedule& answer) {
            // Only an answer for this camera marked as a set operation ends the wait, so a query
            // answer does not count as the acknowledgement.
            return uId == dwId && answer.byOperation == PATROL_OP_SET;
          }))
    return {ApplyResult::Failed, "the camera did not acknowledge the patrol schedule"};
  return {};
}
}  // namespace

// Each entry binds a setting name to its fetch, show and apply functions; password, reboot, ptz
// and preset have no fetch and show nothing.
const CameraSetting g_onlineSettings[] = {
    {"name", FetchName, ShowName, ApplyName},
    {"clock", FetchNtp, ShowNtp, ApplyClock},
    {"time-format", FetchTimeFormat, ShowTimeFormat, ApplyTimeFormat},
    {"password", nullptr, ShowNothing, ApplyPassword},
    {"rtsp", FetchRtsp, ShowRtsp, ApplyRtsp},
    {"rtmp", FetchRtmp, ShowRtmp, ApplyRtmp},
    {"camera-port", FetchCameraPort, ShowCameraPort, ApplyCameraPort},
    {"dome", FetchDome, ShowDome, ApplyDome},
    {"preset-name", FetchPresets, ShowPresets, ApplyPresetName},
    {"patrol", FetchPatrol, ShowPatrol, ApplyPatrol},
    {"reboot", nullptr, ShowNothing, ApplyReboot},
    {"ptz", nullptr, ShowNothing, ApplyPtz},
    {"preset", nullptr, ShowNothing, ApplyGotoPreset},
};
// Taken from the table with std::size, so adding an entry keeps the count right.
const size_t g_nOnlineSettings = std::size(g_onlineSettings);
