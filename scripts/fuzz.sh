#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer for a while: scripts/fuzz.sh <target> [seconds]
# The corpus folder is not written: new inputs go to build/fuzz/<target>-corpus, crashes to
# build/fuzz/<target>-artifacts (copy the ones worth keeping into the target's corpus).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz.sh <target> [seconds]}"
seconds="${2:-60}"
"$top/scripts/install-deps.sh"
dir="$top/build/fuzz"
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" --target "$target" >&2
binary="$(find "$dir" -type f -name "$target" -perm -u+x | head -1)"
seed="$(grep -rl "qv_fuzzer(${target}\b" "$top" --include=CMakeLists.txt | head -1)"
corpus_dir="$(dirname "$seed")/$(sed -n "s/.*qv_fuzzer(${target} .*CORPUS \([^ )]*\).*/\1/p" "$seed")"
mkdir -p "$dir/$target-corpus" "$dir/$target-artifacts"
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -artifact_prefix="$dir/$target-artifacts/" "$dir/$target-corpus" "$corpus_dir"
