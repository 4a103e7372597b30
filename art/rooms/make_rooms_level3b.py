#!/usr/bin/env python3
# Writes the pictures of the shelter's deep wing, planes 15 to 28 of level 3:
# the backgrounds art/rooms/Room1_4/render<N>.svg and the state pictures
# art/level3b/*.svg with their sprite table data/sprites/level3b.json.
#   python3 art/rooms/make_rooms_level3b.py
# A state picture is its plane's own drawing with the one thing changed, cut
# to the part's box (art/rooms/Room1_4/layout.json), so it sits without a seam.
import json
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shelter import Cam, W, H, f, pts, lighten, darken  # noqa: E402
from make_rooms_level2 import (Pic, box_room, quad, surface, dirt, streaks, specks, rust_spots, vignette,  # noqa: E402
                               puddle, debris, pipe, doorway, cable)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SPRITE_DIR = os.path.join(ROOT, "art", "level3b")
with open(os.path.join(HERE, "Room1_4", "layout.json")) as fh:
    LAYOUT = json.load(fh)

SCENES = {}


def scene(plane):
    def reg(fn):
        SCENES[plane] = fn
        return fn
    return reg


def part_box(plane, index):
    for p in LAYOUT[str(plane)]["parts"]:
        if p["index"] == index:
            return p["box"]
    raise KeyError("no part %d/%d in layout.json" % (plane, index))


# ---------------------------------------------------------------- light and fittings

def bulb_light(s, cx, cy, r=900, a=0.9, warm="#ffb766", k=0.16):
    """One weak bulb: its pool of light, the rest sinking into black."""
    g = s.rad(cx, cy, r, [(0, "#000", 0), (0.18, "#000", 0.08), (0.6, "#000", a * 0.62), (1, "#000", a)])
    s.R(0, 0, W, H, g)
    s.glow(cx, cy, r * 0.55, r * 0.4, warm, k)


def bulb(s, x, y, cord=60):
    s.L(x, y - cord, x, y - 10, "#0b0a09", 3)
    s.glow(x, y, 70, 70, "#ffcf8a", 0.35)
    s.C(x, y, 11, "#ffe2ad")
    s.C(x, y, 6, "#fff6e0")


def door_face(s, x, y, w, h, seed, base="#3c3d3a", frame="#1b1a17", knob=True, keyhole=False, planks=False):
    """A door seen face on in its frame: panels, rust, a handle."""
    s.R(x - 18, y - 18, w + 36, h + 18, frame, stroke="#070707", sw=4)
    if planks:
        s.R(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, darken(base, 0.6)), (0.5, base), (1, darken(base, 0.55))]))
        n = 5
        for k in range(1, n):
            xx = x + w * k / n
            s.L(xx, y + 4, xx, y + h - 4, "#120c07", 4, 0.9)
        for yy in (y + h * 0.15, y + h * 0.8):
            s.R(x + 6, yy, w - 12, h * 0.07, darken(base, 0.75), stroke="#120c07", sw=3)
            for xx in (x + 20, x + w - 20):
                s.C(xx, yy + h * 0.035, 4, "#2a2520")
    else:
        s.R(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, darken(base, 0.55)), (0.3, base), (0.7, lighten(base, 1.12)),
                                                (1, darken(base, 0.5))]))
        for yy, hh in ((0.07, 0.38), (0.53, 0.4)):
            s.R(x + w * 0.12, y + h * yy, w * 0.76, h * hh, "none", stroke="#121312", sw=3, a=0.8)
            s.R(x + w * 0.12 + 2, y + h * yy + 2, w * 0.76, h * hh, "none", stroke=lighten(base, 1.6), sw=1.2, a=0.3)
    rust_spots(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed, 14, 0.4)
    streaks(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed + 1, 10)
    hx, hy = x + w * 0.85, y + h * 0.52
    if knob:
        s.R(hx - 7, hy - 34, 14, 68, "#141414", rx=4)
        s.R(hx - 24, hy - 6, 30, 12, s.lin(0, hy - 6, 0, hy + 6, [(0, "#a9a49a"), (1, "#3d3a35")]), rx=5)
    if keyhole:
        s.C(hx, hy + 30, 6, "#050505")
        s.P([(hx - 4, hy + 32), (hx + 4, hy + 32), (hx + 6, hy + 48), (hx - 6, hy + 48)], "#050505")


def wall_face(s, poly, seed, base="#45443e", rust=6):
    surface(s, poly, s.lin(0, 0, 0, H, [(0, darken(base, 0.7)), (0.6, base), (1, darken(base, 0.8))]), seed, 30, 20, 160, rust)


def floor_face(s, poly, seed, base="#2a2824"):
    surface(s, poly, s.lin(0, min(p[1] for p in poly), 0, H, [(0, darken(base, 0.8)), (1, lighten(base, 1.15))]),
            seed, 40, 0, 240)


def arrow_rim(s, box, col="#8aa0b0", a=0.18):
    """A faint cold edge of light on a way out, so it reads in the dark."""
    x, y, w, h = box
    s.R(x, y, w, h, "none", stroke=col, sw=3, a=a)


def paper(s, cx, cy, w, h, ang, seed, col="#b9ad8e", lines=6, ink="#3a2c22"):
    r = random.Random(seed)
    t = 'transform="rotate(%s %s %s)"' % (f(ang), f(cx), f(cy))
    s.R(cx - w / 2 + 4, cy - h / 2 + 5, w, h, "#000", a=0.45, extra=t)
    s.R(cx - w / 2, cy - h / 2, w, h, col, stroke=darken(col, 0.6), sw=1.5, extra=t)
    for k in range(lines):
        yy = cy - h / 2 + h * (k + 1.2) / (lines + 1.5)
        s.L(cx - w * 0.38, yy, cx - w * 0.38 + w * r.uniform(0.45, 0.76), yy, ink, max(1.2, h / 70.0), 0.7, extra=t)
    s.E(cx + w * 0.2, cy + h * 0.25, w * 0.16, h * 0.1, "#5a4630", 0.3)


def tin_plate(s, cx, cy, w, h, ang=0):
    """The tin sheet with its five windows, in a column."""
    t = 'transform="rotate(%s %s %s)"' % (f(ang), f(cx), f(cy))
    s.R(cx - w / 2 + 3, cy - h / 2 + 4, w, h, "#000", a=0.45, extra=t)
    s.R(cx - w / 2, cy - h / 2, w, h, s.lin(cx - w / 2, 0, cx + w / 2, 0, [(0, "#6d6f6c"), (0.5, "#a9aba4"), (1, "#5d5f5b")]),
        stroke="#2a2b29", sw=1.5, extra=t)
    for k in range(5):
        yy = cy - h / 2 + h * (0.1 + k * 0.17)
        s.R(cx + w * 0.02, yy, w * 0.3, h * 0.09, "#191a19", extra=t)


# ---------------------------------------------------------------- 15: the safe close

