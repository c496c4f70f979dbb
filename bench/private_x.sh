# Sourced by the whole-process benchmarks that run the real window: a
# private Xvfb for the run, and the program's window found on it. Needs
# $work (a scratch directory) set; the caller's cleanup calls stop_private_x.

xvfb_pid=""

# start_private_x WxH: Xvfb on a display it picks itself (its log in
# $work/xvfb.log), DISPLAY set once it answers; ends the script if it does
# not start.
start_private_x() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.05; done
    [[ -s "$work/display" ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$work/display")"
    # The number comes as the server starts to listen: wait until it answers.
    for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
}

stop_private_x() {
    if [[ -n "$xvfb_pid" ]]; then
        # Its status is that of a server ended by the signal: not a failure.
        kill -TERM "$xvfb_pid" 2>/dev/null && { wait "$xvfb_pid" 2>/dev/null || true; }
        xvfb_pid=""
    fi
    return 0
}

# vexilo_window TRIES PAUSE: prints the id of the window named Vexilo once
# it shows, looking TRIES times PAUSE seconds apart; nothing if it never does.
vexilo_window() {
    local id=""
    for _ in $(seq "$1"); do
        id=$(xdotool search --name '^Vexilo$' 2>/dev/null | head -n1) || true
        [[ -n "$id" ]] && break
        sleep "$2"
    done
    echo "$id"
}
