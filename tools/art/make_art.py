#!/usr/bin/env python3
"""Generates the installer's artwork into ui/res/image and ui/res/icon.

Dark translucent theme, the product name "Nivora" as the text logo, and frame
strips (340 x 420 per frame, side by side) for the animations. Every picture has
the pixel size and state count the skin table declares; the script refuses to
write one that does not. Its output is committed, so the build needs neither this
script nor ImageMagick (used here only to rasterise text). Each picture is then
re-compressed losslessly (squeeze.py: zopflipng and optipng, every pixel checked).

    python3 tools/art/make_art.py [--only NAME ...]
"""

import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import raster as r  # noqa: E402
from glyphs import LOGO_FONT, draw_text_centred, text_mask  # noqa: E402
from icon_file import encode_ico  # noqa: E402
from png_file import write_png  # noqa: E402
from squeeze import squeeze  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
IMAGE_DIR = os.path.join(ROOT, "ui", "res", "image")
ICON_PATH = os.path.join(ROOT, "ui", "res", "icon", "icon_logo.ico")

# Theme
BG_TOP = (34, 30, 70)
BG_BOTTOM = (12, 12, 28)
VIOLET = (123, 92, 255)
CYAN = (53, 200, 255)
PINK = (255, 92, 170)
WARNING = (246, 22, 89)
ORANGE = (255, 176, 32)
ORANGE_DARK = (226, 132, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FRAME_W, FRAME_H = 340, 420


def rgba(rgb, alpha):
    return (rgb[0], rgb[1], rgb[2], alpha)


def shade(rgb, state):
    """Normal, hover (lighter), pressed (darker) variant of a colour."""
    if state == 1:
        return r.mix(rgb, WHITE, 0.18)
    if state == 2:
        return r.mix(rgb, BLACK, 0.18)
    return rgb


def accent_paint(x0, x1, alpha, state=0):
    def paint(x, y):
        c = r.mix(shade(VIOLET, state), shade(CYAN, state), (x - x0) / float(x1 - x0))
        return rgba(c, alpha)
    return paint


def states_strip(state_w, height, states, draw_state):
    """A horizontal strip of equal states; draw_state(canvas, left, state)."""
    c = r.Canvas(state_w * states, height)
    for s in range(states):
        draw_state(c, s * state_w, s)
    return c


def frame_strip(frames, draw_frame):
    """Animation frames side by side; draw_frame(frame canvas, index, count)."""
    strip = r.Canvas(FRAME_W * frames, FRAME_H)
    for t in range(frames):
        frame = r.Canvas(FRAME_W, FRAME_H)
        draw_frame(frame, t, frames)
        strip.paste(frame, t * FRAME_W, 0)
    return strip


def ease(t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


# -- emblem and logo ---------------------------------------------------------

def draw_emblem(c, cx, cy, radius):
    """Gradient disc with a white N: the product mark (icon, caption, start page)."""
    disc = r.circle(cx, cy, radius)
    def paint(x, y):
        t = ((x - cx) + (y - cy)) / (4.0 * radius) + 0.5
        return rgba(r.mix(VIOLET, CYAN, t), 255)
    c.fill(disc, r.box_of(cx, cy, radius), paint)
    s = radius * 0.42
    w = max(1.2, radius * 0.2)
    c.fill(r.polyline([(cx - s, cy + s), (cx - s, cy - s), (cx + s, cy + s), (cx + s, cy - s)], w),
           r.box_of(cx, cy, s + w), rgba(WHITE, 255))


def caption_logo():
    c = r.Canvas(128, 24)
    draw_emblem(c, 12, 12, 10)
    mask = text_mask("Nivora", 17, LOGO_FONT)
    c.draw_mask(mask, 28, 12 - mask[1] // 2, rgba(WHITE, 255))
    return c


def icon_images():
    images = []
    for size in (16, 24, 32, 48, 64, 256):
        c = r.Canvas(size, size)
        draw_emblem(c, size / 2.0, size / 2.0, size / 2.0 - max(0.5, size / 32.0))
        images.append(c)
    return images


# -- panels and backgrounds --------------------------------------------------

def border(c, x0, y0, x1, y1, rx, ry, width, colour):
    outer = r.rounded_rect(x0, y0, x1, y1, rx, ry)
    inner = r.rounded_rect(x0 + width, y0 + width, x1 - width, y1 - width,
                           max(0.5, rx - width), max(0.5, ry - width))
    c.fill(r.subtract(outer, inner), (x0, y0, x1, y1), colour)


def main_background():
    c = r.Canvas(680, 840)
    c.fill_rows(0, 840, lambda y: rgba(r.mix(BG_TOP, BG_BOTTOM, y / 840.0), 238))
    c.fill(r.circle(610, 90, 220), (390, 0, 680, 310), rgba(VIOLET, 22))
    c.fill(r.circle(40, 700, 180), (0, 520, 220, 840), rgba(CYAN, 14))
    c.mask_outside(r.rounded_rect(0, 0, 680, 840, 16))
    border(c, 0, 0, 680, 840, 16, 16, 2, rgba(WHITE, 26))
    return c


def lower_panel():
    # Drawn at 340 x 200: corners are made elliptical so they come out round.
    c = r.Canvas(340, 260)
    c.fill_rows(0, 260, lambda y: (8, 8, 22, 120))
    c.fill_rows(0, 2, lambda y: (255, 255, 255, 30))
    c.mask_outside(r.rounded_rect(0, -40, 340, 260, 8, 8 * 260 / 200.0))
    return c


def custom_background():
    c = r.Canvas(340, 100)
    c.fill_rows(0, 100, lambda y: (10, 10, 26, 150))
    c.fill_rows(0, 1, lambda y: (255, 255, 255, 36))
    c.mask_outside(r.rounded_rect(0, -20, 340, 100, 8))
    return c


def module_list_background():
    c = r.Canvas(300, 278)
    c.fill(r.rounded_rect(0, 0, 300, 278, 8), (0, 0, 300, 278), rgba(WHITE, 12))
    border(c, 0, 0, 300, 278, 8, 8, 1, rgba(WHITE, 28))
    return c


def module_item():
    c = r.Canvas(300, 70)
    c.fill(r.segment(12.5, 69, 287.5, 69, 1), (0, 67, 300, 70), rgba(WHITE, 20))
    return c


def module_item_selected():
    c = r.Canvas(600, 140)
    c.fill(r.rounded_rect(0, 0, 600, 140, 12), (0, 0, 600, 140), rgba(WHITE, 16))
    c.fill(r.rounded_rect(4, 134, 596, 140, 3), (0, 132, 600, 140), accent_paint(4, 596, 255))
    return c


def module_icon_background():
    c = r.Canvas(60, 60)
    c.fill(r.rounded_rect(0, 0, 60, 60, 10), (0, 0, 60, 60), rgba(WHITE, 20))
    return c


def finished_picture():
    # Confetti around the edges, the middle left free for the version and the button.
    c = r.Canvas(682, 396)
    rng = random.Random(20)
    colours = [VIOLET, CYAN, PINK, WHITE, ORANGE]
    placed = 0
    while placed < 46:
        x, y = rng.uniform(10, 672), rng.uniform(8, 250)
        if 150 < x < 532 and y > 100:
            continue
        size = rng.uniform(3, 7)
        angle = rng.uniform(0, math.pi)
        dx, dy = math.cos(angle) * size, math.sin(angle) * size
        colour = rgba(colours[placed % len(colours)], rng.randrange(120, 220))
        if placed % 3 == 0:
            c.fill(r.circle(x, y, size * 0.6), r.box_of(x, y, size), colour)
        else:
            c.fill(r.segment(x - dx, y - dy, x + dx, y + dy, 3.5), r.box_of(x, y, size + 3), colour)
        placed += 1
    wave = lambda x: 352 - 14 * math.sin(x / 682.0 * 2 * math.pi * 1.5)
    c.fill(lambda x, y: wave(x) - y, (0, 320, 682, 396), rgba(VIOLET, 40))
    wave2 = lambda x: 368 - 10 * math.sin(x / 682.0 * 2 * math.pi + 1.2)
    c.fill(lambda x, y: wave2(x) - y, (0, 340, 682, 396), rgba(CYAN, 34))
    c.mask_outside(r.rounded_rect(0, -40, 682, 396, 16))
    return c


def message_box_background():
    # Three equal states of 213 x 300 (one spare column) stretched to 320 x 150:
    # corners of 5.3 x 16 come out as circles of radius 8.
    def state(c, left, s):
        x0, x1 = left, left + 213
        def paint(x, y):
            return rgba(r.mix(BG_TOP, BG_BOTTOM, y / 300.0), 245)
        c.fill(r.rounded_rect(x0, 0, x1, 300, 5.3, 16), (x0, 0, x1, 300), paint)
        border(c, x0, 0, x1, 300, 5.3, 16, 1.2, rgba(WHITE, 34))
    c = r.Canvas(640, 300)
    for s in range(3):
        state(c, s * 213, s)
    return c


# -- buttons -------------------------------------------------------------------

def basic_button():
    # normal, hover, pressed, disabled; the caption is drawn by the window kit
    def state(c, left, s):
        pill = r.rounded_rect(left + 1, 1, left + 159, 39, 19)
        if s == 3:
            c.fill(pill, (left, 0, left + 160, 40), rgba(WHITE, 40))
        else:
            c.fill(pill, (left, 0, left + 160, 40), accent_paint(left, left + 160, 235, s))
    return states_strip(160, 40, 4, state)


def caption_pill(state_w, state_h, text, text_size, filled):
    def state(c, left, s):
        pad = state_h / 30.0
        pill = r.rounded_rect(left + pad, pad, left + state_w - pad, state_h - pad, state_h / 2.0 - pad)
        box = (left, 0, left + state_w, state_h)
        if filled:
            c.fill(pill, box, accent_paint(left, left + state_w, 240, s))
            draw_text_centred(c, text, text_size, left + state_w / 2.0, state_h / 2.0, rgba(WHITE, 255))
        else:
            c.fill(pill, box, rgba(WHITE, (14, 30, 44)[s]))
            border(c, left + pad, pad, left + state_w - pad, state_h - pad,
                   state_h / 2.0 - pad, state_h / 2.0 - pad, 2 * pad, rgba(WHITE, 80))
            draw_text_centred(c, text, text_size, left + state_w / 2.0, state_h / 2.0, rgba(WHITE, 225))
    return states_strip(state_w, state_h, 3, state)


def window_button(icon):
    def state(c, left, s):
        if s:
            bg = rgba(WARNING, (0, 200, 235)[s]) if icon == "close" else rgba(WHITE, (0, 26, 44)[s])
            c.fill(r.rounded_rect(left + 8, 8, left + 52, 52, 10), (left, 0, left + 60, 60), bg)
        colour = rgba(WHITE, (200, 255, 230)[s])
        if icon == "close":
            shape = r.union(r.segment(left + 23, 23, left + 37, 37, 3.2),
                            r.segment(left + 37, 23, left + 23, 37, 3.2))
        else:
            shape = r.segment(left + 22, 30, left + 38, 30, 3.2)
        c.fill(shape, (left, 0, left + 60, 60), colour)
    return states_strip(60, 60, 3, state)


def folder_button():
    def state(c, left, s):
        back, front = shade(ORANGE_DARK, s), shade(ORANGE, s)
        box = (left, 0, left + 40, 42)
        c.fill(r.rounded_rect(left + 5, 7, left + 18, 14, 2), box, rgba(back, 255))
        c.fill(r.rounded_rect(left + 5, 10, left + 35, 34, 3), box, rgba(back, 255))
        c.fill(r.rounded_rect(left + 5, 15, left + 35, 34, 3), box, rgba(front, 255))
    return states_strip(40, 42, 3, state)


def chevron_button(state_w, state_h, points_of, width, alphas):
    def state(c, left, s):
        pts = [(left + x, y) for x, y in points_of]
        c.fill(r.polyline(pts, width), (left, 0, left + state_w, state_h), rgba(WHITE, alphas[s]))
    return states_strip(state_w, state_h, 3, state)


def back_button():
    def state(c, left, s):
        factor = (0.75, 1.0, 0.6)[s]
        for k, alpha in enumerate((255, 170, 90)):
            x = left + 2.5 + 6 * k
            c.fill(r.polyline([(x + 4, 2), (x, 6), (x + 4, 10)], 1.6),
                   (x - 2, 0, x + 7, 12), rgba(WHITE, int(alpha * factor)))
    return states_strip(37, 12, 3, state)


def customize_button():
    def state(c, left, s):
        colour = rgba(WHITE, (150, 255, 200)[s])
        mask = text_mask("自定义", 20)
        c.draw_mask(mask, left + 4, 13 - mask[1] // 2, colour)
        x = left + mask[0] + 12
        c.fill(r.polyline([(x, 10), (x + 5, 15), (x + 10, 10)], 2.2), (x - 3, 6, x + 13, 19), colour)
    return states_strip(102, 26, 3, state)


def check_box(size):
    # states: empty normal, hover, pressed, disabled; ticked normal, hover, pressed, disabled
    def state(c, left, s):
        ticked, kind = s >= 4, s % 4
        box = (left, 0, left + size, size)
        if size == 24:
            shape = r.circle(left + 12, 12, 10)
            ring = r.ring(left + 12, 12, 9.25, 1.5)
            tick = [(left + 7, 12.5), (left + 10.5, 16), (left + 17, 9)]
            tick_w = 2.0
        else:
            shape = r.rounded_rect(left + 0.5, 0.5, left + 14.5, 14.5, 3)
            ring = r.subtract(shape, r.rounded_rect(left + 1.5, 1.5, left + 13.5, 13.5, 2))
            tick = [(left + 3.8, 7.6), (left + 6.4, 10.2), (left + 11.2, 4.8)]
            tick_w = 1.6
        if not ticked:
            c.fill(ring, box, rgba(WHITE, (130, 210, 170, 50)[kind]))
            return
        if kind == 3:
            c.fill(shape, box, rgba(WHITE, 60))
        else:
            c.fill(shape, box, accent_paint(left, left + size, 255, kind))
        c.fill(r.polyline(tick, tick_w), box, rgba(WHITE, 255 if kind != 3 else 140))
    return states_strip(size, size, 8, state)


def warning_icon():
    c = r.Canvas(28, 24)
    tri = r.triangle((14, 1.5), (26.5, 22.5), (1.5, 22.5))
    c.fill(tri, (0, 0, 28, 24), rgba(WARNING, 255))
    c.fill(r.segment(14, 9, 14, 15, 2.6), (10, 6, 18, 18), rgba(WHITE, 255))
    c.fill(r.circle(14, 18.8, 1.5), (11, 16, 17, 22), rgba(WHITE, 255))
    return c


def scrollbar():
    # One 3-pixel column per state (normal, hover, pressed); row 0 thumb, row 1 rail.
    c = r.Canvas(9, 43)
    for s, alpha in enumerate((90, 170, 230)):
        x = 3 * s + 1.5
        c.fill(r.segment(x, 2.5, x, 18.5, 3), (3 * s, 0, 3 * s + 3, 21), rgba(WHITE, alpha))
        c.fill(r.segment(x, 23.5, x, 39.5, 3), (3 * s, 21, 3 * s + 3, 42), rgba(WHITE, 22))
    return c


def flat_bar(width, paint):
    c = r.Canvas(width, 3)
    c.fill(lambda x, y: -1.0, (0, 0, width, 3), paint)
    return c


# -- animations ----------------------------------------------------------------

def request_frame(c, t, n):
    # Everything repeats every 23 frames (115 = 5 x 23): each ripple takes the place of
    # the next one and the three dots the place of their neighbours, so the strip is
    # five copies of one cycle, which the PNG compressor stores almost for free.
    period = 23
    cx, cy = 170, 125
    phase = (t % period) / float(period)
    for i in range(3):
        p = (phase + i) / 3.0
        radius = 38 + 62 * p
        alpha = int(150 * (1 - p) ** 1.5)
        if alpha:
            c.fill(r.ring(cx, cy, radius, 2), r.box_of(cx, cy, radius + 1), rgba(CYAN, alpha))
    c.fill(r.ring(cx, cy, 56, 1), r.box_of(cx, cy, 57), rgba(WHITE, 30))
    for k in range(3):
        a = 2 * math.pi * (phase + k) / 3.0 - math.pi / 2
        dx, dy = cx + 56 * math.cos(a), cy + 56 * math.sin(a)
        c.fill(r.circle(dx, dy, 3.5), r.box_of(dx, dy, 5), rgba(CYAN, 235))
    draw_emblem(c, cx, cy, 32)


def cards_frame(c, t, n):
    palette = [VIOLET, CYAN, PINK]
    for i in (0, 2, 1):
        w, h = (76, 52) if i == 1 else (62, 42)
        x = 170 + (i - 1) * 80
        y = 150 + 7 * math.sin(2 * math.pi * t / n + i * 2 * math.pi / 3)
        box = (x - w / 2 - 2, y - h / 2 - 2, x + w / 2 + 2, y + h / 2 + 2)
        c.fill(r.rounded_rect(x - w / 2, y - h / 2, x + w / 2, y + h / 2, 6), box, rgba(palette[i], 215))
        c.fill(r.triangle((x - w * 0.38, y + h * 0.36), (x - w * 0.08, y - h * 0.1), (x + w * 0.2, y + h * 0.36)),
               box, rgba(WHITE, 130))
        c.fill(r.triangle((x, y + h * 0.36), (x + w * 0.2, y + h * 0.05), (x + w * 0.4, y + h * 0.36)),
               box, rgba(WHITE, 90))
        c.fill(r.circle(x + w * 0.24, y - h * 0.2, h * 0.1), box, rgba(WHITE, 200))


def download_frame(c, t, n):
    cx, cy = 170, 150
    c.fill(r.ring(cx, cy, 48, 2), r.box_of(cx, cy, 50), rgba(WHITE, 36))
    c.fill(r.arc(cx, cy, 48, 3, 2 * math.pi * t / n - math.pi / 2, math.pi / 2), r.box_of(cx, cy, 51),
           rgba(CYAN, 230))
    p = t / float(n)
    dy = -12 + 22 * p
    alpha = int(255 * math.sin(math.pi * (p + 0.5 / n)))
    colour = rgba(WHITE, max(alpha, 0))
    c.fill(r.union(r.segment(cx, cy - 22 + dy, cx, cy + 6 + dy, 5),
                   r.polyline([(cx - 11, cy - 4 + dy), (cx, cy + 7 + dy), (cx + 11, cy - 4 + dy)], 5)),
           (cx - 16, cy - 40, cx + 16, cy + 22), colour)
    c.fill(r.polyline([(cx - 20, cy + 14), (cx - 20, cy + 22), (cx + 20, cy + 22), (cx + 20, cy + 14)], 4),
           (cx - 24, cy + 10, cx + 24, cy + 26), rgba(VIOLET, 255))


def equaliser_frame(c, t, n):
    base = 188
    for k in range(7):
        x = 170 + (k - 3) * 18
        h = 14 + 46 * (0.5 + 0.5 * math.sin(2 * math.pi * t / n + k * 0.9))
        paint = lambda px, py, h=h: rgba(r.mix(CYAN, VIOLET, (base - py) / 60.0), 235)
        c.fill(r.segment(x, base - h, x, base, 10), (x - 6, base - h - 6, x + 6, base + 6), paint)


def sparkle_frame(c, t, n):
    spots = [(98, 112, 14), (242, 104, 12), (120, 186, 10), (226, 182, 13), (170, 88, 9), (280, 150, 8)]
    colours = [CYAN, PINK, WHITE, VIOLET, WHITE, CYAN]
    for k, (x, y, size) in enumerate(spots):
        scale = 0.35 + 0.65 * (0.5 + 0.5 * math.cos(2 * math.pi * (t / float(n) + k / 6.0)))
        outer = size * scale
        c.fill(r.star4(x, y, outer, outer * 0.3), r.box_of(x, y, outer), rgba(colours[k], 230))
    cx, cy = 170, 148
    c.fill(r.circle(cx, cy, 28), r.box_of(cx, cy, 28), accent_paint(cx - 28, cx + 28, 255))
    c.fill(r.triangle((cx - 8, cy - 12), (cx - 8, cy + 12), (cx + 13, cy)), r.box_of(cx, cy, 14), rgba(WHITE, 255))


def finished_frame(c, t, n):
    cx, cy, radius = 170, 128, 44
    box = r.box_of(cx, cy, radius + 4)
    if t >= 30:
        c.fill(r.circle(cx, cy, radius), box, rgba(VIOLET, int(90 * ease((t - 30) / 10.0))))
    sweep = 2 * math.pi * ease(t / 29.0)
    if sweep > 0.01:
        c.fill(r.arc(cx, cy, radius, 5, -math.pi / 2, min(sweep, 2 * math.pi)), box, rgba(CYAN, 255))
    tick = r.partial_polyline([(cx - 21, cy + 2), (cx - 6, cy + 17), (cx + 23, cy - 14)], 7,
                              ease((t - 30) / 17.0))
    if tick:
        c.fill(tick, box, rgba(WHITE, 255))
    if t >= 48:
        p = (t - 48) / 18.0
        glow = radius + 4 + 26 * p
        c.fill(r.ring(cx, cy, glow, 3), r.box_of(cx, cy, glow + 2), rgba(CYAN, int(160 * (1 - p))))


# -- the picture set -----------------------------------------------------------

# name -> (width, height, states, maker); png_update_png has no picture.
PICTURES = {
    "png_main_bk_png": (680, 840, 1, main_background),
    "png_btn_file_png": (120, 42, 3, folder_button),
    "png_btn_down_png": (78, 22, 3, lambda: chevron_button(26, 22, [(8, 8), (13, 13), (18, 8)], 2.4, (180, 255, 140))),
    "png_check_24_png": (192, 24, 8, lambda: check_box(24)),
    "png_check_15_png": (120, 15, 8, lambda: check_box(15)),
    "png_btn_custom_png": (306, 26, 3, customize_button),
    "png_scorll_png": (9, 43, 3, scrollbar),
    "png_progress_bk_png": (254, 3, 1, lambda: flat_bar(254, rgba(WHITE, 40))),
    "png_progress_fore_png": (166, 3, 1, lambda: flat_bar(166, accent_paint(0, 166, 255))),
    "png_custom_bk_png": (340, 100, 1, custom_background),
    "png_animate_request_png": (39100, 420, 115, lambda: frame_strip(115, request_frame)),
    "png_caption_logo_png": (128, 24, 1, caption_logo),
    "png_main_bk_float_png": (340, 260, 1, lower_panel),
    "png_module_bk_png": (300, 70, 1, module_item),
    "png_animate_install1_png": (3400, 420, 10, lambda: frame_strip(10, cards_frame)),
    "png_animate_install2_png": (2720, 420, 8, lambda: frame_strip(8, download_frame)),
    "png_animate_install3_png": (3400, 420, 10, lambda: frame_strip(10, equaliser_frame)),
    "png_animate_install4_png": (3060, 420, 9, lambda: frame_strip(9, sparkle_frame)),
    "png_module_list_bk_png": (300, 278, 1, module_list_background),
    "png_btn_min_png": (180, 60, 3, lambda: window_button("min")),
    "png_btn_close_png": (180, 60, 3, lambda: window_button("close")),
    "png_module_bk_selected_png": (600, 140, 1, module_item_selected),
    "png_animate_install_finished_png": (22780, 420, 67, lambda: frame_strip(67, finished_frame)),
    "png_page_install_finished_bk_png": (682, 396, 1, finished_picture),
    "png_messagebox_bk_png": (640, 300, 3, message_box_background),
    "png_msgbox_btn_ok_png": (660, 60, 3, lambda: caption_pill(220, 60, "继续安装", 26, True)),
    "png_msgbox_btn_cancle_png": (660, 60, 3, lambda: caption_pill(220, 60, "退出", 26, False)),
    "png_icon_warning_png": (28, 24, 1, warning_icon),
    "png_btn_back_png": (111, 12, 3, back_button),
    "png_btn_ok_png": (330, 30, 3, lambda: caption_pill(110, 30, "确定", 14, True)),
    "png_module_icon_bk_png": (60, 60, 1, module_icon_background),
    "png_btn_basic_png": (640, 40, 4, basic_button),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--only", nargs="*", help="picture names to make (default: all and the icon)")
    args = parser.parse_args()
    os.makedirs(IMAGE_DIR, exist_ok=True)
    os.makedirs(os.path.dirname(ICON_PATH), exist_ok=True)
    for name, (width, height, _states, make) in PICTURES.items():
        if args.only and name not in args.only:
            continue
        canvas = make()
        if (canvas.width, canvas.height) != (width, height):
            sys.exit("%s: made %dx%d, expected %dx%d" % (name, canvas.width, canvas.height, width, height))
        path = os.path.join(IMAGE_DIR, name + ".png")
        write_png(path, canvas)
        written, squeezed = squeeze(path)
        print("%-36s %6d x %-4d %8d -> %8d bytes" % (name, width, height, written, squeezed))
    if not args.only:
        with open(ICON_PATH, "wb") as f:
            f.write(encode_ico(icon_images()))
        print("icon_logo.ico")


if __name__ == "__main__":
    main()
