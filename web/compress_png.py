#!/usr/bin/env python3
"""Compresses the image data of PNG files in place (zlib, level 9): the page's
icons are made with stored deflate blocks by a tool that carries no
compressor. usage: compress_png.py FILE.png..."""

import struct
import sys
import zlib


def compress(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path} is not a PNG file")
    chunks, pos, image = [], 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            image += body
            if not any(c[0] == b"IDAT" for c in chunks):
                chunks.append((b"IDAT", None))
        else:
            chunks.append((kind, body))
    packed = zlib.compress(zlib.decompress(image), 9)
    out = bytearray(data[:8])
    for kind, body in chunks:
        body = packed if kind == b"IDAT" else body
        out += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    open(path, "wb").write(out)


for name in sys.argv[1:]:
    compress(name)
