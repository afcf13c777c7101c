/*
 * Maps frame rates, resolutions and encodings between list positions, texts and protocol numbers,
 * and proposes a bit rate for a frame rate and resolution. Resolutions and encodings come from
 * fixed tables. Frame rates come from either the ten built-in entries or the table last passed to
 * LoadFpsTable, which sets m_bCustom and m_nFpsCount for every frame-rate getter.
 * GetBpsDefaultValue turns both protocol numbers back into indexes and reads the PAL or NTSC
 * table.
 */
#include "device/VideoQuality.h"

#include "log/DebugLog.h"

namespace {

// One list row: the text shown and the protocol number sent for it.
struct ListEntry {
  const char16_t* szText;
  uint32_t ulData;
};

// The data is the NTSC rate; the text also names the PAL rate of the same step.
constexpr ListEntry kBuiltinFps[FPS_BUILTIN_COUNT] = {
    {u"1", 1}, {u"2", 2}, {u"3", 3},     {u"4", 4},      {u"5", 5},
    {u"6", 6}, {u"7", 7}, {u"10/8", 10}, {u"15/12", 15}, {u"30/25", 30},
};

// GetResCount(false) offers only the first four entries, so HD 1080p is listed only when the
// extended count is asked for.
constexpr ListEntry kResolutions[RES_COUNT_EXTENDED] = {
    {u"QCIF/QQVGA", 2}, {u"CIF/QVGA", 4}, {u"D1/VGA", 7}, {u"HD 720p", 8}, {u"HD 1080p", 9},
};

// Index 0 is also what GetVideoFormatIndex returns for a number it does not know.
constexpr ListEntry kVideoFormats[VIDEO_FORMAT_COUNT] = {{u"H.264", 1}, {u"H.265", 2}, {u"MPEG4", 3}};

// Kbps by resolution index and built-in frame-rate index; no rate is proposed for 1080p.
constexpr uint32_t kBpsPal[RES_COUNT_EXTENDED][FPS_BUILTIN_COUNT] = {
    {6, 10, 15, 20, 25, 30, 40, 40, 60, 100},
    {20, 40, 60, 80, 100, 120, 160, 160, 200, 320},
    {60, 100, 150, 200, 250, 300, 400, 400, 600, 1000},
    {270, 450, 675, 900, 1125, 1350, 1800, 1800, 2700, 4500},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// Rows follow kResolutions and columns follow kBuiltinFps. PAL and NTSC differ only where the
// frame-rate step differs. For example, CIF at the fourth step gives 80 in the PAL table and 75 in
// this one.
constexpr uint32_t kBpsNtsc[RES_COUNT_EXTENDED][FPS_BUILTIN_COUNT] = {
    {6, 10, 12, 16, 20, 25, 30, 40, 60, 100},
    {20, 40, 60, 75, 85, 100, 120, 160, 200, 320},
    {60, 100, 150, 180, 200, 250, 300, 400, 600, 1000},
    {270, 450, 675, 810, 900, 1125, 1350, 1800, 2700, 4500},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Protocol numbers the cameras send, PAL rates and older resolution numbers included, and the list
// entry each selects.
struct DataIndex {
  uint32_t ulData;
  int nIndex;
};
// Both rates of a step select the same entry. For example, 25 and 30 both select index 9
// ("30/25"), and 8 and 10 both select index 7.
constexpr DataIndex kFpsIndexes[] = {{1, 0}, {2, 1},  {3, 2},  {4, 3},  {5, 4},  {6, 5}, {7, 6},
                                     {8, 7}, {10, 7}, {12, 8}, {15, 8}, {25, 9}, {30, 9}};
// Older numbers 1, 3 and 5 select the same entries as 2, 4 and 7. A number not listed here, such
// as 6, selects nothing.
constexpr DataIndex kResIndexes[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {7, 2}, {8, 3}, {9, 4}};

// Linear search that returns the index of the first matching entry, or -1 when there is none.
template <size_t N>
int FindIndex(const DataIndex (&table)[N], uint32_t ulData) {
  for (const DataIndex& entry : table) {
    if (entry.ulData == ulData) return entry.nIndex;
  }
  return -1;
}

// Reports through ASSERT_REPORT any index outside 0 to nCount-1.
void CheckIndex(int nIndex, int nCount) {
  if (nIndex < 0 || nIndex >= nCount) ASSERT_REPORT("index:%d, count:%d", nIndex, nCount);
}

}  // namespace

void CVideoQuality::LoadFpsTable(const uint8_t* pTable) {
  // The count byte is read as signed. A byte of 0x80 or more gives a negative count, which is
  // logged and falls back to the built-in list.
  const int nCount = static_cast<int8_t>(pTable[0]);
  if (nCount < 0) {
    VLOG(2, "CVideoQuality::LoadFpsTable error nCount:%d", nCount);
    m_bCustom = false;
    m_nFpsCount = FPS_BUILTIN_COUNT;
    return;
  }
  // A count of 0 selects the built-in list. A signed byte is at most 127, which is exactly the
  // size of m_customFps, so the copy stays inside the array. pTable must hold 1 + nCount bytes.
  m_bCustom = nCount != 0;
  m_nFpsCount = m_bCustom ? nCount : FPS_BUILTIN_COUNT;
  for (int i = 0; i < nCount; ++i) m_customFps[i] = static_cast<int8_t>(pTable[1 + i]);
}

int CVideoQuality::GetFpsCount() const { return m_nFpsCount; }

std::u16string CVideoQuality::GetFpsText(int nIndex) const {
  CheckIndex(nIndex, m_nFpsCount);
  if (!m_bCustom) return kBuiltinFps[nIndex].szText;
  // A custom entry is shown as the decimal of its signed byte value, so a byte of 25 shows as
  // "25".
  const std::string szDecimal = std::to_string(m_customFps[nIndex]);
  return std::u16string(szDecimal.begin(), szDecimal.end());
}

// A custom rate is a signed byte; its data is the same value widened.
uint32_t CVideoQuality::GetFpsData(int nIndex) const {
  CheckIndex(nIndex, m_nFpsCount);
  // Widening through int32_t is the same conversion GetFpsIndex uses when it compares, so data
  // returned here always finds its own index again.
  return m_bCustom ? static_cast<uint32_t>(int32_t{m_customFps[nIndex]}) : kBuiltinFps[nIndex].ulData;
}

int CVideoQuality::GetFpsIndex(uint32_t ulData) const {
  // A custom list matches exact values only, with no PAL alias. The first matching position wins,
  // and a miss returns -1 without a log line.
  if (m_bCustom) {
    for (int i = 0; i < m_nFpsCount; ++i) {
      if (static_cast<uint32_t>(int32_t{m_customFps[i]}) == ulData) return i;
    }
    return -1;
  }
  const int nIndex = FindIndex(kFpsIndexes, ulData);
  if (nIndex == -1) VLOG(2, "CVideoQuality::GetFpsIndex error ulData:%d", static_cast<int>(ulData));
  return nIndex;
}

// Checked against the extended count, whatever count the caller offers.
std::u16string CVideoQuality::GetResText(int nIndex) const {
  CheckIndex(nIndex, RES_COUNT_EXTENDED);
  return kResolutions[nIndex].szText;
}

uint32_t CVideoQuality::GetResData(int nIndex) const {
  CheckIndex(nIndex, RES_COUNT_EXTENDED);
  return kResolutions[nIndex].ulData;
}

int CVideoQuality::GetResIndex(uint32_t ulData) const {
  const int nIndex = FindIndex(kResIndexes, ulData);
  if (nIndex == -1) VLOG(2, "CVideoQuality::GetResIndex error ulData:%d", static_cast<int>(ulData));
  return nIndex;
}

std::u16string CVideoQuality::GetVideoFormatText(int nIndex) const {
  CheckIndex(nIndex, VIDEO_FORMAT_COUNT);
  return kVideoFormats[nIndex].szText;
}

uint32_t CVideoQuality::GetVideoFormatData(int nIndex) const {
  CheckIndex(nIndex, VIDEO_FORMAT_COUNT);
  return kVideoFormats[nIndex].ulData;
}

int CVideoQuality::GetVideoFormatIndex(uint32_t ulData) const {
  for (int i = 0; i < VIDEO_FORMAT_COUNT; ++i) {
    if (kVideoFormats[i].ulData == ulData) return i;
  }
  VLOG(2, "CVideoQuality::GetVideoFormatIndex error ulData:%d", static_cast<int>(ulData));
  // An unknown encoding is logged and then selects entry 0, not -1.
  return 0;
}

uint32_t CVideoQuality::GetBpsDefaultValue(bool bIsTvTypePal, uint32_t ulFpsData, uint32_t ulResData) const {
  // A custom frame-rate list has no table column, so no bit rate is proposed for it.
  if (m_bCustom) return 0;
  int nFps = GetFpsIndex(ulFpsData);
  const int nRes = GetResIndex(ulResData);
  if (nFps == -1 || nRes == -1) {
    VLOG(2, "CVideoQuality::GetBpsDefaultValue error bIsTvTypePal:%d, ulFpsData:%d, ulResData:%d",
         bIsTvTypePal ? 1 : 0, static_cast<int>(ulFpsData), static_cast<int>(ulResData));
    return 0;
  }
  // Keeps the column within the ten built-in columns.
  if (nFps > FPS_BUILTIN_COUNT - 1) nFps = FPS_BUILTIN_COUNT - 1;
  if (nRes >= RES_COUNT_EXTENDED) ASSERT_REPORT("nResIndex:%d", nRes);
  // Example: PAL, fps data 4 (index 3) and resolution data 4 (index 1) give kBpsPal[1][3] = 80.
  // With NTSC the same pair gives 75. Resolution data 9 (index 4) gives 0 in both tables.
  return bIsTvTypePal ? kBpsPal[nRes][nFps] : kBpsNtsc[nRes][nFps];
}
