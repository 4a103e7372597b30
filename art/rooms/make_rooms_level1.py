#!/usr/bin/env python3
# Writes the level-1 room pictures (art/rooms/Room1_2/*.svg) and the hotspot
# boxes of each (art/rooms/Room1_2/layout.md). The tunnels are drawn with the
# same kit as level 0, but the dirt comes from small noise tiles repeated as
# patterns: a full-frame noise filter costs seconds to render, a tile a tenth.
#   python3 art/rooms/make_rooms_level1.py [picture-name ...]
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shelter import Svg, Cam, W, H, f, pts, steel_door, lighten, darken, word  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "level1_puzzles"))
from make_level1_puzzles import room_sheet  # noqa: E402

OPA = re.compile(r' opacity="([0-9.]+)"')
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Room1_2")
ROOMS = {}
NOTES = {}


def room(name, note):
    def reg(fn):
        ROOMS[name] = fn
        NOTES[name] = note
        return fn
    return reg


# ---------------------------------------------------------------- the kit

class Pic(Svg):
    """An Svg with tiled dirt and a list of tappable boxes."""

    def __init__(self, seed):
        Svg.__init__(self, seed, ground="#000")
        self.boxes = []
        self._pat = {}

    def add(self, el):
        # Opacity on a lone shape makes librsvg composite a layer of its own;
        # fill and stroke opacity draw it straight away, many times faster.
        if el.startswith(("<polygon", "<rect", "<path", "<line", "<circle", "<ellipse")) \
                and "mask=" not in el and "filter=" not in el and "mix-blend" not in el:
            m = OPA.search(el)
            if m:
                v = m.group(1)
                el = el[:m.start()] + ' fill-opacity="%s" stroke-opacity="%s"' % (v, v) + el[m.end():]
        self.body.append(el)

    def box(self, what, x, y, w, h):
        self.boxes.append((what, int(round(x)), int(round(y)), int(round(w)), int(round(h))))

    def tile(self, kind):
        if kind in self._pat:
            return self._pat[kind]
        # kind: (tile w, tile h, base frequency x, y, octaves, rgb, alpha gain, bias)
        params = {
            "grime": (256, 256, 5, 5, 3, (14, 12, 10), 3.0, -1.3),
            "fine": (128, 128, 12, 12, 2, (8, 8, 7), 3.4, -1.9),
            "streak": (192, 300, 10, 1, 2, (12, 11, 10), 4.0, -2.2),
            "rust": (192, 192, 8, 8, 4, (96, 56, 28), 3.2, -1.6),
            "moss": (256, 256, 5, 5, 3, (34, 40, 22), 3.0, -1.7),
        }[kind]
        tw, th, cx, cy, octv, rgb, gain, bias = params
        i = self.uid("t")
        r, g, b = rgb
        self.defs.append(
            '<filter id="%sf" filterUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d" color-interpolation-filters="sRGB">'
            '<feTurbulence type="fractalNoise" baseFrequency="%s %s" numOctaves="%d" seed="%d" stitchTiles="stitch"/>'
            '<feColorMatrix type="matrix" values="0 0 0 0 %s 0 0 0 0 %s 0 0 0 0 %s %s 0 0 0 %s"/></filter>'
            '<pattern id="%s" patternUnits="userSpaceOnUse" width="%d" height="%d"><rect width="%d" height="%d" filter="url(#%sf)"/></pattern>'
            % (i, tw, th, f(cx / float(tw)), f(round(cy / float(th), 5)), octv, self.seed % 97 + len(self._pat),
               f(r / 255.0), f(g / 255.0), f(b / 255.0), f(gain), f(bias), i, tw, th, tw, th, i))
        self._pat[kind] = "url(#%s)" % i
        return self._pat[kind]

    def dirt(self, kind, poly=None, op=1.0, box=None):
        """Fill a polygon (or box, or the frame) with one of the dirt tiles."""
        fill = self.tile(kind)
        if poly is not None:
            self.poly(poly, fill, op=op)
        else:
            x, y, w, h = box or (0, 0, W, H)
            self.rect(x, y, w, h, fill, op=op)


def quad_box(q):
    xs = [p[0] for p in q]
    ys = [p[1] for p in q]
    return min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)


def wall_poly(cam, X0, X1, Y0, Y1, Z0, Z1, side):
    if side == "side":
        return [cam.p(X0, Y0, Z0), cam.p(X0, Y0, Z1), cam.p(X0, Y1, Z1), cam.p(X0, Y1, Z0)]
    if side == "back":
        return [cam.p(X0, Y0, Z0), cam.p(X1, Y0, Z0), cam.p(X1, Y1, Z0), cam.p(X0, Y1, Z0)]
    return [cam.p(X0, Y0, Z0), cam.p(X1, Y0, Z0), cam.p(X1, Y0, Z1), cam.p(X0, Y0, Z1)]


def stains(s, box, n, seed, col="#0d0b09", op=0.35, size=(20, 90)):
    """Irregular dark blots: damp, soot, old spills."""
    r = random.Random(seed)
    x0, y0, w, h = box
    for _ in range(n):
        cx, cy = x0 + r.uniform(0, w), y0 + r.uniform(0, h)
        rr = r.uniform(*size)
        k = 11
        d = ""
        for j in range(k):
            a = 2 * math.pi * j / k
            q = rr * r.uniform(0.5, 1.2)
            d += ("M" if j == 0 else " L") + "%s %s" % (f(cx + math.cos(a) * q), f(cy + math.sin(a) * q * 0.7))
        s.path(d + " Z", fill=col, op=op * r.uniform(0.4, 1.0))


def drips(s, x0, x1, y, n, seed, col="#15110d", op=0.5, length=(40, 200)):
    r = random.Random(seed)
    for _ in range(n):
        x = r.uniform(x0, x1)
        L = r.uniform(*length)
        s.path("M%s %s L%s %s" % (f(x), f(y), f(x + r.uniform(-3, 3)), f(y + L)), stroke=col, sw=r.uniform(2, 7), op=op * r.uniform(0.4, 1))


def specks(s, box, n, seed, col="#b8ad98", op=0.25):
    r = random.Random(seed)
    x0, y0, w, h = box
    d = ""
    for _ in range(n):
        x, y = x0 + r.uniform(0, w), y0 + r.uniform(0, h)
        d += "M%s %sh2v2h-2z" % (f(x), f(y))
    s.path(d, fill=col, op=op)


def debris(s, x0, y0, x1, y1, n, seed, scale=1.0):
    r = random.Random(seed)
    for _ in range(n):
        x, y = r.uniform(x0, x1), r.uniform(y0, y1)
        k = scale * (0.5 + (y - y0) / max(1.0, (y1 - y0)))
        s.rect(x, y, r.uniform(4, 16) * k, r.uniform(3, 8) * k, r.choice(["#2b2824", "#3a3630", "#1d1b18", "#4a4238"]),
               extra='transform="rotate(%s %s %s)"' % (f(r.uniform(0, 180)), f(x), f(y)))


def puddle(s, cx, cy, rx, ry, glint="#8c8064", op=0.18):
    s.ellipse(cx, cy, rx, ry, "#0b0a09", 0.6)
    s.ellipse(cx - rx * 0.2, cy - ry * 0.15, rx * 0.55, ry * 0.35, glint, op)


def surface(s, poly, fill, seed, grime=0.9, streak=0.0, rust=0.0, moss=0.0, stain=6):
    """A filled face with vector blots; the noise dirt comes once, over the whole frame."""
    s.poly(poly, fill)
    n = stain + int(rust * 14) + int(moss * 8)
    if n:
        clip = s.clip_poly(poly)
        s.open('clip-path="%s"' % clip)
        bx = quad_box(poly)
        stains(s, bx, stain, seed)
        if rust:
            stains(s, bx, int(rust * 14), seed + 1, col="#5a3418", op=0.45 * rust, size=(6, 40))
            specks(s, bx, int(rust * 120), seed + 2, col="#7a4420", op=0.5)
        if moss:
            stains(s, bx, int(moss * 8), seed + 3, col="#1e2614", op=0.35, size=(30, 110))
        s.close()


def rusty(s, poly, seed, k=1.0):
    surface_blots(s, poly, seed, k)


def surface_blots(s, poly, seed, k):
    clip = s.clip_poly(poly)
    bx = quad_box(poly)
    s.open('clip-path="%s"' % clip)
    stains(s, bx, int(10 * k), seed, col="#5e3519", op=0.5, size=(8, 50))
    stains(s, bx, int(6 * k), seed + 1, col="#1a120c", op=0.4, size=(10, 40))
    specks(s, bx, int(160 * k), seed + 2, col="#83492a", op=0.55)
    drips(s, bx[0], bx[0] + bx[2], bx[1] + bx[3] * 0.3, int(6 * k), seed + 3, col="#4a2a14", op=0.45, length=(bx[3] * 0.1, bx[3] * 0.6))
    s.close()


def shell(s, cam, seed, Zn, Zf, wl, wr, fl, cl, wall="#4e4f52", back="#3c3d40", floor="#2e2b26", lit=True):
    """A tunnel box: ceiling, floor, the two side walls and the far wall."""
    k = 1.0 if lit else 0.55
    ceil = wall_poly(cam, wl, wr, cl, cl, Zn, Zf, "flat")
    flo = wall_poly(cam, wl, wr, fl, fl, Zn, Zf, "flat")
    left = wall_poly(cam, wl, wl, cl, fl, Zn, Zf, "side")
    right = wall_poly(cam, wr, wr, cl, fl, Zn, Zf, "side")
    bk = wall_poly(cam, wl, wr, cl, fl, Zf, Zf, "back")
    surface(s, ceil, s.lin(0, 0, 0, bk[0][1], [(0, "#0f0e0d"), (1, darken("#2a2824", k))]), seed, stain=3)
    surface(s, flo, s.lin(0, bk[2][1], 0, H, [(0, darken(floor, k)), (1, darken(lighten(floor, 1.2), k))]), seed + 1, stain=10)
    surface(s, left, s.lin(0, 0, bk[0][0], 0, [(0, darken(wall, 0.45 * k)), (1, darken(wall, k))]), seed + 2, streak=0.8, moss=0.5)
    surface(s, right, s.lin(bk[1][0], 0, W, 0, [(0, darken(wall, k)), (1, darken(wall, 0.45 * k))]), seed + 3, streak=0.8, moss=0.5)
    surface(s, bk, darken(back, k), seed + 4, streak=0.7)
    # The old green paint of the lower walls.
    for X in (wl, wr):
        q = wall_poly(cam, X, X, 0.35, fl, Zn, Zf, "side")
        s.poly(q, "#2c3a35", op=0.5)
        s.line(q[0][0], q[0][1], q[1][0], q[1][1], "#171914", 4, 0.6)
    q = wall_poly(cam, wl, wr, 0.35, fl, Zf, Zf, "back")
    s.poly(q, "#2c3a35", op=0.5)
    for X in (wl, wr):
        a, b = cam.p(X, fl, Zn), cam.p(X, fl, Zf)
        s.line(a[0], a[1], b[0], b[1], "#121110", 6, 0.85)
        a, b = cam.p(X, cl, Zn), cam.p(X, cl, Zf)
        s.line(a[0], a[1], b[0], b[1], "#0b0a09", 4, 0.8)
    s.line(bk[2][0], bk[2][1], bk[3][0], bk[3][1], "#121110", 6, 0.85)
    # Ribs of the tunnel vault.
    for z in (Zn + (Zf - Zn) * t for t in (0.3, 0.62)):
        pl = [cam.p(wl, fl, z), cam.p(wl, cl, z), cam.p(wr, cl, z), cam.p(wr, fl, z)]
        s.path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pl), stroke="#141312", sw=max(4, 60 / z), op=0.55)
    return dict(ceil=ceil, floor=flo, left=left, right=right, back=bk)


def side_door(s, cam, X, Za, Zb, top, fl, col, seed, open_=0.0, sign=None):
    """A door in a side wall, in perspective; open_ 0..1 swings it into the dark."""
    fr = wall_poly(cam, X, X, top - 0.12, fl, Za - 0.1, Zb + 0.1, "side")
    q = wall_poly(cam, X, X, top, fl, Za, Zb, "side")
    s.poly(fr, "#171614")
    if open_ > 0:
        s.poly(q, "#050504")
        # The leaf turned out of the wall towards the camera.
        inward = -1 if X < 0 else 1
        ang = open_ * 1.2
        ex = X - inward * math.sin(ang) * (Zb - Za)
        leaf = [cam.p(X, top, Za), cam.p(ex, top, Za + math.cos(ang) * (Zb - Za)),
                cam.p(ex, fl, Za + math.cos(ang) * (Zb - Za)), cam.p(X, fl, Za)]
        s.poly(leaf, s.lin(leaf[0][0], 0, leaf[1][0], 0, [(0, darken(col, 0.6)), (1, col)]), stroke="#0c0c0b", sw=3)
        rusty(s, leaf, seed, 0.6)
    else:
        s.poly(q, s.lin(q[0][0], 0, q[1][0], 0, [(0, lighten(col, 1.15)), (1, darken(col, 0.6))]))
        rusty(s, q, seed)
        for t in (0.12, 0.88):
            a = cam.p(X, top + 0.12, Za + (Zb - Za) * t)
            b = cam.p(X, fl - 0.1, Za + (Zb - Za) * t)
            s.line(a[0], a[1], b[0], b[1], "#121212", 2.5, 0.7)
        hz = Zb - (Zb - Za) * 0.15 if X > 0 else Za + (Zb - Za) * 0.15
        h1 = cam.p(X, 0.3, hz)
        sz = 800 / hz / 30.0
        s.rect(h1[0] - sz, h1[1] - sz * 3, sz * 2, sz * 6, "#8d8a82", stroke="#121110", sw=1.5, rx=sz * 0.6)
    if sign:
        sp = cam.p(X, top - 0.28, (Za + Zb) / 2)
        sz = 800 / ((Za + Zb) / 2) * 0.16
        hazard_sign(s, sp[0], sp[1], sz, sign)
    return quad_box(fr)


def hazard_sign(s, x, y, sz, kind):
    if kind == "bolt":
        s.path("M%s %s L%s %s L%s %s Z" % (f(x), f(y - sz), f(x + sz), f(y + sz * 0.75), f(x - sz), f(y + sz * 0.75)),
               fill="#a8862a", stroke="#1a1408", sw=2)
        s.path("M%s %s L%s %s L%s %s L%s %s" % (f(x + sz * 0.12), f(y - sz * 0.45), f(x - sz * 0.2), f(y + sz * 0.15),
                                                  f(x + sz * 0.15), f(y + sz * 0.05), f(x - sz * 0.1), f(y + sz * 0.6)),
               stroke="#16120a", sw=max(2, sz * 0.12))
    else:
        s.rect(x - sz * 1.2, y - sz * 0.45, sz * 2.4, sz * 0.9, "#8a7a4a", stroke="#1a160c", sw=2)
        s.add('<text x="%s" y="%s" font-family="DejaVu Sans" font-weight="bold" font-size="%s" fill="#1b1710" text-anchor="middle">%s</text>'
              % (f(x), f(y + sz * 0.28), f(sz * 0.7), kind))


def opening(s, cam, X, Za, Zb, top, fl, glow=None):
    """A doorless gap in a side wall with the dark beyond."""
    fr = wall_poly(cam, X, X, top - 0.1, fl, Za - 0.08, Zb + 0.08, "side")
    q = wall_poly(cam, X, X, top, fl, Za, Zb, "side")
    s.poly(fr, "#1a1917")
    s.poly(q, "#060605")
    if glow:
        bx = quad_box(q)
        s.light(bx[0] + bx[2] / 2, bx[1] + bx[3] * 0.6, bx[2] * 0.6, bx[3] * 0.5, glow, 0.25)
    return quad_box(fr)


