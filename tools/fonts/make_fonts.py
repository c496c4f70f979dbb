#!/usr/bin/env python3
"""Generates the checked-in stroke font tables of src/ui/fonts.

    tools/fonts/make_fonts.py [--hershey DIR] [--out DIR]

Small: the pixel design in small_glyphs.txt becomes horizontal, vertical and
45-degree strokes; the script checks that those strokes light exactly the
designed pixels, so the font is crisp at size 4.

Gothic: the public-domain Hershey gothic English face (gothgbt.jhf of the
Debian package hershey-fonts-data), shifted so that the capital top is at
y = 0 and each glyph's left bearing at x = 0. Only needed when regenerating;
the build uses the generated C++ files.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

FIRST, LAST = 32, 127
GLYPHS = LAST - FIRST + 2  # one more for bytes outside FIRST..LAST
MISSING = GLYPHS - 1

# The Small metrics at size 4: height 8 and these advances.
SMALL_HEIGHT = 8
SMALL_ADVANCE = {33: 3, 39: 4, 124: 4}
SMALL_ADVANCE.update({c: 5 for c in (34, 40, 41, 46, 49, 58, 59, 62, 73, 91,
                                      93, 102, 105, 108, 116, 123)})

# Gothic: Hershey units to pixels at size 4. 7/5 makes "Vexilo" at size 2
# about 83 pixels wide and 21 tall.
GOTHIC_UNIT = (7, 5)
GOTHIC_CAP_TOP = -12  # Hershey y of the capital top


def smallAdvance(code):
    return SMALL_ADVANCE.get(code, 6)


def readSmallDesign(path):
    """Returns {glyph index: set of (x, y)} from the pixel design."""
    glyphs = {}
    lines = open(path, encoding='ascii').read().split('\n')
    i = 0
    while i < len(lines):
        words = lines[i].split()
        i += 1
        if not words or words[0].startswith('#'):
            continue
        if words[0] == 'char':
            index = int(words[1]) - FIRST
            if not 0 <= index < MISSING:
                sys.exit(f'{path}:{i}: code {words[1]} outside {FIRST}..{LAST}')
        elif words[0] == 'missing':
            index = MISSING
        else:
            sys.exit(f'{path}:{i}: expected "char CODE" or "missing"')
        if index in glyphs:
            sys.exit(f'{path}:{i}: glyph {index + FIRST} given twice')
        rows = lines[i:i + SMALL_HEIGHT]
        i += SMALL_HEIGHT
        if len(rows) != SMALL_HEIGHT or any(set(r) - set('.#') or not r for r in rows):
            sys.exit(f'{path}:{i}: a glyph needs {SMALL_HEIGHT} rows of "." and "#"')
        glyphs[index] = {(x, y) for y, row in enumerate(rows)
                         for x, c in enumerate(row) if c == '#'}
    missing = [FIRST + k for k in range(GLYPHS) if k not in glyphs]
    if missing:
        sys.exit(f'{path}: no glyph for {missing}')
    return glyphs


DIRECTIONS = ((1, 0), (0, 1), (1, 1), (1, -1))


def segmentPixels(seg):
    x1, y1, x2, y2 = seg
    n = max(abs(x2 - x1), abs(y2 - y1))
    dx = (x2 > x1) - (x2 < x1)
    dy = (y2 > y1) - (y2 < y1)
    return {(x1 + k * dx, y1 + k * dy) for k in range(n + 1)}


def strokesFromPixels(pixels):
    """Covers the pixels with few straight strokes (H, V or 45 degrees).

    Greedy: take the run that lights most pixels not yet covered, horizontal
    and vertical first on a tie. A run is cut to its uncovered span plus one
    pixel at each end, which keeps joints closed when the glyph is scaled.
    """
    runs = []
    for dx, dy in DIRECTIONS:
        for (x, y) in pixels:
            if (x - dx, y - dy) in pixels:
                continue
            run = [(x, y)]
            while (run[-1][0] + dx, run[-1][1] + dy) in pixels:
                run.append((run[-1][0] + dx, run[-1][1] + dy))
            runs.append((dx, dy, run))
    uncovered = set(pixels)
    strokes = []
    while uncovered:
        def score(r):
            dx, dy, run = r
            return (sum(p in uncovered for p in run), dx == 0 or dy == 0, -run[0][1], -run[0][0])
        dx, dy, run = max(runs, key=score)
        marks = [k for k, p in enumerate(run) if p in uncovered]
        lo, hi = max(marks[0] - 1, 0), min(marks[-1] + 1, len(run) - 1)
        (x1, y1), (x2, y2) = run[lo], run[hi]
        strokes.append((x1, y1, x2, y2))
        uncovered -= set(run[lo:hi + 1])
    # Pixels that touch only at a corner belong to different strokes; link
    # them so that the glyph stays connected when it is scaled up.
    covered = [segmentPixels(s) for s in strokes]
    for (x, y) in sorted(pixels):
        for dy in (1, -1):
            q = (x + 1, y + dy)
            if q in pixels and (x + 1, y) not in pixels and (x, y + dy) not in pixels \
                    and not any((x, y) in c and q in c for c in covered):
                strokes.append((x, y) + q)
    # A single-pixel stroke that a link now covers is redundant.
    for s in [s for s in strokes if s[:2] == s[2:]]:
        if any(t != s and s[:2] in segmentPixels(t) for t in strokes):
            strokes.remove(s)
    lit = set()
    for s in strokes:
        lit |= segmentPixels(s)
    assert lit == pixels, 'strokes must light exactly the designed pixels'
    return sorted(strokes, key=lambda s: (s[1], s[0], s[3], s[2]))


def smallFont(path):
    design = readSmallDesign(path)
    glyphs = []
    for index in range(GLYPHS):
        pixels = design[index]
        advance = 6 if index == MISSING else smallAdvance(index + FIRST)
        wide = [p for p in pixels if p[0] > advance - 2]
        if wide:
            sys.exit(f'{path}: glyph {index + FIRST} reaches its spacing column')
        glyphs.append((advance, strokesFromPixels(pixels) if pixels else []))
    return glyphs


def parseHershey(path):
    """Glyphs of a .jhf file: (left, right, [polyline of (x, y)])."""
    data = open(path, 'rb').read().decode('ascii')
    glyphs = []
    i = 0
    while i < len(data):
        if data[i] in '\r\n':
            i += 1
            continue
        count = int(data[i + 5:i + 8])
        i += 8
        chars = []
        while len(chars) < 2 * count:
            if data[i] not in '\r\n':
                chars.append(data[i])
            i += 1
        left, right = ord(chars[0]) - 82, ord(chars[1]) - 82
        lines, line = [], []
        for k in range(1, count):
            a, b = chars[2 * k], chars[2 * k + 1]
            if (a, b) == (' ', 'R'):
                if line:
                    lines.append(line)
                line = []
            else:
                line.append((ord(a) - 82, ord(b) - 82))
        if line:
            lines.append(line)
        glyphs.append((left, right, lines))
    return glyphs


def gothicFont(path):
    source = parseHershey(path)
    if len(source) < GLYPHS - 1:
        sys.exit(f'{path}: expected {GLYPHS - 1} glyphs, found {len(source)}')
    glyphs = []
    for left, right, lines in source[:GLYPHS - 1]:
        segments = []
        for line in lines:
            points = [(x - left, y - GOTHIC_CAP_TOP) for x, y in line]
            if len(points) == 1:
                points.append(points[0])
            for (x1, y1), (x2, y2) in zip(points, points[1:]):
                segments.append((x1, y1, x2, y2))
        glyphs.append((right - left, segments))
    # Bytes outside 32..127: a hollow box on the capital height.
    glyphs.append((14, [(2, 4, 11, 4), (11, 4, 11, 21), (11, 21, 2, 21), (2, 21, 2, 4)]))
    descender = max(y for c in 'gjpqy' for _, segs in [glyphs[ord(c) - FIRST]]
                    for s in segs for y in (s[1], s[3]))
    return glyphs, descender


def emit(path, name, glyphs, height, unit, source):
    segments = []
    entries = []
    for index, (advance, segs) in enumerate(glyphs):
        xs = [x for s in segs for x in (s[0], s[2])] or [0]
        entries.append((len(segments), len(segs), advance, min(xs), max(xs)))
        segments.extend((index, s) for s in segs)
    ys = [y for _, s in segments for y in (s[1], s[3])]
    for _, s in segments:
        assert all(-128 <= v <= 127 for v in s)
    assert all(0 <= e[2] <= 255 for e in entries)

    def label(index):
        if index == MISSING:
            return 'other bytes'
        code = index + FIRST
        return f"{code} '{chr(code)}'" if 32 < code < 127 else str(code)

    out = [f'// Generated by tools/fonts/make_fonts.py from {source}; do not edit.',
           '#include "ui/fonts/stroke_font.h"', '',
           'namespace vexilo::fonts {', 'namespace {', '',
           'constexpr StrokeSegment segments[] = {']
    for index, (advance, segs) in enumerate(glyphs):
        for k in range(0, len(segs), 6):
            row = ' '.join('{%d, %d, %d, %d},' % s for s in segs[k:k + 6])
            out.append('    ' + row + (f'  // {label(index)}' if k == 0 else ''))
    out += ['};', '', 'constexpr StrokeGlyph glyphs[GlyphCount] = {']
    for index, e in enumerate(entries):
        out.append('    {%d, %d, %d, %d, %d},  // %s' % (*e, label(index)))
    out += ['};', '', '}  // namespace', '',
            f'const StrokeFont {name} = {{glyphs, segments, {height}, {min(ys)}, {max(ys)}, '
            f'{unit[0]}, {unit[1]}}};', '', '}  // namespace vexilo::fonts', '']
    with open(path, 'w', encoding='ascii') as f:
        f.write('\n'.join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--hershey', default='/usr/share/hershey-fonts')
    parser.add_argument('--out', default=os.path.join(REPO, 'src', 'ui', 'fonts'))
    args = parser.parse_args()

    small = smallFont(os.path.join(HERE, 'small_glyphs.txt'))
    emit(os.path.join(args.out, 'small_font.cpp'), 'smallFont', small,
         SMALL_HEIGHT, (1, 1), 'tools/fonts/small_glyphs.txt')

    gothic, descender = gothicFont(os.path.join(args.hershey, 'gothgbt.jhf'))
    emit(os.path.join(args.out, 'gothic_font.cpp'), 'gothicFont', gothic,
         descender, GOTHIC_UNIT, 'the Hershey gothgbt.jhf (see NOTICE)')


if __name__ == '__main__':
    main()
