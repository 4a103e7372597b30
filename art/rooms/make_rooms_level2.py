#!/usr/bin/env python3
# Writes the level-2 room pictures (art/rooms/Room1_3/*.svg): the fallen lift,
# the dark rooms behind its door, the pump room and the flooding sewer.
#   python3 art/rooms/make_rooms_level2.py [picture-name ...]
# These pictures avoid noise filters and group opacity (both slow to render):
# dirt is drawn as many faint shapes with fill-opacity instead.
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shelter import Svg, Cam, W, H, f, pts, lighten, darken  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOMS = {}
# Tap boxes of the picture being drawn, written to Room1_3/layout.md.
LAYOUT = {}
CURRENT = [""]


def mark(what, x, y, w, h):
    LAYOUT.setdefault(CURRENT[0], []).append((what, int(round(x)), int(round(y)), int(round(w)), int(round(h))))


def mark_poly(what, poly, pad=0):
    x0, y0, x1, y1 = bbox(poly)
    x0, y0 = max(0, x0 - pad), max(0, y0 - pad)
    x1, y1 = min(W, x1 + pad), min(H, y1 + pad)
    mark(what, x0, y0, x1 - x0, y1 - y0)


def room(name):
    def reg(fn):
        ROOMS[name] = fn
        return fn
    return reg


class Pic(Svg):
    """Svg with emitters that use fill/stroke opacity only."""

    def R(self, x, y, w, h, fill, a=1, stroke=None, sw=1, rx=0, extra=""):
        o = ' fill-opacity="%s"' % f(a) if a != 1 else ""
        st = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        r = ' rx="%s"' % f(rx) if rx else ""
        self.add('<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"%s%s %s/>' % (f(x), f(y), f(w), f(h), r, fill, o, st, extra))

    def P(self, points, fill, a=1, stroke=None, sw=1, extra=""):
        o = ' fill-opacity="%s"' % f(a) if a != 1 else ""
        st = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(sw)) if stroke else ""
        self.add('<polygon points="%s" fill="%s"%s%s %s/>' % (pts(points), fill, o, st, extra))

    def D(self, d, fill="none", stroke=None, sw=1, a=1, extra="", cap="round"):
        o = ""
        if a != 1:
            o = ' fill-opacity="%s"' % f(a) if fill != "none" else ""
            o += ' stroke-opacity="%s"' % f(a) if stroke else ""
        st = ' stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"' % (stroke, f(sw), cap) if stroke else ""
        self.add('<path d="%s" fill="%s"%s%s %s/>' % (d, fill, st, o, extra))

    def L(self, x1, y1, x2, y2, col, sw=1, a=1, extra=""):
        o = ' stroke-opacity="%s"' % f(a) if a != 1 else ""
        self.add('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"%s %s/>'
                 % (f(x1), f(y1), f(x2), f(y2), col, f(sw), o, extra))

    def C(self, cx, cy, r, fill, a=1, stroke=None, sw=1):
        o = ' fill-opacity="%s"' % f(a) if a != 1 else ""
        st = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        self.add('<circle cx="%s" cy="%s" r="%s" fill="%s"%s%s/>' % (f(cx), f(cy), f(r), fill, o, st))

    def E(self, cx, cy, rx, ry, fill, a=1, rot=0):
        o = ' fill-opacity="%s"' % f(a) if a != 1 else ""
        t = ' transform="rotate(%s %s %s)"' % (f(rot), f(cx), f(cy)) if rot else ""
        self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"%s%s/>' % (f(cx), f(cy), f(rx), f(ry), fill, o, t))

    def glow(self, cx, cy, rx, ry, col, a):
        """A soft pool of light (or shadow) that fades to nothing at its rim."""
        g = self.rad(cx, cy, rx, [(0, col, a), (0.45, col, a * 0.45), (1, col, 0)], sy=ry / float(rx))
        self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"/>' % (f(cx), f(cy), f(rx), f(ry), g))


# ---------------------------------------------------------------- surfaces

def inside(pt, poly):
    x, y = pt
    c = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi + 1e-9) + xi:
            c = not c
        j = i
    return c


def bbox(poly):
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    return min(xs), min(ys), max(xs), max(ys)


def sample(poly, r):
    x0, y0, x1, y1 = bbox(poly)
    for _ in range(40):
        p = (r.uniform(x0, x1), r.uniform(y0, y1))
        if inside(p, poly):
            return p
    return ((x0 + x1) / 2, (y0 + y1) / 2)


def dirt(s, poly, seed, n=30, col="#0b0a08", amax=0.15, size=1.0):
    """Blotches of damp and soot."""
    r = random.Random(seed)
    x0, y0, x1, y1 = bbox(poly)
    big = max(24.0, min(x1 - x0, y1 - y0) * 0.12) * size
    for _ in range(n * 2):
        x, y = sample(poly, r)
        s.E(x, y, r.uniform(0.3, 1.0) * big, r.uniform(0.2, 0.6) * big, col, r.uniform(0.05, amax), rot=r.uniform(-40, 40))


def streaks(s, poly, seed, n=22, col="#0d0b09", amax=0.35):
    """Run-off from the top edge down: thin fading stripes."""
    r = random.Random(seed)
    s.lin(0, 0, 0, 1, [(0, col, 1), (1, col, 0)])
    # Relative to each stripe, so one gradient serves them all.
    s.defs[-1] = s.defs[-1].replace('gradientUnits="userSpaceOnUse"', 'gradientUnits="objectBoundingBox"')
    gid = s.defs[-1].split('id="')[1].split('"')[0]
    x0, y0, x1, y1 = bbox(poly)
    for _ in range(n):
        x, y = sample(poly, r)
        y = min(y, y0 + (y1 - y0) * r.uniform(0, 0.5))
        L = r.uniform(0.2, 0.8) * (y1 - y0)
        s.R(x, y, r.uniform(2, 12), L, "url(#%s)" % gid, a=r.uniform(0.1, amax))


def specks(s, poly, seed, n=220, col="#cfc4ae", a=0.10, k=2.0):
    r = random.Random(seed)
    d = []
    for _ in range(n):
        x, y = sample(poly, r)
        w = r.uniform(0.8, k)
        d.append("M%s %sh%sv%sh-%sz" % (f(x), f(y), f(w), f(w), f(w)))
    s.D("".join(d), fill=col, a=a)


def rust_spots(s, poly, seed, n=24, a=0.35):
    r = random.Random(seed)
    for _ in range(n):
        x, y = sample(poly, r)
        rr = r.uniform(4, 26)
        s.E(x, y, rr, rr * r.uniform(0.4, 1), r.choice(["#5e3a1e", "#74431f", "#3f2614"]), r.uniform(0.15, a))
        if r.random() < 0.5:
            s.R(x - 1.5, y, r.uniform(2, 4), r.uniform(15, 70), "#4a2c16", a=r.uniform(0.1, 0.3))


def surface(s, poly, fill, seed, grime=30, streak=18, speck=160, rust=0, edge=None):
    s.P(poly, fill, stroke=edge, sw=3 if edge else 1)
    dirt(s, poly, seed, grime)
    if streak:
        streaks(s, poly, seed + 1, streak)
    if rust:
        rust_spots(s, poly, seed + 2, rust)
    if speck:
        specks(s, poly, seed + 3, speck)


def quad(cam, a, b, c, d):
    return [cam.p(*a), cam.p(*b), cam.p(*c), cam.p(*d)]


def box_room(s, cam, X0, X1, Y0, Y1, Zn, Zb, seed, wall="#45464a", floor="#2a2824", ceil="#161514",
             back=None, rust=0):
    """The five faces of a room seen from inside; returns them by name."""
    faces = {
        "ceil": quad(cam, (X0, Y0, Zn), (X1, Y0, Zn), (X1, Y0, Zb), (X0, Y0, Zb)),
        "floor": quad(cam, (X0, Y1, Zb), (X1, Y1, Zb), (X1, Y1, Zn), (X0, Y1, Zn)),
        "left": quad(cam, (X0, Y0, Zn), (X0, Y0, Zb), (X0, Y1, Zb), (X0, Y1, Zn)),
        "right": quad(cam, (X1, Y0, Zb), (X1, Y0, Zn), (X1, Y1, Zn), (X1, Y1, Zb)),
        "back": quad(cam, (X0, Y0, Zb), (X1, Y0, Zb), (X1, Y1, Zb), (X0, Y1, Zb)),
    }
    surface(s, faces["ceil"], s.lin(0, 0, 0, faces["ceil"][2][1], [(0, darken(ceil, 0.6)), (1, ceil)]), seed, 16, 0, 60)
    surface(s, faces["floor"], s.lin(0, faces["floor"][0][1], 0, H, [(0, darken(floor, 0.8)), (1, lighten(floor, 1.15))]),
            seed + 10, 40, 0, 260)
    xl = faces["left"][1][0]
    surface(s, faces["left"], s.lin(0, 0, xl, 0, [(0, darken(wall, 0.45)), (1, darken(wall, 0.85))]), seed + 20, 30, 20, 160, rust)
    xr = faces["right"][0][0]
    surface(s, faces["right"], s.lin(xr, 0, W, 0, [(0, darken(wall, 0.85)), (1, darken(wall, 0.45))]), seed + 30, 30, 20, 160, rust)
    surface(s, faces["back"], back or wall, seed + 40, 30, 22, 160, rust)
    for a, b in ((faces["back"][0], faces["back"][1]), (faces["back"][3], faces["back"][2]),
                 (faces["back"][0], faces["back"][3]), (faces["back"][1], faces["back"][2])):
        s.L(a[0], a[1], b[0], b[1], "#0b0a09", 5, 0.7)
    return faces


def vignette(s, a=0.85, cx=800, cy=450, r=1000, inner=0.3):
    g = s.rad(cx, cy, r, [(0, "#000", 0), (inner, "#000", 0), (0.75, "#000", a * 0.6), (1, "#000", a)])
    s.R(0, 0, W, H, g)


def torch_light(s, cx=380, cy=760):
    """The player's torch, held low on the left: warm light that dies off into black."""
    g = s.rad(cx, cy, 1350, [(0, "#000", 0), (0.22, "#000", 0.05), (0.55, "#000", 0.55), (1, "#000", 0.93)])
    s.R(0, 0, W, H, g)
    s.glow(cx + 120, cy - 140, 900, 620, "#ff8a2e", 0.16)
    s.glow(cx, cy, 380, 300, "#ffb060", 0.18)


def dark_pass(s, rims=(), glints=(), a=0.8):
    """No light but what seeps in: the scene dark, yet the doorways, the
    things to tap and the places where items lie still read, their edges
    caught by a cold seep of light."""
    s.R(0, 0, W, H, "#020304", a=a * 0.72)
    for d, sw in rims:
        s.D(d, stroke="#8aa2b8", sw=sw + 1, a=0.45)
    for cx, cy, rx, ry, k in glints:
        s.glow(cx, cy, rx, ry, "#7d93a8", k)


