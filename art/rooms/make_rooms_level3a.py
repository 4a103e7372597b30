#!/usr/bin/env python3
# Writes the pictures of level 3's first fourteen planes (rm_ch1_location4):
# the backgrounds art/rooms/Room1_4/render<N>.svg (plane 3 has a dark and a lit
# one) and the state pictures under art/level3a/, with their sprite table
# data/sprites/level3a.json.
#   python3 art/rooms/make_rooms_level3a.py
# A state picture is its plane drawn again with one thing changed, cut to the
# part's box from art/rooms/Room1_4/layout.json, so it sits on the background
# without a seam.
import json
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from shelter import Cam, W, H, f, lighten, darken  # noqa: E402
from make_rooms_level2 import (Pic, box_room, surface, dirt, streaks, rust_spots,  # noqa: E402
                               vignette, doorway, debris, puddle, pipe)

OUT = os.path.join(HERE, "Room1_4")
PARTS = os.path.join(ROOT, "art", "level3a")
LAYOUT = json.load(open(os.path.join(OUT, "layout.json")))

# The state every background is drawn in; a state picture changes one key.
BASE = {"mirror_floor": False, "mirror_hung": False, "lever_down": False, "lit": False,
        "piece_in": False, "plate": False, "pipe": False, "drawer": 0.0, "safe": False,
        "lock_open": False, "picklock": False, "key": False, "page": False, "rusty": False}
PLANES = {}


def plane(n):
    def reg(fn):
        PLANES[n] = fn
        return fn
    return reg


def box(n, kind, index):
    for e in LAYOUT[str(n)][kind]:
        if e["index"] == index:
            return e["box"]
    raise KeyError((n, kind, index))


def region(n, to):
    return [r["box"] for r in LAYOUT[str(n)]["regions"] if r["to"] == to][0]


# ---------------------------------------------------------------- kit

# Digits and signs as strokes in a 1 x 1.4 box (y down).
DIGITS = {
    "0": [[(0.5, 0), (0.1, 0.25), (0.05, 0.8), (0.25, 1.32), (0.55, 1.4), (0.88, 1.15), (0.95, 0.55), (0.8, 0.12), (0.5, 0)]],
    "1": [[(0.2, 0.3), (0.55, 0), (0.55, 1.4)], [(0.25, 1.4), (0.85, 1.4)]],
    "2": [[(0.1, 0.3), (0.4, 0), (0.8, 0.08), (0.9, 0.45), (0.1, 1.4), (0.95, 1.38)]],
    "3": [[(0.1, 0.15), (0.5, 0), (0.85, 0.2), (0.8, 0.55), (0.4, 0.68), (0.88, 0.9), (0.85, 1.25), (0.45, 1.4), (0.08, 1.25)]],
    "4": [[(0.7, 1.4), (0.7, 0), (0.05, 0.95), (0.98, 0.95)]],
    "5": [[(0.9, 0), (0.15, 0.02), (0.1, 0.62), (0.55, 0.55), (0.9, 0.85), (0.8, 1.25), (0.45, 1.4), (0.05, 1.25)]],
    "6": [[(0.8, 0.05), (0.35, 0.25), (0.1, 0.9), (0.3, 1.38), (0.75, 1.3), (0.88, 0.9), (0.5, 0.7), (0.15, 0.95)]],
    "7": [[(0.05, 0.02), (0.95, 0), (0.4, 1.4)]],
    "8": [[(0.5, 0.68), (0.15, 0.45), (0.2, 0.1), (0.5, 0), (0.8, 0.1), (0.85, 0.45), (0.5, 0.68), (0.1, 0.95),
           (0.2, 1.32), (0.5, 1.4), (0.82, 1.3), (0.9, 0.95), (0.5, 0.68)]],
    "9": [[(0.9, 0.5), (0.5, 0.72), (0.12, 0.5), (0.2, 0.1), (0.6, 0), (0.9, 0.3), (0.85, 0.9), (0.55, 1.4), (0.15, 1.3)]],
    ":": [[(0.5, 0.38), (0.5, 0.44)], [(0.5, 0.98), (0.5, 1.04)]],
    "*": [[(0.5, 0.35), (0.5, 1.05)], [(0.2, 0.5), (0.8, 0.9)], [(0.8, 0.5), (0.2, 0.9)]],
    "#": [[(0.35, 0.3), (0.25, 1.1)], [(0.7, 0.3), (0.6, 1.1)], [(0.1, 0.55), (0.9, 0.55)], [(0.05, 0.85), (0.85, 0.85)]],
    "C": [[(0.9, 0.2), (0.5, 0), (0.1, 0.3), (0.05, 0.9), (0.4, 1.4), (0.92, 1.2)]],
}


def write_text(s, text, x, y, size, col, sw, seed, a=0.9, jitter=0.0, gap=0.3):
    r = random.Random(seed)
    cx = x
    for ch in text:
        if ch != " ":
            for st in DIGITS[ch]:
                d = "M" + " L".join("%s %s" % (f(cx + px * size + r.uniform(-jitter, jitter)),
                                                f(y + py * size + r.uniform(-jitter, jitter))) for px, py in st)
                s.D(d, stroke=col, sw=sw, a=a)
        cx += size * (1 + gap) * (0.6 if ch == ":" else 1)
    return cx


def lamp_light(s, x, y, rx, ry, a=0.3, col="#ffcf8a"):
    s.glow(x, y, rx, ry, col, a)


def dim(s, a=0.35):
    s.R(0, 0, W, H, "#020304", a=a)


def finish(s, floor, seed, n, light, vig):
    """Rubble on the floor, the plane's one weak light, the dark closing in."""
    debris(s, floor, seed, n)
    lamp_light(s, *light)
    vignette(s, *vig)


def concrete(s, poly, seed, base="#4a4842", rust=0):
    surface(s, poly, base, seed, 34, 20, 200, rust)


def flat_wall(s, seed, base="#46443e", floor_y=800):
    """A wall seen face on with a strip of floor at the bottom."""
    concrete(s, [(0, 0), (W, 0), (W, floor_y), (0, floor_y)], seed, base, rust=6)
    fl = [(0, floor_y), (W, floor_y), (W, H), (0, H)]
    surface(s, fl, s.lin(0, floor_y, 0, H, [(0, "#1d1c19"), (1, "#2c2a25")]), seed + 5, 20, 0, 200)
    s.L(0, floor_y, W, floor_y, "#0b0a09", 6, 0.8)
    s.R(0, floor_y - 60, W, 60, s.lin(0, floor_y - 60, 0, floor_y, [(0, "#000", 0), (1, "#000", 0.45)]))


def frame_rect(s, x, y, w, h, k=1.0, col="#4a3320"):
    """A heavy picture frame."""
    b = 26 * k
    s.R(x - b, y - b, w + 2 * b, h + 2 * b, "#000", a=0.45, extra='transform="translate(%s %s)"' % (f(8 * k), f(10 * k)))
    s.R(x - b, y - b, w + 2 * b, h + 2 * b, s.lin(x - b, y - b, x + w + b, y + h + b,
        [(0, lighten(col, 1.6)), (0.5, col), (1, darken(col, 0.5))]), stroke="#120a05", sw=3 * k)
    s.R(x - b * 0.45, y - b * 0.45, w + b * 0.9, h + b * 0.9, "none", stroke=darken(col, 0.45), sw=4 * k)
    s.R(x, y, w, h, "#0c0a08", stroke="#120a05", sw=2 * k)


def mirror_glass(s, x, y, w, h, seed, k=1.0):
    """Cracked mirror glass catching the light."""
    s.R(x, y, w, h, s.lin(x, y, x + w, y + h, [(0, "#8d969a"), (0.45, "#3c4548"), (0.7, "#6d777b"), (1, "#23292b")]))
    s.D("M%s %s L%s %s" % (f(x + w * 0.1), f(y + h * 0.15), f(x + w * 0.45), f(y + h * 0.05)), stroke="#e8eef0", sw=6 * k, a=0.35)
    r = random.Random(seed)
    cx, cy = x + w * 0.58, y + h * 0.42
    for _ in range(7):
        a = r.uniform(0, 2 * math.pi)
        L = r.uniform(0.35, 0.7) * max(w, h)
        ex = min(x + w, max(x, cx + math.cos(a) * L))
        ey = min(y + h, max(y, cy + math.sin(a) * L))
        mx, my = (cx + ex) / 2 + r.uniform(-8, 8) * k, (cy + ey) / 2 + r.uniform(-8, 8) * k
        s.D("M%s %s L%s %s L%s %s" % (f(cx), f(cy), f(mx), f(my), f(ex), f(ey)), stroke="#101416", sw=2.2 * k, a=0.85)
        s.D("M%s %s L%s %s" % (f(cx + 1), f(cy + 1), f(mx + 1), f(my + 1)), stroke="#d8e2e6", sw=1 * k, a=0.4)
    s.C(cx, cy, 5 * k, "#101416")


