#!/usr/bin/env python3
"""Reads a PNG with nothing but zlib and prints what the package test checks:
WIDTHxHEIGHT, the pixel format, the top-left pixel and the share of pixels
that differ from it (whole percent), e.g. "800x600 rgb 80,80,80 21%". Exits 1
with a one-line reason if the file is not a well-formed 8-bit PNG.
Usage: png_info.py FILE"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import pngfile  # noqa: E402


def read(path):
    w, h, name, bpp, rows = pngfile.read(path)
    stride = w * bpp
    corner = rows[0][:bpp]
    drawn = sum(1 for row in rows for x in range(0, stride, bpp) if row[x:x + bpp] != corner)
    return f"{w}x{h} {name} " + ",".join(str(v) for v in corner) + f" {100 * drawn // (w * h)}%"

if __name__ == "__main__":
    try:
        print(read(sys.argv[1]))
    except (OSError, ValueError, zlib.error, struct.error) as e:
        print(f"{sys.argv[1]}: {e}")
        sys.exit(1)
