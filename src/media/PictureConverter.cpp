/*
 * Converts a decoded frame with one cached swscale context. Convert checks the size, reads the
 * adjustment once, has Prepare build or reuse the context and set its colour details, turns the
 * chroma for hue in a private copy when needed, and scales into its own padded buffer. The context
 * is rebuilt only when the size, plain format, colour space or range change. Its colour details
 * are set again only when the context is new or the packed adjustment differs from the one last
 * applied.
 */
#include "media/PictureConverter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "log/DebugLog.h"

namespace {

// The full-range ("J") formats as their plain twins; the range goes to the colour details.
AVPixelFormat PlainFormat(AVPixelFormat enFormat, bool& bFullRange) {
  // The range flag is only ever set here, never cleared, so a J format counts as full range even
  // when the frame's range field says otherwise.
  switch (enFormat) {
    case AV_PIX_FMT_YUVJ420P:
      bFullRange = true;
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      bFullRange = true;
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      bFullRange = true;
      return AV_PIX_FMT_YUV444P;
    default:
      return enFormat;
  }
}

// Unlisted colour spaces, unspecified ones included, get swscale's default coefficients.
int CoefficientsOf(int nColorSpace) {
  switch (nColorSpace) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_DEFAULT;
  }
}

constexpr size_t OUTPUT_PADDING = 256;

int BytesPerPixel(AVPixelFormat enFormat) { return enFormat == AV_PIX_FMT_RGB24 ? 3 : 4; }

}  // namespace

CPictureConverter::CPictureConverter(AVPixelFormat enTarget) : m_enTarget(enTarget) {}

CPictureConverter::~CPictureConverter() { sws_freeContext(m_pSws); }

bool CPictureConverter::Prepare(const AVFrame& frame, const PictureAdjust& adjust) {
  bool bFullRange = frame.color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat enSource = PlainFormat(static_cast<AVPixelFormat>(frame.format), bFullRange);
  const bool bSameSource = m_pSws && m_nWidth == frame.width && m_nHeight == frame.height &&
                           m_nFormat == enSource && m_nColorSpace == frame.colorspace &&
                           m_nRange == int(bFullRange);
  // A rebuilt context never takes this shortcut, so it always receives the current adjustment.
  if (bSameSource && m_dwAppliedAdjust == adjust.Pack()) return true;
  if (!bSameSource) {
    sws_freeContext(m_pSws);
    m_pSws = sws_getContext(frame.width, frame.height, enSource, frame.width, frame.height, m_enTarget,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_pSws) return false;
    m_nWidth = frame.width;
    m_nHeight = frame.height;
    m_nFormat = enSource;
    m_nColorSpace = frame.colorspace;
    m_nRange = int(bFullRange);
  }
  int* pInvTable = nullptr;
  int* pTable = nullptr;
  int nSrcRange = 0, nDstRange = 0, nBrightness = 0, nContrast = 0, nSaturation = 0;
  // The existing details are read only to keep the output table and range; the source side is
  // replaced with the frame's coefficients and range. With contrast 64 the factor is 65536 +
  // 32768, which is 1.5, as in the header's 1 + c/128.
  sws_getColorspaceDetails(m_pSws, &pInvTable, &nSrcRange, &pTable, &nDstRange, &nBrightness, &nContrast,
                           &nSaturation);
  // Brightness counts 1/256 of a level, contrast and saturation are 16.16 factors.
  sws_setColorspaceDetails(m_pSws, sws_getCoefficients(CoefficientsOf(frame.colorspace)), bFullRange, pTable,
                           nDstRange, adjust.chBrightness * 256, 65536 + adjust.chContrast * 512,
                           65536 + adjust.chSaturation * 512);
  m_dwAppliedAdjust = adjust.Pack();
  return true;
}

