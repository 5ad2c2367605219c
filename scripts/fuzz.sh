#!/usr/bin/env bash
# Builds the libFuzzer targets (the `fuzz` preset: clang, ASan and UBSan) and runs each
# on its seed corpus, the shipped files and the hand-made seeds in fuzz/corpus.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  how long each target runs (default 5; the test command's short run)
#   TARGET   level config strings behavior_tree script envelope xlsx, or server/PATH
#            for one path of the account server (default: every target and every path)
# Inputs that crash, hang or trip a sanitizer are kept in build/fuzz/findings/ and the
# script exits 1. New inputs that reach new code stay in a temporary folder, so the
# repository's corpus only changes when a seed is added on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number from 1 to 86400, not '$seconds'" >&2; exit 2 ;;
esac
if [ "$seconds" -lt 1 ] || [ "$seconds" -gt 86400 ]; then
  echo "fuzz.sh: SECONDS must be a whole number from 1 to 86400, not '$seconds'" >&2
  exit 2
fi
shift || true

server_paths=(auth/signinD game/config2 game/remoteConfig user/info user/updateUserProfile user/refer/set user/firebaseUserToken)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(level config strings behavior_tree script envelope xlsx)
  for p in "${server_paths[@]}"; do targets+=("server/$p"); done
fi

# The seeds of each target beyond fuzz/corpus/<target>: the files the game ships and
# the test fixtures that were edge cases before.
seeds_of() {
  case "$1" in
    level) echo assets/Level tests/fixtures/levels tests/fixtures/battles/*_level.json ;;
    config) echo assets/*.json tests/fixtures/config ;;
    strings) echo assets/strings-*.xml tests/fixtures/strings ;;
    behavior_tree) echo assets/BehaviorTrees tests/fixtures/BehaviorTrees ;;
    script) echo tests/fixtures/scripts tests/fixtures/battles/*_script.json ;;
    envelope | xlsx | server) ;;
    *) return 1 ;;
  esac
}

for t in "${targets[@]}"; do
  name=${t%%/*}
  if ! seeds_of "$name" >/dev/null; then
    echo "fuzz.sh: unknown target '$t'" >&2
    exit 2
  fi
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d /tmp/lineholds-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"

# One target: its executions and whether it found anything, on one line.
run_one() {
  local t=$1 name=${1%%/*} flags=() label=$1
  local seeds=()
  read -r -a seeds <<<"$(seeds_of "$name")"
  [ "$name" = server ] && flags=("--path=${t#server/}")
  local dir=$work/${t//\//_}
  mkdir -p "$dir/new" "$dir/seeds"
  # libFuzzer reads folders only: the shipped files are copied into one.
  local i=0 f
  if [ ${#seeds[@]} -gt 0 ]; then
    for f in $(find "${seeds[@]}" -type f); do
      i=$((i + 1))
      cp "$f" "$dir/seeds/$i-$(basename "$f")"
    done
  fi
  # A hang is an input that takes more than 10 s; memory beyond 2 GB is a finding too.
  if build/fuzz/fuzz/fuzz_"$name" "${flags[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$findings/${t//\//_}-" "$dir/new" "fuzz/corpus/$name" "$dir/seeds" \
    >"$dir/log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
    echo "fuzz $label: ${runs:-?} executions in ${seconds} s, nothing found"
  else
    echo "fuzz $label: FOUND a problem (input kept in $findings/):"
    grep -E "ERROR|SUMMARY|runtime error|fuzz_server|Test unit written" "$dir/log" | head -n 8
    return 1
  fi
}

# Two at a time: CI has two cores. Results print in the order of the targets.
status=0
pids=()
for t in "${targets[@]}"; do
  key=${t//\//_}
  run_one "$t" >"$work/$key.result" &
  pids+=("$!:$key")
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]%%:*}" || status=1
    cat "$work/${pids[0]#*:}.result"
    pids=("${pids[@]:1}")
  fi
done
for entry in "${pids[@]}"; do
  wait "${entry%%:*}" || status=1
  cat "$work/${entry#*:}.result"
done
exit $status