def safe_door(s, ang):
    """The round dial door, swung open by `ang` (0 shut, 1 fully open)."""
    a = math.radians(82 * ang)
    c = math.cos(a)
    hx = 600
    if ang > 0:
        # The door's thick edge, toward the player as it swings.
        th = 34 * math.sin(a)
        fx = hx + 400 * c
        s.P([(fx, 214), (fx - th, 206), (fx - th, 634), (fx, 626)], "#1d1f20", stroke="#0a0a0a", sw=2)
    s.add('<g transform="matrix(%s 0 0 1 %s 0)">' % (f(max(c, 0.02)), f(hx - hx * max(c, 0.02))))
    shade = 1 - 0.45 * ang
    g = s.lin(600, 0, 1000, 0, [(0, darken("#4c5154", 0.7 * shade)), (0.45, darken("#6a7074", shade)),
                                 (1, darken("#3a3e40", shade))])
    s.R(600, 220, 400, 400, g, stroke="#0c0d0d", sw=5, rx=10)
    s.R(622, 242, 356, 356, "none", stroke="#1a1c1d", sw=4, rx=6)
    for (x, y) in ((630, 250), (970, 250), (630, 590), (970, 590), (800, 240), (800, 600), (620, 420), (980, 420)):
        s.C(x, y, 7, "#2b2e2f", stroke="#0c0d0d", sw=2)
    rust_spots(s, [(600, 220), (1000, 220), (1000, 620), (600, 620)], 1501, 16, 0.45)
    # The dial: numbered ring and knob.
    s.C(800, 420, 104, "#191a1a")
    s.C(800, 420, 96, s.rad(780, 400, 110, [(0, "#b9b7ad"), (1, "#5d5c56")]), stroke="#0d0d0c", sw=3)
    for k in range(40):
        t = math.radians(k * 9 - 90)
        r0 = 80 if k % 5 else 70
        s.L(800 + math.cos(t) * r0, 420 + math.sin(t) * r0, 800 + math.cos(t) * 92, 420 + math.sin(t) * 92, "#222", 2.5 if k % 5 == 0 else 1.5)
    s.C(800, 420, 52, s.rad(790, 410, 60, [(0, "#7c7e7a"), (1, "#2d2f2e")]), stroke="#0d0d0c", sw=3)
    s.P([(794, 306), (806, 306), (800, 318)], "#c9482e")
    # The handle, three spokes to the right.
    for t in (-40, 0, 40):
        tt = math.radians(t)
        s.L(900, 420, 900 + math.cos(tt) * 60, 420 + math.sin(tt) * 60, "#151616", 12)
        s.L(900, 420, 900 + math.cos(tt) * 60, 420 + math.sin(tt) * 60, "#8d9092", 6)
        s.C(900 + math.cos(tt) * 60, 420 + math.sin(tt) * 60, 9, "#2d2f2f", stroke="#0c0d0d", sw=2)
    s.C(900, 420, 16, "#4a4d4e", stroke="#0c0d0d", sw=3)
    s.add("</g>")


def ring_lock(s, cx, cy, k, digits, seed):
    """The chest's lock: a brass block with three turning rings of numbers."""
    w, h = 150 * k, 130 * k
    x, y = cx - w / 2, cy - h / 2
    s.R(x - 6 * k, y - 6 * k, w + 12 * k, h + 12 * k, "#120d06", rx=8 * k)
    s.R(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, "#4d3a1c"), (0.45, "#a07a3a"), (1, "#3e2e16")]), rx=6 * k)
    for i, d in enumerate(digits):
        ry = y + h * (0.12 + i * 0.27)
        s.R(x + w * 0.12, ry, w * 0.76, h * 0.22, s.lin(0, ry, 0, ry + h * 0.22, [(0, "#2b2418"), (0.5, "#8c8470"), (1, "#2b2418")]),
            stroke="#0c0905", sw=max(1, 2 * k))
        for j in range(1, 6):
            xx = x + w * 0.12 + w * 0.76 * j / 6
            s.L(xx, ry + 2, xx, ry + h * 0.22 - 2, "#2a2418", max(1, 1.5 * k), 0.6)
        s.add('<text x="%s" y="%s" font-family="DejaVu Sans" font-weight="bold" font-size="%s" fill="#1a1408" '
              'text-anchor="middle">%d</text>' % (f(cx), f(ry + h * 0.18), f(h * 0.2), d))
    rust_spots(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed, 5, 0.4)


def chest(s, x0, x1, top_back, top_front, bottom, depth_dx, seed, lock_at=None, lock_k=0.4, lock_open=False,
          digits=(2, 9, 5)):
    """The old chest of drawers: top, front with its big drawer, feet."""
    top = [(x0 + depth_dx, top_back), (x1 - depth_dx, top_back), (x1, top_front), (x0, top_front)]
    s.P(top, s.lin(0, top_back, 0, top_front, [(0, "#4a3624"), (1, "#7a5a3c")]), stroke="#100a05", sw=3)
    dirt(s, top, seed, 10)
    s.R(x0, top_front, x1 - x0, bottom - top_front, s.lin(0, top_front, 0, bottom, [(0, "#5e4430"), (1, "#3a2a1c")]),
        stroke="#100a05", sw=3)
    fh = bottom - top_front
    dr = (x0 + (x1 - x0) * 0.05, top_front + fh * 0.08, (x1 - x0) * 0.9, fh * 0.5)
    s.R(*dr, fill="#54402c", stroke="#140d07", sw=4)
    s.R(dr[0] + 6, dr[1] + 6, dr[2] - 12, dr[3] - 12, "none", stroke="#6a5038", sw=1.5, a=0.4)
    s.R(x0 + (x1 - x0) * 0.05, top_front + fh * 0.64, (x1 - x0) * 0.9, fh * 0.28, "#4a3826", stroke="#140d07", sw=4)
    for sx in (0.25, 0.75):
        hx = x0 + (x1 - x0) * sx
        s.R(hx - fh * 0.08, top_front + fh * 0.76, fh * 0.16, fh * 0.04, "#6d5c40", stroke="#1a1208", sw=2, rx=3)
    for fx in (x0 + 10, x1 - 30):
        s.R(fx, bottom, 20, fh * 0.06, "#1f160e")
    rust_spots(s, [(x0, top_front), (x1, top_front), (x1, bottom), (x0, bottom)], seed + 3, 8, 0.25)
    streaks(s, [(x0, top_front), (x1, top_front), (x1, bottom), (x0, bottom)], seed + 4, 10)
    if lock_at:
        lx, ly = lock_at
        if lock_open:
            s.R(lx - 75 * lock_k, ly - 65 * lock_k, 150 * lock_k, 130 * lock_k, "#140e08", rx=6 * lock_k)
            s.R(lx - 40 * lock_k, ly - 20 * lock_k, 80 * lock_k, 40 * lock_k, "#070504")
            # The lock hangs loose below its hasp.
            s.add('<g transform="rotate(18 %s %s)">' % (f(lx), f(ly + 70 * lock_k)))
            ring_lock(s, lx + 20 * lock_k, ly + 150 * lock_k, lock_k * 0.9, (6, 7, 3), seed + 5)
            s.add("</g>")
        else:
            ring_lock(s, lx, ly, lock_k, digits, seed + 5)
    return top, dr


