"""Writes a Windows .ico with several sizes.

Images up to 64 pixels are stored as 32-bit DIBs (with the 1-bit AND mask every
Windows version reads); larger ones as PNG, which Windows reads from Vista on.
"""

import struct

from png_file import encode_png


def _dib(canvas):
    w, h = canvas.width, canvas.height
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b, a = canvas.pixel(x, y)
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((w + 31) // 32) * 4
    masks = []
    for y in range(h - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(w):
            if canvas.pixel(x, y)[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        masks.append(bytes(bits))
    return header + b"".join(rows) + b"".join(masks)


def encode_ico(canvases):
    images = []
    for c in canvases:
        data = encode_png(c.width, c.height, c.pixels) if c.width > 64 else _dib(c)
        images.append((c.width, c.height, data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, h, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)
