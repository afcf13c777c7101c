/*
 * Drives the video pane. The constructor creates the window and publishes the container through a
 * process-wide pointer. Init registers for the hub's notifications, installs the media and audio
 * callbacks and creates the live player. A start notification then shows the selected camera in
 * one of two ways: through the live player on an RTSP address, or through the own-stream display
 * fed by the media callback. The player's sound arrives on its own thread into a mutex-guarded
 * buffer. A single posted window message then drains that buffer on the loop thread into a sound
 * output that is reopened whenever the format changes.
 */
#include "media/VideoContainer.h"

#include "audio/AudioEngine.h"
#include "device/CameraTypes.h"
#include "device/NotifyManager.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "media/EngMedia.h"
#include "media/RtspUrl.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"

namespace {
// Posted to the container's own window so that sound buffered by the player's thread is played on
// the loop thread.
constexpr UINT WM_RTSP_PCM = WM_USER + 1;
constexpr uint16_t PCM_BITS = 16;
// FeedAudioData strips these bytes before playing; a payload of 4 bytes or fewer is played as
// empty.
constexpr size_t ULAW_SAMPLE_NUMBER_BYTES = 4;  // a mu-law frame starts with its first sample's number

// The pane of the process, for the media callback.
CVideoContainer* g_pContainer = nullptr;
}  // namespace

CVideoContainer::CVideoContainer(VideoContainerParts parts)
    : m_parts(std::move(parts)), m_display(m_parts.devices, m_parts.frameSink) {
  if (g_pContainer != nullptr) ASSERT_REPORT("CVideoContainer: a second video container");
  // The media callback is a capture-less lambda, so this pointer is its only way to reach the
  // container.
  g_pContainer = this;
  // Made here rather than in Init, because Init hands m_hWnd to the media engine and OnRtspPcm
  // posts to it.
  m_hWnd = m_parts.loop.CreateWindow(this);
}

CVideoContainer::~CVideoContainer() {
  // The player goes first so that its thread stops calling OnRtspPcm before the pending sound and
  // its output are torn down.
  m_pPlayer.reset();  // its thread no longer hands over sound
  StopRtspSound();
  // Only Init registers the notifications and sets the send callback, so they are undone only when
  // it ran.
  if (m_bInit) {
    m_parts.audio.SetSendCallback(nullptr);
    for (uint32_t dwId : kNotifyIds) m_parts.notify.RemoveNotify(dwId, this);
  }
  m_parts.loop.DestroyWindow(m_hWnd);
  // Cleared so that a media callback arriving after destruction finds no container and drops the
  // frame.
  g_pContainer = nullptr;
}

bool CVideoContainer::Init() {
  // A repeated Init does nothing again and returns the first call's result.
  if (m_bInit) return m_szInitError.empty();
  m_bInit = true;
  for (uint32_t dwId : kNotifyIds) m_parts.notify.RegisterNotify(dwId, this);
  try {
    // Only the first initialiser of the media engine installs the callback; an engine already
    // running keeps its own.
    if (!m_parts.media.IsInit())
      m_parts.media.Init(m_hWnd, [](MediaFrame* pFrame) {
        if (g_pContainer != nullptr && pFrame != nullptr) g_pContainer->OnMediaFrame(*pFrame);
      });
  } catch (const CExceptionBase& e) {
    // A media-engine failure is only recorded: the audio callback and the player below are still
    // set up, and Init returns false.
    m_szInitError = Utf16ToUtf8(e.Message());
    VLOG(1, "CDlgVlcVideoPane::OnInitDialog: media engine: %s", m_szInitError.c_str());
  }
  m_parts.audio.SetSendCallback([this](std::span<const uint8_t> block) { SendAudioData(block); });
  LivePlayerOutputs outputs;
  outputs.pFrameSink = &m_parts.frameSink;
  // Runs on the player's thread; OnRtspPcm only buffers and posts.
  outputs.fnPcm = [this](const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels) {
    OnRtspPcm(pSamples, nFrames, nRate, nChannels);
  };
  // The factory may return no player; then the live view shows nothing, and OpenLocalSpk and the
  // RTSP snapshot return early.
  LivePlayerChoice choice = m_parts.fnCreatePlayer(outputs);
  m_pPlayer = std::move(choice.pPlayer);
  m_szPlayerReason = std::move(choice.szReason);
  return m_szInitError.empty();
}

