// The video container's rules: the RTSP address chosen on a live start, the routing of the camera's
// audio frames to the audio engine by kind, talk blocks sent only in the live view while talking is
// on, and the speaker switch turning the live player's volume.
#include <cstring>
#include <optional>
#include <thread>

#include "DeviceManagerTestSupport.h"
#include "audio/AudioEngine.h"
#include "device/CameraSelection.h"
#include "media/EngMedia.h"
#include "media/MediaDataValid.h"
#include "media/VideoContainer.h"

using namespace dmtest;

namespace {
constexpr uint32_t CAM = 0x0A0B0C01;

// What the container asked of the live player.
struct PlayerLog {
  std::vector<std::string> played;
  std::vector<int> volumes;
  std::vector<std::string> snapshots;
  int nStops = 0;
};

class CRecordingPlayer final : public ILivePlayer {
 public:
  explicit CRecordingPlayer(PlayerLog& log) : m_log(log) {}
  const char* BackendName() const override { return "recording"; }
  bool Play(const std::string& szUrl) override {
    m_log.played.push_back(szUrl);
    m_bPlaying = true;
    return true;
  }
  void Stop() override {
    ++m_log.nStops;
    m_bPlaying = false;
  }
  bool IsPlaying() const override { return m_bPlaying; }
  bool SetVolume(int nVolume) override {
    m_log.volumes.push_back(nVolume);
    return m_bPlaying;
  }
  bool Snapshot(const std::string& szPath) override {
    m_log.snapshots.push_back(szPath);
    return m_bPlaying;
  }

 private:
  PlayerLog& m_log;
  bool m_bPlaying = false;
};

// The audio engine's side of the container: the frames it is given to play.
class CRecordingAudio final : public IAudioEngine {
 public:
  struct Played {
    std::vector<uint8_t> data;
    int nCodec;
  };
  int GetListenCodec() const override { return -1; }
  int GetTalkCodec() const override { return nTalkCodec; }
  void StartListen(HWND, int) override {}
  bool Play(std::span<const uint8_t> data, int nCodec) override {
    played.push_back({{data.begin(), data.end()}, nCodec});
    return true;
  }
  void StopListen() override { ++nStopListen; }
  void SetSendCallback(AudioSendFn fn) override { fnSend = std::move(fn); }
  void SetRecorderDevice(int) override {}
  bool StartTalk(int nCodec) override {
    nTalkCodec = nCodec;
    return true;
  }
  void StopTalk() override { nTalkCodec = -1; }
  bool OpenSpeakerVolume() override { return false; }
  uint32_t GetSpeakerVolume() override { return 0; }
  bool SetSpeakerVolume(uint32_t) override { return false; }
  void CloseSpeakerVolume() override {}
  bool OpenMicVolume() override { return false; }
  uint32_t GetMicVolume() override { return 0; }
  bool SetMicVolume(uint32_t) override { return false; }
  void CloseMicVolume() override {}

  std::vector<Played> played;
  AudioSendFn fnSend;
  int nTalkCodec = -1;
  int nStopListen = 0;
};

class CNoPictures final : public IFrameSink {
 public:
  void OnVideoPicture(const VideoPicture&) override {}
};

// Players that note their format, the bytes they are given and the thread that gave them.
struct SoundLog {
  std::vector<std::pair<uint32_t, uint16_t>> opened;  // rate, channels
  std::vector<uint8_t> written;
  bool bOffLoopThread = false;
};

class CRecordingSoundPlayer final : public ISoundPlayer {
 public:
  CRecordingSoundPlayer(SoundLog& log, CEventLoop& loop) : m_log(log), m_loop(loop) {}
  bool Open(HWND, int, uint32_t ulRate, uint16_t, uint16_t usChannels) override {
    m_log.opened.push_back({ulRate, usChannels});
    return true;
  }
  void Write(std::span<const uint8_t> pcm) override {
    m_log.bOffLoopThread |= !m_loop.IsLoopThread();
    m_log.written.insert(m_log.written.end(), pcm.begin(), pcm.end());
  }
  void Close() override {}
  std::string DeviceName() const override { return "recording"; }

