#!/usr/bin/env bash
# Starts, stops or shows the local cloud service `quorvel-cloud`.
#
#   bash scripts/cloud.sh start    builds it when needed, starts it in the background and says
#                                  where and as whom to sign in
#   bash scripts/cloud.sh stop     stops it (by the pid in its endpoint file)
#   bash scripts/cloud.sh status   says whether it runs and where
#
# Data folder: $QUORVEL_CLOUD_DIR, else ~/.local/share/quorvel-cloud. Extra arguments of
# `start` go to the program (for example --listen 127.0.0.1:0 or --seed none).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
data="${QUORVEL_CLOUD_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel-cloud}"
endpoint="$data/endpoint.json"
bin="${QUORVEL_CLOUD_BIN:-$top/build/fast/cloud/quorvel-cloud}"

field() {  # field NAME: a string or number member of endpoint.json
  sed -n "s/^ *\"$1\": *\"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$endpoint" | head -n 1
}

running_pid() {
  [ -f "$endpoint" ] || return 1
  local pid
  pid="$(field pid)"
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  echo "$pid"
}

say_where() {
  echo "Local cloud: $(field baseUrl)"
  echo "Admin:       $(field adminUrl) (header X-Quorvel-Admin: contents of $data/admin.token)"
  if [ -f "$data/initial-password.txt" ]; then
    echo "Sign in as demo@quorvel.local with the password in $data/initial-password.txt"
  fi
  echo "For the programs:"
  echo "  export QUORVEL_API_BASE_URL=$(field baseUrl)"
  echo "  export QUORVEL_CA_BUNDLE=$(field caBundle)"
}

case "${1:-}" in
  start)
    shift
    if pid="$(running_pid)"; then
      echo "quorvel-cloud is already running (pid $pid)."
      say_where
      exit 0
    fi
    if [ ! -x "$bin" ]; then
      export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
      cmake -S "$top" -B "$top/build/fast" -G Ninja -DCMAKE_BUILD_TYPE=Fast >/dev/null
      cmake --build "$top/build/fast" --target quorvel-cloud -j 4 >&2
    fi
    mkdir -p "$(dirname "$data")"
    [ -d "$data" ] || (umask 077 && mkdir "$data")
    rm -f "$endpoint"
    (umask 077 && nohup "$bin" --data "$data" "$@" >>"$data/service.out" 2>&1 &)
    for _ in $(seq 1 200); do
      [ -f "$endpoint" ] && break
      sleep 0.05
    done
    if ! pid="$(running_pid)"; then
      echo "quorvel-cloud did not start:" >&2
      tail -n 5 "$data/service.out" >&2 || true
      exit 1
    fi
    echo "quorvel-cloud started (pid $pid, data $data)."
    say_where
    ;;
  stop)
    if ! pid="$(running_pid)"; then
      echo "quorvel-cloud is not running."
      exit 0
    fi
    kill "$pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "quorvel-cloud (pid $pid) did not stop." >&2
      exit 1
    fi
    echo "quorvel-cloud stopped."
    ;;
  status)
    if pid="$(running_pid)"; then
      echo "quorvel-cloud is running (pid $pid)."
      say_where
    else
      echo "quorvel-cloud is not running."
      exit 3
    fi
    ;;
  *)
    echo "usage: cloud.sh start|stop|status" >&2
    exit 2
    ;;
esac