def wall_box(s, x, y, w, h, seed):
    """The steel box the lever stands in."""
    s.R(x + 6, y + 8, w, h, "#000", a=0.45)
    s.R(x, y, w, h, s.lin(x, y, x + w, y + h, [(0, "#5b5f5c"), (0.5, "#3b3f3d"), (1, "#222524")]), stroke="#0c0d0d", sw=3, rx=4)
    s.R(x + w * 0.08, y + h * 0.06, w * 0.84, h * 0.88, "none", stroke="#161818", sw=2, a=0.8)
    rust_spots(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed, 10, 0.4)
    for cx, cy in ((x + 8, y + 8), (x + w - 8, y + 8), (x + 8, y + h - 8), (x + w - 8, y + h - 8)):
        s.C(cx, cy, max(2, w * 0.03), "#8a8e8b")
    # Yellow and black stripes over the slot.
    s.R(x + w * 0.15, y + h * 0.12, w * 0.7, h * 0.08, "#b08a22", a=0.8)
    for k in range(5):
        xx = x + w * 0.15 + k * w * 0.14
        s.P([(xx, y + h * 0.12), (xx + w * 0.06, y + h * 0.12), (xx + w * 0.02, y + h * 0.2), (xx - w * 0.04, y + h * 0.2)], "#111", a=0.8)


def crate(s, cam, X0, Z0, k, floor, col):
    """A wooden crate on the floor, its near face, top and inner side seen."""
    X1, Z1, top = X0 + k, Z0 + k, floor - k
    front = cam.quad((X0, top, Z0), (X1, top, Z0), (X1, floor, Z0), (X0, floor, Z0))
    lid = cam.quad((X0, top, Z1), (X1, top, Z1), (X1, top, Z0), (X0, top, Z0))
    side = cam.quad((X0, top, Z1), (X0, top, Z0), (X0, floor, Z0), (X0, floor, Z1))
    s.P(side, darken(col, 0.6), stroke="#120d08", sw=2)
    s.P(lid, lighten(col, 1.3), stroke="#120d08", sw=2)
    s.P(front, col, stroke="#120d08", sw=3)
    for t in (1 / 3.0, 2 / 3.0):
        a = (front[0][0], front[0][1] + (front[3][1] - front[0][1]) * t)
        b = (front[1][0], front[1][1] + (front[2][1] - front[1][1]) * t)
        s.L(a[0], a[1], b[0], b[1], "#1e150c", 2)
    s.L(front[0][0], front[0][1], front[2][0], front[2][1], "#1e150c", 5)
    s.E((front[2][0] + front[3][0]) / 2, front[2][1] + 4, (front[2][0] - front[3][0]) * 0.6, 8, "#000", 0.5)


def lever(s, cx, cy, L, k, down):
    """A lever in its slot: (cx, cy) the pivot, L the arm's length."""
    s.R(cx - 9 * k, cy - L * 0.75, 18 * k, L * 1.5, "#050606", rx=8 * k)
    ang = 35 if down else -35
    ex = cx + math.sin(math.radians(ang)) * 0.2 * L
    ey = cy + (L * 0.7 if down else -L * 0.7)
    s.L(cx, cy, ex, ey, "#0b0b0b", 16 * k)
    s.L(cx, cy, ex, ey, "#8b9090", 10 * k)
    s.L(cx - 2 * k, cy, ex - 2 * k, ey, "#d6dada", 3 * k, a=0.5)
    s.E(ex, ey, 22 * k, 15 * k, "#0b0b0b")
    s.E(ex, ey, 19 * k, 12 * k, s.rad(ex - 5 * k, ey - 4 * k, 22 * k, [(0, "#e04a34"), (0.6, "#8a1e12"), (1, "#3a0a06")]))
    s.C(cx, cy, 12 * k, "#2a2d2d", stroke="#0a0a0a", sw=3 * k)


def code_panel(s, x, y, w, h, lit, k=1.0):
    """The small panel by the door: a dark box whose keys light up with power."""
    s.R(x + 4 * k, y + 5 * k, w, h, "#000", a=0.5)
    s.R(x, y, w, h, s.lin(x, y, x, y + h, [(0, "#4a4e50"), (1, "#25282a")]), stroke="#0b0c0c", sw=2.5 * k, rx=4 * k)
    dx, dy, dw, dh = x + w * 0.14, y + h * 0.08, w * 0.72, h * 0.16
    s.R(dx, dy, dw, dh, "#a6d6a0" if lit else "#1c221c", stroke="#0a0b0a", sw=1.5 * k)
    for j in range(4):
        for i in range(3):
            kx = x + w * (0.16 + 0.25 * i)
            ky = y + h * (0.32 + 0.16 * j)
            s.R(kx, ky, w * 0.2, h * 0.11, "#d9c99a" if lit else "#2e3032", stroke="#0a0a0a", sw=1 * k, rx=1.5 * k)
    if lit:
        s.glow(x + w / 2, y + h / 2, w * 1.1, h * 0.8, "#b8ffb0", 0.35)
        s.C(x + w * 0.85, y + h * 0.93, 3 * k, "#6dff5a")


def dark_doorway(s, poly, seed):
    inner = doorway(s, poly, seed)
    s.glow(sum(p[0] for p in inner) / 4, inner[2][1] - 20, 90, 30, "#7d93a8", 0.08)
    return inner


def steel_door_face(s, x, y, w, h, seed, open_=False):
    """The heavy riveted door, face on."""
    s.R(x - 22, y - 22, w + 44, h + 22, "#171614", stroke="#070706", sw=4)
    g = s.lin(x, 0, x + w, 0, [(0, "#1f2224"), (0.2, "#3a3f41"), (0.6, "#4c5154"), (1, "#1e2123")])
    s.R(x, y, w, h, g, stroke="#0a0b0b", sw=3)
    for yy in (y + h * 0.06, y + h * 0.52):
        s.R(x + w * 0.1, yy, w * 0.8, h * 0.4, "none", stroke="#111314", sw=3, a=0.8)
        s.R(x + w * 0.1 + 2, yy + 2, w * 0.8, h * 0.4, "none", stroke="#7a8084", sw=1.2, a=0.3)
    rust_spots(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed, 26, 0.45)
    streaks(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed + 1, 14, col="#2a1c10")
    k = w / 400.0
    for t in range(9):
        for xx in (x + 12 * k, x + w - 12 * k):
            s.C(xx, y + 20 + t * (h - 40) / 8, 3.5 * k, "#6a6660")
    s.R(x + w - 46 * k, y + h * 0.46, 18 * k, 70 * k, "#141516", rx=4)
    s.R(x + w - 70 * k, y + h * 0.5, 44 * k, 12 * k, s.lin(0, y + h * 0.5, 0, y + h * 0.5 + 12 * k, [(0, "#a0a6a8"), (1, "#3a3d3f")]), rx=5)


# ---------------------------------------------------------------- plane 1: the storage room

@plane(1)
def p1(s, st):
    cam = Cam(800, 420, 800)
    faces = box_room(s, cam, -1.6, 1.6, -1.3, 1.2, 1.0, 5.0, 11, wall="#4a4841", floor="#2b2924", ceil="#171614",
                     back=s.lin(0, 200, 0, 620, [(0, "#3c3a34"), (1, "#4a473f")]), rust=8)
    # The steel door ahead (to plane 2) and its code panel.
    d = cam.quad((-0.75, -0.95, 5.0), (0.55, -0.95, 5.0), (0.55, 1.2, 5.0), (-0.75, 1.2, 5.0))
    steel_door_face(s, d[0][0], d[0][1], d[1][0] - d[0][0], d[2][1] - d[0][1], 12)
    px, py, pw, ph = box(1, "parts", 3)
    code_panel(s, px + 6, py + 6, pw - 12, ph - 12, st["lit"], 0.4)
    # The left wall: an empty picture frame (plane 4).
    fx, fy, fw, fh = box(1, "parts", 1)
    fr = cam.quad((-1.6, -0.75, 2.35), (-1.6, -0.75, 2.9), (-1.6, 0.1, 2.9), (-1.6, 0.1, 2.35))
    s.P([(fr[0][0] - 8, fr[0][1] - 10), (fr[1][0] + 6, fr[1][1] - 7), (fr[2][0] + 6, fr[2][1] + 7), (fr[3][0] - 8, fr[3][1] + 10)],
        "#4a3320", stroke="#120a05", sw=3)
    s.P(fr, "#0c0a08")
    if st["mirror_hung"]:
        s.P(fr, s.lin(fr[0][0], fr[0][1], fr[2][0], fr[2][1], [(0, "#7d878b"), (0.5, "#343c3f"), (1, "#5e686c")]))
        hx, hy = fr[0][0] + (fr[1][0] - fr[0][0]) * 0.55, (fr[0][1] + fr[3][1]) / 2
        for ex, ey in ((fr[0][0] + 6, fr[0][1] + 30), (fr[1][0] - 4, fr[1][1] + 40), (fr[2][0] - 4, fr[2][1] - 50),
                       (fr[3][0] + 8, fr[3][1] - 20), (fr[1][0] - 4, hy + 20)):
            s.L(hx, hy, ex, ey, "#0e1213", 2)
        s.L(fr[0][0] + 12, fr[0][1] + 30, fr[0][0] + 40, fr[0][1] + 24, "#e8eef0", 3, 0.4)
        s.glow((fr[0][0] + fr[2][0]) / 2, (fr[0][1] + fr[2][1]) / 2, 70, 90, "#dfe8ec", 0.2)
    # The right wall: the lever box (plane 5 side).
    lx, ly, lw, lh = box(1, "parts", 2)
    wb = cam.quad((1.6, -0.55, 4.0), (1.6, -0.55, 3.35), (1.6, 0.45, 3.35), (1.6, 0.45, 4.0))
    s.P(wb, "#3b3f3d", stroke="#0c0d0d", sw=3)
    s.P([(wb[0][0] + 6, wb[0][1] + 8), (wb[1][0] - 6, wb[1][1] + 10), (wb[2][0] - 6, wb[2][1] - 10), (wb[3][0] + 6, wb[3][1] - 8)], "#2b2e2d")
    lever(s, lx + lw / 2, ly + lh / 2, lh * 0.62, 0.42, st["lever_down"])
    # Old crates stacked by the right wall.
    for X0, Z0, k, c in ((1.0, 3.2, 0.5, "#3e3020"), (0.95, 2.4, 0.55, "#4d3b27")):
        crate(s, cam, X0, Z0, k, 1.2, c)
    debris(s, faces["floor"], 13, 34)
    puddle(s, 860, 830, 120, 16)
    # Where the mirror lies: a glint on the dusty floor.
    mx, my, mw, mh = box(1, "parts", 0)
    if st["mirror_floor"]:
        s.glow(mx + mw / 2, my + mh / 2, mw * 0.7, mh * 0.55, "#dfe8ec", 0.22)
        for k in range(5):
            a = k * 1.3
            x0 = mx + mw / 2 + math.cos(a) * mw * 0.42
            y0 = my + mh / 2 + math.sin(a) * mh * 0.38
            s.P([(x0, y0), (x0 + 10, y0 - 3), (x0 + 4, y0 + 6)], "#b8c4c8", a=0.8)
    lamp_light(s, 780, 380, 700, 420, 0.22)
    vignette(s, 0.85, 800, 440, 980, 0.3)


