// The audio codecs against ffmpeg: what we encode decodes in ffmpeg, what ffmpeg encodes decodes
// in ours, and a 1000 Hz tone keeps its frequency and its length both ways.
#include <gtest/gtest.h>

#include <numeric>

#include "AudioTestSupport.h"
#include "ScratchDir.h"
#include "audio/AacCodec.h"
#include "audio/G711.h"
#include "audio/GsmCodec.h"
#include "audio/RingBuffer.h"

using namespace AudioTest;

namespace {
std::vector<int16_t> DecodeAdts(const std::vector<uint8_t>& stream) {
  CAacCodec decoder;
  EXPECT_TRUE(decoder.OpenDecoder());
  std::vector<int16_t> pcm;
  uint8_t out[8192];
  for (const auto& frame : AdtsFrames(stream)) {
    const size_t nBytes = decoder.Decode(frame.data(), frame.size(), out, sizeof out);
    const auto samples = ToSamples(out, nBytes);
    pcm.insert(pcm.end(), samples.begin(), samples.end());
  }
  return pcm;
}

std::vector<uint8_t> EncodeAac(const std::vector<int16_t>& pcm) {
  CAacCodec encoder;
  EXPECT_TRUE(encoder.InitEncoder());
  const std::vector<uint8_t> bytes = ToBytes(pcm);
  std::vector<uint8_t> stream;
  uint8_t out[AAC_ENCODE_OUTPUT_BYTES];
  for (size_t i = 0; i + 960 <= bytes.size(); i += 960) {
    encoder.SetEncodeInput(bytes.data() + i, 960);
    while (const size_t nBytes = encoder.FetchEncoded(out, sizeof out))
      stream.insert(stream.end(), out, out + nBytes);
  }
  return stream;
}
}  // namespace

TEST(G711Test, DecodingMatchesPublishedAndFfmpegValues) {
  EXPECT_EQ(MuLawToLinear(0x00), -32124);
  EXPECT_EQ(MuLawToLinear(0x80), 32124);
  EXPECT_EQ(MuLawToLinear(0xFF), 0);
  EXPECT_EQ(MuLawToLinear(0x7F), 0);
  EXPECT_EQ(MuLawToLinear(0xF0), 120);
  CScratchDir dir;
  std::vector<uint8_t> codes(256);
  std::iota(codes.begin(), codes.end(), 0);
  WriteFile(dir.Path("codes.ulaw"), codes);
  const auto reference = FfmpegDecode("-f mulaw -ar 8000 -ac 1 -i " + dir.Path("codes.ulaw").string(), 8000,
                                      dir.Path("out.raw"));
  ASSERT_EQ(reference.size(), 256u);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(MuLawToLinear(static_cast<uint8_t>(i)), reference[i]) << "code " << i;
}

// ffmpeg rounds to the nearest code, the classic encoder by its segment bias; both must land on a
// code whose value lies within one quantisation step of the sample.
TEST(G711Test, EncodingAgreesWithFfmpegOnEverySample) {
  CScratchDir dir;
  std::vector<int16_t> ramp(65536);
  for (int i = 0; i < 65536; ++i) ramp[i] = static_cast<int16_t>(i - 32768);
  WriteFile(dir.Path("ramp.raw"), ToBytes(ramp));
  ASSERT_TRUE(Shell("ffmpeg -hide_banner -loglevel error -y -f s16le -ar 8000 -ac 1 -i " +
                    dir.Path("ramp.raw").string() + " -c:a pcm_mulaw -f mulaw " +
                    dir.Path("ramp.ulaw").string()));
  const auto reference = ReadFile(dir.Path("ramp.ulaw"));
  ASSERT_EQ(reference.size(), ramp.size());
  size_t nDifferent = 0;
  for (size_t i = 0; i < ramp.size(); ++i) {
    const uint8_t byOurs = LinearToMuLaw(ramp[i]);
    if (byOurs == reference[i]) continue;
    ++nDifferent;
    ASSERT_LE(std::abs(MuLawToLinear(byOurs) - MuLawToLinear(reference[i])), 1024) << "sample " << ramp[i];
    ASSERT_EQ(byOurs & 0x80, reference[i] & 0x80) << "sample " << ramp[i];
  }
  EXPECT_LT(nDifferent, ramp.size() / 2);
  // Every code survives a round trip through its own value.
  for (int i = 0; i < 256; ++i) {
    if (i == 0x7F) continue;  // negative zero encodes as positive zero
    EXPECT_EQ(LinearToMuLaw(MuLawToLinear(static_cast<uint8_t>(i))), i) << "code " << i;
  }
}