def puddle(s, cx, cy, rx, ry, glint="#8aa0b0", a=0.16):
    s.E(cx, cy, rx, ry, "#07090a", 0.6)
    s.E(cx - rx * 0.15, cy - ry * 0.2, rx * 0.6, ry * 0.35, glint, a)


def debris(s, poly, seed, n=30, k=1.0):
    r = random.Random(seed)
    x0, y0, x1, y1 = bbox(poly)
    for _ in range(n):
        x, y = sample(poly, r)
        sc = k * (0.5 + (y - y0) / max(1.0, y1 - y0))
        w, h = r.uniform(5, 16) * sc, r.uniform(3, 9) * sc
        s.R(x, y, w, h, r.choice(["#2b2824", "#3a3630", "#1d1b18", "#4a4238", "#55504a"]),
            extra='transform="rotate(%s %s %s)"' % (f(r.uniform(0, 180)), f(x), f(y)))


def blood_pool(s, cx, cy, rx, ry, seed, a=0.9):
    r = random.Random(seed)
    n = 18
    d = ""
    for k in range(n):
        t = 2 * math.pi * k / n
        rr = r.uniform(0.7, 1.15)
        d += ("M" if k == 0 else " L") + "%s %s" % (f(cx + math.cos(t) * rx * rr), f(cy + math.sin(t) * ry * rr))
    s.D(d + " Z", fill="#3a0705", a=a)
    s.D(d + " Z", fill="#1c0201", a=a * 0.5, extra='transform="translate(%s %s) scale(0.6) translate(%s %s)"' % (f(cx), f(cy), f(-cx), f(-cy)))
    s.E(cx - rx * 0.25, cy - ry * 0.3, rx * 0.35, ry * 0.18, "#b0403a", 0.14)
    for _ in range(10):
        t = r.uniform(0, 2 * math.pi)
        dd = r.uniform(1.1, 1.6)
        s.C(cx + math.cos(t) * rx * dd, cy + math.sin(t) * ry * dd, r.uniform(1.5, 5), "#3a0705", 0.85)


def drip(s, x, y, L, sw=3, col="#3d0806", a=0.85):
    s.L(x, y, x, y + L, col, sw, a)
    s.C(x, y + L, sw * 0.9, col, a)


def cable(s, pts_, col="#0c0b0a", sw=4, a=1):
    d = "M%s %s" % (f(pts_[0][0]), f(pts_[0][1]))
    for i in range(1, len(pts_) - 1, 2):
        d += " Q%s %s %s %s" % (f(pts_[i][0]), f(pts_[i][1]), f(pts_[i + 1][0]), f(pts_[i + 1][1]))
    s.D(d, stroke=col, sw=sw, a=a)
    return d


def pipe(s, points, r, base="#3f4447", hi="#8a9094", dark="#121415", flange=True):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
    s.D(d, stroke=dark, sw=r * 2 + 4)
    s.D(d, stroke=base, sw=r * 2)
    s.D(d, stroke=hi, sw=max(1.5, r * 0.4), a=0.4, extra='transform="translate(%s %s)"' % (f(-r * 0.1), f(-r * 0.45)))
    if flange:
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            n = int(math.hypot(x2 - x1, y2 - y1) // 240)
            for k in range(1, n + 1):
                t = k / float(n + 1)
                jx, jy = x1 + (x2 - x1) * t, y1 + (y2 - y1) * t
                ang = math.degrees(math.atan2(y2 - y1, x2 - x1))
                s.R(jx - r * 0.3, jy - r * 1.3, r * 0.6, r * 2.6, dark,
                    extra='transform="rotate(%s %s %s)"' % (f(ang), f(jx), f(jy)))
                s.R(jx - r * 0.2, jy - r * 1.2, r * 0.4, r * 2.4, lighten(base, 1.2),
                    extra='transform="rotate(%s %s %s)"' % (f(ang), f(jx), f(jy)))


def wheel_valve(s, x, y, r, col="#5a2a1c"):
    s.C(x, y, r, "none", stroke="#0d0c0b", sw=r * 0.34)
    s.C(x, y, r, "none", stroke=col, sw=r * 0.22)
    for a in (0, 60, 120):
        c, sn = math.cos(math.radians(a)), math.sin(math.radians(a))
        s.L(x - c * r, y - sn * r, x + c * r, y + sn * r, col, r * 0.14)
    s.C(x, y, r * 0.22, "#2b2a28", stroke="#0d0c0b", sw=2)


def grate(s, x, y, w, h, bars=7, col="#3c3e3f", dark="#0b0c0c", rot=0):
    t = ' transform="rotate(%s %s %s)"' % (f(rot), f(x + w / 2), f(y + h / 2)) if rot else ""
    s.add("<g%s>" % t)
    s.R(x - 10, y - 10, w + 20, h + 20, dark, rx=4)
    s.R(x - 6, y - 6, w + 12, h + 12, col, rx=3)
    s.R(x, y, w, h, "#020303")
    for k in range(1, bars):
        xx = x + w * k / bars
        s.R(xx - 5, y, 10, h, dark)
        s.R(xx - 3, y, 6, h, col)
    s.R(x, y + h / 2 - 5, w, 10, dark)
    s.R(x, y + h / 2 - 3, w, 6, col)
    s.add("</g>")


def padlock(s, x, y, k=1.0, open_=False):
    """A heavy padlock; (x, y) is the centre of its body."""
    sh = "M%s %s L%s %s A%s %s 0 0 1 %s %s L%s %s" % (
        f(x - 24 * k), f(y - 20 * k), f(x - 24 * k), f(y - 48 * k), f(24 * k), f(24 * k), f(x + 24 * k), f(y - 48 * k),
        f(x + 24 * k), f(y - 20 * k - (26 * k if open_ else 0)))
    s.D(sh, stroke="#101010", sw=15 * k)
    s.D(sh, stroke="#8d9092", sw=9 * k)
    s.R(x - 40 * k, y - 24 * k, 80 * k, 66 * k, s.lin(x - 40 * k, 0, x + 40 * k, 0,
        [(0, "#4d3a1c"), (0.45, "#a07a3a"), (1, "#3e2e16")]), stroke="#120d06", sw=3 * k, rx=8 * k)
    s.C(x, y + 4 * k, 7 * k, "#0a0806")
    s.R(x - 2.5 * k, y + 6 * k, 5 * k, 16 * k, "#0a0806")
    rust_spots(s, [(x - 38 * k, y - 22 * k), (x + 38 * k, y - 22 * k), (x + 38 * k, y + 40 * k), (x - 38 * k, y + 40 * k)],
               int(x + y), 6, 0.5)


def chain(s, x1, y1, x2, y2, n=10, k=1.0, sag=0.0):
    for i in range(n + 1):
        t = i / float(n)
        x = x1 + (x2 - x1) * t
        y = y1 + (y2 - y1) * t + sag * 4 * t * (1 - t)
        ang = math.degrees(math.atan2(y2 - y1, x2 - x1))
        ry = 6 * k if i % 2 else 3 * k
        s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="#0c0c0c" stroke-width="%s" transform="rotate(%s %s %s)"/>'
              % (f(x), f(y), f(10 * k), f(ry), f(6 * k), f(ang), f(x), f(y)))
        s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="#7b7a74" stroke-width="%s" transform="rotate(%s %s %s)"/>'
              % (f(x), f(y), f(10 * k), f(ry), f(3 * k), f(ang), f(x), f(y)))


def doorway(s, poly, seed, depth_col="#030303", frame="#1a1917"):
    s.P(poly, frame, stroke="#0a0908", sw=8)
    cx = sum(p[0] for p in poly) / 4
    inner = [(cx + (p[0] - cx) * 0.9, p[1] + (10 if i < 2 else 0)) for i, p in enumerate(poly)]
    s.P(inner, depth_col)
    return inner


def hand_stroke(s, d, col, sw, a=0.9):
    s.D(d, stroke=col, sw=sw, a=a)


# ---------------------------------------------------------------- the fallen lift (rm_ch3_1, rm_ch3_2_2, rm_ch3_2)



def lift_box(s, seed, cy=420):
    """The car of the lift; cy lowers the horizon where the view looks down."""
    cam = Cam(800, cy, 800)
    steel = "#4a4e50"
    faces = box_room(s, cam, -1.3, 1.3, -1.25, 1.0, 0.98, 2.6, seed, wall=steel, floor="#2d2c29", ceil="#1b1c1c",
                     back=s.lin(400, 0, 1200, 0, [(0, "#34383a"), (0.5, "#5b6063"), (1, "#303335")]), rust=14)
    # Steel panels and seams on the side walls.
    for X in (-1.3, 1.3):
        for z in (1.3, 1.7, 2.15):
            a, b = cam.p(X, -1.25, z), cam.p(X, 1.0, z)
            s.L(a[0], a[1], b[0], b[1], "#151718", 4, 0.8)
            s.L(a[0] + 3, a[1], b[0] + 3, b[1], "#7d8487", 1.5, 0.25)
        a, b = cam.p(X, 0.15, 1.0), cam.p(X, 0.15, 2.6)
        s.L(a[0], a[1], b[0], b[1], "#0d0e0f", 14, 0.9)  # handrail
        s.L(a[0], a[1] - 4, b[0], b[1] - 1, "#8f979b", 4, 0.55)
    # Chequer plate floor.
    fl = faces["floor"]
    for k in range(-6, 7):
        a, b = cam.p(k * 0.2, 1.0, 2.6), cam.p(k * 0.42, 1.0, 0.98)
        s.L(a[0], a[1], b[0], b[1], "#131211", 2, 0.55)
    for z in (1.1, 1.3, 1.6, 2.0, 2.4):
        a, b = cam.p(-1.3, 1.0, z), cam.p(1.3, 1.0, z)
        s.L(a[0], a[1], b[0], b[1], "#131211", 2, 0.5)
    specks(s, fl, seed + 5, 320, col="#9a9a92", a=0.12, k=3)
    # The buckled ceiling edge and the light of the broken emergency lamp.
    c = faces["ceil"]
    s.D("M%s %s L%s %s L%s %s L%s %s" % (f(c[3][0]), f(c[3][1]), f(620), f(c[3][1] + 18), f(930), f(c[2][1] - 10), f(c[2][0]), f(c[2][1])),
        stroke="#090909", sw=7, a=0.9)
    return cam, faces


def lift_lamp(s, x, y, a=0.5):
    s.R(x - 48, y - 10, 96, 26, "#1a1b1b", stroke="#070707", sw=3, rx=4)
    s.R(x - 40, y - 4, 80, 14, "#d9c6a0", a=0.9)
    for k in range(1, 5):
        s.L(x - 40 + k * 16, y - 4, x - 40 + k * 16, y + 10, "#2a2a28", 2)
    s.glow(x, y + 60, 700, 420, "#ffd9a8", a * 0.35)
    s.glow(x, y + 10, 120, 50, "#fff0d0", a)