# ---------------------------------------------------------------- plane 2: the door close

@plane(2)
def p2(s, st):
    flat_wall(s, 21, "#45433d", 800)
    x, y, w, h = region(2, 6)
    steel_door_face(s, x + 20, y + 20, w - 40, 800 - y - 20, 22)
    px, py, pw, ph = box(2, "parts", 0)
    s.R(px - 14, py - 14, pw + 28, ph + 28, "#1a1b1a", stroke="#0b0b0b", sw=3, rx=6)
    code_panel(s, px, py, pw, ph, st["lit"], 1.0)
    s.L(px + pw / 2, py + ph + 14, px + pw / 2, 800, "#0c0c0b", 5)
    s.L(px + pw / 2, 0, px + pw / 2, py - 14, "#0c0c0b", 5)
    finish(s, [(0, 810), (W, 810), (W, H), (0, H)], 23, 30, (820, 300, 760, 500, 0.2), (0.8, 800, 450, 1000, 0.35))


# ---------------------------------------------------------------- plane 3: the keypad close

KEY_LABELS = {10: "C", 11: "*", 12: "#"}


@plane(3)
def p3(s, st):
    lit = st["lit"]
    flat_wall(s, 31, "#403e38", 900)
    keys = LAYOUT["3"]["keypad"]["keys"]
    x0 = min(k["box"][0] for k in keys) - 50
    x1 = max(k["box"][0] + k["box"][2] for k in keys) + 50
    y1 = max(k["box"][1] + k["box"][3] for k in keys) + 40
    dx, dy = LAYOUT["3"]["keypad"]["display"]
    y0 = dy - 70
    s.R(x0 + 12, y0 + 16, x1 - x0, y1 - y0, "#000", a=0.55, rx=18)
    s.R(x0, y0, x1 - x0, y1 - y0, s.lin(x0, y0, x1, y1, [(0, "#5a5e60"), (0.5, "#3a3e40"), (1, "#202325")]),
        stroke="#0a0b0b", sw=5, rx=18)
    rust_spots(s, [(x0, y0), (x1, y0), (x1, y1), (x0, y1)], 32, 22, 0.4)
    for cx, cy in ((x0 + 22, y0 + 22), (x1 - 22, y0 + 22), (x0 + 22, y1 - 22), (x1 - 22, y1 - 22)):
        s.C(cx, cy, 8, "#8a8e8b", stroke="#1a1a1a", sw=2)
        s.L(cx - 5, cy, cx + 5, cy, "#2a2a2a", 2)
    # The display: black figures are typed right-aligned at its right end.
    s.R(x0 + 45, dy - 40, dx + 25 - x0 - 45, 80, "#0b0c0b", rx=6)
    s.R(x0 + 55, dy - 32, dx + 15 - x0 - 55, 64, s.lin(0, dy - 32, 0, dy + 32, [(0, "#b8e4a8"), (1, "#8cc07e")]) if lit else "#2a3128",
        stroke="#050605", sw=2)
    if lit:
        s.glow((x0 + dx) / 2, dy, 320, 90, "#c8ffb8", 0.3)
    for k in keys:
        bx, by, bw, bh = k["box"]
        s.R(bx + 5, by + 7, bw, bh, "#000", a=0.6, rx=12)
        face = s.lin(bx, by, bx, by + bh, [(0, "#e6dcc0"), (1, "#b0a584")]) if lit else \
            s.lin(bx, by, bx, by + bh, [(0, "#4c4c48"), (1, "#2e2e2b")])
        s.R(bx, by, bw, bh, face, stroke="#0b0b0a", sw=3, rx=12)
        s.R(bx + 6, by + 5, bw - 12, 10, "#fff", a=0.25 if lit else 0.07, rx=5)
        lab = KEY_LABELS.get(k["code"], str(k["code"]))
        size = 38
        write_text(s, lab, bx + bw / 2 - size * 0.5, by + bh / 2 - size * 0.7, size,
                   "#1a1710" if lit else "#8e8c82", 6, k["code"], a=0.95 if lit else 0.55)
        dirt(s, [(bx, by), (bx + bw, by), (bx + bw, by + bh), (bx, by + bh)], 300 + k["code"], 4, amax=0.2)
    # Fingermarks of blood on the keys that are pressed most.
    for code, a in ((5, 0.5), (8, 0.4), (3, 0.35), (1, 0.3), (6, 0.45)):
        bx, by, bw, bh = keys[code - 1]["box"]
        s.E(bx + bw * 0.62, by + bh * 0.62, 16, 11, "#4a0a06", a, rot=-20)
    if lit:
        lamp_light(s, 800, 500, 700, 500, 0.18, "#d8ffd0")
    vignette(s, 0.8 if lit else 0.92, 800, 470, 950, 0.35)


# ---------------------------------------------------------------- plane 4: the frame and the lever

@plane(4)
def p4(s, st):
    flat_wall(s, 41, "#47453f", 790)
    tx, ty, tw, th = box(4, "triggers", 0)
    mx, my, mw, mh = box(4, "parts", 0)
    frame_rect(s, mx, my, mw, mh, 1.3)
    # A nail and a pale patch where something hung for years.
    s.R(mx + 12, my + 12, mw - 24, mh - 24, "#16120e")
    s.C(mx + mw / 2, ty - 30, 5, "#9a9a94")
    s.L(mx + 20, my - 20, mx + mw / 2, ty - 30, "#1a1714", 2)
    s.L(mx + mw - 20, my - 20, mx + mw / 2, ty - 30, "#1a1714", 2)
    if st["mirror_hung"]:
        mirror_glass(s, mx + 4, my + 4, mw - 8, mh - 8, 44, 1.2)
        s.glow(mx + mw / 2, my + mh / 2, mw * 0.8, mh * 0.6, "#dfe8ec", 0.12)
    bx, by, bw, bh = box(4, "triggers", 1)
    wall_box(s, bx + 10, by, bw - 20, bh, 45)
    lx, ly, lw, lh = box(4, "parts", 1)
    lever(s, lx + lw / 2, ly + lh / 2, lh * 0.62, 1.0, st["lever_down"])
    # Cable from the box up into the ceiling and along to the door.
    s.D("M%s %s L%s 0" % (f(bx + bw / 2), f(by), f(bx + bw / 2 + 10)), stroke="#0b0b0a", sw=8)
    s.D("M%s %s C1300 %s 1400 760 1600 720" % (f(bx + bw), f(by + bh - 40), f(by + bh)), stroke="#0b0b0a", sw=7)
    # Hand marks round the box.
    s.E(bx - 30, by + 60, 16, 20, "#3a0806", 0.5)
    for k in range(4):
        s.L(bx - 38 + k * 6, by + 45, bx - 40 + k * 7, by + 20, "#3a0806", 5, 0.45)
    finish(s, [(0, 800), (W, 800), (W, H), (0, H)], 46, 26, (760, 380, 720, 460, 0.22), (0.82, 800, 430, 980, 0.32))


# ---------------------------------------------------------------- plane 5: the writing on the wall

