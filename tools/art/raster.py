"""RGBA canvas with anti-aliased shapes drawn from signed distances.

Pixels are straight (not premultiplied) RGBA bytes, as PNG stores them. A shape is
a signed-distance function in pixels (negative inside); a pixel's coverage is the
part of it within half a pixel of the edge, which gives smooth edges at every size
without supersampling.
"""

import math


def mix(c0, c1, t):
    """Colour between c0 and c1 (tuples of equal length), t clamped to 0..1."""
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height * 4)

    # -- compositing -------------------------------------------------------

    def blend(self, x, y, colour, coverage=1.0):
        """Source-over of colour (r, g, b, a with a in 0..255) at one pixel."""
        a = colour[3] / 255.0 * coverage
        if a <= 0.0:
            return
        i = (y * self.width + x) * 4
        p = self.pixels
        da = p[i + 3] / 255.0
        keep = da * (1.0 - a)
        oa = a + keep
        p[i] = int((colour[0] * a + p[i] * keep) / oa + 0.5)
        p[i + 1] = int((colour[1] * a + p[i + 1] * keep) / oa + 0.5)
        p[i + 2] = int((colour[2] * a + p[i + 2] * keep) / oa + 0.5)
        p[i + 3] = int(oa * 255.0 + 0.5)

    def fill(self, sdf, box, paint):
        """Covers the pixels of box (x0, y0, x1, y1) where sdf says so.

        paint is a colour or a function (x, y) -> colour, evaluated at pixel centres.
        """
        x0, y0, x1, y1 = self._clip(box)
        solid = not callable(paint)
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                cover = 0.5 - sdf(px, py)
                if cover <= 0.0:
                    continue
                if cover > 1.0:
                    cover = 1.0
                self.blend(x, y, paint if solid else paint(px, py), cover)

    def fill_rows(self, y0, y1, paint_row):
        """Overwrites whole rows with one colour each: paint_row(y) -> colour."""
        for y in range(max(0, y0), min(self.height, y1)):
            c = paint_row(y)
            row = bytes(int(v + 0.5) for v in c) * self.width
            start = y * self.width * 4
            self.pixels[start:start + len(row)] = row

    def mask_outside(self, sdf):
        """Scales alpha by the coverage of sdf: cuts rounded corners out of a picture."""
        for y in range(self.height):
            py = y + 0.5
            for x in range(self.width):
                cover = 0.5 - sdf(x + 0.5, py)
                if cover >= 1.0:
                    continue
                i = (y * self.width + x) * 4 + 3
                self.pixels[i] = int(self.pixels[i] * max(0.0, cover) + 0.5)

    def draw_mask(self, mask, left, top, colour):
        """Blends a coverage mask (width, height, bytes 0..255) in one colour."""
        mw, mh, data = mask
        for y in range(mh):
            ty = top + y
            if ty < 0 or ty >= self.height:
                continue
            for x in range(mw):
                v = data[y * mw + x]
                tx = left + x
                if v and 0 <= tx < self.width:
                    self.blend(tx, ty, colour, v / 255.0)

    def paste(self, other, left, top):
        """Copies another canvas in (replacing pixels; no blending)."""
        for y in range(other.height):
            src = y * other.width * 4
            dst = ((top + y) * self.width + left) * 4
            self.pixels[dst:dst + other.width * 4] = other.pixels[src:src + other.width * 4]

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.pixels[i:i + 4])

    def _clip(self, box):
        x0, y0, x1, y1 = box
        return (max(0, int(math.floor(x0))), max(0, int(math.floor(y0))),
                min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1))))


# -- signed distances ------------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    half = width / 2.0
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half


def rounded_rect(x0, y0, x1, y1, rx, ry=None):
    """Rectangle with elliptical corners (rx, ry); ry defaults to rx."""
    ry = rx if ry is None else ry
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0, (y1 - y0) / 2.0
    scale = rx / ry if ry else 1.0
    def sdf(x, y):
        # Distances are taken in a space where the corners are circles, then the
        # vertical part is scaled back; exact enough for anti-aliasing.
        qx = abs(x - cx) - (hx - rx)
        qy = (abs(y - cy) - (hy - ry)) * scale
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        inside = min(max(qx, qy), 0.0)
        return outside + inside - rx
    return sdf


def segment(ax, ay, bx, by, width):
    """Stroke with round caps from a to b."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy or 1e-9
    half = width / 2.0
    def sdf(x, y):
        t = ((x - ax) * dx + (y - ay) * dy) / length2
        t = 0.0 if t < 0 else 1.0 if t > 1 else t
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half
    return sdf


def polyline(points, width):
    """Round-capped stroke through the points."""
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def partial_polyline(points, width, fraction):
    """The first fraction (0..1) of a polyline's length; None when nothing is left."""
    lengths = [math.dist(points[i], points[i + 1]) for i in range(len(points) - 1)]
    remaining = sum(lengths) * fraction
    if remaining <= 0:
        return None
    cut = [points[0]]
    for (a, b), length in zip(zip(points, points[1:]), lengths):
        if remaining >= length:
            cut.append(b)
            remaining -= length
            continue
        t = remaining / length
        cut.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        break
    if len(cut) < 2:
        return None
    return polyline(cut, width)


def arc(cx, cy, r, width, start, sweep):
    """Round-capped arc from angle start over sweep (radians, clockwise on screen)."""
    half = width / 2.0
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (start, start + sweep)]
    def sdf(x, y):
        a = (math.atan2(y - cy, x - cx) - start) % (2 * math.pi)
        if a <= sweep:
            return abs(math.hypot(x - cx, y - cy) - r) - half
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - half
    return sdf


def triangle(p0, p1, p2):
    """Filled triangle (any winding)."""
    pts = [p0, p1, p2]
    edges = [segment(*pts[i], *pts[(i + 1) % 3], 0.0) for i in range(3)]
    def sign(p, a, b):
        return (p[0] - b[0]) * (a[1] - b[1]) - (a[0] - b[0]) * (p[1] - b[1])
    def sdf(x, y):
        d = min(e(x, y) for e in edges)
        s = [sign((x, y), pts[i], pts[(i + 1) % 3]) for i in range(3)]
        inside = all(v >= 0 for v in s) or all(v <= 0 for v in s)
        return -d if inside else d
    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def star4(cx, cy, outer, inner):
    """Four-pointed sparkle: a diamond pinched at its sides."""
    pts = []
    for k in range(8):
        a = math.pi / 4 * k - math.pi / 2
        r = outer if k % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    tris = [triangle((cx, cy), pts[k], pts[(k + 1) % 8]) for k in range(8)]
    return union(*tris)


def box_of(cx, cy, rx, ry=None, pad=2.0):
    """Bounding box around a centre for fill()."""
    ry = rx if ry is None else ry
    return (cx - rx - pad, cy - ry - pad, cx + rx + pad, cy + ry + pad)