void CVideoContainer::NotifySink(uint32_t dwNotifyID, void* pData) {
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_VIDEO_START:
      // The play type travels in the pointer value itself, not in pointed-to data.
      StartVideo(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pData)));
      break;
    case DWORD_NOTIFYID_VIDEO_STOP:
      RemoveVideo(static_cast<DeviceInfo*>(pData));
      m_parts.audio.StopListen();
      m_parts.audio.StopTalk();
      break;
    case DWORD_NOTIFYID_CAMERA_COLOR:
      // Picture adjustment needs a decode session; without one the notification is ignored.
      if (pData != nullptr && m_display.Session() != nullptr)
        m_display.AdjustPicture(static_cast<const uint8_t*>(pData));
      break;
    case DWORD_NOTIFYID_CAMERA_IMAGE_164:
      SnapshotRequested();
      break;
    case DWORD_NOTIFYID_SPEAK_TO_CAMERA:
      OpenLocalMic();
      break;
    case DWORD_NOTIFYID_LISTEN_FROM_CAMERA:
      OpenLocalSpk();
      break;
    case DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED:
      m_display.ForgetSequence();
      break;
    case DWORD_NOTIFYID_CAMERA_STREAM:
      // Copied here so that the next StartLiveView builds its address with this name.
      if (pData != nullptr) m_szStreamName = static_cast<const char*>(pData);
      break;
    default:
      ASSERT_REPORT("CDlgVlcVideoPane::NotifySink: unexpected id %u", unsigned(dwNotifyID));
  }
}

void CVideoContainer::StartVideo(uint32_t enPlayType) {
  // Play type PT_REALTIME selects the live view; every other play type shows the camera's own
  // stream with the own-stream flag set.
  if (enPlayType == PT_REALTIME) {
    m_nMode = CONTAINER_MODE_RTSP;
    StartLiveView();
    return;
  }
  m_nMode = CONTAINER_MODE_OWN_STREAM;
  TraceOut(0, "CDlgVlcVideoPane::InsertVideo(PT_SD_CARD_PLAYBACK \n");
  DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  if (pSelected == nullptr) ASSERT_REPORT("CDlgVlcVideoPane::InsertVideo: no selected camera");
  if (!m_display.InsertVideo(*pSelected, true))
    TraceOut(0, "CDlgVlcVideoPane::InsertVideo(PT_SD_CARD_PLAYBACK return err 1. \n");
}

void CVideoContainer::StartLiveView() {
  DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  if (pSelected == nullptr) ASSERT_REPORT("CDlgVlcVideoPane::StartLiveView: no selected camera");
  // The player never tries an address it does not know: without the stream port the view waits,
  // and the start that follows the port answer (CDeviceManager::OnCmdGetPort) plays it.
  const std::optional<RtspEndpoint> endpoint = KnownRtspEndpoint(m_parts.devices, *pSelected);
  m_szRtspUrl = endpoint ? BuildRtspUrl(*pSelected, *endpoint, m_szStreamName).szUrl : std::string();
  // The old stream's player and sound are stopped before anything else, so its sound cannot play
  // over the new view.
  if (m_pPlayer) m_pPlayer->Stop();
  StopRtspSound();
  const bool bOwnStream = m_enLiveSource == LiveSource::OwnStream;
  // A view that waited for the port is already inserted for this camera. Example: a start without
  // a port inserts the video and sets m_bAwaitingPort; the port answer starts again with the same
  // item, so the insert is skipped and Play runs.
  const bool bWaited = m_bAwaitingPort && m_display.Item() == pSelected;
  m_bAwaitingPort = false;
  if (!bWaited && !m_display.InsertVideo(*pSelected, bOwnStream)) return;  // a video is still shown
  // An own-stream source is fed by the media callback; the player is not used.
  if (bOwnStream || !m_pPlayer) return;
  if (!endpoint) {
    m_bAwaitingPort = true;
    VLOG(3, "CDlgVlcVideoPane::StartLiveView: id:%d waits for its stream port",
         static_cast<int>(pSelected->dwDVIPID));
    return;
  }
  if (!m_pPlayer->Play(m_szRtspUrl))
    VLOG(1, "CDlgVlcVideoPane::StartLiveView: %s cannot play %s", m_pPlayer->BackendName(),
         m_szRtspUrl.c_str());
  else if (bWaited && pSelected->bListenFromCam)
    OpenLocalSpk();  // the speaker switch was set while the view waited
}

void CVideoContainer::RemoveVideo(DeviceInfo* pItem) {
  if (pItem == nullptr) return;
  // Cleared so that a port answer arriving after removal does not resume the view.
  m_bAwaitingPort = false;
  if (m_display.Item() != pItem || m_display.Session() == nullptr) {
    // The player and RTSP sound are left alone only when the removed camera is the one the display
    // shows through a decode session.
    if (m_pPlayer) m_pPlayer->Stop();
    StopRtspSound();
  }
  m_display.RemoveVideo(*pItem);
}

