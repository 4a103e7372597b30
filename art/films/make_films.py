#!/usr/bin/env python3
# Writes the stills of the films, the level intros and the scene animations
# (art/films/**/*.svg) and the skip button. Run it after changing a picture;
# the build renders the SVGs to PNG.
#   python3 art/films/make_films.py [picture-name ...]
#
# The door and locker animations are drawn over their rooms' own pictures, so
# their frames are transparent outside the part that moves.
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "rooms"))
from shelter import Svg, W, H, f, pts  # noqa: E402

PICTURES = {}


def picture(name):
    def reg(fn):
        PICTURES[name] = fn
        return fn
    return reg


# ---------------------------------------------------------------- shared pieces

def film_look(s, seed, shade=0.85, grain=0.22, tint=None):
    """What every opaque still ends with: tint, closing dark and film grain."""
    if tint:
        s.rect(0, 0, W, H, tint[0], op=tint[1], extra='style="mix-blend-mode:multiply"')
    s.shade(shade, 800, 450, 980, 0.3)
    if grain:
        s.grain(seed, op=grain)


def sky(s, top, mid, low, horizon=430):
    s.rect(0, 0, W, horizon + 40, s.lin(0, 0, 0, horizon + 40, [(0, top), (0.7, mid), (1, low)]))


def tree_line(s, y, seed, col="#07080a", height=220, jag=1.0):
    r = random.Random(seed)
    d = "M0 %s" % f(y + 60)
    x = 0
    while x < W + 40:
        h = r.uniform(0.35, 1.0) * height
        w = r.uniform(30, 80)
        d += " L%s %s L%s %s L%s %s" % (f(x), f(y - h * 0.3), f(x + w * 0.5), f(y - h * jag), f(x + w), f(y - h * 0.25))
        x += w
    d += " L%s %s Z" % (f(W), f(y + 60))
    s.path(d, fill=col)


def road(s, vx, vy, half_near=900, col="#15151a", line_col="#8c8460", lines=True):
    s.poly([(vx - 8, vy), (vx + 8, vy), (vx + half_near, H), (vx - half_near, H)],
           s.lin(0, vy, 0, H, [(0, "#0c0c10"), (1, col)]))
    if lines:
        for k in range(7):
            t0 = (k / 7.0) ** 2
            t1 = ((k + 0.45) / 7.0) ** 2
            y0, y1 = vy + (H - vy) * t0, vy + (H - vy) * t1
            w0, w1 = 1 + 10 * t0, 1 + 10 * t1
            s.poly([(vx - w0, y0), (vx + w0, y0), (vx + w1, y1), (vx - w1, y1)], line_col, op=0.55)


def headlights(s, vx, vy, op=0.5):
    g = s.rad(vx, H + 60, 620, [(0, "#fff2c8", op), (0.6, "#d8c690", op * 0.35), (1, "#d8c690", 0)], sy=0.75)
    s.poly([(vx - 60, vy + 40), (vx + 60, vy + 40), (vx + 760, H), (vx - 760, H)], g)


def dashboard(s, lit=0.0):
    s.path("M0 900 L0 760 C300 700 1300 700 1600 760 L1600 900 Z", fill="#050506")
    s.path("M560 900 C560 760 1040 760 1040 900", stroke="#0b0b0d", sw=46)
    s.path("M560 900 C560 760 1040 760 1040 900", stroke="#1a1a1e", sw=6, op=0.8)
    if lit:
        s.circle(1240, 790, 22, "#3a1208", op=lit)
        s.light(1240, 790, 70, 40, "#ff7a3a", lit * 0.5)
    # the frame of the windscreen
    s.path("M0 0 L0 900 L-1 900 Z M0 0 C40 300 30 600 0 760", fill="none", stroke="#040405", sw=120)
    s.path("M1600 0 C1560 300 1570 600 1600 760", fill="none", stroke="#040405", sw=120)
    s.rect(0, 0, W, 46, "#040405")


def dog_shape(s, cx, by, k, eye_glow=1.0, col="#060607"):
    """A gaunt stray dog standing side-on, head turned to the viewer."""
    d = ("M{a} {b} C{c} {d} {e} {g} {h} {i} L{j} {l} C{m} {n} {o} {p} {q} {r} L{t} {u} Z").format(
        a=f(cx - 170 * k), b=f(by - 150 * k), c=f(cx - 120 * k), d=f(by - 205 * k), e=f(cx + 60 * k), g=f(by - 210 * k),
        h=f(cx + 120 * k), i=f(by - 190 * k), j=f(cx + 150 * k), l=f(by - 160 * k), m=f(cx + 140 * k), n=f(by - 110 * k),
        o=f(cx + 90 * k), p=f(by - 95 * k), q=f(cx - 40 * k), r=f(by - 100 * k), t=f(cx - 150 * k), u=f(by - 105 * k))
    s.path(d, fill=col)
    for lx, sway in ((-140, -8), (-105, 6), (95, -6), (125, 8)):
        s.path("M%s %s L%s %s L%s %s" % (f(cx + lx * k), f(by - 120 * k), f(cx + (lx + sway) * k), f(by - 50 * k),
                                        f(cx + (lx + sway * 0.5) * k), f(by)), stroke=col, sw=16 * k)
    s.path("M%s %s Q%s %s %s %s" % (f(cx - 165 * k), f(by - 150 * k), f(cx - 230 * k), f(by - 200 * k),
                                   f(cx - 240 * k), f(by - 120 * k)), stroke=col, sw=10 * k)
    # head, facing out of the picture
    hx, hy = cx + 165 * k, by - 205 * k
    s.ellipse(hx, hy, 48 * k, 44 * k, col)
    s.poly([(hx - 40 * k, hy - 20 * k), (hx - 30 * k, hy - 80 * k), (hx - 8 * k, hy - 34 * k)], col)
    s.poly([(hx + 40 * k, hy - 20 * k), (hx + 30 * k, hy - 80 * k), (hx + 8 * k, hy - 34 * k)], col)
    s.ellipse(hx, hy + 30 * k, 26 * k, 22 * k, col)
    s.path("M%s %s L%s %s L%s %s" % (f(hx - 14 * k), f(hy + 44 * k), f(hx - 6 * k), f(hy + 58 * k), f(hx + 2 * k), f(hy + 44 * k)),
           stroke="#d8d2c0", sw=3 * k, op=0.6)
    if eye_glow:
        for ex in (-17, 17):
            s.light(hx + ex * k, hy - 4 * k, 34 * k, 34 * k, "#f4ffd0", 0.7 * eye_glow)
            s.circle(hx + ex * k, hy - 4 * k, 7 * k, "#fbffe6", op=eye_glow)


