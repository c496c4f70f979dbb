#!/usr/bin/env bash
# Load of a 100 000-icon file as a whole process (start, file list, prompt,
# Load, redraw, Quit) against a plain copy of the same bytes into a new
# file, measured in the same run, alternately, each the median of RUNS.
#   bench/load_whole_process.sh [VEXILO_REPLAY] [DIR] [RUNS]
# DIR (default: a new directory under TMPDIR) picks the file system.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
replay=$(realpath "${1:-$root/build/apps/vexilo-replay}")
base=${2:-${TMPDIR:-/tmp}}
runs=${3:-9}
icons=100000
work=$(mktemp -d "$base/vexilo-load-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/ICONS"
printf 'PATH=ICONS\r\n' >"$work/VEXILO.CFG"
# A leading record and the icons, each of one colour slot.
python3 - "$work/ICONS/BIG.ico" "$icons" <<'PY'
import sys
path, count = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as f:
    for n in range(count + 1):
        f.write(bytes([n % 16]) * 900)
PY
printf 'key l\nkey BIG\nkey Enter\nkey q\n' >"$work/load.replay"

now_ns() { date +%s%N; }
load_once() { (cd "$work" && "$replay" load.replay >/dev/null); }
copy_once() { rm -f "$work/copy.ico"; cat "$work/ICONS/BIG.ico" >"$work/copy.ico"; }

load_ms=() copy_ms=()
load_once && copy_once  # warm the page cache
for ((i = 0; i < runs; ++i)); do
    t0=$(now_ns); load_once; t1=$(now_ns); copy_once; t2=$(now_ns)
    load_ms+=($(((t1 - t0) / 1000))) copy_ms+=($(((t2 - t1) / 1000)))
done
[[ ! -e "$work/TempSprt.A#\$" ]] || { echo "the work file was left behind" >&2; exit 1; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load=$(median "${load_ms[@]}") copy=$(median "${copy_ms[@]}")
echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 }'), $icons icons ($(stat -c %s "$work/ICONS/BIG.ico") bytes), $runs runs"
echo "load (whole process): $((load / 1000)).$(printf %03d $((load % 1000))) ms median"
echo "plain copy:           $((copy / 1000)).$(printf %03d $((copy % 1000))) ms median"
awk -v a="$load" -v b="$copy" 'BEGIN { printf "ratio load / copy:    %.2f (goal: at most 2)\n", a / b }'
