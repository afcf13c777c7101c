#!/usr/bin/env bash
# Sets up, builds and runs every test, inside isolated network namespaces, and ends with the wall
# time of each stage:
#   set-up      the Debian packages
#   format      the formatting check
#   build       the normal build, everything (GCC, warnings are errors; the demo's build folder and
#               flags, so what the demo built is not compiled again)
#   tests       its unit, UI and integration tests
#   san-build   the clang build with AddressSanitizer, UBSan and libFuzzer's coverage: the core and
#               integration tests and every fuzz target (warnings are errors)
#   san-tests   the core and integration tests under ASan/UBSan
#   tsan-build  the ThreadSanitizer build of the core tests
#   tsan-tests  the core tests under TSan
#   fuzz        every fuzz target for a few seconds
# Each build runs at low priority beside the tests of the stage before it: tests spend much of their
# time waiting on timers and simulated cameras, and the build takes the cores they leave idle.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stages.sh

stage set-up scripts/install-deps.sh
stage format scripts/check-format.sh
stage build scripts/build.sh normal

stage_start san-build nice -n 15 scripts/build.sh san velmora_unit_tests velmoractl camsim velmora_media velmora_fuzz
stage tests scripts/netns-run.sh -- ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
stage_wait san-build

stage_start tsan-build nice -n 15 scripts/build.sh tsan velmora_unit_tests
# The sanitized runs are several times slower: waits on real threads are given more time.
# libvlc's plugins leak inside themselves and are unloaded before the leak report can name them:
# the libvlc player's cases run in the normal build only. The integration tests run the sanitized
# velmoractl and camsim; a report in their output fails the test. The desktop program's tests run in
# the normal build only.
stage san-tests env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 VELMORA_TEST_TIMEOUT_SCALE=3 \
  scripts/netns-run.sh -- ctest --test-dir build-san --output-on-failure -j"$(nproc)" --timeout 900 \
  -L 'unit|integration' -E '^VlcLivePlayer\.|integration\.test_velmora_|integration\.test_live_view_panes'
stage_wait tsan-build

# Instrumented, the RTSP player cannot keep up with a live stream (one run: 1686 pictures but about
# 1 s of sound in 120 s), so its stream cases run in the other builds only.
stage tsan-tests env TSAN_OPTIONS="second_deadlock_stack=1" VELMORA_TEST_TIMEOUT_SCALE=6 \
  scripts/netns-run.sh -- ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" --timeout 900 \
  -L unit -E '^VlcLivePlayer\.|FfmpegLivePlayerStream'

stage fuzz scripts/fuzz.sh --seconds 5
