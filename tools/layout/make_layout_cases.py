#!/usr/bin/env python3
# make_layout_cases.py OUT: writes the window layout's table of cases
# (tests/host/window_layout_cases.txt) from the rule worked out in exact
# fractions, apart from the code it tests. A fractional position is kept
# only where double arithmetic gives the exact answer too (a decimal that
# lies on a cell edge but has no exact binary form cannot be promised).
import sys
from fractions import Fraction as F
import math

def layout(W, H, dpr):
    m = max(0, min(W // 4, H // 3))
    w, h = 4 * m, 3 * m
    x, y = max(0, (W - w) // 2), max(0, (H - h) // 2)
    k = max(1, min(16, math.ceil(F(w) * F(dpr) / 640)))
    return x, y, w, h, k

def exact(p, o, size, n):
    # p a Fraction
    if size == 0:
        return 0, 1
    s = math.floor((p - o) * n / size)
    out = not (0 <= s < n)
    return min(max(s, 0), n - 1), int(out)

def floatmap(p, o, size, n):
    s = math.floor((float(p) - o) * n / size)
    return s

lines = []
sizes = [(640, 480, "1"), (1300, 740, "1"), (1366, 768, "1"), (1920, 1080, "1"), (2560, 1440, "1"),
         (3840, 2160, "1"), (384, 288, "1"), (960, 720, "1"), (800, 600, "1"), (1000, 480, "1"),
         (640, 600, "1"), (3, 2, "1"), (1366, 768, "2"), (384, 288, "3"), (1300, 740, "1.5"), (1024, 768, "1.25")]
for W, H, d in sizes:
    x, y, w, h, k = layout(W, H, F(d))
    lines.append(f"layout {W} {H} {d} {x} {y} {w} {h} {k}")
points = []
def add(W, H, d, px, py, note=""):
    x, y, w, h, k = layout(W, H, F(d))
    sx, ox = exact(px, x, w, 640)
    sy, oy = exact(py, y, h, 480)
    if w:
        assert floatmap(px, x, w, 640) == math.floor((px - x) * 640 / w), (W, H, px)
        assert floatmap(py, y, h, 480) == math.floor((py - y) * 480 / h), (W, H, py)
    points.append((W, H, d, px, py, sx, sy, ox | oy, note))

def first_pixel(o, size, n, i):
    # the first integer window pixel whose centre maps to screen pixel i
    return math.ceil(o + F(i * size, n) - F(1, 2))

def fmt(v):
    v = F(v)
    if v.denominator == 1:
        return str(v.numerator)
    return repr(float(v))

for W, H, d in [(640, 480, "1"), (1300, 740, "1"), (1366, 768, "1"), (1920, 1080, "1"), (2560, 1440, "1"),
                (3840, 2160, "1"), (384, 288, "1"), (960, 720, "1")]:
    x, y, w, h, k = layout(W, H, F(d))
    midy = F(first_pixel(y, h, 480, 240)) + F(1, 2)
    midx = F(first_pixel(x, w, 640, 320)) + F(1, 2)
    for i in (0, 1, 2, 319, 638, 639):
        a = first_pixel(x, w, 640, i)
        b = first_pixel(x, w, 640, i + 1) - 1
        add(W, H, d, F(a) + F(1, 2), midy, f"first column of screen column {i}")
        add(W, H, d, F(b) + F(1, 2), midy, f"last column of screen column {i}")
    for j in (0, 1, 239, 478, 479):
        a = first_pixel(y, h, 480, j)
        b = first_pixel(y, h, 480, j + 1) - 1
        add(W, H, d, midx, F(a) + F(1, 2), f"first row of screen row {j}")
        add(W, H, d, midx, F(b) + F(1, 2), f"last row of screen row {j}")
    # just outside the picture on each side, and the window's own corners
    add(W, H, d, F(x) - F(1, 2), midy, "the window pixel left of the picture")
    add(W, H, d, F(x + w) + F(1, 2), midy, "the window pixel right of the picture")
    add(W, H, d, midx, F(y) - F(1, 2), "above the picture")
    add(W, H, d, midx, F(y + h) + F(1, 2), "below the picture")
    add(W, H, d, F(1, 2), F(1, 2), "the window's first pixel")
    add(W, H, d, F(W) - F(1, 2), F(H) - F(1, 2), "the window's last pixel")

# fractional positions: a page's CSS offsets, on and beside the cell edges
for W, H, d, px, py, note in [
        (384, 288, "1", F("0.6"), F("0.6"), "scale 0.6: exactly on the edge of pixel 1"),
        (384, 288, "1", F("0.59"), F("0.59"), "scale 0.6: just before it"),
        (384, 288, "1", F("1.8"), F("1.2"), "scale 0.6: edges of pixels 3 and 2"),
        (384, 288, "1", F("383.99"), F("287.99"), "scale 0.6: the picture's last point"),
        (384, 288, "1", F("384"), F("100"), "scale 0.6: the right edge itself is outside"),
        (640, 480, "1", F("0"), F("0"), "scale 1: the picture's first point"),
        (640, 480, "1", F("0.999"), F("479.999"), "scale 1: within pixel 0 and row 479"),
        (640, 480, "1", F("-0.001"), F("10"), "scale 1: a hair left of the picture"),
        (960, 720, "1", F("1.5"), F("1.4999"), "scale 1.5: on the edge of pixel 1; just above row 1"),
        (960, 720, "1", F("958.5"), F("718.5"), "scale 1.5: the start of pixel 639 and row 479"),
        (960, 720, "1", F("0.75"), F("0.75"), "scale 1.5: the middle of pixel 0"),
        (1920, 1080, "1", F("240"), F("0"), "scale 2.25: the picture's first point"),
        (1920, 1080, "1", F("242.25"), F("2.25"), "scale 2.25: the edge of pixel 1 and row 1"),
        (1920, 1080, "1", F("242.24"), F("2.24"), "scale 2.25: just before it"),
        (1920, 1080, "1", F("239.75"), F("540"), "scale 2.25: in the left bar"),
        (1920, 1080, "1", F("1679.75"), F("1079.75"), "scale 2.25: the last point of pixel 639 and row 479"),
        (1920, 1080, "1", F("1680"), F("540"), "scale 2.25: the right bar's first point"),
        (1300, 740, "1", F("159.5"), F("1.5"), "1300x740: the end of pixel 0 (1.5375 units a pixel), row 0"),
        (1300, 740, "1", F("159.54"), F("2.55"), "1300x740: the start of pixel 1 and row 1"),
        (1366, 768, "2", F("171"), F("1.6"), "1366x768 at 2 device pixels a unit: pixel 0, row 1"),
        ]:
    add(W, H, d, px, py, note)

with open(sys.argv[1], "w") as f:
    f.write("""# Cases of the window layout rule, read by tests/host/window_layout_test.cpp
# and by the web page's browser test: one case a line, fields separated by
# spaces, '#' starts a comment line, a blank line is nothing.
#
#   layout W H DPR  X Y WIDTH HEIGHT UPSCALE
#     a window of W by H units (DPR device pixels a unit) draws the picture
#     at X,Y, WIDTH by HEIGHT units, from an integer upscale of UPSCALE
#   point W H DPR  PX PY  SX SY OUTSIDE
#     in that window, the position PX,PY (decimals allowed) lies on screen
#     pixel SX,SY (clamped to the screen); OUTSIDE is 1 when the position
#     is not on the picture, else 0
#
# An integer window pixel n is the position n + 0.5, its centre: the point
# cases at .5 give the first and the last window pixel of a screen pixel.
# The expected values were worked out with exact fractions, not with the
# code under test.

""")
    for l in lines:
        f.write(l + "\n")
    f.write("\n")
    seen = set()
    for (W, H, d, px, py, sx, sy, o, note) in points:
        key = (W, H, d, px, py)
        if key in seen:
            continue
        seen.add(key)
        if note:
            f.write(f"# {note}\n")
        f.write(f"point {W} {H} {d} {fmt(px)} {fmt(py)} {sx} {sy} {o}\n")