TEST(G711Test, ToneRoundTripsThroughFfmpeg) {
  CScratchDir dir;
  const auto tone = WavSamples(MediaFile("tone_8k_mono.wav"));
  ASSERT_GT(tone.size(), 8000u);
  std::vector<uint8_t> codes(tone.size());
  LinearToMuLaw(tone.data(), tone.size(), codes.data());
  WriteFile(dir.Path("ours.ulaw"), codes);
  EXPECT_TONE_1000HZ(
      FfmpegDecode("-f mulaw -ar 8000 -ac 1 -i " + dir.Path("ours.ulaw").string(), 8000, dir.Path("a.raw")),
      8000);
  const auto theirs = ReadFile(MediaFile("tone.ulaw"));
  std::vector<int16_t> pcm(theirs.size());
  MuLawToLinear(theirs.data(), theirs.size(), pcm.data());
  EXPECT_TONE_1000HZ(pcm, 8000);
}

TEST(GsmCodecTest, FfmpegFramesDecodeInOurs) {
  const auto stream = ReadFile(MediaFile("tone.gsm"));
  ASSERT_EQ(stream.size() % GSM_FRAME_BYTES, 0u);
  CGsmCodec decoder;
  std::vector<int16_t> pcm(stream.size() / GSM_FRAME_BYTES * GSM_FRAME_SAMPLES);
  for (size_t i = 0; i < stream.size() / GSM_FRAME_BYTES; ++i)
    EXPECT_TRUE(decoder.Decode(&stream[i * GSM_FRAME_BYTES], &pcm[i * GSM_FRAME_SAMPLES]));
  EXPECT_TONE_1000HZ(pcm, 8000);
  EXPECT_GT(Rms(pcm), 2000);
}

TEST(GsmCodecTest, OurFramesDecodeInFfmpeg) {
  CScratchDir dir;
  const auto tone = WavSamples(MediaFile("tone_8k_mono.wav"));
  CGsmCodec encoder;
  std::vector<uint8_t> stream(tone.size() / GSM_FRAME_SAMPLES * GSM_FRAME_BYTES);
  for (size_t i = 0; i < tone.size() / GSM_FRAME_SAMPLES; ++i)
    encoder.Encode(&tone[i * GSM_FRAME_SAMPLES], &stream[i * GSM_FRAME_BYTES]);
  WriteFile(dir.Path("ours.gsm"), stream);
  const auto pcm = FfmpegDecode("-f gsm -i " + dir.Path("ours.gsm").string(), 8000, dir.Path("a.raw"));
  EXPECT_EQ(pcm.size(), tone.size() / GSM_FRAME_SAMPLES * GSM_FRAME_SAMPLES);
  EXPECT_TONE_1000HZ(pcm, 8000);
}

TEST(GsmCodecTest, FrameWithoutSignatureDecodesToSilence) {
  CGsmCodec decoder;
  std::vector<uint8_t> frame(GSM_FRAME_BYTES, 0x55);  // the signature nibble must be 0xD
  std::vector<int16_t> pcm(GSM_FRAME_SAMPLES, 99);
  EXPECT_FALSE(decoder.Decode(frame.data(), pcm.data()));
  EXPECT_EQ(Rms(pcm), 0);
}

// 3 s of 16000 Hz stereo from ffmpeg: the first channel, at the stream's own rate (not doubled).
TEST(AacCodecTest, FfmpegStereoStreamDecodesToItsFirstChannel) {
  const auto pcm = DecodeAdts(ReadFile(MediaFile("tone.aac")));
  EXPECT_NEAR(static_cast<double>(pcm.size()), 3 * 16000.0, 2 * 1024.0);
  EXPECT_TONE_1000HZ(pcm, 16000);
}