def gasmask(s, cx, cy, k, light=0.35, lens="#9aa6a0", glint=0.8, body="#16181a", rim="#2c2f31"):
    """A head in a rubber gas mask, face on: two round lenses and a canister."""
    # hood and shoulders
    s.path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s Z" % (
        f(cx - 360 * k), f(cy + 520 * k), f(cx - 330 * k), f(cy + 260 * k), f(cx - 200 * k), f(cy + 200 * k), f(cx), f(cy + 200 * k),
        f(cx + 200 * k), f(cy + 200 * k), f(cx + 330 * k), f(cy + 260 * k), f(cx + 360 * k), f(cy + 520 * k)), fill="#0b0c0d")
    s.ellipse(cx, cy - 10 * k, 150 * k, 190 * k, s.rad(cx - 40 * k, cy - 70 * k, 220 * k, [(0, "#34383a"), (0.6, body), (1, "#050506")]))
    # straps
    s.path("M%s %s C%s %s %s %s %s %s" % (f(cx - 140 * k), f(cy - 40 * k), f(cx - 100 * k), f(cy - 170 * k), f(cx + 100 * k), f(cy - 170 * k),
                                          f(cx + 140 * k), f(cy - 40 * k)), stroke="#0a0a0b", sw=16 * k)
    for ex in (-62, 62):
        ex_ = cx + ex * k
        ey = cy - 30 * k
        s.circle(ex_, ey, 52 * k, rim, stroke="#070708", sw=6 * k)
        s.circle(ex_, ey, 40 * k, s.rad(ex_ - 12 * k, ey - 14 * k, 48 * k, [(0, lens, 0.95), (0.5, "#2a302e"), (1, "#050606")]))
        if glint:
            s.ellipse(ex_ - 14 * k, ey - 16 * k, 12 * k, 7 * k, "#eef4ee", op=glint,
                      extra='transform="rotate(-30 %s %s)"' % (f(ex_ - 14 * k), f(ey - 16 * k)))
    # the canister snout
    s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(cx - 50 * k), f(cy + 40 * k), f(cx + 50 * k), f(cy + 40 * k),
                                             f(cx + 70 * k), f(cy + 150 * k), f(cx - 70 * k), f(cy + 150 * k)), fill="#101112")
    s.ellipse(cx, cy + 160 * k, 78 * k, 40 * k, "#1d2022", extra='stroke="#050506" stroke-width="%s"' % f(5 * k))
    for r_ in (20, 36, 54):
        s.ellipse(cx, cy + 160 * k, r_ * k, r_ * 0.5 * k, "none", extra='stroke="#050506" stroke-width="%s"' % f(3 * k))
    if light:
        s.light(cx - 60 * k, cy - 80 * k, 220 * k, 240 * k, "#d8e0d0", light * 0.5)


def corridor(s, seed, lamp=1.0, depth_w=260, depth_h=300, door=True, wall="#3a3b3c"):
    """A concrete passage seen straight down its length, a doorway at the end."""
    vx, vy = 800, 430
    bx0, by0, bx1, by1 = vx - depth_w / 2, vy - depth_h / 2, vx + depth_w / 2, vy + depth_h / 2
    s.rect(0, 0, W, H, "#060607")
    s.poly([(0, 0), (bx0, by0), (bx0, by1), (0, H)], s.lin(0, 0, bx0, 0, [(0, "#0c0c0d"), (1, wall)]))
    s.poly([(W, 0), (bx1, by0), (bx1, by1), (W, H)], s.lin(W, 0, bx1, 0, [(0, "#0c0c0d"), (1, wall)]))
    s.poly([(0, 0), (W, 0), (bx1, by0), (bx0, by0)], s.lin(0, 0, 0, by0, [(0, "#050505"), (1, "#252626")]))
    s.poly([(0, H), (W, H), (bx1, by1), (bx0, by1)], s.lin(0, H, 0, by1, [(0, "#111111"), (1, "#2c2b29")]))
    s.rect(bx0, by0, depth_w, depth_h, "#2d2e2f")
    for k in range(1, 6):
        t = k / 6.0
        x0 = bx0 * t
        s.line(x0, by0 * t, x0, H - (H - by1) * t, "#0b0b0c", 3, 0.5)
        x1 = W - (W - bx1) * t
        s.line(x1, by0 * t, x1, H - (H - by1) * t, "#0b0b0c", 3, 0.5)
    if door:
        dw, dh = depth_w * 0.42, depth_h * 0.78
        s.rect(vx - dw / 2, by1 - dh, dw, dh, "#020202")
        s.rect(vx - dw / 2 - 6, by1 - dh - 6, dw + 12, dh + 6, "none", stroke="#161616", sw=6)
    if lamp:
        s.bulb(vx, by0 + 60, by0, glow=420, op=0.55 * lamp, cage=True)
        s.light(vx, by1 + 40, 520, 260, "#e8c890", 0.25 * lamp)
    s.grime(seed, op=0.5)
    return bx0, by0, bx1, by1


