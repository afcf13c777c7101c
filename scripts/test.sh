#!/usr/bin/env bash
# Sets up, builds and runs every test: the formatting check, the normal build (warnings are errors), the address and
# undefined-behaviour sanitizer build of the core and integration tests and the thread sanitizer build
# of the core tests (their instrumented code draws false warnings from GCC, so they stay warnings),
# and a short run of every fuzz target, which is also the clang build of the core (warnings are errors).
# Every test runs inside an isolated network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

scripts/check-format.sh
scripts/build.sh build -DVELMORA_WERROR=ON
scripts/netns-run.sh -- ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600

# The sanitizer builds are several times slower: waits on real threads are given more time.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=OFF -DVELMORA_SANITIZE=ON \
  -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target velmora_unit_tests velmoractl camsim velmora_media
# libvlc's plugins leak inside themselves and are unloaded before the leak report can name them:
# the libvlc player's cases run in the normal build only. The integration tests run the sanitized
# velmoractl and camsim; a report in their output fails the test. The desktop program's tests run in
# the normal build only.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 VELMORA_TEST_TIMEOUT_SCALE=3 \
  scripts/netns-run.sh -- ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --timeout 900 \
  -L 'unit|integration' -E '^VlcLivePlayer\.|integration\.test_velmora_gui|integration\.test_live_view_panes'

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=OFF -DVELMORA_TSAN=ON \
  -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target velmora_unit_tests
# Instrumented, the RTSP player cannot keep up with a live stream (one run: 1686 pictures but about
# 1 s of sound in 120 s), so its stream cases run in the other builds only.
TSAN_OPTIONS="second_deadlock_stack=1" VELMORA_TEST_TIMEOUT_SCALE=6 \
  scripts/netns-run.sh -- ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 900 \
  -L unit -E '^VlcLivePlayer\.|FfmpegLivePlayerStream'

scripts/fuzz.sh --seconds 5
