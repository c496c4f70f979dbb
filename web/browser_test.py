#!/usr/bin/env python3
"""The web page in a real browser: headless chromium from a local server on
127.0.0.1, driven through the DevTools protocol with real input events.

One session (demo files loaded, the grid moved a row by the wheel and back,
an icon selected and edited with both buttons, the library saved under a
new name, the page reloaded, that file loaded again) runs in the page and,
from the same list of steps, as a vexilo-replay script; every screen of the
canvas must equal its replay snapshot, and the tab's title the replay's
window title. The wheel over the canvas never scrolls the page, and the
page adds a browser's wheel deltas up into notches as a table of cases
says. Then: the page idles (no main-thread work for 5 s), a second tab
finds the workspace in use and touches nothing, Add, Delete and a reload
recover the library, and Quit ends the page with its text.

usage: browser_test.py PAGE_DIR VEXILO_REPLAY DEMO_DIR [--screenshot FILE]
Exit 0 when every check passed, 1 on a failure, 77 when chromium is missing.
"""

import argparse
import base64
import functools
import hashlib
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

WIDTH, HEIGHT = 640, 480
IDLE_SECONDS = 5


class Failure(Exception):
    pass


# ---- a WebSocket client, just enough for the DevTools protocol ----

class WebSocket:
    def __init__(self, host, port, path):
        self.sock = socket.create_connection((host, port), timeout=60)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        response = b""
        while b"\r\n\r\n" not in response:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise Failure("the browser closed the DevTools connection during the handshake")
            response += chunk
        head, self.buffer = response.split(b"\r\n\r\n", 1)
        accept = base64.b64encode(hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
        if b" 101 " not in head.split(b"\r\n")[0] or accept not in head:
            raise Failure("the DevTools WebSocket handshake failed: " + head.decode(errors="replace"))

    def send(self, text):
        data = text.encode()
        header = bytearray([0x81])
        if len(data) < 126:
            header.append(0x80 | len(data))
        elif len(data) < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", len(data))
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", len(data))
        mask = os.urandom(4)
        self.sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 20)
            if not chunk:
                raise Failure("the browser closed the DevTools connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            length = b1 & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise Failure("the browser closed the DevTools connection")
            if opcode in (0, 1, 2):
                message += payload
                if b0 & 0x80:
                    return message.decode()


class DevTools:
    """One connection to the browser; commands go to a page's session."""

    def __init__(self, port, path):
        self.ws = WebSocket("127.0.0.1", port, path)
        self.next_id = 0
        self.events = []

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Failure(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self.events.append(reply)

    def open_page(self, url):
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        return Page(self, target, session, url)


class Page:
    def __init__(self, tools, target, session, url):
        self.tools, self.target, self.session, self.url = tools, target, session, url
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Performance.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=1300, height=1030, deviceScaleFactor=1, mobile=False)
        self.navigate()

    def call(self, method, **params):
        return self.tools.call(method, session=self.session, **params)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise Failure(f"in the page: {expression}: {result['exceptionDetails'].get('text')}"
                          f" {result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def navigate(self):
        self.call("Page.navigate", url=self.url)
        self.wait_for("typeof vexiloPage !== 'undefined' && (vexiloPage.stats.ended || "
                      "(vexiloPage.stats.presents > 0 && vexiloPage.stats.sleepingIndefinitely))", "the page to start")

    def reload(self):
        self.call("Page.reload", ignoreCache=True)
        time.sleep(0.2)
        self.wait_for("typeof vexiloPage !== 'undefined' && vexiloPage.stats.presents > 0 && "
                      "vexiloPage.stats.sleepingIndefinitely", "the reloaded page to start")

    def wait_for(self, condition, what, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                if self.evaluate(condition):
                    return
            except Failure:
                pass  # between documents while it reloads
            time.sleep(0.02)
        stats = self.evaluate("typeof vexiloPage === 'undefined' ? null : JSON.stringify(vexiloPage.stats)")
        raise Failure(f"timed out waiting for {what} (stats {stats}){self.console()}")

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

    # The program took everything and is waiting for input again.
    def wait_idle(self, wakeups_before):
        self.wait_for(f"vexiloPage.stats.wakeups > {wakeups_before} && vexiloPage.stats.sleepingIndefinitely "
                      "&& vexiloPage.stats.queued === 0", "the program to wait again")

    def settle(self):
        self.wait_for("vexiloPage.stats.sleepingIndefinitely && !vexiloPage.stats.flushScheduled && "
                      "vexiloPage.stats.flushesRunning === 0", "the workspace flush")

    def canvas_geometry(self):
        return self.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                             " return [r.left, r.top, r.width / 640]; })()")

    def mouse(self, kind, x, y, button="none", buttons=0):
        left, top, scale = self.canvas_geometry()
        self.call("Input.dispatchMouseEvent", type=kind, x=left + (x + 0.5) * scale, y=top + (y + 0.5) * scale,
                  button=button, buttons=buttons, clickCount=1 if kind != "mouseMoved" else 0)

    def click(self, x, y, button="left"):
        before = self.stats()["wakeups"]
        bit = 1 if button == "left" else 2
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, bit)
        self.mouse("mouseReleased", x, y, button, 0)
        self.wait_idle(before)

    def key(self, key, code, text="", vk=0, then_wait=True):
        before = self.stats()["wakeups"]
        self.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code, text=text,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                  nativeVirtualKeyCode=vk)
        if then_wait:
            self.wait_idle(before)

    def type_text(self, text):
        for c in text:
            code = ("Key" + c.upper()) if c.isalpha() else ("Digit" + c) if c.isdigit() else ""
            self.key(c, code, c, ord(c.upper()))

    def enter(self):
        self.key("Enter", "Enter", "\r", 13)

    # One wheel step per notch, as a notched mouse sends them: positive
    # turned toward the user, which scrolls a page down.
    def wheel_at(self, client_x, client_y, notches):
        for _ in range(abs(notches)):
            self.call("Input.dispatchMouseEvent", type="mouseWheel", x=client_x, y=client_y, deltaX=0,
                      deltaY=120 if notches > 0 else -120)

    def scroll_y(self):
        return self.evaluate("window.scrollY")

    def wheel(self, notches):
        """Turns the wheel over the canvas; the program moves its grid and the
        page stays where it is, although it could scroll either way: a step
        over the page's header scrolls it and reaches no program."""
        self.evaluate("document.documentElement.style.scrollbarWidth = 'none';"
                      "document.body.style.paddingBottom = '2000px'; window.scrollTo(0, 0)")
        try:
            before = self.stats()
            self.wheel_at(20, 10, 1)
            self.wait_for("window.scrollY > 0", "the wheel over the header to scroll the page", timeout=5)
            after = self.stats()
            if after["wakeups"] != before["wakeups"] or after["queued"] != 0:
                raise Failure("the wheel over the header reached the program")
            self.evaluate("window.scrollTo(0, 100)")
            self.wait_for("window.scrollY === 100", "the page to scroll to 100")
            left, top, scale = self.canvas_geometry()
            self.wheel_at(left + 320 * scale, top + 200 * scale, notches)
            self.wait_idle(before["wakeups"])
            # A scroll the page allowed would follow the event within a frame or two.
            time.sleep(0.2)
            if self.scroll_y() != 100:
                raise Failure(f"the wheel over the canvas scrolled the page from 100 to {self.scroll_y()}")
        finally:
            self.evaluate("document.body.style.paddingBottom = ''; document.documentElement.style.scrollbarWidth = '';"
                          "window.scrollTo(0, 0)")

    def canvas(self):
        data = self.evaluate(
            "(() => { const d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
            " return btoa(s); })()")
        rgba = base64.b64decode(data)
        return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)

    def read_file(self, path):
        value = self.evaluate(f"(() => {{ if (!FS.analyzePath({json.dumps(path)}).exists) return null;"
                              f" const d = FS.readFile({json.dumps(path)}); let s = '';"
                              " for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
                              " return btoa(s); })()")
        return None if value is None else base64.b64decode(value)

    def files(self, directory):
        return self.evaluate(f"FS.readdir({json.dumps(directory)}).filter(n => n !== '.' && n !== '..').sort()")

    def metrics(self):
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}

    def close(self):
        self.tools.call("Target.closeTarget", targetId=self.target)