def picklock(s, x, y, k=1.0, ang=-8):
    t = 'transform="rotate(%s %s %s)"' % (f(ang), f(x), f(y))
    s.E(x + 4 * k, y + 8 * k, 58 * k, 9 * k, "#000", 0.5)
    s.R(x - 55 * k, y - 5 * k, 40 * k, 12 * k, "#2d1f14", stroke="#0c0805", sw=2, rx=4 * k, extra=t)
    s.R(x - 16 * k, y - 2 * k, 66 * k, 4 * k, "#b8b8b0", stroke="#2a2a28", sw=1, extra=t)
    s.R(x + 44 * k, y - 7 * k, 4 * k, 7 * k, "#b8b8b0", extra=t)
    s.R(x - 16 * k, y + 6 * k, 56 * k, 3 * k, "#8d8d86", extra=t)


@scene(15)
def safe_close(s, door=0.0, pick=False, lock_open=False):
    # A concrete wall seen face on, the floor along its foot.
    wall = [(0, 0), (W, 0), (W, 690), (0, 690)]
    wall_face(s, wall, 1510, "#4a4842")
    floor_face(s, [(0, 690), (W, 690), (W, H), (0, H)], 1511)
    s.L(0, 690, W, 690, "#0c0b0a", 6, 0.8)
    # The safe set deep in the wall: its frame and the dark box inside.
    s.R(570, 190, 460, 460, "#141516", stroke="#070707", sw=6, rx=6)
    s.P([(600, 220), (1000, 220), (930, 270), (670, 270)], "#1e2122")
    s.P([(600, 220), (670, 270), (670, 540), (600, 620)], "#17191a")
    s.P([(1000, 220), (930, 270), (930, 540), (1000, 620)], "#111314")
    s.R(670, 270, 260, 270, "#0c0d0e")
    s.P([(600, 620), (670, 540), (930, 540), (1000, 620)], s.lin(0, 540, 0, 620, [(0, "#1b1d1e"), (1, "#3a3d3e")]))
    s.glow(790, 560, 150, 40, "#9fb3c0", 0.1)
    # Papers forgotten at the back.
    s.R(700, 470, 90, 68, "#4c463a", extra='transform="rotate(-4 745 504)"')
    s.R(712, 482, 90, 58, "#5d5647", extra='transform="rotate(3 757 511)"')
    # The hinges on the left of the frame.
    for y in (260, 560):
        s.R(582, y - 26, 24, 52, "#2a2c2d", stroke="#0a0a0a", sw=3, rx=4)
    safe_door(s, door)
    # The chest standing against the wall, low on the left.
    chest(s, 90, 520, 580, 610, 745, 24, 1512, lock_at=(420, 645), lock_k=0.36, lock_open=lock_open)
    if pick:
        s.glow(318, 775, 70, 18, "#cfd8dc", 0.18)
        picklock(s, 318, 775, 1.0, -6)
    s.E(320, 790, 120, 14, "#0a0908", 0.4)
    debris(s, [(0, 760), (W, 760), (W, H), (0, H)], 1513, 24)
    puddle(s, 1200, 820, 140, 18)
    cable(s, [(1100, 0), (1160, 120), (1150, 260), (1140, 400), (1190, 690)], sw=5)
    bulb_light(s, 800, 120, 1000, 0.86)
    bulb(s, 800, 90)
    vignette(s, 0.7, 800, 450, 1000, 0.4)


# ---------------------------------------------------------------- 16: the stairway down

@scene(16)
def stairway(s):
    cam = Cam(800, 300, 800)
    # The stairwell's walls and the flight rising back to the corridor.
    s.R(0, 0, W, H, "#0d0c0b")
    wall_face(s, [(0, 0), (520, 0), (520, 900), (0, 900)], 1601, "#403f39")
    wall_face(s, [(1080, 0), (W, 0), (W, 900), (1080, 900)], 1602, "#3d3c36")
    # Upper flight to the doorway of the corridor (plane 8).
    s.R(520, 0, 560, 440, "#1b1a18")
    for k in range(7):
        y = 330 - k * 26
        s.R(560 + k * 6, y, 480 - k * 12, 26, lighten("#2f2c28", 1 + 0.05 * k), stroke="#0d0c0b", sw=2)
    door_face(s, 650, 150, 300, 170, 1603, base="#2b2c2a", knob=False)
    s.R(672, 168, 256, 152, "#0a0908")
    s.glow(800, 250, 140, 80, "#d6a060", 0.25)
    s.R(672, 168, 256, 152, "none", stroke="#d6a060", sw=3, a=0.35)
    # The landing, then two flights going down into the dark on either side of the middle wall.
    s.P([(520, 360), (1080, 360), (1300, 440), (300, 440)], "#2c2a26", stroke="#0d0c0b", sw=3)
    for side, x0 in ((0, 560), (1, 900)):
        for k in range(8):
            y = 440 + k * 40
            dk = 1 - k * 0.1
            s.R(x0 + (k * 6 if side == 0 else 0), y, 240 - k * 6, 14, darken("#4a4640", dk), stroke="#0a0908", sw=2)
            s.R(x0 + (k * 6 if side == 0 else 0), y + 14, 240 - k * 6, 26, darken("#23211e", dk))
        s.glow(x0 + 120, 760, 140, 40, "#7d93a8", 0.06)
    # The middle wall between the flights, its rail, and the outer rails.
    s.R(800, 440, 100, 460, s.lin(800, 0, 900, 0, [(0, "#2a2925"), (1, "#45433d")]), stroke="#0a0908", sw=3)
    dirt(s, [(800, 440), (900, 440), (900, 900), (800, 900)], 1604, 10)
    for xs in ((540, 560), (1140, 1160)):
        s.L(xs[0], 380, xs[1], 900, "#121110", 10)
        s.L(xs[0], 380, xs[1], 900, "#6b5a3e", 4)
    s.L(810, 420, 810, 900, "#6b5a3e", 4)
    s.L(890, 420, 890, 900, "#6b5a3e", 4)
    for x in (300, 1300):
        s.L(x, 440, 520 if x < 800 else 1080, 360, "#0d0c0b", 4)
    streaks(s, [(0, 0), (520, 0), (520, 900), (0, 900)], 1605, 12)
    cable(s, [(100, 0), (200, 300), (160, 600), (240, 900)], sw=5)
    s.D("M1240 120 l60 40 l-20 30 l50 30", stroke="#1a1816", sw=3)
    bulb_light(s, 800, 200, 1050, 0.9)
    vignette(s, 0.85, 800, 420, 900, 0.3)


# ---------------------------------------------------------------- 17: the side room with the table

def table(s, cam, X0, X1, Z0, Z1, Yt, col="#4a3524"):
    tp = quad(cam, (X0, Yt, Z1), (X1, Yt, Z1), (X1, Yt, Z0), (X0, Yt, Z0))
    s.P(tp, s.lin(0, tp[0][1], 0, tp[2][1], [(0, darken(col, 0.7)), (1, col)]), stroke="#120c07", sw=3)
    fr = [tp[3], tp[2], (tp[2][0], tp[2][1] + 22), (tp[3][0], tp[3][1] + 22)]
    s.P(fr, darken(col, 0.6), stroke="#120c07", sw=2)
    for X, Z in ((X0 + 0.05, Z0 + 0.05), (X1 - 0.05, Z0 + 0.05), (X0 + 0.05, Z1 - 0.05), (X1 - 0.05, Z1 - 0.05)):
        a, b = cam.p(X, Yt, Z), cam.p(X, 1.5, Z)
        s.L(a[0], a[1] + 10, b[0], b[1], "#1d140c", 14 if Z < Z1 - 0.1 else 9)
    return tp


