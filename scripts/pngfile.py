"""8-bit PNG files with nothing but zlib: reading (every filter type, with CRC
checks) and writing RGB or RGBA. Shared by scripts/ppm2png.py and the tests."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# (A palette picture's rows are its indices.)
FORMATS = {0: ("grey", 1), 2: ("rgb", 3), 3: ("palette", 1), 4: ("grey+alpha", 2), 6: ("rgba", 4)}


def read(path):
    """Returns (width, height, format name, bytes a pixel, rows of unfiltered
    bytes); raises ValueError if the file is not a well-formed 8-bit PNG."""
    data = open(path, "rb").read()
    if data[:8] != SIGNATURE:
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
    if depth != 8 or interlace != 0 or ctype not in FORMATS:
        raise ValueError(f"unexpected format: depth {depth}, colour type {ctype}, interlace {interlace}")
    name, bpp = FORMATS[ctype]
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
    return w, h, name, bpp, rows


def chunk(kind, body):
    """One chunk of a PNG file: length, kind, body and CRC."""
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def _write(path, w, h, pixels, ctype, bpp, level):
    rows = b"".join(b"\x00" + pixels[y * w * bpp:(y + 1) * w * bpp] for y in range(h))
    with open(path, "wb") as f:
        f.write(SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, level)) + chunk(b"IEND", b""))


def write_rgb(path, w, h, rgb, level=9):
    """Writes w x h pixels of 3 bytes each, row-major from the top-left."""
    _write(path, w, h, rgb, 2, 3, level)


def write_rgba(path, w, h, rgba, level=9):
    """Writes w x h pixels of 4 bytes each (R, G, B, alpha), row-major from the top-left."""
    _write(path, w, h, rgba, 6, 4, level)