void CVideoContainer::OnMediaFrame(const MediaFrame& frame) {
  if (frame.IsAudio())
    FeedAudioData(frame);
  else
    FeedVideoData(frame);
}

int CVideoContainer::FeedVideoData(const MediaFrame& frame) {
  const int nResult = m_display.FeedVideoData(frame);
  // The observer sees only frames the display reports as FEED_USED.
  if (nResult == FEED_USED && m_fnVideoObserver) m_fnVideoObserver(frame);
  return nResult;
}

void CVideoContainer::FeedAudioData(const MediaFrame& frame) {
  DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  // Audio of any camera other than the selected one, or arriving while the display shows no video,
  // is logged and dropped.
  if (pSelected == nullptr || pSelected->dwDVIPID != frame.ulCameraID || !m_display.HasVideo()) {
    VLOG(1, "FeedAudioData: %d", int(frame.ulCameraID));
    return;
  }
  VLOG(5, "CDlgVlcVideoPane::FeedAudioData: beg { id:%d, ulLen:%d, usSeq:%d", int(frame.ulCameraID),
       int(frame.ulLen), frame.usSeq);
  if (pSelected->bListenFromCam) {
    std::span<const uint8_t> data(frame.pData, frame.ulLen);
    int nCodec = AUDIO_CODEC_GSM;
    if (frame.byKind == MEDIA_AUDIO_AAC) {
      nCodec = AUDIO_CODEC_AAC;
    } else if (frame.byKind == MEDIA_AUDIO_ULAW) {
      nCodec = AUDIO_CODEC_ULAW;
      // Example: a 164-byte mu-law frame plays its last 160 bytes.
      data = data.size() > ULAW_SAMPLE_NUMBER_BYTES ? data.subspan(ULAW_SAMPLE_NUMBER_BYTES)
                                                    : std::span<const uint8_t>();
    }
    m_parts.audio.Play(data, nCodec);
  }
  VLOG(5, "CDlgVlcVideoPane::FeedAudioData: end }");
}

void CVideoContainer::SendAudioData(std::span<const uint8_t> block) {
  DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  // Talk blocks go out only while the selected camera plays live; bSpeakToCam is checked for each
  // block.
  if (pSelected == nullptr || m_parts.devices.GetSelectedPlayType() != PT_REALTIME) {
    VLOG(1, "SendAudioData %d", int(m_parts.devices.GetSelectedPlayType()));
    return;
  }
  VLOG(6, "CDlgVlcVideoPane::SendAudioData: beg  nLen:%d, bSpeakToCam:%d", int(block.size()),
       int(pSelected->bSpeakToCam));
  if (pSelected->bSpeakToCam) m_parts.engCmd.Cmd_AudioData(pSelected->dwDVIPID, block);
}

void CVideoContainer::OpenLocalMic() {
  DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  if (pSelected == nullptr) return;
  VLOG(4, "CDlgVlcVideoPane::OpenLocalMic: beg { id:%d, bSpeakToCam:%d", int(pSelected->dwDVIPID),
       int(pSelected->bSpeakToCam));
  SwitchMicrophone(m_parts.audio, pSelected->bSpeakToCam != 0, pSelected->stCapabilityInfo.dwCameraType);
  VLOG(4, "CDlgVlcVideoPane::OpenLocalMic: end }");
}

void CVideoContainer::OpenLocalSpk() {
  DeviceInfo* pSelected = m_parts.devices.GetSelectedDevice();
  TraceOut(0, "CDlgVlcVideoPane::OpenLocalSpk \n");
  if (pSelected == nullptr) return;
  VLOG(4, "CDlgVlcVideoPane::OpenLocalSpk: beg { id:%d, bListenFromCam:%d", int(pSelected->dwDVIPID),
       int(pSelected->bListenFromCam));
  // The volume is set to 100 or 0 by bListenFromCam, and only on a playing player.
  if (!m_pPlayer || !m_pPlayer->IsPlaying()) {
    TraceOut(0, "CDlgVlcVideoPane::OpenLocalSpk m_mp is Null\n");
    return;
  }
  if (!m_pPlayer->SetVolume(pSelected->bListenFromCam ? 100 : 0))
    TraceOut(0, "CDlgVlcVideoPane::OpenLocalSpk libvlc_audio_set_volume return -1\n");
  VLOG(4, "CDlgVlcVideoPane::OpenLocalSpk: end }");
}

void CVideoContainer::SnapshotRequested() {
  TraceOut(0, "CDlgVlcVideoPane::Snapshot: beg { \n");
  if (m_szSnapshotPath.empty()) {
    VLOG(1, "CDlgVlcVideoPane::Snapshot: no snapshot file given");
    return;
  }
  if (Snapshot(m_szSnapshotPath)) TraceOut(0, "CDlgVlcVideoPane::Snapshot: end success } \n");
}

