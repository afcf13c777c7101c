/*
 * Shows one camera's own media stream. InsertVideo attaches a camera item and, when asked, a
 * CVideoSession that decodes for the frame sink; RemoveVideo detaches both. FeedVideoData filters
 * frames by camera id and, in real-time play, by sequence, then counts them on the selected
 * device. It hands the prepared sample, with the camera name put into qualifying key-frame
 * headers, to the session. Size changes and the hint state call the invalidate callback, and
 * PaintBackground chooses what lies behind the picture.
 */
#include "media/OwnStreamDisplay.h"

#include <algorithm>

#include "device/CameraTypes.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "platform/TextConv.h"

COwnStreamDisplay::COwnStreamDisplay(const IDeviceManager& devices, IFrameSink& sink, int nDecodeThreads)
    : m_devices(devices), m_sink(sink), m_nDecodeThreads(nDecodeThreads) {}

COwnStreamDisplay::~COwnStreamDisplay() = default;

// Only one item can be attached at a time, so this returns false while another is attached.
// Sequence tracking restarts for the new item.
bool COwnStreamDisplay::InsertVideo(DeviceInfo& item, bool bWithSession, const VideoItemFlags& flags) {
  if (m_pItem) return false;
  m_pItem = &item;
  m_flags = flags;
  m_usLastSeq = 0;
  m_ucLastSubSeq = 0;
  if (bWithSession) m_pSession = std::make_unique<CVideoSession>(m_sink, m_nDecodeThreads);
  Invalidate();
  return true;
}

void COwnStreamDisplay::RemoveVideo(const DeviceInfo& item) {
  if (m_pItem != &item) return;
  m_pSession.reset();  // stops the decoding thread
  m_pItem = nullptr;
  m_nVideoWidth = m_nVideoHeight = 0;
  m_bHintShown = false;
  Invalidate();
}

int COwnStreamDisplay::FeedVideoData(const MediaFrame& frame) {
  if (!m_pItem) {
    TraceOut(0, "CDlgVlcVideoPane::FeedVideoData: end } !pItem \n");
    return FEED_DROPPED;
  }
  if (m_pItem->dwDVIPID != frame.ulCameraID) {
    TraceOut(0, "CDlgVlcVideoPane::FeedVideoData: end } !pItem dwDVIPID:%d \n", int(m_pItem->dwDVIPID));
    return FEED_DROPPED;
  }
  // In real-time play a frame is dropped when it is one sequence behind, or when it repeats the
  // sequence without a higher sub-sequence. After 10/3, frames 9/x and 10/3 are dropped, while
  // 10/4 and 11/0 are kept. The subtraction wraps, so after sequence 0 a frame with sequence 65535
  // is dropped.
  if (m_devices.GetSelectedPlayType() == PT_REALTIME &&
      (frame.usSeq == uint16_t(m_usLastSeq - 1) ||
       (frame.usSeq == m_usLastSeq && frame.ucSubSeq <= m_ucLastSubSeq))) {
    TraceOut(0, "CDlgVlcVideoPane::FeedVideoData: end } !!frame dwDVIPID:%d, Seq:%d, SubSeq:%d \n",
             int(frame.ulCameraID), frame.usSeq, frame.ucSubSeq);
    return FEED_DROPPED;
  }
  m_usLastSeq = frame.usSeq;
  m_ucLastSubSeq = frame.ucSubSeq;
  // The counters grow even when there is no session to feed.
  if (DeviceInfo* pSelected = m_devices.GetSelectedDevice()) {
    pSelected->stVideoCounters.dwFrames[0] += 1;
    pSelected->stVideoCounters.dwBytes[0] += frame.ulLen;
  }
  if (!m_pSession) return FEED_DROPPED;

  VideoSample sample = PrepareSample(frame);
  // A restart reports the new picture size, which the view lays out with FitVideo.
  if (m_pSession->AddBuffer(sample) == ADD_BUFFER_RESTARTED) {
    TraceOut(0, "CDlgVlcVideoPane::FeedVideoData w %d, h %d \n", int(sample.nWidth), int(sample.nHeight));
    m_nVideoWidth = sample.nWidth;
    m_nVideoHeight = sample.nHeight;
    Invalidate();  // the view lays the picture out again
  }
  // While the hint is shown every frame repaints, so the hint gives way to the picture once the
  // session runs.
  if (m_bHintShown) Invalidate();
  return FEED_USED;
}

VideoSample COwnStreamDisplay::PrepareSample(const MediaFrame& frame) {
  VideoSample sample{frame.pData, frame.ulLen, frame.usSeq, frame.ucSubSeq, 0, 0, VIDEO_CODEC_MPEG4};
  // The name goes only into key frames (sub-sequence 0) that carry the extension header, for
  // cameras whose type TestType rejects.
  if (m_pItem && frame.byExtension && frame.ucSubSeq == 0 &&
      !TestType(m_pItem->stCapabilityInfo.dwCameraType))
    InsertCameraName(frame, sample);
  // The codec is set after any name insertion; H.264 frames are always marked as extended.
  sample.byCodec = frame.byKind == MEDIA_VIDEO_H264 ? VIDEO_CODEC_H264_EXT
                   : frame.byExtension              ? VIDEO_CODEC_MPEG4_EXT
                                                    : VIDEO_CODEC_MPEG4;
  return sample;
}

