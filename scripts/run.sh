#!/usr/bin/env bash
# Installs what is missing, builds the fast build, starts the local cloud service (demo account)
# and runs QuorvelIDE against it. The cloud is stopped again when the IDE ends, however it ends,
# unless it was already running before; the exit code is the IDE's.
#
#   bash scripts/run.sh [IDE arguments...]
#
# A window needs a display: without DISPLAY or WAYLAND_DISPLAY run it as
#   xvfb-run -a bash scripts/run.sh
# Data folders: the IDE's as $QUORVEL_DATA_DIR says (default beside the program), the cloud's as
# $QUORVEL_CLOUD_DIR says (see scripts/cloud.sh). QUORVEL_BUILD_DIR names a build folder that is
# already built: nothing is installed or built then. QUORVEL_CLOUD_ARGS: more arguments for the
# service (for example "--listen 127.0.0.1:0").
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty). Run it on a virtual one:" >&2
  echo "  xvfb-run -a bash scripts/run.sh $*" >&2
  exit 2
fi

if [ -n "${QUORVEL_BUILD_DIR:-}" ]; then
  dir="$QUORVEL_BUILD_DIR"
else
  "$top/scripts/install-deps.sh"
  dir="$("$top/scripts/build.sh" fast)"
fi
ide="$dir/bin/QuorvelIDE"
if [ ! -x "$ide" ]; then
  echo "QuorvelIDE was not built ($ide)." >&2
  exit 1
fi

cloud_data="${QUORVEL_CLOUD_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel-cloud}"
endpoint="$cloud_data/endpoint.json"
field() {  # field NAME: a string or number member of endpoint.json
  sed -n "s/^ *\"$1\": *\"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$endpoint" | head -n 1
}

started_cloud=0
stop_cloud() {
  if [ "$started_cloud" = 1 ]; then
    started_cloud=0
    QUORVEL_CLOUD_BIN="$dir/cloud/quorvel-cloud" bash "$top/scripts/cloud.sh" stop || true
  fi
}
trap stop_cloud EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! QUORVEL_CLOUD_BIN="$dir/cloud/quorvel-cloud" bash "$top/scripts/cloud.sh" status >/dev/null 2>&1; then
  started_cloud=1
fi
# Says where the service listens and where the demo account's password lies.
QUORVEL_CLOUD_BIN="$dir/cloud/quorvel-cloud" bash "$top/scripts/cloud.sh" start --seed demo ${QUORVEL_CLOUD_ARGS:-}

export QUORVEL_API_BASE_URL="$(field baseUrl)"
export QUORVEL_CA_BUNDLE="$(field caBundle)"
if [ -z "$QUORVEL_API_BASE_URL" ]; then
  echo "The local cloud wrote no endpoint ($endpoint)." >&2
  exit 1
fi
echo "Sign in as demo@quorvel.local with the password in $cloud_data/initial-password.txt"

code=0
"$ide" "$@" || code=$?
exit "$code"
