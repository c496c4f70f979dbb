#!/usr/bin/env python3
"""Packs the demo workspace into one file for the page's first visit: for
each file, its path below the workspace (2-byte length, UTF-8), its size
(4 bytes) and its bytes, little-endian, directories implied by the paths.
The page fetches it only when the browser holds no workspace yet.
usage: pack_demo.py DEMO_DIR OUT"""

import os
import struct
import sys

demo, out = sys.argv[1], sys.argv[2]
packed = bytearray()
for folder, dirs, files in os.walk(demo):
    dirs.sort()
    for name in sorted(files):
        path = os.path.join(folder, name)
        relative = os.path.relpath(path, demo).replace(os.sep, "/").encode()
        data = open(path, "rb").read()
        packed += struct.pack("<H", len(relative)) + relative + struct.pack("<I", len(data)) + data
with open(out, "wb") as f:
    f.write(packed)
