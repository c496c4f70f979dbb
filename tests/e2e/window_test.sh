#!/usr/bin/env bash
# The real program in a real X window (Xvfb), driven with xdotool like a user:
#   window_test.sh MODE VEXILO VEXILO_REPLAY PNG_COMPARE WM_DELETE [BUILD_DIR [EWMH_LISTENER]]
# MODE session: add two icons, paint one in the editor, save the library
#   under a typed name, quit; the icon file must hold exactly the painted
#   bytes and the window must show exactly what the replay of the same steps
#   shows.
# MODE close-window / destroy-window / sigterm / sighup: a close request in
#   the middle of the editor (a window manager's WM_DELETE_WINDOW, the window
#   destroyed by another client, SIGTERM, SIGHUP) after an unsaved Add blank
#   keeps the library in ICONS/RECOVER1.ico (the edit in progress is
#   abandoned), says so on standard error, ends with 0 and erases the work
#   file.
# MODE record: a session through every command and every editor operation,
#   held buttons and a fast drag included, recorded with --record; its
#   replay in a copy of the workspace as it was must save the same files
#   and end on the screen the window showed.
# MODE fast-click: a click whose press and release arrive together still
#   counts (a quick tap of a touchpad, xdotool's own click).
# MODE undo-keys: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y typed in the editor undo
#   and redo, Ctrl+Shift+Z apart from Ctrl+Z; a press made while the beep
#   sounds and held past it counts; a letter typed in the editor acts on the
#   main screen afterwards; the replay of the same steps agrees.
# MODE paging: a library of 600 icons moved by the wheel and the paging
#   keys; the window title follows, and the window shows what the replay of
#   the same steps shows.
# MODE scaling: the window made 1300x740 (a laptop's) shows the screen in
# its largest 4:3 area, sharply scaled, exactly as the host's rule makes it
# of the replay's snapshot; clicks on the last and the first window pixel of
# two neighbouring cells select each its own icon; Alt+Enter without a window
# manager covers the whole display with a correct picture, and a second one
# puts the window back.
# MODE second-start: started as the desktop menu does (--desktop), a
# second start while the first runs in the per-user workspace shows a
# message box titled "Vexilo is already open" (no window manager runs, so no
# window can be brought to the front), says so on standard error too, and
# ends with 11 once the box is closed; a start whose workspace cannot be made
# shows "Vexilo could not start" and ends with 73. Where a window manager
# follows the desktop conventions (EWMH_LISTENER stands in for one), a second
# start asks it to raise the running window instead (_NET_ACTIVE_WINDOW, for
# that very window) and ends with 11 without a box. The first runs on.
# MODE quick-clicks: while other processes keep every CPU busy, 20 taps on
#   Add blank and 20 on editor pixels (each press and release sent in one
#   xdotool call, none waited for) add 20 icons and paint 20 cells; two
#   taps on Flip V within 100 ms flip twice (one Ctrl+Z leaves one flip); a
#   tap on a cell and one on Save within 100 ms paint and save.
# MODE strokes: fast drags in the editor, the pointer jumping in one motion
#   in each of the eight directions of tests/host/stroke_cases.txt, paint
#   exactly the cells of the straight line; in a window wider than the
#   picture a press in the black bar at the menu's height does nothing, and
#   a drag from the grid out into the bar paints up to the grid's edge.
# MODE altgr: on a German keyboard layout, characters typed with AltGr and
#   with dead keys reach the program as the code page 437 characters they
#   make (its recording shows the key steps).
# MODE short-read: the work file emptied by someone else while the program
#   waits; the next read of it ends the program with exit status 100 and
#   the line "Runtime error 100 at read of TempSprt.A#$: fewer bytes than one
#   record" on standard output, the work file left on disk.
# MODE launcher: the build installed to a temporary prefix, started by the
#   installed desktop entry's Exec line with HOME and XDG_DATA_HOME in a
#   temporary directory: the per-user workspace is made, the window shows
#   with its icon at its first size, cannot be shrunk below 640x480, a Load
#   that fails with no sound device is its own line on standard error and at
#   most one quiet line about the sound, and closing it ends
#   with 0. Takes BUILD_DIR as a sixth argument.
# Exits 77 (skipped) only when no X server can be started.
set -euo pipefail

mode=$1
vexilo=$(realpath "$2") replay=$(realpath "$3") png_compare=$(realpath "$4") wm_delete=$(realpath "$5")
work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-e2e-XXXXXX")
xvfb_pid="" vexilo_pid=""

busy_pids=()
cleanup() {
    # Only what this script started, by its own PIDs.
    for pid in "${busy_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    [[ -n "$vexilo_pid" ]] && kill -KILL "$vexilo_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    if [[ -n "${VEXILO_E2E_KEEP:-}" ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -f "$work/vexilo.err" ]]; then
        echo "--- vexilo's standard error:" >&2
        cat "$work/vexilo.err" >&2
    fi
    echo "--- display ${DISPLAY:-none}, Xvfb log:" >&2
    cat "$work/xvfb.log" >&2 2>/dev/null || true
    exit 1
}

if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed (scripts/install-deps --test installs it)"
    exit 77
fi
for tool in xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps --test installs it)"
done

# Xvfb picks a free display itself and writes its number to fd 3, so tests
# in parallel and other servers on the machine keep out of each other's way
# (it skips a number whose abstract socket is taken, which a server of
# another file-system namespace may hold unseen). The screen is larger than
# the window, so that the pointer can leave it, and its odd height tells
# this server from any other that might answer on the same number.
screen_h=$(( 1100 + RANDOM % 100 ))
start_xvfb() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "1920x${screen_h}x24" -nolisten tcp 3>"$work/display" \
         >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s "$work/display" ]] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    [[ -s "$work/display" ]] || return 1
    export DISPLAY=":$(head -n1 "$work/display")"
    [[ "$(xdotool getdisplaygeometry 2>/dev/null)" == "1920 $screen_h" ]]
}

