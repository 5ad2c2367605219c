#!/usr/bin/env bash
# Installs what is missing, builds every target (game, tools, tests, benchmarks) and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release -j "$(nproc)"
