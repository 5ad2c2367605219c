#!/usr/bin/env bash
# Installs what is missing, then runs the test legs, each a build of every target it
# needs and all tests (the format check among them):
#   release  Release build of the game, the tools, the tests and the benchmarks
#   asan     Debug build under AddressSanitizer and UBSan, without the benchmarks
# Usage: scripts/test.sh [release|asan]...   Without a leg: release, then asan.
set -euo pipefail
cd "$(dirname "$0")/.."

legs=("$@")
[ ${#legs[@]} -gt 0 ] || legs=(release asan)
for leg in "${legs[@]}"; do
  case "$leg" in
    release | asan) ;;
    *) echo "test.sh: unknown leg '$leg' (the legs are release and asan)" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh test
for leg in "${legs[@]}"; do
  echo "== test leg: $leg"
  cmake --preset "$leg" >/dev/null
  cmake --build --preset "$leg"
  ctest --preset "$leg" -j "$(nproc)"
done
