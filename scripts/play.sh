#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
# Unless they name a server (--server) or --offline, a local account server is started on
# loopback for the game's run, its database and key in the game's data folder, and
# stopped when the game exits; if it cannot start, the game plays offline.
# LINEHOLDS_SERVER_PORT picks its port (default 8125). A fixed port below the ephemeral
# range (32768 to 60999 on Linux), so that no outgoing connection can be holding it.
set -euo pipefail
cd "$(dirname "$0")/.."
port="${LINEHOLDS_SERVER_PORT:-8125}"
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || ((10#$port < 1 || 10#$port > 65535)); then
  echo "play: LINEHOLDS_SERVER_PORT=$port: the port must be a number from 1 to 65535" >&2
  exit 2
fi
port=$((10#$port))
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
# Its output through a descriptor of our own, which stays open when it exits at once (as
# it does when its port is taken).
exec {server_out}< <(exec ./build/release/server --listen "127.0.0.1:$port" \
  --db "$data/accounts.db" --key-file "$data/aes.key" --config "$data/config.json" \
  2>>"$data/server.log")
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
line=""
read -r -t 10 line <&"$server_out" || true
url="${line##*listening on }"
if [[ "$line" == *"listening on http://"* ]]; then
  ./build/release/game --server "$url" --server-key-file "$data/aes.key" "$@"
else
  if tail -n 1 "$data/server.log" 2>/dev/null | grep -q "the port is in use"; then
    echo "play: port $port is in use by another program, so the local account server did" \
      "not start; set LINEHOLDS_SERVER_PORT to a free port below 32768; playing offline" >&2
  else
    echo "play: the local account server did not start (see $data/server.log); playing offline" >&2
  fi
  ./build/release/game --offline "$@"
fi
