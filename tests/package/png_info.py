#!/usr/bin/env python3
"""Reads a PNG with nothing but zlib and prints what the package test checks:
WIDTHxHEIGHT, the pixel format, the top-left pixel and the share of pixels
that differ from it (whole percent), e.g. "800x600 rgb 80,80,80 21%". Exits 1
with a one-line reason if the file is not a well-formed 8-bit PNG.
Usage: png_info.py FILE"""
import struct
import sys
import zlib

def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, chunks = 8, []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"bad CRC in {kind.decode()} chunk")
        chunks.append((kind, body))
        pos += 12 + length
        if kind == b"IEND":
            break
    if not chunks or chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        raise ValueError("IHDR or IEND missing")
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    formats = {0: ("grey", 1), 2: ("rgb", 3), 4: ("grey+alpha", 2), 6: ("rgba", 4)}
    if depth != 8 or interlace != 0 or ctype not in formats:
        raise ValueError(f"unexpected format: depth {depth}, colour type {ctype}, interlace {interlace}")
    name, bpp = formats[ctype]
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stride = w * bpp
    if len(raw) != h * (stride + 1):
        raise ValueError(f"image data is {len(raw)} bytes, not {h * (stride + 1)}")
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            elif kind != 0:
                raise ValueError(f"bad filter type {kind} in row {y}")
        rows.append(bytes(row))
        prev = row
    corner = rows[0][:bpp]
    drawn = sum(1 for row in rows for x in range(0, stride, bpp) if row[x:x + bpp] != corner)
    return f"{w}x{h} {name} " + ",".join(str(v) for v in corner) + f" {100 * drawn // (w * h)}%"

if __name__ == "__main__":
    try:
        print(read(sys.argv[1]))
    except (OSError, ValueError, zlib.error, struct.error) as e:
        print(f"{sys.argv[1]}: {e}")
        sys.exit(1)