// Rebuilds the frame in m_workBuffer as header, name length byte, name and the rest. The sample
// then points into that buffer, which the next call overwrites.
void COwnStreamDisplay::InsertCameraName(const MediaFrame& frame, VideoSample& sample) {
  const size_t nHeader = frame.ulLen ? frame.pData[0] : 0;
  if (nHeader == 0 || nHeader > frame.ulLen) return;  // malformed: the session refuses it
  // The header's length byte must still hold header, name length and name: a header of 255 bytes
  // has no room for a name's length byte and goes on unchanged.
  if (nHeader + 1 > 255) return;
  // A suppressed name still adds a zero length byte, so the header grows by one.
  std::string szName = m_flags.bSuppressName ? std::string() : Utf16ToUtf8(m_pItem->szName);
  // Bounded so the new header length fits its byte: a 10-byte header leaves at most 244 name
  // bytes, giving 10 + 244 + 1 = 255.
  size_t nName = std::min(szName.size(), 255 - nHeader - 1);
  while (nName > 0 && nName < szName.size() && (uint8_t(szName[nName]) & 0xC0) == 0x80) --nName;
  m_workBuffer.clear();
  m_workBuffer.insert(m_workBuffer.end(), frame.pData, frame.pData + nHeader);
  m_workBuffer.push_back(uint8_t(nName));
  m_workBuffer.insert(m_workBuffer.end(), szName.begin(), szName.begin() + ptrdiff_t(nName));
  m_workBuffer.insert(m_workBuffer.end(), frame.pData + nHeader, frame.pData + frame.ulLen);
  m_workBuffer[0] = uint8_t(nHeader + nName + 1);
  sample.pBuffer = m_workBuffer.data();
  sample.nLen = uint32_t(m_workBuffer.size());
}

// Resets sequence tracking to 0/0, the same state InsertVideo sets.
void COwnStreamDisplay::ForgetSequence() {
  m_usLastSeq = 0;
  m_ucLastSubSeq = 0;
}

void COwnStreamDisplay::AdjustPicture(const uint8_t byValues[4]) {
  if (!m_pSession) return;
  // Each byte is read as a signed value, so 0xF6 becomes -10.
  m_pSession->SetPictureAdjust(
      {int8_t(byValues[0]), int8_t(byValues[1]), int8_t(byValues[2]), int8_t(byValues[3])});
}

bool COwnStreamDisplay::SavePicture(const std::string& szPath) {
  return m_pSession && m_pSession->SavePicture(szPath);
}

// Without a session this returns Picture unless the background is suppressed. A stopped session
// shows the hint and marks it so that FeedVideoData keeps repainting. A running session clears the
// suppression.
DisplayBackground COwnStreamDisplay::PaintBackground() {
  if (!m_pSession) return m_bSuppressBackground ? DisplayBackground::Plain : DisplayBackground::Picture;
  if (!m_pSession->IsRunning()) {
    m_bHintShown = true;
    return DisplayBackground::Hint;
  }
  m_bHintShown = false;
  m_bSuppressBackground = false;
  return DisplayBackground::Plain;
}

uint32_t COwnStreamDisplay::HintTextId() const {
  return m_flags.bInternetMode ? IDS_INTER_TIP : IDS_HINT_RECDATA;
}

std::u16string COwnStreamDisplay::HintName() const { return m_pItem ? m_pItem->szName : std::u16string(); }

// Keeps the aspect ratio and centres the picture: 1920x1080 in an 800x600 client becomes 800x450
// at (0, 75). Sizes under 20 count as 20, and int64 keeps the products from overflowing.
VideoRect COwnStreamDisplay::FitVideo(uint32_t nVideoWidth, uint32_t nVideoHeight, int nClientWidth,
                                      int nClientHeight) {
  int64_t nWidth = std::max<uint32_t>(nVideoWidth, 20), nHeight = std::max<uint32_t>(nVideoHeight, 20);
  if (nWidth > nClientWidth) {
    nHeight = nHeight * nClientWidth / nWidth;
    nWidth = nClientWidth;
  }
  if (nHeight > nClientHeight) {
    nWidth = nWidth * nClientHeight / nHeight;
    nHeight = nClientHeight;
  }
  return {int((nClientWidth - nWidth) / 2), int((nClientHeight - nHeight) / 2), int(nWidth), int(nHeight)};
}

void COwnStreamDisplay::Invalidate() const {
  if (m_fnInvalidate) m_fnInvalidate();
}