@scene(17)
def side_room(s, page=False, plate=False):
    cam = Cam(800, 360, 800)
    faces = box_room(s, cam, -2.0, 2.0, -1.3, 1.5, 1.0, 4.6, 1701, wall="#4a4740", floor="#2a2723", ceil="#171614",
                     back="#3e3c35", rust=5)
    # Door on the left wall back to the hall (plane 9), door on the right on to the corridor (19).
    dl = quad(cam, (-2.0, -0.5, 2.45), (-2.0, -0.5, 3.5), (-2.0, 1.5, 3.5), (-2.0, 1.5, 2.45))
    s.P(dl, "#181512", stroke="#070606", sw=6)
    s.P([dl[0], (dl[1][0], dl[1][1] + 4), (dl[2][0], dl[2][1] - 4), dl[3]], s.lin(dl[0][0], 0, dl[1][0], 0,
        [(0, "#3a2e22"), (1, "#241c14")]))
    s.C(dl[1][0] - 18, (dl[1][1] + dl[2][1]) / 2, 6, "#8a7c62")
    s.P(dl, "none", stroke="#8aa0b0", sw=3, a=0.2)
    dr = quad(cam, (2.0, -0.4, 2.9), (2.0, -0.4, 2.2), (2.0, 1.5, 2.2), (2.0, 1.5, 2.9))
    doorway(s, dr, 1702)
    s.glow((dr[0][0] + dr[1][0]) / 2, 560, 60, 160, "#7d93a8", 0.08)
    # The table, a chair pushed back, a lamp on the back wall.
    tp = table(s, cam, -0.7, 0.75, 2.6, 3.5, 0.45)
    ch = [cam.p(1.0, 0.7, 3.1), cam.p(1.45, 0.7, 3.1), cam.p(1.45, 1.5, 3.1), cam.p(1.0, 1.5, 3.1)]
    s.L(ch[0][0], ch[0][1] - 120, ch[0][0], ch[3][1], "#1d140c", 8)
    s.L(ch[1][0], ch[1][1] - 120, ch[1][0], ch[2][1], "#1d140c", 8)
    s.R(ch[0][0], ch[0][1] - 120, ch[1][0] - ch[0][0], 30, "#3a2a1c", stroke="#120c07", sw=2)
    s.P([ch[0], ch[1], (ch[1][0] + 20, ch[1][1] + 16), (ch[0][0] + 20, ch[0][1] + 16)], "#3a2a1c", stroke="#120c07", sw=2)
    # Marks and a calendar on the back wall.
    s.R(430, 220, 110, 150, "#6a6250", a=0.5, stroke="#1a1814", sw=2)
    for k in range(5):
        s.L(445, 250 + k * 24, 525, 250 + k * 24, "#2a2620", 2, 0.6)
    puddle(s, 420, 800, 160, 22)
    debris(s, faces["floor"], 1703, 34)
    if page:
        paper(s, 730, 490, 54, 32, -10, 1704, lines=4)
    if plate:
        tin_plate(s, 870, 495, 50, 24, 80)
    bulb_light(s, 800, 180, 1000, 0.86)
    bulb(s, 800, 150, 100)
    vignette(s, 0.75, 800, 440, 1000, 0.35)


# ---------------------------------------------------------------- 18: the table close

@scene(18)
def table_close(s):
    s.R(0, 0, W, H, "#0b0a09")
    # The far wall above the table's edge.
    wall_face(s, [(0, 0), (W, 0), (W, 200), (0, 200)], 1801, "#403e37")
    top = [(0, 200), (W, 200), (W, H), (0, H)]
    s.P(top, s.lin(0, 200, 0, H, [(0, "#3a2a1c"), (0.5, "#55402c"), (1, "#3b2a1b")]))
    r = random.Random(1802)
    for k in range(9):
        y = 200 + k * 80 + r.uniform(-6, 6)
        s.D("M0 %s C400 %s 1000 %s 1600 %s" % (f(y), f(y + r.uniform(-8, 8)), f(y + r.uniform(-8, 8)), f(y + r.uniform(-5, 5))),
            stroke="#2a1c10", sw=2, a=0.6)
    dirt(s, top, 1803, 40, "#120b05", 0.22)
    specks(s, top, 1804, 300, "#cfc4ae", 0.08)
    s.L(0, 200, W, 200, "#120c07", 6)
    # A burnt-down candle, knife scratches, a mug ring; the page and the plate lie in the clear middle.
    s.R(1240, 300, 46, 110, "#c8bfa4", stroke="#3a3328", sw=2, rx=6)
    s.E(1263, 410, 60, 14, "#d8cfb4", 0.9)
    s.L(1263, 300, 1263, 282, "#111", 3)
    for k in range(6):
        x = 200 + k * 22
        s.L(x, 640, x + 90, 700, "#1c130b", 2, 0.7)
    s.C(1200, 720, 56, "none", stroke="#22170d", sw=5)
    bulb_light(s, 780, 420, 1050, 0.85)
    vignette(s, 0.6, 800, 450, 1000, 0.45)


# ---------------------------------------------------------------- 19 and 20: the narrow corridor

def corridor(s, seed, Zb=8.0, cx=800):
    cam = Cam(cx, 380, 800)
    faces = box_room(s, cam, -1.0, 1.0, -1.3, 1.5, 1.0, Zb, seed, wall="#48463f", floor="#2a2824", ceil="#161513",
                     back="#26241f", rust=4)
    for X in (-1.0, 1.0):
        q = quad(cam, (X, 0.4, 1.0), (X, 0.4, Zb), (X, 1.5, Zb), (X, 1.5, 1.0))
        s.P(q, "#33392f", a=0.5)
    for Y, r in ((-1.15, 0.07),):
        a, b = cam.p(0.9, Y, 1.02), cam.p(0.9, Y, Zb)
        rr = 800 * r
        s.P([(a[0], a[1] - rr), (b[0], b[1] - rr / Zb), (b[0], b[1] + rr / Zb), (a[0], a[1] + rr)],
            s.lin(0, a[1] - rr, 0, a[1] + rr, [(0, "#6b6e6c"), (0.45, "#3d403f"), (1, "#151716")]))
    return cam, faces


