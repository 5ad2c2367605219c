#!/usr/bin/env bash
# Installs what is missing, then runs the test legs, each a build of every target it
# needs and all tests (the format check among them):
#   release  Release build of the game, the tools, the tests and the benchmarks
#   asan     Debug build under AddressSanitizer and UBSan, without the benchmarks
#   fuzz     the libFuzzer targets (clang, ASan and UBSan), each run briefly on its seeds
# Usage: scripts/test.sh [release|asan|fuzz]...   Without a leg: release, asan, then fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

legs=("$@")
[ ${#legs[@]} -gt 0 ] || legs=(release asan fuzz)
for leg in "${legs[@]}"; do
  case "$leg" in
    release | asan | fuzz) ;;
    *) echo "test.sh: unknown leg '$leg' (the legs are release, asan and fuzz)" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh test

# A throwaway PostgreSQL cluster for the account server's tests on PostgreSQL, on a
# Unix socket only, removed at the end; without PostgreSQL those tests are skipped.
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "${LINEHOLDS_TEST_POSTGRES_URL:-}" ] && [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ]; then
  pg_dir=$(mktemp -d /tmp/lineholds-pg.XXXXXX)
  run_pg=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$pg_dir"
    run_pg=(runuser -u postgres --)
  fi
  if "${run_pg[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -A trust -U postgres >"$pg_dir/initdb.log" 2>&1 &&
    "${run_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w \
      -o "-k $pg_dir -p 55439 -c listen_addresses=''" start >/dev/null; then
    export LINEHOLDS_TEST_POSTGRES_URL="postgresql:///postgres?host=$pg_dir&port=55439&user=postgres"
    trap '"${run_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -m immediate stop >/dev/null 2>&1 || true; rm -rf "$pg_dir"' EXIT
  else
    echo "test.sh: could not start a PostgreSQL cluster (see $pg_dir); its tests are skipped" >&2
  fi
fi

for leg in "${legs[@]}"; do
  echo "== test leg: $leg"
  if [ "$leg" = fuzz ]; then
    bash scripts/fuzz.sh 5
    continue
  fi
  cmake --preset "$leg" >/dev/null
  cmake --build --preset "$leg"
  ctest --preset "$leg" -j "$(nproc)"
done