 private:
  SoundLog& m_log;
  CEventLoop& m_loop;
};

class CRecordingSound final : public ISoundDevices {
 public:
  CRecordingSound(SoundLog& log, CEventLoop& loop) : m_log(log), m_loop(loop) {}
  std::unique_ptr<ISoundPlayer> CreatePlayer() override {
    return std::make_unique<CRecordingSoundPlayer>(m_log, m_loop);
  }
  std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink&) override { return nullptr; }
  std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind) override { return nullptr; }

 private:
  SoundLog& m_log;
  CEventLoop& m_loop;
};

class VideoContainerTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    ASSERT_TRUE(DiscoverOverNetwork(CAM, "Porch", 0x03));
    m_pDevice = Manager().GetDevice(CAM, CAMERA_MASK_TOP_LEVEL);
    ASSERT_NE(m_pDevice, nullptr);
    m_filter.emplace(Manager(), nullptr);
    m_media.emplace(m_loop, m_sockets, Manager(), m_engCmd, m_msCmd, m_hub, nullptr, *m_filter);
    m_container.emplace(
        VideoContainerParts{m_loop, Manager(), m_hub, m_engCmd, *m_media, m_audio, m_sound, m_pictures,
                            [this](const LivePlayerOutputs& outputs) {
                              m_outputs = outputs;
                              return LivePlayerChoice{std::make_unique<CRecordingPlayer>(m_player), "test"};
                            }});
    ASSERT_TRUE(m_container->Init());
    CameraRequests();
  }
  void TearDown() override {
    m_container.reset();
    m_media.reset();
  }
  // Selects the camera for live view; its port answer then starts the player.
  void SelectLive(const char* pszStream = "main.") {
    std::string szStream = pszStream;
    m_hub.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
    SelectCamera(Manager(), *m_pDevice, PT_REALTIME);
    AnswerPort(8554);
  }
  void AnswerPort(uint16_t usStreamPort, uint32_t dwFlag = 1) {
    CameraPortInfo port;
    port.dwFlag = dwFlag;
    port.usStreamPort = usStreamPort;
    Answer<EVT_PORT>(CAM, port);
  }
  size_t TalkPacketsSent() {
    m_loop.RunUntil([] { return false; }, 50);
    size_t n = 0;
    for (const std::string& request : CameraRequests())
      if (uint8_t(request[1]) == 0x4E) ++n;
    return n;
  }

  DeviceInfo* m_pDevice = nullptr;
  std::optional<CMediaDataValid> m_filter;
  std::optional<CEngMedia> m_media;
  CRecordingAudio m_audio;
  SoundLog m_soundLog;
  CRecordingSound m_sound{m_soundLog, m_loop};
  CNoPictures m_pictures;
  PlayerLog m_player;
  LivePlayerOutputs m_outputs;
  std::optional<CVideoContainer> m_container;
};

MediaFrame AudioFrame(uint8_t byKind, const std::vector<uint8_t>& payload, uint32_t dwCamera = CAM) {
  MediaFrame frame;
  frame.pData = payload.data();
  frame.ulLen = uint32_t(payload.size());
  frame.ulCameraID = dwCamera;
  frame.byKind = byKind;
  return frame;
}
}  // namespace

// The address follows the stream name's format, the force-main flag and the stream port.
TEST_F(VideoContainerTest, LiveStartPlaysTheAddressOfTheChosenStream) {
  const struct {
    const char* pszStream;
    uint8_t byMainFormat, bySubFormat, bForceMain;
    const char* pszUrl;
  } cases[] = {
      {"main.", 2, 0, 0, "rtsp://127.0.0.20:8554/main.h265"},
      {"sub.", 2, 1, 0, "rtsp://127.0.0.20:8554/sub.h264"},
      {"sub.", 0, 3, 0, "rtsp://127.0.0.20:8554/sub."},
      {"sub.", 2, 2, 1, "rtsp://127.0.0.20:8554/main.h264"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszUrl);
    m_pDevice->stRtspReport.byMainVideoFormat = c.byMainFormat;
    m_pDevice->stRtspReport.bySubVideoFormat = c.bySubFormat;
    m_pDevice->stVideoReport.bMainChannel = c.bForceMain;
    m_player.played.clear();
    SelectLive(c.pszStream);
    EXPECT_EQ(m_container->Mode(), CONTAINER_MODE_RTSP);
    EXPECT_EQ(m_container->RtspUrl(), c.pszUrl);
    EXPECT_EQ(m_player.played, std::vector<std::string>{c.pszUrl});
    Manager().CancelSelectDevice();
    EXPECT_FALSE(m_container->Player()->IsPlaying()) << "video stop stops the player";
    EXPECT_FALSE(m_container->Display().HasVideo());
  }
}