def far_door(s, x, y, w, h, seed, base="#3b4043", handle="right", window=False, ajar=False):
    steel_door(s, x, y, w, h, seed, base=base, rust=False, handle=handle, window=window)
    clip = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    rusty(s, clip, seed)
    if ajar:
        s.rect(x + w - 10, y, 10, h, "#050505")
    return (x - 16, y - 16, w + 32, h + 16)


def bulb(s, x, y, on=True, glow=520, op=0.5, col="#ffc283"):
    s.line(x, 0, x, y - 26, "#0d0c0b", 3)
    s.rect(x - 9, y - 30, 18, 16, "#2a2520", rx=2)
    if on:
        s.light(x, y + 60, glow, glow * 0.75, col, op)
        s.circle(x, y + 6, 38, s.rad(x, y + 6, 38, [(0, "#fff6d8", 0.85), (0.4, col, 0.4), (1, col, 0)]))
        s.ellipse(x, y + 6, 13, 16, s.rad(x - 3, y + 1, 16, [(0, "#ffffff"), (0.55, "#fff1c4"), (1, "#f0b45c")]))
    else:
        s.ellipse(x, y + 6, 13, 16, "#2c2a26", extra='stroke="#0c0b0a" stroke-width="2"')
        s.ellipse(x - 4, y + 1, 4, 6, "#5a564e", 0.5)


def emergency_lamp(s, x, y, glow=300, op=0.4, col="#ff5a2a"):
    s.rect(x - 26, y - 12, 52, 24, "#1b1a18", stroke="#0a0a09", sw=2, rx=5)
    s.rect(x - 20, y - 7, 40, 14, col, rx=4, op=0.85)
    s.light(x, y + 20, glow, glow * 0.8, col, op)


def pipe(s, points, r, base="#45484a", hi="#8c9296", dark="#141617"):
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
    s.path(d, stroke=dark, sw=r * 2 + 3)
    s.path(d, stroke=base, sw=r * 2)
    s.path(d, stroke=hi, sw=max(1.5, r * 0.4), op=0.45, extra='transform="translate(%s %s)"' % (f(-r * 0.1), f(-r * 0.45)))


def cable(s, x1, y1, x2, y2, sag, col="#0b0a09", sw=3, op=1.0):
    mx, my = (x1 + x2) / 2.0, (y1 + y2) / 2.0 + sag
    s.path("M%s %s Q%s %s %s %s" % (f(x1), f(y1), f(mx), f(my), f(x2), f(y2)), stroke=col, sw=sw, op=op)


def tunnel_pipes(s, cam, wl, wr, cl, Zn, Zf):
    for X, Y, r in ((wl + 0.2, cl + 0.18, 0.1), (wr - 0.22, cl + 0.2, 0.12), (wr - 0.5, cl + 0.14, 0.06)):
        a, b = cam.p(X, Y, Zn + 0.05), cam.p(X, Y, Zf)
        ra = 800 * r / (Zn + 0.05)
        rb = 800 * r / Zf
        s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(a[0]), f(a[1] - ra), f(b[0]), f(b[1] - rb), f(b[0]), f(b[1] + rb), f(a[0]), f(a[1] + ra)),
               fill=s.lin(0, a[1] - ra, 0, a[1] + ra, [(0, "#6b6e6c"), (0.45, "#3b3e3d"), (1, "#121413")]))
        for z in (Zn + 0.9, Zn + (Zf - Zn) * 0.4, Zn + (Zf - Zn) * 0.75):
            c = cam.p(X, Y, z)
            rr = 800 * r / z
            s.rect(c[0] - rr * 0.25, c[1] - rr * 1.2, rr * 0.5, rr * 2.4, "#181918")
    for k in range(2):
        p_ = [cam.p(wl + 0.45 + k * 0.12, cl + 0.05 + 0.1 * math.sin(z * 1.9) ** 2, z) for z in [Zn + 0.2 + 0.3 * i for i in range(int((Zf - Zn) / 0.3))]]
        s.path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in p_), stroke="#090908", sw=3)


def finish(s, holes, op=0.62, vign=0.8):
    """Dirt over everything, the dark closing in, the vignette."""
    s.dirt("grime", op=0.85)
    s.dirt("streak", op=0.22)
    s.darkness(op, holes)
    s.shade(vign, 800, 440, 1000, 0.35)


def rim(s, points, col, sw=3, op=0.6):
    """Light caught along an edge, a soft halo under a sharp line: in the dark
    it is what shows a door."""
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
    s.path(d, stroke=col, sw=sw * 4, op=op * 0.35, extra='filter="%s"' % s.blur(sw * 1.5))
    s.path(d, stroke=col, sw=sw, op=op)


def glint(s, x, y, r, col="#d8d2c0", op=0.7):
    """A point of light caught on metal."""
    s.circle(x, y, r * 3, s.rad(x, y, r * 3, [(0, col, op * 0.5), (1, col, 0)]))
    s.circle(x, y, r, col, op=op)


def side_door_outline(cam, X, Za, Zb, top, fl):
    """The frame of a side-wall door and the place of its handle, as side_door draws them."""
    fr = wall_poly(cam, X, X, top - 0.12, fl, Za - 0.1, Zb + 0.1, "side")
    hz = Zb - (Zb - Za) * 0.15 if X > 0 else Za + (Zb - Za) * 0.15
    return fr, cam.p(X, 0.3, hz)


def arrow_back(s):
    """Where the way back lies: the bottom edge of the frame."""
    s.box("way back (bottom edge)", 650, 790, 300, 110)


def key(s, x, y, w, h, label, face="#c9c2b0", ink="#1c1a16", fs=None, rx=6):
    s.rect(x + 2, y + 4, w, h, "#050505", op=0.6, rx=rx)
    s.rect(x, y, w, h, s.lin(0, y, 0, y + h, [(0, lighten(face, 1.1)), (1, darken(face, 0.7))]), stroke="#111", sw=2, rx=rx)
    s.rect(x + 4, y + 3, w - 8, h * 0.55, lighten(face, 1.15), op=0.25, rx=rx * 0.6)
    if label:
        s.add('<text x="%s" y="%s" font-family="DejaVu Sans" font-weight="bold" font-size="%s" fill="%s" text-anchor="middle">%s</text>'
              % (f(x + w / 2), f(y + h * 0.68), f(fs or h * 0.5), ink, label))


def keypad(s, x, y, kw, kh, gap, keys, cols=3, face="#b9b3a4", name="key", extra=()):
    """Keys in rows of `cols`; each gets a box in the layout."""
    for i, lab in enumerate(keys):
        cx = x + (i % cols) * (kw + gap)
        cy = y + (i // cols) * (kh + gap)
        if lab is None:
            continue
        key(s, cx, cy, kw, kh, lab, face=face)
        s.box("%s %s" % (name, lab), cx, cy, kw, kh)


def label(s, x, y, text, size, col="#2a0604", op=0.9, anchor="middle", weight="bold", rot=0, family="DejaVu Sans"):
    tr = ' transform="rotate(%s %s %s)"' % (f(rot), f(x), f(y)) if rot else ""
    s.add('<text x="%s" y="%s" font-family="%s" font-weight="%s" font-size="%s" fill="%s" opacity="%s" text-anchor="%s"%s>%s</text>'
          % (f(x), f(y), family, weight, f(size), col, f(op), anchor, tr, text))


def painted_number(s, x, y, size, seed, under=(2, 3)):
    """3084 painted on concrete, the last two digits underlined."""
    label(s, x, y, "3084", size, col="#d8d2c0", op=0.55, family="DejaVu Sans Mono")
    cw = size * 0.6
    x0 = x - cw * 2
    r = random.Random(seed)
    for k in range(2):
        yy = y + size * 0.16 + k * size * 0.09
        s.path("M%s %s L%s %s" % (f(x0 + cw * under[0] + r.uniform(-3, 3)), f(yy), f(x0 + cw * (under[1] + 1) + r.uniform(-3, 3)), f(yy + r.uniform(-3, 3))),
               stroke="#b01d12", sw=size * 0.06, op=0.8)
    drips(s, x - size * 1.2, x + size * 1.2, y + 4, 5, seed, col="#c9c2ae", op=0.25, length=(10, size * 0.8))


def symbols(s, x, y, size, gap, col="#d2cbb8", sw=6, op=0.75, which="otsd"):
    """Circle, triangle, square, diamond scratched in a row."""
    for i, c in enumerate(which):
        cx = x + i * gap
        if c == "o":
            s.circle(cx, y, size * 0.45, "none", stroke=col, sw=sw, op=op)
        elif c == "t":
            s.path("M%s %s L%s %s L%s %s Z" % (f(cx), f(y - size * 0.5), f(cx + size * 0.5), f(y + size * 0.4), f(cx - size * 0.5), f(y + size * 0.4)),
                   stroke=col, sw=sw, op=op)
        elif c == "s":
            s.rect(cx - size * 0.4, y - size * 0.4, size * 0.8, size * 0.8, "none", stroke=col, sw=sw, op=op)
        elif c == "d":
            s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(cx), f(y - size * 0.55), f(cx + size * 0.42), f(y), f(cx), f(y + size * 0.55), f(cx - size * 0.42), f(y)),
                   stroke=col, sw=sw, op=op)


def face_wall(s, seed, floor_y=780, ceil_y=40, base="#4b4c50", light=(800, 260, 900), lit=True, paint_y=540):
    k = 1.0 if lit else 0.55
    s.rect(0, 0, W, ceil_y + 2, "#0e0d0c")
    wall = [(0, ceil_y), (W, ceil_y), (W, floor_y), (0, floor_y)]
    lx, ly, lr = light
    surface(s, wall, s.rad(lx, ly, lr, [(0, darken(lighten(base, 1.35), k)), (0.55, darken(base, k)), (1, darken(base, 0.45 * k))]),
            seed, streak=0.8, moss=0.45, stain=10)
    if paint_y:
        s.rect(0, paint_y, W, floor_y - paint_y, "#2c3a35", op=0.5)
        s.line(0, paint_y, W, paint_y, "#171914", 4, 0.6)
    if floor_y < H:
        floor = [(0, floor_y), (W, floor_y), (W, H), (0, H)]
        surface(s, floor, s.lin(0, floor_y, 0, H, [(0, darken("#25231f", k)), (1, darken("#34302a", k))]), seed + 1, stain=6)
        for j in range(-8, 9):
            s.line(800 + j * 110, floor_y, 800 + j * 260, H, "#14120e", 2, 0.35)
        s.line(0, floor_y, W, floor_y, "#0f0e0c", 6, 0.9)
    s.rect(0, ceil_y, W, 14, "#161513", op=0.7)
    specks(s, (0, ceil_y, W, floor_y - ceil_y), 260, seed + 9, op=0.18)


# ---------------------------------------------------------------- hub A (rm_ch2_1) and the intro

def hub_a(s, lit, intro=False):
    cam = Cam(800, 400, 760)
    Zn, Zf, wl, wr, fl, cl = 1.0, 7.5, -2.1, 2.1, 1.6, -1.5
    shell(s, cam, 2101, Zn, Zf, wl, wr, fl, cl, lit=lit)
    tunnel_pipes(s, cam, wl, wr, cl, Zn, Zf)
    # Far end: the tunnel goes on round a corner (towards room 51).
    bk = wall_poly(cam, -0.8, 0.8, -0.9, fl, Zf, Zf, "back")
    s.poly(bk, "#050505")
    bx = quad_box(bk)
    s.light(bx[0] + bx[2] * 0.8, bx[1] + bx[3] * 0.7, 60, 90, "#9a8a6a", 0.15 if lit else 0.06)
    s.box("tunnel on, far end (to the passage)", bx[0] - 10, bx[1] - 10, bx[2] + 20, bx[3] + 10)
    # Left near: the door of the switch room, ajar, a bolt sign over it.
    b = side_door(s, cam, wl, 2.5, 3.4, -0.75, fl, "#3c4245", 2111, open_=0.0, sign="bolt")
    gap = wall_poly(cam, wl, wl, -0.75, fl, 3.36, 3.4, "side")
    s.poly(gap, "#020202")
    s.box("switch-room door, left (electrical panel)", *b)
    # Left far: the side tunnel to the lift, a lift sign.
    b = opening(s, cam, wl, 4.6, 5.5, -0.7, fl, glow="#d0a060" if lit else None)
    lp = cam.p(wl, -0.95, 5.05)
    hazard_sign(s, lp[0], lp[1], 26, "LIFT")
    s.box("side tunnel, left far (to the lift)", *b)
    # Right: the door to the next room, shut.
    b = side_door(s, cam, wr, 2.4, 3.5, -0.8, fl, "#4a3f36", 2113)
    s.box("door, right (to the junction room)", *b)
    # Clutter: crates against the right wall, a fallen chair, a sack.
    for z, dx in ((4.6, 0.0), (5.0, 0.35)):
        c0 = cam.p(wr - 0.7 - dx * 0.2, fl - 0.6, z)
        c1 = cam.p(wr - 0.1 - dx * 0.2, fl, z)
        s.rect(c0[0], c0[1], c1[0] - c0[0], c1[1] - c0[1], s.lin(c0[0], 0, c1[0], 0, [(0, "#4d3b28"), (1, "#2e2317")]), stroke="#120d08", sw=2)
        s.line(c0[0], c0[1] + (c1[1] - c0[1]) / 2, c1[0], c0[1] + (c1[1] - c0[1]) / 2, "#1b140c", 2)
    s.path("M330 790 C360 730 440 720 470 760 C500 800 470 840 420 850 C370 856 320 840 330 790 Z", fill="#3d3425", stroke="#16110b", sw=3)
    s.path("M1130 760 L1210 700 M1150 800 L1250 740 M1120 760 L1150 800 M1210 700 L1250 740", stroke="#2c2118", sw=9)
    puddle(s, 780, 700, 140, 20)
    puddle(s, 560, 820, 90, 14)
    # Something was dragged from the far end into the switch room, and a hand
    # caught at the wall on the way.
    trail = [cam.p(0.5, fl, 6.8), cam.p(0.2, fl, 5.0), cam.p(-0.6, fl, 3.9), cam.p(-1.5, fl, 3.2), cam.p(-2.0, fl, 3.0)]
    s.smear(trail, 70, 2131, col="#2e0604", op=0.6 if lit else 0.3)
    for i, (tx, ty) in enumerate(trail[1:]):
        s.splat(tx, ty, 10 + i * 5, 2133 + i, col="#2a0503", op=0.55 if lit else 0.3)
    hp = cam.p(wl, -0.1, 4.1)
    s.handprint(hp[0], hp[1], 0.55, -15, 2132, op=0.5 if lit else 0.3, drag=40)
    debris(s, 260, 600, 1340, 890, 28, 2121)
    drips(s, 300, 1300, 60, 10, 2122, op=0.3, length=(30, 120))
    if lit:
        for z in (2.6, 5.6):
            p = cam.p(0, cl + 0.45, z)
            top = cam.p(0, cl, z)
            s.line(p[0], top[1], p[0], p[1] - 26, "#0d0c0b", 3)
            bulb(s, p[0], p[1], True, glow=900 / z, op=0.45)
        finish(s, [(800, 330, 460, 360, 0.9), (420, 520, 230, 320, 0.8), (1200, 520, 230, 320, 0.7), (800, 760, 360, 140, 0.5)])
    else:
        for z in (2.6, 5.6):
            p = cam.p(0, cl + 0.45, z)
            bulb(s, p[0], p[1], False)
        # Only the red emergency lamp over the switch-room door, and what leaks through it.
        ep = cam.p(wl, -1.1, 2.95)
        emergency_lamp(s, ep[0] + 10, ep[1], glow=260, op=0.45)
        finish(s, [(420, 400, 300, 380, 0.75), (800, 650, 420, 200, 0.35), (1150, 520, 200, 280, 0.3)],
               op=0.8 if not intro else 0.9, vign=0.9)
        if intro:
            s.rect(0, 0, W, H, "#000", op=0.35)
        dark_hub_lights(s, cam, wl, wr, fl, ep, dim=0.7 if intro else 1.0)


