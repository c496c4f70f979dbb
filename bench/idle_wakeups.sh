#!/usr/bin/env bash
# Wake-ups of an idle window: the real program on a private Xvfb, left
# alone on the main screen, then in the editor, then after a beep there
# (SDL's dummy sound driver, which keeps a thread like a real one), SECS
# seconds each
# (default 60). For each screen it prints the times any of its threads ran
# (the third field of /proc/PID/task/*/schedstat, before and after) and the
# system calls strace -c -f counted meanwhile; the goal is 0 and 0.
#   bench/idle_wakeups.sh VEXILO [BASELINE_VEXILO]
# With a second program (another build), the same for it, in the same run.
# Needs Xvfb, xdotool and strace (strace attaches to the program it
# started: ptrace must be allowed for the user).
set -euo pipefail
programs=("$(realpath "$1")")
[[ -n "${2:-}" ]] && programs+=("$(realpath "$2")")
secs=${SECS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-idle-XXXXXX")
# shellcheck source=bench/private_x.sh
source "$root/bench/private_x.sh"
app_pid="" strace_pid=""
cleanup() {
    [[ -n "$strace_pid" ]] && kill -TERM "$strace_pid" 2>/dev/null
    [[ -n "$app_pid" ]] && kill -KILL "$app_pid" 2>/dev/null
    stop_private_x
    rm -rf "$work"
}
trap cleanup EXIT

start_private_x 1920x1080
export SDL_AUDIODRIVER=dummy

runs() {
    local total=0 n
    for stat in /proc/"$app_pid"/task/*/schedstat; do
        read -r _ _ n <"$stat"
        total=$(( total + n ))
    done
    echo "$total"
}

measure() {
    # Whatever the last input set going has ended, the sound device rested
    # and was put away (SdlHost::AudioRestMs, 3 s).
    sleep 4
    strace -c -f -p "$app_pid" -o "$work/strace.txt" &
    strace_pid=$!
    sleep 1  # attached
    local before after
    before=$(runs)
    sleep "$secs"
    after=$(runs)
    kill -INT "$strace_pid"
    wait "$strace_pid" 2>/dev/null || true
    strace_pid=""
    local calls
    calls=$(awk '$NF == "total" { print $(NF-2) }' "$work/strace.txt")
    # strace itself wakes the tracee once to attach and once to leave.
    printf '%-12s %3ss idle: %s thread runs (strace attached: at most 2 of its own), %s system calls; goal 0\n' \
        "$1" "$secs" "$(( after - before ))" "${calls:-0}"
    grep -E '^ *[0-9]' "$work/strace.txt" | sed 's/^/    /' | head -n 8 || true
}

start() {
    rm -rf "$work/ws"
    cp -r "$root/demo" "$work/ws"
    (cd "$work/ws" && exec "$1" >"$work/app.out" 2>"$work/app.err") &
    app_pid=$!
    wid=$(vexilo_window 400 0.05)
    [[ -n "$wid" ]] || { echo "no window: $(cat "$work/app.err")" >&2; exit 1; }
    sleep 1
}

for program in "${programs[@]}"; do
    echo "$program"
    start "$program"
    # Out of the window, so that nothing of the pointer reaches it.
    xdotool mousemove 1900 1060
    measure "main screen"
    # Keys go to the window under the pointer (no window manager): in, type,
    # out again.
    xdotool mousemove --window "$wid" 600 400 sleep 0.2 key a sleep 0.2 key e sleep 0.5 mousemove 1900 1060
    (( $(stat -c %s "$work/ws/TempSprt.A#\$") == 901 )) || { echo "the editor did not open" >&2; exit 1; }
    measure "editor"
    # Ctrl+Z with nothing to undo beeps: the sound device opens, and must
    # be put away again.
    xdotool mousemove --window "$wid" 600 400 sleep 0.2 key ctrl+z sleep 1 mousemove 1900 1060
    measure "after a beep"
    kill -KILL "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
done