bool CVideoContainer::Snapshot(const std::string& szPath) {
  // Mode 1 without a decode session uses the player's snapshot. Mode 1 with an own-stream live
  // source, and mode 2, save the session's last picture.
  if (m_nMode == CONTAINER_MODE_RTSP && m_display.Session() == nullptr) {
    if (!m_pPlayer || !m_pPlayer->IsPlaying()) return false;
    if (!m_pPlayer->Snapshot(szPath)) {
      TraceOut(0, "CDlgVlcVideoPane::Snapshot take_snapshot return %d\n", -1);
      return false;
    }
    return true;
  }
  if (m_display.Session() == nullptr) {
    VLOG(1, "void CDlgVlcVideoPane::Snapshot(void* pParam) \n play type is invalid.\n");
    return false;
  }
  return m_display.SavePicture(szPath);
}

void CVideoContainer::OnRtspPcm(const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels) {
  // Example: 1024 stereo frames give 1024 × 2 × 2 = 4096 bytes.
  const size_t nBytes = nFrames * nChannels * sizeof(int16_t);
  bool bPost = false;
  {
    std::lock_guard lock(m_pcmMutex);
    if (m_pendingPcm.nRate != nRate || m_pendingPcm.nChannels != nChannels) {
      m_pendingPcm.bytes.clear();  // a new format: what is left of the old one is not played
      m_pendingPcm.nRate = nRate;
      m_pendingPcm.nChannels = nChannels;
    }
    // A chunk that would pass the cap is dropped whole, and the buffered bytes are kept.
    if (m_pendingPcm.bytes.size() + nBytes <= MAX_PENDING_PCM_BYTES) {
      const auto* pBytes = reinterpret_cast<const uint8_t*>(pSamples);
      m_pendingPcm.bytes.insert(m_pendingPcm.bytes.end(), pBytes, pBytes + nBytes);
    }
    // At most one message is in flight. PlayPendingPcm clears the flag under the lock, so chunks
    // arriving after its swap post a new message.
    bPost = !m_bPcmPosted;
    m_bPcmPosted = true;
  }
  if (bPost) m_parts.loop.PostMessage(m_hWnd, WM_RTSP_PCM, 0, 0);
}

LRESULT CVideoContainer::OnMessage(HWND /*hWnd*/, UINT uMsg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (uMsg == WM_RTSP_PCM) PlayPendingPcm();
  return 0;
}

void CVideoContainer::PlayPendingPcm() {
  // The bytes are swapped out under the lock, so the player's thread can keep appending while they
  // are written.
  PendingPcm pcm;
  {
    std::lock_guard lock(m_pcmMutex);
    m_bPcmPosted = false;
    pcm.nRate = m_pendingPcm.nRate;
    pcm.nChannels = m_pendingPcm.nChannels;
    pcm.bytes.swap(m_pendingPcm.bytes);
  }
  // When the live view is not playing, the taken bytes are dropped, not kept.
  if (pcm.bytes.empty() || m_nMode != CONTAINER_MODE_RTSP || !m_pPlayer || !m_pPlayer->IsPlaying()) return;
  if (m_nRtspSoundRate != pcm.nRate || m_nRtspSoundChannels != pcm.nChannels) {
    // A sound output that cannot be opened is tried again only when the format changes.
    m_nRtspSoundRate = pcm.nRate;
    m_nRtspSoundChannels = pcm.nChannels;
    // Replaces any earlier output, which is released here.
    m_pRtspSound = m_parts.sound.CreatePlayer();
    if (!m_pRtspSound->Open(NULL_HWND, SOUND_DEVICE_AUTO, pcm.nRate, PCM_BITS, uint16_t(pcm.nChannels))) {
      VLOG(1, "CDlgVlcVideoPane::PlayPendingPcm: no sound output for %u Hz, %u channels", unsigned(pcm.nRate),
           unsigned(pcm.nChannels));
      m_pRtspSound.reset();
    }
  }
  if (m_pRtspSound) m_pRtspSound->Write(pcm.bytes);
}

void CVideoContainer::StopRtspSound() {
  m_pRtspSound.reset();
  // Zeroing the format forces the next chunk to open a new output, even in the same format.
  m_nRtspSoundRate = m_nRtspSoundChannels = 0;
  // The pending bytes are cleared under the lock because the player's thread may be appending. A
  // message still in flight then finds nothing and returns.
  std::lock_guard lock(m_pcmMutex);
  m_pendingPcm.bytes.clear();
}