def dark_hub_lights(s, cam, wl, wr, fl, ep, dim=1.0):
    """What the eye still makes out in the dark hub: the red lamp washing the
    switch-room door, torchlight through its gap, a cold edge on the far door,
    a glow round the corner at the tunnel's end and in the lift tunnel."""
    s.light(ep[0] + 20, ep[1] + 260, 260, 440, "#ff3a1c", 0.32 * dim)
    s.light(ep[0] + 10, ep[1], 70, 50, "#ff5a2a", 0.6 * dim)
    fr, hp = side_door_outline(cam, wl, 2.5, 3.4, -0.75, fl)
    rim(s, [fr[0], fr[1], fr[2]], "#b04a30", 3, 0.6 * dim)
    gap = wall_poly(cam, wl, wl, -0.75, fl, 3.36, 3.4, "side")
    s.poly(gap, "#ffcf7a", op=0.55 * dim)
    g0, g1 = cam.p(wl, -0.2, 3.38), cam.p(wl, fl, 3.38)
    s.light(g1[0] + 40, g1[1] - 30, 120, 40, "#ffc070", 0.35 * dim)
    s.light(g0[0], (g0[1] + g1[1]) / 2, 40, 260, "#ffc070", 0.25 * dim)
    glint(s, hp[0], hp[1], 4, "#ff8a6a", 0.7 * dim)
    # The lift tunnel: a faint lamp far down it picks out the mouth and the sign.
    lf = wall_poly(cam, wl, wl, -0.7, fl, 4.6, 5.5, "side")
    rim(s, [lf[0], lf[1], lf[2]], "#8a8270", 2, 0.45 * dim)
    bx = quad_box(lf)
    s.light(bx[0] + bx[2] * 0.5, bx[1] + bx[3] * 0.75, bx[2] * 1.2, bx[3] * 0.35, "#c89a5a", 0.3 * dim)
    lp = cam.p(wl, -0.95, 5.05)
    hazard_sign(s, lp[0], lp[1], 26, "LIFT")
    s.rect(lp[0] - 34, lp[1] - 13, 68, 26, "#000", op=0.45 * (1.2 - dim))
    # The far end: grey light from round the corner.
    bk = wall_poly(cam, -0.8, 0.8, -0.9, fl, 7.5, 7.5, "back")
    rim(s, [bk[3], bk[0], bk[1], bk[2]], "#6e7888", 2, 0.4 * dim)
    bx = quad_box(bk)
    s.light(bx[0] + bx[2] * 0.75, bx[1] + bx[3] * 0.7, 90, 140, "#8a96a8", 0.3 * dim)
    # The right door: cold light from the junction room along its edge.
    fr, hp = side_door_outline(cam, wr, 2.4, 3.5, -0.8, fl)
    rim(s, [fr[0], fr[1], fr[2]], "#7888a0", 3, 0.55 * dim)
    s.light(fr[1][0], (fr[1][1] + fr[2][1]) / 2, 50, 300, "#8aa0b8", 0.2 * dim)
    glint(s, hp[0], hp[1], 4, "#b8c4d0", 0.7 * dim)


@room("room_0_2", "rm_ch2_1 in the dark (lights off)")
def hub_a_dark(s):
    hub_a(s, False)


@room("room_0", "rm_ch2_1 lit (panel solved)")
def hub_a_lit(s):
    hub_a(s, True)


@room("room_0_0", "rm_ch2_0, behind the intro stills: the arrival tunnel, darker still")
def hub_a_intro(s):
    hub_a(s, False, intro=True)


# ---------------------------------------------------------------- the switch room (rm_ch2_4)

@room("room_0_1", "rm_ch2_4: the electrical panel, sixteen empty switch sockets in a 4 x 4 grid (the switch sprites go in them; sockets are numbered 0 to 15 row by row, the switch numbering is the scene builder's)")
def panel_room(s):
    face_wall(s, 2401, floor_y=860, light=(800, 420, 820), lit=False, paint_y=600)
    pipe(s, [(-20, 70), (1620, 70)], 12)
    pipe(s, [(-20, 110), (1620, 110)], 7)
    # The cabinet: a deep steel box with its door swung open to the left.
    x, y, w, h = 470, 140, 660, 640
    s.rect(x - 8, y - 8, w + 16, h + 16, "#0b0c0c")
    s.rect(x, y, w, h, s.lin(x, y, x + w, y + h, [(0, "#5c6264"), (0.5, "#454b4e"), (1, "#2c3032")]), stroke="#111", sw=4)
    rusty(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 2404, 0.8)
    # The door leaf, seen almost edge on.
    s.poly([(x - 10, y), (x - 150, y - 40), (x - 150, y + h + 40), (x - 10, y + h)], s.lin(x - 150, 0, x, 0, [(0, "#2b2f31"), (1, "#4e5457")]),
           stroke="#0d0e0e", sw=3)
    rusty(s, [(x - 10, y), (x - 150, y - 40), (x - 150, y + h + 40), (x - 10, y + h)], 2405, 0.7)
    hazard_sign(s, x - 80, y + 120, 40, "bolt")
    s.box("panel door (open)", x - 150, y - 40, 140, h + 80)
    # Inner plate with the 4 x 4 sockets.
    ix, iy, iw, ih = x + 50, y + 110, w - 100, h - 170
    s.rect(ix, iy, iw, ih, "#24282a", stroke="#0d0f10", sw=3)
    label(s, x + w / 2, y + 70, "PANEL 2 · 380 V", 30, col="#cfc6a8", op=0.6)
    s.rect(x + 120, y + 30, w - 240, 56, "none", stroke="#cfc6a8", sw=2, op=0.3)
    cols, rows = 4, 4
    sw_, sh_ = 100, 92
    gx, gy = (iw - cols * sw_) / (cols + 1), (ih - rows * sh_) / (rows + 1)
    n = 0
    for rr in range(rows):
        for cc in range(cols):
            sx = ix + gx + cc * (sw_ + gx)
            sy = iy + gy + rr * (sh_ + gy)
            s.rect(sx, sy, sw_, sh_, "#15181a", stroke="#5a6064", sw=2, rx=6)
            s.rect(sx + 30, sy + 14, 40, 64, "#0a0b0b", rx=4)
            for dx in (10, sw_ - 10):
                s.circle(sx + dx, sy + 10, 3, "#70767a")
                s.circle(sx + dx, sy + sh_ - 10, 3, "#70767a")
            label(s, sx + sw_ / 2, sy + sh_ + 18, "%02d" % (n + 1), 14, col="#c7bfa5", op=0.5)
            s.box("switch socket %d (row %d, column %d)" % (n, rr, cc), sx, sy, sw_, sh_)
            n += 1
    # Worn, sooty patches round the sockets that see the most use.
    r = random.Random(2402)
    for _ in range(7):
        px, py = ix + r.uniform(40, iw - 40), iy + r.uniform(40, ih - 40)
        s.ellipse(px, py, 50, 40, "#000", 0.18)
    # Cables into the box, a burnt scorch on its top.
    for k in range(6):
        cable(s, x + 80 + k * 95, y, x + 40 + k * 140, -10, 30 + k * 6, sw=5)
    s.ellipse(x + w - 120, y + 40, 80, 30, "#050403", 0.5)
    # A torch on the floor throws the only light.
    s.path("M1260 830 L1380 800 L1392 830 L1272 860 Z", fill="#2a2c2d", stroke="#0b0b0b", sw=2)
    s.ellipse(1262, 846, 12, 16, "#f6e7b8", 0.9)
    s.poly([(1262, 846), (560, 340), (1040, 180)], "#ffe7b0", op=0.08, extra='style="mix-blend-mode:screen"')
    s.light(800, 420, 520, 420, "#ffe0a0", 0.25)
    debris(s, 40, 862, 1560, 895, 12, 2403)
    arrow_back(s)
    finish(s, [(800, 440, 480, 420, 0.9), (1300, 830, 180, 80, 0.6)], op=0.7, vign=0.85)


# ---------------------------------------------------------------- the passage (rm_ch2_3)

@room("room_4", "rm_ch2_3: the passage between the two hubs; a circle painted on its wall")
def passage(s):
    cam = Cam(800, 390, 760)
    Zn, Zf, wl, wr, fl, cl = 1.0, 9.0, -1.5, 1.5, 1.5, -1.3
    shell(s, cam, 2301, Zn, Zf, wl, wr, fl, cl, wall="#4a4c4e")
    tunnel_pipes(s, cam, wl, wr, cl, Zn, Zf)
    pipe(s, [cam.p(wr - 0.1, 0.2, 1.0), cam.p(wr - 0.1, 0.2, 9.0)], 8)
    # A steel door at the far end, ajar: the way to the second hub.
    d0 = cam.p(-0.5, -0.7, Zf)
    d1 = cam.p(0.5, fl, Zf)
    b = far_door(s, d0[0], d0[1], d1[0] - d0[0], d1[1] - d0[1], 2302, ajar=True)
    s.light(d1[0] - 4, (d0[1] + d1[1]) / 2, 24, 60, "#ffd090", 0.5)
    s.box("door at the far end (to the second hub)", *b)
    # The circle on the left wall.
    c = cam.p(wl, -0.2, 2.6)
    s.open('transform="translate(%s %s) scale(0.55 1)"' % (f(c[0]), f(c[1])))
    s.circle(0, 0, 62, "none", stroke="#d0c8b2", sw=9, op=0.6)
    s.close()
    s.box("circle painted on the wall", c[0] - 45, c[1] - 70, 90, 140)
    # Water along the floor, a rat-gnawed sack, rubble.
    puddle(s, 760, 640, 160, 18)
    puddle(s, 900, 780, 220, 30)
    s.path("M1110 780 C1130 720 1210 710 1240 750 C1270 790 1240 830 1190 835 C1140 840 1100 820 1110 780 Z", fill="#3a3122", stroke="#120e08", sw=3)
    debris(s, 300, 560, 1300, 890, 30, 2303)
    # Someone counted days on the right wall; the roof leaks rust down the left one.
    for g in range(5):
        for k in range(5):
            z = 2.2 + g * 0.35 + k * 0.05
            a, b2 = cam.p(wr, 0.45, z), cam.p(wr, 0.8, z)
            s.line(a[0], a[1], b2[0], b2[1], "#d0c8b2", 3, 0.5)
        a, b2 = cam.p(wr, 0.5, 2.18 + g * 0.35), cam.p(wr, 0.75, 2.42 + g * 0.35)
        s.line(a[0], a[1], b2[0], b2[1], "#d0c8b2", 3, 0.5)
    for z in (1.6, 3.4, 4.1):
        top, bot = cam.p(wl, cl, z), cam.p(wl, 0.9, z + 0.1)
        s.path("M%s %s L%s %s" % (f(top[0]), f(top[1]), f(bot[0]), f(bot[1])), stroke="#5a3418", sw=800 * 0.05 / z, op=0.35,
               extra='stroke-dasharray="%d 6"' % int(300 / z))
    for z in (2.4, 5.2, 8.0):
        p = cam.p(0, cl + 0.35, z)
        bulb(s, p[0], p[1], True, glow=700 / z, op=0.4, col="#d8e0a0")
    tint(s, "#c4ccb0", 0.3)
    arrow_back(s)
    finish(s, [(800, 300, 300, 300, 0.9), (800, 600, 320, 260, 0.6), (430, 450, 200, 300, 0.55)])


# ---------------------------------------------------------------- the junction room (rm_ch2_5)