// A mono stream comes out of the decoder as two equal channels; one of them is kept.
TEST(AacCodecTest, FfmpegMonoStreamDecodesAtItsOwnSpeed) {
  CScratchDir dir;
  ASSERT_TRUE(Shell("ffmpeg -hide_banner -loglevel error -y -i " + MediaFile("tone_16k_stereo.wav").string() +
                    " -ac 1 -c:a aac -b:a 32k -f adts " + dir.Path("mono.aac").string()));
  const auto pcm = DecodeAdts(ReadFile(dir.Path("mono.aac")));
  EXPECT_NEAR(static_cast<double>(pcm.size()), 3 * 16000.0, 2 * 1024.0);
  EXPECT_TONE_1000HZ(pcm, 16000);
}

// Every sample given reaches the stream: 3 s in, 3 s out (less the dropped first frame and what
// is still inside the encoder), 16000 Hz mono as ffprobe reads it.
TEST(AacCodecTest, OurStreamDecodesInFfmpeg) {
  CScratchDir dir;
  const auto tone = Tone(16000, 1000, 3 * 16000);
  const auto stream = EncodeAac(tone);
  for (const auto& frame : AdtsFrames(stream)) EXPECT_LE(frame.size(), 480u);
  WriteFile(dir.Path("ours.aac"), stream);
  ASSERT_TRUE(Shell("ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 " +
                    dir.Path("ours.aac").string() + " > " + dir.Path("probe.txt").string()));
  const auto probe = ReadFile(dir.Path("probe.txt"));
  EXPECT_EQ(std::string(probe.begin(), probe.end()), "16000,1\n");
  const auto pcm = FfmpegDecode("-i " + dir.Path("ours.aac").string(), 16000, dir.Path("a.raw"));
  EXPECT_NEAR(static_cast<double>(pcm.size()), 3 * 16000.0, 3 * 1024.0);
  EXPECT_TONE_1000HZ(pcm, 16000);
}

TEST(AacCodecTest, AdtsSyncWord) {
  struct Case {
    uint8_t by0, by1;
    bool bAdts;
  };
  for (const Case c :
       {Case{0xFF, 0xF9, true}, Case{0xFF, 0xF8, true}, Case{0xFF, 0xF1, true}, Case{0xFF, 0xF0, true},
        Case{0x00, 0xF9, false}, Case{0xFF, 0xFF, false}, Case{0xFF, 0xE9, false}, Case{0xFE, 0xF9, false}}) {
    const uint8_t data[2] = {c.by0, c.by1};
    EXPECT_EQ(CAacCodec::IsAdtsFrame(data, 2), c.bAdts) << std::hex << int(c.by0) << " " << int(c.by1);
  }
  const uint8_t one[1] = {0xFF};
  EXPECT_FALSE(CAacCodec::IsAdtsFrame(one, 1));
}

TEST(RingBufferTest, CapacityIsRoundedUpToSixteen) {
  for (const auto& [nAsked, nCapacity] :
       std::vector<std::pair<size_t, size_t>>{{1, 16}, {16, 16}, {17, 32}, {16000, 16000}, {3999, 4000}})
    EXPECT_EQ(CRingBuffer(nAsked).Capacity(), nCapacity) << nAsked;
}

TEST(RingBufferTest, WrapsAndOverflowKeepsTheNewest) {
  CRingBuffer ring(32);
  std::vector<uint8_t> data(40);
  std::iota(data.begin(), data.end(), 0);
  ring.Append(data.data(), 20);
  uint8_t out[64];
  ASSERT_EQ(ring.Read(out, 12), 12u);
  ring.Append(data.data() + 20, 20);  // wraps: 8 old + 20 new bytes
  ASSERT_EQ(ring.Count(), 28u);
  ASSERT_EQ(ring.Read(out, 64), 28u);
  EXPECT_TRUE(std::equal(out, out + 28, data.begin() + 12));

  ring.Append(data.data(), 24);
  ring.Append(data.data() + 24, 16);  // no room: the old 24 bytes go, the new 16 stay
  ASSERT_EQ(ring.Read(out, 64), 16u);
  EXPECT_TRUE(std::equal(out, out + 16, data.begin() + 24));

  ring.Append(data.data(), 40);  // longer than the ring: its last 32 bytes
  ASSERT_EQ(ring.Read(out, 64), 32u);
  EXPECT_TRUE(std::equal(out, out + 32, data.begin() + 8));
}
