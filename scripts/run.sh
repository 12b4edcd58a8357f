#!/usr/bin/env bash
# Installs what is missing, builds the fast build and starts the main program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
dir="$("$top/scripts/build.sh" fast)"
exec "$dir/tools/wyx/wyx" "$@"