def junction(s, lit):
    cam = Cam(800, 390, 760)
    Zn, Zf, wl, wr, fl, cl = 1.0, 5.5, -2.6, 2.6, 1.5, -1.6
    shell(s, cam, 2501, Zn, Zf, wl, wr, fl, cl, wall="#4d4b47", lit=lit)
    tunnel_pipes(s, cam, wl, wr, cl, Zn, Zf)
    # Three ways on: left wall door, back wall door, right wall door.
    b = side_door(s, cam, wl, 2.6, 3.7, -0.8, fl, "#3e4447", 2511)
    s.box("door, left (to the store corridor)", *b)
    d0 = cam.p(-0.55, -0.8, Zf)
    d1 = cam.p(0.55, fl, Zf)
    b = far_door(s, d0[0], d0[1], d1[0] - d0[0], d1[1] - d0[1], 2512, base="#463b33", window=True)
    s.box("door, back wall (to the kennel)", *b)
    b = side_door(s, cam, wr, 2.2, 3.3, -0.8, fl, "#3a4043", 2513)
    s.box("door, right (to the office)", *b)
    arrow_back(s)
    # The workbench by the back wall on the left, where the magnet lies.
    t0 = cam.p(-2.3, 0.55, 4.6)
    t1 = cam.p(-1.0, 0.55, 4.6)
    t2 = cam.p(-1.0, 0.55, 5.3)
    t3 = cam.p(-2.3, 0.55, 5.3)
    s.poly([t0, t1, t2, t3], "#5a4632", stroke="#1a120b", sw=3)
    f0 = cam.p(-2.3, 0.68, 4.6)
    f1 = cam.p(-1.0, 0.68, 4.6)
    s.poly([t0, t1, f1, f0], "#3a2c1e")
    for X in (-2.25, -1.05):
        a, bb = cam.p(X, 0.68, 4.62), cam.p(X, fl, 4.62)
        s.line(a[0], a[1], bb[0], bb[1], "#22190f", 8)
    s.box("workbench top (magnet lies here)", t0[0], t3[1] - 10, t1[0] - t0[0], t0[1] - t3[1] + 30)
    # A pegboard over the bench, the tools' painted outlines left where the tools were taken.
    p0, p1 = cam.p(-2.25, -0.75, Zf), cam.p(-1.05, 0.35, Zf)
    s.rect(p0[0], p0[1], p1[0] - p0[0], p1[1] - p0[1], "#4a3e2c", stroke="#1a140c", sw=3)
    holes = "".join("M%s %sh2v2h-2z" % (f(p0[0] + 8 + i * 12), f(p0[1] + 8 + j * 12))
                    for i in range(int((p1[0] - p0[0] - 10) / 12)) for j in range(int((p1[1] - p0[1] - 10) / 12)))
    s.path(holes, fill="#15110b", op=0.7)
    ox, oy = p0[0], p0[1]
    s.path("M%s %s l0 70 M%s %s l36 0 l0 16 l-36 0 z" % (f(ox + 30), f(oy + 30), f(ox + 12), f(oy + 20)), stroke="#d8d0b0", sw=3, op=0.5)
    s.path("M%s %s l60 0 l-8 60 l-52 0 z M%s %s l0 -14" % (f(ox + 70), f(oy + 24), f(ox + 72), f(oy + 24)), stroke="#d8d0b0", sw=3, op=0.5)
    s.path("M%s %s l0 80 m-8 -90 a10 10 0 1 0 16 0" % (f(ox + 138), f(oy + 40)), stroke="#d8d0b0", sw=3, op=0.5)
    # A vice, tins and a coil of wire on it.
    s.rect(t1[0] - 60, t1[1] - 38, 40, 30, "#3b3e40", stroke="#101111", sw=2)
    for k in range(3):
        xx = t0[0] + 20 + k * 26
        s.rect(xx, t3[1] - 30, 20, 26, "#5b5d5a", stroke="#151515", sw=1.5)
    # Shelves on the right wall with jars and boxes.
    for Y in (-0.6, 0.0):
        a, bb = cam.p(wr - 0.02, Y, 3.7), cam.p(wr - 0.02, Y, 5.2)
        c, d = cam.p(wr - 0.45, Y, 3.7), cam.p(wr - 0.45, Y, 5.2)
        s.poly([a, bb, d, c], "#3b2e21", stroke="#120d08", sw=2)
        r = random.Random(int(Y * 10) + 2514)
        for j in range(5):
            z = 3.8 + j * 0.27
            p = cam.p(wr - 0.25, Y, z)
            hh = 800 * r.uniform(0.12, 0.28) / z
            ww = 800 * 0.1 / z
            s.rect(p[0] - ww / 2, p[1] - hh, ww, hh, r.choice(["#4a4a42", "#5a4a35", "#33372f"]), stroke="#111", sw=1.5)
    puddle(s, 820, 700, 180, 22)
    debris(s, 240, 600, 1360, 890, 30, 2515)
    s.path("M1040 800 L1140 760 L1180 790 L1080 840 Z", fill="#2c2720", stroke="#0f0d0a", sw=2)
    if lit:
        p = cam.p(0, cl + 0.5, 3.2)
        bulb(s, p[0], p[1], True, glow=420, op=0.5)
        finish(s, [(800, 320, 520, 380, 0.9), (470, 560, 240, 300, 0.75), (1150, 520, 230, 300, 0.7), (800, 760, 380, 140, 0.5)])
    else:
        p = cam.p(0, cl + 0.5, 3.2)
        bulb(s, p[0], p[1], False)
        # Light comes only from the lamp of the lift corridor behind the camera and the door window.
        s.light(d0[0] + (d1[0] - d0[0]) / 2, d0[1] + 60, 60, 40, "#e0b070", 0.35)
        finish(s, [(800, 600, 520, 320, 0.45), (800, 380, 180, 200, 0.45), (430, 560, 200, 250, 0.3)], op=0.8, vign=0.9)
        # The kennel's lamp through the door window is the room's only light:
        # it lays a patch on the floor and catches the edges of the doors and the bench.
        dw, dh = d1[0] - d0[0], d1[1] - d0[1]
        wx, wy = d0[0] + dw * 0.5, d0[1] + dh * 0.2
        s.light(wx, wy, dw * 0.4, dh * 0.12, "#ffd08a", 0.55)
        s.poly([(wx - dw * 0.15, wy), (wx + dw * 0.15, wy), (wx + dw * 1.3, d1[1] + 170), (wx - dw * 1.3, d1[1] + 170)],
               "#ffd08a", op=0.06, extra='filter="%s"' % s.blur(18))
        s.light(wx, d1[1] + 90, dw * 1.4, 70, "#ffc880", 0.22)
        rim(s, [(d0[0] - 16, d1[1]), (d0[0] - 16, d0[1] - 16), (d1[0] + 16, d0[1] - 16), (d1[0] + 16, d1[1])], "#c8a070", 2, 0.3)
        for X, Za, Zb in ((wl, 2.6, 3.7), (wr, 2.2, 3.3)):
            fr, hp = side_door_outline(cam, X, Za, Zb, -0.8, fl)
            rim(s, [fr[0], fr[1], fr[2]], "#8a8478", 3, 0.4)
            s.light(fr[1][0], (fr[1][1] + fr[2][1]) / 2, 50, 300, "#b0a890", 0.16)
            glint(s, hp[0], hp[1], 4, "#d0c8b0", 0.6)
        rim(s, [t3, t2, t1], "#c8a878", 2, 0.4)
        rim(s, [t0, t1], "#d8b888", 2.5, 0.55)


@room("room_5_0", "rm_ch2_5 in the dark")
def junction_dark(s):
    junction(s, False)


@room("room_5", "rm_ch2_5 lit")
def junction_lit(s):
    junction(s, True)


# ---------------------------------------------------------------- the store corridor and what lies off it

def lit_tunnel(s, seed, Zf=6.0, wl=-2.2, wr=2.2, fl=1.5, cl=-1.5, wall="#4c4d50", bulbs=(2.8,), cam=None):
    cam = cam or Cam(800, 390, 760)
    shell(s, cam, seed, 1.0, Zf, wl, wr, fl, cl, wall=wall)
    tunnel_pipes(s, cam, wl, wr, cl, 1.0, Zf)
    return cam


def hang_bulbs(s, cam, cl, zs, glow=1100, col="#ffc283"):
    for z in zs:
        p = cam.p(0, cl + 0.45, z)
        top = cam.p(0, cl, z)
        s.line(p[0], top[1], p[0], p[1] - 26, "#0d0c0b", 3)
        bulb(s, p[0], p[1], True, glow=glow / z, op=0.45, col=col)


def tube_lamps(s, cam, cl, zs, col="#d6ecff", glow=1000, dead=()):
    """Fluorescent tubes across the ceiling; a dead one stays grey."""
    for i, z in enumerate(zs):
        a0, a1 = cam.p(-0.6, cl + 0.02, z), cam.p(0.6, cl + 0.02, z)
        t0, t1 = cam.p(-0.55, cl + 0.1, z), cam.p(0.55, cl + 0.1, z)
        th = 800 * 0.05 / z
        s.rect(a0[0], a0[1] - th * 0.4, a1[0] - a0[0], th * 1.4, "#1c1e20", stroke="#0a0a0a", sw=2)
        if i in dead:
            s.line(t0[0], t0[1] + th * 0.4, t1[0], t1[1] + th * 0.4, "#4a4c4c", th)
            continue
        m = cam.p(0, cl + 0.5, z)
        s.light(m[0], m[1] + 40, glow / z, glow / z * 0.7, col, 0.42)
        s.line(t0[0], t0[1] + th * 0.4, t1[0], t1[1] + th * 0.4, col, th * 2.6, 0.35)
        s.line(t0[0], t0[1] + th * 0.4, t1[0], t1[1] + th * 0.4, "#f4fbff", th)


def tint(s, col, op):
    """The colour of a room's light laid over the whole picture."""
    s.rect(0, 0, W, H, col, op=op, extra='style="mix-blend-mode:multiply"')


def wall_tiles(s, cam, X, Y0, Y1, Z0, Z1, rows=6, cols=14, col="#8a9290", op=0.25):
    """Old glazed tiles on a side wall: a faint grid and a few broken ones."""
    q = wall_poly(cam, X, X, Y0, Y1, Z0, Z1, "side")
    s.poly(q, col, op=op * 0.5)
    for j in range(rows + 1):
        Y = Y0 + (Y1 - Y0) * j / rows
        a, b = cam.p(X, Y, Z0), cam.p(X, Y, Z1)
        s.line(a[0], a[1], b[0], b[1], "#101212", 1.5, 0.5)
    for j in range(cols + 1):
        Z = Z0 + (Z1 - Z0) * (j / float(cols)) ** 1.6
        a, b = cam.p(X, Y0, Z), cam.p(X, Y1, Z)
        s.line(a[0], a[1], b[0], b[1], "#101212", 1.5, 0.5)
    r = random.Random(int(X * 100) + rows)
    for _ in range(6):
        j, k = r.randrange(rows), r.randrange(cols)
        Za = Z0 + (Z1 - Z0) * (k / float(cols)) ** 1.6
        Zb = Z0 + (Z1 - Z0) * ((k + 1) / float(cols)) ** 1.6
        Ya = Y0 + (Y1 - Y0) * j / rows
        s.poly(wall_poly(cam, X, X, Ya, Ya + (Y1 - Y0) / rows, Za, Zb, "side"), "#0e0f0f", op=0.7)


def crate(s, x, y, w, h, seed, col="#4d3b28"):
    s.rect(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, lighten(col, 1.1)), (1, darken(col, 0.6))]), stroke="#120d08", sw=2.5)
    for k in (1, 2):
        s.line(x, y + h * k / 3, x + w, y + h * k / 3, "#1b140c", 2)
    s.line(x + 4, y + 4, x + w - 4, y + h - 4, "#2a1f14", 3, 0.7)


@room("room_8", "rm_ch2_6: the store corridor, a door to the left (table room) and one to the right (cabinet room)")
def store_corridor(s):
    Zf, wl, wr, fl, cl = 6.5, -2.2, 2.2, 1.5, -1.5
    cam = lit_tunnel(s, 2601, Zf, wl, wr, fl, cl)
    b = side_door(s, cam, wl, 3.0, 4.0, -0.8, fl, "#3d4346", 2611)
    s.box("door, left (to the table room)", *b)
    b = side_door(s, cam, wr, 3.6, 4.6, -0.8, fl, "#4a3d33", 2612, sign="B-2")
    s.box("door, right (to the cabinet room)", *b)
    bk = wall_poly(cam, wl, wr, cl, fl, Zf, Zf, "back")
    bx = quad_box(bk)
    # A collapse blocks the far end.
    r = random.Random(2613)
    for _ in range(26):
        x = r.uniform(bx[0], bx[0] + bx[2])
        y = r.uniform(bx[1] + bx[3] * 0.3, bx[1] + bx[3])
        rr = r.uniform(12, 40)
        s.poly([(x - rr, y + rr * 0.4), (x - rr * 0.3, y - rr * 0.6), (x + rr * 0.7, y - rr * 0.3), (x + rr, y + rr * 0.5)],
               r.choice(["#3b3934", "#2c2a26", "#4a4741"]), stroke="#121110", sw=1.5)
    for k in range(4):
        a = cam.p(-1.6 + k * 0.9, cl + 0.2, Zf - 0.1)
        b2 = cam.p(-1.2 + k * 0.7, fl, Zf - 0.6)
        s.line(a[0], a[1], b2[0], b2[1], "#5a4330", 9)
    crate(s, 300, 640, 150, 130, 2614)
    crate(s, 330, 560, 110, 84, 2615)
    # The store's racks: steel shelves of tins along the near right wall, half of them fallen.
    for Y in (-0.9, -0.3, 0.3, 0.9):
        # They end short of the cabinet room's door, which stays clear.
        q = [cam.p(wr - 0.02, Y, 1.2), cam.p(wr - 0.02, Y, 2.6), cam.p(wr - 0.5, Y, 2.6), cam.p(wr - 0.5, Y, 1.2)]
        s.poly(q, "#3c4042", stroke="#101111", sw=2)
        r = random.Random(int(Y * 10) + 2620)
        for j in range(7):
            z = 1.35 + j * 0.18
            if r.random() < 0.35:
                continue
            p = cam.p(wr - 0.28, Y, z)
            hh = 800 * r.uniform(0.14, 0.3) / z
            ww = 800 * r.uniform(0.1, 0.16) / z
            s.rect(p[0] - ww / 2, p[1] - hh, ww, hh, r.choice(["#5a5a50", "#6a5236", "#3e4a3a", "#7a6a48"]), stroke="#111", sw=1.5)
            s.rect(p[0] - ww / 2, p[1] - hh * 0.7, ww, hh * 0.3, "#b8ae90", op=0.35)
    for z in (1.2, 2.6):
        a, b2 = cam.p(wr - 0.5, -1.2, z), cam.p(wr - 0.5, fl, z)
        s.line(a[0], a[1], b2[0], b2[1], "#2a2d2e", 800 * 0.05 / z)
    r = random.Random(2621)
    for _ in range(7):
        x0, y0 = r.uniform(1000, 1250), r.uniform(760, 860)
        s.ellipse(x0, y0, 18, 10, r.choice(["#5a5a50", "#6a5236"]), extra='stroke="#111" stroke-width="1.5"')
    puddle(s, 820, 720, 170, 22)
    debris(s, 250, 600, 1350, 890, 26, 2616)
    hang_bulbs(s, cam, cl, (2.6, 5.4))
    arrow_back(s)
    finish(s, [(800, 320, 420, 360, 0.9), (440, 520, 220, 320, 0.75), (1180, 520, 220, 320, 0.75), (800, 760, 340, 140, 0.5)])


def dead_dog(s, x, y, k):
    """A starved dog lying on its side, head to the left: a big square-muzzled
    head with a floppy ear, a deep chest, paws and a brushy tail, so that it
    reads as a dog at a glance."""
    s.open('transform="translate(%s %s) scale(%s)"' % (f(x), f(y), f(k)))
    s.ellipse(-10, 52, 260, 26, "#000", 0.5)
    out = "#140e08"
    fur = s.lin(0, -90, 0, 50, [(0, "#8a7050"), (0.55, "#5e4a32"), (1, "#2e2418")])
    pale = "#a08a66"
    # The legs stretched stiffly out towards us, far pair darker and behind.
    for (hx, hy), (kx, ky), (px, py), col in (
            ((-95, 10), (-120, 40), (-150, 62), "#3e3020"), ((60, 8), (100, 40), (70, 64), "#3e3020"),
            ((-70, 14), (-80, 44), (-60, 66), "#5a4630"), ((130, 6), (165, 38), (140, 66), "#5a4630")):
        s.path("M%s %s L%s %s L%s %s" % (f(hx), f(hy), f(kx), f(ky), f(px), f(py)), stroke=out, sw=24)
        s.path("M%s %s L%s %s L%s %s" % (f(hx), f(hy), f(kx), f(ky), f(px), f(py)), stroke=col, sw=17)
        s.ellipse(px - 8, py + 2, 20, 10, col, extra='stroke="%s" stroke-width="3"' % out)
        for t in (-9, -1, 7):
            s.line(px - 8 + t, py - 2, px - 12 + t, py + 9, out, 1.6, 0.7)
    # Tail: thick at the root, a brush of fur at the end.
    s.path("M168 -22 C220 -30 248 0 262 34 C266 44 254 48 246 38 C232 12 212 -6 170 0 Z", fill=fur, stroke=out, sw=4)
    for j in range(5):
        s.line(238 + j * 5, 22 + j * 4, 252 + j * 5, 44 + j * 2, "#2e2418", 2, 0.7)
    # Body: deep chest behind the shoulder, tucked belly, round haunch; ragged fur on the back.
    body = ("M-130 -30 C-126 -60 -96 -78 -60 -74 C-30 -70 -6 -58 30 -54 C70 -52 100 -72 140 -64 "
            "C184 -54 198 -10 176 14 C160 30 128 24 104 8 C80 -4 50 0 20 6 C-10 14 -40 30 -82 30 "
            "C-122 30 -140 6 -130 -30 Z")
    s.path(body, fill=fur, stroke=out, sw=4)
    s.path("M-112 12 C-70 26 -30 16 10 6 C50 -2 80 -2 104 10 C80 4 50 6 16 14 C-20 22 -62 34 -112 22 Z", fill=pale, op=0.4)
    # Shoulder blade and hip bone standing out, a few ribs: it starved.
    s.path("M-96 -66 C-70 -52 -64 -30 -76 -6", stroke="#2a1f14", sw=3, op=0.6)
    s.path("M118 -62 C146 -50 158 -28 150 -4", stroke="#2a1f14", sw=3, op=0.6)
    for j in range(4):
        xx = -46 + j * 20
        s.path("M%s -58 Q%s -30 %s %s" % (f(xx), f(xx + 14), f(xx + 6), f(10 - j * 3)), stroke="#2a1f14", sw=2.5, op=0.4)
    r = random.Random(2710)
    for j in range(46):
        fx, fy = r.uniform(-120, 180), r.uniform(-60, 10)
        s.line(fx, fy, fx + r.uniform(4, 9), fy + r.uniform(1, 5), "#2a1f14", 1.5, 0.4)
    # Head: a broad skull, a square muzzle with a black nose, the jaw slack.
    s.path("M-120 -36 C-140 -58 -180 -72 -218 -58 C-240 -50 -252 -36 -256 -28 L-300 -22 "
           "C-314 -20 -318 -6 -312 4 C-306 14 -296 16 -286 14 L-246 14 C-214 26 -170 28 -140 14 C-124 6 -112 -14 -120 -36 Z",
           fill=fur, stroke=out, sw=4)
    s.path("M-300 -22 C-312 -26 -320 -14 -316 -6 C-312 0 -302 -2 -298 -8 Z", fill="#0c0906", stroke=out, sw=2)
    s.path("M-306 6 C-290 12 -268 12 -250 8", stroke=out, sw=3)
    s.path("M-296 10 C-300 20 -286 26 -274 22", fill="#5a2a24", stroke=out, sw=2)
    s.ellipse(-210, -32, 14, 8, "#1e150c", 0.7)
    s.path("M-222 -31 L-199 -33", stroke="#0a0806", sw=3)
    s.path("M-256 -26 L-236 -28", stroke="#2a1f14", sw=2.5, op=0.7)
    for j in range(4):
        s.circle(-282 + j * 7, -6 + (j % 2) * 5, 1.6, "#1a120b")
    # The ear hangs limp over the neck.
    s.path("M-182 -60 C-166 -70 -146 -62 -140 -40 C-134 -16 -144 6 -156 8 C-166 -6 -180 -34 -182 -60 Z",
           fill="#3e2e1c", stroke=out, sw=3)
    s.path("M-172 -52 C-160 -40 -156 -20 -156 0", stroke="#5e4a32", sw=3, op=0.6)
    s.close()