// The player never tries an address it does not know: it starts once, when the port answer
// arrives after the selection (whatever its flag), again only when the port changes, and a stream
// port of 0 is the RTSP default.
TEST_F(VideoContainerTest, LiveViewWaitsForTheStreamPortAndFollowsItsChanges) {
  const struct {
    const char* pszName;
    uint16_t usStreamPort;
    uint32_t dwFlag;
    std::vector<std::string> played;  // since the step before
  } steps[] = {
      {"the port answer arrives, flag 1", 8554, 1, {"rtsp://127.0.0.20:8554/main.h264"}},
      {"the same port again, flag 0", 8554, 0, {}},
      {"the port changes, flag 1", 9554, 1, {"rtsp://127.0.0.20:9554/main.h264"}},
      {"port 0", 0, 1, {"rtsp://127.0.0.20:554/main.h264"}},
  };
  std::string szStream = "main.";
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_STREAM, szStream.data());
  SelectCamera(Manager(), *m_pDevice, PT_REALTIME);
  EXPECT_TRUE(m_player.played.empty()) << "nothing plays before the port is known";
  EXPECT_EQ(m_container->RtspUrl(), "");
  EXPECT_TRUE(m_container->Display().HasVideo()) << "the view waits for the picture";
  m_pDevice->bListenFromCam = 1;  // switched on while the view waits
  m_hub.Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);
  EXPECT_TRUE(m_player.volumes.empty());
  CameraRequests();
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pszName);
    m_player.played.clear();
    AnswerPort(step.usStreamPort, step.dwFlag);
    EXPECT_EQ(m_player.played, step.played);
    EXPECT_TRUE(m_container->Player()->IsPlaying());
    if (&step == &steps[0]) {
      EXPECT_EQ(m_player.volumes, std::vector<int>{100}) << "the speaker switch applies once playing";
      m_loop.RunUntil([] { return false; }, 50);
      EXPECT_TRUE(CameraRequests().empty()) << "the first start stops nothing at the camera";
    }
  }
}

// A second start while the video is shown stops the player and plays nothing new.
TEST_F(VideoContainerTest, SecondLiveStartWhileShownPlaysNothing) {
  SelectLive();
  const int nStops = m_player.nStops;
  m_hub.Notify(DWORD_NOTIFYID_VIDEO_START, reinterpret_cast<void*>(uintptr_t{PT_REALTIME}));
  EXPECT_EQ(m_player.nStops, nStops + 1);
  EXPECT_EQ(m_player.played.size(), 1u);
}

// Kind 1 plays whole as AAC, kind 2 without its sample number as mu-law, the others whole as GSM;
// nothing plays while listening is off or for another camera.
TEST_F(VideoContainerTest, AudioFramesPlayByTheirKind) {
  SelectLive();
  const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* pszName;
    uint8_t byKind;
    uint8_t bListen;
    uint32_t dwCamera;
    std::optional<int> nCodec;  // none: not played
    size_t nSkipped;
  } cases[] = {
      {"GSM", MEDIA_AUDIO_GSM, 1, CAM, AUDIO_CODEC_GSM, 0},
      {"AAC", MEDIA_AUDIO_AAC, 1, CAM, AUDIO_CODEC_AAC, 0},
      {"mu-law", MEDIA_AUDIO_ULAW, 1, CAM, AUDIO_CODEC_ULAW, 4},
      {"listening off", MEDIA_AUDIO_AAC, 0, CAM, std::nullopt, 0},
      {"another camera", MEDIA_AUDIO_AAC, 1, CAM + 1, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    m_audio.played.clear();
    m_pDevice->bListenFromCam = c.bListen;
    m_container->OnMediaFrame(AudioFrame(c.byKind, payload, c.dwCamera));
    if (!c.nCodec) {
      EXPECT_TRUE(m_audio.played.empty());
      continue;
    }
    ASSERT_EQ(m_audio.played.size(), 1u);
    EXPECT_EQ(m_audio.played[0].nCodec, *c.nCodec);
    EXPECT_EQ(m_audio.played[0].data,
              std::vector<uint8_t>(payload.begin() + long(c.nSkipped), payload.end()));
  }
}

