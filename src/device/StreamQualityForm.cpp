/*
 * Drives a stream-quality form over the shared quality tables. The constructor fixes the
 * frame-rate table, the PAL flag, whether encodings are offered and which resolution set is shown,
 * judged from the camera and its recorder. The entry methods list what the form shows, Select maps
 * stored values to list positions, Check validates a choice field by field, and Values maps a
 * checked choice back to stored values.
 */
#include "device/StreamQualityForm.h"

#include <utility>

#include "device/CameraTypes.h"
#include "lang/TextIds.h"

namespace {
// The byVideoStandard value that the form treats as PAL.
constexpr uint8_t VIDEO_STANDARD_PAL = 1;

bool CategoryAllowsHd(const DeviceInfo& device) {
  return TestCategoryType(device.stCapabilityInfo.dwCameraUIType, device.stCapabilityInfo.dwCameraType);
}

// The camera's own table once it has arrived; the built-in list otherwise.
FrameRangeTable FpsTableOf(const DeviceInfo& device) {
  const QueryDoneFlags& flags = device.stQueryDone;
  // Both flags are needed: discovery announced support, and the table's answer has been stored.
  if (flags.bFrameRangeSupport && flags.bCmdGetFrameRange) return device.stFrameRange;
  return {};
}

ValidationError FieldError(uint32_t dwTextId, std::vector<int64_t> args, int nField) {
  return {dwTextId, std::move(args), nField};
}

bool InList(int nIndex, int nCount) { return nIndex >= 0 && nIndex < nCount; }
}  // namespace

Validation CheckStreamBitrate(int64_t nBitrate) { return ValidateBitrate(nBitrate, BPS_MAX_KBPS); }

CStreamQualityForm::CStreamQualityForm(const DeviceInfo& device, const DeviceInfo* pRecorder,
                                       StreamFormKind enKind) {
  const FrameRangeTable table = FpsTableOf(device);
  m_quality.LoadFpsTable(reinterpret_cast<const uint8_t*>(&table));
  // A channel also qualifies when only its recorder passes the category test.
  const bool bCategory = CategoryAllowsHd(device) || (pRecorder && CategoryAllowsHd(*pRecorder));
  // PAL defaults apply only to cameras outside that category that report PAL.
  m_bPal = !bCategory && device.stVideoReport.byVideoStandard == VIDEO_STANDARD_PAL;
  m_bFormat = enKind == StreamFormKind::Rtsp;
  // An RTSP form picks the wider resolution set by the 1080p capability; other forms pick it by
  // the category.
  m_bExtendedRes = enKind == StreamFormKind::Rtsp ? device.stCapabilityInfo.bSupportHD1080p != 0 : bCategory;
}

std::vector<StreamEntry> CStreamQualityForm::FpsEntries() const {
  std::vector<StreamEntry> entries;
  for (int i = 0; i < m_quality.GetFpsCount(); ++i)
    entries.push_back({m_quality.GetFpsText(i), m_quality.GetFpsData(i)});
  return entries;
}

std::vector<StreamEntry> CStreamQualityForm::ResEntries() const {
  std::vector<StreamEntry> entries;
  for (int i = 0; i < m_quality.GetResCount(m_bExtendedRes); ++i)
    entries.push_back({m_quality.GetResText(i), m_quality.GetResData(i)});
  return entries;
}

std::vector<StreamEntry> CStreamQualityForm::FormatEntries() const {
  std::vector<StreamEntry> entries;
  if (!m_bFormat) return entries;
  for (int i = 0; i < m_quality.GetVideoFormatCount(); ++i)
    entries.push_back({m_quality.GetVideoFormatText(i), m_quality.GetVideoFormatData(i)});
  return entries;
}

StreamChoice CStreamQualityForm::Select(const StreamValues& values) const {
  StreamChoice choice;
  choice.nFps = m_quality.GetFpsIndex(values.ulFps);
  const int nRes = m_quality.GetResIndex(values.ulRes);
  // A resolution outside the list the form shows, such as an extended one on a form without them,
  // comes back as -1 and leaves the list unselected.
  choice.nRes = InList(nRes, m_quality.GetResCount(m_bExtendedRes)) ? nRes : -1;
  // An unknown encoding would otherwise show as the first entry and be sent back as it.
  const int nFormat = m_quality.GetVideoFormatIndex(values.ulFormat);
  choice.nFormat = m_bFormat && m_quality.GetVideoFormatData(nFormat) == values.ulFormat ? nFormat : -1;
  choice.nBitrate = values.nBitrate;
  return choice;
}

uint32_t CStreamQualityForm::ProposedBitrate(int nFps, int nRes) const {
  if (!InList(nFps, m_quality.GetFpsCount()) || !InList(nRes, m_quality.GetResCount(m_bExtendedRes)))
    return 0;
  return m_quality.GetBpsDefaultValue(m_bPal, m_quality.GetFpsData(nFps), m_quality.GetResData(nRes));
}

Validation CStreamQualityForm::Check(const StreamChoice& choice) const {
  // Fields are checked in form order, and the first failure is returned with its field id.
  if (!InList(choice.nFps, m_quality.GetFpsCount()))
    return FieldError(IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_FPS);
  if (!InList(choice.nRes, m_quality.GetResCount(m_bExtendedRes)))
    return FieldError(IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_RES);
  if (m_bFormat && !InList(choice.nFormat, m_quality.GetVideoFormatCount()))
    return FieldError(IDS_HINT_VALUE_EMPTY_ERROR, {}, STREAM_FORMAT);
  if (Validation error = CheckStreamBitrate(choice.nBitrate)) {
    // The error from the shared bitrate check is tagged with the bitrate field so that the form
    // can point at it.
    error->nField = STREAM_BITRATE;
    return error;
  }
  return std::nullopt;
}

StreamValues CStreamQualityForm::Values(const StreamChoice& choice) const {
  // Meant for a choice that passed Check; the format is 0 when the form offers no encodings.
  return {m_quality.GetFpsData(choice.nFps), m_quality.GetResData(choice.nRes),
          m_bFormat ? m_quality.GetVideoFormatData(choice.nFormat) : 0, choice.nBitrate};
}
