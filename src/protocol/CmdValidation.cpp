/*
 * Implements the set-request checks: each returns an empty Validation on success, or a
 * ValidationError with a text id, its number arguments and the index of the failing input. Checks
 * run in a fixed order and the first failure is returned, so a caller sees one message at a time.
 */
#include "protocol/CmdValidation.h"

#include <algorithm>
#include <cstring>

#include "lang/TextIds.h"
#include "protocol/CmdViewer.h"

namespace {
constexpr int64_t MIN_BITRATE = 1;

// The arguments default to none and the field to the first one.
ValidationError Error(uint32_t dwTextId, std::vector<int64_t> args = {}, int nField = 0) {
  return {dwTextId, std::move(args), nField};
}

bool EmptyOrLeadingSpace(std::string_view s) { return s.empty() || s.front() == ' '; }

bool Overlap(uint32_t dwStartA, uint32_t dwEndA, uint32_t dwStartB, uint32_t dwEndB) {
  // Ends are inclusive: [10,20] and [20,30] overlap because neither end lies strictly before the
  // other's start.
  return !(dwEndA < dwStartB) && !(dwEndB < dwStartA);
}
}  // namespace

bool IsCameraNameSendable(std::string_view szName) { return !EmptyOrLeadingSpace(szName); }

Validation ValidateDome(std::string_view szAddress, uint32_t dwBaudRate, uint8_t& byAddress) {
  if (szAddress.empty()) return Error(IDS_HINT_VALUE_EMPTY_ERROR);
  uint64_t nAddress = 0;
  for (char c : szAddress) {
    if (c < '0' || c > '9') return Error(IDS_HINT_VALUE_EMPTY_ERROR);
    // The running value is capped at 1000 so a long digit string cannot overflow, and a capped
    // value still fails the range check below. For example "040" gives 40, which is above 32.
    nAddress = std::min<uint64_t>(nAddress * 10 + static_cast<unsigned>(c - '0'), 1000);
  }
  if (nAddress > DOME_ADDRESS_MAX) return Error(IDS_HINT_RANGE_ERROR, {0, DOME_ADDRESS_MAX});
  if (std::find(std::begin(DOME_BAUD_RATES), std::end(DOME_BAUD_RATES), dwBaudRate) ==
      std::end(DOME_BAUD_RATES))
    return Error(IDS_HINT_SEL_BAUDRATE_ERROR, {}, 1);
  // The output is written only after both checks pass.
  byAddress = static_cast<uint8_t>(nAddress);
  return std::nullopt;
}

Validation ValidateCameraPort(int64_t nPort) {
  if (nPort < CAMERA_PORT_MIN || nPort > CAMERA_PORT_MAX)
    return Error(IDS_HINT_RANGE_ERROR, {CAMERA_PORT_MIN, CAMERA_PORT_MAX});
  return std::nullopt;
}

Validation ValidatePasswordChange(std::span<const uint8_t, 16> oldPassword,
                                  std::span<const uint8_t, 16> stored, std::string_view szNew,
                                  std::string_view szConfirm) {
  // All 16 bytes are compared, padding included.
  if (!std::equal(oldPassword.begin(), oldPassword.end(), stored.begin())) return Error(IDS_HINT_PASSERR);
  if (szNew != szConfirm) return Error(IDS_HINT_CONFIRMPASSERR, {}, 1);
  return std::nullopt;
}

Validation ValidateRtmp(bool bEnabled1, std::string_view szUrl1, bool bEnabled2, std::string_view szUrl2) {
  // Both emptiness checks run before either length check, so a blank enabled row 2 is reported
  // ahead of an overlong row 1. Lengths are checked even for disabled rows.
  if (bEnabled1 && EmptyOrLeadingSpace(szUrl1)) return Error(IDS_HINT_INVALI_RTMP_STREAMNAME, {}, 0);
  if (bEnabled2 && EmptyOrLeadingSpace(szUrl2)) return Error(IDS_HINT_INVALI_RTMP_STREAMNAME, {}, 1);
  if (szUrl1.size() > RTMP_URL_MAX) return Error(IDS_HINT_RTMP_BEYOND_OUTRANGE, {}, 0);
  if (szUrl2.size() > RTMP_URL_MAX) return Error(IDS_HINT_RTMP_BEYOND_OUTRANGE, {}, 1);
  return std::nullopt;
}

Validation ValidateBitrate(int64_t nBitrate, int64_t nMax) {
  if (nBitrate < MIN_BITRATE) return Error(IDS_HINT_MINIMAL_BPS, {MIN_BITRATE});
  if (nBitrate > nMax) return Error(IDS_HINT_RANGE_ERROR, {MIN_BITRATE, nMax});
  return std::nullopt;
}

Validation ValidatePresetName(std::string_view szNameUtf8, uint8_t byNameLength) {
  if (szNameUtf8.empty()) return Error(IDS_HINT_VALUE_EMPTY_ERROR);
  // With L = 16 a 14-byte name passes (15 < 16) and a 15-byte one fails; an L of 0 or 1 rejects
  // every non-empty name.
  if (szNameUtf8.size() + 1 >= byNameLength || szNameUtf8.size() > PTZ_DATA_BYTES)
    return Error(IDS_HINT_PRESETNAMETOOLONG);
  return std::nullopt;
}

Validation ValidateTimeFormat(unsigned nFormatIndex) {
  if (nFormatIndex >= TIME_FORMAT_COUNT) return Error(IDS_HINT_VALUE_EMPTY_ERROR);
  return std::nullopt;
}

Validation ValidateClock(const ClockTime& t) {
  // Day 1-31 is accepted in every month; the year range keeps y-2000 within two BCD digits for
  // BcdDateWord.
  const bool bValid = t.nYear >= 2000 && t.nYear <= 2099 && t.nMonth >= 1 && t.nMonth <= 12 && t.nDay >= 1 &&
                      t.nDay <= 31 && t.nHour <= 23 && t.nMinute <= 59 && t.nSecond <= 59;
  if (!bValid) return Error(IDS_HINT_VALUE_EMPTY_ERROR);
  return std::nullopt;
}

Validation ValidatePatrolPresetAdd(const PatrolGroup& group) {
  if (group.byPresetCount >= PATROL_MAX_PRESETS) return Error(IDS_HINT_MAX_TIMERANGE, {PATROL_MAX_PRESETS});
  return std::nullopt;
}

Validation ValidatePatrolTimeRangeAdd(std::span<const PatrolTimeRange> ranges, uint32_t dwStart,
                                      uint32_t dwEnd) {
  // ranges holds the ranges already present; a start equal to its end is allowed.
  if (ranges.size() >= PATROL_TIME_RANGES) return Error(IDS_HINT_MAX_TIMERANGE, {PATROL_TIME_RANGES});
  if (dwEnd < dwStart) return Error(IDS_HINT_MT_TIME_ERROR, {}, 1);
  for (const PatrolTimeRange& r : ranges)
    if (Overlap(r.dwStart, r.dwEnd, dwStart, dwEnd)) return Error(IDS_HINT_OVERLAP_TIME, {}, 1);
  return std::nullopt;
}
