// Checks of set-request values: each rule, its language text and its format values.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lang/TextIds.h"
#include "protocol/CmdValidation.h"

namespace {
// An empty Validation means the value is accepted. An error carries a text id, the arguments for
// its format, and the index of the failing input, 0 by default.
void ExpectError(const Validation& v, uint32_t dwTextId, std::vector<int64_t> args = {}, int nField = 0) {
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->dwTextId, dwTextId);
  EXPECT_EQ(v->args, args);
  EXPECT_EQ(v->nField, nField);
}
}  // namespace

TEST(CmdValidationTest, CameraNameAndPort) {
  EXPECT_FALSE(IsCameraNameSendable(""));
  // A leading space is rejected and a trailing one is accepted.
  EXPECT_FALSE(IsCameraNameSendable(" Porch"));
  EXPECT_TRUE(IsCameraNameSendable("Porch "));
  // Accepted ports run from 3479 to 7997 inclusive, and the error passes both bounds.
  for (int64_t nPort : {3479, 7997}) EXPECT_FALSE(ValidateCameraPort(nPort)) << nPort;
  for (int64_t nPort : {3478, 7998, 0})
    ExpectError(ValidateCameraPort(nPort), IDS_HINT_RANGE_ERROR, {3479, 7997});
}

TEST(CmdValidationTest, Dome) {
  uint8_t byAddress = 0xFF;
  // On success the address text is parsed into byAddress, within 0 to 32.
  EXPECT_FALSE(ValidateDome("32", 9600, byAddress));
  EXPECT_EQ(byAddress, 32);
  EXPECT_FALSE(ValidateDome("0", 0, byAddress));
  ExpectError(ValidateDome("", 9600, byAddress), IDS_HINT_VALUE_EMPTY_ERROR);
  ExpectError(ValidateDome("33", 9600, byAddress), IDS_HINT_RANGE_ERROR, {0, 32});
  // An address too long for 32 bits still gets the range error.
  ExpectError(ValidateDome("99999999999", 9600, byAddress), IDS_HINT_RANGE_ERROR, {0, 32});
  // The baud rate is the second input, field 1; 9600 and 0 pass.
  ExpectError(ValidateDome("3", 9601, byAddress), IDS_HINT_SEL_BAUDRATE_ERROR, {}, 1);
  EXPECT_EQ(byAddress, 0);  // unchanged by the failures
}

TEST(CmdValidationTest, PasswordChange) {
  std::array<uint8_t, 16> stored{'a', 'd', 'm', 'i', 'n'};
  std::array<uint8_t, 16> typed = stored;
  // The typed old password must equal the stored 16 bytes. A mismatched confirmation is reported
  // against field 1.
  EXPECT_FALSE(ValidatePasswordChange(typed, stored, "new", "new"));
  ExpectError(ValidatePasswordChange(typed, stored, "new", "nwe"), IDS_HINT_CONFIRMPASSERR, {}, 1);
  typed[5] = 'x';
  ExpectError(ValidatePasswordChange(typed, stored, "new", "new"), IDS_HINT_PASSERR);
}

TEST(CmdValidationTest, RtmpRows) {
  const std::string sz126(126, 'u'), sz127(127, 'u');
  // 126 bytes is the longest URL accepted. The field index names the row at fault.
  EXPECT_FALSE(ValidateRtmp(true, sz126, false, ""));
  EXPECT_FALSE(ValidateRtmp(false, " leading", false, ""));  // disabled rows are not checked for content
  ExpectError(ValidateRtmp(true, "", false, ""), IDS_HINT_INVALI_RTMP_STREAMNAME, {}, 0);
  ExpectError(ValidateRtmp(false, "", true, " x"), IDS_HINT_INVALI_RTMP_STREAMNAME, {}, 1);
  ExpectError(ValidateRtmp(true, sz127, false, ""), IDS_HINT_RTMP_BEYOND_OUTRANGE, {}, 0);
  ExpectError(ValidateRtmp(false, "", false, sz127), IDS_HINT_RTMP_BEYOND_OUTRANGE, {}, 1);
  // Content is tested before length, URL 1 before URL 2.
  ExpectError(ValidateRtmp(false, sz127, true, ""), IDS_HINT_INVALI_RTMP_STREAMNAME, {}, 1);
}

