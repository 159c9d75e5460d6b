"""Writes a Windows .ico with several sizes.

Every size is stored as PNG, which Windows reads from Vista on (Windows 7 is the oldest
system served): a 32-bit DIB with its AND mask takes two to nine times the room in
installer.exe, and the mask says nothing the alpha does not.
"""

import struct

from png_file import encode_png


def encode_ico(canvases):
    images = []
    for c in canvases:
        data = encode_png(c.width, c.height, c.pixels)
        images.append((c.width, c.height, data))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, h, data in images:
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)