# ---- PNG reading, for the replay's snapshots ----

def read_png_rgb(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG file")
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
    if depth != 8 or colour != 2:
        raise Failure(f"{path}: expected 8-bit RGB")
    raw, stride, bpp = zlib.decompress(idat), width * 3, 3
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
    return (width, height), bytes(out)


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

# (kind, arguments); "snap NAME" compares the canvas with the replay's,
# "title TEXT" the tab's title with the text that the replay checks.
FIRST_RUN = [
    ("keys", "L"), ("keys", "ARROWS"), ("enter",), ("snap", "loaded"), ("title", "Vexilo"),
    # 14 + 16 icons: two rows, so a notch toward the user moves the grid a row.
    ("keys", "L"), ("keys", "DESKTOP"), ("enter",),
    ("wheel", 1), ("snap", "scrolled"), ("title", "Vexilo - icons 22-30 of 30"),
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
    if wrong:
        raise Failure("wheel events: " + "; ".join(wrong))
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
            if title != step[1]:
                raise Failure(f"the tab's title is {title!r}, the replay's window title {step[1]!r}")
        elif kind == "snap":
            size, expected = read_png_rgb(os.path.join(replay_dir, step[1] + ".png"))
            if size != (WIDTH, HEIGHT):
                raise Failure(f"replay snapshot {step[1]} is {size}")
            diff = differing_pixels(page.canvas(), expected)
            compared.append((step[1], diff))
            if diff:
                raise Failure(f"screen '{step[1]}': {diff} of {WIDTH * HEIGHT} pixels differ from the replay")


def run_replay(replay_bin, workspace, script_text, name):
    script = os.path.join(workspace, "..", name + ".replay")
    with open(script, "w") as f:
        f.write(script_text)
    result = subprocess.run([replay_bin, os.path.abspath(script)], cwd=workspace, capture_output=True, timeout=60)
    if result.returncode != 0:
        raise Failure(f"vexilo-replay {name} exited {result.returncode}: {result.stderr.decode(errors='replace')}")


def work_file_of(icon_file):
    """The work file of a library loaded from this icon file alone and never
    changed since: what a killed run leaves behind."""
    with open(icon_file, "rb") as f:
        data = f.read()
    return b"".join(data[i:i + 900] + b"\0" for i in range(900, len(data), 900))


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
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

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
                return process, int(lines[0]), lines[1]
        if process.poll() is not None:
            raise Failure(f"chromium exited with {process.returncode} before it listened")
        time.sleep(0.05)
    raise Failure("chromium did not open its DevTools port")


# ---- the checks ----

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page_dir")
    parser.add_argument("replay")
    parser.add_argument("demo")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    args.replay = os.path.abspath(args.replay)

    binary = find_chromium()
    if not binary:
        print("browser test skipped: chromium is not installed")
        return 77

    scratch = tempfile.mkdtemp(prefix="vexilo-web-")
    server = start_server(args.page_dir)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    process = None
    compared = []
    try:
        # The replay's side of the session first: its snapshots are the truth.
        first_ws = os.path.join(scratch, "replay1")
        shutil.copytree(args.demo, first_ws)
        os.mkdir(os.path.join(first_ws, "snaps"))
        run_replay(args.replay, first_ws, replay_script(FIRST_RUN, "snaps"), "first")
        second_ws = os.path.join(scratch, "replay2")
        shutil.copytree(first_ws, second_ws, ignore=shutil.ignore_patterns("snaps"))
        os.mkdir(os.path.join(second_ws, "snaps"))
        with open(os.path.join(second_ws, "TempSprt.A#$"), "wb") as f:
            f.write(work_file_of(os.path.join(first_ws, "ICONS", "WEBTEST.ico")))
        run_replay(args.replay, second_ws, replay_script(SECOND_RUN, "snaps"), "second")

        process, port, path = start_chromium(binary, os.path.join(scratch, "profile"))
        tools = DevTools(port, path)
        page = tools.open_page(url)

        # A first visit: the demo workspace, then the session.
        if page.files("/workspace/ICONS") != ["ARROWS.ico", "DESKTOP.ico", "FACES.ico"]:
            raise Failure(f"first visit: ICONS holds {page.files('/workspace/ICONS')}")
        check_wheel_counting(page)
        run_in_page(page, FIRST_RUN, os.path.join(first_ws, "snaps"), compared, args.screenshot)
        saved = page.read_file("/workspace/ICONS/WEBTEST.ico")
        if saved != open(os.path.join(first_ws, "ICONS", "WEBTEST.ico"), "rb").read():
            raise Failure("WEBTEST.ico in the page differs from the replay's")
        page.settle()

        # Closing the tab is a killed process: the reload recovers the
        # library, and the saved file is still there.
        page.reload()
        run_in_page(page, SECOND_RUN, os.path.join(second_ws, "snaps"), compared)
        for name in ("WEBTEST.ico", "RECOVER1.ico"):
            if page.read_file("/workspace/ICONS/" + name) != open(os.path.join(second_ws, "ICONS", name), "rb").read():
                raise Failure(f"{name} after the reload differs from the replay's")
        page.settle()

        # Idle: no main-thread work at all for a while.
        time.sleep(0.5)
        before_stats, before = page.stats(), page.metrics()
        time.sleep(IDLE_SECONDS)
        after_stats, after = page.stats(), page.metrics()
        task_ms = (after["TaskDuration"] - before["TaskDuration"]) * 1000
        script_ms = (after["ScriptDuration"] - before["ScriptDuration"]) * 1000
        if after_stats["wakeups"] != before_stats["wakeups"] or after_stats["presents"] != before_stats["presents"]:
            raise Failure(f"idle: the program woke {after_stats['wakeups'] - before_stats['wakeups']} times")
        if script_ms > 1 or task_ms > 20:
            raise Failure(f"idle: {task_ms:.1f} ms of tasks, {script_ms:.1f} ms of script in {IDLE_SECONDS} s")
        print(f"idle {IDLE_SECONDS} s: {task_ms:.2f} ms of main-thread tasks, {script_ms:.2f} ms of script, no wake-up")

        # A second tab: the workspace is in use; it says so and writes nothing.
        second = tools.open_page(url)
        report = second.evaluate("document.getElementById('report').textContent")
        if "in use by another Vexilo" not in report or not second.stats()["ended"]:
            raise Failure(f"second tab: {report!r}")
        if second.stats()["flushes"] != 0:
            raise Failure("second tab wrote to the workspace")
        print(f"second tab: {report}")
        second.close()

        # Add, Delete, reload: recovered.
        recovered_before = [n for n in page.files("/workspace/ICONS") if n.startswith("RECOVER")]
        page.type_text("CAAA")  # an empty library, then three blank icons
        page.click(45, 15)
        page.type_text("D")
        page.settle()
        page.reload()
        recovered = [n for n in page.files("/workspace/ICONS") if n.startswith("RECOVER")]
        new = sorted(set(recovered) - set(recovered_before))
        if len(new) != 1:
            raise Failure(f"Add, Delete, reload: recovery files {recovered} (before {recovered_before})")
        data = page.read_file("/workspace/ICONS/" + new[0])
        # The leading record, then the two live blank icons: icon 2 was deleted.
        if data != bytes([16]) * 900 * 3:
            raise Failure(f"Add, Delete, reload: {new[0]} holds {len(data)} bytes, not the two blank icons")
        print(f"Add, Delete, reload: recovered into {new[0]}")

        # Quit: the page says so, and the work file is gone for the next visit.
        page.key("q", "KeyQ", "q", ord("Q"), then_wait=False)
        page.wait_for("vexiloPage.stats.ended && vexiloPage.stats.flushesRunning === 0", "Quit")
        text = page.evaluate("document.getElementById('ended').textContent")
        if text != "Vexilo has ended \u2014 reload to start again" or page.stats()["exitCode"] != 0:
            raise Failure(f"after Quit the page says {text!r}")
        page.reload()
        if [n for n in page.files("/workspace/ICONS") if n.startswith("RECOVER")] != recovered:
            raise Failure("a reload after Quit recovered a work file that Quit should have erased")
        print("Quit: page text shown, work file erased")
        for name, diff in compared:
            print(f"screen {name}: {diff} pixels differ")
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
        server.shutdown()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