@plane(5)
def p5(s, st):
    # The right wall face on, the steel door's edge at the far left.
    flat_wall(s, 51, "#48463f", 790)
    dx, dy, dw, dh = region(5, 2)
    s.P([(dx + 40, dy - 10), (dx + dw, dy + 20), (dx + dw, 790), (dx + 40, 790)], "#171614", stroke="#070706", sw=4)
    s.P([(dx + 56, dy + 6), (dx + dw - 16, dy + 32), (dx + dw - 16, 790), (dx + 56, 790)],
        s.lin(dx, 0, dx + dw, 0, [(0, "#2a2e30"), (1, "#474c4f")]))
    rust_spots(s, [(dx + 56, dy + 6), (dx + dw - 16, dy + 32), (dx + dw - 16, 790), (dx + 56, 790)], 52, 14)
    s.R(dx + dw - 56, 480, 14, 60, "#121314", rx=3)
    # The numbers, scratched deep and gone over again and again.
    tx, ty, tw, th = box(5, "triggers", 0)
    size = th * 0.52
    x = tx + (tw - 5 * size * 1.3 + size * 0.3) / 2
    for k in range(3):
        write_text(s, "61385", x + k * 2, ty + th * 0.16 + k * 1.5, size, "#14110d" if k < 2 else "#9c9486", 7 - 2 * k,
                   53 + k, a=0.9 if k < 2 else 0.45, jitter=3)
    s.R(tx + 20, ty + th - 30, tw - 40, 4, "#14110d", a=0.5)
    # Tally marks beside it, and a crate.
    for k in range(9):
        s.L(tx + tw + 150 + k * 12, ty + 40, tx + tw + 146 + k * 12, ty + 110, "#1a1712", 4, 0.7)
    s.L(tx + tw + 140, ty + 90, tx + tw + 260, ty + 60, "#1a1712", 4, 0.7)
    cx, cy = 1030, 600
    s.R(cx, cy, 240, 190, s.lin(cx, cy, cx, cy + 190, [(0, "#5a442c"), (1, "#3a2a1a")]), stroke="#120c06", sw=4)
    for k in range(1, 4):
        s.L(cx, cy + k * 47, cx + 240, cy + k * 47, "#1e150c", 3)
    s.L(cx, cy, cx + 240, cy + 190, "#1e150c", 8)
    s.E(cx + 120, 795, 150, 14, "#000", 0.5)
    finish(s, [(0, 800), (W, 800), (W, H), (0, H)], 54, 30, (820, 360, 720, 460, 0.24), (0.82, 800, 430, 980, 0.32))


# ---------------------------------------------------------------- planes 6 and 7: the painting

TIMES = ["09:12", "14:31", "07:05", "18:26", "03:17"]


def painting(s, x, y, w, h, seed, piece, piece_in):
    """A dark landscape: hills under a red sky, a dead tree. piece is the
    corner that comes loose."""
    s.R(x, y, w, h, s.lin(0, y, 0, y + h, [(0, "#2a0e0a"), (0.45, "#5a2412"), (0.6, "#1a1510"), (1, "#0e0c0a")]))
    s.P([(x, y + h * 0.62), (x + w * 0.3, y + h * 0.48), (x + w * 0.55, y + h * 0.58), (x + w * 0.8, y + h * 0.44),
         (x + w, y + h * 0.55), (x + w, y + h), (x, y + h)], "#100e0b")
    s.C(x + w * 0.72, y + h * 0.26, w * 0.06, "#c8a070", a=0.7)
    tx = x + w * 0.3
    s.D("M%s %s L%s %s M%s %s L%s %s M%s %s L%s %s" % (
        f(tx), f(y + h * 0.5), f(tx + w * 0.01), f(y + h * 0.2), f(tx + w * 0.01), f(y + h * 0.3), f(tx + w * 0.1), f(y + h * 0.18),
        f(tx + w * 0.005), f(y + h * 0.26), f(tx - w * 0.07), f(y + h * 0.14)), stroke="#070605", sw=max(2, w * 0.012))
    dirt(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], seed, 10, amax=0.25)
    px, py, pw, ph = piece
    if not piece_in:
        # The corner has fallen out: bare boards and torn canvas.
        s.R(px, py, pw, ph, s.lin(px, py, px, py + ph, [(0, "#6a5034"), (1, "#4a3520")]))
        for k in range(1, 4):
            s.L(px, py + ph * k / 4, px + pw, py + ph * k / 4, "#1a120a", 3)
        s.R(px, py, pw, ph * 0.18, "#000", a=0.4)
        s.D("M%s %s l%s %s l%s %s l%s %s" % (f(px), f(py), f(pw * 0.3), f(ph * 0.08), f(pw * 0.35), f(-ph * 0.05), f(pw * 0.35), f(ph * 0.06)),
            stroke="#3a2614", sw=3)
        s.L(px, py, px, py + ph, "#3a2614", 3)
    else:
        s.L(px, py, px + pw, py, "#000", 1.5, 0.6)
        s.L(px, py, px, py + ph, "#000", 1.5, 0.6)


def times_column(s, x, y, w, h, size, seed):
    """The times written on the wall in a column; returns where each minute stands."""
    rows = []
    step = h / 5.0
    for i, t in enumerate(TIMES):
        ty = y + i * step + (step - size * 1.4) / 2
        x_end = write_text(s, t[:3], x, ty, size, "#d0c6b0", max(2, size * 0.13), seed + i, a=0.8, jitter=size * 0.03)
        write_text(s, t[3:], x_end, ty, size, "#d0c6b0", max(2, size * 0.13), seed + 10 + i, a=0.8, jitter=size * 0.03)
        rows.append((x_end - size * 0.12, ty - size * 0.15, size * 2.5, size * 1.7))
    return rows


def plate(s, x, y, w, h, windows, k=1.0):
    """The tin sheet: five windows cut so only the minutes show."""
    d = "M%s %s h%s v%s h%s Z" % (f(x), f(y), f(w), f(h), f(-w))
    for wx, wy, ww, wh in windows:
        d += " M%s %s v%s h%s v%s Z" % (f(wx), f(wy), f(wh), f(ww), f(-wh))
    s.D(d, fill=s.lin(x, y, x + w, y + h, [(0, "#9aa0a0"), (0.4, "#5d6263"), (0.7, "#7c8283"), (1, "#3b3f40")]),
        stroke="#101212", sw=2 * k, extra='fill-rule="evenodd"')
    rust_spots(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 77, 10, 0.4)
    for wx, wy, ww, wh in windows:
        s.R(wx, wy, ww, wh, "none", stroke="#1a1c1c", sw=2 * k)
    for cx, cy in ((x + 8 * k, y + 8 * k), (x + w - 8 * k, y + 8 * k), (x + 8 * k, y + h - 8 * k), (x + w - 8 * k, y + h - 8 * k)):
        s.C(cx, cy, 3.5 * k, "#2a2c2c")


@plane(7)
def p7(s, st):
    flat_wall(s, 71, "#46443e", 800)
    px, py, pw, ph = box(7, "triggers", 0)
    piece = box(7, "parts", 0)
    frame_rect(s, px + 30, py + 30, pw - 60, ph - 60, 1.2)
    painting(s, px + 30, py + 30, pw - 60, ph - 60, 72, piece, st["piece_in"])
    bx, by, bw, bh = box(7, "parts", 1)
    rows = times_column(s, bx + 22, by + 20, bw - 30, bh - 40, 44, 73)
    if st["plate"]:
        plate(s, bx, by, bw, bh, rows, 1.2)
    s.E(px + pw / 2, 800, pw * 0.5, 14, "#000", 0.4)
    finish(s, [(0, 810), (W, 810), (W, H), (0, H)], 74, 26, (700, 380, 700, 480, 0.24), (0.8, 760, 430, 1000, 0.35))