def figure(s, cx, foot, h, col="#020203", mask=True, op=1.0):
    """A standing man in a long coat, seen from the front."""
    k = h / 600.0
    s.open('opacity="%s"' % f(op))
    s.path("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
        f(cx - 120 * k), f(foot - 70 * k), f(cx - 130 * k), f(foot - 300 * k), f(cx - 110 * k), f(foot - 440 * k), f(cx - 60 * k), f(foot - 470 * k),
        f(cx + 60 * k), f(foot - 470 * k), f(cx + 110 * k), f(foot - 440 * k), f(cx + 130 * k), f(foot - 300 * k), f(cx + 120 * k), f(foot - 70 * k)), fill=col)
    # the coat ends at the shins: boots below it, a ragged hem
    s.rect(cx - 80 * k, foot - 70 * k, 50 * k, 70 * k, col)
    s.rect(cx + 30 * k, foot - 70 * k, 50 * k, 70 * k, col)
    s.ellipse(cx - 58 * k, foot - 4 * k, 40 * k, 12 * k, col)
    s.ellipse(cx + 58 * k, foot - 4 * k, 40 * k, 12 * k, col)
    # arms hanging a little away from the coat, ending in heavy gloves
    for side in (-1, 1):
        sx, sy = cx + side * 96 * k, foot - 455 * k
        ex, ey = cx + side * 150 * k, foot - 205 * k
        mx, my = cx + side * 150 * k, foot - 340 * k
        s.path("M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (
            f(sx - side * 10 * k), f(sy), f(mx + side * 26 * k), f(my), f(ex + side * 16 * k), f(ey),
            f(ex - side * 16 * k), f(ey), f(mx - side * 14 * k), f(my), f(sx - side * 40 * k), f(sy + 40 * k)), fill=col)
        s.ellipse(ex, ey + 16 * k, 22 * k, 30 * k, col)
    s.ellipse(cx, foot - 530 * k, 52 * k, 66 * k, col)
    if mask:
        for ex in (-20, 20):
            s.circle(cx + ex * k, foot - 540 * k, 12 * k, "#59625e", op=0.8)
            s.circle(cx + ex * k - 3 * k, foot - 544 * k, 3.5 * k, "#dfe6df", op=0.8)
        s.ellipse(cx, foot - 494 * k, 20 * k, 14 * k, "#0e0f10")
    s.close()


def hand(s, x, y, ang, k, col="#8a6e5a", shade="#3a2a20"):
    s.open('transform="translate(%s %s) rotate(%s) scale(%s)"' % (f(x), f(y), f(ang), f(k)))
    s.path("M-40 200 L-40 40 C-40 0 40 0 40 40 L40 200 Z", fill=s.lin(-40, 0, 40, 0, [(0, shade), (0.5, col), (1, shade)]))
    for i, (fx, fl) in enumerate(((-30, 80), (-10, 100), (10, 98), (30, 82))):
        s.rect(fx - 9, -fl + 10, 18, fl, col, stroke=shade, sw=2, rx=9)
    s.path("M-40 60 C-70 40 -80 10 -70 -10", stroke=col, sw=18)
    s.close()


def steel_panel(s, poly, seed, base="#3b4043", dark="#1a1d1f"):
    xs = [p[0] for p in poly]
    s.poly(poly, s.lin(min(xs), 0, max(xs), 0, [(0, dark), (0.5, base), (1, dark)]), stroke="#0b0c0d", sw=3)


def water(s, y, seed, op=0.85, col="#16221f"):
    r = random.Random(seed)
    s.rect(0, y, W, H - y, s.lin(0, y, 0, H, [(0, "#2b3a35"), (0.3, col), (1, "#030504")]), op=op)
    for _ in range(40):
        yy = r.uniform(y, H)
        xx = r.uniform(-100, W)
        ww = r.uniform(60, 260) * (0.5 + (yy - y) / (H - y + 1))
        s.ellipse(xx, yy, ww, 3 + (yy - y) * 0.01, "#a8bcb0", op=r.uniform(0.06, 0.22))


def rain(s, seed, n=160, op=0.25):
    r = random.Random(seed)
    d = []
    for _ in range(n):
        x, y = r.uniform(0, W), r.uniform(0, H)
        L = r.uniform(20, 60)
        d.append("M%s %s l%s %s" % (f(x), f(y), f(-L * 0.2), f(L)))
    s.path(" ".join(d), stroke="#c8d0d8", sw=1.4, op=op)


# ---------------------------------------------------------------- level-0 intro: the road at dusk

@picture("Room1/cutscece_1_1")
def dusk_road(s):
    sky(s, "#1c1a2c", "#5a3a3a", "#b0603a")
    s.light(820, 430, 420, 120, "#ff9a50", 0.45)
    tree_line(s, 440, 11, height=240)
    s.rect(0, 440, W, 460, "#08090b")
    road(s, 800, 440)
    headlights(s, 800, 440, 0.45)
    s.rect(0, 0, W, H, "#1a2030", op=0.18)
    dashboard(s)
    # rain on the glass
    r = random.Random(12)
    for _ in range(60):
        s.circle(r.uniform(80, 1520), r.uniform(60, 700), r.uniform(1.5, 4), "#d8dce8", op=r.uniform(0.1, 0.35))
    film_look(s, 13, shade=0.7)


@picture("Room1/cutscece_1_2")
def dog_in_lights(s):
    sky(s, "#15131f", "#3e2a2c", "#70402c")
    tree_line(s, 440, 21, height=260)
    s.rect(0, 440, W, 460, "#060708")
    road(s, 800, 440)
    headlights(s, 800, 440, 0.6)
    s.light(800, 640, 380, 200, "#fff0c0", 0.35)
    dog_shape(s, 720, 720, 1.15)
    dashboard(s, lit=0.6)
    film_look(s, 23, shade=0.75)


@picture("Room1/cutscece_1_3")
def crash(s):
    s.rect(0, 0, W, H, "#050404")
    s.open('transform="rotate(-17 800 450) translate(0 60)"')
    sky(s, "#120c10", "#3a1c18", "#6a2c1c")
    tree_line(s, 440, 31, height=300)
    s.rect(-200, 440, W + 400, 600, "#050505")
    headlights(s, 800, 440, 0.3)
    s.close()
    # the shattered windscreen
    r = random.Random(32)
    cx, cy = 930, 380
    d = []
    for k in range(26):
        a = k / 26.0 * 2 * math.pi + r.uniform(-0.1, 0.1)
        L = r.uniform(400, 1100)
        px, py = cx, cy
        seg = "M%s %s" % (f(px), f(py))
        for _ in range(5):
            a += r.uniform(-0.15, 0.15)
            px += math.cos(a) * L / 5
            py += math.sin(a) * L / 5
            seg += " L%s %s" % (f(px), f(py))
        d.append(seg)
    s.path(" ".join(d), stroke="#e6e8ec", sw=2.2, op=0.55)
    for ring in (60, 140, 260):
        pts_ = []
        for k in range(26):
            a = k / 26.0 * 2 * math.pi
            rr = ring * r.uniform(0.8, 1.2)
            pts_.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
        s.poly(pts_, "none", stroke="#e6e8ec", sw=1.6, op=0.4)
    s.circle(cx, cy, 30, "#f2f4f6", op=0.5)
    s.rect(0, 0, W, H, "#6a0c06", op=0.28, extra='style="mix-blend-mode:multiply"')
    s.path("M0 900 L0 800 C400 720 1100 760 1600 690 L1600 900 Z", fill="#030303")
    film_look(s, 33, shade=0.9)