// Talk blocks leave as audio data only in the live view and while talking is on.
TEST_F(VideoContainerTest, TalkBlocksAreSentOnlyInTheLiveViewWhileTalking) {
  ASSERT_TRUE(m_audio.fnSend) << "Init gives the audio engine the send callback";
  const std::vector<uint8_t> block(100, 0x55);
  const struct {
    const char* pszName;
    uint32_t enPlayType;
    uint8_t bSpeak;
    size_t nSent;
  } cases[] = {
      {"live, talking", PT_REALTIME, 1, 1},
      {"live, not talking", PT_REALTIME, 0, 0},
      {"playback, talking", PT_SD_CARD_PLAYBACK, 1, 0},
      {"nothing selected", PT_NONE, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    if (c.enPlayType != PT_NONE) SelectCamera(Manager(), *m_pDevice, c.enPlayType);
    TalkPacketsSent();
    m_pDevice->bSpeakToCam = c.bSpeak;
    m_audio.fnSend(block);
    EXPECT_EQ(TalkPacketsSent(), c.nSent);
    Manager().CancelSelectDevice();
  }
}

// The microphone switch talks in the camera type's codec; the speaker switch turns the live
// player's volume, and does nothing without a playing player.
TEST_F(VideoContainerTest, MicrophoneAndSpeakerSwitches) {
  SelectLive();
  m_pDevice->stCapabilityInfo.dwCameraType = 21;
  m_pDevice->bSpeakToCam = 1;
  m_hub.Notify(DWORD_NOTIFYID_SPEAK_TO_CAMERA, nullptr);
  EXPECT_EQ(m_audio.nTalkCodec, AUDIO_CODEC_ULAW);
  m_pDevice->bSpeakToCam = 0;
  m_hub.Notify(DWORD_NOTIFYID_SPEAK_TO_CAMERA, nullptr);
  EXPECT_EQ(m_audio.nTalkCodec, -1);

  for (uint8_t bListen : {1, 0}) {
    m_pDevice->bListenFromCam = bListen;
    m_hub.Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);
  }
  EXPECT_EQ(m_player.volumes, (std::vector<int>{100, 0}));
  Manager().CancelSelectDevice();
  m_hub.Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);
  EXPECT_EQ(m_player.volumes.size(), 2u);
}

// The snapshot notification writes to the path its owner gave, never elsewhere.
TEST_F(VideoContainerTest, SnapshotGoesToTheGivenPath) {
  SelectLive();
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_IMAGE_164, nullptr);
  EXPECT_TRUE(m_player.snapshots.empty());
  m_container->SetSnapshotPath("/tmp/velmora-test-snapshot.png");
  m_hub.Notify(DWORD_NOTIFYID_CAMERA_IMAGE_164, nullptr);
  EXPECT_EQ(m_player.snapshots, std::vector<std::string>{"/tmp/velmora-test-snapshot.png"});
}

// The live player's sound, handed over on the player's thread, is played on the loop thread in its
// own format; a new format opens a new player.
TEST_F(VideoContainerTest, RtspSoundIsPlayedOnTheLoopThread) {
  SelectLive();
  ASSERT_TRUE(m_outputs.fnPcm);
  const std::vector<int16_t> stereo(2 * 480, 1000), mono(160, -7);
  std::thread player([&] {
    m_outputs.fnPcm(stereo.data(), 480, 48000, 2);
    m_outputs.fnPcm(stereo.data(), 480, 48000, 2);
  });
  player.join();
  EXPECT_TRUE(m_soundLog.written.empty()) << "nothing is played before the loop runs";
  m_loop.RunUntil([&] { return m_soundLog.written.size() == 2 * stereo.size() * 2; }, 2000);
  EXPECT_EQ(m_soundLog.written.size(), 2 * stereo.size() * 2);
  std::thread([&] { m_outputs.fnPcm(mono.data(), 160, 8000, 1); }).join();
  m_loop.RunUntil([&] { return m_soundLog.opened.size() == 2; }, 2000);
  EXPECT_EQ(m_soundLog.opened, (std::vector<std::pair<uint32_t, uint16_t>>{{48000, 2}, {8000, 1}}));
  EXPECT_FALSE(m_soundLog.bOffLoopThread);
}
