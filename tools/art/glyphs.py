"""Text as coverage masks, rasterised by ImageMagick's convert.

Python's standard library has no font rasteriser; convert renders the text in
white on black as an 8-bit PGM, which is the coverage mask. The mask is trimmed to
the inked pixels so callers can centre it exactly.
"""

import subprocess

CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LOGO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def _read_pgm(data):
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P5" or fields[3] != b"255":
        raise ValueError("unexpected PGM from convert")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height]
    return width, height, pixels


def _trim(width, height, pixels):
    rows = [y for y in range(height) if any(pixels[y * width:(y + 1) * width])]
    cols = [x for x in range(width) if any(pixels[y * width + x] for y in range(height))]
    if not rows:
        return 0, 0, b""
    x0, x1, y0, y1 = cols[0], cols[-1] + 1, rows[0], rows[-1] + 1
    out = b"".join(pixels[y * width + x0:y * width + x1] for y in range(y0, y1))
    return x1 - x0, y1 - y0, out


def text_mask(text, size, font=CJK_FONT):
    """Coverage mask (width, height, bytes) of text at size pixels, trimmed."""
    result = subprocess.run(
        ["convert", "-background", "black", "-fill", "white", "-font", font,
         "-pointsize", str(size), "-depth", "8", "label:" + text, "pgm:-"],
        check=True, capture_output=True)
    return _trim(*_read_pgm(result.stdout))


def draw_text_centred(canvas, text, size, cx, cy, colour, font=CJK_FONT):
    mask = text_mask(text, size, font)
    canvas.draw_mask(mask, int(round(cx - mask[0] / 2.0)), int(round(cy - mask[1] / 2.0)), colour)
    return mask


def draw_text_left(canvas, text, size, left, cy, colour, font=CJK_FONT):
    mask = text_mask(text, size, font)
    canvas.draw_mask(mask, int(left), int(round(cy - mask[1] / 2.0)), colour)
    return mask