@room("room_5_1", "rm_ch2_7: the kennel corner, the dead dog by its bowl")
def kennel_room(s):
    face_wall(s, 2701, floor_y=640, ceil_y=30, light=(760, 300, 900), paint_y=460)
    pipe(s, [(-20, 80), (1620, 80)], 10)
    # A kennel of planks against the wall, a chain to a ring.
    kx, ky, kw, kh = 1040, 330, 330, 320
    s.poly([(kx - 20, ky + 40), (kx + kw / 2, ky - 70), (kx + kw + 20, ky + 40)], "#4a3522", stroke="#150e07", sw=4)
    s.rect(kx, ky + 30, kw, kh - 30, s.lin(kx, 0, kx + kw, 0, [(0, "#5a4230"), (1, "#2f2216")]), stroke="#150e07", sw=4)
    for j in range(1, 6):
        s.line(kx, ky + 30 + j * 50, kx + kw, ky + 30 + j * 50, "#1f160d", 2)
    s.path("M%s %s L%s %s A80 80 0 0 1 %s %s L%s %s Z" % (f(kx + 90), f(ky + kh), f(kx + 90), f(ky + 180), f(kx + 250), f(ky + 180), f(kx + 250), f(ky + kh)),
           fill="#060504")
    label(s, kx + kw / 2, ky + 80, "LUCKY", 34, col="#cfc4a4", op=0.5, family="DejaVu Serif")
    s.circle(900, 430, 12, "none", stroke="#6a6660", sw=5)
    s.path("M900 442 Q860 600 650 676", stroke="#6d6a62", sw=4, extra='stroke-dasharray="9 5"')
    # It was shut in here: claw marks gouged low on the wall, straw and a torn blanket.
    r = random.Random(2704)
    for g in range(6):
        gx, gy = 170 + g * 42 + r.uniform(-8, 8), 520 + r.uniform(-30, 30)
        for k in range(4):
            s.path("M%s %s q%s %s %s %s" % (f(gx + k * 9), f(gy), f(r.uniform(-4, 4)), f(40), f(r.uniform(-6, 2)), f(80 + r.uniform(-15, 15))),
                   stroke="#17120c", sw=3, op=0.8)
            s.path("M%s %s l%s %s" % (f(gx + k * 9 + 2), f(gy + 4), f(r.uniform(-3, 1)), f(70)), stroke="#8a8272", sw=1.2, op=0.4)
    s.path("M1000 650 C1060 630 1180 640 1260 656 C1300 670 1280 700 1220 704 C1140 710 1040 700 1000 690 C980 676 984 658 1000 650 Z",
           fill="#4a3f3a", stroke="#15110d", sw=3)
    s.path("M1030 672 C1090 664 1160 668 1230 680", stroke="#2a2320", sw=3, op=0.7)
    for _ in range(40):
        x0, y0 = r.uniform(380, 1300), r.uniform(650, 860)
        a = r.uniform(0, math.pi)
        s.line(x0, y0, x0 + math.cos(a) * 22, y0 + math.sin(a) * 6, "#8a7446", 2, 0.45)
    # Bowl, empty.
    s.ellipse(340, 720, 70, 20, "#3c3f41", extra='stroke="#111" stroke-width="3"')
    s.ellipse(340, 714, 52, 12, "#1a1b1c")
    dead_dog(s, 760, 720, 1.05)
    s.box("the dead dog", 460, 620, 520, 200)
    s.box("floor by the dog (the collar can lie here)", 960, 720, 140, 90)
    s.box("kennel", kx - 20, ky - 70, kw + 40, kh + 70)
    s.blood(700, 760, 20, 2702, op=0.45, drips=False)
    debris(s, 40, 650, 1560, 890, 24, 2703)
    bulb(s, 760, 150, True, glow=520, op=0.5)
    arrow_back(s)
    finish(s, [(760, 480, 520, 420, 0.9), (1200, 500, 220, 240, 0.6)])


def crt(s, x, y, w, h, screen_fill, glow=True):
    """An old terminal: beige case, deep screen."""
    s.rect(x - 30, y - 30, w + 60, h + 90, s.lin(0, y - 30, 0, y + h + 60, [(0, "#8d8674"), (1, "#4c483d")]), stroke="#141310", sw=4, rx=24)
    s.rect(x - 8, y - 8, w + 16, h + 16, "#1b1c1a", rx=30)
    s.rect(x, y, w, h, screen_fill, rx=26)
    s.rect(x + 20, y + 14, w - 40, h * 0.3, "#ffffff", op=0.05, rx=20)
    s.rect(x + w - 120, y + h + 26, 90, 14, "#2a2923", rx=4)
    s.circle(x + 30, y + h + 34, 7, "#3aff70" if glow else "#243026")
    if glow:
        s.light(x + w / 2, y + h / 2, w * 0.8, h * 0.8, "#5aff9a", 0.12)


@room("room_5_3", "rm_ch2_8: the office, a desk with the old terminal; the second screwdriver lies here")
def office(s):
    cam = Cam(800, 380, 760)
    Zn, Zb, wl, wr, fl, cl = 1.0, 4.2, -2.4, 2.4, 1.5, -1.6
    shell(s, cam, 2801, Zn, Zb, wl, wr, fl, cl, wall="#565040", back="#4a4536")
    # The office was papered once: faded stripes hang in strips from the walls.
    for X in (wl, wr):
        for j in range(9):
            z0 = 1.2 + j * 0.33
            q = wall_poly(cam, X, X, cl + 0.1, 0.35, z0, z0 + 0.16, "side")
            s.poly(q, "#6a6048", op=0.35)
    # A cork board of notices on the left wall and a clock stopped at twenty to four.
    pb = [cam.p(wl, -0.75, 2.3), cam.p(wl, -0.75, 3.3), cam.p(wl, -0.05, 3.3), cam.p(wl, -0.05, 2.3)]
    s.poly(pb, "#5a4028", stroke="#1a120a", sw=4)
    for k in range(5):
        z = 2.4 + k * 0.17
        Y = -0.65 + (k % 2) * 0.3
        s.poly([cam.p(wl, Y, z), cam.p(wl, Y, z + 0.13), cam.p(wl, Y + 0.28, z + 0.13), cam.p(wl, Y + 0.28, z)], "#b8b098", op=0.7)
        pin = cam.p(wl, Y + 0.02, z + 0.065)
        s.circle(pin[0], pin[1], 3, "#a02018")
    cc = cam.p(1.2, -0.9, Zb)
    s.circle(cc[0], cc[1], 34, "#cfc6a8", stroke="#1a1814", sw=5)
    for k in range(12):
        a = k * math.pi / 6
        s.line(cc[0] + math.cos(a) * 26, cc[1] + math.sin(a) * 26, cc[0] + math.cos(a) * 30, cc[1] + math.sin(a) * 30, "#2a2620", 2)
    s.line(cc[0], cc[1], cc[0] - 16, cc[1] + 6, "#1a1814", 4)
    s.line(cc[0], cc[1], cc[0] - 10, cc[1] - 22, "#1a1814", 2.5)
    s.path("M%s %s l8 30" % (f(cc[0] + 20), f(cc[1] + 10)), stroke="#1a1814", sw=1.5, op=0.7)
    # Desk against the back wall.
    t = [cam.p(-1.5, 0.45, 3.4), cam.p(0.9, 0.45, 3.4), cam.p(0.9, 0.45, 4.1), cam.p(-1.5, 0.45, 4.1)]
    fr = [t[0], t[1], cam.p(0.9, 0.58, 3.4), cam.p(-1.5, 0.58, 3.4)]
    s.poly(t, "#5a4632", stroke="#160f08", sw=3)
    s.poly(fr, "#3b2c1e")
    for X in (-1.45, 0.85):
        a, b = cam.p(X, 0.58, 3.42), cam.p(X, fl, 3.42)
        s.line(a[0], a[1], b[0], b[1], "#22190f", 10)
    d0 = cam.p(-1.5, 0.62, 3.42)
    d1 = cam.p(-0.7, fl - 0.1, 3.42)
    s.rect(d0[0], d0[1], d1[0] - d0[0], d1[1] - d0[1], "#45342a", stroke="#150e08", sw=2)
    for k in range(3):
        yy = d0[1] + (d1[1] - d0[1]) * (k + 0.5) / 3
        s.rect(d0[0] + 40, yy - 4, d1[0] - d0[0] - 80, 8, "#1f160f", rx=3)
    # The terminal on the desk.
    m0 = cam.p(-0.5, -0.35, 3.85)
    m1 = cam.p(0.4, 0.3, 3.85)
    crt(s, m0[0], m0[1], m1[0] - m0[0], m1[1] - m0[1], s.rad((m0[0] + m1[0]) / 2, (m0[1] + m1[1]) / 2, 120, [(0, "#1f4a2c"), (1, "#0b1a10")]))
    label(s, (m0[0] + m1[0]) / 2, (m0[1] + m1[1]) / 2 + 6, "PASSWORD: _", 16, col="#79f0a0", op=0.8, family="DejaVu Sans Mono", weight="normal")
    k0 = cam.p(-0.55, 0.45, 3.5)
    s.poly([k0, (k0[0] + 250, k0[1]), (k0[0] + 234, k0[1] - 30), (k0[0] + 16, k0[1] - 30)], "#77705e", stroke="#161510", sw=2)
    s.box("terminal on the desk (to its close-up)", m0[0] - 40, m0[1] - 40, m1[0] - m0[0] + 80, m1[1] - m0[1] + 130)
    # A bent desk lamp left of the terminal, still burning: the paper is read under it.
    s.ellipse(560, 474, 46, 10, "#0b0906", 0.6)
    s.poly([(526, 476), (594, 476), (586, 462), (534, 462)], "#2d2f2c", stroke="#0d0d0c", sw=2)
    s.path("M560 464 L548 402 L600 352", stroke="#0f100f", sw=11)
    s.path("M560 464 L548 402 L600 352", stroke="#4a4d48", sw=6)
    s.circle(548, 402, 7, "#5a5d57", stroke="#101110", sw=2)
    s.poly([(582, 330), (640, 352), (628, 392), (572, 372)], s.lin(572, 330, 640, 392, [(0, "#5e6a52"), (1, "#27301f")]),
           stroke="#0c0d0b", sw=3)
    s.ellipse(604, 386, 26, 9, "#fff1c0", 0.9, extra='transform="rotate(20 604 386)"')
    s.poly([(582, 384), (628, 396), (700, 470), (520, 470)], "#ffe9b0", op=0.12, extra='style="mix-blend-mode:screen"')
    s.light(600, 440, 150, 60, "#ffe2a0", 0.35)
    s.box("desk lamp (the paper is read under it)", 500, 320, 150, 160)
    s.box("desk top, right of the terminal (the paper lies here)", 925, 440, 70, 42)
    # Papers scattered, a fallen chair, a filing cabinet on the right.
    r = random.Random(2802)
    for _ in range(9):
        x, y = r.uniform(300, 1300), r.uniform(700, 860)
        s.rect(x, y, 60, 40, "#a9a38f", op=0.45, extra='transform="rotate(%s %s %s)"' % (f(r.uniform(-40, 40)), f(x), f(y)))
    s.path("M1000 800 L1090 700 M1040 840 L1150 740 M1000 800 L1040 840 M1090 700 L1150 740 M1090 700 L1060 610", stroke="#2a221a", sw=10)
    c0 = cam.p(1.6, -0.6, 3.6)
    c1 = cam.p(2.3, fl, 3.6)
    s.rect(c0[0], c0[1], c1[0] - c0[0], c1[1] - c0[1], s.lin(c0[0], 0, c1[0], 0, [(0, "#5b6058"), (1, "#343832")]), stroke="#121311", sw=3)
    for k in range(4):
        yy = c0[1] + (c1[1] - c0[1]) * (k + 0.5) / 4
        s.rect(c0[0] + 20, yy - 5, c1[0] - c0[0] - 40, 10, "#1a1c19", rx=3)
    rusty(s, [c0, (c1[0], c0[1]), c1, (c0[0], c1[1])], 2803, 0.6)
    s.box("floor in front of the desk (the screwdriver can lie here)", 560, 720, 260, 100)
    debris(s, 200, 640, 1400, 890, 22, 2804)
    hang_bulbs(s, cam, cl, (2.6,), glow=1300)
    arrow_back(s)
    finish(s, [(800, 380, 500, 380, 0.9), (700, 560, 300, 200, 0.7), (800, 780, 380, 120, 0.5), (590, 420, 160, 120, 0.8)])


