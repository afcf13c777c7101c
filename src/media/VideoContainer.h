#pragma once
// The video pane's logic, without its window: it obeys the video notifications of the hub, shows
// the selected camera either by its live RTSP stream (mode 1, the live player) or by its own media
// stream (mode 2, the own-stream display and its decode session), routes the media engine's frames
// to the display and the audio engine, sends the audio engine's talk blocks to the camera, and
// plays the RTSP sound track. The window draws the frame sink's pictures.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "audio/IAudioEngine.h"
#include "audio/SoundDevice.h"
#include "device/IDeviceManager.h"
#include "device/NotifyIds.h"
#include "media/LivePlayer.h"
#include "media/MediaFrame.h"
#include "media/OwnStreamDisplay.h"
#include "platform/EventLoop.h"

class CNotifyManager;
class CEngCmd;
class CEngMedia;

using LivePlayerFactory = std::function<LivePlayerChoice(const LivePlayerOutputs&)>;

// What the live view shows on a start with play type 1.
enum class LiveSource {
  Rtsp,       // the camera's RTSP stream through the live player
  OwnStream,  // the camera's own media stream, decoded by the own-stream display's session
};

constexpr int CONTAINER_MODE_NONE = 0;
constexpr int CONTAINER_MODE_RTSP = 1;
constexpr int CONTAINER_MODE_OWN_STREAM = 2;

struct VideoContainerParts {
  CEventLoop& loop;
  IDeviceManager& devices;
  CNotifyManager& notify;
  CEngCmd& engCmd;
  CEngMedia& media;
  IAudioEngine& audio;
  ISoundDevices& sound;                                 // plays the RTSP sound track
  IFrameSink& frameSink;                                // receives every picture; must outlive the container
  LivePlayerFactory fnCreatePlayer = CreateLivePlayer;  // a null player: the live view shows nothing
};

class CVideoContainer final : private INotifySink, private IMessageTarget {
 public:
  // Only one container exists at a time: the media callback reaches it through a process-wide
  // pointer.
  explicit CVideoContainer(VideoContainerParts parts);
  ~CVideoContainer();
  CVideoContainer(const CVideoContainer&) = delete;
  CVideoContainer& operator=(const CVideoContainer&) = delete;

  // Registers with the hub, initialises the media engine with the media callback, gives the audio
  // engine the send callback and creates the live player. False, with the reason in InitError, when
  // the media engine's sockets could not be opened; the rest is done all the same.
  bool Init();
  const std::string& InitError() const { return m_szInitError; }

  // The media engine's frames: audio kinds to FeedAudioData, the others to FeedVideoData.
  void OnMediaFrame(const MediaFrame& frame);
  int FeedVideoData(const MediaFrame& frame);
  // Plays the frame when the selected camera's bListenFromCam is set: kind 1 whole as AAC, kind 2
  // without its first 4 bytes as mu-law, any other kind whole as GSM.
  void FeedAudioData(const MediaFrame& frame);
  // A talk block of the audio engine: sent to the selected camera only in the live view and while
  // its bSpeakToCam is set.
  void SendAudioData(std::span<const uint8_t> block);

  // Where the snapshot notification writes the picture (PNG); empty: the notification does nothing.
  void SetSnapshotPath(std::string szPath) { m_szSnapshotPath = std::move(szPath); }
  // The current picture as PNG: the live player's in mode 1, the session's in mode 2.
  bool Snapshot(const std::string& szPath);

  // Before a start: what the live view shows.
  void SetLiveSource(LiveSource enSource) { m_enLiveSource = enSource; }
  // Called with each video frame the display used (it passed the sequence rules and reached the
  // session).
  void SetVideoFrameObserver(std::function<void(const MediaFrame&)> fn) { m_fnVideoObserver = std::move(fn); }

  int Mode() const { return m_nMode; }
  // The live view's RTSP address; empty while the camera's stream port is not known.
  const std::string& RtspUrl() const { return m_szRtspUrl; }
  const std::string& StreamName() const { return m_szStreamName; }
  COwnStreamDisplay& Display() { return m_display; }
  ILivePlayer* Player() const { return m_pPlayer.get(); }
  // Why the live player's backend was chosen; empty when none was made.
  const std::string& PlayerReason() const { return m_szPlayerReason; }

  static constexpr uint32_t kNotifyIds[] = {
      DWORD_NOTIFYID_VIDEO_START,
      DWORD_NOTIFYID_VIDEO_STOP,
      DWORD_NOTIFYID_CAMERA_COLOR,
      DWORD_NOTIFYID_CAMERA_IMAGE_164,
      DWORD_NOTIFYID_SPEAK_TO_CAMERA,
      DWORD_NOTIFYID_LISTEN_FROM_CAMERA,
      DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED,
      DWORD_NOTIFYID_CAMERA_STREAM,
  };
  // The RTSP sound waiting for the loop thread is held to this much.
  static constexpr size_t MAX_PENDING_PCM_BYTES = 1u << 20;

 private:
  // Notifications: 161 carries the play type as a number, 162 and 168 the camera, 163 four signed
  // bytes of picture adjustment, 169 the stream name as an 8-bit text.
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  void StartVideo(uint32_t enPlayType);
  void StartLiveView();
  void RemoveVideo(DeviceInfo* pItem);
  void OpenLocalMic();
  void OpenLocalSpk();
  void SnapshotRequested();
  void StopRtspSound();

  // The player's thread hands its sound here; the loop thread plays it.
  void OnRtspPcm(const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels);
  void PlayPendingPcm();

  VideoContainerParts m_parts;
  HWND m_hWnd = NULL_HWND;
  bool m_bInit = false;
  int m_nMode = CONTAINER_MODE_NONE;
  bool m_bAwaitingPort = false;  // the live view is shown and waits for the stream port
  LiveSource m_enLiveSource = LiveSource::Rtsp;
  std::string m_szRtspUrl;
  std::string m_szStreamName = "main.";
  std::string m_szSnapshotPath;
  COwnStreamDisplay m_display;
  std::unique_ptr<ILivePlayer> m_pPlayer;
  std::string m_szPlayerReason;
  std::string m_szInitError;
  std::function<void(const MediaFrame&)> m_fnVideoObserver;

  // RTSP sound: filled by the player's thread, played on the loop thread.
  struct PendingPcm {
    uint32_t nRate = 0;
    uint32_t nChannels = 0;
    std::vector<uint8_t> bytes;
  };
  std::mutex m_pcmMutex;
  PendingPcm m_pendingPcm;
  bool m_bPcmPosted = false;
  std::unique_ptr<ISoundPlayer> m_pRtspSound;
  uint32_t m_nRtspSoundRate = 0;
  uint32_t m_nRtspSoundChannels = 0;
};