@plane(6)
def p6(s, st):
    cam = Cam(800, 400, 800)
    faces = box_room(s, cam, -1.5, 1.2, -1.3, 1.2, 1.0, 7.0, 61, wall="#4a4842", floor="#2a2824", ceil="#171614",
                     back="#26251f", rust=6)
    far = cam.quad((-0.5, -0.8, 7.0), (0.55, -0.8, 7.0), (0.55, 1.2, 7.0), (-0.5, 1.2, 7.0))
    dark_doorway(s, far, 62)
    # The painting on the left wall, the column of times past it.
    X = -1.5
    pa = cam.quad((X, -0.75, 1.9), (X, -0.75, 2.9), (X, 0.35, 2.9), (X, 0.35, 1.9))
    s.P([(pa[0][0] - 12, pa[0][1] - 14), (pa[1][0] + 6, pa[1][1] - 8), (pa[2][0] + 6, pa[2][1] + 8), (pa[3][0] - 12, pa[3][1] + 14)],
        "#4a3320", stroke="#120a05", sw=3)
    s.P(pa, s.lin(0, pa[0][1], 0, pa[3][1], [(0, "#2a0e0a"), (0.45, "#5a2412"), (0.6, "#1a1510"), (1, "#0e0c0a")]))
    s.P([pa[3], (pa[0][0] + (pa[1][0] - pa[0][0]) * 0.5, pa[0][1] + (pa[3][1] - pa[0][1]) * 0.55), pa[2]], "#100e0b")
    corner = cam.quad((X, -0.05, 2.45), (X, -0.05, 2.9), (X, 0.35, 2.9), (X, 0.35, 2.45))
    if st["piece_in"]:
        s.L(corner[0][0], corner[0][1], corner[1][0], corner[1][1], "#000", 1.5, 0.5)
    else:
        s.P(corner, "#5a4430")
        s.L(corner[0][0], corner[0][1], corner[3][0], corner[3][1], "#1a120a", 2)
        s.L(corner[0][0], (corner[0][1] + corner[3][1]) / 2, corner[1][0], (corner[1][1] + corner[2][1]) / 2, "#1a120a", 2)
        # The piece lies on the floor under it.
        fl = cam.p(-1.25, 1.2, 2.5)
        s.P([(fl[0] - 30, fl[1] - 6), (fl[0] + 20, fl[1] - 16), (fl[0] + 40, fl[1] + 4), (fl[0] - 12, fl[1] + 14)], "#3a1a0e",
            stroke="#0e0905", sw=2)
        s.L(fl[0] - 24, fl[1] - 4, fl[0] + 30, fl[1] - 4, "#6a3a18", 2, 0.6)
    for i in range(5):
        z = 3.15
        a = cam.p(X, -0.62 + i * 0.2, z)
        s.L(a[0], a[1], a[0] + 22, a[1] + 1, "#cfc5b0", 3, 0.6)
        s.L(a[0] + 26, a[1] + 1, a[0] + 40, a[1] + 1, "#cfc5b0", 3, 0.6)
    if st["plate"]:
        pl = cam.quad((X, -0.72, 3.08), (X, -0.72, 3.5), (X, 0.3, 3.5), (X, 0.3, 3.08))
        s.P(pl, s.lin(pl[0][0], 0, pl[1][0], 0, [(0, "#6a7070"), (1, "#3b4041")]), stroke="#101212", sw=2)
        rust_spots(s, pl, 64, 6, 0.4)
        for i in range(5):
            a = cam.p(X, -0.62 + i * 0.2, 3.15)
            s.R(a[0] + 23, a[1] - 6, 20, 13, "#2a2620", stroke="#101212", sw=1)
            s.L(a[0] + 26, a[1] + 1, a[0] + 40, a[1] + 1, "#cfc5b0", 3, 0.7)
    # Pipes along the right wall; the door behind (to plane 2).
    for Y in (-1.1, -0.9):
        a, b = cam.p(1.15, Y, 1.05), cam.p(1.15, Y, 7.0)
        s.L(a[0], a[1], b[0], b[1], "#121314", 20)
        s.L(a[0], a[1], b[0], b[1], "#3e4346", 14)
    puddle(s, 820, 700, 130, 18)
    finish(s, faces["floor"], 63, 30, (560, 380, 620, 420, 0.22), (0.85, 800, 420, 980, 0.3))


# ---------------------------------------------------------------- plane 8: the junction

def pipe_piece(s, x, y, w, h):
    """The loose pipe piece lying on the floor."""
    s.E(x + w / 2, y + h * 0.8, w * 0.5, h * 0.2, "#000", 0.5)
    s.R(x + w * 0.08, y + h * 0.3, w * 0.84, h * 0.4, s.lin(0, y + h * 0.3, 0, y + h * 0.7, [(0, "#9a9e9c"), (0.5, "#4a4f50"), (1, "#1a1c1d")]),
        stroke="#0b0c0c", sw=2, rx=h * 0.15)
    for xx in (x + w * 0.08, x + w * 0.84):
        s.R(xx, y + h * 0.2, w * 0.08, h * 0.6, "#3a3d3f", stroke="#0b0c0c", sw=1.5)


@plane(8)
def p8(s, st):
    cam = Cam(800, 400, 800)
    faces = box_room(s, cam, -1.8, 1.8, -1.3, 1.2, 1.0, 5.5, 81, wall="#4b4943", floor="#2a2824", ceil="#171614",
                     back="#3a3832", rust=8)
    # Left: the doorway into the bath room (plane 12), tiles inside.
    rx, ry, rw, rh = region(8, 12)
    dw = [(rx + 20, ry + 10), (rx + rw - 10, ry + 40), (rx + rw - 10, ry + rh - 20), (rx + 20, ry + rh + 20)]
    s.P(dw, "#1a1917", stroke="#0a0908", sw=8)
    inner = [(dw[0][0] + 12, dw[0][1] + 12), (dw[1][0] - 10, dw[1][1] + 12), (dw[2][0] - 10, dw[2][1]), (dw[3][0] + 12, dw[3][1])]
    s.P(inner, "#0c1012")
    for k in range(1, 8):
        y = inner[0][1] + (inner[3][1] - inner[0][1]) * k / 8
        s.L(inner[0][0], y, inner[1][0], y + 6, "#1e2629", 2, 0.7)
    s.P([(inner[3][0], inner[3][1] - 90), (inner[2][0], inner[2][1] - 60), inner[2], inner[3]], "#141a1c")
    if st["pipe"]:
        pipe_piece(s, *box(8, "parts", 0))
    # Right: the passage on (plane 13).
    px, py, pw, ph = region(8, 13)
    dark_doorway(s, [(px + 20, py), (px + pw - 20, py - 20), (px + pw - 20, py + ph + 30), (px + 20, py + ph)], 82)
    # The ladder's place against the back wall: scrape marks and two hooks.
    lx, ly = LAYOUT["8"]["pickups"][0]["at"]
    for dx in (-50, 50):
        s.L(lx + dx, ly - 250, lx + dx, ly - 230, "#8a8e8b", 6)
        s.L(lx + dx * 0.9, ly - 200, lx + dx * 1.1, ly + 100, "#1a1713", 3, 0.4)
    s.E(lx, ly + 110, 120, 16, "#000", 0.35)
    # Pipes across the back wall, an arrow stencilled to the bath room.
    pipe(s, [(0, 210), (560, 230), (1040, 230), (1600, 200)], 9)
    s.P([(640, 300), (580, 320), (640, 340)], "#8a7a4a", a=0.45)
    s.R(640, 312, 60, 16, "#8a7a4a", a=0.45)
    puddle(s, 880, 760, 170, 22)
    finish(s, faces["floor"], 83, 36, (800, 360, 700, 420, 0.24), (0.82, 800, 430, 980, 0.3))


# ---------------------------------------------------------------- plane 9: the long hall

@plane(9)
def p9(s, st):
    cam = Cam(800, 380, 800)
    faces = box_room(s, cam, -1.4, 1.4, -1.3, 1.3, 1.0, 9.0, 91, wall="#46453f", floor="#282622", ceil="#161513",
                     back="#1e1d1a", rust=10)
    ux, uy, uw, uh = region(9, 26)
    dark_doorway(s, [(ux + 40, uy + 40), (ux + uw - 40, uy + 40), (ux + uw - 40, uy + uh), (ux + 40, uy + uh)], 92)
    # The side room's door on the right (plane 17), ajar.
    rx, ry, rw, rh = region(9, 17)
    d = [(rx + 30, ry + 30), (rx + rw - 20, ry - 10), (rx + rw - 20, ry + rh + 10), (rx + 30, ry + rh - 20)]
    s.P(d, "#171614", stroke="#070706", sw=6)
    s.P([(d[0][0] + 14, d[0][1] + 10), (d[1][0] - 60, d[1][1] + 20), (d[2][0] - 60, d[2][1] - 10), (d[3][0] + 14, d[3][1] - 4)], "#030303")
    s.glow(rx + rw * 0.45, ry + rh * 0.6, 60, 140, "#ffcf8a", 0.1)
    s.P([(d[1][0] - 60, d[1][1] + 20), (d[1][0] - 14, d[1][1] + 8), (d[2][0] - 14, d[2][1]), (d[2][0] - 60, d[2][1] - 10)],
        s.lin(d[1][0] - 60, 0, d[1][0], 0, [(0, "#2e2820"), (1, "#4a4030")]))
    # The nook on the left (plane 22): a low arch.
    lx, ly, lw, lh = region(9, 22)
    s.P([(lx + 20, ly + 20), (lx + lw - 20, ly + 60), (lx + lw - 20, ly + lh - 10), (lx + 20, ly + lh + 20)], "#0a0a09",
        stroke="#1b1a17", sw=10)
    s.glow(lx + lw / 2, ly + lh - 40, 70, 30, "#7d93a8", 0.08)
    # Hanging cables, a line of dead lamps.
    for z in (2.0, 3.5, 5.5):
        a = cam.p(0, -1.3, z)
        s.L(a[0], a[1], a[0], a[1] + 60 / z, "#0b0b0a", 2)
        s.E(a[0], a[1] + 70 / z, 20 / z, 24 / z, "#3a3a36")
    puddle(s, 760, 720, 200, 24)
    s.D("M760 900 C780 760 790 640 800 560", stroke="#2c0504", sw=18, a=0.4)
    finish(s, faces["floor"], 93, 40, (800, 420, 520, 360, 0.2), (0.88, 800, 420, 950, 0.28))


# ---------------------------------------------------------------- plane 10: the locked door

