#!/usr/bin/env bash
# Runs each WyxPascal benchmark and its Python twin a few times and prints the median wall
# times and the ratio ours/Python, and the time of each program's Basic twin (NAME.bas):
# bench/run.sh [runs]   (default 5 runs)
# Builds the fast build first; WYX=<path to wyx> skips the build. WITH_DEBUG=1 adds a column
# with the debugger switched on (wyx --debug, no breakpoints) and its speed relative to off.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-5}"
if [[ -z "${WYX:-}" ]]; then
  dir="$("$here/../scripts/build.sh" fast)"
  WYX="$dir/tools/wyx/wyx"
fi
python="${PYTHON:-python3}"

# Median wall time in seconds of `runs` runs of the command; its output is checked against
# the first run's and discarded.
median() {
  local times=() first="" out t0 t1
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s.%N)
    out="$("$@" | md5sum)" || { echo "FAILED: $*" >&2; echo "nan"; return; }
    t1=$(date +%s.%N)
    [[ -z "$first" ]] && first="$out"
    [[ "$out" == "$first" ]] || echo "output differs between runs: $*" >&2
    times+=("$(echo "$t1 - $t0" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {printf "%.3f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'
}

with_debug="${WITH_DEBUG:-}"
if [[ -n "$with_debug" ]]; then
  printf '%-22s %10s %10s %8s %12s %10s %10s\n' benchmark "wyx (s)" "python (s)" ratio "--debug (s)" "speed" "basic (s)"
else
  printf '%-22s %10s %10s %8s %10s\n' benchmark "wyx (s)" "python (s)" ratio "basic (s)"
fi
for name in fib loop_sum string_append_100000 string_append_200000 sieve host_calls; do
  extra=()
  [[ "$name" == host_calls ]] && extra=(--bench-host)
  ours="$(median "$WYX" "${extra[@]}" "$here/$name.pas")"
  theirs="$(median "$python" "$here/$name.py")"
  # The same program in Basic, chosen by its extension.
  basic="$(median "$WYX" "${extra[@]}" "$here/$name.bas")"
  ratio="$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0 && a == a + 0) printf "%.2f", a / b; else print "n/a" }')"
  if [[ -n "$with_debug" ]]; then
    debugged="$(median "$WYX" --debug "${extra[@]}" "$here/$name.pas")"
    speed="$(awk -v a="$ours" -v b="$debugged" 'BEGIN { if (b > 0 && a == a + 0) printf "%.0f%%", 100 * a / b; else print "n/a" }')"
    printf '%-22s %10s %10s %8s %12s %10s %10s\n' "$name" "$ours" "$theirs" "$ratio" "$debugged" "$speed" "$basic"
  else
    printf '%-22s %10s %10s %8s %10s\n' "$name" "$ours" "$theirs" "$ratio" "$basic"
  fi
done
