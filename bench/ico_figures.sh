#!/usr/bin/env bash
# Whole-process figures of vexilo-ico: wall time, peak RSS and output size of
# every subcommand at 10 000 and 100 000 icons (to-png --each: one file per
# icon, all through the safe write), on the demo icons repeated and
# on random icons. With a second binary (an older build), both run on the same
# inputs in the same run, one after the other, so the figures compare.
#
#   bench/ico_figures.sh [-c CPU] [-n "10000 100000"] BUILD/apps/vexilo-ico [BASELINE/vexilo-ico]
#
# Goals: peak RSS at most 32 MB for every subcommand at any scale; to-png of
# 100 000 icons within 5 s. Prints "within_goal" for each row of the new build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpu=0
counts="10000 100000"
while getopts "c:n:" opt; do
    case $opt in
        c) cpu=$OPTARG ;;
        n) counts=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -ge 1 ]] || { echo "usage: $0 [-c CPU] [-n COUNTS] VEXILO_ICO [BASELINE]" >&2; exit 2; }
tools=("$(realpath "$1")")
[[ $# -ge 2 ]] && tools+=("$(realpath "$2")")

work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-ico-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Inputs: the demo's 42 icons over and over, and icons of random pixels 0..16.
python3 - "$root/demo/ICONS" "$work" $counts <<'EOF'
import os, random, sys
src, out, counts = sys.argv[1], sys.argv[2], [int(n) for n in sys.argv[3:]]
demo = b"".join(open(os.path.join(src, f), "rb").read()[900:] for f in sorted(os.listdir(src)))
icons = [demo[i:i + 900] for i in range(0, len(demo), 900)]
rng = random.Random(1)
for n in counts:
    with open(os.path.join(out, f"demo{n}.ico"), "wb") as f:
        f.write(bytes([16]) * 900)
        for k in range(n):
            f.write(icons[k % len(icons)])
    with open(os.path.join(out, f"random{n}.ico"), "wb") as f:
        f.write(bytes([16]) * 900)
        f.write(bytes(rng.randrange(17) for _ in range(900 * n)))
EOF

# One measured run: prints "seconds peak_kb".
measure() {
    local log=$work/time.log
    if ! taskset -c "$cpu" /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/err.log"; then
        echo "refused: $* -- $(head -c 200 "$work/err.log")" >&2
    fi
    local wall rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$log")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    echo "$wall $rss"
}

printf '%-8s %-9s %-7s %-22s %8s %9s %11s  %s\n' build icons input command seconds peak_MB out_bytes within_goal
for n in $counts; do
    for kind in demo random; do
        in=$work/$kind$n.ico
        for t in "${!tools[@]}"; do
            tool=${tools[$t]}
            label=$([[ $t == 0 ]] && echo new || echo baseline)
            cd "$work"
            rows=(
                "info|$tool info $in"
                "to-png|$tool to-png $in $work/s1.png"
                "to-png --scale 2|$tool to-png $in $work/s2.png --scale 2"
                "merge (2 inputs)|$tool merge $in $in -o $work/m.ico"
                "from-png|$tool from-png $work/s1.png -o $work/f1.ico"
                "from-png --scale 2|$tool from-png $work/s2.png -o $work/f2.ico"
                "to-png --each|$tool to-png $in --each $work/each"
                "to-winico (last icon)|$tool to-winico $in $n $work/w.ico"
                "to-svg (last icon)|$tool to-svg $in $n $work/w.svg"
            )
            for row in "${rows[@]}"; do
                name=${row%%|*}
                read -r -a cmd <<<"${row#*|}"
                [[ $name == "to-png --each" ]] && rm -rf "$work/each" && mkdir "$work/each"
                read -r secs kb < <(measure "${cmd[@]}")
                out=-
                case $name in
                    to-png) out=$(stat -c %s "$work/s1.png") ;;
                    "to-png --scale 2") out=$(stat -c %s "$work/s2.png") ;;
                    "to-png --each") out=$(du -sb "$work/each" | cut -f1) ;;
                    "to-winico (last icon)") out=$(stat -c %s "$work/w.ico") ;;
                    "to-svg (last icon)") out=$(stat -c %s "$work/w.svg") ;;
                esac
                goal=-
                if [[ $label == new ]]; then
                    goal=$(( kb <= 32 * 1024 ? 1 : 0 ))
                    if [[ $name == to-png && $n -ge 100000 ]]; then
                        goal=$(awk -v s="$secs" -v g="$goal" 'BEGIN {print (g && s <= 5) ? 1 : 0}')
                    fi
                fi
                printf '%-8s %-9s %-7s %-22s %8.2f %9.1f %11s  %s\n' "$label" "$n" "$kind" "$name" "$secs" \
                    "$(awk -v k="$kb" 'BEGIN {print k / 1024}')" "$out" "$goal"
            done
            # Each build's own sheets must read back as the input, byte for byte.
            cmp -s "$in" "$work/f1.ico" || echo "$label: from-png of the sheet differs from the input" >&2
            cmp -s "$in" "$work/f2.ico" || echo "$label: from-png of the scale-2 sheet differs from the input" >&2
            rm -rf "$work/each"
        done
    done
done