@picture("Room1/cutscece_1_4")
def the_stranger(s):
    s.rect(0, 0, W, H, "#030303")
    # the upturned car seen from inside: the broken side window, a torch beyond it
    win = [(380, 140), (1240, 110), (1320, 640), (330, 700)]
    s.poly(win, s.rad(820, 360, 700, [(0, "#2a3038"), (1, "#07080a")]))
    s.light(960, 330, 420, 320, "#e8eef0", 0.55)
    figure(s, 880, 880, 760, col="#020203")
    s.light(1040, 360, 90, 90, "#ffffff", 0.9)
    s.circle(1040, 360, 18, "#ffffff", op=0.9)
    # glass teeth round the frame
    r = random.Random(41)
    for k in range(18):
        t = k / 17.0
        x = 380 + (1240 - 380) * t
        y = 140 + (110 - 140) * t
        s.poly([(x - 30, y - 4), (x + 30, y - 4), (x + r.uniform(-20, 20), y + r.uniform(30, 90))], "#b8c4cc", op=0.3)
    s.path("M0 0 L%s Z" % pts(win), fill="none")
    s.poly([(0, 0), (W, 0), (W, H), (0, H), (0, 0), (330, 700), (1320, 640), (1240, 110), (380, 140), (330, 700), (0, 0)],
           "#020202", extra='fill-rule="evenodd"')
    # blood running into the eye
    s.rect(0, 0, W, H, s.lin(0, 0, 0, H, [(0, "#5a0402", 0.65), (0.35, "#5a0402", 0.0)]))
    s.rect(0, 0, W, H, "#000", op=0.25)
    film_look(s, 43, shade=0.95)


# ---------------------------------------------------------------- level-1 intro: down the shaft

@picture("Room1_2/render_pre_1")
def hatch(s):
    s.rect(0, 0, W, H, "#0a0a0b")
    s.ellipse(800, 470, 520, 360, s.rad(800, 470, 520, [(0, "#000000"), (0.7, "#0c0c0d"), (1, "#2a2b2c")]))
    s.ellipse(800, 470, 560, 390, "none", extra='stroke="#3a3d3f" stroke-width="46"')
    s.ellipse(800, 470, 560, 390, "none", extra='stroke="#101112" stroke-width="6"')
    # the ladder going down into the dark
    for x in (650, 950):
        s.poly([(x - 14, 120), (x + 14, 120), (800 + (x - 800) * 0.3 + 4, 760), (800 + (x - 800) * 0.3 - 4, 760)], "#4a3a2a", op=0.9)
    for k in range(11):
        t = k / 10.0
        y = 140 + 600 * t ** 0.8
        half = 150 * (1 - t * 0.7)
        s.line(800 - half, y, 800 + half, y, "#5a4632", 10 - 6 * t, 0.9)
    s.light(800, 200, 500, 220, "#c8b088", 0.25)
    hand(s, 440, 820, 20, 1.2)
    hand(s, 1180, 830, -25, 1.2)
    film_look(s, 53, shade=0.85)


@picture("Room1_2/render_pre_2")
def shaft_bottom(s):
    corridor(s, 61, lamp=0.6, depth_w=300, depth_h=260)
    s.blood(620, 760, 60, 62, op=0.6)
    s.path("M520 900 C600 820 700 790 780 760", stroke="#2a0604", sw=10, op=0.5)
    film_look(s, 63, shade=0.9)


@picture("Room1_2/render_pre_3")
def lift_cage(s):
    s.rect(0, 0, W, H, "#0b0b0c")
    s.rect(420, 120, 760, 700, s.lin(420, 0, 1180, 0, [(0, "#121314"), (0.5, "#262728"), (1, "#101112")]))
    s.rect(480, 170, 640, 650, "#050505")
    for k in range(17):
        x = 480 + k * 40
        s.line(x, 170, x, 820, "#5a5c5a", 5, 0.9)
    for k in range(0, 17, 2):
        x = 480 + k * 40
        s.line(x, 170, x + 80, 820, "#3c3e3c", 3, 0.6)
        s.line(x + 80, 170, x, 820, "#3c3e3c", 3, 0.6)
    s.rect(470, 150, 660, 24, "#3a3b3c")
    s.rect(740, 60, 120, 50, "#1a1b1c", stroke="#050505", sw=3)
    s.circle(800, 85, 14, "#3a0806")
    s.light(800, 85, 60, 40, "#ff3020", 0.4)
    s.splat(900, 520, 60, 71, op=0.8)
    s.path("M900 520 L905 700 M880 540 L884 640", stroke="#2e0705", sw=6, op=0.7)
    s.light(800, 400, 600, 420, "#d0c0a0", 0.2)
    film_look(s, 73, shade=0.9)


# ---------------------------------------------------------------- level-2 film: the flood and the fall

@picture("Video_level3/f1")
def gauge(s):
    s.rect(0, 0, W, H, "#0c0d0d")
    s.pipe([(0, 640), (600, 640), (600, 900)], 60)
    s.pipe([(1600, 300), (1000, 300), (1000, 0)], 50)
    cx, cy, r = 800, 420, 250
    s.circle(cx, cy, r + 30, "#2a2c2d", stroke="#050505", sw=8)
    s.circle(cx, cy, r, s.rad(cx - 60, cy - 80, r * 1.3, [(0, "#d8d0b8"), (1, "#6a6454")]))
    for k in range(11):
        a = math.radians(135 + k * 27)
        s.line(cx + math.cos(a) * r * 0.78, cy + math.sin(a) * r * 0.78, cx + math.cos(a) * r * 0.93, cy + math.sin(a) * r * 0.93,
               "#1a1814", 6)
    s.path("M%s %s A%s %s 0 0 1 %s %s" % (f(cx + math.cos(math.radians(351)) * r * 0.86), f(cy + math.sin(math.radians(351)) * r * 0.86),
                                         f(r * 0.86), f(r * 0.86), f(cx + math.cos(math.radians(45)) * r * 0.86), f(cy + math.sin(math.radians(45)) * r * 0.86)),
           stroke="#a01a10", sw=22)
    a = math.radians(30)
    s.line(cx, cy, cx + math.cos(a) * r * 0.85, cy + math.sin(a) * r * 0.85, "#140c08", 10)
    s.circle(cx, cy, 22, "#1a1410")
    s.ellipse(cx - 90, cy - 110, 90, 40, "#ffffff", op=0.25, extra='transform="rotate(-30 %s %s)"' % (f(cx - 90), f(cy - 110)))
    s.light(cx, cy, 500, 420, "#e0c890", 0.2)
    film_look(s, 81, shade=0.85)


