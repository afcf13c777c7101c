#pragma once
// The picture slot of the video pane: which camera's video is shown, the sequence rules for the
// live frames, the frame and byte counters of the selected camera, the camera name written into
// key frames, and the decode session of the camera's own stream. The window is a thin view over
// it: it draws what PaintBackground says and the pictures the session hands to the frame sink.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/IDeviceManager.h"
#include "media/FrameSink.h"
#include "media/MediaFrame.h"
#include "media/VideoSession.h"

// Camera-list properties of the shown camera that the device record does not carry.
struct VideoItemFlags {
  bool bSuppressName = false;  // no name is written into its key frames
  bool bInternetMode = false;  // the waiting hint says the camera is in internet mode
};

enum class DisplayBackground {
  Picture,  // no video: the background picture
  Hint,     // a session that has not started: the waiting hint
  Plain,    // the background brush only
};

struct VideoRect {
  int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
  bool operator==(const VideoRect&) const = default;
};

// Results of FeedVideoData.
constexpr int FEED_DROPPED = 0;
constexpr int FEED_USED = 1;

class COwnStreamDisplay {
 public:
  // The sink receives the session's pictures; nDecodeThreads goes to the session.
  COwnStreamDisplay(const IDeviceManager& devices, IFrameSink& sink, int nDecodeThreads = 1);
  ~COwnStreamDisplay();
  COwnStreamDisplay(const COwnStreamDisplay&) = delete;
  COwnStreamDisplay& operator=(const COwnStreamDisplay&) = delete;

  // Shows the camera: with a decode session for its own stream, without one for the live view,
  // whose picture the live player draws. False, changing nothing, while a video is shown.
  bool InsertVideo(DeviceInfo& item, bool bWithSession, const VideoItemFlags& flags = {});
  // Stops and removes the camera's video; another camera's video stays.
  void RemoveVideo(const DeviceInfo& item);
  bool HasVideo() const { return m_pItem != nullptr; }
  const DeviceInfo* Item() const { return m_pItem; }
  CVideoSession* Session() const { return m_pSession.get(); }

  // A video frame of the media engine: FEED_USED when it counted, else FEED_DROPPED.
  int FeedVideoData(const MediaFrame& frame);
  // What goes to the session for a frame of the shown camera: a key frame with extension header
  // gets the camera name after the header (not for the types 20, 21, 22 and 30); the codec flag
  // follows the frame's kind. The sample may point into the display's work buffer.
  VideoSample PrepareSample(const MediaFrame& frame);
  // Forgets the last accepted sequence numbers (both 0).
  void ForgetSequence();
  uint16_t LastSeq() const { return m_usLastSeq; }
  uint8_t LastSubSeq() const { return m_ucLastSubSeq; }

  // Four signed bytes: brightness, contrast, saturation, hue. Needs a session.
  void AdjustPicture(const uint8_t byValues[4]);
  // The session's current picture as a PNG file. Needs a session.
  bool SavePicture(const std::string& szPath);

  // What to draw behind the picture; marks the hint as shown when it is the hint.
  DisplayBackground PaintBackground();
  // The hint's text id (IDS_HINT_RECDATA or IDS_INTER_TIP) and the camera name for its %s.
  uint32_t HintTextId() const;
  std::u16string HintName() const;
  bool IsHintShown() const { return m_bHintShown; }
  // After the video was rebuilt on leaving full screen, the background picture is not drawn.
  void SuppressBackground() { m_bSuppressBackground = true; }

  // Called when the view must be redrawn (the hint goes away, the video's size changed).
  void SetInvalidate(std::function<void()> fnInvalidate) { m_fnInvalidate = std::move(fnInvalidate); }
  uint32_t VideoWidth() const { return m_nVideoWidth; }
  uint32_t VideoHeight() const { return m_nVideoHeight; }
  // The picture's place in a client area: the video size (each at least 20), shrunk to the client
  // keeping its aspect, centred.
  static VideoRect FitVideo(uint32_t nVideoWidth, uint32_t nVideoHeight, int nClientWidth, int nClientHeight);

 private:
  // The key frame rebuilt in the work buffer with the camera name after the extension header.
  void InsertCameraName(const MediaFrame& frame, VideoSample& sample);
  void Invalidate() const;

  const IDeviceManager& m_devices;
  IFrameSink& m_sink;
  const int m_nDecodeThreads;
  DeviceInfo* m_pItem = nullptr;
  VideoItemFlags m_flags;
  std::unique_ptr<CVideoSession> m_pSession;
  std::vector<uint8_t> m_workBuffer;  // key frames with the camera name inserted
  uint16_t m_usLastSeq = 0;
  uint8_t m_ucLastSubSeq = 0;
  uint32_t m_nVideoWidth = 0, m_nVideoHeight = 0;
  bool m_bHintShown = false;
  bool m_bSuppressBackground = false;
  std::function<void()> m_fnInvalidate;
};
