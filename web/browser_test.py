#!/usr/bin/python3
"""The web page in a real browser: headless chromium from a local server on
127.0.0.1, driven through the DevTools protocol (python3-websocket) with
real input events.

One session (demo files loaded, the wheel turned a notch and back,
an icon selected and edited with both buttons, the library saved under a
new name, the page reloaded, that file loaded again) runs in the page and,
from the same list of steps, as a vexilo-replay script; every screen must
equal its replay snapshot, and the tab's title the replay's window title.
The wheel over the canvas never scrolls the page, and the page adds a
browser's wheel deltas up into notches as a table of cases says. Then:
  - idle: no main-thread work for 5 s;
  - a reload 0, 30, 60 or 200 ms after a change shows (Load, Add, Delete,
    the editor's Save, Clear) loses nothing: the next visit's recovery file
    holds exactly what was shown;
  - saved, then reloaded: no recovery file; unsaved: one, named in the note;
  - window sizes at device pixel ratios 1 and 2: the screen inside the
    window, at least 90 % of the largest 4:3 area below the header, sharp,
    and a click on the first and last pixel of the edge cells selects them;
    the layout rule against the desktop window's table of cases;
  - touch: a drag paints the straight line of cells, the right button's
    colour when the page control says so, and the prompt takes the
    on-screen keyboard's text;
  - zoom on a phone: two fingers spread, pinch and move the view and never
    reach the program, a finger held still is pressed while it is down;
    at each step of the + control a screen pixel is whole device pixels,
    and taps on the first and last device pixel of the editor's edge
    cells, Flip and Save act on exactly them; a shorter window keeps the
    view's middle;
  - the browser's shortcuts are not taken, the program's keys are;
  - uploads: a table of names and sizes, each added or refused with its
    reason;
  - a second tab says the workspace is open elsewhere and touches nothing;
  - downloads: the zip with the files' times in natural order, one PNG per
    icon, the selected icon as a Windows icon;
  - offline: the installed page starts without a network, its workspace
    there;
  - Add, Delete and a reload recover the library; Quit ends the page with
    its text and erases the work file.

usage: browser_test.py SITE_DIR VEXILO_REPLAY DEMO_DIR [--screenshot FILE]
Exit 0 when every check passed, 1 on a failure, 77 when chromium is missing.
"""

import argparse
import base64
import functools
import http.server
import io
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import zlib

try:
    import websocket  # Debian's python3-websocket
except ImportError:
    websocket = None

WIDTH, HEIGHT = 640, 480
IDLE_SECONDS = 5
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK_FILE = "/workspace/TempSprt.A#$"
ICONS = "/workspace/ICONS"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- the DevTools protocol ----

class DevTools:
    """One connection to the browser; commands go to a page's session.
    JavaScript dialogs (the upload's replace question) are answered yes."""

    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=60, suppress_origin=True, enable_multithread=False)
        self.next_id = 0
        self.events = []
        self.dialogs = []

    def send(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        return self.next_id

    def call(self, method, session=None, **params):
        wanted = self.send(method, session, **params)
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == wanted:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if reply.get("method") == "Page.javascriptDialogOpening":
                self.dialogs.append(reply["params"]["message"])
                self.send("Page.handleJavaScriptDialog", reply.get("sessionId"), accept=True)
            elif "method" in reply:
                self.events.append(reply)

    def open_page(self, url, width=1300, height=1030):
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        return Page(self, target, session, url, width, height)


class Page:
    def __init__(self, tools, target, session, url, width, height):
        self.tools, self.target, self.session, self.url = tools, target, session, url
        for domain in ("Page", "Runtime", "Performance", "Network"):
            self.call(domain + ".enable")
        self.call("Emulation.setTimezoneOverride", timezoneId="UTC")
        self.viewport(width, height)
        self.call("Page.navigate", url=self.url)
        self.wait_started()

    def call(self, method, **params):
        return self.tools.call(method, session=self.session, **params)

    def viewport(self, width, height, ratio=1, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=mobile)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise Failure(f"in the page: {expression[:200]}: {result['exceptionDetails'].get('text')}"
                          f" {result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def wait_for(self, condition, what, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                if self.evaluate(condition):
                    return
            except Failure:
                pass  # between documents while it reloads
            time.sleep(0.01)
        stats = None
        try:
            stats = self.evaluate("typeof vexiloPage === 'undefined' ? null : JSON.stringify(vexiloPage.stats)")
        except Failure:
            pass
        raise Failure(f"timed out waiting for {what} (stats {stats}){self.console()}")

    def wait_started(self, what="the page to start"):
        self.wait_for("typeof vexiloPage !== 'undefined' && (vexiloPage.stats.ended || (vexiloPage.stats.started "
                      "&& vexiloPage.stats.presents > 0 && vexiloPage.stats.sleepingIndefinitely))", what)

    def reload(self):
        self.evaluate("window.oldDocument = true")
        self.call("Page.reload")
        self.wait_for("typeof oldDocument === 'undefined'", "the reload")
        self.wait_started("the reloaded page to start")

    # What the page wrote on its console or threw, for a failure's report.
    def console(self):
        lines = []
        for e in self.tools.events:
            if e.get("sessionId") != self.session:
                continue
            if e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
            elif e.get("method") == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                lines.append(d.get("exception", {}).get("description", d.get("text", "")))
        return "".join("\n  page: " + l for l in lines[-20:])

    def stats(self):
        return self.evaluate("JSON.parse(JSON.stringify(vexiloPage.stats))")

    def note(self):
        return self.evaluate("document.getElementById('note').textContent")

    # The program took everything and is waiting for input again.
    def wait_idle(self, wakeups_before):
        self.wait_for(f"vexiloPage.stats.wakeups > {wakeups_before} && vexiloPage.stats.sleepingIndefinitely "
                      "&& vexiloPage.stats.queued === 0", "the program to wait again")

    def settle(self):
        self.wait_for("vexiloPage.stats.sleepingIndefinitely && vexiloPage.stats.queued === 0 && "
                      "!vexiloPage.stats.unstored", "everything stored")

    def canvas_box(self):
        """The canvas's place in CSS pixels: left, top, CSS pixels per screen pixel."""
        return self.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                             " return [r.left, r.top, r.width / 640, r.height / 480]; })()")

    def at(self, x, y):
        left, top, sx, sy = self.canvas_box()
        return left + (x + 0.5) * sx, top + (y + 0.5) * sy

    def mouse(self, kind, x, y, button="none", buttons=0):
        cx, cy = self.at(x, y)
        self.call("Input.dispatchMouseEvent", type=kind, x=cx, y=cy, button=button, buttons=buttons,
                  clickCount=1 if kind != "mouseMoved" else 0)

    def click(self, x, y, button="left", then_wait=True):
        before = self.stats()["wakeups"]
        bit = 1 if button == "left" else 2
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, bit)
        self.mouse("mouseReleased", x, y, button, 0)
        if then_wait:
            self.wait_idle(before)

    def key(self, key, code, text="", vk=0, modifiers=0, then_wait=True):
        before = self.stats()["wakeups"]
        self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code, text=text,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk, modifiers=modifiers)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                  nativeVirtualKeyCode=vk, modifiers=modifiers)
        if then_wait:
            self.wait_idle(before)

    def type_text(self, text, then_wait=True):
        for i, c in enumerate(text):
            code = ("Key" + c.upper()) if c.isalpha() else ("Digit" + c) if c.isdigit() else ""
            self.key(c, code, c, ord(c.upper()), then_wait=then_wait or i < len(text) - 1)

    def enter(self, then_wait=True):
        self.key("Enter", "Enter", "\r", 13, then_wait=then_wait)

    # One wheel step per notch, as a notched mouse sends them: positive
    # turned toward the user, which scrolls a page down.
    def wheel_at(self, client_x, client_y, notches):
        for _ in range(abs(notches)):
            self.call("Input.dispatchMouseEvent", type="mouseWheel", x=client_x, y=client_y, deltaX=0,
                      deltaY=120 if notches > 0 else -120)

    def scroll_y(self):
        return self.evaluate("document.scrollingElement.scrollTop")

    def wheel(self, notches):
        """Turns the wheel over the canvas; the program moves its grid and the
        page stays where it is, although it could scroll either way: a step
        over the page's header scrolls it and reaches no program."""
        self.evaluate("document.documentElement.style.overflow = document.body.style.overflow = 'auto';"
                      "document.documentElement.style.scrollbarWidth = 'none';"
                      "{ const spacer = document.createElement('div'); spacer.id = 'spacer';"
                      "spacer.style.cssText = 'position: absolute; left: 0; top: 0; width: 1px; height: 3000px';"
                      "document.body.appendChild(spacer); }"
                      "window.scrollTo(0, 0)")
        try:
            before = self.stats()
            self.wheel_at(20, 10, 1)
            self.wait_for("window.scrollY > 0", "the wheel over the header to scroll the page", timeout=5)
            after = self.stats()
            check(after["wakeups"] == before["wakeups"] and after["queued"] == 0,
                  "the wheel over the header reached the program")
            self.evaluate("window.scrollTo(0, 100)")
            self.wait_for("window.scrollY === 100", "the page to scroll to 100")
            left, top, sx, sy = self.canvas_box()
            self.wheel_at(left + 320 * sx, top + 200 * sy, notches)
            self.wait_idle(before["wakeups"])
            # A scroll the page allowed would follow the event within a frame or two.
            time.sleep(0.2)
            check(self.evaluate("window.scrollY") == 100,
                  f"the wheel over the canvas scrolled the page from 100 to {self.evaluate('window.scrollY')}")
        finally:
            self.evaluate("document.documentElement.style.overflow = document.body.style.overflow = '';"
                          "document.getElementById('spacer').remove();"
                          "document.documentElement.style.scrollbarWidth = ''; window.scrollTo(0, 0)")
            self.evaluate("window.dispatchEvent(new Event('resize'))")

    def frame(self):
        """The 640×480 screen as presented, RGB."""
        data = self.evaluate(
            "(() => { const d = vexiloPage.frame().getContext('2d').getImageData(0, 0, 640, 480).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
            " return btoa(s); })()")
        rgba = base64.b64decode(data)
        return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)

    def pixel(self, x, y):
        return tuple(self.evaluate(f"[...vexiloPage.frame().getContext('2d').getImageData({x}, {y}, 1, 1).data.slice(0, 3)]"))

    def read_file(self, path):
        value = self.evaluate(f"(() => {{ if (!FS.analyzePath({json.dumps(path)}).exists) return null;"
                              f" const d = FS.readFile({json.dumps(path)}); let s = '';"
                              " for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
                              " return btoa(s); })()")
        return None if value is None else base64.b64decode(value)

    def write_file(self, path, data):
        self.evaluate(f"FS.writeFile({json.dumps(path)}, Uint8Array.from(atob({json.dumps(base64.b64encode(data).decode())}),"
                      " c => c.charCodeAt(0)))")

    def files(self, directory=ICONS):
        return self.evaluate(f"FS.readdir({json.dumps(directory)}).filter(n => n !== '.' && n !== '..').sort()")

    def recovery_files(self):
        return sorted(n for n in self.files() if n.upper().startswith("RECOVER"))

    def shown_colours(self):
        rgb = self.evaluate("[...HEAPU8.slice(Module._vexilo_shown_colours(), Module._vexilo_shown_colours() + 48)]")
        return [tuple(rgb[3 * i:3 * i + 3]) for i in range(16)]

    def metrics(self):
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}

    def close(self):
        self.tools.call("Target.closeTarget", targetId=self.target)


