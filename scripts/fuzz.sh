#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz in build-san (clang 14 with ASan and UBSan) and runs
# each one over its seed corpus: every seed is replayed, then new inputs are explored for the given
# time. New inputs go to build-san/findings/NAME; the committed corpora change only by hand.
#
#   scripts/fuzz.sh [--seconds N] [--target NAME]... [-- libFuzzer options...]
#
# The test command runs it with a few seconds per target; a long run (see README) gives each target
# minutes. A crash stops the script with the failing input in build-san/artifacts/; an input
# taking over 60 s counts as a hang (the margin is for loaded machines).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=5
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --target) targets+=("$2"); shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

scripts/build.sh san velmora_fuzz

if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

mkdir -p build-san/artifacts build-san/findings
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp"
for name in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$name
  findings=build-san/findings/$name
  mkdir -p "$corpus" "$findings"
  log=build-san/findings/$name.log
  # The targets open no socket; they run in an isolated namespace all the same.
  if ! scripts/netns-run.sh -- "build-san/tests/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=60 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-san/artifacts/$name-" \
      ${extra[@]+"${extra[@]}"} "$findings" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz.sh: $name failed; the input is in build-san/artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  echo "fuzz $name: $runs runs, $cov, corpus $(ls "$corpus" | wc -l) seeds + $(ls "$findings" | wc -l) found"
done