@scene(19)
def corridor_three(s):
    # The far end stands a little right of the middle, under its arrow.
    cam, faces = corridor(s, 1901, 9.0, 860)
    # The stairway door on the left wall, near.
    dl = quad(cam, (-1.0, -0.55, 1.15), (-1.0, -0.55, 1.95), (-1.0, 1.5, 1.95), (-1.0, 1.5, 1.15))
    s.P(dl, "#1b1916", stroke="#070606", sw=6)
    inner = [(dl[0][0] + 10, dl[0][1] + 16), (dl[1][0] - 4, dl[1][1] + 8), (dl[2][0] - 4, dl[2][1] - 6), (dl[3][0] + 10, dl[3][1] - 10)]
    s.P(inner, s.lin(inner[0][0], 0, inner[1][0], 0, [(0, "#43453f"), (1, "#2a2b27")]))
    s.C(inner[1][0] - 20, (inner[1][1] + inner[2][1]) / 2, 7, "#9a9080")
    s.P(inner, "none", stroke="#8aa0b0", sw=3, a=0.22)
    s.R(inner[0][0] + 30, inner[0][1] + 60, 70, 40, "#6a6a40", a=0.6, extra='transform="skewY(-24)"'
        ' transform-origin="%s %s"' % (f(inner[0][0] + 30), f(inner[0][1] + 60)))
    # The corridor's end far ahead, where the light is.
    far = quad(cam, (-0.5, -0.8, 8.6), (0.5, -0.8, 8.6), (0.5, 1.5, 8.6), (-0.5, 1.5, 8.6))
    s.P(far, "#0a0907")
    s.glow(860, 420, 120, 160, "#d6a060", 0.2)
    # Numbers and tally marks scratched on the right wall.
    for k in range(6):
        a, b = cam.p(1.0, -0.25, 2.4 + k * 0.1), cam.p(1.0, 0.0, 2.4 + k * 0.1)
        s.L(a[0], a[1], b[0], b[1], "#141310", 3, 0.7)
    puddle(s, 820, 760, 150, 20)
    debris(s, faces["floor"], 1902, 30)
    bulb_light(s, 860, 330, 1000, 0.85)
    bulb(s, 860, 250, 40)
    vignette(s, 0.8, 800, 430, 950, 0.3)


@scene(20)
def corridor_end(s):
    s.R(0, 0, W, H, "#0c0b0a")
    wall_face(s, [(0, 0), (W, 0), (W, 720), (0, 720)], 2001, "#46443d")
    floor_face(s, [(0, 720), (W, 720), (W, H), (0, H)], 2002)
    s.L(0, 720, W, 720, "#0b0a09", 6)
    # The old locked door ahead (to plane 10), planked and chained.
    door_face(s, 660, 210, 280, 510, 2003, base="#4a3828", planks=True, knob=False, keyhole=True)
    s.R(650, 420, 300, 26, "#2a2218", stroke="#0d0a06", sw=3, extra='transform="rotate(-8 800 433)"')
    s.C(905, 500, 8, "#8a7c62")
    s.R(880, 520, 50, 64, "#2c2a26", stroke="#0d0c0b", sw=3, rx=4)
    s.C(905, 545, 6, "#050505")
    # The stairway door, shut, on the left, and a grate on the right.
    door_face(s, 120, 300, 200, 420, 2004, base="#363833")
    s.add('<text x="220" y="280" font-family="DejaVu Sans" font-weight="bold" font-size="30" fill="#8a8070" '
          'fill-opacity="0.55" text-anchor="middle">&#8595;</text>')
    s.R(1200, 520, 220, 120, "#0b0c0c", stroke="#3c3e3f", sw=6)
    for k in range(1, 6):
        s.L(1200 + k * 36.6, 520, 1200 + k * 36.6, 640, "#3c3e3f", 6)
    s.D("M1300 640 q10 40 -4 80", stroke="#3d0806", sw=4, a=0.6)
    puddle(s, 820, 800, 220, 24)
    debris(s, [(0, 730), (W, 730), (W, H), (0, H)], 2005, 30)
    bulb_light(s, 800, 120, 1000, 0.86)
    bulb(s, 800, 110, 70)
    vignette(s, 0.75, 800, 440, 1000, 0.35)


# ---------------------------------------------------------------- 21, 23, 24: the washroom and its water

def tap(s, cx, cy, k, open_, pipe_from=None):
    """A wall tap with a cross handle; water runs from it when open."""
    if pipe_from:
        pipe(s, [pipe_from, (cx, cy)], 9 * k, flange=False)
    s.R(cx - 18 * k, cy - 14 * k, 36 * k, 28 * k, "#6f7274", stroke="#141515", sw=3, rx=6 * k)
    s.R(cx - 6 * k, cy + 10 * k, 12 * k, 26 * k, "#5a5d5f", stroke="#141515", sw=2)
    ang = 45 if open_ else 0
    t = 'transform="rotate(%s %s %s)"' % (f(ang), f(cx), f(cy - 22 * k))
    s.R(cx - 22 * k, cy - 26 * k, 44 * k, 8 * k, "#8a2a1c", stroke="#1a0805", sw=2, rx=3, extra=t)
    s.R(cx - 4 * k, cy - 34 * k, 8 * k, 24 * k, "#8a2a1c", stroke="#1a0805", sw=2, rx=3, extra=t)
    s.C(cx, cy - 22 * k, 5 * k, "#3a3c3d")
    if open_:
        s.R(cx - 5 * k, cy + 36 * k, 10 * k, 44 * k, "#9fc0d0", a=0.8)
        s.R(cx - 2 * k, cy + 36 * k, 3 * k, 44 * k, "#e4f2f8", a=0.8)
        s.E(cx, cy + 80 * k, 14 * k, 4 * k, "#cfe4ee", 0.7)


def tile_wall(s, poly, seed, base="#6c6d63"):
    surface(s, poly, base, seed, 40, 16, 80, 6)
    x0, y0 = min(p[0] for p in poly), min(p[1] for p in poly)
    x1, y1 = max(p[0] for p in poly), max(p[1] for p in poly)
    cl = s.clip_poly(poly)
    s.open('clip-path="%s"' % cl)
    d = ""
    y = y0
    while y < y1:
        d += "M%s %sH%s" % (f(x0), f(y), f(x1))
        y += 60
    x = x0
    while x < x1:
        d += "M%s %sV%s" % (f(x), f(y0), f(y1))
        x += 60
    s.D(d, stroke="#1e1f1b", sw=2, a=0.55)
    r = random.Random(seed)
    for _ in range(14):
        xx, yy = r.randrange(int(x0), int(x1)), r.randrange(int(y0), int(y1))
        s.D("M%d %d l%d %d l%d %d" % (xx, yy, r.randint(-30, 30), r.randint(10, 40), r.randint(-30, 30), r.randint(10, 40)),
            stroke="#121210", sw=2, a=0.6)
    s.close()


def tank(s, x, y, w, h, seed):
    s.R(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, "#2b3031"), (0.4, "#5f6869"), (1, "#1f2324")]), stroke="#0a0b0b", sw=4, rx=10)
    for yy in (y + h * 0.25, y + h * 0.75):
        s.R(x - 4, yy - 6, w + 8, 12, "#1d2122", stroke="#0a0b0b", sw=2)
    rust_spots(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed, 22, 0.5)
    streaks(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed + 1, 14, "#3a2412", 0.4)


