#!/bin/sh
# Runs each replay script with two builds of vexilo-replay, each in a fresh
# copy of demo/, and compares everything they leave behind (snapshots, icon
# files, the work file's absence), their output and their exit status.
# A refactor that must not change the program passes with no difference.
#   tools/replay_compare/compare.sh OLD_REPLAY NEW_REPLAY [SCRIPT...]
# Without scripts: docs/*.replay and tools/replay_compare/*.replay.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
if [ $# -eq 0 ]; then
    set -- "$top"/docs/*.replay "$here"/*.replay
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0
for script in "$@"; do
    script=$(realpath "$script")
    name=$(basename "$script")
    for side in old new; do
        rm -rf "$work/$side"
        cp -r "$top/demo" "$work/$side"
        bin=$old
        [ "$side" = new ] && bin=$new
        status=0
        (cd "$work/$side" && "$bin" "$script" >stdout 2>stderr) || status=$?
        echo "$status" >"$work/$side/status"
    done
    if diff -r "$work/old" "$work/new" >/dev/null; then
        echo "same: $name ($(find "$work/new" -type f | wc -l) files)"
    else
        echo "DIFFERENT: $name"
        diff -rq "$work/old" "$work/new" || true
        differ=1
    fi
done
exit $differ
