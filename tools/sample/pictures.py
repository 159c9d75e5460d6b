"""Small generated pictures of the sample product: component icons and wallpapers, as PNG."""

import math
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, rows, alpha):
    """rows: one bytes object per pixel row, top first, 8-bit RGBA (alpha) or RGB."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)  # filter type None on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))


def parse_colour(text):
    text = text.lstrip("#")
    if len(text) != 6:
        raise ValueError("colour must be #RRGGBB: %r" % text)
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def _clamp(value):
    return max(0, min(255, int(round(value))))


def _mix(a, b, t):
    return tuple(_clamp(x + (y - x) * t) for x, y in zip(a, b))


def _coverage(distance_inside):
    """Anti-aliased edge: 1 well inside, 0 outside, linear over one pixel."""
    return max(0.0, min(1.0, distance_inside + 0.5))


def _rounded_square_inside(x, y, size, radius):
    """Signed distance to the edge of a rounded square (positive inside)."""
    cx = min(max(x, radius), size - radius)
    cy = min(max(y, radius), size - radius)
    if (cx, cy) == (x, y):
        return min(x, y, size - x, size - y)
    return radius - math.hypot(x - cx, y - cy)


def icon_png(colour_text, size=60):
    """A rounded square in the colour (lighter at the top) with a white ring in the middle."""
    colour = parse_colour(colour_text)
    light = _mix(colour, (255, 255, 255), 0.35)
    centre = size / 2.0
    outer, inner = size * 0.30, size * 0.19
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            shape = _coverage(_rounded_square_inside(x, y, size, size * 0.2))
            rgb = _mix(light, colour, y / size)
            d = math.hypot(x - centre, y - centre)
            ring = min(_coverage(outer - d), _coverage(d - inner))
            row += bytes(_mix(rgb, (255, 255, 255), ring) + (_clamp(255 * shape),))
        rows.append(row)
    return encode_png(size, size, rows, alpha=True)


def wallpaper_png(width, height):
    """An evening sky over two rows of hills."""
    sky_top, sky_bottom = (28, 42, 92), (240, 150, 110)
    far_hill, near_hill = (70, 60, 110), (30, 28, 60)
    # Hill lines in pixel rows, one per column.
    far = [height * (0.62 + 0.06 * math.sin(px / width * 7.0 + 1.0)) for px in range(width)]
    near = [height * (0.78 + 0.05 * math.sin(px / width * 11.0 + 2.5)) for px in range(width)]
    rows = []
    for py in range(height):
        y = py + 0.5
        sky = _mix(sky_top, sky_bottom, py / float(height))
        row = bytearray(bytes(sky) * width)
        for px in range(width):
            if y < far[px] - 1:
                continue
            if y > near[px] + 1:
                rgb = near_hill
            elif y > far[px] + 1 and y < near[px] - 1:
                rgb = far_hill
            else:  # anti-aliased edge of a hill
                rgb = _mix(sky, far_hill, _coverage(y - far[px]))
                rgb = _mix(rgb, near_hill, _coverage(y - near[px]))
            row[3 * px:3 * px + 3] = bytes(rgb)
        rows.append(row)
    return encode_png(width, height, rows, alpha=False)