def terminal_close(s, solved):
    face_wall(s, 2901, floor_y=H + 10, ceil_y=-10, base="#3a3a38", light=(800, 380, 900), paint_y=0)
    # The desk top across the bottom.
    s.rect(0, 640, W, 260, s.lin(0, 640, 0, 900, [(0, "#5b4631"), (1, "#2c2016")]))
    s.line(0, 640, W, 640, "#1a120a", 5)
    x, y, w, h = 420, 90, 760, 440
    scr = s.rad(x + w / 2, y + h / 2, 480, [(0, "#2c6a40"), (1, "#0a1a10")]) if solved else s.rad(x + w / 2, y + h / 2, 480, [(0, "#1c4028"), (1, "#07120b")])
    crt(s, x, y, w, h, scr)
    # Scan lines.
    d = "".join("M%s %sh%s" % (f(x + 10), f(y + 10 + k * 6), f(w - 20)) for k in range(int((h - 20) / 6)))
    s.path(d, stroke="#000", sw=2, op=0.25)
    if solved:
        # A note window open on the screen.
        s.rect(x + 60, y + 60, w - 120, h - 120, "#d7d1b6", op=0.85, rx=6)
        s.rect(x + 60, y + 60, w - 120, 34, "#5a6a52", rx=6)
        label(s, x + 80, y + 84, "NOTE.TXT", 20, col="#e8f0d8", anchor="start", family="DejaVu Sans Mono")
        s.box("note window on the screen (the clue text is drawn here)", x + 60, y + 94, w - 120, h - 154)
    else:
        label(s, x + 70, y + 90, "SHELTER 4 · TERMINAL", 24, col="#7cf0a2", op=0.8, anchor="start", family="DejaVu Sans Mono", weight="normal")
        label(s, x + 70, y + 200, "PASSWORD:", 30, col="#7cf0a2", op=0.9, anchor="start", family="DejaVu Sans Mono", weight="normal")
        s.rect(x + 270, y + 165, 300, 50, "#0b1a10", stroke="#7cf0a2", sw=2, op=0.7)
        s.box("password field (the typed digits are drawn here)", x + 270, y + 165, 300, 50)
    s.box("screen", x, y, w, h)
    # The keyboard: a number row of ten keys and a dead key beside it.
    s.poly([(250, 700), (1350, 700), (1400, 880), (200, 880)], s.lin(0, 700, 0, 880, [(0, "#8a8370"), (1, "#5a5446")]), stroke="#161510", sw=4)
    kx, ky, kw_, kh_ = 290, 725, 80, 66
    for i, lab in enumerate("1234567890"):
        key(s, kx + i * (kw_ + 12), ky, kw_, kh_, lab, face="#c6bfaa")
        s.box("key %s" % lab, kx + i * (kw_ + 12), ky, kw_, kh_)
    key(s, kx + 10 * (kw_ + 12), ky, 130, kh_, "DEL", face="#a89f88", fs=24)
    s.box("key DEL (types nothing)", kx + 10 * (kw_ + 12), ky, 130, kh_)
    for j in range(8):
        key(s, 310 + j * 124, 805, 112, 54, "", face="#a9a18c")
    s.box("the keyboard", 200, 700, 1200, 180)
    cable(s, 800, 880, 1500, 620, 60, sw=6)
    stains(s, (200, 690, 1200, 200), 8, 2902, col="#1a140d", op=0.3)
    arrow_back(s)
    finish(s, [(800, 330, 600, 380, 0.95), (800, 780, 700, 160, 0.7)], op=0.55)


@room("room_5_5", "rm_ch2_11: the terminal close-up, locked (pad a)")
def terminal_locked(s):
    terminal_close(s, False)


@room("render_7", "rm_ch2_11 once pad a is solved: the note open on the screen")
def terminal_open(s):
    terminal_close(s, True)


@room("room_8_1", "rm_ch2_9: the table room, a table with straps")
def table_room(s):
    cam = Cam(800, 380, 760)
    Zn, Zb, wl, wr, fl, cl = 1.0, 4.6, -2.5, 2.5, 1.5, -1.6
    shell(s, cam, 3001, Zn, Zb, wl, wr, fl, cl, wall="#4b4946")
    # Tiled like a surgery, to the height of a man, and a drain in the floor under the table.
    for X in (wl, wr):
        wall_tiles(s, cam, X, -0.4, fl, Zn, Zb, rows=8, cols=12, col="#a0aaa4", op=0.35)
    bq = wall_poly(cam, wl, wr, -0.4, fl, Zb, Zb, "back")
    s.poly(bq, "#a0aaa4", op=0.17)
    for j in range(9):
        Y = -0.4 + (fl + 0.4) * j / 8
        a, b2 = cam.p(wl, Y, Zb), cam.p(wr, Y, Zb)
        s.line(a[0], a[1], b2[0], b2[1], "#101212", 1.5, 0.5)
    for j in range(21):
        X = wl + (wr - wl) * j / 20
        a, b2 = cam.p(X, -0.4, Zb), cam.p(X, fl, Zb)
        s.line(a[0], a[1], b2[0], b2[1], "#101212", 1.5, 0.5)
    dc = cam.p(0, fl, 3.2)
    s.ellipse(dc[0], dc[1], 46, 12, "#0a0a0a", extra='stroke="#5a5e5e" stroke-width="3"')
    for k in range(-3, 4):
        s.line(dc[0] + k * 11, dc[1] - 9, dc[0] + k * 11, dc[1] + 9, "#4a4e4e", 2.5)
    for k in range(3):
        a = cam.p(-0.9 + k * 0.9, fl, 2.0)
        s.line(a[0], a[1], dc[0] + (k - 1) * 20, dc[1], "#2a0806", 10, 0.35)
    # The table, a steel slab on legs, with leather straps.
    t = [cam.p(-1.1, 0.5, 2.6), cam.p(1.1, 0.5, 2.6), cam.p(1.1, 0.5, 3.8), cam.p(-1.1, 0.5, 3.8)]
    s.poly(t, s.lin(0, t[2][1], 0, t[0][1], [(0, "#5d6062"), (1, "#34383a")]), stroke="#0f1010", sw=3)
    front = [t[0], t[1], cam.p(1.1, 0.62, 2.6), cam.p(-1.1, 0.62, 2.6)]
    s.poly(front, "#26292b")
    for X, Z in ((-1.05, 2.62), (1.05, 2.62), (-1.05, 3.78), (1.05, 3.78)):
        a, b = cam.p(X, 0.62, Z), cam.p(X, fl, Z)
        s.line(a[0], a[1], b[0], b[1], "#1b1d1e", 12)
    rusty(s, t, 3002, 0.8)
    for X in (-0.75, -0.2, 0.35, 0.8):
        a, b = cam.p(X, 0.5, 2.6), cam.p(X, 0.5, 3.8)
        s.line(a[0] - 12, a[1], a[0] + 12, a[1], "#3a2414", 14)
        s.path("M%s %s L%s %s" % (f(a[0]), f(a[1]), f(a[0] + 8), f(a[1] + 60)), stroke="#3a2414", sw=10)
        s.rect(a[0] - 8, a[1] - 6, 16, 12, "#8a8270", stroke="#111", sw=1.5)
    s.blood(800, 560, 26, 3003, op=0.6)
    s.splat(870, 760, 30, 3004, op=0.6)
    tb = quad_box(t)
    s.box("the table with straps", tb[0], tb[1], tb[2], tb[3] + 200)
    # A lamp on a stand, tools on a tray, the toy car in a corner.
    s.line(1260, 200, 1300, 780, "#1d1e1e", 8)
    s.poly([(1190, 190), (1330, 190), (1290, 240), (1230, 240)], "#3b3e3f", stroke="#111", sw=2)
    s.rect(380, 600, 180, 14, "#6a6e70", stroke="#111", sw=2)
    s.line(400, 614, 390, 780, "#222", 6)
    s.line(540, 614, 550, 780, "#222", 6)
    for k in range(4):
        s.line(400 + k * 38, 596, 430 + k * 38, 582, "#a0a4a6", 4)
    s.box("corner by the tray (the toy car can lie here)", 320, 760, 220, 110)
    debris(s, 200, 640, 1400, 890, 24, 3005)
    tube_lamps(s, cam, cl, (3.6,), col="#d8f0e8", glow=1900)
    tint(s, "#b8c8c0", 0.3)
    arrow_back(s)
    finish(s, [(800, 420, 520, 380, 0.9), (800, 700, 400, 180, 0.6)])


def cabinet_scene(s, stage):
    """The cabinet room; stage 0 shut, 1..3 the doors swinging, 4 open and empty."""
    face_wall(s, 3101, floor_y=780, light=(800, 260, 900), paint_y=540)
    pipe(s, [(-20, 76), (1620, 76)], 11)
    x, y, w, h = 560, 130, 480, 650
    s.poly([(x + 10, y + h), (x + w + 40, y + h), (x + w + 10, y + h + 24), (x - 10, y + h + 24)], "#000", op=0.5)
    s.rect(x - 6, y - 6, w + 12, h + 12, "#121312")
    s.rect(x, y, w, h, "#0c0d0c" if stage else s.lin(x, 0, x + w, 0, [(0, "#3f4a44"), (0.5, "#677467"), (1, "#3d473f")]), stroke="#111", sw=4)
    if stage:
        # Inside: shelves, and the key on its hook until it is taken.
        for k in range(3):
            s.rect(x + 10, y + 160 + k * 170, w - 20, 12, "#3a403c")
        s.line(x + w / 2, y + 60, x + w / 2, y + 80, "#8a8a80", 4)
        if stage < 4:
            s.path("M%s %s l0 40 m-10 0 a10 10 0 1 0 20 0 a10 10 0 1 0 -20 0" % (f(x + w / 2), f(y + 80)), stroke="#c8a94a", sw=5)
            s.path("M%s %s l0 60 l14 0 m-14 -16 l10 0" % (f(x + w / 2), f(y + 140)), stroke="#c8a94a", sw=5)
        s.rect(x + 60, y + 360, 120, 80, "#3d2f22", stroke="#111", sw=2)
        s.rect(x + 300, y + 540, 90, 70, "#2d3331", stroke="#111", sw=2)
        open_k = min(1.0, stage / 3.0)
        for side in (-1, 1):
            hx = x if side < 0 else x + w
            leaf_w = (w / 2) * math.cos(open_k * 1.3)
            out = (w / 2) * math.sin(open_k * 1.3) * 0.35
            ex = hx - side * leaf_w if False else hx + side * (w / 2 - leaf_w) * 0 - side * 0
            tip = hx - side * leaf_w * -1 if False else hx + (-side) * leaf_w * -1
            tipx = hx + side * 0 + (-side) * 0
            # the leaf turns about its hinge towards the camera: it shrinks and spreads outwards
            tipx = hx + side * (w / 2) * math.sin(open_k * 1.3) * 0.9 - side * 0
            leaf = [(hx, y), (tipx, y - out), (tipx, y + h + out), (hx, y + h)]
            s.poly(leaf, s.lin(hx, 0, tipx, 0, [(0, "#3d473f"), (1, "#6a776a")]), stroke="#111", sw=3)
            rusty(s, leaf, 3110 + side, 0.5)
    else:
        s.rect(x, y, w, 20, "#7d8a7a")
        s.line(x + w / 2, y + 26, x + w / 2, y + h - 14, "#1a1d1a", 4)
        for dx in (-1, 1):
            px = x + w / 2 + dx * (w / 4)
            for k in range(6):
                s.rect(px - 36, y + 60 + k * 14, 72, 5, "#232823", rx=2)
        rusty(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 3102, 0.8)
        # The code pad on its right door.
        s.rect(x + w - 130, y + 260, 90, 120, "#1c1e1f", stroke="#6a6e70", sw=2, rx=6)
        s.rect(x + w - 118, y + 272, 66, 20, "#0b1a10", stroke="#333", sw=1)
        for i in range(12):
            s.rect(x + w - 118 + (i % 3) * 23, y + 300 + (i // 3) * 19, 18, 14, "#8a877c", rx=2)
        s.rect(x + w / 2 - 30, y + h * 0.48, 8, 50, "#a5ab9f", rx=2)
        s.rect(x + w / 2 + 22, y + h * 0.48, 8, 50, "#a5ab9f", rx=2)
    s.box("the cabinet", x, y, w, h)
    s.box("code pad on the cabinet", x + w - 130, y + 260, 90, 120)
    s.box("inside the cabinet (the old key hangs here)", x + w / 2 - 40, y + 50, 80, 170)
    # Clutter on either side.
    crate(s, 220, 620, 190, 160, 3103)
    s.path("M1180 780 C1190 700 1260 690 1300 710 C1340 730 1360 770 1350 790 Z", fill="#5b4a33", stroke="#221a10", sw=3)
    s.rect(1200, 470, 220, 14, "#3b2e21", stroke="#111", sw=2)
    for k in range(4):
        s.rect(1215 + k * 50, 420, 34, 50, "#4c4d48", stroke="#111", sw=1.5)
    debris(s, 40, 790, 1560, 890, 18, 3104)
    bulb(s, 800, 60, True, glow=560, op=0.45)
    arrow_back(s)
    finish(s, [(800, 420, 460, 440, 0.9), (300, 680, 200, 150, 0.5), (1300, 600, 200, 200, 0.5)])


@room("room_8_3", "rm_ch2_10: the cabinet room, cabinet shut")
def cabinet_room(s):
    cabinet_scene(s, 0)


@room("room_8_3_button", "rm_ch2_18: the cabinet's code pad, close up (pad b, variant 2)")
def cabinet_pad(s):
    s.rect(0, 0, W, H, s.lin(0, 0, W, 0, [(0, "#2f3934"), (0.5, "#5e6b5f"), (1, "#2f3934")]))
    rusty(s, [(0, 0), (W, 0), (W, H), (0, H)], 3201, 2.0)
    s.rect(560, 0, 10, H, "#151815")
    pad_frame(s, 620, 150, 420, 640)
    keypad(s, 670, 260, 96, 96, 22, ["1", "2", "3", "4", "5", "6", "7", "8", "9", "C", "0", None], face="#bfb9a6")
    s.box("display (the typed digits show at the top of the view)", 670, 170, 320, 70)
    s.rect(670, 170, 320, 70, "#0a140d", stroke="#2a2f2a", sw=2)
    label(s, 830, 830, "CLEAR = C", 22, col="#cfc8b0", op=0.5)
    arrow_back(s)
    finish(s, [(830, 450, 500, 460, 0.9)], op=0.5)


def pad_frame(s, x, y, w, h):
    s.rect(x - 10, y - 10, w + 20, h + 20, "#0b0c0c", rx=18)
    s.rect(x, y, w, h, s.lin(x, y, x + w, y + h, [(0, "#4a4e50"), (1, "#1f2224")]), stroke="#6a6e70", sw=3, rx=14)
    for cx, cy in ((x + 18, y + 18), (x + w - 18, y + 18), (x + 18, y + h - 18), (x + w - 18, y + h - 18)):
        s.circle(cx, cy, 7, "#7a7e80", stroke="#111", sw=2)


def door_pad_view(s, seed, with_number=False, with_symbols=False):
    """A steel door filling the left of the frame, its keypad on the wall beside it."""
    face_wall(s, seed, floor_y=H + 10, ceil_y=-10, light=(1000, 350, 900), paint_y=620)
    steel_door(s, 40, 60, 560, 900, seed + 1, base="#3b4043", rust=False, handle="right")
    rusty(s, [(40, 60), (600, 60), (600, 900), (40, 900)], seed + 2)
    s.box("the door", 24, 44, 592, 856)
    pad_frame(s, 880, 250, 380, 560)
    s.rect(920, 280, 300, 80, "#0a140d", stroke="#2a2f2a", sw=2)
    s.box("display (the typed digits show here)", 920, 280, 300, 80)
    keypad(s, 920, 390, 84, 84, 24, ["1", "2", "3", "4", "5", "6", "7", "8", "9", None, "0", None], face="#bdb6a2")
    cable(s, 1070, 250, 1100, -10, 20, sw=6)
    if with_number:
        painted_number(s, 1080, 190, 110, seed + 3)
        s.box("3084 painted on the wall", 930, 90, 300, 130)
    if with_symbols:
        symbols(s, 1330, 360, 70, 0, which="o")
        symbols(s, 1330, 480, 70, 0, which="t")
        symbols(s, 1330, 600, 70, 0, which="s")
        symbols(s, 1330, 720, 70, 0, which="d")
        s.box("four symbols beside the keypad", 1280, 300, 100, 480)
    arrow_back(s)
    finish(s, [(1070, 500, 520, 460, 0.9), (320, 480, 300, 400, 0.5)], op=0.5)


@room("room_2", "rm_ch2_12: the door keypad (pad b, variant 0), 3084 on the wall")
def door_pad_b0(s):
    door_pad_view(s, 3301, with_number=True)


@room("room_3", "rm_ch2_15: the door keypad (pad b, variant 1), four symbols beside it")
def door_pad_b1(s):
    door_pad_view(s, 3401, with_symbols=True)


@room("room_1", "rm_ch2_2: the second hub; doors with keypads left and right, the lift corridor ahead")
def hub_b(s):
    cam = Cam(800, 390, 760)
    Zn, Zf, wl, wr, fl, cl = 1.0, 6.5, -2.4, 2.4, 1.5, -1.6
    shell(s, cam, 3501, Zn, Zf, wl, wr, fl, cl, wall="#4d4e51")
    tunnel_pipes(s, cam, wl, wr, cl, Zn, Zf)
    b = side_door(s, cam, wl, 2.6, 3.7, -0.8, fl, "#3c4245", 3511)
    s.box("door with keypad, left (pad b, to the box room)", *b)
    kp = cam.p(wl, 0.05, 3.95)
    s.rect(kp[0] - 12, kp[1] - 24, 24, 44, "#1c1e1f", stroke="#6a6e70", sw=1.5)
    s.circle(kp[0], kp[1] - 14, 3, "#ff3b2a")
    s.box("keypad, left", kp[0] - 20, kp[1] - 32, 40, 60)
    b = side_door(s, cam, wr, 2.8, 3.9, -0.8, fl, "#463c34", 3512)
    s.box("door with keypad, right (pad b, to the drain side)", *b)
    kp2 = cam.p(wr, 0.05, 2.55)
    s.rect(kp2[0] - 12, kp2[1] - 24, 24, 44, "#1c1e1f", stroke="#6a6e70", sw=1.5)
    s.circle(kp2[0], kp2[1] - 14, 3, "#ff3b2a")
    s.box("keypad, right", kp2[0] - 20, kp2[1] - 32, 40, 60)
    # The number painted on the far wall, left of the corridor.
    np_ = cam.p(-1.55, -0.35, Zf)
    painted_number(s, np_[0], np_[1], 58, 3513)
    s.box("3084 painted on the far wall", np_[0] - 80, np_[1] - 55, 160, 80)
    # Ahead: the lift corridor, lit yellow, and the way back to the first hub on the right far.
    bk = wall_poly(cam, -0.7, 0.7, -0.9, fl, Zf, Zf, "back")
    s.poly(bk, "#060605")
    bx = quad_box(bk)
    s.light(bx[0] + bx[2] / 2, bx[1] + bx[3] * 0.7, 90, 110, "#e0b060", 0.3)
    hazard_sign(s, bx[0] + bx[2] + 60, bx[1] + 40, 20, "LIFT")
    s.box("corridor ahead (to the lift)", bx[0] - 10, bx[1] - 40, bx[2] + 20, bx[3] + 40)
    b = opening(s, cam, wr, 4.9, 5.8, -0.7, fl)
    s.box("side passage, right far (back to the first hub)", *b)
    crate(s, 250, 650, 150, 140, 3514)
    puddle(s, 800, 720, 170, 22)
    debris(s, 250, 600, 1350, 890, 26, 3515)
    # Unlike the first hub, this one was fitted with tubes: a cold light, one of them dead.
    tube_lamps(s, cam, cl, (3.0, 4.5, 6.1), glow=1500, dead=(1,))
    tint(s, "#b4c6d4", 0.3)
    arrow_back(s)
    finish(s, [(800, 320, 460, 360, 0.9), (420, 520, 240, 320, 0.8), (1180, 520, 240, 320, 0.75), (800, 760, 360, 140, 0.5)])


@room("render_2_v2", "rm_ch2_13: the box room past pad b; the locked box (way to the sudoku room)")
def box_room(s):
    cam = Cam(800, 390, 760)
    Zn, Zb, wl, wr, fl, cl = 1.0, 5.0, -2.4, 2.4, 1.5, -1.6
    shell(s, cam, 3601, Zn, Zb, wl, wr, fl, cl, wall="#4b4c4e")
    tunnel_pipes(s, cam, wl, wr, cl, Zn, Zb)
    # The locked box: a steel chest with a padlocked hatch, big enough to crawl through.
    x, y, w, h = 620, 470, 360, 230
    s.poly([(x, y), (x + w, y), (x + w - 40, y - 60), (x + 40, y - 60)], "#59605d", stroke="#111", sw=3)
    s.rect(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, "#48504d"), (0.5, "#6c7570"), (1, "#3a413e")]), stroke="#111", sw=4)
    rusty(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 3602, 1.2)
    for k in range(3):
        s.rect(x + 20 + k * 120, y + 8, 80, 14, "#2a2f2d", rx=3)
    s.rect(x + w / 2 - 26, y + 40, 52, 36, "#1c1e1d", stroke="#777", sw=2, rx=4)
    s.path("M%s %s a22 22 0 0 1 44 0" % (f(x + w / 2 - 22), f(y + 90)), stroke="#8c8a80", sw=7)
    s.rect(x + w / 2 - 28, y + 88, 56, 46, "#a08a3a", stroke="#2a2208", sw=3, rx=5)
    s.circle(x + w / 2, y + 108, 6, "#2a2208")
    s.box("the locked box (padlock on its front)", x, y - 60, w, h + 60)
    s.box("padlock", x + w / 2 - 30, y + 60, 60, 80)
    # Shelves on both walls, junk.
    for X, dx in ((wl, 0.45), (wr, -0.45)):
        for Y in (-0.7, -0.1, 0.5):
            a, b = cam.p(X, Y, 2.0), cam.p(X, Y, 4.6)
            c, d = cam.p(X + dx, Y, 2.0), cam.p(X + dx, Y, 4.6)
            s.poly([a, b, d, c], "#3b2e21", stroke="#120d08", sw=2)
            r = random.Random(int(Y * 10 + X * 7) + 3603)
            for j in range(6):
                z = 2.2 + j * 0.4
                pp = cam.p(X + dx * 0.5, Y, z)
                hh = 800 * r.uniform(0.1, 0.3) / z
                ww = 800 * r.uniform(0.08, 0.2) / z
                s.rect(pp[0] - ww / 2, pp[1] - hh, ww, hh, r.choice(["#4a4a42", "#5a4a35", "#33372f", "#6a5e48"]), stroke="#111", sw=1.5)
    s.box("lower shelf, left (an item can lie here)", 150, 560, 220, 80)
    puddle(s, 800, 790, 200, 24)
    debris(s, 250, 620, 1350, 890, 24, 3604)
    hang_bulbs(s, cam, cl, (2.8,), glow=1200)
    arrow_back(s)
    b = opening(s, cam, wr, 4.0, 4.7, -0.7, fl)
    s.box("opening, right far (on to the corridor)", *b)
    finish(s, [(800, 420, 520, 400, 0.9), (800, 760, 360, 140, 0.5)])