@plane(10)
def p10(s, st):
    flat_wall(s, 101, "#3f3d37", 790)
    x, y, w, h = region(10, 25)
    dx, dy, dw, dh = x + 30, y + 20, w - 60, 790 - y - 20
    s.R(dx - 24, dy - 24, dw + 48, dh + 24, "#1b140e", stroke="#070504", sw=4)
    s.R(dx, dy, dw, dh, s.lin(dx, 0, dx + dw, 0, [(0, "#2a1c12"), (0.5, "#4e3620"), (1, "#24170e")]), stroke="#0b0704", sw=3)
    for k in range(1, 6):
        s.L(dx + dw * k / 6, dy, dx + dw * k / 6, dy + dh, "#1a100a", 3, 0.8)
    for yy in (dy + 60, dy + dh - 80):
        s.R(dx - 10, yy, dw * 0.5, 26, "#2a2a28", stroke="#0b0b0a", sw=2)
        for k in range(4):
            s.C(dx + 10 + k * 40, yy + 13, 4, "#6a6660")
    dirt(s, [(dx, dy), (dx + dw, dy), (dx + dw, dy + dh), (dx, dy + dh)], 102, 20, amax=0.25)
    # The big old lock plate and its keyhole.
    kx, ky = dx + dw - 80, dy + dh * 0.52
    s.R(kx - 45, ky - 80, 90, 170, s.lin(kx - 45, 0, kx + 45, 0, [(0, "#4a3a1c"), (0.5, "#8a6a30"), (1, "#3a2a12")]),
        stroke="#0d0904", sw=3, rx=10)
    s.C(kx, ky - 10, 14, "#020101")
    s.P([(kx - 8, ky - 4), (kx + 8, ky - 4), (kx + 12, ky + 40), (kx - 12, ky + 40)], "#020101")
    s.glow(kx, ky, 90, 120, "#ffd9a0", 0.12)
    s.C(kx - 25, ky + 40, 16, "#3a3220", stroke="#0d0904", sw=3)
    rust_spots(s, [(kx - 45, ky - 80), (kx + 45, ky - 80), (kx + 45, ky + 90), (kx - 45, ky + 90)], 103, 6)
    # A scratched warning beside it.
    s.D("M%s 300 l60 0 M%s 300 l30 60 l30 -60" % (f(dx + dw + 80), f(dx + dw + 80)), stroke="#15120e", sw=5, a=0.7)
    finish(s, [(0, 800), (W, 800), (W, H), (0, H)], 104, 26, (800, 400, 660, 460, 0.22), (0.85, 800, 450, 960, 0.32))


# ---------------------------------------------------------------- the chest and the safe (planes 11, 13, 14)

def chest_far(s, x, y, w, h, open_, lock_open):
    s.E(x + w / 2, y + h + 2, w * 0.6, 6, "#000", 0.6)
    s.R(x, y, w, h, s.lin(x, y, x, y + h, [(0, "#4a3520"), (1, "#2a1c10")]), stroke="#0e0905", sw=2)
    s.R(x - 2, y - h * 0.18, w + 4, h * 0.18, "#5a4128", stroke="#0e0905", sw=2)
    dx, dy, dw, dh = x + w * 0.1, y + h * 0.2, w * 0.8, h * 0.4
    if open_:
        s.R(dx, dy, dw, dh, "#050403")
        s.R(dx - w * 0.04, dy + dh * 0.6, dw + w * 0.08, dh * 0.7, "#5a4128", stroke="#0e0905", sw=2)
    else:
        s.R(dx, dy, dw, dh, "#3a2818", stroke="#0e0905", sw=2)
        s.R(x + w * 0.5 - 4, dy + 4, 8, 10, "#b0a070")
    if lock_open:
        lx, ly, lw, lh = box(11, "parts", 3)
        s.R(lx + 6, ly + 2, lw - 12, 8, "#b0a070", stroke="#1a1206", sw=1)


def safe_far(s, x, y, w, h, open_, key):
    s.R(x - 4, y - 4, w + 8, h + 8, "#101112")
    s.R(x, y, w, h, "#050505" if open_ else s.lin(x, y, x + w, y + h, [(0, "#5a5f60"), (1, "#262a2b")]), stroke="#0a0b0b", sw=2)
    if open_:
        s.P([(x + w, y), (x + w + w * 0.5, y - h * 0.1), (x + w + w * 0.5, y + h * 1.1), (x + w, y + h)], "#4a4f50", stroke="#0a0b0b", sw=2)
        if key:
            s.R(x + w * 0.3, y + h * 0.55, w * 0.4, h * 0.1, "#8a5a2a")
    else:
        s.C(x + w / 2, y + h / 2, w * 0.22, "#2a2d2e", stroke="#8a8e8e", sw=1.5)


@plane(11)
def p11(s, st):
    cam = Cam(800, 400, 800)
    faces = box_room(s, cam, -1.8, 1.8, -1.3, 1.2, 1.0, 5.0, 111, wall="#48463f", floor="#2a2824", ceil="#171614",
                     back="#3c3a34", rust=8)
    # Left: the doorway to the junction (plane 8); right: the corridor (plane 19).
    lx, ly, lw, lh = region(11, 8)
    dark_doorway(s, [(lx + 20, ly + 10), (lx + lw - 20, ly + 40), (lx + lw - 20, ly + lh - 20), (lx + 20, ly + lh + 10)], 112)
    # The corridor's doorway stands taller than its tap box, which keeps
    # below the hint eye.
    rx, ry, rw, rh = region(11, 19)
    dark_doorway(s, [(rx + 30, 400), (rx + rw - 10, 370), (rx + rw - 10, ry + rh + 10), (rx + 30, ry + rh - 20)], 113)
    # Far ahead: the chest and the wall safe (plane 13).
    cx, cy, cw, ch = box(11, "parts", 1)
    chest_far(s, cx + 3, cy - 3, 100, 55, st["drawer"] > 0, st["lock_open"])
    sx, sy, sw, sh = box(11, "parts", 2)
    safe_far(s, sx + 5, sy + 8, 40, 48, st["safe"], st["key"])
    if st["picklock"]:
        px, py, pw, ph = box(11, "parts", 4)
        s.L(px + 6, py + ph / 2, px + pw - 8, py + ph / 2 - 3, "#b0b4b4", 2.5)
        s.C(px + 6, py + ph / 2, 3, "#7a7e7e")
    if st["page"]:
        nx, ny, nw, nh = box(11, "parts", 6)
        s.P([(nx + 6, ny + 10), (nx + nw - 6, ny + 4), (nx + nw - 2, ny + nh - 6), (nx + 4, ny + nh - 2)], "#c9bfa4", stroke="#3a352a", sw=1)
        for k in range(3):
            s.L(nx + 10, ny + 12 + k * 5, nx + nw - 12, ny + 10 + k * 5, "#4a4436", 1, 0.7)
    if st["pipe"]:
        pipe_piece(s, *box(11, "parts", 0))
    # The pipe on the wall, with its gap.
    pipe(s, [(0, 180), (380, 200), (1000, 200)], 8)
    pipe(s, [(1000, 200), (1600, 170)], 8)
    puddle(s, 700, 760, 150, 20)
    finish(s, faces["floor"], 114, 34, (800, 420, 520, 320, 0.24), (0.84, 800, 430, 980, 0.3))


def drawer_geometry(t):
    """The chest's drawer close (plane 14) pulled out by t (0 closed, 1 open):
    its front and the inside it shows."""
    slot = (430, 440, 1170, 600)
    x0 = slot[0] - 40 * t
    x1 = slot[2] + 40 * t
    y0 = slot[1] + 150 * t
    y1 = slot[3] + 170 * t
    inside = [(slot[0], slot[1]), (slot[2], slot[1]), (x1, y0), (x0, y0)]
    return slot, (x0, y0, x1, y1), inside


