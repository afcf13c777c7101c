#!/usr/bin/env bash
# Encodes the test pictures and tones that the media tests, benchmarks and camsim stream, once,
# into the folder given. Every file is made by ffmpeg's own encoders, so what our readers and
# decoders see is what a standard encoder produces.
#
#   make-media.sh OUTDIR
#
# Video (elementary streams, 25 frames/s, one key frame per second):
#   h264_WxH.h264    H.264 Annex B, main profile (no high-profile SPS fields), 2 s:
#                    320x240, 640x360, 1280x720, 1920x1080 (the last one cropped from 1088)
#   h264_1080p_long.h264  20 s of 1920x1080 for the benchmarks
#   mpeg4_WxH.m4v    MPEG-4 part 2 (simple profile), 2 s: 352x288, 640x480, 1280x720
# Sound (a 1000 Hz tone, 3 s):
#   tone_8k_mono.wav, tone_16k_stereo.wav   16-bit PCM
#   tone.gsm        GSM 06.10, 8000 Hz mono, 33-byte frames
#   tone.ulaw       G.711 mu-law, 8000 Hz mono
#   tone.aac        AAC-LC in ADTS, 16000 Hz stereo
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

h264() {  # name size seconds
  [[ -s "$1" ]] || ff -f lavfi -i "testsrc2=size=$2:rate=25:duration=$3" -pix_fmt yuv420p \
    -c:v libx264 -profile:v main -preset veryfast -g 25 -bf 0 -x264-params repeat-headers=1 \
    -f h264 "$1"
}
mpeg4() {  # name size
  [[ -s "$1" ]] || ff -f lavfi -i "testsrc2=size=$2:rate=25:duration=2" -pix_fmt yuv420p \
    -c:v mpeg4 -g 25 -bf 0 -qscale:v 4 -f m4v "$1"
}
for size in 320x240 640x360 1280x720 1920x1080; do h264 "h264_$size.h264" "$size" 2; done
h264 h264_1080p_long.h264 1920x1080 20
for size in 352x288 640x480 1280x720; do mpeg4 "mpeg4_$size.m4v" "$size"; done

tone="sine=frequency=1000:sample_rate=48000:duration=3"
[[ -s tone_8k_mono.wav ]] || ff -f lavfi -i "$tone" -ar 8000 -ac 1 -c:a pcm_s16le tone_8k_mono.wav
[[ -s tone_16k_stereo.wav ]] || ff -f lavfi -i "$tone" -ar 16000 -ac 2 -c:a pcm_s16le tone_16k_stereo.wav
[[ -s tone.gsm ]] || ff -i tone_8k_mono.wav -c:a libgsm -f gsm tone.gsm
[[ -s tone.ulaw ]] || ff -i tone_8k_mono.wav -c:a pcm_mulaw -f mulaw tone.ulaw
[[ -s tone.aac ]] || ff -i tone_16k_stereo.wav -c:a aac -b:a 64k -f adts tone.aac
touch stamp
