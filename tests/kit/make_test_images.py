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


def main(out_dir):
    for name, (w, h, pixel) in IMAGES.items():
        with open(f"{out_dir}/{name}", "wb") as f:
            f.write(png(w, h, pixel))


if __name__ == "__main__":
    main(sys.argv[1])
