#!/usr/bin/env python3
"""Planted faults: each fault of a list is planted alone in a copy of the
tree, the copy is built and the whole test suite run, and the fault taken
out again. A fault the suite fails on is caught; one it passes survived.

    tools/faults/plant_faults.py [--list FILE] [--only ID,...] [--jobs N] [--check]

The copy is HEAD's files (with the uncommitted changes of the tree applied)
in a temporary directory, built in a build directory of its own, so the
tree itself is never touched. A failing test is run again: a failure that
does not repeat does not count, and the whole suite decides. --check only
verifies that every fault's text occurs exactly once in its file. The list
format is in faults.txt.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))


def read_faults(path):
    faults, current = [], None
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if line.startswith("== "):
            m = re.match(r"== (\S+) (\S+): (.*)", line)
            if not m:
                sys.exit(f"{path}:{number}: bad heading")
            current = {"id": m[1], "module": m[2], "what": m[3], "line": number, "equivalent": None}
            faults.append(current)
        elif current and line.startswith("file: "):
            current["file"] = line[6:]
        elif current and line.startswith("from: "):
            current["from"] = line[6:].replace("⏎", "\n")
        elif current and line.startswith("to: "):
            current["to"] = line[4:].replace("⏎", "\n")
        elif current and line.startswith("equivalent: "):
            current["equivalent"] = line[12:]
    for f in faults:
        for key in ("file", "from", "to"):
            if key not in f:
                sys.exit(f"{path}:{f['line']}: fault {f['id']} has no {key}")
    return faults


def check(faults, tree):
    bad = 0
    for f in faults:
        text = open(os.path.join(tree, f["file"]), encoding="utf-8").read()
        n = text.count(f["from"])
        if n != 1:
            print(f"{f['id']}: the text occurs {n} times in {f['file']}")
            bad += 1
    return bad


def run(cmd, cwd, log, timeout):
    with open(log, "a") as out:
        out.write("$ " + " ".join(cmd) + "\n")
        out.flush()
        try:
            return subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            out.write("timed out\n")
            return -1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", default=os.path.join(HERE, "faults.txt"))
    ap.add_argument("--only", default="")
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--keep", action="store_true", help="keep the copy and its logs")
    args = ap.parse_args()
    faults = read_faults(args.list)
    if args.only:
        wanted = set(args.only.split(","))
        faults = [f for f in faults if f["id"] in wanted]
    if check(faults, TOP):
        return 2
    if args.check:
        print(f"{len(faults)} faults, each text found once")
        return 0

    work = tempfile.mkdtemp(prefix="vexilo-faults-")
    # Tests run as root drop to another user for some cases: that user must
    # reach the programs built here.
    os.chmod(work, 0o755)
    copy, build, logs = os.path.join(work, "tree"), os.path.join(work, "build"), os.path.join(work, "logs")
    os.makedirs(logs)
    os.makedirs(copy)
    archive = subprocess.run(["git", "-C", TOP, "archive", "HEAD"], check=True, capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", copy], input=archive, check=True)
    diff = subprocess.run(["git", "-C", TOP, "diff", "HEAD", "--binary"], check=True, capture_output=True).stdout
    if diff:
        subprocess.run(["git", "apply"], cwd=copy, input=diff, check=True)
    results = []
    try:
        base_log = os.path.join(logs, "baseline.log")
        if run(["cmake", "-S", copy, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                "-DVEXILO_WERROR=ON", "-DVEXILO_BENCH=OFF", "-DVEXILO_FUZZ=OFF"], copy, base_log, 600) != 0 or \
           run(["cmake", "--build", build, "-j", str(args.jobs)], copy, base_log, 1800) != 0 or \
           run(["ctest", "--test-dir", build, "-j", str(args.jobs)], copy, base_log, 1800) != 0:
            print("the tree itself does not build or pass its tests; the end of its log:")
            print("".join(open(base_log).readlines()[-40:]))
            return 2
        for f in faults:
            path = os.path.join(copy, f["file"])
            original = open(path, encoding="utf-8").read()
            log = os.path.join(logs, f["id"] + ".log")
            start = time.time()
            try:
                open(path, "w", encoding="utf-8").write(original.replace(f["from"], f["to"], 1))
                if run(["cmake", "--build", build, "-j", str(args.jobs)], copy, log, 1800) != 0:
                    outcome = "does not build"
                elif run(["ctest", "--test-dir", build, "-j", str(args.jobs), "--stop-on-failure"], copy, log,
                         1800) == 0:
                    outcome = "survived"
                elif run(["ctest", "--test-dir", build, "--rerun-failed", "--output-on-failure"], copy, log,
                         1800) != 0:
                    outcome = "caught"
                else:
                    # A failure that does not come again was another job's
                    # doing (an X server taken, a busy machine): the whole
                    # suite decides.
                    whole = run(["ctest", "--test-dir", build, "-j", str(args.jobs)], copy, log, 1800)
                    outcome = "caught" if whole != 0 else "survived"
            finally:
                open(path, "w", encoding="utf-8").write(original)
            results.append((f, outcome))
            print(f"{f['id']:5} {f['module']:8} {outcome:15} {time.time() - start:5.0f} s  {f['what']}", flush=True)
        # The build left as the tree is.
        run(["cmake", "--build", build, "-j", str(args.jobs)], copy, os.path.join(logs, "restore.log"), 1800)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"kept {work}")

    caught = sum(1 for _, o in results if o == "caught")
    unbuilt = [f["id"] for f, o in results if o == "does not build"]
    survived = [f for f, o in results if o == "survived"]
    equivalent = [f for f in survived if f["equivalent"]]
    real = len(results) - len(unbuilt) - len(equivalent)
    print(f"\n{len(results)} faults: {caught} caught, {len(survived)} survived "
          f"({len(equivalent)} of them marked equivalent), {len(unbuilt)} did not build")
    if real:
        print(f"caught {caught} of {real} non-equivalent faults: {100.0 * caught / real:.1f} %")
    for f in survived:
        print(f"  survived {f['id']} ({f['file']}): {f['what']}" +
              (f" [equivalent: {f['equivalent']}]" if f["equivalent"] else ""))
    for i in unbuilt:
        print(f"  did not build: {i}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
