"""Is this skin on the screen there? A correlation of shapes, not of exact colours.

The wizard is a translucent window: what reaches the screen is every skin blended over the
ones beneath it, so exact pixel values depend on the layers below. The shape of a skin (a
button's rounded outline, a check mark, an arrow) survives the blending, so the test compares
brightness patterns: the normalised cross-correlation of the screen's luminance with the
skin's own (the skin's colours weighted by its alpha, resized to the element's rectangle).
1.0 is a perfect match; unrelated content scores near 0.
"""

import math


def _luminance(image):
    p = image.pixels
    return [(0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2]) * (p[i + 3] / 255.0)
            for i in range(0, len(p), 4)]


def _resized(values, width, height, new_width, new_height):
    """Box-filtered resize of a luminance grid (the kit stretches skins drawn at another size)."""
    if (width, height) == (new_width, new_height):
        return values
    out = []
    for y in range(new_height):
        y0 = y * height // new_height
        y1 = max((y + 1) * height // new_height, y0 + 1)
        for x in range(new_width):
            x0 = x * width // new_width
            x1 = max((x + 1) * width // new_width, x0 + 1)
            total = sum(values[yy * width + xx] for yy in range(y0, y1) for xx in range(x0, x1))
            out.append(total / ((y1 - y0) * (x1 - x0)))
    return out


def _correlation(a, b):
    n = len(a)
    if n == 0:
        return 0.0
    mean_a, mean_b = sum(a) / n, sum(b) / n
    cov = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, b))
    var_a = sum((x - mean_a) ** 2 for x in a)
    var_b = sum((y - mean_b) ** 2 for y in b)
    if var_a < 1e-6 or var_b < 1e-6:
        return 0.0
    return cov / math.sqrt(var_a * var_b)


def similarity(screen, rect, picture, columns=None):
    """Correlation of the screen inside rect with picture drawn into rect.

    columns, when given, is a list of (start, end) column ranges of the rectangle to compare
    (a button's ends, leaving out its caption text)."""
    crop = screen.crop(rect.left, rect.top, rect.width, rect.height)
    if crop.width != rect.width or crop.height != rect.height:
        return 0.0  # the rectangle leaves the screen
    seen = _luminance(crop)
    expected = _resized(_luminance(picture), picture.width, picture.height, rect.width, rect.height)
    if columns:
        keep = [y * rect.width + x for y in range(rect.height)
                for start, end in columns for x in range(start, end)]
        seen = [seen[i] for i in keep]
        expected = [expected[i] for i in keep]
    return _correlation(seen, expected)


def best_state(screen, rect, states, columns=None):
    """(index, score) of the skin state that the screen resembles most."""
    scores = [similarity(screen, rect, state, columns) for state in states]
    best = max(range(len(scores)), key=lambda i: scores[i])
    return best, scores[best]


def _mean_colour(image, mask, columns, premultiply):
    """Mean RGB of image over the pixels where mask is (nearly) opaque, within columns."""
    total, count = [0.0, 0.0, 0.0], 0
    for y in range(min(image.height, mask.height)):
        for start, end in columns:
            for x in range(start, min(end, image.width, mask.width)):
                if mask.pixel(x, y)[3] <= 200:
                    continue
                r, g, b, a = image.pixel(x, y)
                weight = a / 255.0 if premultiply else 1.0
                total = [total[0] + r * weight, total[1] + g * weight, total[2] + b * weight]
                count += 1
    return [t / count for t in total] if count else [0.0, 0.0, 0.0]


def nearest_state_by_colour(screen, rect, states, columns):
    """Index of the state whose colours (over black, as the dark window nearly is) are closest
    to the screen's inside the skin's opaque body: states of one shape differ in colour only
    (a button's disabled look is its grey pill)."""
    crop = screen.crop(rect.left, rect.top, rect.width, rect.height)
    seen = _mean_colour(crop, states[0], columns, False)
    distances = [sum((a - b) ** 2 for a, b in zip(seen, _mean_colour(state, states[0], columns, True)))
                 for state in states]
    return min(range(len(states)), key=lambda i: distances[i])