@room("render_1_v2", "rm_ch2_14: the symbol corridor; the battery-box niche on the right, symbols scratched on the left")
def symbol_corridor(s):
    Zf, wl, wr, fl, cl = 7.0, -1.8, 1.8, 1.5, -1.4
    cam = lit_tunnel(s, 3701, Zf, wl, wr, fl, cl, wall="#4a4b4d")
    # Scratched symbols: triangle, square, diamond.
    for i, c in enumerate("tsd"):
        p = cam.p(wl, -0.35, 2.2 + i * 0.7)
        sz = 800 * 0.32 / (2.2 + i * 0.7)
        s.open('transform="translate(%s %s) scale(0.55 1) translate(%s %s)"' % (f(p[0]), f(p[1]), f(-p[0]), f(-p[1])))
        symbols(s, p[0], p[1], sz, 0, which=c, sw=7)
        s.close()
    a = cam.p(wl, -0.7, 2.0)
    b = cam.p(wl, 0.1, 3.8)
    s.box("symbols scratched on the wall", a[0] - 10, a[1], b[0] - a[0] + 20, b[1] - a[1])
    # The niche with the battery box, right.
    b = opening(s, cam, wr, 3.0, 3.9, -0.6, 0.9)
    s.box("niche, right (to the battery box)", *b)
    bp = cam.p(wr, 0.1, 3.45)
    s.rect(bp[0] - 20, bp[1] - 30, 40, 50, "#3d423f", stroke="#111", sw=2)
    s.circle(bp[0], bp[1] - 16, 4, "#3a1a14")
    # Far end: a door back to the box room.
    d0 = cam.p(-0.5, -0.7, Zf)
    d1 = cam.p(0.5, fl, Zf)
    b = far_door(s, d0[0], d0[1], d1[0] - d0[0], d1[1] - d0[1], 3702)
    s.box("door at the far end (to the box room)", *b)
    puddle(s, 800, 700, 150, 20)
    debris(s, 300, 600, 1300, 890, 24, 3703)
    hang_bulbs(s, cam, cl, (2.5, 5.5))
    arrow_back(s)
    finish(s, [(800, 320, 380, 340, 0.9), (470, 460, 200, 300, 0.7), (1130, 470, 200, 280, 0.7), (800, 760, 300, 140, 0.5)])


def battery_box(s, state):
    """state 0 empty, 1 battery in, 3 the box opened."""
    face_wall(s, 3801, floor_y=H + 10, ceil_y=-10, base="#47494a", light=(800, 400, 850), paint_y=640)
    pipe(s, [(-20, 120), (1620, 120)], 12)
    x, y, w, h = 480, 200, 640, 500
    s.rect(x - 12, y - 12, w + 24, h + 24, "#0d0e0e", rx=10)
    s.rect(x, y, w, h, s.lin(x, y, x + w, y + h, [(0, "#6a6f6a"), (0.5, "#4c524e"), (1, "#2e3330")]), stroke="#111", sw=4, rx=8)
    rusty(s, [(x, y), (x + w, y), (x + w, y + h), (x, y + h)], 3802, 0.9)
    label(s, x + w / 2, y + 50, "MECHANISM · 9V", 28, col="#d4cbb0", op=0.55)
    # The battery cradle, lower left.
    cx, cy, cw, ch = x + 50, y + 300, 250, 150
    s.rect(cx, cy, cw, ch, "#141615", stroke="#7a7e7a", sw=3, rx=6)
    s.rect(cx + 20, cy + 30, 20, 90, "#8a6a30")
    s.rect(cx + cw - 40, cy + 30, 20, 90, "#8a6a30")
    label(s, cx + 55, cy + 20, "+", 24, col="#d4cbb0", op=0.6)
    label(s, cx + cw - 55, cy + 20, "−", 24, col="#d4cbb0", op=0.6)
    if state >= 1:
        s.rect(cx + 40, cy + 35, cw - 80, 80, s.lin(0, cy + 35, 0, cy + 115, [(0, "#3a6a9a"), (1, "#1c3450")]), stroke="#0a0a0a", sw=2, rx=8)
        s.rect(cx + 40, cy + 35, 40, 80, "#c8a94a", rx=6)
        label(s, cx + cw / 2 + 20, cy + 88, "9V", 30, col="#e8e4d8", op=0.8)
    s.box("battery cradle", cx, cy, cw, ch)
    # The lamp of the box and its little door, upper right.
    lamp_on = state >= 1
    s.circle(x + w - 90, y + 130, 26, "#3aff70" if lamp_on else "#1e2a20", stroke="#111", sw=3)
    if lamp_on:
        s.light(x + w - 90, y + 130, 90, 90, "#5aff8a", 0.35)
    dx, dy, dw, dh = x + 340, y + 200, 250, 250
    if state >= 3:
        s.rect(dx, dy, dw, dh, "#070707", stroke="#555", sw=3)
        s.rect(dx + 10, dy + dh - 30, dw - 20, 20, "#2a2d2b")
        s.poly([(dx + dw, dy), (dx + dw + 150, dy - 30), (dx + dw + 150, dy + dh + 30), (dx + dw, dy + dh)],
               s.lin(dx + dw, 0, dx + dw + 150, 0, [(0, "#3a3f3c"), (1, "#6a706b")]), stroke="#111", sw=3)
        s.box("inside the opened box (the paper part shows here)", dx, dy, dw, dh)
    else:
        s.rect(dx, dy, dw, dh, s.lin(dx, dy, dx + dw, dy + dh, [(0, "#5a605b"), (1, "#3a3f3c")]), stroke="#111", sw=3)
        s.rect(dx + dw - 40, dy + dh / 2 - 30, 16, 60, "#8a8e88", rx=4)
        s.line(dx + 30, dy + 40, dx + dw - 60, dy + 40, "#222", 2, 0.6)
        s.box("the box's little door (shut)", dx, dy, dw, dh)
    s.box("the battery box", x, y, w, h)
    for k in range(4):
        cable(s, x + 100 + k * 140, y, x + 60 + k * 180, 120, 20, sw=5)
    stains(s, (0, 700, W, 200), 10, 3803, op=0.3)
    bulb(s, 800, 40, True, glow=520, op=0.4)
    arrow_back(s)
    finish(s, [(800, 440, 520, 420, 0.9)], op=0.55)


@room("render_0", "rm_ch2_16: the battery box, empty")
def battery_empty(s):
    battery_box(s, 0)


@room("render_1", "rm_ch2_16: the battery box with the battery in, its lamp lit")
def battery_in(s):
    battery_box(s, 1)


@room("render_3", "rm_ch2_16: the battery box after the hoops, its little door open")
def battery_open(s):
    battery_box(s, 3)


@room("obr_render_0", "rm_ch2_17: the hoops tower, three pegs on a board. Peg centres at x = 600, 800 and 1000 (200 apart, as the tower draws its hoops), the shelf they stand on has its top at y = 660; the lowest hoop sits just above it")
def hoops(s):
    face_wall(s, 3901, floor_y=H + 10, ceil_y=-10, base="#444547", light=(800, 380, 850), paint_y=0)
    # A plank board fixed to the wall; the pegs stand on a shelf.
    s.rect(300, 150, 1000, 600, s.lin(0, 150, 0, 750, [(0, "#5a4432"), (1, "#33251a")]), stroke="#140e08", sw=5)
    for k in range(1, 6):
        s.line(300, 150 + k * 100, 1300, 150 + k * 100, "#1f160e", 3, 0.8)
    rusty(s, [(300, 150), (1300, 150), (1300, 750), (300, 750)], 3902, 0.5)
    s.rect(330, 660, 940, 44, s.lin(0, 660, 0, 704, [(0, "#7a6248"), (1, "#3a2b1d")]), stroke="#140e08", sw=3)
    # Pegs at 400, 600... no: the tower draws at x, x + 200, x + 400 from its own position.
    for i, px in enumerate((600, 800, 1000)):
        s.rect(px - 9, 360, 18, 300, s.lin(px - 9, 0, px + 9, 0, [(0, "#3a3d3f"), (0.5, "#9a9ea0"), (1, "#2a2c2e")]), stroke="#111", sw=2, rx=4)
        s.ellipse(px, 660, 60, 10, "#000", 0.4)
        s.box("peg %d" % i, px - 90, 340, 180, 360)
    label(s, 800, 230, "← →", 60, col="#d6ccb0", op=0.35)
    scrawl_note(s, 380, 260)
    bulb(s, 800, 40, True, glow=560, op=0.4)
    arrow_back(s)
    finish(s, [(800, 450, 560, 420, 0.95)], op=0.5)


def scrawl_note(s, x, y):
    s.rect(x, y, 130, 90, "#c9c1a8", op=0.7, extra='transform="rotate(-6 %s %s)"' % (f(x), f(y)))
    for k in range(4):
        s.line(x + 12, y + 22 + k * 16, x + 110 - k * 12, y + 18 + k * 16, "#3a3326", 2, 0.7)


