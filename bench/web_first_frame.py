#!/usr/bin/python3
"""The web page's start against a page with a blank canvas, in the same run of
headless chromium, alternately: the time from the start of navigation to the
first frame drawn on a canvas that is shown (performance.now() when the
first putImageData or drawImage onto a canvas in the document, displayed,
has returned), the median of RUNS reloads each. Each is a returning visit,
the common case: after a first visit and a few reloads, the page's service
worker installed and in control (its files from its cache) and its
workspace stored; the blank page has no worker and comes from its server
(a reload revalidates it). Both are served by the same local server, one
instance each, in one browser with the same flags. With a second site (an
older build), it runs the same way, so that before and after compare.
Also the storage's cost: how long a change stays unshown because it is being
stored (one Add, and a Load of 10 000 icons), from the page's own figures;
and a full redraw of the grid, key to screen (to compare builds). A third
page, "stored, blank", opens and reads an IndexedDB database of the
workspace's form and size before it puts its blank frame: the least that a
page which shows only what it has stored must wait for.

usage: bench/web_first_frame.py [--runs N] SITE_DIR [OLD_SITE_DIR]
Prints one line per page and the ratio to the blank page; the goal is 2.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import browser_test as bt  # noqa: E402  (the DevTools client and the local server)

BLANK = """<!doctype html><meta charset="utf-8"><title>blank</title>
<canvas id="c" width="640" height="480"></canvas>
<script>const g = document.getElementById('c').getContext('2d');
g.putImageData(new ImageData(new Uint8ClampedArray(640 * 480 * 4).fill(255), 640, 480), 0, 0);</script>
"""

# The least a page with a stored workspace does before its first frame:
# IndexedDB opened and read (a database of the workspace's form and about the
# demo workspace's size, written on the first visit), then the frame put.
STORED = """<!doctype html><meta charset="utf-8"><title>stored</title>
<canvas id="c" width="640" height="480"></canvas>
<script>const done = r => new Promise(resolve => { r.onsuccess = () => resolve(r.result); });
const open = indexedDB.open('reference', 1);
open.onupgradeneeded = () => ['files', 'chunks', 'meta'].forEach(s => open.result.createObjectStore(s));
done(open).then(db => {
  const tx = db.transaction(['files', 'chunks', 'meta'], 'readonly');
  const files = tx.objectStore('files'), chunks = tx.objectStore('chunks');
  return Promise.all([done(files.getAllKeys()), done(files.getAll()), done(chunks.getAllKeys()), done(chunks.getAll()),
                      done(tx.objectStore('meta').get('generation'))]).then(all => {
    const g = document.getElementById('c').getContext('2d');
    g.putImageData(new ImageData(new Uint8ClampedArray(640 * 480 * 4).fill(255), 640, 480), 0, 0);
    if (all[0].length > 0) return;
    const w = db.transaction(['files', 'chunks', 'meta'], 'readwrite');
    for (let i = 0; i < 8; ++i) {
      w.objectStore('files').put({ kind: 'file', mode: 33206, mtime: 0, size: 12500 }, '/workspace/F' + i);
      w.objectStore('chunks').put(new Uint8Array(12500), ['/workspace/F' + i, 0]);
    }
    w.objectStore('meta').put(1, 'generation');
  });
});</script>
"""

# Records when the first frame is on a canvas that is shown, before the page's
# scripts run: a draw onto a canvas out of the document or not displayed
# (a page's offscreen copy, a hidden canvas) is not yet the frame drawn.
FIRST_FRAME_HOOK = """(() => { const proto = CanvasRenderingContext2D.prototype;
for (const name of ['putImageData', 'drawImage']) {
  const draw = proto[name];
  proto[name] = function () {
    const result = draw.apply(this, arguments);
    if (window.firstFrameMs === undefined) {
      const now = performance.now();
      if (this.canvas.isConnected && this.canvas.getClientRects().length > 0) window.firstFrameMs = now;
    }
    return result; };
} })();"""


# Window sizes: the screen drawn at 3x and reduced to the 2.03x it is shown
# at, and the screen shown at a whole 2x.
VIEWPORTS = [(1300, 1030, "the screen shown at 2.03x (drawn at 3x)"), (1280, 1100, "the screen shown at a whole 2x")]


def open_tab(tools, url):
    target = tools.call("Target.createTarget", url="about:blank")["targetId"]
    session = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    page = bt.Page.__new__(bt.Page)
    page.tools, page.target, page.session, page.url = tools, target, session, url
    page.call("Page.enable")
    page.call("Runtime.enable")
    page.call("Page.addScriptToEvaluateOnNewDocument", source=FIRST_FRAME_HOOK)
    page.viewport(1300, 1030)
    return page


# Where the page's start goes, from its own marks (a build that has them):
# its first script, the workspace read, the lock held and the read
# confirmed, the program's screen shown, and its first frame drawn.
PHASES = [("first script", "vexilo: page"), ("workspace read", "vexilo: records"),
          ("lock held, read confirmed", "vexilo: storage read"), ("screen shown", "vexilo: display")]


def phases(page):
    marks = page.evaluate("Object.fromEntries(performance.getEntriesByType('mark').map(m => [m.name, m.startTime]))")
    return [marks.get(mark) for _, mark in PHASES]


def first_frame(page, reload):
    if reload:
        page.evaluate("window.oldDocument = true")
        page.call("Page.reload")
        page.wait_for("typeof oldDocument === 'undefined'", "the reload")
    else:
        page.call("Page.navigate", url=page.url)
    page.wait_for("window.firstFrameMs !== undefined && document.readyState === 'complete'", "the first frame")
    return page.evaluate("window.firstFrameMs")


def store_costs(page):
    """Milliseconds the page spent storing: one Add, then a Load of 10 000 icons."""
    page.wait_for("typeof vexiloPage !== 'undefined' && vexiloPage.stats.started && vexiloPage.stats.sleepingIndefinitely",
                  "the page to wait")
    if page.evaluate("vexiloPage.stats.storage === undefined"):
        return None
    page.type_text("C")
    page.type_text("A")
    page.settle()
    add = page.evaluate("vexiloPage.stats.storage.lastStoreMs")
    page.write_file(bt.ICONS + "/BIG.ico", bytes([16]) * 900 + bytes(range(10)) * 90 * 10000)
    page.evaluate("vexiloPage.workspace.store()", await_promise=True)
    page.type_text("LBIG")
    before = page.evaluate("vexiloPage.stats.storage.stores")
    page.enter()
    page.settle()
    stores = page.evaluate("vexiloPage.stats.storage.stores") - before
    load = page.evaluate("vexiloPage.stats.storage.lastStoreMs")
    page.type_text("C")
    page.settle()
    return add, load, stores


def redraw_ms(page):
    """Median milliseconds from a Page Down or Up to the redrawn grid of 273
    icons on the screen, in a library of 600 (the -Os build against -O3's:
    run it on both)."""
    page.write_file(bt.ICONS + "/GRID.ico", bytes([16]) * 900 + bytes(range(16)) * (600 * 900 // 16))
    page.evaluate("vexiloPage.workspace.store()", await_promise=True)
    page.type_text("C")
    page.type_text("LGRID")
    page.enter()
    page.settle()
    page.evaluate("window.addEventListener('keydown', () => { window.keyAt = performance.now(); }, true)")
    samples = []
    for i in range(24):
        page.evaluate("window.shownAt = 0; vexiloPage.onNextPresent(() => { window.shownAt = performance.now(); })")
        page.key(*(("PageDown", "PageDown", "", 34) if i % 2 == 0 else ("PageUp", "PageUp", "", 33)), then_wait=False)
        page.wait_for("window.shownAt > 0", "the redrawn grid")
        samples.append(page.evaluate("window.shownAt - window.keyAt"))
    page.type_text("C")
    return statistics.median(samples)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("site")
    parser.add_argument("old_site", nargs="?")
    args = parser.parse_args()
    binary = bt.find_chromium()
    if not binary or bt.websocket is None:
        raise SystemExit("needs chromium and python3-websocket (scripts/install-deps --browser)")

    scratch = tempfile.mkdtemp(prefix="vexilo-web-bench-")
    blank_dir = os.path.join(scratch, "blank")
    os.mkdir(blank_dir)
    with open(os.path.join(blank_dir, "index.html"), "w") as f:
        f.write(BLANK)
    stored_dir = os.path.join(scratch, "stored")
    os.mkdir(stored_dir)
    with open(os.path.join(stored_dir, "index.html"), "w") as f:
        f.write(STORED)
    sites = [("blank canvas", blank_dir), ("stored, blank", stored_dir), ("Vexilo", os.path.abspath(args.site))]
    if args.old_site:
        sites.append(("Vexilo before", os.path.abspath(args.old_site)))
    servers = [bt.start_server(d) for _, d in sites]
    process = None
    try:
        process, ws_url = bt.start_chromium(binary, os.path.join(scratch, "profile"))
        tools = bt.DevTools(ws_url)
        pages = [open_tab(tools, f"http://127.0.0.1:{s.server_address[1]}/index.html") for s in servers]
        for page in pages:
            first_frame(page, reload=False)  # the first visit: files, workspace and caches made
        for (_, directory), page in zip(sites, pages):
            if os.path.exists(os.path.join(directory, "service_worker.js")):
                # Asked for a second after the page has loaded; ready once installed and active.
                page.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
            for _ in range(3):
                first_frame(page, reload=True)  # the worker in control, the browser's caches warm
        controlled = [page.evaluate("!!navigator.serviceWorker.controller") for page in pages]
        for width, height, what in VIEWPORTS:
            for page in pages:
                page.viewport(width, height)
                first_frame(page, reload=True)
            times = [[] for _ in pages]
            steps = [[] for _ in pages]
            for _ in range(args.runs):
                for i, page in enumerate(pages):
                    page.call("Page.bringToFront")
                    times[i].append(first_frame(page, reload=True))
                    steps[i].append(phases(page))
            blank = statistics.median(times[0])
            print(f"window {width}x{height}, {what}:")
            for (name, _), samples in zip(sites, times):
                median = statistics.median(samples)
                print(f"  {name:14} first frame {median:6.1f} ms (median of {args.runs}, "
                      f"{min(samples):.1f}..{max(samples):.1f}), {median / blank:4.2f} x the blank canvas page")
            for (name, _), runs in zip(sites, steps):
                if runs and all(v is not None for v in runs[0]):
                    at = [statistics.median(run[j] for run in runs) for j in range(len(PHASES))]
                    print(f"  {name}'s start, medians: " + "; ".join(f"{what} {t:.1f}" for (what, _), t in zip(PHASES, at))
                          + f"; frame drawn {statistics.median(times[sites.index((name, _))]):.1f} ms")
        print("service worker in control: " + ", ".join(f"{n} {'yes' if c else 'no'}" for (n, _), c in zip(sites, controlled)))
        for name, page in zip([n for n, _ in sites][2:], pages[2:]):
            marks = page.evaluate("performance.getEntriesByType('mark').map(m => m.name + ' ' + m.startTime.toFixed(1))"
                                  " .concat(performance.getEntriesByType('resource').map(r => r.name.split('/').pop() + ' '"
                                  " + r.startTime.toFixed(1) + '..' + r.responseEnd.toFixed(1)))"
                                  " .concat(['first frame ' + window.firstFrameMs.toFixed(1)])")
            print(f"{name}'s last start: " + "; ".join(marks))
        pages[2].call("Page.bringToFront")
        print(f"a grid of 273 icons redrawn, key to screen: {redraw_ms(pages[2]):.1f} ms (median of 24)")
        costs = store_costs(pages[2])
        if costs:
            add, load, stores = costs
            print(f"storing a change before it shows: one Add {add:.1f} ms; a Load of 10 000 icons "
                  f"{load:.1f} ms in {stores} store(s)")
        for s in servers:
            s.shutdown()
    finally:
        if process:
            process.terminate()
            process.wait(10)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