# ---- PNG reading, for the replay's snapshots and the page's downloads ----

def read_png(data):
    """(width, height), channels, pixel bytes of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    check(depth == 8 and colour in (2, 6), f"expected an 8-bit RGB or RGBA PNG, not depth {depth} type {colour}")
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    out, prev = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out += line
        prev = line
    return (width, height), bpp, bytes(out)


def differing_pixels(rgb_a, rgb_b):
    return sum(1 for i in range(0, len(rgb_a), 3) if rgb_a[i:i + 3] != rgb_b[i:i + 3])


# ---- the session: one list of steps for both drivers ----

def button_at(k):
    return (50 * k + 19, 435)


def cell_at(x, y):
    return (10 * x + 25, 10 * y + 55)


def slot_at(s):
    return (25 * s + 14, 385)


ButtonEdit, ButtonSave = 4, 1
EditorSaveExit = (405, 71)
EditorAbortExit = (405, 81)

# (kind, arguments); "snap NAME" compares the canvas with the replay's,
# "title TEXT" the tab's title with the text that the replay checks.
FIRST_RUN = [
    ("keys", "L"), ("keys", "ARROWS"), ("enter",), ("snap", "loaded"), ("title", "Vexilo"),
    # 14 + 16 icons, all on the grid: a notch reaches the program and moves
    # nothing, as in the replay (the grid moves only in a larger library).
    ("keys", "L"), ("keys", "DESKTOP"), ("enter",),
    ("wheel", 1), ("snap", "scrolled"), ("title", "Vexilo"),
    ("wheel", -1), ("title", "Vexilo"),
    ("click", (45, 15)),                       # icon 2
    ("click", button_at(ButtonEdit)), ("snap", "editor"),
    ("click", cell_at(3, 4)),                  # left: its colour
    ("click", cell_at(5, 6), "right"),         # right: its colour
    ("click", slot_at(10)), ("click", cell_at(10, 10)),
    ("click", slot_at(3), "right"), ("click", cell_at(30, 30), "right"),
    ("snap", "edited"), ("shot",),
    ("click", EditorSaveExit), ("snap", "main"),
    ("click", button_at(ButtonSave)), ("keys", "WEBTEST"), ("snap", "prompt"), ("enter",), ("snap", "saved"),
]
SECOND_RUN = [("keys", "L"), ("keys", "WEBTEST"), ("enter",), ("snap", "reloaded")]


# How the page adds a browser's wheel events up into notches: each case a
# run of events (deltaMode, deltaY, wheelDeltaY, ms[, ctrl]) and the notches
# that each gives, None where the event stays the browser's.
PIXEL, LINE, PAGE = 0, 1, 2
WHEEL_CASES = [
    ("a notched wheel, a step each way", [(PIXEL, 120, -120, 0), (PIXEL, -120, 120, 100)], [1, -1]),
    ("a step that scrolls 100 pixels", [(PIXEL, 100, -120, 0), (PIXEL, 100, -120, 50)], [1, 1]),
    ("steps taken in one event", [(PIXEL, 240, -240, 0), (PIXEL, -360, 360, 10)], [2, -3]),
    ("a trackpad's pixels, 120 a notch", [(PIXEL, 50, -50, 0), (PIXEL, 50, -50, 10), (PIXEL, 50, -50, 20),
                                          (PIXEL, 210, -210, 30)], [0, 0, 1, 2]),
    ("pixels alone", [(PIXEL, 40, 0, 0), (PIXEL, 40, 0, 10), (PIXEL, 40, 0, 20)], [0, 0, 1]),
    ("fractions of a pixel", [(PIXEL, 0.1, 0, 0), (PIXEL, 64.1, 0, 10), (PIXEL, 55.8, 0, 20)], [0, 0, 1]),
    ("turning back drops the rest", [(PIXEL, 100, -100, 0), (PIXEL, -30, 30, 10), (PIXEL, -100, 100, 20)],
     [0, 0, -1]),
    ("a pause drops the rest", [(PIXEL, 100, -100, 0), (PIXEL, 100, -100, 600), (PIXEL, 20, -20, 900)], [0, 0, 1]),
    ("lines, three a notch", [(LINE, 3, 0, 0), (LINE, 1, 0, 10), (LINE, 1, 0, 20), (LINE, 1, 0, 30),
                              (LINE, -6, 0, 40)], [1, 0, 0, 1, -2]),
    ("a page a notch", [(PAGE, 1, 0, 0), (PAGE, -2, 0, 10)], [1, -2]),
    ("Ctrl: the browser's zoom", [(PIXEL, 120, -120, 0, True), (PIXEL, 60, -60, 10), (PIXEL, 60, -60, 20)],
     [None, 0, 1]),
    ("sideways only", [(PIXEL, 0, 0, 0)], [0]),
    ("no number", [(PIXEL, float("nan"), 0, 0), (PIXEL, float("inf"), 0, 10), (PIXEL, 120, -120, 20)], [0, 0, 1]),
    ("a huge delta, held to a million notches", [(PIXEL, 1e300, 0, 0), (PIXEL, -1e300, 0, 10)],
     [1000000, -1000000]),
]


def check_wheel_counting(page):
    runs = [[{"deltaMode": e[0], "deltaY": e[1], "wheelDeltaY": e[2], "timeStamp": e[3],
              "ctrlKey": len(e) > 4 and e[4]} for e in events] for _, events, _ in WHEEL_CASES]
    # NaN and Infinity stay JavaScript literals: the runs are evaluated, not parsed.
    got = page.evaluate(f"{json.dumps(runs)}.map(run => {{ const count = vexiloPage.wheelCounter();"
                        " return run.map(e => count(e)); })")
    wrong = [f"{what}: {notches} notches, not {expected}"
             for (what, _, expected), notches in zip(WHEEL_CASES, got) if notches != expected]
    check(not wrong, "wheel events: " + "; ".join(wrong))
    print(f"wheel events: {len(WHEEL_CASES)} cases counted as expected")


def replay_script(steps, snap_dir):
    """snap_dir is relative to the replay's workspace: a snapshot stays in the
    directory the replay runs in."""
    lines = []
    for step in steps:
        kind = step[0]
        if kind == "keys":
            lines.append(f"key {step[1]}")
        elif kind == "enter":
            lines.append("key Enter")
        elif kind == "click":
            x, y = step[1]
            lines.append(f"click {x} {y} {step[2] if len(step) > 2 else 'left'}")
        elif kind == "snap":
            lines.append(f"snap {os.path.join(snap_dir, step[1] + '.png')}")
        elif kind == "wheel":
            lines.append(f"wheel {step[1]}")
        elif kind == "title":
            lines.append(f"title {step[1]}")
    return "\n".join(lines) + "\n"


def run_in_page(page, steps, replay_dir, compared, screenshot=None):
    for step in steps:
        kind = step[0]
        if os.environ.get("VEXILO_TEST_TRACE"):
            print("step", step, flush=True)
        if kind == "shot" and screenshot:
            with open(screenshot, "wb") as f:
                f.write(base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"]))
        if kind == "keys":
            page.type_text(step[1])
        elif kind == "enter":
            page.enter()
        elif kind == "click":
            page.click(*step[1], step[2] if len(step) > 2 else "left")
        elif kind == "wheel":
            page.wheel(step[1])
        elif kind == "title":
            title = page.evaluate("document.title")
            check(title == step[1], f"the tab's title is {title!r}, the replay's window title {step[1]!r}")
        elif kind == "snap":
            size, _, expected = read_png(open(os.path.join(replay_dir, step[1] + ".png"), "rb").read())
            check(size == (WIDTH, HEIGHT), f"replay snapshot {step[1]} is {size}")
            diff = differing_pixels(page.frame(), expected)
            compared.append((step[1], diff))
            check(diff == 0, f"screen '{step[1]}': {diff} of {WIDTH * HEIGHT} pixels differ from the replay")


def run_replay(replay_bin, workspace, script_text, name):
    script = os.path.join(workspace, "..", name + ".replay")
    with open(script, "w") as f:
        f.write(script_text)
    result = subprocess.run([replay_bin, os.path.abspath(script)], cwd=workspace, capture_output=True, timeout=60)
    check(result.returncode == 0,
          f"vexilo-replay {name} exited {result.returncode}: {result.stderr.decode(errors='replace')}")


def live_icons(work_file):
    """The pixels of the live icons of a work file, in order: what a recovery
    file holds after its leading record."""
    return b"".join(work_file[i:i + 900] for i in range(0, len(work_file) - 900, 901) if work_file[i + 900] == 0)


# ---- the checks, one function each ----

# A reload this long after a change shows; the page is reloaded from
# within, at the present that shows it, and the work file as shown is kept
# in sessionStorage (which outlasts the reload) for the comparison.
RELOAD_DELAYS_MS = [0, 30, 60, 200]


def arm_reload(page, delay_ms):
    page.evaluate("window.oldDocument = true; vexiloPage.onNextPresent(() => { const d = FS.readFile('/workspace/TempSprt.A#$'); let s = '';"
                  " for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
                  f" sessionStorage.setItem('shown', btoa(s)); setTimeout(() => location.reload(), {delay_ms}); }})")


def check_reloads_lose_nothing(page):
    def load():
        page.type_text("L")
        page.type_text("ARROWS")
        return lambda: page.enter(then_wait=False)

    def add():
        return lambda: page.type_text("A", then_wait=False)

    def delete():
        page.type_text("A")  # the new icon is selected
        return lambda: page.type_text("D", then_wait=False)

    def editor_save():
        page.type_text("E")
        page.click(*cell_at(7, 7))
        page.click(*cell_at(8, 9), "right")
        before = page.stats()["wakeups"]
        page.mouse("mouseMoved", *EditorSaveExit)
        page.wait_idle(before)

        def save():
            page.mouse("mousePressed", *EditorSaveExit, "left", 1)
            page.mouse("mouseReleased", *EditorSaveExit, "left", 0)
        return save

    def clear():
        return lambda: page.type_text("C", then_wait=False)

    changes = [("Load", load), ("Add", add), ("Delete", delete), ("editor Save", editor_save), ("Clear", clear)]
    if os.environ.get("VEXILO_TEST_CHANGES"):
        changes = [c for c in changes if c[0] in os.environ["VEXILO_TEST_CHANGES"].split(",")]
    for name, prepare in changes:
        for delay in RELOAD_DELAYS_MS:
            page.type_text("A")  # an unsaved library that the change then changes
            page.settle()
            before = page.read_file(WORK_FILE)
            recoveries = page.recovery_files()
            last = prepare()
            page.settle()
            arm_reload(page, delay)
            page.call("Runtime.evaluate", expression="0")
            last()
            page.wait_for("typeof oldDocument === 'undefined'", f"the reload {delay} ms after {name}")
            page.wait_started(f"the reload {delay} ms after {name}")
            shown = base64.b64decode(page.evaluate("sessionStorage.getItem('shown')"))
            check(shown != before, f"{name}: the screen showed before the work file changed "
                                   f"({len(before)} bytes, {len(shown)} shown)")
            new = sorted(set(page.recovery_files()) - set(recoveries))
            expected = live_icons(shown)
            if not expected:
                check(not new, f"reload {delay} ms after {name}: an empty library recovered into {new}")
                continue
            check(len(new) == 1, f"reload {delay} ms after {name}: recovery files {new}")
            got = page.read_file(ICONS + "/" + new[0])[900:]
            check(got == expected, f"reload {delay} ms after {name}: {new[0]} holds {len(got) // 900} icons, "
                                   f"not the {len(expected) // 900} shown")
            page.type_text("C")  # the next case starts from an empty library
    print(f"reloads {RELOAD_DELAYS_MS} ms after Load, Add, Delete, the editor's Save and Clear: nothing lost")


def check_recovery_only_when_unsaved(page):
    page.type_text("C")
    page.type_text("AA")
    page.type_text("S")
    page.type_text("SAVED")
    page.enter()
    page.settle()
    recoveries = page.recovery_files()
    for _ in range(3):
        page.reload()
        check(page.recovery_files() == recoveries,
              f"saved, then reloaded: recovery files {sorted(set(page.recovery_files()) - set(recoveries))}")
    page.type_text("LSAVED")
    page.enter()
    page.type_text("A")
    page.settle()
    page.reload()
    new = sorted(set(page.recovery_files()) - set(recoveries))
    check(len(new) == 1, f"unsaved, then reloaded: recovery files {new}")
    note = page.note()
    check(new[0] in note and "unsaved" in note.lower(), f"the note says {note!r}, naming no {new[0]}")
    print(f"saved: no recovery file over three reloads; unsaved: {new[0]}, the note says {note!r}")


# The last two give whole scales (1, 2 and 4 device pixels a screen pixel).
VIEWPORTS = [(1366, 768), (1024, 600), (780, 437), (390, 844), (844, 390), (1920, 1080), (1280, 1100), (640, 640)]
EDGE_CELLS = [(0, 0), (20, 0), (0, 12), (20, 12), (10, 6)]


def selected_cell(page):
    """The cell with the selection frame: the one whose outer square (from
    its origin + 1) is light green."""
    frame = page.frame()
    light_green = (85, 255, 85)
    found = []
    for row in range(13):
        for column in range(21):
            x, y = 2 + 30 * column, 2 + 30 * row
            corner = frame[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3]
            if tuple(corner) == light_green:
                found.append((column, row))
    return found


def check_layout_table(page):
    """The page's layout rule on the desktop window's cases."""
    path = os.path.join(ROOT, "tests", "host", "window_layout_cases.txt")
    if not os.path.exists(path):
        print("window layout cases: tests/host/window_layout_cases.txt not there yet")
        return
    cases = parse_layout_cases(path)
    got = page.evaluate(f"{json.dumps([c[1] for c in cases])}.map(([w, h, r, px, py]) => {{"
                        " const p = vexiloLayout.picture(w, h, r); if (px === undefined) return [p.x, p.y, p.width, p.height, p.upscale];"
                        " const s = vexiloLayout.toScreen(p, px, py); return [s.x, s.y, s.outside ? 1 : 0]; })")
    wrong = [f"{line}: {g}" for (line, _, expected), g in zip(cases, got) if g != expected]
    check(not wrong, "window layout: " + "; ".join(wrong[:10]))
    print(f"window layout: the page's rule gives the {len(cases)} cases of the desktop window's table")


def parse_layout_cases(path):
    """(line, arguments, expected) of each case: "layout W H DPR X Y WIDTH
    HEIGHT UPSCALE" or "point W H DPR PX PY SX SY OUTSIDE"."""
    cases = []
    for line in open(path):
        fields = line.split()
        if not fields or fields[0].startswith("#"):
            continue
        numbers = [float(f) for f in fields[1:]]
        if fields[0] == "layout":
            cases.append((line.strip(), numbers[:3], [int(n) for n in numbers[3:]]))
        elif fields[0] == "point":
            cases.append((line.strip(), numbers[:5], [int(n) for n in numbers[5:]]))
        else:
            raise Failure(f"window layout cases: a line of no known kind: {line.strip()}")
    return cases