def chest_close(s, st, seed):
    """The chest seen close and from above, for plane 14."""
    flat_wall(s, seed, "#3e3c36", 560)
    x0, x1, top, front, bottom = 380, 1220, 250, 410, 860
    s.E(800, 870, 480, 40, "#000", 0.6)
    s.P([(x0 + 30, top), (x1 - 30, top), (x1, front), (x0, front)], s.lin(0, top, 0, front, [(0, "#3a2a1a"), (1, "#5a4128")]),
        stroke="#0e0905", sw=4)
    s.R(x0, front, x1 - x0, bottom - front, s.lin(x0, 0, x1, 0, [(0, "#2a1c10"), (0.5, "#4a3520"), (1, "#24180e")]), stroke="#0e0905", sw=4)
    dirt(s, [(x0, front), (x1, front), (x1, bottom), (x0, bottom)], seed + 1, 20, amax=0.2)
    for xx in (x0 + 20, x1 - 40):
        s.R(xx, front, 20, bottom - front, "#1a120a", a=0.8)
    slot, (fx0, fy0, fx1, fy1), inside = drawer_geometry(st["drawer"])
    s.R(slot[0], slot[1], slot[2] - slot[0], slot[3] - slot[1], "#050403")
    if st["drawer"] > 0:
        s.P(inside, s.lin(0, slot[1], 0, fy0, [(0, "#0a0705"), (1, "#2a1c10")]))
        s.P([inside[0], inside[3], (fx0, fy1 - 20), (slot[0], slot[3])], "#1a120a")
        s.P([inside[1], inside[2], (fx1, fy1 - 20), (slot[2], slot[3])], "#1a120a")
    s.R(fx0, fy0, fx1 - fx0, fy1 - fy0, s.lin(0, fy0, 0, fy1, [(0, "#5a4128"), (1, "#3a2818")]), stroke="#0e0905", sw=4)
    s.R(fx0 + 20, fy0 + 16, fx1 - fx0 - 40, fy1 - fy0 - 32, "none", stroke="#1e140a", sw=3)
    hx = (fx0 + fx1) / 2
    s.R(hx - 60, fy0 + (fy1 - fy0) * 0.45, 120, 22, "#8a7a5a", stroke="#1a140a", sw=2, rx=8)
    # The ring lock: open on the lid once the drawer is free, else hanging on its hasp.
    lx, ly, lw, lh = box(14, "parts", 1)
    if st["lock_open"]:
        s.E(lx + lw / 2, ly + lh * 0.8, lw * 0.5, lh * 0.15, "#000", 0.5)
        s.R(lx + lw * 0.1, ly + lh * 0.35, lw * 0.8, lh * 0.4, s.lin(0, ly + lh * 0.35, 0, ly + lh * 0.75,
            [(0, "#b09050"), (0.5, "#6a5020"), (1, "#3a2a10")]), stroke="#120c05", sw=2, rx=10)
        for k in range(1, 3):
            s.L(lx + lw * (0.1 + 0.8 * k / 3), ly + lh * 0.35, lx + lw * (0.1 + 0.8 * k / 3), ly + lh * 0.75, "#1a1206", 2)
        s.D("M%s %s A%s %s 0 0 1 %s %s" % (f(lx + lw * 0.2), f(ly + lh * 0.4), f(lw * 0.3), f(lh * 0.3), f(lx + lw * 0.8), f(ly + lh * 0.25)),
            stroke="#9a9e9e", sw=7)
    hasp = (hx - 20, slot[1] - 34)
    s.R(hasp[0], hasp[1], 40, 30, "#3a3d3f", stroke="#0b0c0c", sw=2)
    debris(s, [(0, 870), (W, 870), (W, H), (0, H)], seed + 2, 20)


@plane(14)
def p14(s, st):
    chest_close(s, st, 141)
    # The riddle sheet on the lid.
    rx, ry, rw, rh = box(14, "triggers", 1)
    s.P([(rx + 20, ry + 60), (rx + rw - 10, ry + 50), (rx + rw - 20, ry + rh - 10), (rx + 10, ry + rh - 4)], "#c8bea2",
        stroke="#3a352a", sw=2)
    for k in range(5):
        s.L(rx + 40, ry + 75 + k * 14, rx + rw - 40, ry + 72 + k * 14, "#3a3428", 2, 0.7)
    lamp_light(s, 800, 450, 700, 460, 0.24)
    vignette(s, 0.8, 800, 470, 980, 0.35)


@plane(13)
def p13(s, st):
    flat_wall(s, 131, "#44423c", 700)
    # The chest on the left, the drawer in its front.
    dx, dy, dw, dh = box(13, "parts", 0)
    cx0, cx1, ctop, cbot = dx - 50, dx + dw + 50, dy - 60, dy + dh + 110
    s.E((cx0 + cx1) / 2, cbot + 6, (cx1 - cx0) * 0.6, 18, "#000", 0.6)
    s.P([(cx0 + 14, ctop - 30), (cx1 - 14, ctop - 30), (cx1, ctop), (cx0, ctop)], "#5a4128", stroke="#0e0905", sw=3)
    s.R(cx0, ctop, cx1 - cx0, cbot - ctop, s.lin(cx0, 0, cx1, 0, [(0, "#2a1c10"), (0.5, "#4a3520"), (1, "#24180e")]),
        stroke="#0e0905", sw=3)
    dirt(s, [(cx0, ctop), (cx1, ctop), (cx1, cbot), (cx0, cbot)], 132, 12, amax=0.2)
    if st["drawer"] > 0:
        s.R(dx, dy, dw, dh * 0.55, "#050403")
        s.R(dx - 8, dy + dh * 0.5, dw + 16, dh * 0.7, s.lin(0, dy, 0, dy + dh, [(0, "#5a4128"), (1, "#3a2818")]), stroke="#0e0905", sw=3)
    else:
        s.R(dx, dy, dw, dh, s.lin(0, dy, 0, dy + dh, [(0, "#5a4128"), (1, "#3a2818")]), stroke="#0e0905", sw=3)
        s.R(dx + 10, dy + 10, dw - 20, dh - 20, "none", stroke="#1e140a", sw=2)
    lx, ly, lw, lh = box(13, "parts", 4)
    if st["lock_open"]:
        s.R(lx + 6, ly + lh * 0.55, lw - 12, lh * 0.35, "#7a6a3a", stroke="#120c05", sw=1.5, rx=4)
    else:
        s.R(lx + 8, ly + 4, lw - 16, lh - 10, s.lin(0, ly, 0, ly + lh, [(0, "#b09050"), (1, "#4a3a18")]), stroke="#120c05", sw=2, rx=4)
        for k in range(1, 3):
            s.L(lx + 8, ly + 4 + (lh - 10) * k / 3, lx + lw - 8, ly + 4 + (lh - 10) * k / 3, "#1a1206", 1.5)
    # The safe in the wall on the right.
    sx, sy, sw_, sh = box(13, "parts", 2)
    s.R(sx - 14, sy - 14, sw_ + 28, sh + 28, "#1a1b1b", stroke="#070707", sw=4)
    if st["safe"]:
        s.R(sx, sy, sw_, sh, "#050505")
        s.R(sx + 10, sy + sh * 0.55, sw_ - 20, 6, "#2a2b2b")
        s.P([(sx + sw_, sy), (sx + sw_ + 20, sy - 10), (sx + sw_ + 20, sy + sh + 10), (sx + sw_, sy + sh)],
            s.lin(sx + sw_, 0, sx + sw_ + 20, 0, [(0, "#3a3e40"), (1, "#6a6f70")]), stroke="#0a0b0b", sw=2)
    else:
        s.R(sx, sy, sw_, sh, s.lin(sx, sy, sx + sw_, sy + sh, [(0, "#636869"), (0.5, "#3d4142"), (1, "#1f2223")]),
            stroke="#0a0b0b", sw=3)
        s.C(sx + sw_ / 2, sy + sh / 2, sw_ * 0.24, "#2a2d2e", stroke="#9a9e9e", sw=3)
        for k in range(12):
            a = k * math.pi / 6
            s.L(sx + sw_ / 2 + math.cos(a) * sw_ * 0.2, sy + sh / 2 + math.sin(a) * sw_ * 0.2,
                sx + sw_ / 2 + math.cos(a) * sw_ * 0.24, sy + sh / 2 + math.sin(a) * sw_ * 0.24, "#c0c4c4", 2)
        s.R(sx + sw_ - 30, sy + sh / 2 - 30, 12, 60, "#151616", rx=4)
        rust_spots(s, [(sx, sy), (sx + sw_, sy), (sx + sw_, sy + sh), (sx, sy + sh)], 133, 10)
    finish(s, [(0, 710), (W, 710), (W, H), (0, H)], 134, 28, (800, 420, 700, 440, 0.24), (0.82, 800, 450, 980, 0.32))


# ---------------------------------------------------------------- plane 12: the bath room