def ladder(s, x0, y0, x1, y1, w, rungs=8, col="#8a7a5a"):
    """A wooden ladder leaning from (x0, y0) at its top to (x1, y1) at its foot."""
    for dx in (0, w):
        s.L(x0 + dx, y0, x1 + dx * 1.2, y1, "#140e08", 14)
        s.L(x0 + dx, y0, x1 + dx * 1.2, y1, col, 9)
    for k in range(1, rungs + 1):
        t = k / float(rungs + 1)
        xa, ya = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        ww = w * (1 + 0.2 * t)
        s.L(xa, ya, xa + ww, ya, "#140e08", 9)
        s.L(xa, ya, xa + ww, ya, lighten(col, 0.9), 5)


@scene(21)
def washroom(s, ladder_up=False, tap_open=False):
    s.R(0, 0, W, H, "#0b0b0a")
    tile_wall(s, [(0, 0), (980, 0), (980, 700), (0, 700)], 2101)
    wall_face(s, [(980, 0), (W, 0), (W, 760), (980, 700)], 2102, "#3a3a35")
    floor_face(s, [(0, 700), (980, 700), (W, 760), (W, H), (0, H)], 2103, "#2c2c28")
    s.L(980, 0, 980, 700, "#0b0b0a", 6)
    # A row of basins under the tap, a drain, a broken mirror.
    s.R(380, 560, 360, 40, "#8a8a80", stroke="#1c1c18", sw=3, rx=8)
    s.P([(400, 600), (720, 600), (690, 660), (430, 660)], "#6a6a62", stroke="#1c1c18", sw=3)
    s.E(560, 578, 120, 12, "#2a2a26")
    s.R(470, 180, 180, 200, "#1d2226", stroke="#3a3b36", sw=8)
    s.D("M490 200 L560 290 L640 230 M560 290 L520 370 M560 290 L630 360", stroke="#7e8e98", sw=2, a=0.6)
    pipe(s, [(0, 462), (540, 462)], 8, flange=False)
    # The water tank up in the corner, the way round to its foot (plane 23).
    tank(s, 1020, 120, 300, 220, 2104)
    s.R(1060, 340, 220, 300, "#0a0a09", a=0.6)
    s.glow(1130, 620, 150, 50, "#7d93a8", 0.08)
    pipe(s, [(1120, 340), (1120, 700)], 10)
    pipe(s, [(1320, 200), (W, 200)], 10)
    s.C(200, 800, 30, "#0c0c0b", stroke="#3a3a36", sw=4)
    for k in range(-2, 3):
        s.L(180, 800 + k * 8, 220, 800 + k * 8, "#3a3a36", 2)
    puddle(s, 620, 780, 240, 26)
    debris(s, [(0, 720), (W, 760), (W, H), (0, H)], 2105, 24)
    if ladder_up:
        ladder(s, 1060, 310, 1040, 660, 80, 7)
    tap(s, 560, 462, 1.0, tap_open)
    bulb_light(s, 700, 160, 1050, 0.86)
    bulb(s, 760, 120, 60)
    vignette(s, 0.75, 800, 440, 1000, 0.35)


@scene(23)
def under_tank(s, pipe_fitted=False, ladder_up=False, tap_open=False):
    s.R(0, 0, W, H, "#0b0b0a")
    wall_face(s, [(0, 0), (W, 0), (W, 760), (0, 760)], 2301, "#3c3c37")
    floor_face(s, [(0, 760), (W, 760), (W, H), (0, H)], 2302, "#2b2b27")
    s.L(0, 760, W, 760, "#0b0b0a", 6)
    # The tank's belly across the top; its outlet pipe broken off short.
    tank(s, 520, -60, 860, 170, 2303)
    pipe(s, [(560, 90), (560, 195), (870, 195)], 18, flange=False)
    pipe(s, [(1050, 195), (1400, 195)], 18, flange=False)
    for x in (870, 1050):
        s.R(x - 12, 170, 24, 50, "#2c2f30", stroke="#0b0c0c", sw=3, rx=4)
        s.C(x, 195, 8, "#050505")
    if pipe_fitted:
        pipe(s, [(872, 195), (1048, 195)], 18)
        s.R(955, 175, 10, 40, "#a8aca8", a=0.5)
    else:
        s.D("M1050 216 q3 16 -2 30", stroke="#9fc0d0", sw=3, a=0.35)
    # Scrapes on the wall where a ladder leaned once.
    for x in (905, 1015):
        s.L(x, 300, x + 4, 420, "#8a8070", 5, 0.25)
    # The marks on the floor where a ladder stood once, under the tank.
    s.R(890, 740, 150, 30, "#000", a=0.3)
    s.L(900, 760, 920, 740, "#5a4a32", 3, 0.5)
    s.L(1030, 760, 1010, 740, "#5a4a32", 3, 0.5)
    s.E(960, 770, 120, 14, "#000", 0.25)
    # The small tap on the left wall, the drain under it.
    pipe(s, [(0, 470), (400, 470)], 8, flange=False)
    s.R(380, 560, 150, 18, "#3a3a34", stroke="#121210", sw=2)
    puddle(s, 460, 800, 120, 16)
    pipe(s, [(1400, 195), (1400, 760)], 12)
    wheel_small = (1400, 360)
    s.C(wheel_small[0], wheel_small[1], 26, "none", stroke="#5a2a1c", sw=8)
    debris(s, [(0, 780), (W, 780), (W, H), (0, H)], 2304, 20)
    if ladder_up:
        ladder(s, 910, 270, 900, 770, 110, 9)
    tap(s, 460, 470, 1.0, tap_open)
    bulb_light(s, 960, 400, 1050, 0.84)
    s.glow(960, 240, 300, 100, "#ffb766", 0.08)
    vignette(s, 0.75, 800, 450, 1000, 0.35)


def main_wheel(s, cx, cy, r):
    """The main tap's hand wheel, alone: the game turns it about its centre."""
    s.C(cx, cy, r, "none", stroke="#0d0c0b", sw=r * 0.2)
    s.C(cx, cy, r, "none", stroke="#7a2e1e", sw=r * 0.13)
    s.C(cx - r * 0.02, cy - r * 0.03, r, "none", stroke="#c6664a", sw=r * 0.03)
    for a in (0, 60, 120):
        c, sn = math.cos(math.radians(a)), math.sin(math.radians(a))
        s.L(cx - c * r, cy - sn * r, cx + c * r, cy + sn * r, "#0d0c0b", r * 0.14)
        s.L(cx - c * r, cy - sn * r, cx + c * r, cy + sn * r, "#7a2e1e", r * 0.09)
    s.C(cx, cy, r * 0.22, "#3a3836", stroke="#0d0c0b", sw=3)
    s.C(cx, cy, r * 0.08, "#8d8f8c")
    # A paint dab on the rim shows the wheel turning.
    s.C(cx + r, cy, r * 0.07, "#e6d9a8")