@picture("Video_level3/f2")
def burst(s):
    corridor(s, 91, lamp=0.5, door=False, wall="#303334")
    s.pipe([(0, 200), (1600, 200)], 46)
    # the jet tearing out of the pipe
    g = s.lin(700, 200, 1300, 800, [(0, "#e8f4f0", 0.9), (1, "#8aa8a0", 0)])
    s.path("M700 180 C900 260 1100 420 1500 900 L1100 900 C980 600 840 360 690 220 Z", fill=g)
    r = random.Random(92)
    for _ in range(90):
        x, y = r.uniform(700, 1500), r.uniform(200, 900)
        s.circle(x, y, r.uniform(2, 7), "#d8ece6", op=r.uniform(0.2, 0.7))
    s.path("M660 170 L700 150 L720 190 L745 160 L750 215 L700 236 Z", fill="#0a0a0a")
    water(s, 780, 93, op=0.7)
    film_look(s, 94, shade=0.85)


@picture("Video_level3/f3")
def floor_gives(s):
    s.rect(0, 0, W, H, "#030404")
    # looking down as the grating gives way: the drop into the sewer
    s.ellipse(800, 520, 700, 420, s.rad(800, 560, 700, [(0, "#000000"), (0.6, "#0b1210"), (1, "#26302c")]))
    for k in range(9):
        x = 200 + k * 150
        s.line(x, 0, 800 + (x - 800) * 0.3, 560, "#3a3c3c", 14, 0.8)
    r = random.Random(101)
    for _ in range(30):
        x, y = r.uniform(200, 1400), r.uniform(80, 700)
        sz = r.uniform(10, 40)
        s.poly([(x, y), (x + sz, y + sz * 0.3), (x + sz * 0.6, y + sz)], "#4a4c48", op=0.9,
               extra='transform="rotate(%s %s %s)"' % (f(r.uniform(0, 360)), f(x), f(y)))
    g = s.lin(0, 0, 0, H, [(0, "#b0ccc4", 0.0), (0.5, "#b0ccc4", 0.35), (1, "#b0ccc4", 0.0)])
    s.path("M300 0 C500 300 700 400 780 560 L820 560 C900 400 1100 300 1300 0 Z", fill=g)
    hand(s, 260, 120, 160, 1.3)
    film_look(s, 102, shade=0.95, tint=("#6a8a80", 0.3))


@picture("Video_level3/f4")
def sewer(s):
    s.rect(0, 0, W, H, "#050706")
    s.path("M0 900 L0 300 C300 40 1300 40 1600 300 L1600 900 Z", fill=s.rad(800, 420, 900, [(0, "#2c3430"), (1, "#070908")]))
    s.path("M260 900 L260 420 C420 250 1180 250 1340 420 L1340 900 Z", fill="#030404")
    for k in range(5):
        x = 640 + k * 80
        s.rect(x, 0, 14, 90, "#1a1c1c")
    s.light(800, 40, 240, 260, "#d8e8e0", 0.35)
    s.path("M700 0 L900 0 L1100 900 L500 900 Z", fill=s.lin(0, 0, 0, H, [(0, "#c8dcd4", 0.22), (1, "#c8dcd4", 0)]))
    water(s, 560, 111, op=0.95)
    s.ellipse(800, 760, 160, 30, "#c8d8d0", op=0.15)
    film_look(s, 112, shade=0.9)


# ---------------------------------------------------------------- level 3: the first sighting

def sighting_base(s, seed, lit):
    corridor(s, seed, lamp=lit, depth_w=240, depth_h=340)
    if lit < 0.5:
        s.rect(0, 0, W, H, "#000", op=0.62)


@picture("Video_level4_1/f1")
def sight_lit(s):
    sighting_base(s, 121, 1.0)
    film_look(s, 122, shade=0.85)


@picture("Video_level4_1/f2")
def sight_dark(s):
    sighting_base(s, 121, 0.15)
    figure(s, 800, 600, 250, col="#000000")
    s.circle(792, 450, 3, "#cfd8cf", op=0.7)
    s.circle(808, 450, 3, "#cfd8cf", op=0.7)
    film_look(s, 132, shade=0.9)


@picture("Video_level4_1/f3")
def sight_closer(s):
    sighting_base(s, 121, 1.0)
    figure(s, 800, 760, 600, col="#030303")
    s.light(800, 300, 200, 160, "#e8d0a0", 0.15)
    film_look(s, 142, shade=0.9)


@picture("Video_level4_1/f4")
def mask_face(s):
    s.rect(0, 0, W, H, "#060606")
    gasmask(s, 800, 400, 1.6, light=0.5)
    s.light(800, 0, 700, 300, "#e8d0a0", 0.12)
    film_look(s, 152, shade=0.9)


@picture("Video_level4_1/f5")
def lunge(s):
    s.rect(0, 0, W, H, "#050505")
    gasmask(s, 1000, 360, 1.2, light=0.25, glint=0.5)
    # a gloved hand reaching for the viewer
    s.open('transform="translate(560 560) rotate(-20)"')
    s.path("M-360 340 L-60 60 L80 170 L-180 440 Z", fill="#0e0f10")
    s.ellipse(0, 80, 170, 150, "#17191a")
    for i, (dx, dy, L) in enumerate(((-120, -20, 170), (-50, -80, 210), (30, -90, 210), (100, -60, 180))):
        s.path("M%s %s l%s %s" % (f(dx), f(dy + 40), f(dx * 0.4), f(-L)), stroke="#17191a", sw=58)
    s.close()
    s.rect(0, 0, W, H, "#4a0000", op=0.25, extra='style="mix-blend-mode:multiply"')
    film_look(s, 162, shade=0.95)


