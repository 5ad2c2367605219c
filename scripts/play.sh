#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
# Unless they name a server (--server) or --offline, a local account server is started on
# loopback for the game's run, its database and key in the game's data folder, and
# stopped when the game exits; if it cannot start, the game plays offline.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh play
cmake --preset release >/dev/null
cmake --build --preset release --target game server

for arg in "$@"; do
  case "$arg" in
    --server | --server=* | --offline | --help | --version | -h) exec ./build/release/game "$@" ;;
  esac
done

data="${XDG_DATA_HOME:-$HOME/.local/share}/lineholds/server"
mkdir -p "$data"
coproc SERVER { exec ./build/release/server --listen 127.0.0.1:0 --db "$data/accounts.db" \
  --key-file "$data/aes.key" --config "$data/config.json" 2>>"$data/server.log"; }
server_pid=$SERVER_PID
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
line=""
read -r -t 10 line <&"${SERVER[0]}" || true
url="${line##*listening on }"
if [[ "$line" == *"listening on http://"* ]]; then
  ./build/release/game --server "$url" --server-key-file "$data/aes.key" "$@"
else
  echo "play: the local account server did not start (see $data/server.log); playing offline" >&2
  ./build/release/game --offline "$@"
fi