@scene(24)
def up_ladder(s, pipe_fitted=False):
    s.R(0, 0, W, H, "#0b0b0a")
    wall_face(s, [(0, 0), (W, 0), (W, H), (0, H)], 2401, "#3b3b36")
    tank(s, -40, 560, 1700, 400, 2402)
    # The feed pipe comes down the wall to the socket, where a piece is missing.
    pipe(s, [(200, 0), (200, 370), (470, 370)], 20)
    pipe(s, [(750, 370), (1030, 370)], 20, flange=False)
    for x in (470, 750):
        s.R(x - 16, 336, 32, 68, "#2c2f30", stroke="#0b0c0c", sw=3, rx=4)
        s.C(x, 370, 10, "#050505")
    if pipe_fitted:
        pipe(s, [(480, 370), (740, 370)], 20)
        for x in (560, 660):
            s.R(x - 5, 345, 10, 50, "#a8aca8", a=0.5)
    else:
        s.D("M470 392 q3 20 -2 40", stroke="#40362a", sw=3, a=0.5)
    # The main tap's valve body; the hand wheel is its own picture.
    s.R(990, 330, 80, 80, "#454a4c", stroke="#0d0d0d", sw=4, rx=10)
    s.R(1012, 370, 36, 20, "#2a2c2d")
    pipe(s, [(1030, 410), (1030, 560)], 20, flange=False)
    s.E(1030, 392, 130, 130, "#000", 0.25)
    s.add('<text x="1030" y="232" font-family="DejaVu Sans" font-weight="bold" font-size="60" fill="#b9a27a" '
          'fill-opacity="0.45" text-anchor="middle">&#8634;</text>')
    s.R(250, 430, 160, 90, "#7a6a4a", a=0.5, stroke="#2a2014", sw=2)
    s.L(265, 460, 390, 460, "#2a2014", 3, 0.6)
    s.L(265, 490, 350, 490, "#2a2014", 3, 0.6)
    cable(s, [(1500, 0), (1440, 300), (1520, 560)], sw=5)
    bulb_light(s, 760, 260, 1050, 0.82)
    vignette(s, 0.7, 800, 420, 1000, 0.4)


# ---------------------------------------------------------------- 22: the nook with the bench

@scene(22)
def nook(s):
    cam = Cam(800, 380, 800)
    faces = box_room(s, cam, -1.3, 1.3, -1.3, 1.5, 1.0, 3.0, 2201, wall="#47453e", floor="#2a2824", ceil="#161513",
                     back="#3d3b34", rust=6)
    # A bench against the back wall; the page lies on it, in the middle.
    bt = quad(cam, (-1.0, 0.45, 2.95), (1.0, 0.45, 2.95), (1.0, 0.45, 2.2), (-1.0, 0.45, 2.2))
    s.P(bt, "#5a4330", stroke="#120c07", sw=3)
    s.P([bt[3], bt[2], (bt[2][0], bt[2][1] + 20), (bt[3][0], bt[3][1] + 20)], "#3a2a1c", stroke="#120c07", sw=2)
    for X in (-0.9, 0.9):
        a, b = cam.p(X, 0.45, 2.3), cam.p(X, 1.5, 2.3)
        s.L(a[0], a[1] + 20, b[0], b[1], "#1d140c", 14)
    # A blanket thrown on the floor, scratched days on the wall.
    s.D("M300 820 C380 760 520 790 600 840 L560 900 L260 900 Z", fill="#3a3a4a", a=0.8)
    for k in range(12):
        x = 1000 + k * 12
        s.L(x, 260, x + (30 if k % 5 == 4 else 0), 310 if k % 5 != 4 else 280, "#141310", 3, 0.7)
    debris(s, faces["floor"], 2202, 24)
    bulb_light(s, 780, 300, 950, 0.88)
    bulb(s, 780, 230, 60)
    vignette(s, 0.8, 800, 440, 950, 0.3)


# ---------------------------------------------------------------- 25: the dark room behind the picked door

@scene(25)
def dark_room(s):
    s.R(0, 0, W, H, "#040404")
    s.glow(800, 420, 700, 400, "#1a1a1c", 0.6)
    # The door back to the hall, barely seen by the crack of its frame (locked from the other side).
    s.R(1210, 340, 180, 370, "#0b0b0b", stroke="#2a2f34", sw=4)
    s.L(1212, 712, 1388, 712, "#8aa0b0", 3, 0.5)
    s.glow(1300, 715, 120, 12, "#8aa0b0", 0.25)
    s.C(1360, 530, 6, "#3a4046")
    # The picked door behind, open a crack: grey light on the floor.
    s.P([(700, 900), (900, 900), (860, 780), (740, 780)], "#2a2c2e", a=0.5)
    s.glow(800, 860, 260, 60, "#8aa0b0", 0.12)
    # Shapes of things in the dark that never come clear.
    s.E(460, 420, 90, 180, "#0b0b0c", 0.9)
    s.E(1000, 380, 60, 140, "#0a0a0b", 0.9)
    s.R(560, 620, 380, 40, "#0a0a0a", a=0.8)
    vignette(s, 0.9, 800, 450, 900, 0.3)


# ---------------------------------------------------------------- 26 and 27: the last door

def figure_shadow(s, x, y, k, a=0.75):
    s.E(x, y - 300 * k, 34 * k, 42 * k, "#000", a)
    s.D("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
        f(x - 60 * k), f(y), f(x - 80 * k), f(y - 160 * k), f(x - 40 * k), f(y - 260 * k), f(x), f(y - 262 * k),
        f(x), f(y - 262 * k), f(x + 40 * k), f(y - 260 * k), f(x + 80 * k), f(y - 160 * k), f(x + 60 * k), f(y)),
        fill="#000", a=a)


@scene(26)
def hall_end(s):
    cam = Cam(800, 380, 800)
    faces = box_room(s, cam, -1.2, 1.2, -1.4, 1.5, 1.0, 10.0, 2601, wall="#45433c", floor="#292723", ceil="#151412",
                     back="#1e1d19", rust=5)
    # The last door far ahead, light leaking under it.
    d = quad(cam, (-0.45, -0.6, 9.9), (0.45, -0.6, 9.9), (0.45, 1.5, 9.9), (-0.45, 1.5, 9.9))
    s.P([(d[0][0] - 10, d[0][1] - 10), (d[1][0] + 10, d[1][1] - 10), (d[2][0] + 10, d[2][1]), (d[3][0] - 10, d[3][1])],
        "#141310")
    s.P(d, s.lin(d[0][0], 0, d[1][0], 0, [(0, "#2a2118"), (0.5, "#4a3a28"), (1, "#241c14")]))
    s.L(d[3][0], d[3][1] - 1, d[2][0], d[2][1] - 1, "#ffd9a0", 3, 0.9)
    s.glow(800, d[2][1] + 4, 200, 16, "#ffc070", 0.35)
    # Doors along the walls, all shut; a lamp that is dead.
    for X, z in ((-1.2, 3.0), (1.2, 4.5), (-1.2, 6.5)):
        q = quad(cam, (X, -0.5, z), (X, -0.5, z + 0.7), (X, 1.5, z + 0.7), (X, 1.5, z))
        s.P(q, "#1a1814", stroke="#070606", sw=4)
    # Someone's shadow thrown long across the floor from the side.
    figure_shadow(s, 960, 760, 1.0, 0.55)
    s.D("M900 760 L700 900 L1100 900 L1020 760 Z", fill="#000", a=0.4)
    puddle(s, 620, 800, 140, 18)
    debris(s, faces["floor"], 2602, 30)
    bulb_light(s, 800, 560, 900, 0.9, "#ffc070", 0.12)
    vignette(s, 0.85, 800, 420, 900, 0.3)


