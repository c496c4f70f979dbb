#!/usr/bin/env bash
# Whole-window figures of the real program on a private Xvfb (1920x1080,
# so the window opens at scale 2), each beside a baseline from the same run:
#   bench/window_input.sh cpu VEXILO [BASELINE_VEXILO]
#     CPU of the program while the pointer sweeps over a still main screen
#     at 100 motion events a second for SECS (default 10) seconds.
#   bench/window_input.sh latency VEXILO
#     Input to changed pixels, REPS (at most and by default 20) times each: a key on the
#     main screen (Delete and Undelete of icon 1, so its cell changes), a
#     click on the main screen (the selection frame moves one cell along the
#     top row) and a click in the editor (one cell painted along row 15).
#     Each beside the floor program (SDLFLOOR, or sdlfloor on PATH), which
#     reacts to the same event over a region of the same size.
# Needs xprobe and sdlfloor from the shared measuring tools (XPROBE, or on
# PATH) and xdotool. The program runs pinned to CPU (default 3), the probe
# to another (default 4).
set -euo pipefail
mode=$1
shift
xprobe=${XPROBE:-xprobe}
sdlfloor=${SDLFLOOR:-sdlfloor}
# The main-screen clicks walk the top row from icon 2 to at most icon 21.
reps=${REPS:-20}
(( reps >= 1 && reps <= 20 )) || { echo "REPS must be 1..20" >&2; exit 2; }
secs=${SECS:-10} cpu=${CPU:-3} probe_cpu=${PROBE_CPU:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-bench-XXXXXX")
# shellcheck source=bench/private_x.sh
source "$root/bench/private_x.sh"
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null
    stop_private_x
    rm -rf "$work"
}
trap cleanup EXIT

start_private_x 1920x1080
export SDL_AUDIODRIVER=dummy

# Starts a program pinned to $cpu in a fresh copy of the demo workspace;
# sets app_pid and the window's geometry (wx, wy, ww, wh).
start() {
    rm -rf "$work/ws"
    cp -r "$root/demo" "$work/ws"
    (cd "$work/ws" && exec taskset -c "$cpu" "$@" >"$work/app.out" 2>"$work/app.err") &
    app_pid=$!
    ww=0 wh=0
    for _ in $(seq 400); do
        read -r _ wx wy ww wh < <("$xprobe" win 2>/dev/null) && (( ww >= 640 )) && break
        sleep 0.05
    done
    (( ww > 0 )) || { echo "$1: no window in 20 s: $(cat "$work/app.err")" >&2; exit 1; }
    sleep 0.5
    # Every figure is at scale 2 with the picture at the window's corner.
    (( ww == 1280 && wh == 960 )) || { echo "the window is ${ww}x${wh}, not 1280x960" >&2; exit 1; }
}
stop() {
    kill -0 "$app_pid" 2>/dev/null || { echo "the program ended early: $(cat "$work/app.err")" >&2; exit 1; }
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
# Nanoseconds on a CPU, all threads: finer than the clock ticks of
# /proc/PID/stat, which at 100 Hz are a tenth of the goal over 10 s.
cpu_ns() { cat /proc/"$app_pid"/task/*/schedstat | awk '{ns += $1} END {printf "%d", ns}'; }

cpu_of() {
    start "$(realpath "$1")"
    local before after
    before=$(cpu_ns)
    # xprobe drive move SECS X0 Y0 X1 Y1 HZ: a diagonal sweep across the window.
    taskset -c "$probe_cpu" "$xprobe" drive move "$secs" 100 100 1100 800 100 >/dev/null 2>&1
    after=$(cpu_ns)
    stop
    awk -v t=$((after - before)) -v s="$secs" 'BEGIN { printf "%.2f", 100 * t / 1e9 / s }'
}

# Median and 90th percentile of the probe's figures (ms, one a line); a
# change never seen (-1) fails the whole run rather than skew a figure.
summary() {
    sort -n | awk '
        $1 < 0 { bad = 1 }
        { v[NR] = $1 }
        END {
            if (bad || NR == 0) { print "no change seen in " NR " tries:" > "/dev/stderr"; exit 1 }
            printf "median %5.2f ms, p90 %5.2f ms", v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)]
        }'
}
# lat MODE REGION... ARGS: the probe's figures, summarised.
lat() {
    local figures
    figures=$(taskset -c "$probe_cpu" "$xprobe" lat "$1" "$reps" "${@:2}")
    summary <<<"$figures" || { echo "$figures" | paste -sd' ' >&2; return 1; }
}
# Window coordinates of a screen point's pixel at scale 2.
w2() { echo $(( $1 * 2 + 1 )); }
key() { xdotool key --delay 60 "$@"; sleep 0.3; }
click() { "$xprobe" click "$(w2 "$1")" "$(w2 "$2")" 1 >/dev/null; sleep 0.3; }

latency() {
    local program floor_key floor_click floor_edit main_key main_click edit_click
    program=$(realpath "$1")
    # One region for both main-screen figures, so they compare: the middle
    # row of the grid's first row of cells (screen y 16, x 2..631), which
    # icon 1's picture and the sides of every selection frame cross. In the
    # editor the middle row of row 15's cells 2..21 (screen y 205, x
    # 40..239). The editor reads no keys: it has no key figure.
    local main_region=(4 32 1260 2) edit_region=(80 410 400 2)

    start "$(realpath "$sdlfloor")"
    floor_key=$(lat key "${main_region[@]}" d u)
    floor_click=$(lat click "${main_region[@]}" 640 480 0 0 1)
    floor_edit=$(lat click "${edit_region[@]}" 640 480 0 0 1)
    stop

    # Two demo files give the top row 21 icons with pictures.
    start "$program"
    key l F A C E S Return
    key l D E S K T O P Return
    sleep 0.5
    click 16 16
    main_key=$(lat key "${main_region[@]}" d u)
    # From icon 1 the frame moves to icons 2, 3, ...: cell centres 30 apart.
    click 16 16
    main_click=$(lat click "${main_region[@]}" "$(w2 46)" "$(w2 16)" 60 0 1)
    stop

    # A blank icon in the editor: every cell shows its white cross.
    start "$program"
    key a e
    sleep 0.5
    edit_click=$(lat click "${edit_region[@]}" "$(w2 45)" "$(w2 205)" 20 0 1)
    stop

    echo "input to changed pixels, $reps times each, scale 2, program on CPU $cpu, probe on CPU $probe_cpu:"
    echo "  main screen key:   $main_key; floor $floor_key"
    echo "  main screen click: $main_click; floor $floor_click"
    echo "  editor click:      $edit_click; floor $floor_edit"
}

case "$mode" in
cpu)
    # Assigned first, so that a run that failed ends the script.
    figure=$(cpu_of "$1")
    [[ $# -ge 2 ]] && baseline=$(cpu_of "$2")
    echo "pointer moving at 100/s for ${secs} s over a still main screen, scale 2, program on CPU $cpu:"
    echo "  $1: $figure % of a core"
    [[ $# -ge 2 ]] && echo "  baseline $2: $baseline % of a core"
    ;;
latency)
    latency "$1"
    ;;
*)
    echo "usage: $0 cpu VEXILO [BASELINE] | latency VEXILO" >&2
    exit 2
    ;;
esac
