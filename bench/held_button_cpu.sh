#!/usr/bin/env bash
# CPU of a program whose mouse button is held still over something that
# does not repeat, in a real window under a private Xvfb:
#   bench/held_button_cpu.sh [--cpu N] [--seconds S] VEXILO [VEXILO...]
# Each binary runs in turn in a fresh workspace, pinned to one core with
# taskset. The button is held in two places: on an empty part of the main
# screen's grid, and in the editor on a cell already painted in the button's
# colour. The figure is the process's user + system time over S seconds
# (default 10) as a share of one core, read from /proc/PID/stat.
set -euo pipefail

cpu=2 seconds=10
while [[ $# -gt 0 ]]; do
    case "$1" in
        --cpu) cpu=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        *) break ;;
    esac
done
(( $# >= 1 )) || { echo "usage: $0 [--cpu N] [--seconds S] VEXILO [VEXILO...]" >&2; exit 64; }
for tool in Xvfb xdotool taskset; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-held-XXXXXX")
# shellcheck source=bench/private_x.sh
source "$(dirname "$0")/private_x.sh"
vexilo_pid=""
cleanup() {
    [[ -n "$vexilo_pid" ]] && kill -KILL "$vexilo_pid" 2>/dev/null || true
    stop_private_x
    rm -rf "$work"
}
trap cleanup EXIT

start_private_x 1920x1200
tick=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$vexilo_pid/stat"; }

# Share of one core, in per cent, over the measuring time.
measure() {
    local before after
    sleep 0.5  # let the press be taken and the screen settle
    before=$(cpu_ticks)
    sleep "$seconds"
    after=$(cpu_ticks)
    awk -v t=$(( after - before )) -v hz="$tick" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

for bin in "$@"; do
    bin=$(realpath "$bin")
    ws="$work/ws"
    rm -rf "$ws"
    mkdir -p "$ws/ICONS"
    printf 'PATH=ICONS\r\n' >"$ws/VEXILO.CFG"
    (cd "$ws" && exec taskset -c "$cpu" "$bin" >/dev/null 2>"$work/err") &
    vexilo_pid=$!
    wid=$(vexilo_window 200 0.05)
    [[ -n "$wid" ]] || { echo "$bin: no window" >&2; cat "$work/err" >&2; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    scale=$(( WIDTH / 640 < HEIGHT / 480 ? WIDTH / 640 : HEIGHT / 480 ))
    off_x=$(( (WIDTH - 640 * scale) / 2 )) off_y=$(( (HEIGHT - 480 * scale) / 2 ))
    at() { xdotool mousemove --window "$wid" $(( off_x + $1 * scale )) $(( off_y + $2 * scale )); }
    sleep 0.5

    # Main screen, an empty library: the button held on the grid selects nothing.
    at 300 200
    xdotool mousedown 1
    main=$(measure)
    xdotool mouseup 1

    # One blank icon, opened in the editor; cell (3, 3) painted, then held.
    xdotool key a
    sleep 0.3
    at 15 15; xdotool click 1; sleep 0.3
    xdotool key e
    sleep 0.5
    at 55 85; xdotool click 1; sleep 0.3
    xdotool mousedown 1
    editor=$(measure)
    xdotool mouseup 1

    printf '%s: button held still: main screen %s %% of a core, editor %s %%\n' "$bin" "$main" "$editor"
    kill -TERM "$vexilo_pid" 2>/dev/null || true
    wait "$vexilo_pid" 2>/dev/null || true
    vexilo_pid=""
done
