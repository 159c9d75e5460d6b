#!/usr/bin/env python3
"""Writes the small PNGs of the kit tests: each picture is made of solid blocks whose colours
the tests check after drawing (states, nine-patch regions, frames, scroll-bar parts)."""
import struct
import sys
import zlib


def png(width, height, pixel):
    """PNG bytes of an RGBA picture; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


RED, GREEN, BLUE, YELLOW = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)
STATE_COLOURS = [RED, GREEN, BLUE, (255, 0, 255, 255)]


def check_colour(i):
    return (30 * i, 200, 255 - 30 * i, 255)


def frame9(x, y):
    edge_x, edge_y = x in (0, 1, 4, 5), y in (0, 1, 4, 5)
    if edge_x and edge_y:
        return RED
    if edge_y:
        return GREEN
    if edge_x:
        return YELLOW
    return BLUE


def scroll_kit(x, y):
    # Kit format: one 2-pixel column per state (4), five 2-pixel rows of parts.
    state, row = x // 2, y // 2
    return (40 * row + 10, 60 * state, 200, 255)


IMAGES = {
    # 3 states side by side, 4 x 2 each.
    "states_h.png": (12, 2, lambda x, y: STATE_COLOURS[x // 4]),
    # 3 states stacked, 2 x 2 each.
    "states_v.png": (2, 6, lambda x, y: STATE_COLOURS[y // 2]),
    "frame9.png": (6, 6, frame9),
    # 8 check-box states, 2 x 2 each.
    "check8.png": (16, 2, lambda x, y: check_colour(x // 2)),
    # Half-transparent background.
    "translucent.png": (8, 8, lambda x, y: (40, 60, 80, 128)),
    # 4 button states, 4 x 4 each: normal, hover, pressed, disabled.
    "btn4.png": (16, 4, lambda x, y: [(128, 128, 128, 255), (255, 255, 255, 255), (0, 0, 0, 255), (255, 0, 255, 255)][x // 4]),
    # 5 animation frames, 2 x 2 each.
    "anim5.png": (10, 2, lambda x, y: (50 * (x // 2), 100, 100, 255)),
    "scroll_kit.png": (8, 10, scroll_kit),
}


def filtered_png(width, height, pixel, colour_type, level, idat_parts):
    """PNG bytes using every row filter in turn (none, sub, up, average, Paeth), 8-bit RGB (2)
    or RGBA (6), compressed at the given zlib level and split over several IDAT chunks."""
    bpp = 4 if colour_type == 6 else 3
    rows = [b"".join(bytes(pixel(x, y)[:bpp]) for x in range(width)) for y in range(height)]
    out = b""
    for y, row in enumerate(rows):
        kind = y % 5
        up = rows[y - 1] if y else bytes(len(row))
        line = bytearray()
        for i, v in enumerate(row):
            left = row[i - bpp] if i >= bpp else 0
            up_left = up[i - bpp] if i >= bpp else 0
            if kind == 1:
                v -= left
            elif kind == 2:
                v -= up[i]
            elif kind == 3:
                v -= (left + up[i]) // 2
            elif kind == 4:
                p = left + up[i] - up_left
                pa, pb, pc = abs(p - left), abs(p - up[i]), abs(p - up_left)
                v -= left if pa <= pb and pa <= pc else (up[i] if pb <= pc else up_left)
            line.append(v & 0xFF)
        out += bytes([kind]) + bytes(line)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    z = zlib.compress(out, level)
    step = -(-len(z) // idat_parts)
    idats = b"".join(chunk(b"IDAT", z[i:i + step]) for i in range(0, len(z), step))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"tEXt", b"Comment\x00kit test")
            + idats + chunk(b"IEND", b""))


def strip_pixel(x, y):
    # 4 frames of 7 x 10: transparent edges, translucent and opaque pixels, frames 1 and 3 equal.
    frame, fx = x // 7, x % 7
    if fx in (0, 6) or y in (0, 9):
        return (0, 0, 0, 0) if (fx + y) % 2 else (90, 20, 200, 0)
    shade = [17, 140, 17, 230][frame]
    return ((fx * 37 + shade) % 256, (y * 23 + shade) % 256, (fx * y * 11) % 256, [255, 128, 40, 255][(fx + y) % 4])


# Strips in the forms the kit cuts into frames while decoding: every filter, stored and
# compressed data, RGB and RGBA, several IDAT chunks.
STRIPS = {
    "strip_rgba.png": (28, 10, strip_pixel, 6, 9, 3),
    "strip_stored_rgb.png": (28, 10, strip_pixel, 2, 0, 2),
    "strip_vertical.png": (7, 40, lambda x, y: strip_pixel(x + 7 * (y // 10), y % 10), 6, 1, 1),
}


def main(out_dir):
    for name, (w, h, pixel) in IMAGES.items():
        with open(f"{out_dir}/{name}", "wb") as f:
            f.write(png(w, h, pixel))
    for name, (w, h, pixel, colour_type, level, parts) in STRIPS.items():
        with open(f"{out_dir}/{name}", "wb") as f:
            f.write(filtered_png(w, h, pixel, colour_type, level, parts))


if __name__ == "__main__":
    main(sys.argv[1])
