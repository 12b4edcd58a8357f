#!/usr/bin/env bash
# Runs the five script benchmarks in WyxPascal (NAME.pas), Basic (NAME.bas), Python (NAME.py)
# and Lua 5.4 (NAME.lua), interleaved round by round, and prints the median wall times and
# the ratios of WyxPascal to Python and to Lua; then times compiling generated units of
# 10,000, 100,000 and 200,000 lines (gen_unit.py) with their peak memory.
#   bench/run.sh [runs]   (default 5 runs)
# Builds the fast build first; WYX=<path to wyx> skips the build. PYTHON=<interpreter>
# replaces Debian's /usr/bin/python3 (the python3 first on PATH may be a slower private
# build), LUA=<interpreter> replaces lua5.4 (installed with apt-get when missing).
# WITH_DEBUG=1 adds a column with the debugger switched on (wyx --debug, no breakpoints) and
# its speed relative to off.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
runs="${1:-5}"
if [[ -z "${WYX:-}" ]]; then
  dir="$("$here/../scripts/build.sh" fast)"
  WYX="$dir/tools/wyx/wyx"
fi
python="${PYTHON:-/usr/bin/python3}"
lua="${LUA:-lua5.4}"
if ! command -v "$lua" > /dev/null; then
  echo "installing lua5.4 (a benchmark peer only)" >&2
  sudo apt-get install -y lua5.4 > /dev/null
fi
with_debug="${WITH_DEBUG:-}"

# Wall time in seconds of one run of the command; its output goes to the file given first.
timed() {
  local out="$1" t0 t1
  shift
  t0=$(date +%s.%N)
  "$@" > "$out" 2>&1 || { echo "FAILED: $*" >&2; echo nan; return; }
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}

median() { sort -g | awk '{a[NR]=$1} END {printf "%.3f", (NR % 2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a == a + 0) printf "%.2f", a / b; else print "n/a" }'; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

header=(benchmark "wyx (s)" "basic (s)" "python (s)" "lua (s)" "wyx/python" "wyx/lua")
format='%-22s %9s %9s %10s %9s %10s %8s'
if [[ -n "$with_debug" ]]; then
  header+=("--debug (s)" speed)
  format+=' %11s %6s'
fi
printf "$format\n" "${header[@]}"
for name in fib loop_sum string_append_100000 sieve host_calls; do
  extra=()
  [[ "$name" == host_calls ]] && extra=(--bench-host)
  kinds=(wyx basic python lua)
  [[ -n "$with_debug" ]] && kinds+=(debug)
  for kind in "${kinds[@]}"; do : > "$tmp/$kind.times"; done
  for ((r = 0; r < runs; r++)); do
    for kind in "${kinds[@]}"; do
      case "$kind" in
        wyx) cmd=("$WYX" "${extra[@]}" "$here/$name.pas") ;;
        basic) cmd=("$WYX" "${extra[@]}" "$here/$name.bas") ;;
        python) cmd=("$python" "$here/$name.py") ;;
        lua) cmd=("$lua" "$here/$name.lua") ;;
        debug) cmd=("$WYX" --debug "${extra[@]}" "$here/$name.pas") ;;
      esac
      timed "$tmp/$kind.out" "${cmd[@]}" >> "$tmp/$kind.times"
    done
    # Every program prints the same result.
    for kind in basic python lua; do
      if [[ "$(tr -d '\r' < "$tmp/$kind.out")" != "$(tr -d '\r' < "$tmp/wyx.out")" ]]; then
        echo "$name: the $kind result differs from wyx's" >&2
      fi
    done
  done
  declare -A m
  for kind in "${kinds[@]}"; do m[$kind]="$(median < "$tmp/$kind.times")"; done
  row=("$name" "${m[wyx]}" "${m[basic]}" "${m[python]}" "${m[lua]}" "$(ratio "${m[wyx]}" "${m[python]}")"
       "$(ratio "${m[wyx]}" "${m[lua]}")")
  if [[ -n "$with_debug" ]]; then
    row+=("${m[debug]}" "$(awk -v a="${m[wyx]}" -v b="${m[debug]}" 'BEGIN { if (b > 0) printf "%.0f%%", 100 * a / b; else print "n/a" }')")
  fi
  printf "$format\n" "${row[@]}"
done

echo
printf '%-22s %10s %12s\n' "compile (lines)" "time (s)" "peak (MB)"
for lines in 10000 100000 200000; do
  unit="$tmp/unit$lines.pas"
  /usr/bin/python3 "$here/gen_unit.py" "$lines" > "$unit"
  : > "$tmp/compile.times"
  peak=0
  for ((r = 0; r < 3; r++)); do
    /usr/bin/time -f '%e %M' -o "$tmp/compile.stat" "$WYX" "$unit" > /dev/null
    read -r seconds kb < "$tmp/compile.stat"
    echo "$seconds" >> "$tmp/compile.times"
    ((kb > peak)) && peak=$kb
  done
  printf '%-22s %10s %12s\n' "$lines" "$(median < "$tmp/compile.times")" "$(awk -v k="$peak" 'BEGIN { printf "%.0f", k / 1024 }')"
done
