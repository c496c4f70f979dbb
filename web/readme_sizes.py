#!/usr/bin/env python3
"""The gzip-compressed sizes of the page's vexilo.js and vexilo.wasm, as the
README states them ("`vexilo.js` is 32 KB and `vexilo.wasm` 56 KB"), against
those of a built site: --check fails when either differs from the measured
size by more than 1 KB (the README's figure is rounded); --write puts the
measured sizes in.

usage: readme_sizes.py --check|--write SITE_DIR README"""

import re
import subprocess
import sys

PATTERN = re.compile(r"`vexilo\.js` is (\d+) KB and `vexilo\.wasm` (\d+) KB")


def compressed_kb(path):
    data = subprocess.run(["gzip", "-9c", path], capture_output=True, check=True).stdout
    return len(data) / 1024


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("--check", "--write"):
        raise SystemExit(__doc__)
    mode, site, readme = sys.argv[1:]
    text = open(readme).read()
    found = PATTERN.search(text)
    if not found:
        raise SystemExit(f"{readme} does not state the page's sizes as: {PATTERN.pattern}")
    measured = [compressed_kb(f"{site}/vexilo.js"), compressed_kb(f"{site}/vexilo.wasm")]
    if mode == "--write":
        js, wasm = (round(m) for m in measured)
        open(readme, "w").write(text[:found.start()] + f"`vexilo.js` is {js} KB and `vexilo.wasm` {wasm} KB"
                                + text[found.end():])
        print(f"README: vexilo.js {js} KB, vexilo.wasm {wasm} KB")
        return
    stated = [int(found.group(1)), int(found.group(2))]
    wrong = [f"{name} is {m:.1f} KB compressed, the README says {s} KB"
             for name, s, m in zip(("vexilo.js", "vexilo.wasm"), stated, measured) if abs(s - m) > 1]
    if wrong:
        raise SystemExit("; ".join(wrong) + " (scripts/web --readme writes them)")
    print(f"README sizes: vexilo.js {stated[0]} KB (measured {measured[0]:.1f}), "
          f"vexilo.wasm {stated[1]} KB (measured {measured[1]:.1f})")


if __name__ == "__main__":
    main()