TEST(CmdValidationTest, BitrateFormatClockPresetName) {
  for (int64_t nBitrate : {1, 10000}) EXPECT_FALSE(ValidateBitrate(nBitrate, 10000)) << nBitrate;
  // Zero gets the minimum error with argument 1. Above the maximum, the range error carries 1 and
  // the maximum.
  ExpectError(ValidateBitrate(0, 10000), IDS_HINT_MINIMAL_BPS, {1});
  ExpectError(ValidateBitrate(10001, 10000), IDS_HINT_RANGE_ERROR, {1, 10000});
  EXPECT_FALSE(ValidateTimeFormat(5));
  ExpectError(ValidateTimeFormat(6), IDS_HINT_VALUE_EMPTY_ERROR);
  EXPECT_FALSE(ValidateClock({2026, 12, 14, 10, 37, 46}));
  // A year of 1999 or a month of 13 is rejected with the empty-value text.
  ExpectError(ValidateClock({1999, 12, 14, 10, 37, 46}), IDS_HINT_VALUE_EMPTY_ERROR);
  ExpectError(ValidateClock({2026, 13, 14, 10, 37, 46}), IDS_HINT_VALUE_EMPTY_ERROR);
  // Name length L = 8: seven bytes and the zero take eight, so at most six bytes fit.
  EXPECT_FALSE(ValidatePresetName("Gate12", 8));
  ExpectError(ValidatePresetName("Gate123", 8), IDS_HINT_PRESETNAMETOOLONG);
  ExpectError(ValidatePresetName("", 8), IDS_HINT_VALUE_EMPTY_ERROR);
  // With L = 32 the command's 16 bytes are the limit: sixteen bytes fit, seventeen do not, even when
  // the seventeenth ends a two-byte character.
  EXPECT_FALSE(ValidatePresetName("Gate-at-the-barn", 32));
  ExpectError(ValidatePresetName("Gate-at-the-barn1", 32), IDS_HINT_PRESETNAMETOOLONG);
  ExpectError(ValidatePresetName("Gate-at-the-bar\xC3\xA9", 32), IDS_HINT_PRESETNAMETOOLONG);  // 17 bytes
}

TEST(CmdValidationTest, PatrolLimitsAndOverlaps) {
  PatrolGroup group;
  group.byPresetCount = 63;
  // With 63 presets one more fits; at 64 the group is full.
  EXPECT_FALSE(ValidatePatrolPresetAdd(group));
  group.byPresetCount = 64;
  ExpectError(ValidatePatrolPresetAdd(group), IDS_HINT_MAX_TIMERANGE, {64});

  // A time is hour * 256 + minute, so 9:00 is 0x0900.
  const auto t = [](int h, int m) { return static_cast<uint32_t>(h * 256 + m); };
  const std::vector<PatrolTimeRange> ranges = {{1, {}, t(8, 0), t(9, 0)}};
  // Touching counts as overlap: a new range starting at the old end, or ending at the old start,
  // is rejected. Starting at 9:01 is clear.
  ExpectError(ValidatePatrolTimeRangeAdd(ranges, t(9, 0), t(10, 0)), IDS_HINT_OVERLAP_TIME, {}, 1);
  ExpectError(ValidatePatrolTimeRangeAdd(ranges, t(7, 0), t(8, 0)), IDS_HINT_OVERLAP_TIME, {}, 1);
  EXPECT_FALSE(ValidatePatrolTimeRangeAdd(ranges, t(9, 1), t(10, 0)));
  EXPECT_FALSE(ValidatePatrolTimeRangeAdd(ranges, t(12, 0), t(12, 0)));  // end equal to start
  // An end before the start is reported against field 1.
  ExpectError(ValidatePatrolTimeRangeAdd(ranges, t(12, 0), t(11, 59)), IDS_HINT_MT_TIME_ERROR, {}, 1);
  const std::vector<PatrolTimeRange> full(10);
  // Ten ranges is the limit, and 10 is passed to the text.
  ExpectError(ValidatePatrolTimeRangeAdd(full, t(12, 0), t(13, 0)), IDS_HINT_MAX_TIMERANGE, {10});
}
