/*
 * Wraps two C libraries behind one object. vo-aacenc encodes 16-bit mono PCM into ADTS frames for
 * talking, and faad2 decodes ADTS frames into PCM. An encoder is set up by InitEncoder and then
 * fed with SetEncodeInput, after which FetchEncoded is called until it returns 0. A decoder is set
 * up by OpenDecoder; the library is initialised from the first frame passed to Decode, and each
 * frame then refreshes the reported sample rate. The destructor releases whichever of the two
 * handles was set up.
 */
#include "audio/AacCodec.h"

#include <neaacdec.h>
#include <vo-aacenc/cmnMemory.h>
#include <vo-aacenc/voAAC.h>

#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"

namespace {
constexpr int MAX_FETCH_CALLS = 8;  // one call per frame; a block of input holds far fewer frames
}  // namespace

// This lives on the heap, so userData.memData, which points at memory in the same object, stays
// valid when the unique_ptr moves into m_pEncoder.
struct CAacCodec::Encoder {
  VO_AUDIO_CODECAPI api{};
  VO_MEM_OPERATOR memory{};
  VO_CODEC_INIT_USERDATA userData{};
  VO_HANDLE hCodec = nullptr;
};

CAacCodec::CAacCodec() = default;

CAacCodec::~CAacCodec() {
  if (m_pEncoder) m_pEncoder->api.Uninit(m_pEncoder->hCodec);
  if (m_hDecoder) NeAACDecClose(static_cast<NeAACDecHandle>(m_hDecoder));
}

bool CAacCodec::InitEncoder() {
  // Calling it again keeps the running encoder and does not reset the first-frame drop.
  if (m_pEncoder) return true;
  auto pEncoder = std::make_unique<Encoder>();
  if (voGetAACEncAPI(&pEncoder->api) != VO_ERR_NONE) {
    TraceOut(0, "voGetAACEncAPI failed\n");
    return false;
  }
  pEncoder->memory.Alloc = cmnMemAlloc;
  pEncoder->memory.Copy = cmnMemCopy;
  pEncoder->memory.Free = cmnMemFree;
  pEncoder->memory.Set = cmnMemSet;
  pEncoder->memory.Check = cmnMemCheck;
  pEncoder->userData.memflag = VO_IMF_USERMEMOPERATOR;
  pEncoder->userData.memData = &pEncoder->memory;
  if (pEncoder->api.Init(&pEncoder->hCodec, VO_AUDIO_CodingAAC, &pEncoder->userData) != VO_ERR_NONE) {
    TraceOut(0, "#### VOI_Error2:fail to initialize the Encoderr###\n");
    return false;
  }
  AACENC_PARAM param{};
  param.sampleRate = AAC_SAMPLE_RATE;
  param.bitRate = AAC_TALK_BIT_RATE;
  param.nChannels = AAC_TALK_CHANNELS;
  param.adtsUsed = 1;
  // The codec handle already exists at this point, so it is released before the object is freed.
  if (pEncoder->api.SetParam(pEncoder->hCodec, VO_PID_AAC_ENCPARAM, &param) != VO_ERR_NONE) {
    TraceOut(0, "#### VOI_Error2:fail to setparam ###\n");
    pEncoder->api.Uninit(pEncoder->hCodec);
    return false;
  }
  m_pEncoder = std::move(pEncoder);
  // This arms the drop of the first non-empty frame in FetchEncoded.
  m_bFirstOutput = true;
  return true;
}

void CAacCodec::SetEncodeInput(const uint8_t* pData, size_t nLength) {
  if (!m_pEncoder) return;
  // The length is capped at the buffer and rounded down to whole 16-bit samples. For example, 5001
  // bytes become 2048, and 5 bytes become 4.
  const size_t nBytes = std::min(nLength, sizeof m_inputBuffer) & ~size_t{1};
  std::memcpy(m_inputBuffer, pData, nBytes);
  VO_CODECBUFFER input{};
  input.Buffer = m_inputBuffer;
  input.Length = static_cast<VO_U32>(nBytes);
  m_pEncoder->api.SetInputData(m_pEncoder->hCodec, &input);
}

