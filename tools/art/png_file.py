"""Writes 8-bit RGBA PNG files with zlib, deterministic (no time chunks)."""

import struct
import zlib

# Byte-wise subtraction of whole rows at once: rows are big integers and the
# SWAR trick keeps borrows inside each byte, so filtering a 156400-byte row of
# a frame strip costs a few big-integer operations instead of a Python loop.


def _byte_sub(a, b, nbytes):
    high = int.from_bytes(b"\x80" * nbytes, "big")
    low = int.from_bytes(b"\x7f" * nbytes, "big")
    return ((a | high) - (b & low)) ^ ((a ^ b ^ high) & high)


def _filtered_rows(pixels, width, height):
    stride = width * 4
    previous = 0
    for y in range(height):
        row = bytes(pixels[y * stride:(y + 1) * stride])
        value = int.from_bytes(row, "big")
        candidates = [
            (0, row),
            (1, _byte_sub(value, value >> 32, stride).to_bytes(stride, "big")),
            (2, _byte_sub(value, previous, stride).to_bytes(stride, "big")),
        ]
        # Most zero bytes wins: flat and transparent areas become runs of zeros.
        kind, data = max(candidates, key=lambda c: c[1].count(0))
        previous = value
        yield bytes([kind]) + data


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, pixels):
    raw = b"".join(_filtered_rows(pixels, width, height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))


def write_png(path, canvas):
    with open(path, "wb") as f:
        f.write(encode_png(canvas.width, canvas.height, canvas.pixels))
