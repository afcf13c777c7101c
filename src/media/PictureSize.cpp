/*
 * Reads picture sizes from stream headers with a bit reader that counts in bits and never indexes
 * past the given length. Once a read fails, the reader returns 0 for every later read. Each reader
 * seeks to fixed or parsed positions and writes an output only after its value was read without
 * failure.
 */
#include "media/PictureSize.h"

namespace {

// Reads bits most significant first. Reading past the end sets the failed flag and yields 0.
class CBitReader {
 public:
  CBitReader(const uint8_t* pData, size_t nLength) : m_pData(pData), m_ulBits(uint64_t(nLength) * 8) {}

  void Seek(uint64_t ulBit) { m_ulPos = ulBit; }
  bool Failed() const { return m_bFailed; }

  // A failed read does not move the position, and every later call fails too.
  uint32_t Bits(unsigned nCount) {
    if (m_bFailed || m_ulPos + nCount > m_ulBits) {
      m_bFailed = true;
      return 0;
    }
    uint32_t uValue = 0;
    for (unsigned i = 0; i < nCount; ++i, ++m_ulPos)
      uValue = uValue << 1 | ((m_pData[m_ulPos / 8] >> (7 - m_ulPos % 8)) & 1u);
    return uValue;
  }

  // Exp-Golomb codes of the H.264 standard; a code longer than 32 bits fails.
  uint32_t Ue() {
    // Counts the leading zeros n, then reads n bits: 00101 gives n = 2 and 2^2 - 1 + 1 = 4. A 32nd
    // leading zero fails.
    unsigned nZeros = 0;
    while (Bits(1) == 0) {
      if (m_bFailed || ++nZeros > 31) {
        m_bFailed = true;
        return 0;
      }
    }
    return uint32_t((uint64_t{1} << nZeros) - 1 + Bits(nZeros));
  }
  int32_t Se() {
    // Odd codes map to positive values and even codes to negative ones: 3 gives 2, 4 gives -2.
    const uint32_t k = Ue();
    return (k & 1) != 0 ? int32_t((k + 1) / 2) : -int32_t(k / 2);
  }

 private:
  const uint8_t* m_pData;
  uint64_t m_ulBits;
  uint64_t m_ulPos = 0;
  bool m_bFailed = false;
};

unsigned BinaryDigits(uint32_t uValue) {
  unsigned n = 0;
  for (; uValue != 0; uValue >>= 1) ++n;
  return n;
}

}  // namespace

void ReadMpeg4PictureSize(const uint8_t* pHeader, size_t nLength, uint32_t& ulWidth, uint32_t& ulHeight) {
  CBitReader bits(pHeader, nLength);
  bits.Seek(169);
  const uint32_t uResolution = bits.Bits(16);  // vop_time_increment_resolution
  if (bits.Failed()) return;
  // This is the width of the time increment field. A resolution of 1000 gives 1001, which has 10
  // binary digits, so the width is read at bit 198 and the height at bit 212.
  const unsigned n = BinaryDigits(uResolution + 1);
  // Field widths outside 10..15 bits are not taken as a header, and both outputs stay unchanged.
  if (n < 10 || n > 15) return;
  bits.Seek(188 + n);
  const uint32_t uWidth = bits.Bits(13);
  if (bits.Failed()) return;
  ulWidth = uWidth;
  bits.Seek(202 + n);
  const uint32_t uHeight = bits.Bits(13);
  if (!bits.Failed()) ulHeight = uHeight;
}

void ReadH264PictureSize(const uint8_t* pHeader, size_t nLength, uint32_t& ulWidth, uint32_t& ulHeight) {
  CBitReader bits(pHeader, nLength);
  // Past the start code, the NAL header, profile_idc, the constraint flags and level_idc.
  bits.Seek(8 * 8);
  bits.Ue();  // seq_parameter_set_id
  bits.Ue();  // log2_max_frame_num_minus4
  const uint32_t uPocType = bits.Ue();
  if (uPocType == 0) {
    bits.Ue();  // log2_max_pic_order_cnt_lsb_minus4
  } else if (uPocType == 1) {
    bits.Bits(1);  // delta_pic_order_always_zero_flag
    bits.Se();     // offset_for_non_ref_pic
    bits.Se();     // offset_for_top_to_bottom_field
    const uint32_t uCycle = bits.Ue();
    // Each code takes at least one bit, so a failed read ends the loop within the header's length.
    for (uint32_t i = 0; i < uCycle && !bits.Failed(); ++i) bits.Se();
  }
  bits.Ue();     // max_num_ref_frames
  bits.Bits(1);  // gaps_in_frame_num_value_allowed_flag
  const uint32_t uWidthMbs = bits.Ue();
  if (bits.Failed()) return;
  // Sizes count in macroblocks of 16: a width value of 119 gives 1920, and a height value of 67
  // gives 1088.
  uint32_t uWidth = (uWidthMbs + 1) * 16;
  // The size is written before cropping is parsed, so a header that ends early still gives the
  // uncropped size.
  ulWidth = uWidth;
  const uint32_t uHeightUnits = bits.Ue();
  if (bits.Failed()) return;
  uint32_t uHeight = (uHeightUnits + 1) * 16;
  ulHeight = uHeight;

  if (bits.Bits(1) == 0) bits.Bits(1);  // frame_mbs_only_flag, mb_adaptive_frame_field_flag
  bits.Bits(1);                         // direct_8x8_inference_flag
  if (bits.Bits(1) == 0) return;        // frame_cropping_flag
  const uint32_t uLeft = bits.Ue();
  const uint32_t uRight = bits.Ue();
  const uint32_t uTop = bits.Ue();
  const uint32_t uBottom = bits.Ue();
  // Crop offsets count two pixels each, so a bottom offset of 4 turns 1088 into 1080. Any offset
  // above 8 leaves the uncropped size.
  if (bits.Failed() || uLeft > 8 || uRight > 8 || uTop > 8 || uBottom > 8) return;
  ulWidth = uWidth - 2 * (uLeft + uRight);
  ulHeight = uHeight - 2 * (uTop + uBottom);
}
