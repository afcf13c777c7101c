/*
 * Connects sound devices to the camera audio codecs. For listening, StartListen only records the
 * window and device. The first Play picks the codec from its frame, creates the decoder and opens
 * the player; AAC waits until the decoder knows the stream's rate. Later frames are decoded as
 * that codec until StopListen. For talking, StartTalk creates the encoder and a recorder that
 * calls back into OnCapturedBlock. Each captured block is encoded and handed to the send callback.
 * A player that fails to open triggers an increasing wait before the next attempt.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "audio/G711.h"
#include "log/DebugLog.h"

namespace {
constexpr uint16_t PCM_BITS = 16;
// Caps the frames played from one packet; further frames in a long packet are dropped.
constexpr size_t GSM_PLAY_FRAMES = 3;
constexpr size_t GSM_FRAME_PCM_BYTES = GSM_FRAME_SAMPLES * sizeof(int16_t);

struct DeviceFormat {
  uint32_t ulSampleRate;
  uint16_t usChannels;
};

// Sound device format of each codec for recording, and for playing all but AAC. AAC is mono both
// ways: the talk encoder takes one channel, and of a decoded frame only the first channel is
// played, at the rate the decoder reports for the camera's stream.
DeviceFormat DeviceFormatOf(int nCodec) {
  // Every other codec uses 8000 Hz mono, for both the player and the recorder.
  return nCodec == AUDIO_CODEC_AAC ? DeviceFormat{AAC_SAMPLE_RATE, AAC_TALK_CHANNELS} : DeviceFormat{8000, 1};
}

// This relies on the enum values GSM, AAC and ULAW running 0 to 2 with no gaps.
bool IsCodec(int nCodec) { return nCodec >= AUDIO_CODEC_GSM && nCodec <= AUDIO_CODEC_ULAW; }
}  // namespace

CAudioEngine::~CAudioEngine() {
  StopListen();
  StopTalk();
}

// No device is opened here, so a failure shows up only at the first Play. The retry wait is
// cleared, so that Play may try at once.
void CAudioEngine::StartListen(HWND hWnd, int nDevice) {
  StopListen();
  m_hPlayerWnd = hWnd;
  m_nPlayerDevice = nDevice;
  m_uRetryWait_ms = 0;
}

bool CAudioEngine::PreparePlayer(int nCodec) {
  if (!IsCodec(nCodec)) return false;
  // μ-law needs no decoder object, so only GSM and AAC create one here.
  if (nCodec == AUDIO_CODEC_GSM) {
    m_pGsmDecoder = std::make_unique<CGsmCodec>();
    if (!m_pGsmDecoder->IsValid()) {
      m_pGsmDecoder.reset();
      return false;
    }
  } else if (nCodec == AUDIO_CODEC_AAC) {
    m_pAacDecoder = std::make_unique<CAacCodec>();
    if (!m_pAacDecoder->OpenDecoder()) {
      m_pAacDecoder.reset();
      return false;
    }
    // The player opens once the first frame has told the stream's sample rate.
    m_nListenCodec = nCodec;
    return true;
  }
  const DeviceFormat format = DeviceFormatOf(nCodec);
  if (!OpenPlayer(format.ulSampleRate, format.usChannels)) return false;
  m_nListenCodec = nCodec;
  return true;
}

bool CAudioEngine::OpenPlayer(uint32_t ulSampleRate, uint16_t usChannels) {
  m_pPlayer = m_devices.CreatePlayer();
  if (m_pPlayer->Open(m_hPlayerWnd, m_nPlayerDevice, ulSampleRate, PCM_BITS, usChannels)) {
    m_uRetryWait_ms = 0;
    return true;
  }
  // This clears the listen codec, so the next Play that is allowed through goes back through
  // PreparePlayer with that frame's codec.
  StopListen();
  // StopListen leaves the wait in place, so failures keep doubling it: 1000, 2000, 4000, 8000,
  // 16000 and then 30000 ms, which is the cap.
  m_uRetryWait_ms = m_uRetryWait_ms == 0 ? FIRST_RETRY_MS : std::min(2 * m_uRetryWait_ms, LONGEST_RETRY_MS);
  m_uRetryAt_ms = m_clock.NowMs() + m_uRetryWait_ms;
  TraceOut(1, "CAudioEngine::OpenPlayer: no player; next attempt in %llu ms\n",
           static_cast<unsigned long long>(m_uRetryWait_ms));
  return false;
}

bool CAudioEngine::Play(std::span<const uint8_t> data, int nCodec) {
  if (data.empty()) return false;
  if (m_nListenCodec == AUDIO_CODEC_NONE) {
    // Each attempt may wait for the sound server: after a failure, not again before its time.
    if (m_uRetryWait_ms != 0 && m_clock.NowMs() < m_uRetryAt_ms) return false;
    if (!PreparePlayer(nCodec)) return false;
  }
  try {
    // Exceptions from the decoders or the player lose only this frame; listening continues.
    return Decode(data, nCodec);
  } catch (const std::exception& e) {
    TraceOut(0, "CAudioEngine::Play: frame dropped: %s\n", e.what());
    return false;
  }
}

bool CAudioEngine::Decode(std::span<const uint8_t> data, int nCodec) {
  // The switch uses the codec fixed by the first frame. nCodec is only consulted for μ-law, where
  // any other codec's bytes are written unchanged.
  switch (m_nListenCodec) {
    case AUDIO_CODEC_GSM: {
      // A trailing partial GSM frame is ignored.
      const size_t nFrames = std::min(data.size() / GSM_FRAME_BYTES, GSM_PLAY_FRAMES);
      for (size_t i = 0; i < nFrames; ++i)
        m_pGsmDecoder->Decode(data.data() + i * GSM_FRAME_BYTES, m_pcmWork + i * GSM_FRAME_SAMPLES);
      if (nFrames > 0) m_pPlayer->Write({WorkBytes(), nFrames * GSM_FRAME_PCM_BYTES});
      break;
    }
    case AUDIO_CODEC_AAC: {
      const size_t nBytes = m_pAacDecoder->Decode(data.data(), data.size(), WorkBytes(), sizeof m_pcmWork);
      const uint32_t ulRate = m_pAacDecoder->DecodedSampleRate();
      // The AAC player opens on the first frame that yields a rate. Before that, a frame that
      // yields nothing is dropped without error.
      if (!m_pPlayer && ulRate != 0 && !OpenPlayer(ulRate, AAC_TALK_CHANNELS)) return false;
      if (nBytes > 0 && m_pPlayer) m_pPlayer->Write({WorkBytes(), nBytes});
      break;
    }
    case AUDIO_CODEC_ULAW:
      if (nCodec != AUDIO_CODEC_ULAW) {
        m_pPlayer->Write(data);
        break;
      }
      // A long frame is converted in pieces that fit the work buffer.
      for (size_t nDone = 0; nDone < data.size();) {
        // The chunks are counted in samples, at most 4096 each. For example, 10000 μ-law bytes
        // become 4096, 4096 and 1808 samples, with each written before the next one overwrites the
        // buffer.
        const size_t nCount = std::min(data.size() - nDone, std::size(m_pcmWork));
        MuLawToLinear(data.data() + nDone, nCount, m_pcmWork);
        m_pPlayer->Write({WorkBytes(), nCount * sizeof(int16_t)});
        nDone += nCount;
      }
      break;
    default:
      break;
  }
  return true;
}

void CAudioEngine::StopListen() {
  m_pPlayer.reset();
  m_pGsmDecoder.reset();
  m_pAacDecoder.reset();
  m_nListenCodec = AUDIO_CODEC_NONE;
}

void CAudioEngine::SetRecorderDevice(int nDevice) {
  // An active talk is ended because its recorder holds the old device; the new device takes effect
  // at the next StartTalk.
  if (m_nTalkCodec != AUDIO_CODEC_NONE) StopTalk();
  m_nRecorderDevice = nDevice;
}

bool CAudioEngine::StartTalk(int nCodec) {
  StopTalk();
  if (!IsCodec(nCodec)) return false;
  if (nCodec == AUDIO_CODEC_GSM) {
    m_pGsmEncoder = std::make_unique<CGsmCodec>();
    if (!m_pGsmEncoder->IsValid()) {
      m_pGsmEncoder.reset();
      return false;
    }
  } else if (nCodec == AUDIO_CODEC_AAC) {
    m_pAacEncoder = std::make_unique<CAacCodec>();
    if (!m_pAacEncoder->InitEncoder()) {
      m_pAacEncoder.reset();
      return false;
    }
  }
  const DeviceFormat format = DeviceFormatOf(nCodec);
  // The recorder delivers its blocks to this engine's OnCapturedBlock.
  m_pRecorder = m_devices.CreateRecorder(*this);
  if (!m_pRecorder->Open(m_nRecorderDevice, format.ulSampleRate, PCM_BITS, format.usChannels)) {
    // StopTalk also frees the encoder created above, so a failed start leaves nothing behind.
    StopTalk();
    return false;
  }
  m_nTalkCodec = nCodec;
  return true;
}

void CAudioEngine::StopTalk() {
  m_pRecorder.reset();
  m_pGsmEncoder.reset();
  m_pAacEncoder.reset();
  m_nTalkCodec = AUDIO_CODEC_NONE;
}

void CAudioEngine::OnCapturedBlock(std::span<const uint8_t> pcm) {
  if (m_nTalkCodec == AUDIO_CODEC_NONE || pcm.empty()) return;
  try {
    Encode(pcm);
  } catch (const std::exception& e) {
    TraceOut(0, "CAudioEngine::OnCapturedBlock: block dropped: %s\n", e.what());
  }
}

void CAudioEngine::Encode(std::span<const uint8_t> pcm) {
  switch (m_nTalkCodec) {
    case AUDIO_CODEC_GSM: {
      // At most three GSM frames are encoded per block; the rest of the block's samples are
      // dropped.
      const size_t nFrames = std::min(pcm.size() / GSM_FRAME_PCM_BYTES, GSM_TALK_FRAMES);
      int16_t samples[GSM_FRAME_SAMPLES];
      for (size_t i = 0; i < nFrames; ++i) {
        std::memcpy(samples, pcm.data() + i * GSM_FRAME_PCM_BYTES, GSM_FRAME_PCM_BYTES);
        m_pGsmEncoder->Encode(samples, m_gsmTalkOut + i * GSM_FRAME_BYTES);
      }
      Send(m_gsmTalkOut, nFrames * GSM_FRAME_BYTES);
      break;
    }
    case AUDIO_CODEC_AAC: {
      m_pAacEncoder->SetEncodeInput(pcm.data(), pcm.size());
      // Stops when the encoder needs more input; a block holds far less than a frame.
      while (const size_t nBytes = m_pAacEncoder->FetchEncoded(m_aacTalkOut, sizeof m_aacTalkOut))
        Send(m_aacTalkOut, nBytes);
      break;
    }
    case AUDIO_CODEC_ULAW: {
      // This is capped by the output buffer: a block of 6000 bytes holds 3000 samples, of which
      // 2048 are encoded.
      const size_t nCount = std::min(pcm.size() / sizeof(int16_t), sizeof m_ulawTalkOut);
      for (size_t i = 0; i < nCount; ++i) {
        int16_t nSample;
        std::memcpy(&nSample, pcm.data() + i * sizeof(int16_t), sizeof nSample);
        m_ulawTalkOut[i] = LinearToMuLaw(nSample);
      }
      Send(m_ulawTalkOut, nCount);
      break;
    }
    default:
      break;
  }
}

void CAudioEngine::Send(const uint8_t* pData, size_t nLength) {
  // Blocks are encoded even with no callback set; the result is simply discarded.
  if (nLength > 0 && m_fnSend) m_fnSend({pData, nLength});
}

bool CAudioEngine::OpenSpeakerVolume() {
  m_pSpeakerVolume = m_devices.CreateVolumeControl(VolumeKind::Speaker);
  // Without an open player, the control is opened by device index with an empty name.
  if (m_pSpeakerVolume->Open(m_pPlayer ? m_pPlayer->DeviceName() : std::string(), m_nPlayerDevice))
    return true;
  m_pSpeakerVolume.reset();
  return false;
}

// 0 is also what a closed control reports, so it cannot be told apart from a muted one.
uint32_t CAudioEngine::GetSpeakerVolume() { return m_pSpeakerVolume ? m_pSpeakerVolume->GetVolume() : 0; }

bool CAudioEngine::SetSpeakerVolume(uint32_t dwVolume) {
  return m_pSpeakerVolume && m_pSpeakerVolume->SetVolume(dwVolume);
}

bool CAudioEngine::OpenMicVolume() {
  m_pMicVolume = m_devices.CreateVolumeControl(VolumeKind::Microphone);
  if (m_pMicVolume->Open(m_pRecorder ? m_pRecorder->DeviceName() : std::string(), m_nRecorderDevice))
    return true;
  m_pMicVolume.reset();
  return false;
}

uint32_t CAudioEngine::GetMicVolume() { return m_pMicVolume ? m_pMicVolume->GetVolume() : 0; }

bool CAudioEngine::SetMicVolume(uint32_t dwVolume) {
  return m_pMicVolume && m_pMicVolume->SetVolume(dwVolume);
}
