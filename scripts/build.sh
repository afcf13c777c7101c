#!/usr/bin/env bash
# Configures and builds one build folder, then the given targets (all of them when none are given):
#   build.sh normal [TARGET...]  build/       GCC, RelWithDebInfo, warnings are errors: the demo's and
#                                             the test command's build, with the same flags, so
#                                             neither compiles again what the other compiled
#   build.sh san [TARGET...]     build-san/   clang 14 with AddressSanitizer, UBSan and libFuzzer's
#                                             coverage instrumentation, warnings are errors: the
#                                             sanitized tests and the fuzz targets
#   build.sh tsan [TARGET...]    build-tsan/  GCC with ThreadSanitizer; warnings stay warnings (the
#                                             instrumented code draws false ones from GCC)
set -euo pipefail
cd "$(dirname "$0")/.."
variant="${1:?usage: build.sh normal|san|tsan [TARGET...]}"
shift
case "$variant" in
  normal)
    dir=build
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON) ;;
  san)
    dir=build-san
    export CC=clang-14 CXX=clang++-14
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON -DVELMORA_WERROR=ON -DVELMORA_BUILD_BENCH=OFF) ;;
  tsan)
    dir=build-tsan
    options=(-DCMAKE_BUILD_TYPE=Debug -DVELMORA_TSAN=ON -DVELMORA_WERROR=OFF -DVELMORA_BUILD_BENCH=OFF) ;;
  *)
    echo "build.sh: unknown build $variant (normal, san or tsan)" >&2
    exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$dir" -j"$(nproc)" ${targets[@]+"${targets[@]}"}