@picture("Video_level4_1/f6")
def flight(s):
    corridor(s, 171, lamp=0.4, depth_w=200, depth_h=260, door=False)
    r = random.Random(172)
    for _ in range(70):
        a = r.uniform(0, 2 * math.pi)
        r0 = r.uniform(200, 500)
        r1 = r0 + r.uniform(200, 500)
        s.line(800 + math.cos(a) * r0, 430 + math.sin(a) * r0, 800 + math.cos(a) * r1, 430 + math.sin(a) * r1,
               "#c8c0b0", r.uniform(2, 6), r.uniform(0.05, 0.2))
    s.rect(0, 0, W, H, "#000", op=0.4)
    hand(s, 300, 900, 30, 1.1)
    film_look(s, 173, shade=0.95)


# ---------------------------------------------------------------- level 3: the last door

@picture("Video_level4_2/f1")
def key_in_lock(s):
    s.rect(0, 0, W, H, s.lin(0, 0, W, 0, [(0, "#1a1d1f"), (0.5, "#3c4245"), (1, "#191b1d")]))
    s.grime(181, op=0.6)
    s.rivets(120, 100, 1480, 100, 16, r=8)
    s.rivets(120, 800, 1480, 800, 16, r=8)
    s.rect(640, 280, 320, 380, "#2a2d2f", stroke="#0a0b0b", sw=8, rx=20)
    s.rect(770, 420, 60, 130, "#050505", rx=30)
    # the cleaned key, its bow shining
    s.rect(792, 300, 16, 180, s.lin(792, 0, 808, 0, [(0, "#6a6050"), (0.5, "#e8dcc0"), (1, "#6a6050")]))
    s.circle(800, 250, 70, "none", stroke="#d8ccae", sw=26)
    s.circle(800, 250, 70, "none", stroke="#fff4dc", sw=6, op=0.6)
    hand(s, 950, 380, -110, 1.4)
    s.light(800, 300, 300, 260, "#f0e0c0", 0.25)
    film_look(s, 182, shade=0.85)


@picture("Video_level4_2/f2")
def door_cracks(s):
    s.rect(0, 0, W, H, "#040404")
    # the concrete round the last door
    s.rect(220, 0, 1160, 900, s.lin(0, 0, 0, H, [(0, "#1c1d1d"), (1, "#2a2a28")]))
    s.grime(190, op=0.7, box=(220, 0, 1160, 900))
    for x0, x1, seed in ((300, 792, 191), (808, 1300, 192)):
        steel_panel(s, [(x0, 40), (x1, 40), (x1, 900), (x0, 900)], seed)
        clip = s.clip_poly([(x0, 40), (x1, 40), (x1, 900), (x0, 900)])
        s.rust(seed, clip=clip, box=(x0, 40, x1 - x0, 860), op=0.55)
        s.rivets(x0 + 18, 64, x1 - 18, 64, 9, r=5)
        s.rivets(x0 + 18, 870, x1 - 18, 870, 9, r=5)
        s.rect(x0 + 50, 140, x1 - x0 - 100, 300, "none", stroke="#121414", sw=5, op=0.8)
        s.rect(x0 + 50, 500, x1 - x0 - 100, 300, "none", stroke="#121414", sw=5, op=0.8)
    # the gap: pale light through it, widest where the bolt let go
    s.path("M796 40 L804 40 L812 470 L804 900 L796 900 L788 470 Z", fill="#f4f6f2")
    s.rect(760, 40, 80, 860, "#eef2ee", op=0.35, extra='filter="%s"' % s.blur(14))
    s.light(800, 470, 300, 520, "#dfe6e2", 0.45)
    # the light falling on the floor towards the viewer, dust in it
    s.poly([(790, 900), (810, 900), (1000, 900), (600, 900)], "#f0f0ea", op=0.3)
    s.path("M788 900 L812 900 L1060 900 L540 900 Z", fill="none")
    r = random.Random(194)
    for _ in range(50):
        x = 800 + r.gauss(0, 60)
        y = r.uniform(80, 860)
        s.circle(x, y, r.uniform(1, 2.6), "#ffffff", op=r.uniform(0.2, 0.6))
    # the cleaned key still in the lock, at the edge of the light
    s.rect(836, 440, 40, 60, "#141616", rx=6)
    s.circle(892, 470, 20, "none", stroke="#c8bc9c", sw=7)
    s.line(856, 470, 872, 470, "#c8bc9c", 7)
    film_look(s, 193, shade=0.9)


@picture("Video_level4_2/f3")
def stairs_up(s):
    s.rect(0, 0, W, H, "#070707")
    s.poly([(440, 0), (1160, 0), (1000, 900), (600, 900)], "#1a1b1b")
    for k in range(12):
        t = k / 12.0
        y = 900 - 900 * t ** 0.9
        half = 200 + 200 * (1 - t)
        s.rect(800 - half, y - 30 * (1 - t) - 8, half * 2, 30 * (1 - t) + 8, s.lin(0, y - 30, 0, y, [(0, "#4a4a46"), (1, "#232321")]))
    s.light(800, 0, 420, 300, "#e8ecea", 0.55)
    s.rect(640, 0, 320, 40, "#d8dcd8", op=0.5)
    film_look(s, 201, shade=0.85)


@picture("Video_level4_2/f4")
def the_hatch_above(s):
    s.rect(0, 0, W, H, "#050505")
    s.ellipse(800, 380, 420, 300, "#1e2020")
    s.ellipse(800, 380, 360, 250, s.rad(800, 380, 360, [(0, "#3a3d3c"), (1, "#141615")]))
    s.ellipse(800, 380, 380, 268, "none", extra='stroke="#e8ecea" stroke-width="6" opacity="0.7"')
    s.light(800, 380, 520, 360, "#e8ecea", 0.3)
    s.circle(800, 380, 60, "none", stroke="#0a0b0b", sw=16)
    hand(s, 640, 620, 190, 1.2)
    hand(s, 960, 620, 170, 1.2)
    film_look(s, 211, shade=0.8)