stop_started() {
    if [[ -n "$vexilo_pid" ]]; then
        kill -KILL "$vexilo_pid" 2>/dev/null || true
        wait "$vexilo_pid" 2>/dev/null || true
    fi
    if [[ -n "$xvfb_pid" ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    vexilo_pid="" xvfb_pid=""
}

# Starts the program in the workspace and finds its window (sets wid).
launch=("$vexilo")
start_vexilo() {
    (cd "$ws" && exec "${launch[@]}" >"$work/vexilo.out" 2>"$work/vexilo.err") &
    vexilo_pid=$!
    wid=""
    for _ in $(seq 400); do
        wid=$(xdotool search --name "^Vexilo\$" 2>/dev/null | head -n1) || true
        [[ -n "$wid" ]] && return 0
        kill -0 "$vexilo_pid" 2>/dev/null || return 1
        sleep 0.05
    done
    fail "no window named Vexilo appeared"
}

# The workspace: a relative icon directory, empty.
ws="$work/ws"
mkdir -p "$ws/ICONS"
printf 'PATH=ICONS\r\n' >"$ws/VEXILO.CFG"
if [[ "$mode" == record || "$mode" == altgr ]]; then
    # The demo's icon files to load, and the workspace kept as it was.
    cp "$(dirname "$0")"/../../demo/ICONS/*.ico "$ws/ICONS/"
    cp -r "$ws" "$work/replay-ws"
    launch+=(--record "$work/session.rec")
fi

if [[ "$mode" == second-start ]]; then
    mkdir -p "$work/home"
    export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
    launch+=(--desktop)
    ws="$work/home"
    work_file="$XDG_DATA_HOME/vexilo/TempSprt.A#\$"
fi

if [[ "$mode" == launcher ]]; then
    build_dir=$(realpath "$6")
    prefix="$work/prefix"
    cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/install.log")"
    entry="$prefix/share/applications/vexilo.desktop"
    [[ -f "$entry" ]] || fail "no desktop entry installed"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [[ "$exec_line" != *%* ]] || fail "the Exec line passes field codes: $exec_line"
    read -r -a launch <<<"$exec_line"
    [[ "${launch[0]}" == vexilo ]] || fail "the Exec line does not run vexilo: $exec_line"
    launch[0]="$prefix/bin/vexilo"
    # The launcher starts it in the home directory, which has no VEXILO.CFG.
    mkdir -p "$work/home"
    ws="$work/home"
    export HOME="$work/home" XDG_DATA_HOME="$work/home/data"
    # No sound device: the first beep must not fill the error stream.
    export SDL_AUDIODRIVER=alsa
    work_file="$XDG_DATA_HOME/vexilo/TempSprt.A#\$"
fi

# A display server that another job takes over or shuts down at the same
# moment is not this program's fault: such a start is tried again.
xvfb_started=no
for attempt in 1 2 3; do
    if start_xvfb; then
        xvfb_started=yes
        if start_vexilo; then
            # After the window is open: an X server with no client left resets its keyboard.
            [[ "$mode" == altgr ]] && { setxkbmap -layout de || fail "setxkbmap could not set the German layout"; }
            break
        fi
        echo "attempt $attempt: vexilo could not open its window on $DISPLAY: $(cat "$work/vexilo.err" 2>/dev/null)"
    else
        echo "attempt $attempt: Xvfb did not start, or another server answers on ${DISPLAY:-its display}: $(cat "$work/xvfb.log" 2>/dev/null)"
    fi
    stop_started
    rm -f "$ws/TempSprt.A#\$"
    (( attempt < 3 )) && continue
    if [[ "$xvfb_started" == no ]]; then
        echo "SKIP: Xvfb could not start"
        exit 77
    fi
    fail "vexilo could not open its window in three attempts"
done
eval "$(xdotool getwindowgeometry --shell "$wid")"
win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
# The host's layout: the largest integer scale that fits, centred.
scale=$(( win_w / 640 < win_h / 480 ? win_w / 640 : win_h / 480 ))
(( scale >= 1 )) || fail "window ${win_w}x${win_h} is smaller than the screen"
off_x=$(( (win_w - 640 * scale) / 2 )) off_y=$(( (win_h - 480 * scale) / 2 ))
echo "window $wid at $win_x,$win_y, ${win_w}x${win_h}, scale $scale"

# Waits until the program has taken what was sent and sleeps again: its
# state stays S (blocked in its event wait) for 40 ms in a row. A press that
# is held must not wait long (its command would repeat after 500 ms).
wait_idle() {
    local limit=${1:-200} quiet=0 state
    for (( i = 0; i < limit; ++i )); do
        state=$(awk '{print $3}' "/proc/$vexilo_pid/stat" 2>/dev/null) || return 0
        if [[ "$state" == S ]]; then
            (( ++quiet >= 8 )) && return 0
        else
            quiet=0
        fi
        sleep 0.005
    done
}

# Screen pixel (x, y) to the middle of its square in the window.
to_window() { echo "$(( off_x + $1 * scale + scale / 2 )) $(( off_y + $2 * scale + scale / 2 ))"; }

move() {
    # shellcheck disable=SC2046
    xdotool mousemove --window "$wid" $(to_window "$1" "$2")
    wait_idle
}

# A click as a hand makes it: the press is seen before the release comes.
click() {
    local button=1
    [[ "${3:-left}" == right ]] && button=3
    move "$1" "$2"
    xdotool mousedown "$button"
    wait_idle 60
    xdotool mouseup "$button"
    wait_idle
}

press() { xdotool mousedown 1; wait_idle 60; }
release() { xdotool mouseup 1; wait_idle; }

# Waits for the program to end; sets exit_code ("timeout" when it does not).
wait_exit() {
    for _ in $(seq 200); do
        kill -0 "$vexilo_pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$vexilo_pid" 2>/dev/null; then
        exit_code=timeout
        return
    fi
    exit_code=0
    wait "$vexilo_pid" || exit_code=$?
    vexilo_pid=""
}

[[ "$mode" == launcher || "$mode" == second-start ]] || work_file="$ws/TempSprt.A#\$"
record_count() { echo $(( $(stat -c %s "$work_file") / 901 )); }

# Main-screen coordinates: the click rectangle of button k is
# (50k, 421)-(50k + 38, 450); its middle is (50k + 19, 435).
button_at() { echo "$(( 50 * $1 + 19 )) 435"; }
ButtonSave=1 ButtonEdit=4 ButtonAdd=9 ButtonQuit=10

# Editor coordinates: cell (x, y) spans 10x + 20 .. 10x + 29 and 10y + 50 ..
# 10y + 59; palette slot s is at 25s + 5 .. 25s + 23, y 375..395.
cell_at() { echo "$(( 10 * $1 + 25 )) $(( 10 * $2 + 55 ))"; }
slot_at() { echo "$(( 25 * $1 + 14 )) 385"; }

# The painted cells of icon n in the work file, "X,Y" one a line in the
# order of the file (column by column), each pixel byte not 16 (clear).
painted_cells() {
    od -An -v -tu1 -j $(( ($1 - 1) * 901 )) -N 900 "$work_file" | tr -s ' ' '\n' | grep -v '^$' |
        awk '$1 != 16 { printf "%d,%d\n", int(c / 30) + 1, c % 30 + 1 } { ++c }'
}
# The same for a list of cells "X,Y ...", in that order.
sorted_cells() { for c in "$@"; do echo "$c"; done | sort -t, -k1,1n -k2,2n; }

# Keeps every CPU busy until stop_load: the program then takes its input
# late, as on a loaded machine, and presses and releases arrive together.
start_load() {
    for _ in $(seq "$(nproc)"); do
        (while :; do :; done) &
        busy_pids+=($!)
    done
}
stop_load() {
    for pid in "${busy_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    busy_pids=()
}

# Waits (up to 20 s) until the library holds $1 icons; the count.
wait_count() {
    for _ in $(seq 400); do
        (( $(record_count) >= $1 )) && break
        sleep 0.05
    done
    wait_idle
    record_count
}

# One editing session as both the real window and a replay script do it.
# Each step is run here and written to the script, so the two cannot drift.
script="$work/session.replay"
: >"$script"
step() {
    local verb=$1
    shift
    case "$verb" in
        click) click "$@"; echo "click $1 $2 ${3:-left}" >>"$script" ;;
        press) move "$1" "$2"; press; printf 'move %s %s\npress left\n' "$1" "$2" >>"$script" ;;
        drag) move "$1" "$2"; echo "move $1 $2" >>"$script" ;;
        release) release; echo "release left" >>"$script" ;;
        type) xdotool type --delay 20 "$1"; wait_idle; echo "key $1" >>"$script" ;;
        enter) xdotool key Return; wait_idle; echo "key Enter" >>"$script" ;;
        key) xdotool key "$1"; wait_idle; echo "key $1" >>"$script" ;;
    esac
}

case "$mode" in
session)
    # shellcheck disable=SC2046
    {
        step click $(button_at $ButtonAdd)
        step click $(button_at $ButtonAdd)
        [[ $(record_count) == 2 ]] || fail "two clicks on Add blank gave $(record_count) icons"
        step click 15 15                      # cell of icon 1
        step click $(button_at $ButtonEdit)
        step click $(cell_at 3 4)             # left: slot 1
        step click $(cell_at 5 6) right       # right: slot 6
        step click $(slot_at 10)              # left colour := 10
        step click $(cell_at 10 10)
        step click $(slot_at 3) right         # right colour := 3
        step click $(cell_at 30 30) right
        step press $(cell_at 1 20)            # a drag over three cells
        step drag $(cell_at 2 20)
        step drag $(cell_at 3 20)
        step release
        step click 414 385                    # left colour := clear
        step click $(cell_at 1 20)            # the first cell of the drag again
        step click 405 71                     # Save changes and exit
        step click $(button_at $ButtonSave)
        step type E2E
        step enter
    }
    echo "snap replay.png" >>"$script"  # beneath the directory the replay runs in

    # The cursor is drawn only while the pointer is in the window: take it
    # out for the screenshot.
    (( win_x > 0 || win_y > 0 )) || fail "the window fills the screen; the pointer cannot leave it"
    xdotool mousemove 0 0
    wait_idle
    import -window "$wid" "png:$work/window.png" || fail "import could not take a screenshot"

    # shellcheck disable=SC2046
    click $(button_at $ButtonQuit)
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code, not 0"
    [[ ! -e "$work_file" ]] || fail "the work file is still there after Quit"
    expected_out=$'\r\n\r\n\r\nVexilo, version 1.1\r\nIcon Manager/Editor\r\n\r\n'
    [[ "$(cat "$work/vexilo.out"; echo x)" == "${expected_out}x" ]] || fail "unexpected console output: $(od -c "$work/vexilo.out")"

    # What the painting must give, pixel (x, y) at byte (x - 1) * 30 + (y - 1),
    # 16 for a clear pixel. The file is the leading record (the buffer holds
    # icon 1, the selected cell drawn last), then icons 1 and 2.
    declare -a icon
    for (( i = 0; i < 900; ++i )); do icon[i]=16; done
    set_pixel() { icon[($1 - 1) * 30 + $2 - 1]=$3; }
    set_pixel 3 4 1
    set_pixel 5 6 6
    set_pixel 10 10 10
    set_pixel 30 30 3
    set_pixel 2 20 10
    set_pixel 3 20 10
    emit() { for v in "$@"; do printf "\\x$(printf %02x "$v")"; done; }
    blank=()
    for (( i = 0; i < 900; ++i )); do blank[i]=16; done
    { emit "${icon[@]}"; emit "${icon[@]}"; emit "${blank[@]}"; } >"$work/expected.ico"
    [[ "$(ls "$ws/ICONS")" == E2E.ico ]] || fail "icon directory holds: $(ls "$ws/ICONS")"
    cmp "$work/expected.ico" "$ws/ICONS/E2E.ico" || fail "ICONS/E2E.ico differs from the painted icon"

    # The same steps through the replay host: the same file, the same screen.
    mkdir -p "$work/replay/ICONS"
    cp "$ws/VEXILO.CFG" "$work/replay/"
    (cd "$work/replay" && "$replay" "$script" >"$work/replay.out" 2>&1) || fail "vexilo-replay failed on $script"
    cmp "$work/expected.ico" "$work/replay/ICONS/E2E.ico" || fail "the replay saved different bytes"
    "$png_compare" "$work/window.png" "$work/replay/replay.png" || fail "the window differs from the replay snapshot"
    ;;

undo-keys)
    # shellcheck disable=SC2046
    {
        step click $(button_at $ButtonAdd)
        step click $(button_at $ButtonEdit)
        step click $(cell_at 3 4)
        step click $(cell_at 5 6) right
        step key ctrl+z                       # the right paint undone
        step key ctrl+z                       # and the left one
        step key ctrl+shift+z                 # the left one again
        step click $(cell_at 7 7)
        step key ctrl+y                       # the new paint dropped the redo: a beep
        step type a                           # Add blank, once the editor is left
        # Save changes and exit, pressed during the beep and held past it: it
        # acts once the editor reads the mouse again.
        move 405 71
        xdotool mousedown 1
        sleep 0.8
        xdotool mouseup 1
        wait_idle
        echo "click 405 71 left" >>"$script"
        step click $(button_at $ButtonSave)
        step type E2E
        step enter
    }
    # shellcheck disable=SC2046
    click $(button_at $ButtonQuit)
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code, not 0"

    # Icon 1 with (3, 4) and (7, 7) in slot 1, then the blank icon the "a"
    # added; the leading record is left to the replay's comparison.
    declare -a icon blank
    for (( i = 0; i < 900; ++i )); do icon[i]=16; blank[i]=16; done
    icon[(3 - 1) * 30 + 4 - 1]=1
    icon[(7 - 1) * 30 + 7 - 1]=1
    emit() { for v in "$@"; do printf "\\x$(printf %02x "$v")"; done; }
    { emit "${icon[@]}"; emit "${blank[@]}"; } >"$work/expected-icons"
    [[ -f "$ws/ICONS/E2E.ico" ]] || fail "no ICONS/E2E.ico; the icon directory holds: $(ls "$ws/ICONS")"
    tail -c +901 "$ws/ICONS/E2E.ico" | cmp - "$work/expected-icons" || fail "ICONS/E2E.ico holds other icons"

    mkdir -p "$work/replay/ICONS"
    cp "$ws/VEXILO.CFG" "$work/replay/"
    (cd "$work/replay" && "$replay" "$script" >"$work/replay.out" 2>&1) || fail "vexilo-replay failed on $script"
    cmp "$ws/ICONS/E2E.ico" "$work/replay/ICONS/E2E.ico" || fail "the replay saved different bytes"
    ;;

record)
    key() { xdotool key "$1"; wait_idle; }
    type() { xdotool type --delay 20 "$1"; wait_idle; }
    # Held still on a command: its repeats follow the real clock.
    hold_at() {
        move "$1" "$2"
        xdotool mousedown 1
        sleep "$3"
        xdotool mouseup 1
        wait_idle
    }
    # shellcheck disable=SC2046
    {
        hold_at $(button_at $ButtonAdd) 1.2   # Add blank: about 9 icons
        (( $(record_count) >= 8 )) || fail "Add blank held 1.2 s gave $(record_count) icons"
        click 45 15
        click $(button_at 6)                  # Delete
        key u                                 # Undelete
        click 15 15
        click $(button_at $ButtonEdit)
        click $(slot_at 12)                   # left colour 12
        click 405 91                          # fill
        click $(cell_at 3 4)
        click $(cell_at 5 6) right
        click $(slot_at 10)
        click $(slot_at 3) right
        # A fast drag: the pointer jumps across the grid in three motions.
        move $(cell_at 1 10)
        xdotool mousedown 1
        for c in "30 12" "2 28" "29 29"; do
            # shellcheck disable=SC2086
            xdotool mousemove --window "$wid" $(to_window $(cell_at $c))
        done
        xdotool mouseup 1
        wait_idle
        click 405 101                         # flip on the vertical axis
        click 405 111                         # on the horizontal one
        click 405 121 right                   # rotate
        hold_at 405 131 0.8                   # random dots, repeated
        key ctrl+z
        key ctrl+z
        key ctrl+y
        click 405 71                          # Save changes and exit
        click 75 15
        click $(button_at $ButtonEdit)
        click $(cell_at 9 9)
        click 405 81                          # Abort changes and exit
        xdotool click 5; wait_idle            # the wheel, a notch each way
        xdotool click 4; wait_idle
        key r                                 # Redraw
        key s; type REC; key Return           # Save
        click 105 15
        key x; type ONE; key Return           # Export
        key f; key space                      # List
        key l; type ARROWS; key Return        # Load
        key c                                 # Clear
        key l; type REC; key Return
    }
    (( win_x > 0 || win_y > 0 )) || fail "the window fills the screen; the pointer cannot leave it"
    xdotool mousemove 0 0
    wait_idle
    import -window "$wid" "png:$work/window.png" || fail "import could not take a screenshot"
    key q
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code, not 0"
    rec="$work/session.rec"
    [[ "$(tail -n1 "$rec")" == "key q" ]] || fail "the recording does not end with the Quit key: $(tail -n3 "$rec")"
    grep -Eq '^# file ICONS/ARROWS.ico [0-9]+ [0-9a-f]{8}$' "$rec" || fail "the recording names no workspace: $(head -n8 "$rec")"
    for step in clock wheel 'key ctrl+z' 'key ctrl+y'; do
        grep -Fq "$step" <(grep -v '^#' "$rec") || fail "the recording holds no '$step' step"
    done

    # Its replay, with a snapshot where the window's screenshot was taken.
    sed '$d' "$rec" >"$work/replay.rec"
    printf 'snap replay.png\nkey q\n' >>"$work/replay.rec"
    (cd "$work/replay-ws" && "$replay" --check "$work/replay.rec" >"$work/replay.out" 2>&1) ||
        fail "vexilo-replay failed on the recording: $(cat "$work/replay.out")"
    grep -Eq '^vexilo-replay: [^ ]*replay.rec:[0-9]+: writes snapshot replay.png$' "$work/replay.out" ||
        fail "--check did not name the snapshot it writes: $(cat "$work/replay.out")"
    diff -r "$ws/ICONS" "$work/replay-ws/ICONS" >/dev/null || fail "the replay saved other files: $(ls "$ws/ICONS") against $(ls "$work/replay-ws/ICONS")"
    for f in REC.ico ONE.ico; do [[ -s "$ws/ICONS/$f" ]] || fail "no $f saved"; done
    "$png_compare" "$work/window.png" "$work/replay-ws/replay.png" ||
        fail "the window differs from the replay's snapshot"
    # A workspace that differs is refused before anything runs (the snapshot,
    # compared, goes: a second run would not replace it).
    rm "$work/replay-ws/replay.png"
    printf 'x' >>"$work/replay-ws/ICONS/ARROWS.ico"
    if (cd "$work/replay-ws" && "$replay" --check "$work/replay.rec" >"$work/check.out" 2>&1); then
        fail "--check ran the recording in a changed workspace"
    fi
    grep -q 'ARROWS.ico' "$work/check.out" || fail "--check did not name the changed file: $(cat "$work/check.out")"
    ;;

close-window | destroy-window | sigterm | sighup)
    # shellcheck disable=SC2046
    {
        click $(button_at $ButtonAdd)
        click 15 15
        click $(button_at $ButtonEdit)
        click $(cell_at 7 7)
    }
    [[ -e "$work_file" ]] || fail "no work file while the program runs"
    if [[ "$mode" == close-window ]]; then
        "$wm_delete" "$wid" || fail "could not send WM_DELETE_WINDOW"
    elif [[ "$mode" == destroy-window ]]; then
        xdotool windowclose "$wid" || fail "xdotool could not destroy the window"
    elif [[ "$mode" == sigterm ]]; then
        kill -TERM "$vexilo_pid"
    else
        kill -HUP "$vexilo_pid"
    fi
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "a close request ($mode) in the editor ended with $exit_code, not 0"
    [[ ! -e "$work_file" ]] || fail "the work file is still there after the close request"
    [[ "$(ls "$ws/ICONS")" == RECOVER1.ico ]] || fail "icon directory holds: $(ls "$ws/ICONS")"
    # A blank leading record and the one blank icon.
    head -c 1800 /dev/zero | tr '\0' '\020' >"$work/expected.ico"
    cmp "$work/expected.ico" "$ws/ICONS/RECOVER1.ico" || fail "RECOVER1.ico does not hold the blank icon"
    grep -qx "vexilo: unsaved icons kept in ICONS/RECOVER1.ico" "$work/vexilo.err" ||
        fail "no line on standard error names the recovery file"
    ;;

fast-click)
    # shellcheck disable=SC2046
    move $(button_at $ButtonAdd)
    for n in 1 2 3; do
        xdotool click 1
        wait_idle
        [[ $(record_count) == "$n" ]] || fail "after $n quick clicks on Add blank the library has $(record_count) icons"
    done
    # shellcheck disable=SC2046
    click $(button_at $ButtonQuit)
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code"
    ;;

paging)
    # 600 icons in 17 patterns, so that neighbouring pages look different.
    for (( k = 0; k < 17; ++k )); do
        record=""
        for (( i = 0; i < 900; ++i )); do record+="\\0$(( (i + k) % 17 / 8 ))$(( (i + k) % 17 % 8 ))"; done
        printf '%b' "$record"
    done >"$work/cycle.bin"
    for (( i = 0; i < 36; ++i )); do cat "$work/cycle.bin"; done | head -c $(( 601 * 900 )) >"$ws/ICONS/BIG.ico"
    title_is() {
        local want="Vexilo - icons $1-$2 of 600" name=""
        for _ in $(seq 100); do
            name=$(xdotool getwindowname "$wid")
            [[ "$name" == "$want" ]] && { echo "title $want" >>"$script"; return 0; }
            sleep 0.01
        done
        fail "the window title is '$name', not '$want'"
    }
    notches() {
        local button=5 n=$1
        (( n < 0 )) && button=4 n=$(( -n ))
        for (( i = 0; i < n; ++i )); do xdotool click "$button"; done
        wait_idle
        echo "wheel $1" >>"$script"
    }
    key() { xdotool key "$1"; wait_idle; echo "key $2" >>"$script"; }
    # shellcheck disable=SC2046
    {
        step click $(button_at 0)             # Load/Merge
        step type BIG
        step enter
        title_is 1 273
        step drag 300 200                     # over the grid, no button held
        notches 2
        title_is 43 315
        key Next PgDn
        title_is 316 588
        key End End
        title_is 337 600
        notches -1
        title_is 316 588
        step click 35 5                       # icon 317
    }
    echo "snap replay.png" >>"$script"  # beneath the directory the replay runs in
    xdotool mousemove 0 0
    wait_idle
    import -window "$wid" "png:$work/window.png" || fail "import could not take a screenshot"
    # shellcheck disable=SC2046
    click $(button_at $ButtonQuit)
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code"

    mkdir -p "$work/replay/ICONS"
    cp "$ws/VEXILO.CFG" "$work/replay/"
    cp "$ws/ICONS/BIG.ico" "$work/replay/ICONS/"
    (cd "$work/replay" && "$replay" "$script" >"$work/replay.out" 2>&1) ||
        fail "vexilo-replay failed on $script: $(cat "$work/replay.out")"
    "$png_compare" "$work/window.png" "$work/replay/replay.png" || fail "the window differs from the replay snapshot"
    ;;

scaling)
    # The layout's rule (host/window_layout.h) in integers: the picture is
    # 4m by 3m at (pic_x, pic_y); window pixel n shows screen pixel
    # floor((n + 1/2 - origin) * 640 / width).
    layout() {
        local m=$(( $1 / 4 < $2 / 3 ? $1 / 4 : $2 / 3 ))
        pic_w=$(( 4 * m )) pic_h=$(( 3 * m ))
        pic_x=$(( ($1 - pic_w) / 2 )) pic_y=$(( ($2 - pic_h) / 2 ))
    }
    # The first window pixel that shows screen pixel $1 along an axis of
    # origin $2 and size $3 (640 or 480 screen pixels: $4).
    first_pixel() { echo $(( (2 * $4 * $2 + 2 * $1 * $3 - $4 + 2 * $4 - 1) / (2 * $4) )); }
    shot_matches() {
        "$png_compare" "$1" "$work/replay/replay.png" || fail "$2: the window differs from the sharply scaled snapshot"
    }
    xdotool windowsize "$wid" 1300 740
    for _ in $(seq 100); do
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        [[ "${WIDTH}x${HEIGHT}" == 1300x740 ]] && break
        sleep 0.02
    done
    [[ "${WIDTH}x${HEIGHT}" == 1300x740 ]] || fail "the window is ${WIDTH}x${HEIGHT}, not 1300x740"
    wait_idle
    layout 1300 740
    (( pic_w == 984 && pic_h == 738 )) || fail "layout ${pic_w}x${pic_h}"
    row15=$(( $(first_pixel 15 "$pic_y" "$pic_h" 480) + 1 ))
    # Screen column 30 is the last of icon 1's click square, 31 the first of icon 2's.
    last_of_1=$(( $(first_pixel 31 "$pic_x" "$pic_w" 640) - 1 ))
    first_of_2=$(first_pixel 31 "$pic_x" "$pic_w" 640)
    pixel_click() { xdotool mousemove --window "$wid" "$1" "$2"; wait_idle; xdotool mousedown 1; wait_idle 60; xdotool mouseup 1; wait_idle; }
    xdotool key a; wait_idle
    xdotool key a; wait_idle
    pixel_click "$last_of_1" "$row15"
    xdotool key d; wait_idle
    pixel_click "$first_of_2" "$row15"
    xdotool key u; wait_idle            # undelete icon 2 (live already): nothing changes
    xdotool key d; wait_idle
    deleted_flags=$(od -An -tu1 -j900 -N1 "$work_file")$(od -An -tu1 -j1801 -N1 "$work_file")
    [[ "$(echo $deleted_flags)" == "1 1" ]] || fail "clicks at window pixels $last_of_1 and $first_of_2 deleted: $deleted_flags"
    # The snapshot beneath the directory the replay runs in.
    printf 'key a\nkey a\nclick 30 15\nkey d\nclick 31 15\nkey u\nkey d\nmove 600 300\nsnap replay.png\n' >"$script"
    mkdir -p "$work/replay/ICONS"
    cp "$ws/VEXILO.CFG" "$work/replay/"
    (cd "$work/replay" && "$replay" "$script" >"$work/replay.out" 2>&1) || fail "vexilo-replay failed on $script"

    # The pointer out of the window: the cursor is not in the screenshot.
    xdotool mousemove 0 0; wait_idle
    import -window "$wid" "png:$work/window.png" || fail "import could not take a screenshot"
    shot_matches "$work/window.png" "at 1300x740"

    xdotool mousemove --window "$wid" 600 300; wait_idle
    xdotool key alt+Return; wait_idle; sleep 0.3; wait_idle
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [[ "$X,$Y ${WIDTH}x${HEIGHT}" == "0,0 1920x$screen_h" ]] || fail "Alt+Enter: the window is at $X,$Y, ${WIDTH}x${HEIGHT}"
    import -window "$wid" "png:$work/full.png" || fail "import could not take a screenshot"
    shot_matches "$work/full.png" "full screen"
    xdotool key alt+Return; wait_idle; sleep 0.3; wait_idle
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [[ "${WIDTH}x${HEIGHT}" == 1300x740 ]] || fail "the second Alt+Enter left the window ${WIDTH}x${HEIGHT}"
    xdotool key q
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code"
    ;;

quick-clicks)
    [[ $(nproc) -ge 1 ]] || fail "no CPU count"
    start_load
    # shellcheck disable=SC2046
    xdotool mousemove --window "$wid" $(to_window $(button_at $ButtonAdd))
    for _ in $(seq 20); do xdotool mousedown 1 mouseup 1; done
    [[ $(wait_count 20) == 20 ]] || fail "20 taps on Add blank under load gave $(record_count) icons"
    # shellcheck disable=SC2046
    {
        click 15 15
        click $(button_at $ButtonEdit)
        for x in $(seq 1 20); do
            xdotool mousemove --window "$wid" $(to_window $(cell_at "$x" 5)) mousedown 1 mouseup 1
        done
        wait_idle
        # Two taps on Flip V within 100 ms: two flips; the undo of the
        # second leaves the picture flipped once.
        xdotool mousemove --window "$wid" $(to_window 405 101) mousedown 1 mouseup 1 sleep 0.05 mousedown 1 mouseup 1
        wait_idle
        xdotool key ctrl+z
        wait_idle
        # A tap on a cell, then one on Save within 100 ms.
        xdotool mousemove --window "$wid" $(to_window $(cell_at 3 9)) mousedown 1 mouseup 1 sleep 0.1 \
                mousemove --window "$wid" $(to_window 405 71) mousedown 1 mouseup 1
    }
    sleep 1
    wait_idle
    stop_load
    want=(3,9)
    for x in $(seq 1 20); do want+=("$(( 31 - x )),5"); done
    got=$(painted_cells 1)
    [[ "$got" == "$(sorted_cells "${want[@]}")" ]] ||
        fail "icon 1 holds the cells $(echo $got), not $(sorted_cells "${want[@]}" | tr '\n' ' ')"
    [[ $(record_count) == 20 ]] || fail "the library holds $(record_count) icons, not 20"
    # Saved and left: the main screen takes keys again.
    xdotool key q
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code"
    ;;

second-start)
    [[ -e "$work_file" ]] || fail "the first start has no work file in the per-user workspace"
    # The box's window, by its title (a top-level window of the root).
    box_of() {
        local id=""
        for _ in $(seq 200); do
            id=$(xwininfo -root -children 2>/dev/null | awk -v t="\"$1\":" '$2 == t || index($0, t) { print $1; exit }')
            [[ -n "$id" ]] && { echo "$id"; return 0; }
            kill -0 "$2" 2>/dev/null || return 1
            sleep 0.05
        done
        return 1
    }
    second_start() {
        "$vexilo" --desktop >"$work/second.out" 2>"$work/second.err" &
        second_pid=$!
        box=$(box_of "$1" "$second_pid") ||
            fail "no box titled '$1' (fonts for it: xfonts-base); the second start said: $(cat "$work/second.out" "$work/second.err")"
        kill -0 "$second_pid" 2>/dev/null || fail "the second start did not wait for its box to be closed"
        "$wm_delete" "$box" || fail "could not close the box"
        second_code=0
        wait "$second_pid" || second_code=$?
    }
    second_start "Vexilo is already open"
    [[ $second_code == 11 ]] || fail "the second start ended with $second_code, not 11"
    grep -q "^Runtime error 11 at lock of TempSprt.A#\\\$: in use by another Vexilo in this directory" "$work/second.out" ||
        fail "the second start's console: $(cat "$work/second.out")"
    grep -qx "vexilo: Vexilo is already open in $(realpath "$XDG_DATA_HOME/vexilo")" "$work/second.err" ||
        fail "the second start's standard error: $(cat "$work/second.err")"

    # A workspace that cannot be made: its parent is a file.
    ( export XDG_DATA_HOME="$work/home/not-a-directory"; : >"$XDG_DATA_HOME"; second_start "Vexilo could not start"
      [[ $second_code == 73 ]] || fail "a start without a workspace ended with $second_code, not 73" )

    # With a window manager: the running window is asked to the front.
    ewmh=$(realpath "$7")
    "$ewmh" "$wid" >"$work/ewmh.out" 2>&1 &
    ewmh_pid=$!
    for _ in $(seq 100); do grep -q '^ready$' "$work/ewmh.out" && break; sleep 0.05; done
    grep -q '^ready$' "$work/ewmh.out" || fail "the stand-in window manager did not start: $(cat "$work/ewmh.out")"
    second_code=0
    timeout 20 "$vexilo" --desktop >"$work/second.out" 2>"$work/second.err" || second_code=$?
    ewmh_code=0
    wait "$ewmh_pid" || ewmh_code=$?
    [[ $second_code == 11 ]] || fail "with a window manager the second start ended with $second_code, not 11"
    [[ $ewmh_code == 0 && "$(tail -n1 "$work/ewmh.out")" == "$((wid))" ]] ||
        fail "no request to raise window $wid came: $(cat "$work/ewmh.out")"
    grep -qx "vexilo: Vexilo is already open in $(realpath "$XDG_DATA_HOME/vexilo"): its window was brought to the front" \
        "$work/second.err" || fail "the second start's standard error: $(cat "$work/second.err")"

    kill -0 "$vexilo_pid" 2>/dev/null || fail "the first Vexilo ended"
    xdotool mousemove --window "$wid" 600 300; wait_idle
    xdotool key q
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "the first Vexilo's Quit ended with $exit_code"
    ;;

strokes)
    cases=()
    while read -r line; do
        [[ -z "$line" || "$line" == \#* ]] || cases+=("$line")
    done <"$(dirname "$0")/../host/stroke_cases.txt"
    (( ${#cases[@]} == 8 )) || fail "stroke_cases.txt holds ${#cases[@]} cases, not 8"
    n=0
    # shellcheck disable=SC2046
    for c in "${cases[@]}"; do
        read -r fx fy tx ty _ cells <<<"$c"
        n=$(( n + 1 ))
        click $(button_at $ButtonAdd)
        click $(button_at $ButtonEdit)
        move "$fx" "$fy"
        xdotool mousedown 1
        wait_idle 60
        xdotool mousemove --window "$wid" $(to_window "$tx" "$ty")
        wait_idle 60
        xdotool mouseup 1
        wait_idle
        click 405 71
        # shellcheck disable=SC2086
        [[ "$(painted_cells "$n")" == "$(sorted_cells $cells)" ]] ||
            fail "the drag to $tx,$ty painted $(painted_cells "$n" | tr '\n' ' '), not $cells"
    done

    # Wider than the picture: bars beside it.
    xdotool windowsize "$wid" 1366 768
    wait_idle
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    win_w=$WIDTH win_h=$HEIGHT
    # The layout's rule (host/window_layout.h): the picture is 4m by 3m,
    # centred; the window pixel at the middle of screen pixel (x, y).
    m=$(( win_w / 4 < win_h / 3 ? win_w / 4 : win_h / 3 ))
    pic_w=$(( 4 * m )) pic_h=$(( 3 * m ))
    pic_x=$(( (win_w - pic_w) / 2 )) pic_y=$(( (win_h - pic_h) / 2 ))
    to_window() { echo "$(( pic_x + (2 * $1 + 1) * pic_w / 1280 )) $(( pic_y + (2 * $2 + 1) * pic_h / 960 ))"; }
    (( pic_x >= 10 )) || fail "the window ${win_w}x${win_h} shows no bar beside the picture"
    # Presses down the whole left bar, at every height: a press clamped to
    # the picture's edge would open Load at the menu's height. Then "a" must
    # reach the main screen, not a file-name prompt.
    for (( y = 2; y < win_h; y += 6 )); do
        xdotool mousemove --window "$wid" 3 "$y" mousedown 1 mouseup 1
    done
    wait_idle
    xdotool key a
    [[ $(wait_count 9) == 9 ]] || fail "after presses in the bar, a gave $(record_count) icons, not 9 (a prompt opened?)"
    # A stroke from cell (20, 15) out into the bar keeps painting at the edge.
    # shellcheck disable=SC2046
    {
        click $(button_at $ButtonEdit)
        move $(cell_at 20 15)
        xdotool mousedown 1
        wait_idle 60
        read -r _ row <<<"$(to_window $(cell_at 20 15))"
        xdotool mousemove --window "$wid" 3 "$row"
        wait_idle 60
        xdotool mouseup 1
        wait_idle
        click 405 71
    }
    want=()
    for x in $(seq 1 20); do want+=("$x,15"); done
    [[ "$(painted_cells 9)" == "$(sorted_cells "${want[@]}")" ]] ||
        fail "the stroke out of the picture painted $(painted_cells 9 | tr '\n' ' ')"
    xdotool key q
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code"
    ;;

altgr)
    # shellcheck disable=SC2046
    move 300 200
    # AltGr + q, ß, +, 7, 0, 8, 9, < on a German keyboard.
    for k in q ssharp plus 7 0 8 9 less; do
        xdotool keydown ISO_Level3_Shift key "$k" keyup ISO_Level3_Shift
        wait_idle
    done
    # Dead keys: acute then e, circumflex then a, grave then space.
    xdotool key dead_acute e dead_circumflex a dead_grave space
    wait_idle
    xdotool key q
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "Quit ended with $exit_code"
    typed=$(grep '^key ' "$work/session.rec" | grep -v '^key q$' | tr '\n' '|')
    want='key @|key \|key ~|key {|key }|key [|key ]|key ||key code 130|key code 131|key `|'
    [[ "$typed" == "$want" ]] || fail "the keys reached the program as $typed, not $want"
    ;;

short-read)
    # 300 icons: the grid reads the first 273 into memory, so the view moved
    # down must read the work file again.
    head -c $(( 301 * 900 )) /dev/zero >"$ws/ICONS/BIG.ico"
    # shellcheck disable=SC2046
    click $(button_at 0)
    xdotool type --delay 20 BIG
    wait_idle
    xdotool key Return
    wait_idle
    (( $(record_count) == 300 )) || fail "the work file holds $(record_count) records, not 300"
    # Someone else empties the work file while the program waits.
    truncate -s 0 "$work_file"
    xdotool key Next
    wait_exit
    [[ "$exit_code" == 100 ]] || fail "a short read ended with $exit_code, not 100"
    report=$(tr -d '\r' <"$work/vexilo.out" | tail -n 1)
    [[ "$report" == "Runtime error 100 at read of TempSprt.A#\$: fewer bytes than one record" ]] ||
        fail "the report is '$report'"
    [[ -e "$work_file" ]] || fail "the work file was not left on disk"
    ;;

launcher)
    data="$XDG_DATA_HOME/vexilo"
    [[ "$(cat "$data/VEXILO.CFG")" == $'PATH=ICONS\r' ]] || fail "the workspace's VEXILO.CFG: $(od -c "$data/VEXILO.CFG")"
    for f in "$prefix/share/vexilo/demo"/*.ico; do
        cmp "$f" "$data/ICONS/$(basename "$f")" || fail "demo file $(basename "$f") not copied into the workspace"
    done
    [[ -e "$work_file" ]] || fail "no work file in the workspace while the program runs"
    [[ ! -e "$ws/TempSprt.A#\$" ]] || fail "the program ran in the home directory"

    # Its first size: the largest whole scale that fits the 1920x${screen_h} screen.
    [[ "${win_w}x${win_h}" == 1280x960 ]] || fail "first window size ${win_w}x${win_h}, not 1280x960"
    # Its own icon, the installed picture's size.
    icon_size=$(xprop -id "$wid" -notype 32c _NET_WM_ICON | awk -F' = ' '{split($2, v, ", "); print v[1] "x" v[2]}')
    [[ "$icon_size" == 64x64 ]] || fail "window icon: $(xprop -id "$wid" _NET_WM_ICON | head -c 200)"
    installed_icon="$prefix/share/icons/hicolor/64x64/apps/vexilo.png"
    [[ "$(identify -format %wx%h "$installed_icon")" == 64x64 ]] || fail "the installed icon is not 64x64"

    # Shrunk by another client (no window manager holds its minimum): back to 640x480.
    xdotool windowsize "$wid" 500 300
    wait_idle
    sleep 0.2
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    (( WIDTH >= 640 && HEIGHT >= 480 )) || fail "the window stayed at ${WIDTH}x${HEIGHT}"
    xdotool windowsize "$wid" 1280 960
    wait_idle
    sleep 0.2
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    win_w=$WIDTH win_h=$HEIGHT
    scale=$(( win_w / 640 < win_h / 480 ? win_w / 640 : win_h / 480 ))
    off_x=$(( (win_w - 640 * scale) / 2 )) off_y=$(( (win_h - 480 * scale) / 2 ))

    # A file that cannot be loaded beeps: at most one line on standard error.
    # shellcheck disable=SC2046
    move $(button_at 0)
    xdotool key l
    wait_idle
    xdotool type --delay 20 NOPE
    xdotool key Return
    wait_idle
    sleep 0.3
    ! grep -qi alsa "$work/vexilo.err" || fail "ALSA's messages reached standard error"
    grep -qx "vexilo: Load: ICONS/NOPE.ico: No such file or directory — nothing was loaded" "$work/vexilo.err" ||
        fail "no line on standard error says why nothing was loaded"
    # The sound device's line, if any, and the Load's: nothing else.
    (( $(wc -l <"$work/vexilo.err") <= 2 )) || fail "more than two lines on standard error"

    "$wm_delete" "$wid" || fail "could not send WM_DELETE_WINDOW"
    wait_exit
    [[ "$exit_code" == 0 ]] || fail "closing the window ended with $exit_code"
    [[ ! -e "$work_file" ]] || fail "the work file is still there after closing"
    ;;

*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
echo "PASS: $mode"
