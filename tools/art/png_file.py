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


# -- reading -------------------------------------------------------------------
# Enough of a decoder to prove a re-compressed picture holds the same pixels: 8-bit RGB or
# RGBA, not interlaced (the kind the installer's row decoder takes), every row filter.

LOW = 0x7F
HIGH = 0x80


def _byte_add(a, b, nbytes):
    low = int.from_bytes(bytes([LOW]) * nbytes, "big")
    high = int.from_bytes(bytes([HIGH]) * nbytes, "big")
    return ((a & low) + (b & low)) ^ ((a ^ b) & high)


def _undo_sub(value, stride, bpp):
    # Prefix sums over pixels, doubling the reach each step (bytes wrap at 256).
    shift = bpp * 8
    while shift < stride * 8:
        value = _byte_add(value, value >> shift, stride)
        shift *= 2
    return value


def _undo_bytewise(kind, row, previous, bpp):
    out = bytearray(row)
    for i in range(len(out)):
        left = out[i - bpp] if i >= bpp else 0
        up = previous[i]
        if kind == 3:
            out[i] = (out[i] + ((left + up) >> 1)) & 0xFF
            continue
        upper_left = previous[i - bpp] if i >= bpp else 0
        p = left + up - upper_left
        pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
        predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
        out[i] = (out[i] + predictor) & 0xFF
    return bytes(out)


def _chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 4:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(body) & 0xFFFFFFFF != crc:
            raise ValueError("bad checksum in %r" % kind)
        yield kind, body[4:]
        pos += 12 + length


def decode_png(data):
    """(width, height, RGBA bytes) of an 8-bit RGB or RGBA PNG; ValueError for any other."""
    chunks = list(_chunks(data))
    if not chunks or chunks[0][0] != b"IHDR":
        raise ValueError("no IHDR first")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("not 8-bit RGB/RGBA without interlacing (depth %d, colour type %d, interlace %d)"
                         % (depth, colour, interlace))
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    if len(raw) != (stride + 1) * height:
        raise ValueError("image data of the wrong size")
    rows = []
    previous = bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 0:
            pass
        elif kind == 1:
            row = _undo_sub(int.from_bytes(row, "big"), stride, bpp).to_bytes(stride, "big")
        elif kind == 2:
            row = _byte_add(int.from_bytes(row, "big"), int.from_bytes(previous, "big"), stride).to_bytes(stride, "big")
        elif kind in (3, 4):
            row = _undo_bytewise(kind, row, previous, bpp)
        else:
            raise ValueError("unknown row filter %d" % kind)
        rows.append(row)
        previous = row
    pixels = b"".join(rows)
    if colour == 2:
        rgba = bytearray(width * height * 4)
        for c in range(3):
            rgba[c::4] = pixels[c::3]
        rgba[3::4] = b"\xff" * (width * height)
        pixels = bytes(rgba)
    return width, height, pixels