@scene(27)
def last_door(s):
    s.R(0, 0, W, H, "#0a0908")
    wall_face(s, [(0, 0), (W, 0), (W, 800), (0, 800)], 2701, "#3e3c35")
    floor_face(s, [(0, 800), (W, 800), (W, H), (0, H)], 2702)
    # Heavy, old, iron-bound; a big keyhole that wants the right key.
    s.R(440, 40, 720, 770, "#15120e", stroke="#060505", sw=8)
    s.R(480, 80, 640, 720, s.lin(480, 0, 1120, 0, [(0, "#2a2016"), (0.45, "#4e3c2a"), (1, "#241b12")]))
    for k in range(1, 6):
        x = 480 + k * 640 / 6.0
        s.L(x, 84, x, 796, "#130d08", 4, 0.9)
    for y in (170, 450, 720):
        s.R(470, y - 22, 660, 44, "#2b2d2d", stroke="#0b0b0b", sw=3)
        for x in range(500, 1120, 80):
            s.C(x, y, 7, "#4a4d4d", stroke="#0b0b0b", sw=2)
    rust_spots(s, [(480, 80), (1120, 80), (1120, 800), (480, 800)], 2703, 30, 0.5)
    s.R(960, 380, 90, 150, "#2f3131", stroke="#0b0b0b", sw=4, rx=8)
    s.C(1005, 430, 12, "#020202")
    s.P([(998, 436), (1012, 436), (1018, 480), (992, 480)], "#020202")
    # The crack of light under it.
    s.R(480, 796, 640, 6, "#ffd9a0", a=0.9)
    s.glow(800, 812, 420, 40, "#ffc070", 0.4)
    s.glow(800, 600, 500, 300, "#ffc070", 0.06)
    debris(s, [(0, 820), (W, 820), (W, H), (0, H)], 2704, 20)
    bulb_light(s, 800, 700, 1000, 0.88, "#ffc070", 0.1)
    vignette(s, 0.8, 800, 450, 950, 0.35)


# ---------------------------------------------------------------- 28: the chest close

@scene(28)
def chest_close(s):
    s.R(0, 0, W, H, "#0b0a09")
    wall_face(s, [(0, 0), (1360, 0), (1360, 650), (0, 650)], 2801, "#46443d")
    wall_face(s, [(1360, 0), (W, 0), (W, 760), (1360, 650)], 2802, "#3a3832")
    floor_face(s, [(0, 650), (1360, 650), (W, 760), (W, H), (0, H)], 2803)
    s.L(1360, 0, 1360, 650, "#0b0a09", 5)
    # The safe's edge on the right wall: the way there (plane 15).
    s.P([(1400, 380), (1500, 360), (1500, 690), (1400, 660)], "#141516", stroke="#070707", sw=5)
    s.P([(1412, 400), (1490, 384), (1490, 668), (1412, 644)], s.lin(1412, 0, 1490, 0, [(0, "#55595b"), (1, "#2a2d2e")]))
    s.C(1455, 520, 22, "#7a7a72", stroke="#0d0d0c", sw=3)
    top, dr = chest(s, 430, 1250, 240, 380, 790, 60, 2804, lock_at=(800, 510), lock_k=1.0)
    # The riddle sheet lies on the chest's top.
    paper(s, 1130, 290, 230, 120, 4, 2805, col="#c4b794", lines=5)
    s.glow(320, 720, 110, 30, "#8aa0b0", 0.06)
    bulb_light(s, 800, 160, 1050, 0.84)
    bulb(s, 800, 110, 80)
    vignette(s, 0.7, 800, 450, 1000, 0.4)


# ---------------------------------------------------------------- state pictures

SPRITES = []


def cropped(s, box):
    x, y, w, h = box
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="%d %d %d %d">\n<defs>\n%s\n</defs>\n%s\n</svg>\n'
            % (w, h, x, y, w, h, "\n".join(s.defs), "\n".join(s.body)))


def draw(plane, **state):
    s = Pic(seed=plane)
    SCENES[plane](s, **state)
    return s


def write_sprite(name, files_texts, box):
    os.makedirs(SPRITE_DIR, exist_ok=True)
    frames = []
    for fname, text in files_texts:
        with open(os.path.join(SPRITE_DIR, fname + ".svg"), "w") as out:
            out.write(text)
        frames.append("level3b/%s.png" % fname)
    _, _, w, h = box
    SPRITES.append({"name": name, "frames": frames, "origin": [w // 2, h // 2], "size": [w, h],
                    "bbox": [0, 0, w - 1, h - 1]})


def state_picture(name, plane, index, **state):
    box = part_box(plane, index)
    write_sprite(name, [(name[len("spr_loc4_"):], cropped(draw(plane, **state), box))], box)


SAFE_FRAMES = 8


def state_pictures():
    box = part_box(15, 0)
    write_sprite("spr_loc4_seyf_anim1", [("seyf_%d" % k, cropped(draw(15, door=k / float(SAFE_FRAMES - 1)), box))
                                         for k in range(SAFE_FRAMES)], box)
    state_picture("spr_loc4_lockPickFromSeif", 15, 1, pick=True)
    state_picture("spr_loc4_yaschik_lockFromSeif", 15, 2, lock_open=True)
    state_picture("spr_loc4_zapiskaFar", 17, 0, page=True)
    state_picture("spr_loc4_plastinaFar", 17, 1, plate=True)
    state_picture("spr_loc4_lestnica_bathroom2", 21, 0, ladder_up=True)
    state_picture("spr_loc4_BathroomCranOpen1", 21, 1, tap_open=True)
    state_picture("spr_loc4_BathroomCranClosed1", 21, 1)
    state_picture("spr_loc4_truba_rakurs_2", 23, 0, pipe_fitted=True)
    state_picture("spr_loc4_lestnica_bathroom1", 23, 1, ladder_up=True)
    state_picture("spr_loc4_BathroomCranOpen2", 23, 2, tap_open=True)
    state_picture("spr_loc4_BathroomCranClosed2", 23, 2)
    state_picture("spr_loc4_truba_rakurs_1", 24, 0, pipe_fitted=True)
    # The main tap's wheel turns in the game: drawn alone on clear ground.
    x, y, w, h = part_box(24, 1)
    s = Pic(seed=241)
    main_wheel(s, x + w / 2.0, y + h / 2.0, min(w, h) * 0.42)
    write_sprite("spr_loc4_BathroomCran", [("BathroomCran", cropped(s, (x, y, w, h)))], (x, y, w, h))


def main():
    for plane in sorted(SCENES):
        s = draw(plane)
        s.ground = "#000"
        out = os.path.join(HERE, "Room1_4", "render%d.svg" % plane)
        s.save(out)
        print("render%-4d %7d bytes" % (plane, os.path.getsize(out)))
    state_pictures()
    table = os.path.join(ROOT, "data", "sprites", "level3b.json")
    with open(table, "w") as out:
        out.write('{\n  "sprites": [\n')
        out.write(",\n".join("    " + json.dumps(e) for e in SPRITES))
        out.write("\n  ]\n}\n")
    print("%d state pictures" % len(SPRITES))


if __name__ == "__main__":
    main()