bool CPictureConverter::Convert(const AVFrame& frame, ConvertedPicture& out) {
  // Empty or oversized pictures are refused before Prepare, so no context or buffer is made for
  // them.
  if (frame.width <= 0 || frame.height <= 0) return false;
  if (uint32_t(frame.width) > MAX_WIDTH || uint32_t(frame.height) > MAX_HEIGHT) {
    VLOG(2, "CPictureConverter::Convert: a %dx%d picture is larger than %ux%u: refused", frame.width,
         frame.height, MAX_WIDTH, MAX_HEIGHT);
    return false;
  }
  // The adjustment is read once, atomically, so a SetAdjust from another thread cannot mix old and
  // new values within one picture.
  const PictureAdjust adjust = GetAdjust();
  if (!Prepare(frame, adjust)) return false;
  // These are local copies of the plane pointers and strides, so TurnHue can redirect the chroma
  // planes without touching the frame.
  const uint8_t* pSource[4] = {frame.data[0], frame.data[1], frame.data[2], frame.data[3]};
  int nSourceStride[4] = {frame.linesize[0], frame.linesize[1], frame.linesize[2], frame.linesize[3]};
  if (adjust.chHue != 0) TurnHue(frame, adjust.chHue, pSource, nSourceStride);

  // The row length is rounded up to a multiple of 32 bytes: 1001 pixels of 4 bytes is 4004 bytes,
  // padded to 4032.
  const uint32_t nStride = (uint32_t(frame.width) * BytesPerPixel(m_enTarget) + 31) & ~31u;
  // swscale's vector code writes whole blocks of pixels: room past the last row.
  m_pixels.resize(size_t(nStride) * uint32_t(frame.height) + OUTPUT_PADDING);
  uint8_t* pTarget[4] = {m_pixels.data(), nullptr, nullptr, nullptr};
  const int nTargetStride[4] = {int(nStride), 0, 0, 0};
  // A scale that does not deliver every row fails the whole conversion, and out is left unchanged.
  if (sws_scale(m_pSws, pSource, nSourceStride, 0, frame.height, pTarget, nTargetStride) != frame.height)
    return false;
  out = {uint32_t(frame.width), uint32_t(frame.height), nStride, m_pixels.data()};
  return true;
}

void CPictureConverter::TurnHue(const AVFrame& frame, int8_t chHue, const uint8_t* pSource[4],
                                int nSourceStride[4]) {
  // Only planar YUV with 8-bit U and V in planes 1 and 2 is turned; any other format is scaled
  // with its hue unchanged.
  const AVPixFmtDescriptor* pDesc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  if (!pDesc || (pDesc->flags & AV_PIX_FMT_FLAG_RGB) || !(pDesc->flags & AV_PIX_FMT_FLAG_PLANAR) ||
      pDesc->nb_components < 3 || pDesc->comp[1].depth != 8 || pDesc->comp[1].plane != 1 ||
      pDesc->comp[2].plane != 2)
    return;
  // The chroma plane size is rounded up: a 1001-wide 4:2:0 picture has 501 chroma columns.
  const int nWidth = AV_CEIL_RSHIFT(frame.width, pDesc->log2_chroma_w);
  const int nHeight = AV_CEIL_RSHIFT(frame.height, pDesc->log2_chroma_h);
  const double dAngle = chHue * std::numbers::pi / 128.0;
  // The rotation is done in 4.12 fixed point. At h = 64 there is a quarter turn, cos 0 and sin
  // 4096, so each new U is minus the old V and each new V is the old U.
  const int nCos = int(std::lround(std::cos(dAngle) * 4096));
  const int nSin = int(std::lround(std::sin(dAngle) * 4096));
  m_chroma.resize(size_t(nWidth) * nHeight * 2);
  uint8_t* pU = m_chroma.data();
  uint8_t* pV = pU + size_t(nWidth) * nHeight;
  for (int y = 0; y < nHeight; ++y) {
    const uint8_t* pRowU = frame.data[1] + ptrdiff_t(y) * frame.linesize[1];
    const uint8_t* pRowV = frame.data[2] + ptrdiff_t(y) * frame.linesize[2];
    for (int x = 0; x < nWidth; ++x) {
      const int u = pRowU[x] - 128, v = pRowV[x] - 128;
      pU[y * nWidth + x] = uint8_t(std::clamp(((u * nCos - v * nSin) >> 12) + 128, 0, 255));
      pV[y * nWidth + x] = uint8_t(std::clamp(((u * nSin + v * nCos) >> 12) + 128, 0, 255));
    }
  }
  pSource[1] = pU;
  pSource[2] = pV;
  nSourceStride[1] = nSourceStride[2] = nWidth;
}
