#!/usr/bin/python3
"""The first beep after the sound device was put away for rest, against a beep
while the device is open, in the same run of the real program.

On a private Xvfb, vexilo runs with SDL's disk audio driver, whose file is
the "device": SDL writes each buffer of sound to it when a real device
would take it. A beep is a Load of a name that does not exist (L, then
Enter). Each round times one beep after 4.5 s of nothing (the device was
closed after 3 s, SdlHost::AudioRestMs, so the beep opens it again) and one
a second after it (the device still open): from the Enter sent to the first
buffer with sound in the file (read every half millisecond), and how much
sound the beep made (the program's beep is 200 ms). Prints the medians,
the rested beep's lateness against the open one, and its length.

usage: bench/beep_after_rest.py [--rounds N] [--each] VEXILO
Needs Xvfb and xdotool.
"""

import argparse
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATE = 44100
BUFFER = 512  # samples of a device buffer, as the program asks for


class DeviceFile:
    """Reads the disk driver's file as it grows, each new piece with the time
    it was seen; a file made anew (the device opened again) starts afresh."""

    def __init__(self, path):
        self.path = path
        self.pieces = []  # (time seen, samples)
        self.lock = threading.Lock()
        self.done = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        f, inode, offset, carry = None, None, 0, b""
        while not self.done:
            try:
                st = os.stat(self.path)
            except FileNotFoundError:
                time.sleep(0.0005)
                continue
            if f is None or st.st_ino != inode or st.st_size < offset:
                if f:
                    f.close()
                f, inode, offset, carry = open(self.path, "rb"), st.st_ino, 0, b""
            if st.st_size > offset:
                f.seek(offset)
                data = carry + f.read(st.st_size - offset)
                seen = time.monotonic()
                offset = st.st_size
                whole = len(data) // 2 * 2
                carry = data[whole:]
                samples = struct.unpack("<%dh" % (whole // 2), data[:whole])
                with self.lock:
                    self.pieces.append((seen, samples))
            time.sleep(0.0005)

    def since(self, t):
        with self.lock:
            return [(seen, s) for seen, s in self.pieces if seen >= t]


def beep(window, device):
    """Sends L then Enter; returns (ms from Enter to the first sound, ms of
    sound) once the beep is over.

    The driver writes the file through stdio, so the file grows four of its
    buffers at a time, each piece seen once the buffer after it is made: a
    buffer's time is when its piece was seen, less one buffer period for
    each buffer from it to the piece's end (the period measured from the
    pieces themselves)."""
    subprocess.run(["xdotool", "key", "--window", window, "l"], check=True)
    time.sleep(0.15)
    subprocess.run(["xdotool", "key", "--delay", "0", "--window", window, "Return"], check=True)
    sent = time.monotonic()
    time.sleep(0.6)
    pieces = device.since(sent - 0.05)
    if len(pieces) < 2:
        return None, 0.0
    buffers = sum(len(s) for _, s in pieces[1:]) / BUFFER
    period = (pieces[-1][0] - pieces[0][0]) / buffers
    first, sounding = None, 0
    for seen, samples in pieces:
        loud = [i for i, v in enumerate(samples) if v != 0]
        if loud and first is None:
            first = seen - (len(samples) // BUFFER - loud[0] // BUFFER) * period
        sounding += len(loud)
    if first is None:
        return None, 0.0
    return (first - sent) * 1000, sounding * 1000 / RATE


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--each", action="store_true", help="print every round's figures too")
    ap.add_argument("vexilo")
    args = ap.parse_args()
    vexilo = os.path.abspath(args.vexilo)
    work = tempfile.mkdtemp(prefix="vexilo-beep-")
    xvfb = app = None
    try:
        rd, wr = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wr)
        display = os.read(rd, 64).decode().strip()
        os.close(rd)
        env = dict(os.environ, DISPLAY=":" + display, SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=os.path.join(work, "device.raw"))
        shutil.copytree(os.path.join(ROOT, "demo"), os.path.join(work, "ws"))
        device = DeviceFile(env["SDL_DISKAUDIOFILE"])
        app = subprocess.Popen([vexilo], cwd=os.path.join(work, "ws"), env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = ""
        for _ in range(400):
            found = subprocess.run(["xdotool", "search", "--name", "^Vexilo$"], env=env, capture_output=True, text=True)
            window = found.stdout.split()[0] if found.stdout.split() else ""
            if window:
                break
            time.sleep(0.02)
        if not window:
            raise SystemExit("no window")
        os.environ["DISPLAY"] = env["DISPLAY"]
        rested, open_, rested_len, open_len = [], [], [], []
        for _ in range(args.rounds):
            time.sleep(4.5)  # the device rests and is put away
            late, length = beep(window, device)
            time.sleep(0.4)  # still open: it rests only after 3 s
            late_open, length_open = beep(window, device)
            if late is None or late_open is None:
                raise SystemExit("a beep made no sound")
            if args.each:
                print("  round: rested %6.1f ms (sound %5.1f), open %6.1f ms (sound %5.1f)" %
                      (late, length, late_open, length_open), flush=True)
            rested.append(late)
            open_.append(late_open)
            rested_len.append(length)
            open_len.append(length_open)
        device.done = True
        r, o = statistics.median(rested), statistics.median(open_)
        print("beep, Enter to the first sound at the device, medians of %d rounds (ms)" % args.rounds)
        print("  device open (reference)     %6.1f   sound %5.1f ms" % (o, statistics.median(open_len)))
        print("  device opened again (rest)  %6.1f   sound %5.1f ms" % (r, statistics.median(rested_len)))
        print("  later by %.1f ms, ratio %.2f; every beep's sound: %.1f-%.1f ms (the beep is 200 ms)" %
              (r - o, r / o, min(rested_len + open_len), max(rested_len + open_len)))
    finally:
        if app:
            app.send_signal(signal.SIGTERM)
            app.wait(timeout=10)
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
