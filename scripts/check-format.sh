#!/usr/bin/env bash
# Checks that every C++ source and header of the repository is formatted as .clang-format says.
#   scripts/check-format.sh          lists the files that differ and fails if there are any
#   scripts/check-format.sh --fix    formats them in place
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
command -v "$format" >/dev/null || { echo "check-format.sh: needs $format (Debian package clang-format-14)" >&2; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi

differ=()
for file in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then differ+=("$file"); fi
done
if [ ${#differ[@]} -gt 0 ]; then
  printf 'check-format.sh: not formatted as .clang-format says (scripts/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${differ[@]}" >&2
  exit 1
fi
echo "check-format.sh: ${#files[@]} files formatted"