@picture("Video_level4_2/f5")
def rain_sky(s):
    sky(s, "#3a4450", "#6a7480", "#9aa0a0", horizon=880)
    s.ellipse(800, 980, 900, 420, "#0a0b0b")
    s.ellipse(800, 980, 900, 420, "none", extra='stroke="#2a2c2c" stroke-width="40"')
    tree_line(s, 620, 221, col="#15181a", height=380, jag=1.2)
    rain(s, 222, n=220, op=0.3)
    film_look(s, 223, shade=0.6, grain=0.18)


@picture("Video_level4_2/f6")
def forest_dawn(s):
    sky(s, "#2a3040", "#706870", "#c09070", horizon=520)
    s.light(1200, 520, 400, 120, "#ffc890", 0.5)
    tree_line(s, 540, 231, col="#101214", height=360, jag=1.3)
    s.rect(0, 540, W, 360, s.lin(0, 540, 0, H, [(0, "#1a1c18"), (1, "#070806")]))
    # the shelter's concrete head behind the player
    s.poly([(180, 900), (260, 560), (760, 540), (820, 900)], s.lin(0, 540, 0, 900, [(0, "#4a4a46"), (1, "#1a1a18")]))
    s.rect(380, 640, 240, 260, "#020202")
    rain(s, 232, n=140, op=0.2)
    film_look(s, 233, shade=0.6, grain=0.18)


@picture("Video_level4_2/f7")
def watcher(s):
    s.rect(0, 0, W, H, "#0c0d0e")
    s.rect(0, 0, W, H, s.lin(0, 0, 0, H, [(0, "#3a3e44"), (1, "#101112")]))
    s.rect(420, 80, 760, 820, s.lin(0, 80, 0, 900, [(0, "#4a4a46"), (1, "#22221f")]))
    s.grime(241, op=0.7, box=(420, 80, 760, 820))
    s.rect(560, 260, 480, 640, "#010101")
    figure(s, 800, 900, 600, col="#000000")
    s.circle(788, 360, 5, "#d0dad0", op=0.85)
    s.circle(812, 360, 5, "#d0dad0", op=0.85)
    rain(s, 242, n=160, op=0.22)
    film_look(s, 243, shade=0.8, grain=0.2)


@picture("Video_level4_2/f8")
def the_road_again(s):
    sky(s, "#3a4048", "#8a8078", "#c8a080", horizon=440)
    tree_line(s, 450, 251, col="#121416", height=220)
    s.rect(0, 450, W, 450, "#0e100e")
    road(s, 760, 450, half_near=800, col="#20201e")
    # the wreck in the ditch, nose down, one light still burning
    s.open('transform="rotate(14 1180 640)"')
    s.path("M980 700 L1010 610 L1090 580 L1300 590 L1370 640 L1380 710 Z", fill="#0a0b0c")
    s.rect(1040, 600, 110, 40, "#2a3038", op=0.8)
    s.circle(1370, 690, 10, "#ffe8b0")
    s.light(1370, 690, 80, 50, "#ffe8b0", 0.5)
    s.close()
    rain(s, 252, n=120, op=0.2)
    film_look(s, 253, shade=0.65, grain=0.18)


@picture("Video_level4_2/f9")
def fade_to_dawn(s):
    s.rect(0, 0, W, H, "#020202")
    s.rect(0, 520, W, 6, "#6a5a4a", op=0.5)
    s.light(800, 523, 700, 60, "#c89870", 0.35)
    film_look(s, 261, shade=0.9, grain=0.25)


# ---------------------------------------------------------------- the door behind the level-0 code pad
# Over Room2/render_4: the steel door at (250, 170), 380 by 600, hinged on the
# left, opening away from the viewer into the dark.

DOOR = (250, 170, 380, 600)


def swung_door(s, frac, seed):
    x, y, w, h = DOOR
    if frac <= 0:
        # only the latch gives: a black seam at the handle side
        s.rect(x + w - 4, y, 5, h, "#000000", op=0.9)
        s.light(x + w, y + h / 2, 30, h / 2, "#000000", 0.5, blend=None)
        return
    # the opening, with the passage beyond
    s.rect(x, y, w, h, s.lin(0, y, 0, y + h, [(0, "#050505"), (0.7, "#0b0a09"), (1, "#1a1714")]))
    for k in range(5):
        yy = y + h - 40 - k * 38
        s.rect(x + 60 + k * 18, yy, w - 120 - k * 36, 10, "#1f1c18", op=0.7 - k * 0.1)
    s.light(x + w / 2, y + h * 0.35, w * 0.35, h * 0.25, "#8a9088", 0.12 + 0.2 * frac)
    # the door leaf turning on its left hinges: its free edge moves back and left
    a = math.radians(frac * 80)
    ex = x + w * math.cos(a)
    shrink = 0.11 * math.sin(a) * h
    leaf = [(x, y), (ex, y + shrink), (ex, y + h - shrink * 0.6), (x, y + h)]
    s.poly(leaf, s.lin(x, 0, max(x + 1, ex), 0, [(0, "#2a2e30"), (0.5, "#464c4f"), (1, "#1a1d1f")]), stroke="#0b0c0d", sw=3)
    if ex - x > 40:
        s.rivets(x + 10, y + 12, ex - 10, y + shrink + 12, max(2, int((ex - x) / 45)))
        s.rivets(x + 10, y + h - 14, ex - 10, y + h - shrink * 0.6 - 14, max(2, int((ex - x) / 45)))
        hx = x + (ex - x) * 0.9
        s.rect(hx - 6, y + h * 0.5 - 36, 12, 72, "#1a1b1c", rx=4)
    # the shadow the leaf throws on the floor of the passage
    s.poly([(x, y + h), (ex, y + h - shrink * 0.6), (ex + 40, y + h)], "#000000", op=0.5)


for _k in range(5):
    def _door(s, k=_k):
        swung_door(s, k / 4.0, 300 + k)
    PICTURES["Room2/anim_%d" % _k] = _door


# ---------------------------------------------------------------- the food locker
# Over Room4/foodLocker_0: the locker at (520, 90), 560 by 710, hinged on the
# left, its door swinging out towards the viewer.

