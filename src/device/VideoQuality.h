#pragma once
// Frame rates, resolutions and encodings a camera can be offered: list texts, the protocol numbers
// behind them ("data") and the bit rate proposed for a frame rate and resolution. Indexes are list
// positions and never leave the page; an index outside a list is an assertion, a protocol number
// outside the tables gives -1 (0 for encodings) and a log line.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t FPS_TABLE_BYTES = 128;
constexpr int FPS_BUILTIN_COUNT = 10;
constexpr int RES_COUNT = 4;
constexpr int RES_COUNT_EXTENDED = 5;
constexpr int VIDEO_FORMAT_COUNT = 3;
constexpr uint32_t BPS_MAX_KBPS = 10000;

class CVideoQuality {
 public:
  CVideoQuality() = default;

  // The instance of the current application context.
  static CVideoQuality& Instance();

  // The camera's 128-byte table: byte 0 the entry count (0: the built-in list), then one frame
  // rate per byte.
  void LoadFpsTable(const uint8_t* pTable);
  bool HasCustomFpsList() const { return m_bCustom; }

  int GetFpsCount() const;
  std::u16string GetFpsText(int nIndex) const;
  uint32_t GetFpsData(int nIndex) const;
  int GetFpsIndex(uint32_t ulData) const;

  int GetResCount(bool bExtended) const { return bExtended ? RES_COUNT_EXTENDED : RES_COUNT; }
  std::u16string GetResText(int nIndex) const;
  uint32_t GetResData(int nIndex) const;
  int GetResIndex(uint32_t ulData) const;

  int GetVideoFormatCount() const { return VIDEO_FORMAT_COUNT; }
  std::u16string GetVideoFormatText(int nIndex) const;
  uint32_t GetVideoFormatData(int nIndex) const;
  int GetVideoFormatIndex(uint32_t ulData) const;

  uint32_t GetBpsMaxValue() const { return BPS_MAX_KBPS; }
  // Kbps proposed for the pair, or 0 (custom frame-rate list, a value outside the tables, 1080p).
  uint32_t GetBpsDefaultValue(bool bIsTvTypePal, uint32_t ulFpsData, uint32_t ulResData) const;

 private:
  bool m_bCustom = false;
  int m_nFpsCount = FPS_BUILTIN_COUNT;
  int8_t m_customFps[FPS_TABLE_BYTES - 1] = {};
};