def check_viewports(page):
    check(page.evaluate("document.getElementById('screen').getAttribute('aria-label') || ''") != "",
          "the canvas has no accessible name")
    page.type_text("C")
    page.write_file(ICONS + "/GRID.ico", bytes([16]) * 900 + bytes(range(16)) * (273 * 900 // 16 + 1))
    page.type_text("L")
    page.type_text("GRID")
    page.enter()
    page.settle()
    failures = []
    for ratio in (1, 2):
        for width, height in VIEWPORTS:
            page.viewport(width, height, ratio, mobile=width < 800)
            page.wait_for(f"window.innerWidth === {width} && vexiloPage.layout().ratio === {ratio}", "the new window size")
            time.sleep(0.05)
            left, top, sx, sy = page.canvas_box()
            header = page.evaluate("document.querySelector('header').getBoundingClientRect().bottom")
            w, h = 640 * sx, 480 * sy
            below = height - header
            largest = min(width, below * 4 / 3) * min(below, width * 3 / 4)
            name = f"{width}x{height} at {ratio}"
            if left < 0 or top < header - 0.01 or left + w > width + 0.01 or top + h > height + 0.01:
                failures.append(f"{name}: the screen at ({left:.1f}, {top:.1f}) {w:.1f}x{h:.1f} leaves the window")
            if w * h < 0.9 * largest:
                failures.append(f"{name}: the screen uses {100 * w * h / largest:.0f} % of the largest 4:3 area")
            # Sharp: the backing store is the frame at k times, nearest-neighbour;
            # at a whole scale the frame itself, enlarged by whole blocks.
            k = page.evaluate("vexiloPage.layout().upscale")
            shown_k = page.evaluate("document.getElementById('screen').width / 640")
            scale = w * ratio / 640
            if abs(scale - round(scale)) < 1e-6:
                failures += blocks_unlike_frame(page, name, left, top, round(scale), ratio)
            elif k < scale - 1e-9 or shown_k != k:
                failures.append(f"{name}: drawn at {shown_k}x, below the shown {scale:.2f}x")
            for column, row in EDGE_CELLS:
                for x, y in ((1 + 30 * column, 1 + 30 * row), (30 + 30 * column, 30 + 30 * row)):
                    page.click(x, y)
                    got = selected_cell(page)
                    if got != [(column, row)]:
                        failures.append(f"{name}: a click on pixel ({x}, {y}) selected {got}, not {(column, row)}")
            drawn = f"the frame in whole blocks of {round(scale)}" if shown_k == 1 and scale > 1 + 1e-6 else f"drawn at {shown_k:g}x"
            print(f"window {name}: screen {w:.0f}x{h:.0f} at ({left:.1f}, {top:.1f}), "
                  f"{100 * w * h / largest:.0f} % of the largest 4:3 area, {drawn}")
    page.viewport(1300, 1030)
    check(not failures, "window sizes: " + "; ".join(failures[:12]))


def blocks_unlike_frame(page, name, left, top, scale, ratio, spots=((0, 0), (600, 440), (300, 200))):
    """At a whole scale: each screen pixel is a scale × scale block of device
    pixels of exactly its colour, as the browser shows it (a screenshot of
    regions with cell edges from the screen pixels at spots, by default the
    grid's corners and its middle). Where the
    picture lies on a half CSS pixel the browser may place it a device pixel
    off: the blocks are looked for there too, the same offset for every
    region."""
    frame = page.frame()
    size = 40  # screen pixels a side
    shots = []
    for sx, sy in spots:
        x, y = left + sx * scale / ratio, top + sy * scale / ratio
        x0, y0 = max(0, math.floor(x) - 1), max(0, math.floor(y) - 1)
        shot = page.call("Page.captureScreenshot", format="png", clip={
            "x": x0, "y": y0, "width": size * scale / ratio + 3, "height": size * scale / ratio + 3, "scale": 1})
        (width, height), bpp, pixels = read_png(base64.b64decode(shot["data"]))
        shots.append((sx, sy, round((x - x0) * ratio), round((y - y0) * ratio), width, height, bpp, pixels))

    def unlike(offset_x, offset_y):
        for sx, sy, dx, dy, width, height, bpp, pixels in shots:
            dx, dy = dx + offset_x, dy + offset_y
            if width < dx + size * scale or height < dy + size * scale:
                return f"a screenshot of {width}x{height} for {size * scale} device pixels"
            for row in range(size * scale):
                at = ((dy + row) * width + dx) * bpp
                got = bytes(b for i, b in enumerate(pixels[at:at + size * scale * bpp]) if bpp == 3 or i % 4 != 3)
                start = 3 * ((sy + row // scale) * WIDTH + sx)
                if got != b"".join(frame[start + 3 * i:start + 3 * i + 3] * scale for i in range(size)):
                    return (f"at {scale} device pixels a screen pixel, screen row {sy + row // scale} near x {sx} "
                            "is not whole blocks of the frame's colours")
        return None

    found = [unlike(ox, oy) for oy in (0, -1, 1) for ox in (0, -1, 1)]
    return [] if None in found else [f"{name}: {found[0]}"]


STROKE_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "host", "stroke_cases.txt")


def read_stroke_cases():
    """The window's and the replay's table of fast drags: screen from, screen
    to, and the editor cells the stroke paints."""
    cases = []
    with open(STROKE_CASES) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            ends, cells = line.split(":")
            fx, fy, tx, ty = map(int, ends.split())
            cases.append(((fx, fy), (tx, ty), {tuple(map(int, c.split(","))) for c in cells.split()}))
    return cases


def check_strokes(page):
    """A fast drag is one pointer jump with the button held: the page paints
    exactly the cells of the straight line, as the window and the replay do."""
    colours = page.shown_colours()
    failures = []
    for (fx, fy), (tx, ty), cells in read_stroke_cases():
        page.type_text("CAE")  # a blank icon in the editor
        page.settle()
        before = page.stats()["wakeups"]
        page.mouse("mouseMoved", fx, fy)
        page.mouse("mousePressed", fx, fy, "left", 1)
        page.mouse("mouseMoved", tx, ty, "left", 1)
        page.mouse("mouseReleased", tx, ty, "left", 0)
        page.wait_idle(before)
        frame = page.frame()
        painted = set()
        for x in range(1, 31):
            for y in range(1, 31):
                px, py = cell_at(x, y)
                at = 3 * (py * WIDTH + px)
                if tuple(frame[at:at + 3]) == colours[1]:
                    painted.add((x, y))
        if painted != cells:
            failures.append(f"({fx}, {fy}) to ({tx}, {ty}): missing {sorted(cells - painted)}, "
                            f"beside the line {sorted(painted - cells)}")
        page.click(*EditorAbortExit)
    check(not failures, "fast drags: " + "; ".join(failures))
    print(f"fast drags: {len(read_stroke_cases())} directions paint the cells of their straight lines")


def touch(page, kind, points):
    page.call("Input.dispatchTouchEvent", type=kind,
              touchPoints=[{"x": x, "y": y, "radiusX": 1, "radiusY": 1, "force": 1, "id": i + 1}
                           for i, (x, y) in enumerate(points)])


def drag_cells(page, first, last, steps=6):
    before = page.stats()["wakeups"]
    (x0, y0), (x1, y1) = page.at(*cell_at(*first)), page.at(*cell_at(*last))
    touch(page, "touchStart", [(x0, y0)])
    for i in range(1, steps + 1):
        touch(page, "touchMove", [(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)])
    touch(page, "touchEnd", [])
    page.wait_idle(before)
    page.settle()


def tap_element(page, selector):
    x, y = page.evaluate(f"(() => {{ const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    # The browser takes a touch this soon after another for part of its gesture.
    time.sleep(0.4)
    touch(page, "touchStart", [(x, y)])
    touch(page, "touchEnd", [])


def check_touch(page):
    page.viewport(390, 844, 2, mobile=True)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    colours = page.shown_colours()
    try:
        page.type_text("C")
        page.type_text("A")
        page.type_text("E")
        page.settle()
        drag_cells(page, (3, 10), (12, 10))
        row = [page.pixel(*cell_at(x, 10)) for x in range(1, 16)]
        painted = [x for x, c in zip(range(1, 16), row) if c == colours[1]]
        check(painted == list(range(3, 13)), f"a touch drag over cells 3..12 of row 10 painted cells {painted}")
        tap_element(page, "#touch-button")
        page.wait_for("document.getElementById('touch-button').getAttribute('aria-pressed') === 'true'",
                      "the touch control to switch to the right button")
        swatch = page.evaluate("getComputedStyle(document.getElementById('touch-colour')).backgroundColor")
        check(swatch == "rgb(%d, %d, %d)" % colours[6], f"the touch control shows {swatch}, not the right colour")
        drag_cells(page, (5, 20), (5, 25))
        column = [page.pixel(*cell_at(5, y)) for y in range(18, 28)]
        painted = [y for y, c in zip(range(18, 28), column) if c == colours[6]]
        check(painted == list(range(20, 26)), f"a right-button drag over rows 20..25 painted rows {painted}")
        tap_element(page, "#touch-button")
        page.click(*EditorAbortExit)
        # The prompt: the on-screen keyboard's text field has the focus while it waits.
        page.type_text("L")
        page.wait_for("document.activeElement === document.getElementById('typing')", "the on-screen keyboard")
        before = page.stats()["wakeups"]
        page.call("Input.insertText", text="ARROWS")
        page.wait_for(f"vexiloPage.stats.wakeups > {before} && vexiloPage.stats.queued === 0", "the typed text")
        page.enter()
        page.wait_for("document.activeElement !== document.getElementById('typing')", "the keyboard to go")
        page.settle()
        count = len(page.read_file(WORK_FILE)) // 901
        check(count == 1 + 14, f"the name typed with the on-screen keyboard loaded {count - 1} icons, not ARROWS' 14")
    finally:
        page.call("Emulation.setTouchEmulationEnabled", enabled=False)
        page.viewport(1300, 1030)
    print("touch: a drag paints its line of cells, the right button's colour on request; the prompt takes "
          "the on-screen keyboard's text")


# The editor's targets at their corners: (name, first pixel, last pixel).
FLIP_VERTICAL = ((400, 97), (410, 105))
EDITOR_SAVE = ((400, 67), (410, 75))
CORNER_CELLS = [(1, 1), (30, 1), (1, 30), (30, 30)]


def cell_pixels(x, y):
    """The first and the last screen pixel that select editor cell (x, y)."""
    return (10 * x + 20, 10 * y + 50), (10 * x + 29, 10 * y + 59)


def device_pixel_at(page, x, y, last):
    """The page position of the middle of the first (or the last) device
    pixel that shows screen pixel (x, y)."""
    left, top, sx, sy = page.canvas_box()
    ratio = page.evaluate("window.devicePixelRatio")

    def one(origin, scale, v):
        start = math.ceil((origin + v * scale) * ratio - 1e-6)
        end = math.ceil((origin + (v + 1) * scale) * ratio - 1e-6) - 1
        return ((end if last else start) + 0.5) / ratio
    return one(left, sx, x), one(top, sy, y)


def tap(page, x, y):
    """A finger's tap at a page position, and the program has taken it."""
    before = page.stats()["wakeups"]
    touch(page, "touchStart", [(x, y)])
    touch(page, "touchEnd", [])
    page.wait_idle(before)


def stage_view(page):
    """The stage's visible area: left, top, width, height in CSS pixels."""
    return page.evaluate("(() => { const s = document.getElementById('stage'), r = s.getBoundingClientRect();"
                         " return [r.left, r.top, s.clientWidth, s.clientHeight, s.scrollLeft, s.scrollTop]; })()")


def two_fingers(page, x, y, dx, dy, spread=80, spread_to=None, steps=5):
    """Two fingers put down across (x, y), moved by (dx, dy) and spread (or
    pinched) from spread to spread_to apart, then lifted."""
    spread_to = spread if spread_to is None else spread_to
    for i in range(steps + 1):
        half = (spread + (spread_to - spread) * i / steps) / 2
        cx, cy = x + dx * i / steps, y + dy * i / steps
        touch(page, "touchStart" if i == 0 else "touchMove", [(cx - half, cy), (cx + half, cy)])
    touch(page, "touchEnd", [])


def pan_to(page, sx, sy):
    """Moves the zoomed view with two fingers until screen pixel (sx, sy) is
    well inside it; the program sees none of it."""
    before = page.stats()["wakeups"]
    for _ in range(40):
        left, top, width, height, scroll_x, scroll_y = stage_view(page)
        px, py = page.at(sx, sy)
        dx, dy = left + width / 2 - px, top + height / 2 - py
        if abs(dx) < width / 3 and abs(dy) < height / 3:
            break
        # A stroke across the view, the fingers (80 apart) kept inside it.
        dx, dy = max(140 - width, min(width - 140, dx)), max(60 - height, min(height - 60, dy))
        two_fingers(page, left + width / 2 - dx / 2, top + height / 2 - dy / 2, dx, dy)
        time.sleep(0.05)
        if stage_view(page)[4:] == [scroll_x, scroll_y]:
            break  # at the edge of the picture
    check(page.stats()["wakeups"] == before, "two fingers moving the view reached the program")
    left, top, width, height = stage_view(page)[:4]
    px, py = page.at(sx, sy)
    check(left < px < left + width and top < py < top + height, f"screen pixel ({sx}, {sy}) cannot be moved into view")


def zoomed_editor_taps(page, name, colours):
    """At the present zoom, in the editor: taps on the first and then on the
    last device pixel of a cell, of Flip, of the corner cells and of Save act
    on them, each alone; the first pass with the left button, the second
    with the right (Save takes the left only). Ends on the main screen."""
    left_colour, right_colour = page.pixel(535, 225), page.pixel(535, 325)
    check(left_colour != right_colour, f"{name}: both buttons paint {left_colour}")
    shown = cells_of(page.frame())
    if len(set(shown)) != 1:
        return [f"{name}: the editor's icon is not blank (an earlier tap went astray)"]
    clear = shown[0]
    # The colour slot of each cell, 16 for clear, as the work file holds it.
    expected = {c: 16 for c in EDITOR_CELLS}
    slot_of = {colour: slot for slot, colour in enumerate(colours)}
    slot_of[clear] = 16
    failures = []

    def grid_is(what):
        got = dict(zip(EDITOR_CELLS, cells_of(page.frame())))
        wrong = sorted(c for c in EDITOR_CELLS if got[c] != (clear if expected[c] == 16 else colours[expected[c]]))
        if wrong:
            failures.append(f"{name}: after {what}, cells {wrong[:6]} are not as expected")
            expected.update({c: slot_of.get(got[c], -1) for c in EDITOR_CELLS})  # each fault told once

    def tap_pixel(x, y, last):
        pan_to(page, x, y)
        tap(page, *device_pixel_at(page, x, y, last))

    def touch_is_right(right):
        pressed = "true" if right else "false"
        if page.evaluate("document.getElementById('touch-button').getAttribute('aria-pressed')") != pressed:
            tap_element(page, "#touch-button")
            page.wait_for(f"document.getElementById('touch-button').getAttribute('aria-pressed') === '{pressed}'",
                          "the touch control to switch")

    for i, (which, last, colour) in enumerate((("first", False, left_colour), ("last", True, right_colour))):
        touch_is_right(i == 1)
        # Cell (1, 15) differs from (30, 15), which is never painted: each Flip shows.
        tap_pixel(*cell_pixels(1, 15)[i], last)
        expected[(1, 15)] = colours.index(colour)
        grid_is(f"a tap on the {which} pixel of cell (1, 15)")
        for end in (i, 1 - i):
            tap_pixel(*FLIP_VERTICAL[end], end == 1)
            mirrored = {(31 - x, y): c for (x, y), c in expected.items()}
            expected.update(mirrored)
            grid_is(f"a tap on the {('first', 'last')[end]} pixel of Flip")
        for cell in CORNER_CELLS:
            tap_pixel(*cell_pixels(*cell)[i], last)
            expected[cell] = colours.index(colour)
            grid_is(f"a tap on the {which} pixel of cell {cell}")
        touch_is_right(False)
        tap_pixel(*EDITOR_SAVE[i], last)
        page.settle()
        icon = page.read_file(WORK_FILE)[:900]
        if list(icon) != [expected[(x, y)] for x in range(1, 31) for y in range(1, 31)]:
            failures.append(f"{name}: a tap on the {which} pixel of Save did not save the picture shown")
        if i == 0:
            page.type_text("E")
    return failures


EDITOR_CELLS = [(x, y) for x in range(1, 31) for y in range(1, 31)]


def cells_of(frame):
    """The colours of the editor's cells in a frame, in EDITOR_CELLS' order."""
    return [tuple(frame[3 * (py * WIDTH + px):3 * (py * WIDTH + px) + 3]) for px, py in (cell_at(*c) for c in EDITOR_CELLS)]


def check_zoom(page):
    """The zoom for a finger: the + control and two fingers magnify the
    screen in whole device pixels a screen pixel, two fingers move it, and a
    tap selects exactly the pixel under it; back at the fitting size
    nothing has moved."""
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    colours = page.shown_colours()
    failures = []
    try:
        for width, height in ((390, 844), (844, 390)):
            name = f"{width}x{height}"
            page.viewport(width, height, 2, mobile=True)
            page.wait_for(f"window.innerWidth === {width} && vexiloPage.layout().ratio === 2", "the new window size")
            page.type_text("CAE")
            page.settle()
            fitting = page.canvas_box()
            limit = page.evaluate("vexiloPage.layout().zoomLimit")

            # Two fingers spread on the canvas: a step in, about their middle; pinched: back.
            left, top, view_width, view_height = stage_view(page)[:4]
            mx, my = left + view_width / 2 + 23, top + view_height / 2 - 17
            before = page.stats()["wakeups"]
            under = [(m - o) / s for m, o, s in ((mx, fitting[0], fitting[2]), (my, fitting[1], fitting[3]))]
            two_fingers(page, mx, my, 0, 0, spread=80, spread_to=150)
            page.wait_for("vexiloPage.layout().zoom === 1", f"{name}: two fingers spread to zoom in a step")
            box = page.canvas_box()
            now = [(m - o) / s for m, o, s in ((mx, box[0], box[2]), (my, box[1], box[3]))]
            # Where the enlarged screen is narrower than the view it is
            # centred instead; the fingers' middle lies where the other way
            # has room to keep it.
            for axis, (start, room, size) in enumerate(((left, view_width, 640 * box[2]),
                                                        (top, view_height, 480 * box[3]))):
                place = box[axis]
                if size <= room:
                    check(abs(place - (start + (room - size) / 2)) <= 0.5,
                          f"{name}: zoomed in, the screen is {size} wide in a view of {room}, at {place}, not centred")
                else:
                    check(abs(under[axis] - now[axis]) < 1,
                          f"{name}: spread about screen point {under}, which moved to {now}")
            # Two fingers move the view by their way, to the pixel.
            scroll = stage_view(page)[4:]
            most = page.evaluate("(() => { const s = document.getElementById('stage');"
                                 " return [s.scrollWidth - s.clientWidth, s.scrollHeight - s.clientHeight]; })()")
            two_fingers(page, mx, my, -37.3, -21.7)
            moved = [a - b for a, b in zip(stage_view(page)[4:], scroll)]
            expected = [min(most[i], scroll[i] + way) - scroll[i] for i, way in enumerate((37.3, 21.7))]
            check(all(abs(m - e) <= 0.5 for m, e in zip(moved, expected)),
                  f"{name}: two fingers moved 37.3, 21.7 pixels; the view {moved}, not {expected}")
            two_fingers(page, mx, my, 0, 0, spread=200, spread_to=100)
            page.wait_for("vexiloPage.layout().zoom === 0", f"{name}: two fingers pinched to zoom out a step")
            check(page.stats()["wakeups"] == before, f"{name}: two fingers reached the program")
            check(page.canvas_box() == fitting and stage_view(page)[4:] == [0, 0],
                  f"{name}: back at the fitting size the screen is at {page.canvas_box()}, not {fitting}")

            # A finger held still: its press reaches the program while it is down.
            before = page.stats()["wakeups"]
            touch(page, "touchStart", [page.at(*cell_at(15, 15))])
            page.wait_idle(before)
            check(page.pixel(*cell_at(15, 15)) == page.pixel(535, 225), f"{name}: a held finger painted nothing")
            touch(page, "touchEnd", [])
            page.settle()
            page.click(*EditorAbortExit)

            for level in sorted({1, limit}):
                page.type_text("CAE")  # a blank icon in the editor
                while page.evaluate("vexiloPage.layout().zoom") < level:
                    tap_element(page, "#zoom-in")
                    time.sleep(0.05)
                layout = page.evaluate("vexiloPage.layout()")
                left, top, sx, _ = page.canvas_box()
                n = sx * 2
                shown = f"{name} zoomed {level}"
                check(layout["zoom"] == level and abs(n - round(n)) < 1e-9 and
                      abs(left * 2 - round(left * 2)) < 1e-9 and abs(top * 2 - round(top * 2)) < 1e-9 and
                      page.evaluate("document.getElementById('screen').width") == 640,
                      f"{shown}: {sx} CSS pixels a screen pixel at ({left}, {top}), not whole device pixels")
                check(page.evaluate("[document.getElementById('zoom-in').disabled,"
                                    " document.getElementById('zoom-out').disabled]") == [level == limit, False],
                      f"{shown}: the zoom buttons are not enabled as the step allows")
                failures += zoomed_editor_taps(page, shown, colours)
                pan_to(page, 405, 80)
                left, top = page.canvas_box()[:2]
                failures += blocks_unlike_frame(page, shown, left, top, round(n), 2, spots=((385, 60),))
                print(f"zoom: {shown}, {n:g} device pixels a screen pixel, the edge cells, Flip and Save "
                      "tapped at their first and last device pixel")

            # The window's height changes (a phone's address bar comes and
            # goes): the screen point in the view's middle stays there.
            def middle_point():
                view_left, view_top, view_width, view_height = stage_view(page)[:4]
                box = page.canvas_box()
                return [(view_left + view_width / 2 - box[0]) / box[2], (view_top + view_height / 2 - box[1]) / box[3]]
            kept = middle_point()
            page.viewport(width, height - 56, 2, mobile=True)
            page.wait_for(f"window.innerHeight === {height - 56}", "the window's new height")
            # The page lays itself out at the resize event that follows, on
            # a busy machine a moment after the height reads new.
            deadline = time.monotonic() + 3
            after = middle_point()
            while any(abs(a - b) >= 1 for a, b in zip(kept, after)) and time.monotonic() < deadline:
                time.sleep(0.05)
                after = middle_point()
            check(all(abs(a - b) < 1 for a, b in zip(kept, after)) and page.evaluate("vexiloPage.layout().zoom") == limit,
                  f"{name}: a shorter window moved the view's middle from screen point {kept} to {after}")
            page.viewport(width, height, 2, mobile=True)
            page.wait_for(f"window.innerHeight === {height}", "the window's height back")
            while page.evaluate("vexiloPage.layout().zoom") > 0:
                tap_element(page, "#zoom-out")
                time.sleep(0.05)
            check(page.canvas_box() == fitting, f"{name}: zoomed out, the screen is at {page.canvas_box()}, not {fitting}")
    finally:
        page.call("Emulation.setTouchEmulationEnabled", enabled=False)
        page.viewport(1300, 1030)
    check(not failures, "zoom: " + "; ".join(failures[:10]))


# (key, code, Windows key code, modifiers, whether the page takes it);
# modifiers: 1 Alt, 2 Ctrl, 4 Meta, 8 Shift.
BROWSER_KEYS = [
    ("F5", "F5", 116, 0, False), ("r", "KeyR", 82, 2, False), ("l", "KeyL", 76, 2, False),
    ("t", "KeyT", 84, 2, False), ("w", "KeyW", 87, 2, False), ("n", "KeyN", 78, 2, False),
    ("Tab", "Tab", 9, 2, False), ("Tab", "Tab", 9, 0, False), ("r", "KeyR", 82, 4, False),
    ("F11", "F11", 122, 0, False), ("F12", "F12", 123, 0, False), ("F1", "F1", 112, 0, False),
    ("ArrowLeft", "ArrowLeft", 37, 1, False), ("ArrowRight", "ArrowRight", 39, 1, False),
    ("PageDown", "PageDown", 34, 2, False),
    ("r", "KeyR", 82, 0, True), ("Enter", "Enter", 13, 0, True), ("Backspace", "Backspace", 8, 0, True),
    ("Escape", "Escape", 27, 0, True), ("ArrowDown", "ArrowDown", 40, 0, True), ("PageDown", "PageDown", 34, 0, True),
    ("Home", "Home", 36, 0, True), ("z", "KeyZ", 90, 2, True), ("y", "KeyY", 89, 2, True),
    ("Z", "KeyZ", 90, 10, True), ("7", "Digit7", 55, 0, True),
]


def check_browser_keys(page):
    page.evaluate("window.keysSeen = []; window.addEventListener('keydown', e => {"
                  " window.keysSeen.push(e.defaultPrevented); e.preventDefault(); })")
    wrong = []
    for key, code, vk, modifiers, taken in BROWSER_KEYS:
        text = key if len(key) == 1 and not modifiers & 6 else ""
        page.key(key, code, text, vk, modifiers, then_wait=False)
        # Some shortcuts (Ctrl+T, Ctrl+W) the browser keeps before any page sees them.
        seen = bool(page.evaluate("window.keysSeen.splice(0).pop()"))
        if seen != taken:
            wrong.append(f"{'+'.join(m for b, m in ((2, 'Ctrl'), (1, 'Alt'), (4, 'Meta'), (8, 'Shift')) if modifiers & b) or 'plain'} "
                         f"{key}: {'taken' if seen else 'left to the browser'}")
    page.settle()
    check(not wrong, "keys: " + "; ".join(wrong))
    print(f"keys: {sum(1 for k in BROWSER_KEYS if not k[4])} browser shortcuts left to the browser, "
          f"{sum(1 for k in BROWSER_KEYS if k[4])} of the program's keys taken")


# (name, bytes, added or the words of the reason)
UPLOADS = [
    ("GOOD.ico", 1800, True),
    ("lower.ICO", 900, True),
    ("x~y z.ico", 900, True),
    ("L" * 245 + ".ico", 900, True),           # ICONS\ and this: 255 characters, the prompt's all
    ("L" * 246 + ".ico", 900, "longer than the prompt"),
    ("noext", 900, "does not end in .ico"),
    ("picture.png", 900, "does not end in .ico"),
    ("\u00dcber.ico", 900, "cannot be typed"),
    ("back\\slash.ico", 900, "takes for directories"),
    ("short.ico", 1000, "900-byte records"),
    ("empty.ico", 0, "900-byte records"),
    ("arrows.ico", 2700, True),                 # ARROWS.ico is there: asked, and replaced
]


def check_uploads(page, scratch):
    folder = os.path.join(scratch, "uploads")
    os.mkdir(folder)
    paths = []
    for name, size, _ in UPLOADS:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(bytes([3]) * size)
        paths.append(path)
    document = page.call("DOM.getDocument")["root"]["nodeId"]
    node = page.call("DOM.querySelector", nodeId=document, selector="#add-files")["nodeId"]
    page.tools.dialogs.clear()
    page.call("DOM.setFileInputFiles", nodeId=node, files=paths)
    page.wait_for("document.getElementById('note').textContent.startsWith('Added')", "the upload's note")
    page.settle()
    note, files = page.note(), page.files()
    wrong = []
    for name, size, expected in UPLOADS:
        stored = "ARROWS.ico" if name == "arrows.ico" else name
        if expected is True:
            if stored not in files or len(page.read_file(ICONS + "/" + stored)) != size:
                wrong.append(f"{name[:20]} was not added")
        else:
            if name in files:
                wrong.append(f"{name[:20]} was added")
            if f"{name}: " not in note or expected not in note.split(f"{name}: ", 1)[1].split(";")[0]:
                wrong.append(f"the note does not say why {name[:20]} was refused ({expected})")
    check(page.tools.dialogs == ["Replace ARROWS.ico in ICONS?"], f"questions asked: {page.tools.dialogs}")
    check(not wrong, "uploads: " + "; ".join(wrong) + f" (note: {note[:300]})")
    print(f"uploads: {sum(1 for u in UPLOADS if u[2] is True)} added, {sum(1 for u in UPLOADS if u[2] is not True)} "
          "refused with their reasons")


def captured_downloads(page, click_label):
    """Clicks a Download… entry with the mouse; returns (name, bytes) of what it saved."""
    page.evaluate("window.saved = []; if (!window.savedHooked) { window.savedHooked = true;"
                  " HTMLAnchorElement.prototype.click = function () { window.saved.push([this.download, this.href]); }; }")
    page.evaluate("document.getElementById('download').click()")
    page.wait_for("document.getElementById('downloads').open", "the download list")
    x, y = page.evaluate("(() => { const b = [...document.querySelectorAll('#download-list button')]"
                         f".find(b => b.textContent.includes({json.dumps(click_label)}));"
                         " b.scrollIntoView(); const r = b.getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    for kind in ("mousePressed", "mouseReleased"):
        page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)
    page.wait_for("window.saved.length > 0", f"the download of {click_label}")
    name, url = page.evaluate("window.saved[0]")
    data = page.evaluate(f"fetch({json.dumps(url)}).then(r => r.arrayBuffer()).then(b => {{ const d = new Uint8Array(b);"
                         " let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
                         " return btoa(s); })", await_promise=True)
    return name, base64.b64decode(data)


def natural_key(name):
    import re
    return [(0, int(p), len(p)) if p.isdigit() else (1, p, 0) for p in re.findall(r"\d+|\D+", name.upper())]


def icon_rgba(icon, colours, size):
    """The icon on 32×32 with a clear border, blocks of size/32; at 16 the
    most frequent of each 2×2, ties to the first."""
    def value(x, y):
        if x < 1 or y < 1 or x > 30 or y > 30:
            return 16
        v = icon[(x - 1) * 30 + (y - 1)]
        return v if v < 16 else 16
    out = []
    for y in range(size):
        for x in range(size):
            if size == 16:
                four = [value(2 * x, 2 * y), value(2 * x + 1, 2 * y), value(2 * x, 2 * y + 1), value(2 * x + 1, 2 * y + 1)]
                v = max(four, key=lambda w: (four.count(w), -four.index(w)))
            else:
                v = value(x // (size // 32), y // (size // 32))
            out.append((0, 0, 0, 0) if v == 16 else colours[v] + (255,))
    return out


def check_downloads(page):
    colours = page.shown_colours()
    for name in ("RECOVER2.ico", "RECOVER10.ico", "Recover9.ico"):
        if page.read_file(ICONS + "/" + name) is None:
            page.write_file(ICONS + "/" + name, bytes([16]) * 1800)
    files = [n for n in page.files() if os.path.splitext(n)[1].lower() == ".ico"]
    labels = page.evaluate("(() => { vexiloPage; document.getElementById('download').click();"
                           " const l = [...document.querySelectorAll('#download-list li > button')].map(b => b.textContent);"
                           " document.getElementById('downloads').close(); return l; })()")
    listed = [l.split(" (")[0] for l in labels if l.split(" (")[0] in files]
    check(listed == sorted(files, key=natural_key), f"the download list's order: {listed[:12]}")

    name, data = captured_downloads(page, "ICONS.zip")
    check(name == "ICONS.zip", f"the zip is named {name}")
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        entries = z.infolist()
        check([e.filename for e in entries] == ["ICONS/" + n for n in sorted(files, key=natural_key)],
              "the zip's entries are not the icon files in natural order")
        for e in entries[:5] + entries[-3:]:
            mtime = page.evaluate(f"FS.stat({json.dumps('/workspace/' + e.filename)}).mtime.getTime()") / 1000
            t = time.gmtime(mtime)
            expected = (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec // 2 * 2)
            check(e.date_time == expected, f"{e.filename}: dated {e.date_time}, its file {expected}")
            check(z.read(e) == page.read_file("/workspace/" + e.filename), f"{e.filename}: other bytes")

    arrows = page.read_file(ICONS + "/ARROWS.ico")
    name, data = captured_downloads(page, "ARROWS-png.zip")
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        names = z.namelist()
        count = len(arrows) // 900 - 1
        check(names == [f"ARROWS-{n:03d}.png" for n in range(1, count + 1)], f"per-icon PNGs: {names[:4]}…")
        for n in (1, count):
            size, bpp, pixels = read_png(z.read(names[n - 1]))
            check(size == (30, 30) and bpp == 4, f"{names[n - 1]}: {size}")
            icon = arrows[900 * n:900 * (n + 1)]
            got = [tuple(pixels[i:i + 4]) for i in range(0, len(pixels), 4)]
            want = [(0, 0, 0, 0) if icon[x * 30 + y] >= 16 else colours[icon[x * 30 + y]] + (255,)
                    for y in range(30) for x in range(30)]
            check(got == want, f"{names[n - 1]}: its pixels are not the icon's")

    # Icons whose 2x2 blocks hold every mix: ties, clear among them, a damaged value.
    pattern = bytes(((x * 7 + y * 13) // 3) % 18 for x in range(30) for y in range(30))
    page.write_file(ICONS + "/WINICO.ico", bytes([16]) * 900 * 5 + pattern)
    page.type_text("C")
    page.type_text("LWINICO")
    page.enter()
    page.click(1 + 30 * 4 + 15, 15)  # icon 5
    page.settle()
    name, data = captured_downloads(page, "Windows icon")
    icon = page.read_file(WORK_FILE)[4 * 901:4 * 901 + 900]
    check(icon == pattern, "icon 5 is not the one loaded")
    check(name == "vexilo-icon-5.ico", f"the Windows icon is named {name}")
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    check((reserved, kind, count) == (0, 1, 5), f"Windows icon header {reserved, kind, count}")
    for i in range(count):
        w, h, _, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
        size = w or 256
        entry = data[offset:offset + length]
        want = icon_rgba(icon, colours, size)
        if size <= 64:
            header = struct.unpack("<IiiHH", entry[:16])
            check(header == (40, size, 2 * size, 1, 32), f"the {size} px entry's bitmap header {header}")
            got = []
            for y in range(size):
                row = size - 1 - y
                for x in range(size):
                    b, g, r, a = entry[40 + 4 * (row * size + x):44 + 4 * (row * size + x)]
                    got.append((r, g, b, a) if a else (0, 0, 0, 0))
            mask_row = (size + 31) // 32 * 4
            mask = entry[40 + 4 * size * size:]
            holes = [(x, y) for y in range(size) for x in range(size)
                     if bool(mask[(size - 1 - y) * mask_row + x // 8] & (0x80 >> (x % 8))) != (want[y * size + x][3] == 0)]
            check(not holes, f"the {size} px entry's mask is wrong at {holes[:3]}")
        else:
            (pw, ph), bpp, pixels = read_png(entry)
            check((pw, ph, bpp) == (size, size, 4), f"the {size} px entry is {pw}x{ph}")
            got = [tuple(pixels[i:i + 4]) for i in range(0, len(pixels), 4)]
            got = [p if p[3] else (0, 0, 0, 0) for p in got]
        check(got == want, f"the {size} px entry's pixels are not the icon's")
    print(f"downloads: ICONS.zip with {len(files)} files in natural order and their times, "
          f"{len(arrows) // 900 - 1} PNGs of ARROWS, icon 5 as a Windows icon of 16, 32, 64, 128 and 256 px")
    page.type_text("C")


def check_offline(page, server):
    page.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
    page.wait_for("navigator.serviceWorker.controller !== null", "the service worker to take the page")
    files = page.files()
    server.shutdown()
    server.server_close()
    page.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1, uploadThroughput=-1)
    try:
        page.reload()
        check(page.files() == files, "offline: the workspace is not the same")
        page.type_text("A")
    finally:
        page.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                  uploadThroughput=-1)
    print("offline: the page started from its service worker with no server, the workspace there")


# ---- the browser and the server ----

def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def start_server(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass


def start_chromium(binary, profile):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
             "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1", "about:blank"]
    if os.geteuid() == 0:
        flags.insert(0, "--no-sandbox")  # chromium refuses to run as root with its sandbox
    process = subprocess.Popen([binary] + flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    end = time.monotonic() + 30
    while time.monotonic() < end:
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if len(lines) >= 2:
                return process, f"ws://127.0.0.1:{lines[0]}{lines[1]}"
        if process.poll() is not None:
            raise Failure(f"chromium exited with {process.returncode} before it listened")
        time.sleep(0.05)
    raise Failure("chromium did not open its DevTools port")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site_dir")
    parser.add_argument("replay")
    parser.add_argument("demo")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    args.replay = os.path.abspath(args.replay)

    binary = find_chromium()
    if not binary or websocket is None:
        print("browser test skipped: " + ("chromium is not installed" if not binary else "python3-websocket is missing"))
        return 77

    scratch = tempfile.mkdtemp(prefix="vexilo-web-")
    server = start_server(args.site_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    process = None
    compared = []
    started = time.monotonic()
    try:
        # The replay's side of the session first: its snapshots are the truth.
        first_ws = os.path.join(scratch, "replay1")
        shutil.copytree(args.demo, first_ws)
        os.mkdir(os.path.join(first_ws, "snaps"))
        run_replay(args.replay, first_ws, replay_script(FIRST_RUN, "snaps"), "first")
        second_ws = os.path.join(scratch, "replay2")
        shutil.copytree(first_ws, second_ws, ignore=shutil.ignore_patterns("snaps"))
        os.mkdir(os.path.join(second_ws, "snaps"))
        run_replay(args.replay, second_ws, replay_script(SECOND_RUN, "snaps"), "second")

        process, ws_url = start_chromium(binary, os.path.join(scratch, "profile"))
        tools = DevTools(ws_url)
        page = tools.open_page(url)

        # A first visit: the demo workspace, then the session.
        check(page.files() == ["ARROWS.ico", "DESKTOP.ico", "FACES.ico"], f"first visit: ICONS holds {page.files()}")
        check_wheel_counting(page)
        only = os.environ.get("VEXILO_TEST_ONLY")  # for work on one check: its function's name
        if only:
            globals()[only](page, *({"check_uploads": [scratch], "check_offline": [server]}.get(only, [])))
            return 0
        run_in_page(page, FIRST_RUN, os.path.join(first_ws, "snaps"), compared, args.screenshot)
        saved = page.read_file(ICONS + "/WEBTEST.ico")
        check(saved == open(os.path.join(first_ws, "ICONS", "WEBTEST.ico"), "rb").read(),
              "WEBTEST.ico in the page differs from the replay's")
        page.settle()
        page.reload()
        run_in_page(page, SECOND_RUN, os.path.join(second_ws, "snaps"), compared)
        check(page.read_file(ICONS + "/WEBTEST.ico") == saved, "WEBTEST.ico changed over the reload")
        page.settle()

        # Idle: no main-thread work at all for a while.
        time.sleep(0.5)
        before_stats, before = page.stats(), page.metrics()
        time.sleep(IDLE_SECONDS)
        after_stats, after = page.stats(), page.metrics()
        task_ms = (after["TaskDuration"] - before["TaskDuration"]) * 1000
        script_ms = (after["ScriptDuration"] - before["ScriptDuration"]) * 1000
        check(after_stats["wakeups"] == before_stats["wakeups"] and after_stats["presents"] == before_stats["presents"],
              f"idle: the program woke {after_stats['wakeups'] - before_stats['wakeups']} times")
        check(script_ms <= 1 and task_ms <= 20, f"idle: {task_ms:.1f} ms of tasks, {script_ms:.1f} ms of script")
        print(f"idle {IDLE_SECONDS} s: {task_ms:.2f} ms of main-thread tasks, {script_ms:.2f} ms of script, no wake-up")

        check_reloads_lose_nothing(page)
        check_recovery_only_when_unsaved(page)
        check_layout_table(page)
        check_viewports(page)
        check_strokes(page)
        check_touch(page)
        check_zoom(page)
        check_browser_keys(page)
        check_uploads(page, scratch)

        # A second tab: the workspace is in use; it says so, and nothing else, and writes nothing.
        stored = page.stats()["storage"]["stores"]
        target = tools.call("Target.createTarget", url=url)["targetId"]
        session = tools.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        other = Page.__new__(Page)
        other.tools, other.target, other.session, other.url = tools, target, session, url
        other.call("Runtime.enable")
        other.wait_for("document.body.classList.contains('other-tab')", "the second tab's message")
        shown = other.evaluate("document.body.innerText.trim()")
        check(shown == "Vexilo is open in another tab of this browser; close it there to use it here",
              f"the second tab shows {shown!r}")
        check(other.evaluate("vexiloPage.stats.presents === 0 && vexiloPage.stats.storage.stores === 0"),
              "the second tab ran the program or wrote to the workspace")
        print(f"second tab: {shown}")
        other.close()
        page.call("Page.bringToFront")

        check_downloads(page)

        # Add, Delete, reload: recovered.
        recovered_before = page.recovery_files()
        page.type_text("CAAA")  # an empty library, then three blank icons
        page.click(45, 15)
        page.type_text("D")
        page.settle()
        page.reload()
        new = sorted(set(page.recovery_files()) - set(recovered_before))
        check(len(new) == 1, f"Add, Delete, reload: recovery files {new}")
        # The leading record, then the two live blank icons: icon 2 was deleted.
        check(page.read_file(ICONS + "/" + new[0])[900:] == bytes([16]) * 900 * 2,
              f"Add, Delete, reload: {new[0]} does not hold the two blank icons")
        print(f"Add, Delete, reload: recovered into {new[0]}")

        check_offline(page, server)
        server = None

        # Quit: the page says so, and the work file is gone.
        recoveries_at_quit = page.recovery_files()
        page.key("q", "KeyQ", "q", ord("Q"), then_wait=False)
        page.wait_for("vexiloPage.stats.ended && !vexiloPage.workspace.locked", "Quit")
        text = page.evaluate("document.getElementById('ended').textContent")
        check(text == "Vexilo has ended \u2014 reload to start again" and page.stats()["exitCode"] == 0,
              f"after Quit the page says {text!r}")
        check("TempSprt.A#$" not in page.files("/workspace"), "Quit left the work file")
        page.reload()
        check(page.recovery_files() == recoveries_at_quit, "a reload after Quit recovered a work file")
        print("Quit: page text shown, work file erased")
        for name, diff in compared:
            print(f"screen {name}: {diff} pixels differ")
        print(f"browser test: every check passed in {time.monotonic() - started:.0f} s")
        return 0
    except Failure as e:
        print(f"browser test FAILED: {e}")
        return 1
    finally:
        if process:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        if server:
            server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
