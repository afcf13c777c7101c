#!/usr/bin/env bash
# Sets up, builds and runs the client against the built-in simulated cameras, all inside an
# isolated network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh normal velmora velmoractl camsim velmora_media
exec scripts/netns-run.sh --addr 127.0.0.20 --addr 127.0.0.21 --addr 127.0.0.22 -- tools/camsim/demo.sh build "$@"