def legs(s, seed, rebar=False, bound=False):
    """The player's legs stretched out on the floor of the car; the left thigh is pierced."""
    # Shadows under the legs.
    s.E(740, 760, 190, 90, "#000", 0.5, rot=-70)
    s.E(1030, 770, 170, 90, "#000", 0.45, rot=62)
    for d, col in (("M560 900 C600 810 660 720 700 640 L790 620 C800 700 820 800 830 900 Z", "#1f2328"),
                   ("M930 900 C950 800 960 720 930 640 L1015 626 C1060 700 1120 800 1180 900 Z", "#1c2025")):
        s.D(d, fill=col, stroke="#07080a", sw=5)
    # Creases in the trousers.
    for d in ("M640 860 C670 780 700 720 730 660", "M770 880 C770 800 770 720 760 650", "M990 880 C990 800 975 720 960 650",
              "M1100 870 C1060 800 1030 720 1000 660"):
        s.D(d, stroke="#3a424a", sw=5, a=0.35)
    # Boots at the far end.
    s.D("M690 650 C680 600 700 575 745 572 C790 572 805 600 795 640 Z", fill="#121212", stroke="#050505", sw=4)
    s.D("M925 648 C915 598 940 572 980 574 C1020 578 1030 610 1018 640 Z", fill="#121212", stroke="#050505", sw=4)
    s.D("M700 600 C720 590 770 590 790 602", stroke="#3a3a38", sw=3, a=0.6)
    s.D("M935 600 C955 590 1000 592 1016 606", stroke="#3a3a38", sw=3, a=0.6)
    # The wound on the left thigh, soaking the cloth.
    s.E(752, 712, 58, 80, "#3b0806", 0.95, rot=-8)
    s.E(750, 705, 38, 52, "#5a0c08", 0.9, rot=-8)
    s.E(752, 700, 15, 12, "#120101")
    s.E(746, 695, 6, 4, "#c04a40", 0.5)
    for x, L in ((716, 120), (738, 170), (770, 150), (792, 100)):
        drip(s, x, 745, L, 5, "#380705", 0.85)
    if bound:
        for dy in (-34, -12, 10):
            s.D("M688 %s C730 %s 780 %s 808 %s" % (f(712 + dy), f(697 + dy), f(700 + dy), f(720 + dy)), stroke="#0a0a0a", sw=9)
            s.D("M688 %s C730 %s 780 %s 808 %s" % (f(712 + dy), f(697 + dy), f(700 + dy), f(720 + dy)), stroke="#b87333", sw=4)
    if rebar:
        # A rusted, ribbed bar driven through the thigh.
        s.L(700, 800, 845, 510, "#0b0806", 24)
        s.L(700, 800, 845, 510, "#5b3a22", 16)
        s.L(696, 796, 841, 506, "#9a6a40", 4, 0.6)
        for k in range(14):
            t = k / 13.0
            x, y = 700 + 145 * t, 800 - 290 * t
            s.L(x - 9, y - 3, x + 9, y + 3, "#2a1a0e", 3)
        s.E(752, 700, 22, 16, "#4a0907", 0.9)


def lift_legs_scene(s, seed, rebar=False):
    cam, faces = lift_box(s, seed, 240)
    back = faces["back"]
    # Back wall: a mirror cracked by the fall, the inspection plate, scratches.
    s.R(560, 130, 480, 240, s.lin(560, 130, 1040, 370, [(0, "#262a2c"), (0.5, "#4a5256"), (1, "#1c1f20")]), stroke="#0c0d0d", sw=6)
    for d in ("M820 250 L700 140", "M820 250 L980 150", "M820 250 L1030 330", "M820 250 L640 360", "M820 250 L860 370",
              "M820 250 L580 230", "M760 195 L720 230", "M900 200 L930 240"):
        s.D(d, stroke="#a8b2b6", sw=2, a=0.35)
    s.C(820, 250, 9, "#0b0c0c")
    s.R(740, 420, 120, 60, "#2c2f30", stroke="#111", sw=3)
    s.R(752, 432, 96, 10, "#6c7072", a=0.6)
    s.R(752, 452, 70, 8, "#6c7072", a=0.4)
    for x, y in ((744, 424), (852, 424), (744, 472), (852, 472)):
        s.C(x, y, 3, "#8a8e90")
    # Blood on the floor, smeared where the player dragged himself.
    blood_pool(s, 760, 865, 150, 40, seed + 1)
    s.D("M560 840 C620 820 680 826 720 846", stroke="#330605", sw=18, a=0.5)
    legs(s, seed + 2, rebar=rebar)
    mark("wound on the left thigh (`obj_room3_INSTtrigger2`; bound-wound overlay `obj_room3_renderVisibleOnly1` centred at 750, 705)", 685, 630, 135, 150)
    mark("rebar through the thigh (`obj_item38`): the bar runs from (700, 800) to (845, 510), not drawn in this picture", 680, 500, 180, 310)
    mark("blood drops (`obj_bloodfake_create`) fall from the wound at", 755, 745, 1, 1)
    mark("arrow type 1 to the door wall (`rm_ch3_2_2`): right edge of the car", 1400, 260, 200, 420)
    # A chunk of the ceiling fallen in, and glass from the lamp.
    s.P([(1230, 760), (1320, 720), (1390, 770), (1350, 830), (1250, 820)], "#3a3936", stroke="#121110", sw=3)
    s.P([(380, 800), (450, 770), (500, 810), (430, 860)], "#2f2e2b", stroke="#121110", sw=3)
    specks(s, [(300, 700), (1300, 700), (1400, 900), (200, 900)], seed + 3, 140, col="#d8e4e8", a=0.22, k=3)
    lift_lamp(s, 800, 62, 0.55)


def lift_light(s, cx=800, cy=380):
    """The one lamp left in the car: dim, and the corners lost in black."""
    g = s.rad(cx, cy, 1150, [(0, "#000", 0.12), (0.3, "#000", 0.3), (0.65, "#000", 0.62), (1, "#000", 0.92)])
    s.R(0, 0, W, H, g)
    s.glow(800, 120, 700, 420, "#ffd9a8", 0.07)


@room("Room1_3/render_0")
def lift_legs(s):
    lift_legs_scene(s, 301)
    lift_light(s)


def blurred(s, draw, sd, tint=None, tint_a=0.0, dark=0.3, ghost=None):
    body0 = s.body
    s.body = []
    draw(s)
    scene = s.body
    s.body = body0
    # Black behind, and the view a little enlarged, so that the blur does not
    # thin out to transparent at the frame's edges.
    s.R(0, 0, W, H, "#000")
    s.add('<g id="scene" filter="%s">' % s.blur(sd))
    s.add('<g transform="translate(800 450) scale(1.05) translate(-800 -450)">')
    s.body.extend(scene)
    s.add("</g></g>")
    if ghost:
        dx, dy, a = ghost
        s.add('<use href="#scene" xlink:href="#scene" transform="translate(%s %s)" opacity="%s"/>' % (f(dx), f(dy), f(a)))
    if tint:
        s.R(0, 0, W, H, tint, a=tint_a)
    s.R(0, 0, W, H, "#000", a=dark)
    vignette(s, 0.95, 800, 450, 900, 0.2)


@room("Room1_3/blur_render0_0")
def lift_legs_blurred(s):
    blurred(s, lambda t: (lift_legs_scene(t, 301, rebar=True), lift_light(t)), 9, dark=0.3, ghost=(24, 8, 0.35))


@room("Room1_3/blur_render0_1")
def lift_legs_throb(s):
    # The same view as the blurred opening, redder and swimming more: it throbs over it.
    blurred(s, lambda t: (lift_legs_scene(t, 301, rebar=True), lift_light(t)), 14, tint="#8a0a04", tint_a=0.22, dark=0.1,
            ghost=(-30, 12, 0.4))


# The door wall of the car (rm_ch3_2_2). The door leaves fill LIFT_DOOR.
LIFT_DOOR = (590, 118, 420, 610)


def lift_door_scene(s, seed):
    cam, faces = lift_box(s, seed)
    x, y, w, h = LIFT_DOOR
    # Frame, and the two leaves bent by the fall: a dark gap between them.
    s.R(x - 40, y - 34, w + 80, h + 34, "#1b1d1e", stroke="#070808", sw=5)
    s.R(x - 24, y - 20, w + 48, h + 20, s.lin(x, 0, x + w, 0, [(0, "#3a3e40"), (1, "#222526")]))
    left = [(x, y), (x + w / 2 - 3, y), (x + w / 2 + 6, y + h * 0.45), (x + w / 2 - 4, y + h), (x, y + h)]
    right = [(x + w / 2 + 3, y), (x + w, y), (x + w, y + h), (x + w / 2 + 4, y + h), (x + w / 2 + 14, y + h * 0.45)]
    s.P([(x + w / 2 - 3, y), (x + w / 2 + 3, y), (x + w / 2 + 14, y + h * 0.45), (x + w / 2 + 4, y + h), (x + w / 2 - 4, y + h),
         (x + w / 2 + 6, y + h * 0.45)], "#000")
    s.P(left, s.lin(x, 0, x + w / 2, 0, [(0, "#2f3335"), (0.7, "#6a7175"), (1, "#474c4f")]), stroke="#0b0c0c", sw=3)
    s.P(right, s.lin(x + w / 2, 0, x + w, 0, [(0, "#4d5356"), (0.3, "#60676a"), (1, "#2a2d2f")]), stroke="#0b0c0c", sw=3)
    # Dents and scrapes.
    s.E(x + w * 0.3, y + h * 0.4, 60, 90, "#0d0e0f", 0.35, rot=10)
    s.E(x + w * 0.72, y + h * 0.62, 50, 70, "#0d0e0f", 0.3, rot=-14)
    for k in range(6):
        yy = y + h * (0.2 + k * 0.11)
        s.L(x + w * 0.55, yy, x + w * 0.85, yy - 20, "#9aa2a6", 1.5, 0.3)
    rust_spots(s, left, seed + 7, 14, 0.4)
    rust_spots(s, right, seed + 8, 14, 0.4)
    streaks(s, left, seed + 9, 10)
    streaks(s, right, seed + 10, 10)
    # A bloody hand that tried the gap.
    hand_print(s, x + w / 2 - 30, y + h * 0.5, 1.1, -8)
    hand_print(s, x + w / 2 + 40, y + h * 0.36, 0.95, 12, drag=70)
    # Sill.
    s.R(x - 30, y + h - 6, w + 60, 16, "#6a6e70", stroke="#101111", sw=3)
    s.L(x - 30, y + h + 1, x + w + 30, y + h + 1, "#202223", 2)
    # The control panel beside the door: cracked buttons, one still lit.
    px, py = 1085, 300
    s.R(px, py, 92, 250, "#222526", stroke="#090a0a", sw=4, rx=6)
    s.R(px + 8, py + 8, 76, 234, s.lin(px, 0, px + 92, 0, [(0, "#3d4244"), (1, "#6a7174")]), rx=4)
    for k in range(6):
        cy = py + 40 + k * 34
        lit = k == 4
        s.C(px + 46, cy, 12, "#101212")
        s.C(px + 46, cy, 9, "#d2b060" if lit else "#8a8f90")
        if lit:
            s.glow(px + 46, cy, 46, 46, "#ffcc66", 0.5)
    s.D("M%s %s L%s %s L%s %s" % (f(px + 20), f(py + 60), f(px + 60), f(py + 110), f(px + 40), f(py + 160)), stroke="#0b0c0c", sw=2)
    s.R(px + 30, py + 212, 32, 14, "#a02018")
    s.R(px + 24, py + 16, 44, 12, "#0e1512", stroke="#303836", sw=1.5)
    # Blood smear on the floor towards the door.
    s.D("M700 900 C740 840 790 790 800 735", stroke="#330605", sw=34, a=0.55)
    s.D("M740 900 C770 850 800 800 808 740", stroke="#1c0201", sw=10, a=0.5)
    blood_pool(s, 360, 840, 70, 18, seed + 11, a=0.7)
    # The torn ceiling hatch peeking in at the top left: the way to the cables.
    s.P([(140, 0), (430, 0), (390, 40), (170, 52)], "#050505")
    cable(s, [(250, 0), (240, 60), (262, 120)], "#0b0b0b", 7)
    cable(s, [(320, 0), (330, 50), (318, 96)], "#0b0b0b", 5)
    s.L(318, 96, 322, 108, "#c88a4a", 3)
    debris(s, faces["floor"], seed + 12, 24)
    lift_lamp(s, 800, 62, 0.45)
    mark("lift door leaves (`obj_room3_INSTtrigger3`, and the door animation `obj_room3_renderAnimation1` drawn over exactly this box; the leaves meet at x 800)", x, y, w, h)
    mark("control panel, buttons (`obj_room3_PRESStrigger1`: better to go on foot)", px, py, 92, 250)
    mark("arrow type 7 back to the legs (`rm_ch3_1`): bottom, on the blood smear", 560, 790, 420, 110)
    mark("arrow type 0 to the cables (`rm_ch3_2`): the torn ceiling hatch, top left", 130, 0, 320, 140)
    mark("second arrow (type -1, does nothing): the blood pool bottom left", 280, 800, 170, 80)