@room("render_4", "rm_ch2_19: the cramped sudoku room, the sheet pinned to the wall")
def sudoku_room(s):
    face_wall(s, 4001, floor_y=800, light=(800, 330, 800), paint_y=580)
    pipe(s, [(-20, 70), (1620, 70)], 10)
    # The sheet, pinned at the centre: the same sheet as the close-up, small.
    x, y, w, h = 640, 220, 320, 320
    s.rect(x + 8, y + 14, w, h - 12, "#000", op=0.35)
    defs, sheet = room_sheet(w / 600.0, x + w / 2, y + h / 2)
    s.defs.append(defs)
    s.add(sheet)
    s.box("the sudoku sheet on the wall (tap for the close-up)", x, y, w, h)
    # A bare mattress, a bucket, scratches counting days.
    s.path("M160 800 L620 800 L600 730 L190 730 Z", fill="#4a4234", stroke="#17130c", sw=3)
    stains(s, (190, 730, 420, 70), 6, 4002, col="#2a1c10", op=0.5, size=(10, 40))
    s.path("M1130 720 L1210 720 L1200 800 L1140 800 Z", fill="#4e4c46", stroke="#151412", sw=2)
    for k in range(14):
        xx = 1120 + k * 16
        s.line(xx, 300, xx + 3, 360, "#1c1a16", 3, 0.8)
        if k % 5 == 4:
            s.line(xx - 70, 330, xx + 6, 320, "#1c1a16", 3, 0.8)
    s.box("floor by the wall (an item can lie here)", 700, 790, 240, 80)
    debris(s, 40, 810, 1560, 890, 16, 4003)
    bulb(s, 800, 90, True, glow=480, op=0.45)
    arrow_back(s)
    finish(s, [(800, 400, 460, 400, 0.95)])


@room("room_6", "rm_ch2_20: the wet corridor past pad b (variant 1); the drain room on the left")
def wet_corridor(s):
    Zf, wl, wr, fl, cl = 6.5, -2.0, 2.0, 1.5, -1.5
    cam = lit_tunnel(s, 4101, Zf, wl, wr, fl, cl, wall="#474a4b")
    # The washrooms' corridor: glazed tiles up to the shoulder, green with damp.
    for X in (wl, wr):
        wall_tiles(s, cam, X, -0.3, fl, 1.0, Zf, rows=7, cols=18, col="#9aa8a0", op=0.3)
    wall_tiles(s, cam, wl, -0.3, fl, Zf, Zf + 0.001, rows=7, cols=1, op=0.0)
    b = side_door(s, cam, wl, 3.0, 4.0, -0.8, fl, "#3b4245", 4111, sign="WC")
    s.box("door, left (to the drain room)", *b)
    bk = wall_poly(cam, -0.6, 0.6, -0.8, fl, Zf, Zf, "back")
    bx = quad_box(bk)
    b = far_door(s, bx[0], bx[1], bx[2], bx[3], 4112, base="#3c3530")
    s.box("door at the far end (shut for good)", *b)
    # Water: the floor is a wide sheet of it.
    fq = wall_poly(cam, wl, wr, fl - 0.001, fl, 1.2, Zf - 0.3, "flat")
    s.poly(fq, "#0c1214", op=0.45)
    for k in range(8):
        z = 1.5 + k * 0.6
        a, b2 = cam.p(-1.2 + (k % 3) * 0.4, fl, z), cam.p(0.2 + (k % 2) * 0.5, fl, z)
        s.line(a[0], a[1], b2[0], b2[1], "#8c9aa0", 2, 0.15)
    pipe(s, [cam.p(wr - 0.15, -0.2, 1.0), cam.p(wr - 0.15, -0.2, Zf)], 9)
    drips(s, 900, 1500, 130, 14, 4113, op=0.4)
    debris(s, 300, 620, 1300, 890, 18, 4114)
    tube_lamps(s, cam, cl, (3.2, 5.6), col="#c8f0e0", glow=1500)
    tint(s, "#a8c8c0", 0.3)
    arrow_back(s)
    finish(s, [(800, 320, 420, 360, 0.9), (460, 500, 220, 320, 0.75), (800, 760, 360, 140, 0.5)])


@room("render_5", "rm_ch2_21: the drain room, the grate in the floor; also the rope game's backdrop (darkened)")
def drain_room(s):
    cam = Cam(800, 300, 760)
    Zn, Zb, wl, wr, fl, cl = 1.0, 4.2, -2.4, 2.4, 1.6, -1.2
    shell(s, cam, 4201, Zn, Zb, wl, wr, fl, cl, wall="#44474a")
    # Tiled lower walls, the grout black with damp.
    for X in (wl, wr):
        wall_tiles(s, cam, X, 0.0, fl, Zn, Zb, rows=6, cols=12, col="#8aa098", op=0.3)
    # The drain: a round grate in the middle of the floor, the dark below.
    c = cam.p(0, fl, 2.9)
    s.ellipse(c[0], c[1], 190, 70, "#1a1b1b", extra='stroke="#0a0a0a" stroke-width="6"')
    s.ellipse(c[0], c[1], 160, 56, "#030303")
    for k in range(-5, 6):
        xx = c[0] + k * 27
        half = 56 * math.sqrt(max(0, 1 - (k * 27 / 160.0) ** 2))
        s.line(xx, c[1] - half, xx, c[1] + half, "#5a5d5e", 6)
    s.line(c[0] - 160, c[1], c[0] + 160, c[1], "#5a5d5e", 6)
    s.ellipse(c[0] + 30, c[1] + 10, 12, 5, "#c8a94a", 0.35)
    s.box("the drain grate", c[0] - 200, c[1] - 80, 400, 160)
    # Slime running to it, a rusted sink and a cistern on the back wall.
    for k in range(5):
        a = cam.p(-1.8 + k * 0.9, fl, 3.9)
        s.line(a[0], a[1], c[0] + (k - 2) * 50, c[1], "#1c2218", 14, 0.35)
    sk = cam.p(-1.2, 0.2, Zb)
    s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(sk[0] - 90), f(sk[1]), f(sk[0] + 90), f(sk[1]), f(sk[0] + 70), f(sk[1] + 60), f(sk[0] - 70), f(sk[1] + 60)),
           fill="#8a8676", stroke="#1a1914", sw=3)
    rusty(s, [(sk[0] - 90, sk[1]), (sk[0] + 90, sk[1]), (sk[0] + 70, sk[1] + 60), (sk[0] - 70, sk[1] + 60)], 4202, 1.2)
    # A mirror over the sink, cracked from one blow.
    mc = cam.p(-1.2, -0.45, Zb)
    s.rect(mc[0] - 62, mc[1] - 80, 124, 150, "#1a1c1c", stroke="#8a8a80", sw=4)
    s.rect(mc[0] - 56, mc[1] - 74, 112, 138, s.lin(0, mc[1] - 74, 0, mc[1] + 64, [(0, "#4a5654"), (1, "#1e2422")]))
    for a in range(7):
        ang = a * 0.9 + 0.3
        s.cracks(mc[0] + 14, mc[1] - 10, 70, ang, 4210 + a, col="#c8d0cc", sw=1.5, op=0.55)
    ci = cam.p(1.2, -0.6, Zb)
    s.rect(ci[0] - 70, ci[1] - 40, 140, 70, "#6a6a60", stroke="#151512", sw=3)
    pipe(s, [(ci[0], ci[1] + 30), (ci[0], cam.p(1.2, fl, Zb)[1])], 6)
    # On the floor in front of the wall, left of the grate: a thing put down there.
    s.box("floor by the sink (an item can lie here)", sk[0] - 260, sk[1] + 290, 220, 90)
    debris(s, 200, 620, 1400, 890, 20, 4203)
    tube_lamps(s, cam, cl, (2.6,), col="#c8f0e0", glow=1500)
    tint(s, "#a8c4bc", 0.3)
    arrow_back(s)
    finish(s, [(800, 420, 520, 420, 0.9), (800, 700, 300, 160, 0.6)])


def lift_scene(s):
    face_wall(s, 4301, floor_y=820, light=(760, 300, 900), paint_y=600)
    pipe(s, [(-20, 60), (1620, 60)], 12)
    # The lift shaft: a scissor gate in a heavy frame, the dark cage behind.
    x, y, w, h = 420, 260, 640, 560
    s.rect(x - 40, y - 40, w + 80, h + 40, s.lin(x - 40, 0, x + w + 40, 0, [(0, "#2c2f30"), (0.5, "#505557"), (1, "#262829")]), stroke="#0c0c0c", sw=4)
    rusty(s, [(x - 40, y - 40), (x + w + 40, y - 40), (x + w + 40, y + h), (x - 40, y + h)], 4302, 1.2)
    s.rect(x, y, w, h, "#050505")
    s.rect(x + 20, y + 20, w - 40, h - 20, s.lin(0, y, 0, y + h, [(0, "#141414"), (1, "#1e1c18")]))
    for k in range(11):
        xx = x + k * w / 10.0
        s.line(xx, y, xx + w / 20.0, y + h / 2, "#6a6c68", 5)
        s.line(xx + w / 20.0, y + h / 2, xx, y + h, "#6a6c68", 5)
        s.line(xx, y, xx - w / 20.0, y + h / 2, "#4a4c48", 4)
        s.line(xx - w / 20.0, y + h / 2, xx, y + h, "#4a4c48", 4)
    s.rect(x, y - 4, w, 14, "#7a7c78")
    s.rect(x, y + h - 10, w, 14, "#7a7c78")
    hazard_sign(s, x + w - 60, y - 80, 24, "LIFT 2")
    s.box("the lift gate", x, y, w, h)
    # Right of it: the key lock and the pad on one steel plate.
    px, py = 1160, 330
    s.rect(px, py, 170, 320, s.lin(px, py, px + 170, py + 320, [(0, "#5a5f60"), (1, "#2a2d2e")]), stroke="#0c0c0c", sw=3, rx=8)
    s.circle(px + 85, py + 70, 34, "#2a2c2d", stroke="#8a8e90", sw=4)
    s.rect(px + 80, py + 50, 10, 40, "#050505", rx=3)
    label(s, px + 85, py + 130, "KEY", 20, col="#d4cbb0", op=0.6)
    s.box("key lock", px + 45, py + 30, 80, 80)
    s.rect(px + 25, py + 160, 120, 140, "#1a1c1d", stroke="#6a6e70", sw=2, rx=4)
    for i in range(12):
        s.rect(px + 35 + (i % 3) * 36, py + 172 + (i // 3) * 31, 28, 24, "#8a877c", rx=3)
    s.box("lift pad (to its close-up)", px + 25, py + 160, 120, 140)
    s.box("floor button panel / plate", px, py, 170, 320)
    # Floor indicator over the gate: needle stuck between 2 and 3.
    s.path("M%s %s A100 100 0 0 1 %s %s" % (f(x + w / 2 - 100), f(y - 60), f(x + w / 2 + 100), f(y - 60)), stroke="#a08a4a", sw=4)
    for i in range(4):
        a = math.pi * (1 - i / 3.0)
        label(s, x + w / 2 + math.cos(a) * 120, y - 60 - math.sin(a) * 120 + 8, str(i + 1), 22, col="#d4cbb0", op=0.6)
    s.line(x + w / 2, y - 60, x + w / 2 + 8, y - 60 - 90, "#c23020", 4)
    # Left: way back, a broken chair, cables.
    s.path("M200 800 L260 690 M240 820 L320 720 M200 800 L240 820 M260 690 L320 720 M260 690 L230 600", stroke="#2a221a", sw=10)
    for k in range(3):
        cable(s, 1330, 200 + k * 20, 1620, 120 + k * 40, 40, sw=4)
    debris(s, 40, 830, 1560, 895, 16, 4303)
    emergency_lamp(s, x + w / 2, 30, glow=420, op=0.35, col="#ffb040")


@room("render_8", "rm_ch2_22: the lift, its key lock and pad to the right")
def lift(s):
    lift_scene(s)
    arrow_back(s)
    finish(s, [(760, 420, 560, 440, 0.85), (1245, 490, 200, 240, 0.8)])


@room("render_8_1", "rm_ch2_23: the lift pad close up, the key lock above it")
def lift_pad(s):
    s.rect(0, 0, W, H, s.lin(0, 0, W, H, [(0, "#5a5f60"), (0.6, "#3a3e3f"), (1, "#202324")]))
    rusty(s, [(0, 0), (W, 0), (W, H), (0, H)], 4401, 2.5)
    for xx, yy in ((40, 40), (W - 40, 40), (40, H - 40), (W - 40, H - 40)):
        s.circle(xx, yy, 12, "#8a8e90", stroke="#111", sw=3)
    s.circle(380, 330, 110, "#2a2c2d", stroke="#8a8e90", sw=8)
    s.rect(368, 260, 24, 140, "#050505", rx=8)
    label(s, 380, 500, "KEY", 40, col="#d4cbb0", op=0.6)
    s.box("key lock", 260, 210, 240, 240)
    pad_frame(s, 660, 150, 440, 660)
    keypad(s, 710, 270, 104, 104, 24, ["1", "2", "3", "4", "5", "6", "7", "8", "9", None, "0", None], face="#c4bda8")
    s.rect(710, 170, 340, 74, "#0a140d", stroke="#2a2f2a", sw=2)
    s.box("display (the typed digits show at the top of the view)", 710, 170, 340, 74)
    label(s, 1300, 300, "FLOOR", 30, col="#d4cbb0", op=0.5)
    for i in range(3):
        s.circle(1300, 360 + i * 90, 30, "#1e2020", stroke="#6a6e70", sw=3)
        label(s, 1300, 372 + i * 90, str(3 - i), 30, col="#d4cbb0", op=0.5)
    arrow_back(s)
    finish(s, [(800, 450, 700, 480, 0.9)], op=0.5)


@room("room_8_3_1", "cabinet animation, frame 1: the doors unlatch")
def cabinet_1(s):
    cabinet_scene(s, 1)


@room("room_8_3_2", "cabinet animation, frame 2")
def cabinet_2(s):
    cabinet_scene(s, 2)


@room("room_8_3_3", "cabinet animation, frame 3")
def cabinet_3(s):
    cabinet_scene(s, 2.6)


@room("room_8_3_4", "cabinet animation, frame 4: open, the key on its hook")
def cabinet_4(s):
    cabinet_scene(s, 3)


@room("room_8_3_5", "cabinet animation, frame 5: open, the key taken")
def cabinet_5(s):
    cabinet_scene(s, 4)


# ---------------------------------------------------------------- main

def write_layout(done):
    lines = ["# Level-1 room pictures: hotspot boxes", "",
             "Written by make_rooms_level1.py; do not edit by hand. Boxes are x, y, w, h in the",
             "1600 x 900 picture (the picture is drawn centred in a 1600 x 900 room, so these are",
             "room coordinates too). \"way back (bottom edge)\" is a suggestion for the arrow back.", ""]
    for name in sorted(done):
        lines.append("## %s.png" % name)
        lines.append("")
        lines.append(NOTES[name] + ".")
        lines.append("")
        lines.append("| thing | x | y | w | h |")
        lines.append("|---|---|---|---|---|")
        for what, x, y, w, h in done[name]:
            lines.append("| %s | %d | %d | %d | %d |" % (what, x, y, w, h))
        lines.append("")
    with open(os.path.join(OUT, "layout.md"), "w") as out:
        out.write("\n".join(lines))


def main(argv):
    names = argv[1:] or sorted(ROOMS)
    os.makedirs(OUT, exist_ok=True)
    done = {}
    for n in sorted(ROOMS):
        s = Pic(seed=sum(map(ord, n)))
        ROOMS[n](s)
        done[n] = s.boxes
        if n in names:
            path = os.path.join(OUT, n + ".svg")
            s.save(path)
            print("%-20s %6d bytes" % (n, os.path.getsize(path)))
    write_layout(done)


if __name__ == "__main__":
    main(sys.argv)
