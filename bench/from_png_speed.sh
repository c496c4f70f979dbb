#!/usr/bin/env bash
# from-png as a whole process against libpng alone decoding the same sheet to
# RGBA (bench/reference/png_to_rgba.cpp), in the same run, alternately, each
# the median of RUNS. With a third binary (an older vexilo-ico), it runs on
# the same sheets too, so that before and after compare.
#
#   bench/from_png_speed.sh [-c CPU] [-n ICONS] [-r RUNS] [-d DIR] VEXILO_ICO PNG_TO_RGBA [BASELINE]
#
# DIR (default: a new directory under TMPDIR) picks the file system that the
# sheets are read from and the icon files written to. Goal: from-png within
# 1.3 times the reference at 100 000 icons; "within_goal" says so per row.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpu=0 icons=100000 runs=5 base=${TMPDIR:-/tmp}
while getopts "c:n:r:d:" opt; do
    case $opt in
        c) cpu=$OPTARG ;;
        n) icons=$OPTARG ;;
        r) runs=$OPTARG ;;
        d) base=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -ge 2 ]] || { echo "usage: $0 [-c CPU] [-n ICONS] [-r RUNS] [-d DIR] VEXILO_ICO PNG_TO_RGBA [BASELINE]" >&2; exit 2; }
tool=$(realpath "$1") reference=$(realpath "$2") baseline=
[[ $# -ge 3 ]] && baseline=$(realpath "$3")

work=$(mktemp -d "$base/vexilo-from-png-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The demo's 42 icons over and over, and icons of random pixels 0..16.
python3 - "$root/demo/ICONS" "$work" "$icons" <<'PY'
import os, random, sys
src, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
demo = b"".join(open(os.path.join(src, f), "rb").read()[900:] for f in sorted(os.listdir(src)))
icons = [demo[i:i + 900] for i in range(0, len(demo), 900)]
rng = random.Random(1)
with open(os.path.join(out, "demo.ico"), "wb") as f:
    f.write(bytes([16]) * 900)
    for k in range(n):
        f.write(icons[k % len(icons)])
with open(os.path.join(out, "random.ico"), "wb") as f:
    f.write(bytes([16]) * 900)
    f.write(bytes(rng.randrange(17) for _ in range(900 * n)))
PY

now_ns() { date +%s%N; }
# One timed run in microseconds; the command's output is thrown away.
timed() {
    local t0 t1
    t0=$(now_ns)
    taskset -c "$cpu" "$@" >/dev/null
    t1=$(now_ns)
    echo $(((t1 - t0) / 1000))
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 }'), $icons icons, $runs runs, CPU $cpu"
printf '%-7s %-6s %10s %10s %7s %10s %7s  %s\n' input scale ref_ms new_ms ratio base_ms ratio within_goal
for kind in demo random; do
    for scale in 1 2; do
        sheet=$work/$kind-$scale.png
        "$tool" to-png "$work/$kind.ico" "$sheet" --scale "$scale"
        ref=() new=() old=()
        "$reference" "$sheet" >/dev/null  # warm the page cache
        for ((i = 0; i < runs; ++i)); do
            ref+=("$(timed "$reference" "$sheet")")
            new+=("$(timed "$tool" from-png "$sheet" -o "$work/new.ico")")
            [[ -n $baseline ]] && old+=("$(timed "$baseline" from-png "$sheet" -o "$work/old.ico")")
        done
        cmp -s "$work/$kind.ico" "$work/new.ico" || { echo "from-png of $kind-$scale.png differs from its icon file" >&2; exit 1; }
        r=$(median "${ref[@]}") n=$(median "${new[@]}") o=-
        [[ -n $baseline ]] && o=$(median "${old[@]}")
        awk -v k="$kind" -v s="$scale" -v r="$r" -v n="$n" -v o="$o" -v big=$((icons >= 100000)) 'BEGIN {
            ob = o == "-" ? "-" : sprintf("%.1f", o / 1000); orat = o == "-" ? "-" : sprintf("%.2f", o / r)
            goal = big ? (n / r <= 1.3 ? 1 : 0) : "-"
            printf "%-7s %-6s %10.1f %10.1f %7.2f %10s %7s  %s\n", k, s, r / 1000, n / 1000, n / r, ob, orat, goal }'
    done
done