def hand_print(s, x, y, k, ang, drag=0):
    s.add('<g transform="rotate(%s %s %s)">' % (f(ang), f(x), f(y)))
    s.E(x, y, 16 * k, 19 * k, "#3a0806", 0.85)
    for dx, L in ((-11, 22), (-4, 29), (3, 28), (10, 22)):
        s.L(x + dx * k, y - 10 * k, x + dx * 1.25 * k, y - (10 + L) * k, "#3a0806", 6.5 * k, 0.85)
    s.L(x - 13 * k, y + 2 * k, x - 26 * k, y - 10 * k, "#3a0806", 6.5 * k, 0.85)
    if drag:
        for dx in (-11, -4, 3, 10):
            s.L(x + dx * k, y, x + dx * k, y + drag, "#3a0806", 5 * k, 0.45)
    s.add("</g>")


@room("Room1_3/render_5")
def lift_door(s):
    lift_door_scene(s, 351)
    lift_light(s)


def lift_cables_scene(s, seed):
    """Looking up into the corner of the car: the ceiling torn open, the hoist cables
    hanging in, and the live feed cable sparking at (820, 250)."""
    # Ceiling seen from below, steep.
    ceil = [(0, 0), (W, 0), (W, 260), (1180, 380), (420, 380), (0, 250)]
    surface(s, ceil, s.lin(0, 0, 0, 380, [(0, "#101112"), (1, "#2c2f31")]), seed, 20, 0, 80, 10)
    # Two walls meeting in the corner below.
    lw = [(0, 250), (420, 380), (420, 900), (0, 900)]
    rw = [(420, 380), (1180, 380), (1180, 900), (420, 900)]
    sw_ = [(1180, 380), (W, 260), (W, 900), (1180, 900)]
    surface(s, lw, s.lin(0, 0, 420, 0, [(0, "#1c1e1f"), (1, "#3a3e40")]), seed + 1, 26, 16, 120, 10)
    surface(s, rw, s.lin(420, 0, 1180, 0, [(0, "#3a3e40"), (0.5, "#565c5f"), (1, "#303436")]), seed + 2, 30, 22, 160, 14)
    surface(s, sw_, s.lin(1180, 0, W, 0, [(0, "#303436"), (1, "#161819")]), seed + 3, 26, 16, 120, 10)
    for x in (620, 820, 1000):
        s.L(x, 380, x, 900, "#141617", 4, 0.8)
    s.L(420, 380, 420, 900, "#0a0b0b", 6, 0.9)
    s.L(1180, 380, 1180, 900, "#0a0b0b", 6, 0.9)
    s.L(0, 560, 420, 600, "#0d0e0f", 14, 0.9)
    s.L(420, 600, 1180, 600, "#0d0e0f", 14, 0.9)
    s.L(420, 596, 1180, 596, "#8f979b", 4, 0.5)
    # Floor strip at the bottom, strewn with debris.
    fl = [(0, 800), (W, 800), (W, 900), (0, 900)]
    surface(s, fl, s.lin(0, 800, 0, 900, [(0, "#1d1c1a"), (1, "#2e2c28")]), seed + 4, 14, 0, 140)
    debris(s, fl, seed + 5, 30)
    # The hole in the ceiling, torn steel petals round it.
    hole = [(600, 60), (760, 28), (1010, 70), (1060, 170), (950, 240), (700, 232), (590, 160)]
    s.P(hole, "#000")
    for (x1, y1), (x2, y2) in zip(hole, hole[1:] + hole[:1]):
        mx, my = (x1 + x2) / 2, (y1 + y2) / 2
        s.P([(x1, y1), (x2, y2), (mx + (mx - 820) * 0.18, my + (my - 140) * 0.3)], "#4a4f52", stroke="#0b0c0c", sw=3)
    # Far up the shaft, a faint grey of the rails.
    s.L(700, 40, 720, 230, "#23282b", 10)
    s.L(960, 60, 935, 232, "#23282b", 10)
    # Hoist cables hanging in, frayed.
    for pts_, sw in (([(700, 120), (660, 300), (560, 470)], 16), ([(760, 110), (740, 330), (700, 520)], 14),
                     ([(950, 120), (1000, 320), (1090, 480)], 15)):
        d = cable(s, pts_, "#0a0a0a", sw + 6)
        cable(s, pts_, "#4e4a44", sw)
        s.D(d, stroke="#8a8478", sw=2, a=0.5, extra='stroke-dasharray="6 7"')
        ex, ey = pts_[-1]
        for k in range(7):
            a = math.radians(40 + k * 16)
            s.L(ex, ey, ex + math.cos(a) * 28 + k, ey + math.sin(a) * 34, "#6b655b", 2)
    # The power cable: bare copper ends, scorched round them.
    cable(s, [(860, 140), (880, 200), (838, 238)], "#070707", 12)
    cable(s, [(860, 140), (880, 200), (838, 238)], "#1e1e1e", 8)
    cable(s, [(800, 150), (770, 210), (806, 246)], "#070707", 12)
    cable(s, [(800, 150), (770, 210), (806, 246)], "#262020", 8)
    s.glow(822, 250, 120, 90, "#0a0806", 0.7)
    for x0, y0, sgn in ((838, 238, 1), (806, 246, -1)):
        for k in range(6):
            a = math.radians(70 + sgn * (k * 11 - 30))
            s.L(x0, y0, x0 + math.cos(a) * 22, y0 + math.sin(a) * 22, "#d98a3e", 2)
    # Sparks' light on the surroundings.
    s.glow(822, 250, 420, 300, "#9fc8ff", 0.22)
    s.glow(822, 250, 70, 60, "#e8f4ff", 0.8)
    for a_, L in ((10, 60), (60, 40), (120, 70), (170, 45), (220, 50), (300, 65), (340, 38)):
        a = math.radians(a_)
        s.L(822, 250, 822 + math.cos(a) * L, 250 + math.sin(a) * L, "#ffffff", 2.5, 0.8)
    # Scorch marks on the wall under the sparks.
    s.E(830, 420, 90, 60, "#050505", 0.5)
    # A length of wire knocked loose, on the floor (the binding wire can lie here).
    s.D("M480 860 C520 820 600 850 640 830 C680 812 700 846 740 840", stroke="#080808", sw=7)
    s.D("M480 860 C520 820 600 850 640 830 C680 812 700 846 740 840", stroke="#a26a34", sw=3)
    blood_pool(s, 1280, 880, 120, 26, seed + 6, a=0.8)
    hand_print(s, 1300, 520, 1.0, -20, drag=90)
    mark("live wire, the bare copper ends sparking (`obj_room3_INSTtrigger1`; spark emitter `obj_electrofake_create2` at 822, 250)", 750, 130, 150, 150)
    mark("broken wire lying on the floor (`obj_item39`)", 470, 800, 280, 70)
    mark("arrow type 1 to the door wall (`rm_ch3_2_2`): right edge", 1420, 330, 180, 380)
    mark("arrow type 7 down to the legs (`rm_ch3_1`): left edge", 0, 330, 180, 380)


@room("Room1_3/render_6")
def lift_cables(s):
    lift_cables_scene(s, 361)
    lift_light(s, 820, 300)
    s.glow(822, 250, 300, 220, "#cfe0ff", 0.12)


# ---------------------------------------------------------------- beyond the door (rm_ch3_7)