LOCKER = (520, 90, 560, 710)


def locker_inside(s, state):
    x, y, w, h = LOCKER
    s.rect(x, y, w, h, s.rad(x + w / 2, y + h * 0.4, w, [(0, "#2a2a26"), (1, "#070707")]), stroke="#0d0e0f", sw=4)
    for k in range(1, 4):
        yy = y + h * k / 4.0
        s.rect(x + 12, yy - 6, w - 24, 14, s.lin(0, yy - 6, 0, yy + 8, [(0, "#6a6e6c"), (1, "#262827")]))
    s.rect(x, y, 18, h, "#0a0b0b")
    if state == "full":
        # dog food: tins and a torn sack
        for i in range(5):
            tx = x + 60 + i * 90
            ty = y + h / 4.0 - 6
            s.rect(tx, ty - 90, 70, 90, s.lin(tx, 0, tx + 70, 0, [(0, "#4a3a28"), (0.5, "#a08048"), (1, "#3a2c1c")]), stroke="#140f08", sw=2)
            s.rect(tx, ty - 64, 70, 30, "#6a1a10", op=0.85)
            s.ellipse(tx + 35, ty - 90, 35, 8, "#8a8a84")
        sy_ = y + h / 2.0 - 6
        s.path("M%s %s C%s %s %s %s %s %s L%s %s Z" % (f(x + 80), f(sy_), f(x + 70), f(sy_ - 150), f(x + 300), f(sy_ - 170),
                                                       f(x + 330), f(sy_ - 40), f(x + 330), f(sy_)), fill="#7a6440", stroke="#241a0e", sw=3)
        s.path("M%s %s q30 -40 70 -10" % (f(x + 140), f(sy_ - 80)), stroke="#3a2a16", sw=5)
        s.light(x + w / 2, y + h * 0.3, w * 0.6, h * 0.3, "#e0c890", 0.2)
    else:
        # emptied: crumbs, a torn corner of the sack, a dark stain
        r = random.Random(410)
        for _ in range(25):
            s.circle(x + r.uniform(40, w - 40), y + h / 4.0 - r.uniform(4, 14), r.uniform(2, 5), "#5a4428", op=0.8)
        s.poly([(x + 100, y + h / 2.0 - 6), (x + 160, y + h / 2.0 - 40), (x + 190, y + h / 2.0 - 6)], "#6a5436")
        s.splat(x + w * 0.6, y + h * 0.7, 40, 411, op=0.6)


def locker_frame(s, k):
    x, y, w, h = LOCKER
    hx, hy = x + w * 0.86, y + h * 0.5
    if k == 0:
        # the hasp is prised off: it hangs from one screw, the padlock still on it
        s.rect(hx - w * 0.05, hy - h * 0.05, w * 0.1, h * 0.1, "#2a2c2c", rx=3)
        s.circle(hx - 14, hy - 22, 5, "#0a0a0a")
        s.circle(hx + 14, hy + 22, 5, "#0a0a0a")
        s.open('transform="rotate(38 %s %s)"' % (f(hx - 14), f(hy - 22)))
        s.rect(hx - 30, hy - 30, 46, 90, "#3d3f3e", stroke="#101110", sw=2, rx=3)
        s.rect(hx - 40, hy + 50, 62, 46, s.lin(0, hy + 50, 0, hy + 96, [(0, "#b09550"), (1, "#5a4a22")]), stroke="#1d170a", sw=2, rx=4)
        s.close()
        s.line(hx - 20, hy - 40, hx + 10, hy + 30, "#d8d0c0", 2, 0.5)
        return
    state = "empty" if k == 5 else "full"
    locker_inside(s, state)
    frac = min(1.0, k / 4.0)
    # the leaf swings out on its left hinges: its free edge comes towards the
    # viewer, so it grows and moves left past the hinge
    a = math.radians(frac * 115)
    ex = x + w * math.cos(a)
    grow = 0.10 * math.sin(a) * h
    leaf = [(x, y), (ex, y - grow), (ex, y + h + grow), (x, y + h)]
    inner = frac > 0.45
    fill = s.lin(min(x, ex), 0, max(x, ex) + 1, 0, [(0, "#22272a"), (0.5, "#4e5659"), (1, "#1c2022")])
    s.poly(leaf, fill, stroke="#0b0c0d", sw=4)
    if inner:
        # the inside of the door: plain sheet with a stiffening cross
        s.line(x, y + 20, ex, y + h + grow - 20, "#15181a", 8, 0.8)
        s.line(x, y + h - 20, ex, y - grow + 20, "#15181a", 8, 0.8)
    else:
        s.rect(x + (ex - x) * 0.3, y + h * 0.28, (ex - x) * 0.4, w * 0.24, "#b7ab8a", op=0.8)
    s.poly([(x, y + h), (ex, y + h + grow), (ex + 30, y + h + grow + 20), (x, y + h + 20)], "#000", op=0.4)


for _k in range(6):
    def _locker(s, k=_k):
        locker_frame(s, k)
    PICTURES["Room4/foodLocker_%d" % _k] = _locker


# ---------------------------------------------------------------- the skip button (300 by 120)

def skip_button():
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="300" height="120" viewBox="0 0 300 120">',
           '<rect x="6" y="6" width="288" height="108" rx="54" fill="#0c0c0d" fill-opacity="0.72" stroke="#d8d4c8" stroke-width="6"/>',
           '<path d="M92 30 L152 60 L92 90 Z" fill="#e8e4d8"/>',
           '<path d="M150 30 L210 60 L150 90 Z" fill="#e8e4d8"/>',
           '<rect x="212" y="30" width="12" height="60" rx="3" fill="#e8e4d8"/>',
           '</svg>']
    path = os.path.join(HERE, "skip_button.svg")
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


# ---------------------------------------------------------------- main

def main(argv):
    names = argv[1:] or sorted(PICTURES)
    for n in names:
        s = Svg(seed=sum(map(ord, n)))
        PICTURES[n](s)
        out = os.path.join(HERE, n + ".svg")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        s.save(out)
        print("%-28s %6d bytes" % (n, os.path.getsize(out)))
    if len(argv) <= 1:
        skip_button()


if __name__ == "__main__":
    main(sys.argv)
