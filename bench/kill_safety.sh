#!/usr/bin/env bash
# Kills vexilo-replay at random moments of a 100-file Save and of a
# 6 000-icon recovery, starts it again, and checks that nothing was lost or
# torn; then hard-linked work files and two instances in one directory.
# Prints runs and failures per attack. Usage: bench/kill_safety.sh BUILD [RUNS]
set -uo pipefail
build=${1:?usage: kill_safety.sh BUILD [RUNS]}
runs=${2:-200}
replay=$(cd "$build" && pwd)/apps/vexilo-replay
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-kill-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
icons=5999  # a series of 100 files
python3 - "$scratch" "$icons" <<'PY'
import sys
d, n = sys.argv[1], int(sys.argv[2])
recs = b''.join(bytes([i % 16]) * 900 for i in range(n))
open(d + '/big.ico', 'wb').write(b'\x10' * 900 + recs)
open(d + '/work', 'wb').write(b''.join(bytes([i % 16]) * 900 + b'\0' for i in range(n)))
open(d + '/recovered', 'wb').write(b'\x10' * 900 + recs)
PY
fresh() {
    rm -rf "$scratch/ws" && mkdir -p "$scratch/ws/ICONS" && printf 'PATH=ICONS\r\n' >"$scratch/ws/VEXILO.CFG"
}
# Starts the script, kills it after a random 0-400 ms.
killed() {
    (cd "$scratch/ws" && exec "$replay" "$1" >/dev/null 2>&1) &
    local pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
quit() { (cd "$scratch/ws" && printf 'key q\n' >q.replay && "$replay" q.replay >/dev/null 2>"$scratch/err") }

save_fail=0
printf 'key l\nkey BIG\nkey Enter\nkey s\nkey OUT\nkey Enter\nhold 100000\n' >"$scratch/save.replay"
for ((r = 0; r < runs; r++)); do
    fresh
    cp "$scratch/big.ico" "$scratch/ws/ICONS/BIG.ico"
    killed "$scratch/save.replay"
    quit || { save_fail=$((save_fail + 1)); echo "run $r: the next start failed: $(cat "$scratch/err")"; continue; }
    # Each file of the series is absent or whole (a kill between the renames
    # leaves the first ones new and the rest as they were, never a torn
    # one); a recovery holds the icons loaded so far, whole.
    problem=$(python3 - "$scratch" <<'PY'
import os, sys
d = sys.argv[1]
big = open(d + '/big.ico', 'rb').read()[900:]
for name in sorted(os.listdir(d + '/ws/ICONS')):
    data = open(d + '/ws/ICONS/' + name, 'rb').read()
    if name.startswith('OU'):
        k = int(name[2:-4])
        first = 0 if k == 1 else 59 + 60 * (k - 2)
        count = 59 if k == 1 else 60
        if data[900:] != big[first * 900:(first + count) * 900]:
            print(name, 'torn or wrong,', len(data), 'bytes')
    elif name.startswith('RECOVER'):
        if len(data) % 900 or data[:900] != b'\x10' * 900 or data[900:] != big[:len(data) - 900]:
            print(name, 'holds other icons,', len(data), 'bytes')
PY
)
    [[ -z $problem ]] || { save_fail=$((save_fail + 1)); echo "run $r: $problem"; }
    ls -a "$scratch/ws" "$scratch/ws/ICONS" | grep -q '^\.vexilo-' && { save_fail=$((save_fail + 1)); echo "run $r: a temporary file left"; }
done
echo "killed mid-Save: $runs runs, $save_fail failures"

rec_fail=0
for ((r = 0; r < runs; r++)); do
    fresh
    cp "$scratch/work" "$scratch/ws/TempSprt.A#\$"
    printf 'hold 100000\n' >"$scratch/hold.replay"
    killed "$scratch/hold.replay"
    quit || { rec_fail=$((rec_fail + 1)); continue; }
    # At least one whole recovery, none torn, no work file, no temp file.
    found=0
    for f in "$scratch"/ws/ICONS/RECOVER*.ico; do
        [[ -e $f ]] || continue
        cmp -s "$f" "$scratch/recovered" && found=$((found + 1)) || rec_fail=$((rec_fail + 1))
    done
    ((found >= 1)) || rec_fail=$((rec_fail + 1))
    [[ -e "$scratch/ws/TempSprt.A#\$" ]] && rec_fail=$((rec_fail + 1))
    ls -a "$scratch/ws" "$scratch/ws/ICONS" | grep -q '^\.vexilo-' && rec_fail=$((rec_fail + 1))
done
echo "killed mid-recovery: $runs runs, $rec_fail failures"

link_fail=0
for ((r = 0; r < 20; r++)); do
    fresh
    cp "$scratch/big.ico" "$scratch/ws/ICONS/DESKTOP.ico"
    ln "$scratch/ws/ICONS/DESKTOP.ico" "$scratch/ws/TempSprt.A#\$"
    quit || link_fail=$((link_fail + 1))
    cmp -s "$scratch/ws/ICONS/DESKTOP.ico" "$scratch/big.ico" || link_fail=$((link_fail + 1))
done
echo "hard-linked work file: 20 runs, $link_fail failures"

two_fail=0
# A first run long enough to be met: thirty thousand Adds, then Quit.
{ for ((i = 0; i < 30000; i++)); do echo "key a"; done; echo "key q"; } >"$scratch/first.replay"
for ((r = 0; r < 20; r++)); do
    fresh
    (cd "$scratch/ws" && exec "$replay" "$scratch/first.replay" >/dev/null 2>&1) &
    pid=$!
    for ((i = 0; i < 2000; i++)); do [[ -e "$scratch/ws/TempSprt.A#\$" ]] && break; sleep 0.001; done
    second=0
    (cd "$scratch/ws" && printf 'key a\nkey q\n' >s.replay && "$replay" s.replay >"$scratch/out2" 2>&1) || second=$?
    grep -q 'Runtime error 11 at lock' "$scratch/out2" || two_fail=$((two_fail + 1))
    wait "$pid" || two_fail=$((two_fail + 1))
    [[ -e "$scratch/ws/TempSprt.A#\$" ]] && two_fail=$((two_fail + 1))
    ((second == 11)) || two_fail=$((two_fail + 1))
done
echo "two instances in one directory: 20 runs, $two_fail failures"
((save_fail + rec_fail + link_fail + two_fail == 0))