def corridor_scene(s, seed):
    cam = Cam(800, 400, 800)
    faces = box_room(s, cam, -1.1, 1.1, -1.3, 1.5, 1.0, 7.0, seed, wall="#4d4b45", floor="#2b2924", ceil="#1a1917",
                     back="#26251f", rust=0)
    # Old paint on the lower walls.
    for X in (-1.1, 1.1):
        q = quad(cam, (X, 0.45, 1.0), (X, 0.45, 7.0), (X, 1.5, 7.0), (X, 1.5, 1.0))
        s.P(q, "#2a3832", a=0.55)
        s.L(q[0][0], q[0][1], q[1][0], q[1][1], "#161713", 4, 0.7)
    # The far doorway into the junction (rm_ch3_3).
    dw = quad(cam, (-0.55, -0.7, 7.0), (0.55, -0.7, 7.0), (0.55, 1.5, 7.0), (-0.55, 1.5, 7.0))
    doorway(s, dw, seed + 1)
    # Pipes along the right wall, cable trays along the left.
    for Y, r in ((-1.1, 0.09), (-0.88, 0.06)):
        a, b = cam.p(1.0, Y, 1.02), cam.p(1.0, Y, 7.0)
        rr = 800 * r
        s.P([(a[0], a[1] - rr), (b[0], b[1] - rr / 7), (b[0], b[1] + rr / 7), (a[0], a[1] + rr)],
            s.lin(0, a[1] - rr, 0, a[1] + rr, [(0, "#6b6e6c"), (0.45, "#3d403f"), (1, "#151716")]))
        for z in (1.6, 2.5, 3.6, 5.0):
            c = cam.p(1.0, Y, z)
            s.R(c[0] - 800 * r / z * 0.3, c[1] - 800 * r / z * 1.2, 800 * r / z * 0.6, 800 * r / z * 2.4, "#161717")
    for k in range(3):
        pts_ = [cam.p(-1.05, -1.2 + k * 0.08 + 0.1 * math.sin(z * 2.1 + k) ** 2, z) for z in [1.05 + 0.4 * i for i in range(15)]]
        s.D("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts_), stroke="#0a0a09", sw=4 - k)
    # A trolley pushed against the left wall, a fallen ceiling panel, puddles.
    t0 = cam.p(-0.95, 0.8, 2.4)
    t1 = cam.p(-0.45, 1.5, 2.4)
    s.R(t0[0], t0[1], t1[0] - t0[0], 16, "#2f2f2c", stroke="#0d0d0c", sw=3)
    s.R(t0[0], t0[1] + 70, t1[0] - t0[0], 12, "#2a2a27", stroke="#0d0d0c", sw=3)
    for xx in (t0[0] + 6, t1[0] - 12):
        s.R(xx, t0[1], 6, t1[1] - t0[1] - 12, "#1a1a18")
        s.C(xx + 3, t1[1] - 6, 8, "#0d0d0d")
    s.R(t0[0] + 20, t0[1] - 40, 70, 40, "#3c3226", stroke="#120e0a", sw=2)
    p0 = [cam.p(0.1, 1.5, 2.0), cam.p(0.9, 1.5, 2.2), cam.p(0.95, 1.3, 2.6), cam.p(0.2, 1.42, 2.5)]
    s.P(p0, "#3a3934", stroke="#141311", sw=3)
    puddle(s, 700, 760, 160, 26)
    puddle(s, 900, 620, 80, 12)
    debris(s, faces["floor"], seed + 2, 36)
    # Numbers scratched into the right wall, and blood by the far door.
    for k in range(5):
        a, b = cam.p(1.1, -0.2, 2.8 + k * 0.12), cam.p(1.1, 0.05, 2.8 + k * 0.12)
        s.L(a[0], a[1], b[0], b[1], "#151411", 3, 0.7)
    hand_print(s, dw[1][0] + 30, dw[1][1] + 120, 0.6, 10, drag=40)
    # The bent lift door behind the player, seen at the very edge of the frame.
    s.P([(0, 0), (90, 0), (120, 900), (0, 900)], "#1a1c1d", stroke="#090909", sw=4)
    s.P([(90, 0), (120, 900), (150, 900), (112, 0)], "#050505")
    mark_poly("far doorway: arrow type 8 to the junction (`rm_ch3_3`)", dw)
    mark("the prised lift door at the left edge: arrow type 9 back to the lift (`rm_ch3_2_2`)", 0, 150, 160, 650)
    mark("trolley by the left wall (a pick-up may lie on it)", t0[0], t0[1] - 40, t1[0] - t0[0], t1[1] - t0[1] + 40)
    return cam, faces, dw


@room("Room1_3/render_14")
def corridor_dark(s):
    cam, faces, dw = corridor_scene(s, 371)
    dark_pass(s, rims=[("M%s %s L%s %s L%s %s L%s %s" % (f(dw[3][0]), f(dw[3][1]), f(dw[0][0]), f(dw[0][1]), f(dw[1][0]), f(dw[1][1]),
                                                         f(dw[2][0]), f(dw[2][1])), 3),
                       ("M120 900 L90 0", 3)],
              glints=[(150, 450, 260, 500, 0.08), (700, 760, 200, 40, 0.12)])
    vignette(s, 0.75, 800, 430, 950, 0.25)


@room("Room1_3/render_15")
def corridor_lit(s):
    corridor_scene(s, 371)
    torch_light(s, 330, 760)
    vignette(s, 0.6, 800, 450, 1050, 0.45)


# ---------------------------------------------------------------- the junction (rm_ch3_3)

HUB = {
    "store": (-2.0, -0.9, 3.2, 4.2),     # left wall door to rm_ch3_4: X, top Y, Z from, Z to
    "lift": None,
}


def hub_scene(s, seed):
    cam = Cam(800, 380, 800)
    X0, X1, Y0, Y1, Zb = -2.0, 2.0, -1.4, 1.3, 5.0
    faces = box_room(s, cam, X0, X1, Y0, Y1, 1.0, Zb, seed, wall="#4a4943", floor="#2a2823", ceil="#171614",
                     back=s.lin(0, 0, 0, 600, [(0, "#3a3934"), (1, "#47453e")]), rust=8)
    # Back wall: two doorways. Left to the store room (rm_ch3_4), right to the pump room (rm_ch3_6).
    store = quad(cam, (-1.6, -0.6, Zb), (-0.75, -0.6, Zb), (-0.75, Y1, Zb), (-1.6, Y1, Zb))
    pump = quad(cam, (0.85, -0.7, Zb), (1.75, -0.7, Zb), (1.75, Y1, Zb), (0.85, Y1, Zb))
    doorway(s, store, seed + 1)
    # The pump room keeps a heavy door, standing ajar.
    s.P(pump, "#1a1917", stroke="#0a0908", sw=8)
    pin = [(pump[0][0] + 8, pump[0][1] + 8), (pump[1][0] - 8, pump[1][1] + 8), (pump[2][0] - 8, pump[2][1]), (pump[3][0] + 8, pump[3][1])]
    s.P(pin, "#030303")
    leaf = [pin[1], (pin[1][0] + 60, pin[1][1] - 14), (pin[2][0] + 60, pin[2][1] + 20), pin[2]]
    s.P(leaf, s.lin(pin[1][0], 0, pin[1][0] + 60, 0, [(0, "#2b2f31"), (1, "#4a5053")]), stroke="#0b0c0c", sw=3)
    wheel_valve(s, pin[1][0] + 32, (pin[1][1] + pin[2][1]) / 2, 18, "#4d3a26")
    # Stencil over the pump door.
    s.R(pump[0][0] + 20, pump[0][1] - 50, pump[1][0] - pump[0][0] - 40, 30, "#2c2a20", stroke="#15140f", sw=2)
    for k in range(6):
        s.R(pump[0][0] + 34 + k * 22, pump[0][1] - 44, 12, 18, "#9a8a5a", a=0.55)
    # Centre: steps down to the sewage level (rm_ch3_5), with a railing.
    st = [cam.p(-0.55, Y1, 3.4), cam.p(0.55, Y1, 3.4), cam.p(0.55, Y1, 4.6), cam.p(-0.55, Y1, 4.6)]
    s.P(st, "#050505")
    for k in range(5):
        z = 3.5 + k * 0.22
        a, b = cam.p(-0.52, Y1 + 0.12 * (k + 1), z), cam.p(0.52, Y1 + 0.12 * (k + 1), z)
        if b[1] < st[0][1]:
            s.L(a[0], a[1], b[0], b[1], "#2e2c28", 6, 0.8)
    for X in (-0.6, 0.6):
        p1, p2, p3 = cam.p(X, Y1 - 0.55, 3.4), cam.p(X, Y1 - 0.55, 4.6), cam.p(X, Y1, 3.4)
        s.L(p1[0], p1[1], p2[0], p2[1], "#6d5a30", 6)
        s.L(p1[0], p1[1], p3[0], p3[1], "#5b4a28", 5)
        q = cam.p(X, Y1, 4.6)
        s.L(p2[0], p2[1], q[0], q[1], "#5b4a28", 4)
    s.glow((st[0][0] + st[1][0]) / 2, st[2][1] + 10, 120, 30, "#000", 0.6)
    # Left wall: the landing door of the lift shaft, prised open (back to rm_ch3_2_2).
    ld = quad(cam, (X0, -0.85, 2.5), (X0, -0.85, 3.5), (X0, Y1, 3.5), (X0, Y1, 2.5))
    s.P(ld, "#141515", stroke="#060606", sw=6)
    gap = [(ld[0][0] + 22, ld[0][1] + 12), (ld[1][0] - 16, ld[1][1] + 5), (ld[2][0] - 16, ld[2][1] - 5), (ld[3][0] + 26, ld[3][1] - 16)]
    s.P(gap, "#020202")
    s.P([ld[0], gap[0], gap[3], ld[3]], "#3b4042")
    s.P([gap[1], ld[1], ld[2], gap[2]], "#33383a")
    s.D("M%s %s L%s %s" % (f(gap[0][0] + 14), f(gap[0][1] + 40), f(gap[1][0] - 10), f(gap[1][1] + 80)), stroke="#2b2f31", sw=8)
    # Right wall: pipes down into the floor, a fuse box, a hose reel.
    for X, r in ((1.95, 0.07), (1.9, 0.05)):
        a, b = cam.p(X, Y0, 2.8), cam.p(X, Y1, 2.8)
        s.L(a[0], a[1], b[0], b[1], "#121313", 800 * r / 2.8 * 2 + 4)
        s.L(a[0], a[1], b[0], b[1], "#40464a", 800 * r / 2.8 * 2)
    fb = quad(cam, (X1, -0.5, 3.4), (X1, -0.5, 3.0), (X1, 0.1, 3.0), (X1, 0.1, 3.4))
    s.P(fb, "#2f3234", stroke="#0a0b0b", sw=3)
    s.P([(fb[0][0] + 8, fb[0][1] + 10), (fb[1][0] - 6, fb[1][1] + 8), (fb[2][0] - 6, fb[2][1] - 8), (fb[3][0] + 8, fb[3][1] - 10)], "#3c4143")
    # Clutter: a toppled chair, crates by the store door, water on the floor.
    for z, X in ((4.3, -1.85), (4.0, -1.4)):
        a = cam.p(X, Y1 - 0.45, z)
        b = cam.p(X + 0.4, Y1, z)
        s.R(a[0], a[1], b[0] - a[0], b[1] - a[1], "#4a3826", stroke="#140e08", sw=3)
        s.L(a[0], a[1] + (b[1] - a[1]) / 2, b[0], a[1] + (b[1] - a[1]) / 2, "#21170d", 2)
    ch = cam.p(0.95, Y1, 2.2)
    s.D("M%s %s l80 -20 l10 40 l-80 20 z" % (f(ch[0]), f(ch[1] - 40)), fill="#2b2b28", stroke="#0d0d0c", sw=3)
    s.L(ch[0] + 10, ch[1] - 20, ch[0] - 20, ch[1] + 20, "#1a1a18", 6)
    s.L(ch[0] + 80, ch[1] - 40, ch[0] + 120, ch[1] - 90, "#1a1a18", 6)
    puddle(s, 560, 780, 190, 30)
    puddle(s, 1130, 700, 110, 16)
    debris(s, faces["floor"], seed + 2, 40)
    # Drag marks of blood from the lift door towards the steps.
    s.D("M%s %s C420 760 600 700 760 650" % (f(ld[3][0] + 40), f(ld[3][1] - 10)), stroke="#2c0504", sw=16, a=0.45)
    # The hanging bulb, dead.
    top = cam.p(0, Y0, 3.0)
    bl = cam.p(0, -0.8, 3.0)
    s.L(top[0], top[1], bl[0], bl[1], "#0b0a0a", 3)
    s.E(bl[0], bl[1] + 8, 11, 14, "#3a3a36")
    mark_poly("doorway left in the back wall: arrow type 4 to the store room (`rm_ch3_4`)", store)
    mark_poly("steel door ajar right in the back wall: arrow type 3 to the pump room (`rm_ch3_6`)", pump + [leaf[1], leaf[2]])
    mark_poly("steps down between the rails: arrow type 5 to the sewage entrance (`rm_ch3_5`)", st, pad=20)
    mark_poly("prised landing door of the lift shaft, left wall: arrow type 9 to the lift (`rm_ch3_2_2`)", ld)
    mark("bottom centre: arrow type 6 back to the corridor (`rm_ch3_7`)", 600, 790, 400, 110)
    return cam, faces, store, pump, st, ld


@room("Room1_3/render_9")
def hub_dark(s):
    cam, faces, store, pump, st, ld = hub_scene(s, 391)
    def outline(q):
        return "M%s %s L%s %s L%s %s L%s %s" % (f(q[3][0]), f(q[3][1]), f(q[0][0]), f(q[0][1]), f(q[1][0]), f(q[1][1]), f(q[2][0]), f(q[2][1]))
    dark_pass(s, rims=[(outline(store), 3), (outline(pump), 3), (outline(ld), 3),
                       ("M%s %s L%s %s" % (f(st[3][0]), f(st[3][1]), f(st[2][0]), f(st[2][1])), 3)],
              glints=[(560, 780, 220, 40, 0.1), (250, 520, 170, 380, 0.1)])
    vignette(s, 0.75, 800, 430, 950, 0.25)


@room("Room1_3/render_11")
def hub_lit(s):
    hub_scene(s, 391)
    torch_light(s, 420, 780)
    vignette(s, 0.6, 800, 450, 1050, 0.45)


# ---------------------------------------------------------------- the store room (rm_ch3_4)

def store_scene(s, seed):
    cam = Cam(800, 390, 800)
    X0, X1, Y0, Y1, Zb = -1.9, 1.9, -1.3, 1.3, 3.6
    faces = box_room(s, cam, X0, X1, Y0, Y1, 1.0, Zb, seed, wall="#47463f", floor="#2a2722", ceil="#161513",
                     back="#3b3a34", rust=6)
    # Steel shelving along the back wall, three boards.
    sx0, sx1 = cam.p(-1.7, 0, Zb - 0.05)[0], cam.p(0.4, 0, Zb - 0.05)[0]
    for Y in (-0.8, -0.15, 0.5, 1.15):
        a = cam.p(-1.7, Y, Zb - 0.4)
        b = cam.p(0.4, Y, Zb - 0.4)
        c = cam.p(0.4, Y, Zb - 0.05)
        d = cam.p(-1.7, Y, Zb - 0.05)
        s.P([d, c, b, a], "#565a58", stroke="#121313", sw=3)
        s.R(a[0], a[1], b[0] - a[0], 8, "#2d302f")
    for X in (-1.7, -0.65, 0.4):
        a, b = cam.p(X, -1.0, Zb - 0.4), cam.p(X, Y1, Zb - 0.4)
        s.L(a[0], a[1], b[0], b[1], "#161717", 10)
        s.L(a[0], a[1], b[0], b[1], "#4f5352", 5)
    # Things on the shelves: jars, tins, a box, folded cloth.
    r = random.Random(seed)
    for Y in (-0.8, -0.15, 0.5):
        x = cam.p(-1.62, Y, Zb - 0.25)[0]
        y = cam.p(0, Y, Zb - 0.25)[1]
        while x < cam.p(0.3, Y, Zb - 0.25)[0] - 40:
            kind = r.random()
            if kind < 0.35:
                w_, h_ = r.uniform(28, 40), r.uniform(40, 60)
                s.R(x, y - h_, w_, h_, s.lin(x, 0, x + w_, 0, [(0, "#3a3c3c"), (0.5, "#8a8d8a"), (1, "#2e3030")]), stroke="#121212", sw=2)
            elif kind < 0.6:
                w_, h_ = r.uniform(24, 34), r.uniform(44, 64)
                s.R(x, y - h_, w_, h_, "#2b3a30", a=0.9, stroke="#0c100d", sw=2, rx=6)
                s.R(x + 5, y - h_ * 0.6, w_ - 10, h_ * 0.3, "#8a7a50", a=0.5)
            elif kind < 0.8:
                w_, h_ = r.uniform(60, 110), r.uniform(40, 70)
                s.R(x, y - h_, w_, h_, "#5a4530", stroke="#1a120a", sw=2)
                s.L(x, y - h_ * 0.5, x + w_, y - h_ * 0.5, "#2a1e12", 2)
            else:
                w_ = r.uniform(20, 50)
            x += w_ + r.uniform(8, 30)
    # A workbench on the right wall with a vice and an empty space (a pick-up may lie there).
    wb = [cam.p(X1 - 0.8, 0.35, 1.5), cam.p(X1 - 0.8, 0.35, 3.0), cam.p(X1, 0.35, 3.0), cam.p(X1, 0.35, 1.5)]
    s.P(wb, "#4a3a2a", stroke="#140e08", sw=3)
    for z in (1.6, 2.9):
        a, b = cam.p(X1 - 0.75, 0.4, z), cam.p(X1 - 0.75, Y1, z)
        s.L(a[0], a[1], b[0], b[1], "#1a130c", 12)
    vc = cam.p(X1 - 0.4, 0.35, 2.7)
    s.R(vc[0] - 30, vc[1] - 36, 60, 36, "#34414b", stroke="#0e1114", sw=3, rx=4)
    s.E(1140, wb[0][1] + 40, 80, 14, "#120f0b", 0.5)
    # Crates and a drum in the left corner, sacks, a mop.
    for z, X, hh in ((2.2, -1.85, 0.55), (2.5, -1.85, 0.45), (2.35, -1.35, 0.4)):
        a = cam.p(X, Y1 - hh, z)
        b = cam.p(X + 0.5, Y1, z)
        s.R(a[0], a[1], b[0] - a[0], b[1] - a[1], "#4e3b27", stroke="#150f08", sw=3)
        s.L(a[0], a[1], b[0], b[1], "#2a1e12", 3)
        s.L(b[0], a[1], a[0], b[1], "#2a1e12", 3)
    dr = cam.p(-0.5, Y1, 2.7)
    s.R(dr[0] - 50, dr[1] - 130, 100, 130, s.lin(dr[0] - 50, 0, dr[0] + 50, 0, [(0, "#2b3a3e"), (0.5, "#4e676c"), (1, "#223033")]),
        stroke="#0b0f10", sw=3, rx=8)
    for dy in (-100, -40):
        s.L(dr[0] - 50, dr[1] + dy, dr[0] + 50, dr[1] + dy, "#132023", 4)
    rust_spots(s, [(dr[0] - 50, dr[1] - 130), (dr[0] + 50, dr[1] - 130), (dr[0] + 50, dr[1]), (dr[0] - 50, dr[1])], seed + 5, 10)
    s.L(1360, 880, 1470, 420, "#5a4632", 9)
    s.D("M1320 890 C1340 850 1400 840 1420 880 Z", fill="#6a6250")
    # Floor: puddles, spilt rubbish, cockroach-dark corners.
    puddle(s, 760, 800, 180, 24)
    debris(s, faces["floor"], seed + 6, 44)
    for i, Y in enumerate((-0.8, -0.15, 0.5, 1.15)):
        a = cam.p(-1.7, Y, Zb - 0.4)
        b = cam.p(0.4, Y, Zb - 0.4)
        mark("shelf board %d (things stand on it; a pick-up may stand on its front edge at y %d)" % (i + 1, int(a[1])),
             a[0], a[1] - 70, b[0] - a[0], 80)
    mark_poly("workbench top on the right wall, clear in its front half (a pick-up may lie here)", wb)
    mark("blue drum on the floor", dr[0] - 50, dr[1] - 130, 100, 130)
    mark("bottom centre: arrow type 0 (no set-up code, leads to room 15)", 600, 790, 400, 110)
    return cam, faces, (sx0, sx1)


@room("Room1_3/render_12")
def store_dark(s):
    store_scene(s, 411)
    # The shelf boards and the workbench edge, where the items lie.
    shelves = [("M375 %d L900 %d" % (y, y), 2) for y in (190, 352, 515, 677)]
    dark_pass(s, rims=[("M150 900 L430 640 L1170 640 L1450 900", 2), ("M1093 483 L1600 483", 2)] + shelves,
              glints=[(760, 800, 200, 30, 0.1), (700, 380, 380, 240, 0.05)])
    vignette(s, 0.75, 800, 430, 950, 0.25)


@room("Room1_3/render_13")
def store_lit(s):
    store_scene(s, 411)
    torch_light(s, 380, 780)
    vignette(s, 0.6, 800, 450, 1050, 0.45)


# ---------------------------------------------------------------- the pump room (rm_ch3_6 and the pipes board)

def pump_scene(s, seed):
    """A wall of old sewage pipes seen face on, a floor drain, the dark corner."""
    s.R(0, 0, W, 70, s.lin(0, 0, 0, 70, [(0, "#0b0b0a"), (1, "#1b1a18")]))
    wall = [(0, 70), (W, 70), (W, 780), (0, 780)]
    surface(s, wall, s.rad(800, 380, 900, [(0, "#4b4a44"), (0.6, "#3a3934"), (1, "#22211e")]), seed, 50, 40, 300, 20)
    # Brick courses, faint.
    for k in range(0, 18):
        y = 90 + k * 40
        s.L(0, y, W, y, "#1a1915", 2, 0.35)
        off = 0 if k % 2 else 60
        for x in range(off, W, 120):
            s.L(x, y, x, y + 40, "#1a1915", 2, 0.3)
    floor = [(0, 780), (W, 780), (W, H), (0, H)]
    surface(s, floor, s.lin(0, 780, 0, H, [(0, "#201f1b"), (1, "#2e2c27")]), seed + 1, 20, 0, 200)
    s.L(0, 780, W, 780, "#0c0b0a", 8, 0.9)
    # The big pipes: a main along the top, risers, elbows, a pump housing.
    pipe(s, [(-20, 130), (1620, 130)], 34, base="#3a3f41")
    pipe(s, [(-20, 700), (1620, 700)], 28, base="#363b3d")
    for x, r in ((180, 24), (520, 20), (1080, 22), (1420, 26)):
        pipe(s, [(x, 130), (x, 700)], r, base="#3d4244")
    pipe(s, [(520, 400), (820, 400), (820, 250), (1080, 250)], 16, base="#44494b")
    pipe(s, [(180, 560), (360, 560), (360, 700)], 14, base="#44494b")
    pipe(s, [(1080, 520), (1260, 520), (1260, 130)], 15, base="#44494b")
    # Pump housing in the middle, with a gauge and a wheel.
    s.R(640, 450, 320, 230, s.lin(640, 0, 960, 0, [(0, "#2a2f2f"), (0.5, "#4c5553"), (1, "#242828")]), stroke="#0b0d0d", sw=5, rx=20)
    s.R(660, 470, 280, 24, "#1a1d1d")
    s.C(720, 560, 34, "#c9c0a2", stroke="#141414", sw=6)
    s.L(720, 560, 744, 538, "#7a1a10", 4)
    for a in range(-140, 141, 35):
        t = math.radians(a - 90)
        s.L(720 + math.cos(t) * 26, 560 + math.sin(t) * 26, 720 + math.cos(t) * 31, 560 + math.sin(t) * 31, "#222", 2)
    wheel_valve(s, 870, 575, 48, "#6a2a1a")
    for x, y in ((650, 460), (950, 460), (650, 670), (950, 670)):
        s.C(x, y, 5, "#6a6e6a")
    for x in (300, 1180):
        wheel_valve(s, x, 130, 26, "#5a2a1c")
    rust_spots(s, [(640, 450), (960, 450), (960, 680), (640, 680)], seed + 4, 16, 0.4)
    # Leaks: wet streaks under the joints, drips into puddles.
    for x in (520, 1080, 1420):
        s.R(x - 6, 160, 12, 520, s.lin(0, 160, 0, 680, [(0, "#0c1012", 0.6), (1, "#0c1012", 0)]))
    puddle(s, 1080, 830, 120, 20)
    puddle(s, 420, 850, 160, 24)
    # A floor drain grate.
    s.P([(1240, 810), (1420, 810), (1450, 870), (1210, 870)], "#101112", stroke="#050505", sw=4)
    for k in range(1, 8):
        x = 1240 + k * 22
        s.L(x, 812, x - 4 + k * 0.5, 868, "#3b3e40", 4)
    debris(s, floor, seed + 5, 30)
    # The old warning plate, peeling.
    s.R(1180, 300, 180, 110, "#6a5a2a", stroke="#1a160a", sw=3)
    s.R(1196, 316, 148, 22, "#1a160a", a=0.8)
    for k in range(3):
        s.R(1196, 352 + k * 16, 120 - k * 30, 8, "#1a160a", a=0.6)
    dirt(s, [(1180, 300), (1360, 300), (1360, 410), (1180, 410)], seed + 6, 8, amax=0.4)
    mark("pump housing with gauge and wheel", 640, 450, 320, 230)
    mark("warning plate", 1180, 300, 180, 110)
    mark("floor drain grate; the picklock (`obj_item40`) may lie just left of it, in the dark corner", 1210, 805, 240, 70)
    mark("the pipes board, when this picture is the pipes room (`rm_ch3_8`): 12 x 5 cells of 102.4 px; the controller at (237, 245), the centre of the top-left cell, centres the board on the wall", 186, 194, 1229, 512)
    mark("bottom centre: arrow type 0 (no set-up code, leads to room 15)", 600, 790, 400, 110)


@room("Room1_3/render_16")
def pump_dark(s):
    pump_scene(s, 431)
    dark_pass(s, rims=[("M-20 96 L1620 96", 3), ("M-20 672 L1620 672", 3), ("M640 450 L960 450", 2)],
              glints=[(420, 850, 220, 40, 0.08), (800, 500, 600, 300, 0.04)], a=0.84)
    vignette(s, 0.75, 800, 450, 950, 0.25)


@room("Room1_3/render_10")
def pump_lit(s):
    pump_scene(s, 431)
    torch_light(s, 380, 800)
    vignette(s, 0.6, 800, 450, 1050, 0.45)


# ---------------------------------------------------------------- the sewage entrance (rm_ch3_5)

def sewage_scene(s, seed):
    cam = Cam(800, 380, 800)
    X0, X1, Y0, Y1, Zb = -2.0, 2.0, -1.5, 1.3, 4.2
    faces = box_room(s, cam, X0, X1, Y0, Y1, 1.0, Zb, seed, wall="#3f423f", floor="#22231f", ceil="#141514",
                     back="#34362f", rust=6)
    # The tunnel mouth in the back wall: a brick arch, black inside.
    cx, cy, r = 800, 560, 190
    s.C(cx, cy, r + 34, "#2a2720", stroke="#0c0b09", sw=6)
    for k in range(24):
        a = math.pi + k * math.pi / 23
        x1, y1 = cx + math.cos(a) * r, cy + math.sin(a) * r
        x2, y2 = cx + math.cos(a) * (r + 34), cy + math.sin(a) * (r + 34)
        s.L(x1, y1, x2, y2, "#110f0c", 3)
    s.C(cx, cy, r, "#000")
    s.glow(cx, cy + 40, r * 0.9, r * 0.7, "#000", 1)
    s.R(cx - r - 40, cy, 2 * r + 80, 90, "#22231f")
    # Water running out of it in a channel across the floor.
    ch = [(cx - 150, cy + 20), (cx + 150, cy + 20), (cx + 330, 900), (cx - 330, 900)]
    s.P(ch, s.lin(0, cy, 0, 900, [(0, "#05080a"), (1, "#14202a")]))
    for k in range(8):
        y = cy + 40 + k * 40
        w = 150 + (y - cy) * 0.5
        s.D("M%s %s q%s -8 %s 0" % (f(cx - w * 0.8), f(y), f(w * 0.4), f(w * 0.8)), stroke="#6a8494", sw=2, a=0.18)
    s.L(ch[0][0], ch[0][1], ch[3][0], ch[3][1], "#0b0b09", 8)
    s.L(ch[1][0], ch[1][1], ch[2][0], ch[2][1], "#0b0b09", 8)
    # A rusted grate swung aside, hanging from one hinge.
    grate(s, cx + r + 10, cy - 150, 110, 230, bars=5, col="#4a3a2a", rot=8)
    # A drain in the ceiling high up, with a cold light falling through it.
    gx, gy = 1110, 80
    s.P([(gx - 90, gy - 30), (gx + 90, gy - 30), (gx + 110, gy + 30), (gx - 110, gy + 30)], "#0c0d0d", stroke="#050505", sw=4)
    for k in range(1, 9):
        x = gx - 100 + k * 22
        s.L(x, gy - 28, x + (x - gx) * 0.1, gy + 28, "#4a5052", 5)
    s.P([(gx - 90, gy + 30), (gx + 90, gy + 30), (gx + 300, 900), (gx - 200, 900)], s.lin(0, gy, 0, 900, [(0, "#a9c4d6", 0.18), (1, "#a9c4d6", 0)]))
    s.glow(gx + 40, 840, 260, 50, "#a9c4d6", 0.14)
    # Pipes on the left wall running into the tunnel, a ladder of rungs on the right wall up to the drain.
    for Y, rr in ((-0.9, 0.08), (-0.6, 0.05)):
        a, b = cam.p(X0 + 0.1, Y, 1.02), cam.p(X0 + 0.1, Y, Zb)
        s.L(a[0], a[1], b[0], b[1], "#101111", 800 * rr * 1.6)
        s.L(a[0], a[1], b[0], b[1], "#3c4244", 800 * rr * 1.2)
    for k in range(6):
        a, b = cam.p(X1, -0.2 + k * 0.3, 2.9), cam.p(X1, -0.2 + k * 0.3, 3.25)
        s.L(a[0], a[1], b[0], b[1], "#5a4a34", 6)
    s.D("M%s %s L%s %s" % (f(cam.p(X1, -0.2, 3.05)[0]), f(cam.p(X1, -0.2, 3.05)[1]), f(cam.p(X1, -1.5, 3.05)[0]),
                          f(cam.p(X1, -1.5, 3.05)[1])), stroke="#2b2a28", sw=3, extra='stroke-dasharray="4 14"')
    # Muck, rags, a dead rat by the channel.
    s.E(400, 800, 130, 26, "#1a1a12", 0.7)
    s.E(1260, 760, 90, 18, "#1a1a12", 0.6)
    s.D("M470 840 c20 -16 54 -16 70 0 c-10 10 -50 12 -70 0 z", fill="#2d2a26")
    s.L(540, 840, 580, 848, "#2d2a26", 2)
    debris(s, faces["floor"], seed + 3, 36)
    mark("tunnel mouth, black inside (sewage entrance `obj_room3_PRESStrigger2`)", cx - r, cy - r, 2 * r, r + 90)
    mark("drain high up in the ceiling, light through it (`obj_room3_PRESStrigger4`: too high)", gx - 110, gy - 30, 220, 60)
    mark("bottom centre: arrow type 2 back to the junction (`rm_ch3_3`)", 600, 790, 400, 110)
    return (cx, cy, r), (gx, gy)


@room("Room1_3/render_8")
def sewage_entrance(s):
    sewage_scene(s, 451)
    s.R(0, 0, W, H, "#020304", a=0.42)
    s.glow(1110, 300, 300, 500, "#9ab6c8", 0.07)
    vignette(s, 0.85, 900, 420, 1000, 0.3)


# ---------------------------------------------------------------- the flooding sewer (rm_ch3_10, rm_ch3_11)

def shaft_scene(s, seed):
    """Looking up a round brick shaft from the water: the drain grate at the top, locked."""
    s.R(0, 0, W, H, "#0b0c0c")
    cx, cy = 800, 250
    # Brick rings narrowing up towards the grate.
    for k in range(12, -1, -1):
        rr = 150 + k * 95
        col = lighten("#3a3630", 0.6 + 0.04 * (12 - k))
        s.E(cx, cy + k * 36, rr, rr * 0.62, col)
        s.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="none" stroke="#0d0c0a" stroke-width="%s"/>' % (
            f(cx), f(cy + k * 36), f(rr), f(rr * 0.62), f(3 + k * 0.4)))
    r = random.Random(seed)
    for k in range(1, 12):
        rr = 150 + k * 95
        for j in range(18):
            a = 2 * math.pi * (j + (k % 2) * 0.5) / 18
            x1 = cx + math.cos(a) * rr
            y1 = cy + k * 36 + math.sin(a) * rr * 0.62
            x2 = cx + math.cos(a) * (rr - 95)
            y2 = cy + (k - 1) * 36 + math.sin(a) * (rr - 95) * 0.62
            s.L(x1, y1, x2, y2, "#0e0d0b", 2, 0.6)
        for j in range(6):
            a = r.uniform(0, 2 * math.pi)
            s.E(cx + math.cos(a) * rr * 0.9, cy + k * 36 + math.sin(a) * rr * 0.55, r.uniform(20, 60), r.uniform(8, 20),
                r.choice(["#1b3a22", "#0a0908", "#2a2a1c"]), r.uniform(0.2, 0.45))
    # Slime streaks running down.
    for _ in range(40):
        a = r.uniform(0, 2 * math.pi)
        rr = r.uniform(200, 900)
        x, y = cx + math.cos(a) * rr, cy + math.sin(a) * rr * 0.62
        s.R(x, y, r.uniform(3, 10), r.uniform(40, 160), "#142a18", a=r.uniform(0.15, 0.4))
    # The grate, daylight above it.
    s.E(cx, cy, 170, 100, "#050606")
    s.E(cx, cy, 130, 78, "#b8cfdc", 0.55)
    s.glow(cx, cy, 380, 240, "#b8cfdc", 0.35)
    for k in range(-4, 5):
        x = cx + k * 30
        hh = 78 * math.sqrt(max(0, 1 - (k * 30 / 130.0) ** 2))
        s.L(x, cy - hh, x, cy + hh, "#0a0b0b", 9)
        s.L(x - 2, cy - hh, x - 2, cy + hh, "#4a5456", 3)
    s.L(cx - 130, cy, cx + 130, cy, "#0a0b0b", 10)
    s.add('<ellipse cx="%s" cy="%s" rx="150" ry="90" fill="none" stroke="#2e3436" stroke-width="18"/>' % (f(cx), f(cy)))
    # The hasp and chain hanging from it, with the padlock.
    chain(s, cx - 60, cy + 80, cx + 20, cy + 200, n=8, k=1.1, sag=20)
    chain(s, cx + 70, cy + 80, cx + 30, cy + 200, n=7, k=1.1, sag=-10)
    padlock(s, cx + 24, cy + 250, 1.3)
    mark("padlock on the chain (sewer lock `obj_room3_PRESStrigger3`; closed-lock overlay `obj_room3_renderVisibleOnly2` over this box)",
         cx + 24 - 56, cy + 250 - 100, 112, 160)
    mark("the drain grate above", cx - 160, cy - 95, 320, 190)
    # Light falling down the shaft onto the water.
    s.P([(cx - 120, cy + 40), (cx + 120, cy + 40), (cx + 420, 900), (cx - 380, 900)],
        s.lin(0, cy, 0, 900, [(0, "#b8cfdc", 0.16), (1, "#b8cfdc", 0.02)]))
    # The water, high already: dark, choppy, foam at the wall.
    wy = 700
    s.R(0, wy, W, H - wy, s.lin(0, wy, 0, H, [(0, "#0d1418"), (1, "#050809")]))
    s.D("M0 %s " % f(wy) + " ".join("Q%s %s %s %s" % (f(x + 50), f(wy - 14 if (x // 100) % 2 else wy + 10), f(x + 100), f(wy))
                                     for x in range(0, W, 100)) + " L%s %s L0 %s Z" % (f(W), f(H), f(H)), fill="#0d1418")
    for k in range(14):
        y = wy + 16 + k * 14
        for j in range(5):
            x = r.uniform(0, W)
            w_ = r.uniform(60, 200)
            s.D("M%s %s q%s -6 %s 0" % (f(x), f(y), f(w_ / 2), f(w_)), stroke="#8fb0c0", sw=2, a=r.uniform(0.08, 0.25))
    for _ in range(30):
        s.C(r.uniform(0, W), wy + r.uniform(-6, 12), r.uniform(2, 6), "#c0d0d8", a=r.uniform(0.15, 0.4))
    s.glow(cx + 20, wy + 60, 380, 60, "#b8cfdc", 0.15)
    # Floating rubbish.
    s.P([(300, 760), (360, 748), (372, 770), (310, 782)], "#3a3020")
    s.P([(1180, 790), (1260, 784), (1250, 806)], "#2a2a20")
    return (cx, cy), wy


@room("Room1_3/render_7")
def sewer_shaft(s):
    shaft_scene(s, 471)
    vignette(s, 0.9, 800, 350, 950, 0.3)


@room("Room1_3/render_7_2")
def sewer_lock(s):
    """The lock close up, just over the water. The lock-picking board draws the lock's
    insides over the middle, so it stays a plain dark body there."""
    s.R(0, 0, W, H, s.lin(0, 0, 0, H, [(0, "#1d2224"), (1, "#0a0c0d")]))
    # Grate bars crossing the frame.
    for x in (110, 330, 1270, 1490):
        s.R(x - 38, -10, 76, 920, "#0a0b0b")
        s.R(x - 30, -10, 60, 920, s.lin(x - 30, 0, x + 30, 0, [(0, "#1e2325"), (0.45, "#5a6467"), (1, "#1a1d1f")]))
        rust_spots(s, [(x - 30, 0), (x + 30, 0), (x + 30, 900), (x - 30, 900)], x, 14, 0.45)
    s.R(-10, 40, 1620, 70, "#0a0b0b")
    s.R(-10, 46, 1620, 56, s.lin(0, 46, 0, 102, [(0, "#5a6467"), (1, "#1a1d1f")]))
    # Daylight between the bars above.
    s.glow(800, 0, 900, 220, "#b8cfdc", 0.25)
    # The chain running to the lock.
    chain(s, 330, 150, 560, 330, n=10, k=2.2, sag=30)
    chain(s, 1270, 150, 1040, 330, n=10, k=2.2, sag=30)
    # The lock body: heavy brass, behind the pins drawn by the game.
    s.R(540, 170, 520, 600, "#000", a=0.5, rx=60, extra='transform="translate(18 22)"')
    shackle = "M620 300 L620 170 A180 150 0 0 1 980 170 L980 300"
    s.D(shackle, stroke="#0b0b0b", sw=70)
    s.D(shackle, stroke="#7c8082", sw=52)
    s.D(shackle, stroke="#b9bdbf", sw=10, a=0.4, extra='transform="translate(-10 -6)"')
    s.R(540, 270, 520, 500, s.lin(540, 0, 1060, 0, [(0, "#3a2a12"), (0.4, "#8e6a30"), (0.7, "#6e5024"), (1, "#2e200e")]),
        stroke="#120c05", sw=6, rx=50)
    s.R(600, 320, 400, 400, "#1a130a", a=0.55, rx=26)
    rust_spots(s, [(540, 270), (1060, 270), (1060, 770), (540, 770)], 7, 30, 0.45)
    streaks(s, [(540, 270), (1060, 270), (1060, 770), (540, 770)], 8, 16)
    # Water slapping at its lower edge.
    wy = 790
    s.R(0, wy, W, H - wy, s.lin(0, wy, 0, H, [(0, "#0f171b"), (1, "#040708")]))
    r = random.Random(72)
    for k in range(7):
        y = wy + 10 + k * 14
        for j in range(6):
            x = r.uniform(0, W)
            w_ = r.uniform(60, 220)
            s.D("M%s %s q%s -7 %s 0" % (f(x), f(y), f(w_ / 2), f(w_)), stroke="#8fb0c0", sw=2, a=r.uniform(0.08, 0.25))
    for _ in range(40):
        s.C(r.uniform(0, W), r.uniform(120, 780), r.uniform(1.5, 4), "#b8cfdc", a=r.uniform(0.1, 0.35))
    vignette(s, 0.9, 800, 470, 950, 0.35)
    mark("lock body; the lock-picking board (`zamok_controller`, its 2100 x 1200 surface centred on the room) draws the pins over it", 540, 170, 520, 600)


# ---------------------------------------------------------------- main

USES = {
    "Room1_3/blur_render0_0": "`rm_ch3_0`, `rm_ch3_0_1` (first and second opening; nothing to tap)",
    "Room1_3/blur_render0_1": "picture of `obj_start_room3_2`, throbbing over blur_render0_0 in `rm_ch3_0_1` (same view)",
    "Room1_3/render_0": "`rm_ch3_1`, `rm_ch3_1_1` (in the fallen lift, facing the back wall)",
    "Room1_3/render_5": "`rm_ch3_2_2` (the door wall of the lift)",
    "Room1_3/render_6": "`rm_ch3_2` (the corner of the lift, torn ceiling, live cables)",
    "Room1_3/render_14": "`rm_ch3_7` before the torch (`condition[2][10]` 0)",
    "Room1_3/render_15": "`rm_ch3_7` with the torch lit; same boxes as render_14",
    "Room1_3/render_9": "`rm_ch3_3` before the torch",
    "Room1_3/render_11": "`rm_ch3_3` with the torch lit; same boxes as render_9",
    "Room1_3/render_12": "`rm_ch3_4` before the torch",
    "Room1_3/render_13": "`rm_ch3_4` with the torch lit; same boxes as render_12",
    "Room1_3/render_16": "`rm_ch3_6` before the torch, and the pipes room `rm_ch3_8`",
    "Room1_3/render_10": "`rm_ch3_6` with the torch lit; same boxes as render_16",
    "Room1_3/render_8": "`rm_ch3_5` (the sewage entrance)",
    "Room1_3/render_7": "`rm_ch3_10` (the flooding sewer shaft, looking up)",
    "Room1_3/render_7_2": "`rm_ch3_11` (the lock close up)",
}


def write_layout():
    out = ["# Level-2 room pictures: where things stand",
           "",
           "Generated by `art/rooms/make_rooms_level2.py`; do not edit by hand. Every picture is 1600 x 900 and",
           "drawn centred in a 1600 x 900 room, so a box here is a box in room coordinates. Boxes are",
           "x, y, w, h in pixels (x, y the top-left corner). Each dark/lit pair is the same view, so the",
           "boxes hold for both. Pick-ups draw their own sprites: the pictures leave their places empty.",
           ""]
    for n in sorted(LAYOUT, key=lambda k: (len(k), k)):
        out.append("## %s.png" % n.split("/")[-1])
        out.append("")
        out.append("Used by: %s." % USES.get(n, "?"))
        out.append("")
        out.append("| thing | x | y | w | h |")
        out.append("|---|---|---|---|---|")
        for what, x, y, w, h in LAYOUT[n]:
            out.append("| %s | %d | %d | %d | %d |" % (what, x, y, w, h))
        out.append("")
    with open(os.path.join(HERE, "Room1_3", "layout.md"), "w") as fh:
        fh.write("\n".join(out))


def main(argv):
    names = argv[1:] or sorted(ROOMS)
    for n in names:
        s = Pic(seed=sum(map(ord, n)))
        CURRENT[0] = n
        s.ground = "#000"
        ROOMS[n](s)
        out = os.path.join(HERE, n + ".svg")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        s.save(out)
        print("%-28s %7d bytes" % (n, os.path.getsize(out)))
    if not argv[1:]:
        for n in ROOMS:
            LAYOUT.setdefault(n, [])
        write_layout()


if __name__ == "__main__":
    main(sys.argv)
