#!/usr/bin/env bash
# Installs what is missing, builds the fast build and starts the main program: the IDE once it
# is part of the tree, else the script runner `wyx` (on the files named, or on its example).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
dir="$("$top/scripts/build.sh" fast)"
if [ -x "$dir/ide/QuorvelIDE" ]; then
  exec "$dir/ide/QuorvelIDE" "$@"
fi
# With no files named, run the example program.
[ $# -eq 0 ] && set -- "$top/tools/wyx/examples/hello.pas"
exec "$dir/tools/wyx/wyx" "$@"