// The encoder produces at most one frame per call and keeps unused input for the next call, so
// the caller fetches until it reports that it needs more input.
size_t CAacCodec::FetchEncoded(uint8_t* pOut, size_t nCapacity) {
  if (!m_pEncoder) return 0;
  // The cap bounds the loop. Any status other than VO_ERR_NONE ends it with 0, and so does running
  // out of calls.
  for (int nCall = 0; nCall < MAX_FETCH_CALLS; ++nCall) {
    VO_CODECBUFFER output{};
    output.Buffer = pOut;
    output.Length = static_cast<VO_U32>(std::min(nCapacity, AAC_ENCODE_OUTPUT_BYTES));
    VO_AUDIO_OUTPUTINFO info{};
    if (m_pEncoder->api.GetOutputData(m_pEncoder->hCodec, &output, &info) != VO_ERR_NONE) return 0;
    // A call that produced no bytes is still counted against the cap.
    if (output.Length == 0) continue;
    // This frame is overwritten in pOut by the next call's output.
    if (m_bFirstOutput) {
      m_bFirstOutput = false;
      continue;
    }
    return output.Length;
  }
  return 0;
}

bool CAacCodec::OpenDecoder() {
  if (m_hDecoder) return true;
  NeAACDecHandle hDecoder = NeAACDecOpen();
  if (!hDecoder) return false;
  NeAACDecConfigurationPtr pConfig = NeAACDecGetCurrentConfiguration(hDecoder);
  // AAC-LC is decoded into interleaved signed 16-bit samples.
  pConfig->defObjectType = LC;
  pConfig->outputFormat = FAAD_FMT_16BIT;
  pConfig->downMatrix = 0;
  // A 16000 Hz stream would otherwise come out at 32000 Hz, as if it carried SBR.
  pConfig->dontUpSampleImplicitSBR = 1;
  if (!NeAACDecSetConfiguration(hDecoder, pConfig)) {
    NeAACDecClose(hDecoder);
    return false;
  }
  m_hDecoder = hDecoder;
  // NeAACDecInit needs a real frame, so it waits for the first Decode.
  m_bDecoderInitialised = false;
  return true;
}

bool CAacCodec::IsAdtsFrame(const uint8_t* pData, size_t nLength) {
  // This checks the 12-bit sync word and that the layer bits are zero; the MPEG-version bit and
  // the protection bit may take either value. For example, FF F1 and FF F9 pass, and FF F2 fails.
  return nLength >= 2 && pData[0] == 0xFF && (pData[1] & 0xF6) == 0xF0;
}

size_t CAacCodec::Decode(const uint8_t* pData, size_t nLength, uint8_t* pOut, size_t nCapacity) {
  if (!m_hDecoder) return 0;
  if (!IsAdtsFrame(pData, nLength)) {
    TraceOut(0, "the play audio data is valid\n");
    return 0;
  }
  auto hDecoder = static_cast<NeAACDecHandle>(m_hDecoder);
  auto* pInput = const_cast<unsigned char*>(pData);
  const auto ulLength = static_cast<unsigned long>(nLength);
  // Only the first frame initialises the decoder; the rate it reports serves until a frame
  // decodes.
  if (!m_bDecoderInitialised) {
    unsigned long ulRate = 0;
    unsigned char byChannels = 0;
    if (NeAACDecInit(hDecoder, pInput, ulLength, &ulRate, &byChannels) < 0) {
      TraceOut(0, "Error initializing decoder library.\n");
      return 0;
    }
    m_bDecoderInitialised = true;
    m_ulDecodedRate = static_cast<uint32_t>(ulRate);
  }
  NeAACDecFrameInfo info{};
  const auto* pSamples = static_cast<const int16_t*>(NeAACDecDecode(hDecoder, &info, pInput, ulLength));
  // A length mismatch is only logged; the samples are still used.
  if (info.bytesconsumed != ulLength)
    TraceOut(0, "decode data len, src:%d dec:%ld\n", static_cast<int>(nLength),
             static_cast<long>(info.bytesconsumed));
  if (info.error != 0 || pSamples == nullptr) {
    TraceOut(0, "Error: %s\n", NeAACDecGetErrorMessage(info.error));
    return 0;
  }
  // The rate is taken from every frame, so a change of stream rate reaches the audio engine, which
  // opens its player at the rate seen first.
  m_ulDecodedRate = static_cast<uint32_t>(info.samplerate);
  // Interleaved samples; a mono stream comes out as two equal channels.
  const size_t nChannels = std::max<size_t>(info.channels, 1);
  // The frame count is capped by the output space in samples. For example, 2048 stereo samples
  // give 1024 frames, which is 2048 bytes, well within an 8192-byte buffer.
  const size_t nFrames = std::min<size_t>(info.samples / nChannels, nCapacity / sizeof(int16_t));
  // Only the sample of the first channel at each frame position is copied, packed two bytes apart.
  for (size_t i = 0; i < nFrames; ++i) std::memcpy(pOut + i * 2, &pSamples[i * nChannels], sizeof(int16_t));
  return nFrames * sizeof(int16_t);
}
