#pragma once
// Checks of the values that set requests carry, shared by the pages and velmoractl: a failed
// check names the language text to show, and nothing is sent.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "protocol/CmdViewer.h"
#include "protocol/OnlineRecords.h"

struct ValidationError {
  uint32_t dwTextId;          // IDS_ text id
  std::vector<int64_t> args;  // the text's %d fields
  int nField = 0;             // which of the checked values failed, 0 first
};
using Validation = std::optional<ValidationError>;

constexpr uint16_t CAMERA_PORT_MIN = 3479;
constexpr uint16_t CAMERA_PORT_MAX = 7997;
constexpr unsigned DOME_ADDRESS_MAX = 32;
// The dome's baud rates in the order the dome dialog lists them; 0 keeps the dome's default.
constexpr uint32_t DOME_BAUD_RATES[] = {0, 300, 1200, 2400, 4800, 9600, 19200, 38400};
// Operations of the dome request.
constexpr uint8_t DOME_QUERY = 1;
constexpr uint8_t DOME_SET = 2;
constexpr uint8_t TIME_FORMAT_COUNT = 6;

// A camera name that is empty or starts with a space is not sent (and shows no message).
bool IsCameraNameSendable(std::string_view szName);

// Dome: the address text (decimal, empty is invalid, above 32 out of range) and the baud rate
// (0 default or one of the listed rates). Field 0 the address, 1 the baud rate.
Validation ValidateDome(std::string_view szAddress, uint32_t dwBaudRate, uint8_t& byAddress);

Validation ValidateCameraPort(int64_t nPort);

// Old password against the stored one (16-byte fields compared whole), new against confirmation.
// Field 0 the old password, 1 the confirmation.
Validation ValidatePasswordChange(std::span<const uint8_t, 16> oldPassword,
                                  std::span<const uint8_t, 16> stored, std::string_view szNew,
                                  std::string_view szConfirm);

// RTMP rows: an enabled URL that is empty or starts with a space, then any URL above 126 bytes.
// Field 0 URL 1, 1 URL 2.
Validation ValidateRtmp(bool bEnabled1, std::string_view szUrl1, bool bEnabled2, std::string_view szUrl2);

// At least 1 Kbps and at most nMax.
Validation ValidateBitrate(int64_t nBitrate, int64_t nMax);

// A preset name must not be empty, and its UTF-8 form with the terminating zero must take fewer
// than L bytes (L the camera's name length) and the name itself at most the 16 bytes the
// preset command carries, so that no name is ever cut.
Validation ValidatePresetName(std::string_view szNameUtf8, uint8_t byNameLength);

Validation ValidateTimeFormat(unsigned nFormatIndex);
Validation ValidateClock(const ClockTime& t);

// Patrol schedule editing: one more preset in a group (at most 64) and one more time range: at
// most 10, end not before start, no overlap (a range lies before another when its end is earlier
// than the other's start; two ranges of which neither lies before the other overlap).
Validation ValidatePatrolPresetAdd(const PatrolGroup& group);
Validation ValidatePatrolTimeRangeAdd(std::span<const PatrolTimeRange> ranges, uint32_t dwStart,
                                      uint32_t dwEnd);
