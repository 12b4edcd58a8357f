#!/usr/bin/env bash
# Installs what is missing, builds the fast build and starts the main program: the IDE once it
# is part of the tree, else the script runner `wyx`, else the engine's benchmark tour.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
dir="$("$top/scripts/build.sh" fast)"
for program in "$dir/ide/QuorvelIDE" "$dir/tools/wyx/wyx"; do
  [ -x "$program" ] && exec "$program" "$@"
done
exec "$dir/engine/qv_engine_bench" --benchmark_min_time=0.05 "$@"
