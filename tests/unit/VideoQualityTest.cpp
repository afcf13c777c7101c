/*
 * Tests CVideoQuality, which maps frame rates, resolutions and video formats between list indexes,
 * display texts and protocol numbers, and proposes a default bit rate. LoadFpsTable can replace
 * the built-in frame-rate list with a table from the camera, and loading an empty table restores
 * it. Unknown numbers give -1, or 0 for formats, with a level-2 log line. Indexes outside a list
 * throw CMyExceptionExit. CLogCapture collects the log lines written while it lives, at its given
 * level.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include "LogCapture.h"
#include "device/VideoQuality.h"
#include "log/Exceptions.h"

namespace {

// Lays out a table as LoadFpsTable reads it: byte 0 holds the entry count, the rates follow from
// byte 1, and the rest stays zero. With no rates the count is 0. Callers pass fewer than
// FPS_TABLE_BYTES rates.
std::array<uint8_t, FPS_TABLE_BYTES> FpsTable(std::initializer_list<uint8_t> rates) {
  std::array<uint8_t, FPS_TABLE_BYTES> table{};
  table[0] = static_cast<uint8_t>(rates.size());
  size_t i = 1;
  for (uint8_t rate : rates) table[i++] = rate;
  return table;
}

TEST(VideoQualityTest, BuiltinListsRoundTripThroughTheirIndexes) {
  const CVideoQuality quality;
  const char16_t* const kFpsTexts[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"10/8", u"15/12", u"30/25"};
  const uint32_t kFpsData[] = {1, 2, 3, 4, 5, 6, 7, 10, 15, 30};
  ASSERT_EQ(quality.GetFpsCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(quality.GetFpsText(i), kFpsTexts[i]);
    EXPECT_EQ(quality.GetFpsData(i), kFpsData[i]);
    // The index lookup inverts GetFpsData for every built-in entry.
    EXPECT_EQ(quality.GetFpsIndex(kFpsData[i]), i);
  }
  const char16_t* const kResTexts[] = {u"QCIF/QQVGA", u"CIF/QVGA", u"D1/VGA", u"HD 720p", u"HD 1080p"};
  const uint32_t kResData[] = {2, 4, 7, 8, 9};
  // The count depends on the flag, 4 or 5, but the lookups below reach all five entries.
  EXPECT_EQ(quality.GetResCount(false), 4);
  EXPECT_EQ(quality.GetResCount(true), 5);
  for (int i = 0; i < 5; ++i) {  // the fifth entry answers whatever list is on screen
    EXPECT_EQ(quality.GetResText(i), kResTexts[i]);
    EXPECT_EQ(quality.GetResIndex(quality.GetResData(i)), i);
    EXPECT_EQ(quality.GetResData(i), kResData[i]);
  }
  const char16_t* const kFormatTexts[] = {u"H.264", u"H.265", u"MPEG4"};
  EXPECT_EQ(quality.GetVideoFormatCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(quality.GetVideoFormatText(i), kFormatTexts[i]);
    // Format numbers are 1-based: index i holds number i + 1.
    EXPECT_EQ(quality.GetVideoFormatData(i), static_cast<uint32_t>(i + 1));
    EXPECT_EQ(quality.GetVideoFormatIndex(static_cast<uint32_t>(i + 1)), i);
  }
  EXPECT_EQ(quality.GetBpsMaxValue(), 10000u);
}

// PAL rates and the older resolution numbers select the same entries as their partners; numbers
// outside the tables give -1 (0 for encodings) with a level-2 line.
TEST(VideoQualityTest, ProtocolNumbersMapToListEntries) {
  const CVideoQuality quality;
  struct Case {
    // A pointer to the const lookup under test, so one table covers all three index methods.
    int (CVideoQuality::*pfnIndex)(uint32_t) const;
    uint32_t ulData;
    int nIndex;
    const char* szLog;  // expected error line, or null
  } const cases[] = {
      {&CVideoQuality::GetFpsIndex, 8, 7, nullptr},
      {&CVideoQuality::GetFpsIndex, 12, 8, nullptr},
      {&CVideoQuality::GetFpsIndex, 25, 9, nullptr},
      {&CVideoQuality::GetFpsIndex, 0, -1, "2CVideoQuality::GetFpsIndex error ulData:0 "},
      {&CVideoQuality::GetFpsIndex, 20, -1, "2CVideoQuality::GetFpsIndex error ulData:20 "},
      {&CVideoQuality::GetResIndex, 1, 0, nullptr},
      {&CVideoQuality::GetResIndex, 3, 1, nullptr},
      {&CVideoQuality::GetResIndex, 5, 2, nullptr},
      {&CVideoQuality::GetResIndex, 6, -1, "2CVideoQuality::GetResIndex error ulData:6 "},
      {&CVideoQuality::GetResIndex, 10, -1, "2CVideoQuality::GetResIndex error ulData:10 "},
      {&CVideoQuality::GetVideoFormatIndex, 0, 0, "2CVideoQuality::GetVideoFormatIndex error ulData:0 "},
      {&CVideoQuality::GetVideoFormatIndex, 7, 0, "2CVideoQuality::GetVideoFormatIndex error ulData:7 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ulData);
    // A fresh capture for each case keeps one lookup's lines from counting for the next.
    CLogCapture log(2);
    EXPECT_EQ((quality.*c.pfnIndex)(c.ulData), c.nIndex);
    if (c.szLog) {
      EXPECT_TRUE(log.Contains(c.szLog)) << log.Text();
    } else {
      // Known numbers must log nothing at all.
      EXPECT_EQ(log.Text(), "");
    }
  }
}

TEST(VideoQualityTest, DefaultBitRateComesFromThePalOrNtscTable) {
  const CVideoQuality quality;
  struct Case {
    bool bPal;
    uint32_t ulFps;
    uint32_t ulRes;
    uint32_t ulKbps;
  } const cases[] = {
      {true, 25, 7, 1000}, {false, 15, 4, 200}, {true, 30, 9, 0},  // 1080p proposes nothing
      {true, 4, 2, 20},    {false, 4, 2, 16},   {true, 10, 8, 1800}, {false, 8, 8, 1800},
      {true, 6, 3, 120},   {false, 6, 3, 100},  {false, 1, 1, 6},    {true, 30, 8, 4500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bPal) + " " + std::to_string(c.ulFps) + " " + std::to_string(c.ulRes));
    // PAL and NTSC differ at the same inputs: 4 fps at resolution 2 gives 20 under PAL and 16
    // under NTSC. 8 fps NTSC at resolution 8 gives the same 1800 as 10 fps PAL.
    EXPECT_EQ(quality.GetBpsDefaultValue(c.bPal, c.ulFps, c.ulRes), c.ulKbps);
  }
  CLogCapture log(2);
  // Resolution 6 is in neither table, so the result is 0 and the log line names all three inputs.
  EXPECT_EQ(quality.GetBpsDefaultValue(true, 30, 6), 0u);
  EXPECT_TRUE(
      log.Contains("2CVideoQuality::GetBpsDefaultValue error bIsTvTypePal:1, ulFpsData:30, ulResData:6 "));
}

TEST(VideoQualityTest, CustomListReplacesTheBuiltinOneUntilTheNextLoad) {
  CVideoQuality quality;
  const auto custom = FpsTable({5, 10, 20});
  quality.LoadFpsTable(custom.data());
  ASSERT_EQ(quality.GetFpsCount(), 3);
  EXPECT_EQ(quality.GetFpsText(0), u"5");
  EXPECT_EQ(quality.GetFpsText(2), u"20");
  EXPECT_EQ(quality.GetFpsData(1), 10u);
  {
    CLogCapture log(2);  // a custom list misses silently
    // Lookups follow the loaded list: 20 is its third entry, and 30 is not in it.
    EXPECT_EQ(quality.GetFpsIndex(20), 2);
    EXPECT_EQ(quality.GetFpsIndex(30), -1);
    EXPECT_EQ(log.Text(), "");
  }
  // With a custom list no default bit rate is proposed, for PAL or NTSC.
  EXPECT_EQ(quality.GetBpsDefaultValue(true, 5, 7), 0u);
  EXPECT_EQ(quality.GetBpsDefaultValue(false, 20, 2), 0u);
  {
    CLogCapture log(0);
    // Index 3 lies past the three loaded entries, so the text lookup throws.
    EXPECT_THROW(quality.GetFpsText(3), CMyExceptionExit);
  }

  const auto builtin = FpsTable({});
  // A table with count 0 brings back the built-in list and its PAL default of 1000 for 25 fps at
  // resolution 7.
  quality.LoadFpsTable(builtin.data());
  EXPECT_EQ(quality.GetFpsCount(), 10);
  EXPECT_EQ(quality.GetFpsText(9), u"30/25");
  EXPECT_EQ(quality.GetBpsDefaultValue(true, 25, 7), 1000u);
}

// A negative entry count from the camera falls back to the built-in list.
TEST(VideoQualityTest, NegativeEntryCountKeepsTheBuiltinList) {
  CVideoQuality quality;
  auto table = FpsTable({5});
  // 0xFF in the count byte reads as -1, as the expected log line shows.
  table[0] = 0xFF;
  CLogCapture log(2);
  quality.LoadFpsTable(table.data());
  EXPECT_EQ(quality.GetFpsCount(), 10);
  // The first built-in rate is still 1, so nothing of the rejected table was taken.
  EXPECT_EQ(quality.GetFpsData(0), 1u);
  EXPECT_TRUE(log.Contains("CVideoQuality::LoadFpsTable error nCount:-1"));
}

TEST(VideoQualityTest, IndexOutsideAListIsAnAssertion) {
  const CVideoQuality quality;
  CLogCapture log(0);
  // Each list throws one past its end and at -1: ten rates, five resolutions, three formats.
  EXPECT_THROW(quality.GetFpsText(10), CMyExceptionExit);
  EXPECT_THROW(quality.GetFpsData(-1), CMyExceptionExit);
  EXPECT_THROW(quality.GetResText(5), CMyExceptionExit);
  EXPECT_THROW(quality.GetResData(-1), CMyExceptionExit);
  EXPECT_THROW(quality.GetVideoFormatText(3), CMyExceptionExit);
  EXPECT_THROW(quality.GetVideoFormatData(-1), CMyExceptionExit);
}

}  // namespace
