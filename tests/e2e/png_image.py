"""RGBA pictures: PNG files read and written with zlib alone, and raw screen captures."""

import struct
import zlib

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Samples per pixel of the 8-bit colour types: grey, RGB, palette, grey+alpha, RGBA.
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class Image:
    """Width x height pixels, 4 bytes (R, G, B, A) each, rows top to bottom."""

    def __init__(self, width, height, pixels):
        if len(pixels) != width * height * 4:
            raise ValueError("pixel data does not fit %dx%d" % (width, height))
        self.width = width
        self.height = height
        self.pixels = bytes(pixels)

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.pixels[i:i + 4])

    def crop(self, left, top, width, height):
        """The part of the picture inside the rectangle; the rest is cut off."""
        left, top = max(left, 0), max(top, 0)
        width = max(min(width, self.width - left), 0)
        height = max(min(height, self.height - top), 0)
        stride = self.width * 4
        rows = [self.pixels[(top + y) * stride + left * 4:(top + y) * stride + (left + width) * 4]
                for y in range(height)]
        return Image(width, height, b"".join(rows))

    @classmethod
    def from_rgb(cls, width, height, rgb):
        """A raw 24-bit capture (as `import ... rgb:-` writes it), fully opaque."""
        if len(rgb) != width * height * 3:
            raise ValueError("raw capture of %d bytes is not %dx%d" % (len(rgb), width, height))
        out = bytearray(width * height * 4)
        out[0::4], out[1::4], out[2::4] = rgb[0::3], rgb[1::3], rgb[2::3]
        out[3::4] = b"\xff" * (width * height)
        return cls(width, height, out)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, row = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                up_left = previous[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + _paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                raise ValueError("unknown PNG filter %d" % kind)
        rows.append(bytes(row))
        previous = row
    return rows


def _to_rgba(rows, width, colour_type, palette, transparency):
    out = bytearray()
    for row in rows:
        for x in range(width):
            if colour_type == 6:
                out += row[x * 4:x * 4 + 4]
            elif colour_type == 2:
                out += row[x * 3:x * 3 + 3] + b"\xff"
            elif colour_type == 4:
                out += bytes([row[x * 2]] * 3) + row[x * 2 + 1:x * 2 + 2]
            elif colour_type == 0:
                out += bytes([row[x]] * 3) + b"\xff"
            else:
                index = row[x]
                alpha = transparency[index] if index < len(transparency) else 255
                out += palette[index * 3:index * 3 + 3] + bytes([alpha])
    return out


def read_png(path):
    """Decodes a non-interlaced 8-bit PNG (any colour type) into an Image."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(_SIGNATURE):
        raise ValueError("%s is not a PNG file" % path)
    pos, idat, palette, transparency, header = 8, b"", b"", b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            transparency = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError("%s has no header" % path)
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or interlace != 0 or colour_type not in _CHANNELS:
        raise ValueError("%s: only non-interlaced 8-bit PNG files are read" % path)
    rows = _unfilter(zlib.decompress(idat), width, height, _CHANNELS[colour_type])
    return Image(width, height, _to_rgba(rows, width, colour_type, palette, transparency))


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def write_png(path, image):
    stride = image.width * 4
    raw = b"".join(b"\x00" + image.pixels[y * stride:(y + 1) * stride] for y in range(image.height))
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(_SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(raw, 6))
                + _chunk(b"IEND", b""))
