#!/usr/bin/env bash
# Start-up of the whole process against the bare SDL2 program, in the same
# run: bench/startup_whole_process.sh BUILD_DIR [RUNS]
# On a private Xvfb, RUNS times each (default 30, in the order ABBA so that
# a busy moment of the machine falls on both alike), map-probe starts
# bench/sdl-floor and apps/vexilo (in a copy of the demo workspace) and times
# the fork to the first mapped window and to its first painted pixel; the
# medians and their ratios are printed. Then the first beep, right after the
# window appears (Load of a name that does not exist), through SDL's disk
# audio driver: its length must be the whole 200 ms.
# Needs Xvfb, xdotool and python3 (scripts/install-deps --test).
set -euo pipefail
build=$(realpath "${1:?usage: startup_whole_process.sh BUILD_DIR [RUNS]}")
runs=${2:-30}
vexilo="$build/apps/vexilo" floor="$build/bench/sdl-floor" probe="$build/bench/map-probe"
for f in "$vexilo" "$floor" "$probe"; do [[ -x "$f" ]] || { echo "missing $f (build the bench targets)"; exit 1; }; done
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexilo-startup-XXXXXX")
# shellcheck source=bench/private_x.sh
source "$root/bench/private_x.sh"
cleanup() {
    stop_private_x
    rm -rf "$work"
}
trap cleanup EXIT

start_private_x 1920x1080
cp -r "$root/demo" "$work/ws"
cd "$work/ws"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/floor" ; : >"$work/vexilo"
one() {
    if [[ $1 == floor ]]; then "$probe" "$floor" >>"$work/floor"; else "$probe" "$vexilo" >>"$work/vexilo" 2>/dev/null; fi
}
for (( i = 0; i < runs; ++i )); do
    if (( i % 2 )); then one vexilo; one floor; else one floor; one vexilo; fi
done
fmap=$(awk '{print $1}' "$work/floor" | median) fpaint=$(awk '{print $2}' "$work/floor" | median)
vmap=$(awk '{print $1}' "$work/vexilo" | median) vpaint=$(awk '{print $2}' "$work/vexilo" | median)
printf 'start-up, medians of %d runs each (ms from fork)\n' "$runs"
printf '  %-22s %8s %8s\n' "" "mapped" "painted"
printf '  %-22s %8.1f %8.1f\n' "bare SDL2 (sdl-floor)" "$fmap" "$fpaint" "vexilo" "$vmap" "$vpaint"
printf '  %-22s %8.2f %8.2f   (goal for the map: at most 1.10)\n' "ratio" \
    "$(awk -v a="$vmap" -v b="$fmap" 'BEGIN { print a / b }')" \
    "$(awk -v a="$vpaint" -v b="$fpaint" 'BEGIN { print a / b }')"

# The first beep, as soon as the window shows: the sound device is opened
# beside the start, and a beep that comes first waits for it, whole.
raw="$work/beep.raw"
rm -f "$work/ws/TempSprt.A#\$"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" "$vexilo" >/dev/null 2>"$work/beep.err" &
pid=$!
wid=$(vexilo_window 400 0.01)
[[ -n "$wid" ]] || { echo "no window for the beep"; kill -TERM "$pid"; exit 1; }
xdotool mousemove --window "$wid" 600 300 key l key Return
sleep 1.2
kill -TERM "$pid"
wait "$pid" || true
python3 - "$raw" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
rate = 44100
sounding = [i for i, s in enumerate(samples) if s != 0]
if not sounding:
    print("first beep: no sound written")
    sys.exit(1)
first, last = sounding[0], sounding[-1]
print("first beep: %.1f ms of tone (the beep's is 200 ms), starting %.1f ms after the device opened" %
      ((last - first + 1) * 1000.0 / rate, first * 1000.0 / rate))
PY
