#!/usr/bin/env bash
# Installs every Debian 12 package that the build, the tests and the demo need. Idempotent and
# quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nettle-dev zlib1g-dev libpcap-dev
  iproute2 util-linux python3 openssl time
  # media: FFmpeg libraries and tools, the audio codecs, libvlc, the sound server
  ffmpeg libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev
  libfaad-dev libvo-aacenc-dev libgsm1-dev libvlc-dev vlc-plugin-base
  libpulse-dev pulseaudio pulseaudio-utils sox
  # the RTSP server of the tests and camsim
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gir1.2-gst-rtsp-server-1.0 python3-gi
  # the fuzz build, and the formatting check
  clang-14 libclang-rt-14-dev clang-format-14
  # the desktop program: Qt 6 Widgets, a virtual X server for screenshots, CJK fonts for the Chinese tables
  qt6-base-dev qt6-svg-dev xvfb xauth fonts-noto-cjk
  # the desktop program in a Wayland session (the demo reaches it through its socket)
  qt6-wayland
  # the desktop program driven through the accessibility bus, as screen readers and UI automation do
  at-spi2-core dbus dbus-x11 python3-pyatspi gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