@plane(12)
def p12(s, st):
    cam = Cam(800, 380, 800)
    faces = box_room(s, cam, -1.7, 1.7, -1.3, 1.2, 1.0, 4.2, 121, wall="#4a5050", floor="#262826", ceil="#161716",
                     back="#55605e", rust=12)
    # Old tiles on the back wall.
    bk = faces["back"]
    for k in range(1, 12):
        x = bk[0][0] + (bk[1][0] - bk[0][0]) * k / 12
        s.L(x, bk[0][1], x, bk[3][1], "#2a3030", 2, 0.6)
    for k in range(1, 10):
        y = bk[0][1] + (bk[3][1] - bk[0][1]) * k / 10
        s.L(bk[0][0], y, bk[1][0], y, "#2a3030", 2, 0.6)
    dirt(s, bk, 122, 30, amax=0.3)
    # The tap high over the bath on its own pipe.
    tx, ty, tw, th = box(12, "triggers", 1)
    tcx, tcy = tx + tw / 2, ty + th / 2
    pipe(s, [(tcx, 0), (tcx, tcy - 10), (tcx + 30, tcy + 10)], 10, flange=False)
    s.R(tcx - 30, tcy - 26, 60, 18, "#6a2a1a", stroke="#120805", sw=2, rx=5)
    s.L(tcx + 30, tcy + 10, tcx + 50, tcy + 50, "#3a3f42", 14)
    # The bath.
    bx, by, bw, bh = box(12, "triggers", 0)
    s.E(bx + bw / 2, by + bh - 6, bw * 0.55, 26, "#000", 0.6)
    # Seen from above, so what lies in it shows.
    rim = by + 60
    s.D("M%s %s L%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
        f(bx), f(rim), f(bx + bw), f(rim), f(bx + bw), f(by + bh * 0.9), f(bx + bw * 0.8), f(by + bh), f(bx + bw * 0.7), f(by + bh),
        f(bx + bw * 0.3), f(by + bh), f(bx + bw * 0.2), f(by + bh), f(bx), f(by + bh * 0.9), f(bx), f(rim)),
        fill=s.lin(0, by, 0, by + bh, [(0, "#c8c8bc"), (1, "#6a6a60")]), stroke="#121210", sw=4)
    s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="62" fill="#d0d0c4" stroke="#121210" stroke-width="4"/>' % (f(bx + bw / 2), f(rim), f(bw / 2)))
    s.E(bx + bw / 2, rim + 6, bw / 2 - 20, 50, s.rad(bx + bw / 2, rim + 20, bw / 2, [(0, "#4a4a3e"), (1, "#1e1e1a")]))
    rust_spots(s, [(bx + 30, rim + 60), (bx + bw - 30, rim + 60), (bx + bw - 40, by + bh - 20), (bx + 40, by + bh - 20)], 123, 16, 0.5)
    for x in (bx + 40, bx + bw - 60):
        s.P([(x, by + bh - 10), (x + 20, by + bh - 10), (x + 24, by + bh + 18), (x - 4, by + bh + 18)], "#3a3a34", stroke="#0a0a09", sw=2)
    if st["rusty"]:
        kx, ky, kw, kh = box(12, "parts", 0)
        s.C(kx + kw * 0.25, ky + kh / 2, kh * 0.28, "none", stroke="#6a3a1a", sw=6)
        s.L(kx + kw * 0.35, ky + kh / 2, kx + kw * 0.85, ky + kh / 2, "#6a3a1a", 7)
        s.L(kx + kw * 0.75, ky + kh / 2, kx + kw * 0.75, ky + kh * 0.75, "#6a3a1a", 6)
    # The recipe pinned to the wall, and a page beside it.
    rx, ry, rw, rh = box(12, "triggers", 2)
    s.P([(rx + 14, ry + 10), (rx + rw - 10, ry + 16), (rx + rw - 16, ry + rh - 10), (rx + 10, ry + rh - 14)], "#bfb594",
        stroke="#3a352a", sw=2)
    for k in range(8):
        s.L(rx + 28, ry + 36 + k * 18, rx + rw - 30, ry + 38 + k * 18, "#3a3428", 2, 0.75)
    s.C(rx + rw / 2, ry + 16, 5, "#8a2a1a")
    nx, ny, nw, nh = box(12, "parts", 1)
    s.P([(nx + 14, ny + 14), (nx + nw - 10, ny + 8), (nx + nw - 8, ny + nh - 12), (nx + 12, ny + nh - 6)], "#c9bfa4",
        stroke="#3a352a", sw=2)
    for k in range(6):
        s.L(nx + 26, ny + 34 + k * 16, nx + nw - 24, ny + 31 + k * 16, "#4a2a20", 2, 0.75)
    s.C(nx + nw / 2, ny + 16, 5, "#8a2a1a")
    # Bottles on a shelf (what the recipe asks for), the pipe piece's corner.
    s.R(200, 430, 220, 10, "#2a2420")
    for k, c in enumerate(("#3a5a3a", "#5a3a2a", "#2a3a5a", "#4a4a3a")):
        s.R(214 + k * 52, 370, 34, 60, c, stroke="#0a0a08", sw=2, rx=6)
        s.R(224 + k * 52, 350, 14, 22, c, stroke="#0a0a08", sw=2)
    puddle(s, 1100, 780, 160, 20)
    finish(s, faces["floor"], 124, 24, (800, 380, 700, 420, 0.26, "#e0f0e8"), (0.82, 800, 450, 980, 0.32))


# ---------------------------------------------------------------- output

def save(s, path):
    s.ground = "#000"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    s.save(path)


def draw(n, **changes):
    st = dict(BASE)
    st.update(changes)
    s = Pic(seed=n)
    PLANES[n](s, st)
    return s


def cut(s, b, hole=None):
    """The picture cut to a box; hole is a polygon left transparent."""
    x, y, w, h = [int(round(v)) for v in b]
    body = "\n".join(s.body)
    defs = list(s.defs)
    if hole:
        d = "M%d %d h%d v%d h%d Z M%s Z" % (x, y, w, h, -w, " L".join("%s %s" % (f(px), f(py)) for px, py in hole))
        defs.append('<clipPath id="cutclip"><path clip-rule="evenodd" d="%s"/></clipPath>' % d)
        body = '<g clip-path="url(#cutclip)">\n%s\n</g>' % body
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="%d %d %d %d">\n<defs>\n%s\n</defs>\n%s\n</svg>\n'
            % (w, h, x, y, w, h, "\n".join(defs), body))


# name, plane, part index, the change, or a list of frames
STATES = [
    ("spr_loc4_zerkalo_mainview", 1, 0, {"mirror_floor": True}),
    ("spr_loc4_zerkalo_done", 1, 1, {"mirror_hung": True}),
    ("spr_loc4_mw_lever_up", 1, 2, {}),
    ("spr_loc4_mw_lever_down", 1, 2, {"lever_down": True}),
    ("spr_loc4_mw_codepass", 1, 3, {"lit": True}),
    ("spr_loc4_second_codepass", 2, 0, {"lit": True}),
    ("spr_loc4_zerkalo_in", 4, 0, {"mirror_hung": True}),
    ("spr_loc4_lever_up", 4, 1, {}),
    ("spr_loc4_lever_down", 4, 1, {"lever_down": True}),
    ("spr_loc4_kusok_kartiny", 6, 0, {"piece_in": True}),
    ("spr_loc4_plastina_small", 6, 1, {"plate": True}),
    ("spr_loc4_kusok_kartiny_big", 7, 0, {"piece_in": True}),
    ("spr_loc4_plastina_big", 7, 1, {"plate": True}),
    ("spr_loc4_lestnica_truba", 8, 0, {"pipe": True}),
    ("spr_loc4_truba_osnovnoy", 11, 0, {"pipe": True}),
    ("spr_loc4_yaschik_otkrytFar", 11, 1, {"drawer": 1.0, "lock_open": True}),
    ("spr_loc4_seyf_openedFar", 11, 2, {"safe": True}),
    ("spr_loc4_yaschik_lockFar", 11, 3, {"drawer": 1.0, "lock_open": True}),
    ("spr_loc4_lockPickFar", 11, 4, {"picklock": True}),
    ("spr_loc4_keyInSeifFar", 11, 5, {"safe": True, "key": True}),
    ("spr_loc4_note4_farAway", 11, 6, {"page": True}),
    ("spr_loc4_chemKeyRust", 12, 0, {"rusty": True}),
    ("spr_loc4_note4", 12, 1, {}),
    ("spr_loc4_yaschik_zakryt", 13, 0, {}),
    ("spr_loc4_yaschik_otkryt", 13, 1, {"drawer": 1.0, "lock_open": True}),
    ("spr_loc4_seyf_closed", 13, 2, {}),
    ("spr_loc4_seyf_opened", 13, 3, {"safe": True}),
    ("spr_loc4_yaschik_lockSoFar", 13, 4, {"drawer": 1.0, "lock_open": True}),
    ("spr_loc4_yaschik_lockNear", 14, 1, {"lock_open": True, "drawer": 1.0}),
]
DRAWER_FRAMES = 8


def main():
    for n in sorted(PLANES):
        if n == 3:
            save(draw(3), os.path.join(OUT, "render3_1.svg"))
            save(draw(3, lit=True), os.path.join(OUT, "render3_2.svg"))
        elif n == 14:
            # Plane 14 is only reached with the lock off; its drawer is a
            # sprite over a background drawn open.
            save(draw(14, drawer=1.0, lock_open=True), os.path.join(OUT, "render14.svg"))
        else:
            save(draw(n), os.path.join(OUT, "render%d.svg" % n))
    sprites = []
    os.makedirs(PARTS, exist_ok=True)

    def entry(name, files, b):
        w, h = int(round(b[2])), int(round(b[3]))
        sprites.append({"name": name, "frames": ["level3a/%s.png" % p for p in files], "origin": [w // 2, h // 2],
                        "size": [w, h]})

    for name, n, k, change in STATES:
        b = box(n, "parts", k)
        with open(os.path.join(PARTS, name + ".svg"), "w") as out:
            out.write(cut(draw(n, **change), b))
        entry(name, [name], b)
    # The drawer sliding open: each frame leaves the inside it shows
    # transparent, so the page under it shows through.
    b = box(14, "parts", 0)
    files = []
    for i in range(DRAWER_FRAMES):
        t = i / float(DRAWER_FRAMES - 1)
        t = 1 - (1 - t) ** 2
        _, _, inside = drawer_geometry(t)
        name = "yaschik_anim_%d" % i
        with open(os.path.join(PARTS, name + ".svg"), "w") as out:
            out.write(cut(draw(14, drawer=t, lock_open=True), b, inside if t > 0 else None))
        files.append(name)
    entry("spr_loc4_yaschik_closed_anim1", files, b)
    with open(os.path.join(ROOT, "data", "sprites", "level3a.json"), "w") as out:
        out.write('{\n  "sprites": [\n')
        out.write(",\n".join("    " + json.dumps(e) for e in sprites))
        out.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
