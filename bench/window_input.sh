#!/usr/bin/env bash
# Whole-window figures of the real program on a private Xvfb (1920x1080,
# so the window opens at scale 2), each beside a baseline from the same run:
#   bench/window_input.sh cpu VEXILO [BASELINE_VEXILO]
#     CPU of the program while the pointer sweeps over a still main screen
#     at 100 motion events a second for SECS (default 10) seconds.
# Needs xprobe from the shared measuring tools (XPROBE, or on PATH). The program runs pinned to CPU (default 3), the
# probe to another (default 4).
set -euo pipefail
mode=$1
shift
xprobe=${XPROBE:-xprobe}
secs=${SECS:-10} cpu=${CPU:-3} probe_cpu=${PROBE_CPU:-4}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-bench-XXXXXX")
xvfb_pid="" app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

: >"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# Starts a program pinned to $cpu in a fresh copy of the demo workspace;
# sets app_pid and the window's geometry (wx, wy, ww, wh).
start() {
    rm -rf "$work/ws"
    cp -r "$root/demo" "$work/ws"
    (cd "$work/ws" && exec taskset -c "$cpu" "$@" >"$work/app.out" 2>"$work/app.err") &
    app_pid=$!
    for _ in $(seq 200); do
        read -r _ wx wy ww wh < <("$xprobe" win 2>/dev/null) && (( ww >= 640 )) && break
        sleep 0.05
    done
    sleep 0.5
}
stop() {
    kill -0 "$app_pid" 2>/dev/null || { echo "the program ended early: $(cat "$work/app.err")" >&2; exit 1; }
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}
ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }

cpu_of() {
    start "$(realpath "$1")"
    local before after hz
    hz=$(getconf CLK_TCK)
    before=$(ticks)
    taskset -c "$probe_cpu" "$xprobe" drive move 100 100 1100 800 100 "$secs" \
        >/dev/null 2>&1
    after=$(ticks)
    stop
    awk -v t=$((after - before)) -v hz="$hz" -v s="$secs" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

case "$mode" in
cpu)
    echo "pointer moving at 100/s for ${secs} s over a still main screen, scale 2, program on CPU $cpu:"
    echo "  $1: $(cpu_of "$1") % of a core"
    [[ $# -ge 2 ]] && echo "  baseline $2: $(cpu_of "$2") % of a core"
    ;;
*)
    echo "usage: $0 cpu VEXILO [BASELINE]" >&2
    exit 2
    ;;
esac
