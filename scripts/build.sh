#!/usr/bin/env bash
# Configures and builds one build type: fast (default) or asan. Prints the build folder.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-fast}"
case "$kind" in
  fast) type=Fast ;;
  asan) type=Asan ;;
  debug) type=Debug ;;
  *) echo "usage: build.sh [fast|asan|debug]" >&2; exit 2 ;;
esac
dir="$top/build/$kind"
# ccache hits across fresh clones of the same tree.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" >&2
echo "$dir"
