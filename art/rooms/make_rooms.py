#!/usr/bin/env python3
# Writes the level-0 room pictures (art/rooms/RoomN/*.svg). Run it after
# changing a room; the build renders the SVGs to PNG.
#   python3 art/rooms/make_rooms.py [picture-name ...]
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shelter import (Svg, Cam, W, H, f, pts, steel_door, concrete_wall, lighten, darken,  # noqa: E402
                     word, scrawl, hand, sleeve, tape_band, wood_plank)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOMS = {}


def room(name):
    def reg(fn):
        ROOMS[name] = fn
        return fn
    return reg


# ---------------------------------------------------------------- helpers

def wall_poly(cam, X0, X1, Y0, Y1, Z0, Z1, side):
    """A wall face as a screen polygon. side: 'left', 'right', 'back', 'floor', 'ceil'."""
    if side in ("left", "right"):
        X = X0
        return [cam.p(X, Y0, Z0), cam.p(X, Y0, Z1), cam.p(X, Y1, Z1), cam.p(X, Y1, Z0)]
    if side == "back":
        Z = Z0
        return [cam.p(X0, Y0, Z), cam.p(X1, Y0, Z), cam.p(X1, Y1, Z), cam.p(X0, Y1, Z)]
    Y = Y0
    return [cam.p(X0, Y, Z0), cam.p(X1, Y, Z0), cam.p(X1, Y, Z1), cam.p(X0, Y, Z1)]


def textured(s, poly, seed, fill, grime=1.0, streak=0.55, speck=0.18, grain=0.25):
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    box = (max(0, min(xs)), max(0, min(ys)), min(W, max(xs)) - max(0, min(xs)), min(H, max(ys)) - max(0, min(ys)))
    if box[2] <= 0 or box[3] <= 0:
        return
    s.poly(poly, fill)
    clip = s.clip_poly(poly)
    s.open('clip-path="%s"' % clip)
    if grime:
        s.grime(seed, box=box, op=grime)
    if streak:
        s.streaks(seed + 7, box=box, op=streak)
    if speck:
        s.speckle(seed + 3, box=box, op=speck)
    if grain:
        s.grain(seed + 5, box=box, op=grain)
    s.close()


def puddle(s, cx, cy, rx, ry, seed, glint="#8c8064"):
    s.ellipse(cx, cy, rx, ry, "#0f0e0c", 0.55)
    s.ellipse(cx - rx * 0.2, cy - ry * 0.15, rx * 0.55, ry * 0.35, glint, 0.18)


def debris(s, x0, y0, x1, y1, n, seed, scale=1.0):
    r = random.Random(seed)
    for _ in range(n):
        x = r.uniform(x0, x1)
        y = r.uniform(y0, y1)
        k = scale * (0.5 + (y - y0) / max(1, (y1 - y0)))
        w = r.uniform(4, 14) * k
        h = r.uniform(3, 8) * k
        a = r.uniform(0, 180)
        c = r.choice(["#2b2824", "#3a3630", "#1d1b18", "#4a4238"])
        s.rect(x, y, w, h, c, extra='transform="rotate(%s %s %s)"' % (f(a), f(x), f(y)))


def arrow_floor_mark(s, x, y):
    pass


def sign_hazard(s, x, y, w, h):
    s.rect(x, y, w, h, "#3a3420")
    for k in range(-2, int(w / 12) + 2):
        xx = x + k * 16
        s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(xx), f(y + h), f(xx + 8), f(y + h), f(xx + 8 + h), f(y), f(xx + h), f(y)),
               fill="#16140e", op=0.85, extra='clip-path="%s"' % s.clip_poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)]))


# ---------------------------------------------------------------- corridor (rm_ch1_4)

@room("Room2/render_0")
def corridor(s):
    cam = Cam(800, 400, 800)
    Zn, Zf = 1.0, 7.0
    wl, wr, fl, cl = -2.0, 2.0, 1.6, -1.5
    # Ceiling, floor, walls and the far wall.
    textured(s, wall_poly(cam, wl, wr, cl, cl, Zn, Zf, "ceil"), 11,
             s.lin(0, 0, 0, 230, [(0, "#141311"), (1, "#2b2925")]), streak=0, grime=0.9)
    textured(s, wall_poly(cam, wl, wr, fl, fl, Zn, Zf, "floor"), 12,
             s.lin(0, 583, 0, 900, [(0, "#2e2b26"), (1, "#3a362f")]), streak=0, grime=1.0, speck=0.25)
    left = wall_poly(cam, wl, wl, cl, fl, Zn, Zf, "left")
    right = wall_poly(cam, wr, wr, cl, fl, Zn, Zf, "right")
    textured(s, left, 13, s.lin(0, 0, 571, 0, [(0, "#2c2d30"), (1, "#57585c")]))
    textured(s, right, 14, s.lin(1029, 0, 1600, 0, [(0, "#57585c"), (1, "#2c2d30")]))
    # Lower walls: old green paint, scuffed.
    for X in (wl, wr):
        q = wall_poly(cam, X, X, 0.35, fl, Zn, Zf, "left")
        s.poly(q, "#2f3b37", op=0.55)
        s.path("M%s %s L%s %s" % (f(q[0][0]), f(q[0][1]), f(q[1][0]), f(q[1][1])), stroke="#1a1c16", sw=4, op=0.6)
    back = wall_poly(cam, wl, wr, cl, fl, Zf, Zf, "back")
    textured(s, back, 15, "#3a3b3e")
    # Skirting lines where walls meet the floor.
    for X in (wl, wr):
        a, b = cam.p(X, fl, Zn), cam.p(X, fl, Zf)
        s.line(a[0], a[1], b[0], b[1], "#141210", 6, 0.8)

    # The sealed way out at the far end: a blast door, chained.
    bx0, by0 = cam.p(-0.75, -0.9, Zf)
    bx1, by1 = cam.p(0.75, fl, Zf)
    s.rect(bx0 - 14, by0 - 14, bx1 - bx0 + 28, by1 - by0 + 14, "#1b1a18")
    s.rect(bx0, by0, bx1 - bx0, by1 - by0, s.lin(bx0, 0, bx1, 0, [(0, "#2d3133"), (0.5, "#4a5053"), (1, "#25292b")]))
    s.rivets(bx0 + 8, by0 + 8, bx1 - 8, by0 + 8, 9, r=2.5)
    s.rivets(bx0 + 8, by1 - 8, bx1 - 8, by1 - 8, 9, r=2.5)
    wx, wy = (bx0 + bx1) / 2, by0 + (by1 - by0) * 0.45
    s.circle(wx, wy, 34, "none", stroke="#111", sw=8)
    s.circle(wx, wy, 34, "none", stroke="#7a7c78", sw=4)
    for a in range(0, 180, 45):
        s.line(wx - 34 * math.cos(math.radians(a)), wy - 34 * math.sin(math.radians(a)),
               wx + 34 * math.cos(math.radians(a)), wy + 34 * math.sin(math.radians(a)), "#6a6c68", 4)
    clip = s.clip_poly([(bx0, by0), (bx1, by0), (bx1, by1), (bx0, by1)])
    s.open('clip-path="%s"' % clip)
    s.rust(21, box=(bx0, by0, bx1 - bx0, by1 - by0))
    s.close()
    for k in range(2):
        y = wy - 20 + k * 46
        s.path("M%s %s Q%s %s %s %s" % (f(bx0 - 6), f(y), f(wx), f(y + 26), f(bx1 + 6), f(y)), stroke="#0e0d0c", sw=7)
        s.path("M%s %s Q%s %s %s %s" % (f(bx0 - 6), f(y), f(wx), f(y + 26), f(bx1 + 6), f(y)), stroke="#77746c", sw=4,
               extra='stroke-dasharray="9 5"')
    s.rect(wx - 12, wy + 28, 24, 30, "#5a4a2a", stroke="#1d180e", sw=2, rx=3)
    # Yellow-black hazard band above it.
    sign_hazard(s, bx0, by0 - 30, bx1 - bx0, 12)

    # The opening on the right near the end: the way on (rm_ch1_6).
    op = wall_poly(cam, wr, wr, -0.8, fl, 5.2, 6.3, "right")
    s.poly(op, "#070706")
    s.poly([op[0], op[1], (op[1][0], op[1][1] + 8), (op[0][0], op[0][1] + 8)], "#1e1d1a")
    s.light((op[0][0] + op[1][0]) / 2, (op[0][1] + op[3][1]) / 2 + 20, 60, 120, "#c7a36a", 0.22)

    # Right wall: the door with the code pad (rm_ch1_10), then the bloodstained one.
    def side_door(X, Za, Zb, top, col, seed, pad=False, blood=False):
        q = wall_poly(cam, X, X, top, fl, Za, Zb, "right")
        fr = wall_poly(cam, X, X, top - 0.12, fl, Za - 0.1, Zb + 0.1, "right")
        s.poly(fr, "#1a1917")
        s.poly(q, s.lin(q[0][0], 0, q[1][0], 0, [(0, lighten(col, 1.2)), (1, darken(col, 0.6))]))
        clip = s.clip_poly(q)
        xs = [p[0] for p in q]
        ys = [p[1] for p in q]
        box = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))
        s.open('clip-path="%s"' % clip)
        s.rust(seed, box=box, op=0.8)
        s.streaks(seed + 2, box=box, op=0.6, rgb=(60, 30, 12))
        s.close()
        # panel lines and handle in perspective
        for t in (0.1, 0.9):
            a = cam.p(X, top + 0.12, Za + (Zb - Za) * t)
            b = cam.p(X, fl - 0.1, Za + (Zb - Za) * t)
            s.line(a[0], a[1], b[0], b[1], "#141414", 2.5, 0.7)
        hz = Zb - (Zb - Za) * 0.16
        h1 = cam.p(X, 0.25, hz)
        s.circle(h1[0], h1[1], 5, "#8d8a82", stroke="#121110", sw=2)
        if pad:
            pc = cam.p(X, 0.1, Za - 0.32)
            s.rect(pc[0] - 9, pc[1] - 16, 18, 30, "#1c1e1f", stroke="#5d6163", sw=1.5)
            s.circle(pc[0], pc[1] - 10, 2.5, "#ff3b2a")
            s.light(pc[0], pc[1] - 10, 30, 30, "#ff5533", 0.5)
        if blood:
            for k, (yy, t, drag) in enumerate(((-0.2, 0.35, 90), (0.25, 0.62, 160), (0.55, 0.3, 60), (-0.45, 0.7, 0))):
                hp = cam.p(X, yy, Za + (Zb - Za) * t)
                sc = 800 / (Za + (Zb - Za) * t) / 260.0
                s.handprint(hp[0], hp[1], sc, 8 - k * 9, seed + k, drag=drag)
            for k in range(3):
                sp = cam.p(X, 0.9 + k * 0.2, Za + (Zb - Za) * (0.25 + 0.25 * k))
                s.splat(sp[0], sp[1], 10 + k * 4, seed + 10 + k, op=0.7)
        return q

    side_door(wr, 4.4, 5.2, -0.75, "#3d4245", 31, pad=True)
    side_door(wr, 3.0, 3.75, -0.8, "#4a3c33", 33, blood=True)

    # The boarded hole and the jammed door further on.
    ph = wall_poly(cam, wl, wl, -0.6, fl - 0.2, 4.8, 5.4, "left")
    s.poly(ph, "#0b0a09")
    for k in range(4):
        yy = -0.45 + k * 0.42
        a, b = cam.p(wl + 0.02, yy, 4.75), cam.p(wl + 0.02, yy + 0.06, 5.45)
        s.line(a[0], a[1], b[0], b[1], "#5a4330", 7)
        s.line(a[0], a[1] - 2, b[0], b[1] - 2, "#7b5c40", 2, 0.7)
    jd = wall_poly(cam, wl, wl, -0.8, fl, 5.6, 6.3, "left")
    s.poly(jd, s.lin(jd[0][0], 0, jd[1][0], 0, [(0, "#4a3626"), (1, "#33261c")]))
    s.path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in jd) + " Z", stroke="#120f0c", sw=3)

    # The closet standing out from the wall.
    za, zb, depth = 3.75, 4.55, 0.55
    front = [cam.p(wl + depth, -0.7, za), cam.p(wl + depth, -0.7, zb), cam.p(wl + depth, fl, zb), cam.p(wl + depth, fl, za)]
    side = [cam.p(wl, -0.7, za), cam.p(wl + depth, -0.7, za), cam.p(wl + depth, fl, za), cam.p(wl, fl, za)]
    topf = [cam.p(wl, -0.7, za), cam.p(wl, -0.7, zb), cam.p(wl + depth, -0.7, zb), cam.p(wl + depth, -0.7, za)]
    s.poly(side, s.lin(side[0][0], 0, side[1][0], 0, [(0, "#3b4640"), (1, "#56635a")]))
    s.poly(front, s.lin(front[0][0], 0, front[1][0], 0, [(0, "#72806f"), (1, "#56625a")]))
    s.poly(topf, "#7b8676")
    for k in range(5):
        v1 = cam.p(wl + depth, -0.5 + k * 0.07, za + 0.12)
        v2 = cam.p(wl + depth, -0.5 + k * 0.07, za + 0.3)
        s.line(v1[0], v1[1], v2[0], v2[1], "#262b26", 2)
    mid = [cam.p(wl + depth, -0.62, (za + zb) / 2), cam.p(wl + depth, fl - 0.06, (za + zb) / 2)]
    s.line(mid[0][0], mid[0][1], mid[1][0], mid[1][1], "#1b1e1b", 2.5)
    for zz in (za + 0.28, zb - 0.28):
        hnd = cam.p(wl + depth, 0.3, zz)
        s.rect(hnd[0] - 2, hnd[1] - 10, 4, 20, "#8b8f86")
    xs = [p[0] for p in front + side]
    ys = [p[1] for p in front + side]
    clip = s.clip_poly(side + front)
    s.open('clip-path="%s"' % clip)
    s.rust(43, box=(min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)), op=0.55)
    s.grime(44, box=(min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)), op=0.7)
    s.close()
    # A bucket by the closet.
    bk = cam.p(wl + 0.35, fl, 4.85)
    s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(bk[0] - 17), f(bk[1] - 34), f(bk[0] + 17), f(bk[1] - 34), f(bk[0] + 13), f(bk[1]), f(bk[0] - 13), f(bk[1])),
           fill="#4c4a45", stroke="#181714", sw=2)
    s.ellipse(bk[0], bk[1] - 34, 17, 5, "#1a1917")
    # Left wall: the carded door (rm_ch1_14), the closet nook (rm_ch1_5) and the far end.
    cd = wall_poly(cam, wl, wl, -0.8, fl, 2.6, 3.4, "left")
    cf = wall_poly(cam, wl, wl, -0.95, fl, 2.5, 3.5, "left")
    s.poly(cf, "#191816")
    s.poly(cd, s.lin(cd[0][0], 0, cd[1][0], 0, [(0, "#23282b"), (1, "#4b5358")]))
    xs = [p[0] for p in cd]
    ys = [p[1] for p in cd]
    clip = s.clip_poly(cd)
    s.open('clip-path="%s"' % clip)
    s.rust(41, box=(min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)), op=0.6)
    s.close()
    for t in (0.2, 0.5, 0.8):
        a = cam.p(wl, -0.8 + 2.4 * t, 2.6)
        b = cam.p(wl, -0.8 + 2.4 * t, 3.4)
        s.line(a[0], a[1], b[0], b[1], "#15181a", 3, 0.8)
    lamp = cam.p(wl, -1.02, 3.0)
    s.ellipse(lamp[0], lamp[1], 9, 13, "#3a1511", extra='stroke="#111" stroke-width="3"')
    rd = cam.p(wl, 0.15, 3.55)
    s.rect(rd[0] - 6, rd[1] - 14, 12, 26, "#17191a", stroke="#4c5052", sw=1.5)

    # Pipes along the ceiling corners, cables, a tray.
    for X, Y, r in ((wl + 0.18, cl + 0.16, 0.1), (wl + 0.42, cl + 0.14, 0.07), (wr - 0.2, cl + 0.18, 0.12)):
        a, b = cam.p(X, Y, Zn + 0.05), cam.p(X, Y, Zf)
        rad = 800 * r / (Zn + 0.05)
        s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(a[0]), f(a[1] - rad), f(b[0]), f(b[1] - rad * (Zn + 0.05) / Zf),
                                                    f(b[0]), f(b[1] + rad * (Zn + 0.05) / Zf), f(a[0]), f(a[1] + rad)),
               fill=s.lin(0, a[1] - rad, 0, a[1] + rad, [(0, "#6b6e6c"), (0.45, "#3d403f"), (1, "#151716")]))
        for z in (2.0, 3.1, 4.4, 5.8):
            c = cam.p(X, Y, z)
            rr = 800 * r / z
            s.rect(c[0] - rr * 0.25, c[1] - rr * 1.2, rr * 0.5, rr * 2.4, "#1a1b1a")
    for k, sag in ((0, 0.05), (1, 0.12)):
        pts_ = [cam.p(wr - 0.5 - k * 0.15, cl + 0.05 + sag * math.sin(z * 1.7) ** 2, z) for z in [1.2 + 0.35 * i for i in range(17)]]
        s.path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts_), stroke="#0a0a09", sw=3)

    # Bulbs and their light.
    for z, op in ((3.2, 0.5), (6.0, 0.35)):
        b = cam.p(0, cl + 0.55, z)
        top = cam.p(0, cl, z)
        s.bulb(b[0], b[1], top[1], glow=700 / z * 1.6, op=op)
    s.darkness(0.62, [(800, 330, 420, 380, 0.9), (370, 470, 170, 330, 0.85), (1283, 480, 130, 320, 0.7),
                      (255, 480, 120, 330, 0.55), (1135, 450, 80, 200, 0.6), (800, 420, 160, 200, 0.6),
                      (1060, 430, 60, 130, 0.5), (800, 760, 300, 140, 0.4)])
    # Floor clutter: puddles, debris, a dark trail.
    puddle(s, 640, 760, 120, 22, 1)
    puddle(s, 1010, 640, 70, 12, 2)
    debris(s, 300, 620, 1300, 890, 26, 5)
    s.smear([(1230, 900), (1210, 820), (1190, 760), (1180, 700)], 26, 9, op=0.5)
    s.shade(0.8, 800, 430, 1000, 0.35)


# ---------------------------------------------------------------- the chair room (rm_ch1_0, rm_ch1_1)

def chair_room_scene(s):
    cam = Cam(800, 380, 800)
    Zn, Zb = 1.0, 4.5
    wl, wr, fl, cl = -2.6, 2.6, 1.3, -1.9
    textured(s, wall_poly(cam, wl, wr, cl, cl, Zn, Zb, "ceil"), 101,
             s.lin(0, 0, 0, 60, [(0, "#121110"), (1, "#262420")]), streak=0)
    textured(s, wall_poly(cam, wl, wr, fl, fl, Zn, Zb, "floor"), 102,
             s.lin(0, 630, 0, 900, [(0, "#2c2924"), (1, "#1c1a17")]), streak=0, speck=0.3)
    textured(s, wall_poly(cam, wl, wl, cl, fl, Zn, Zb, "left"), 103, s.lin(0, 0, 338, 0, [(0, "#212225"), (1, "#48494c")]))
    textured(s, wall_poly(cam, wr, wr, cl, fl, Zn, Zb, "right"), 104, s.lin(1262, 0, 1600, 0, [(0, "#48494c"), (1, "#212225")]))
    back = wall_poly(cam, wl, wr, cl, fl, Zb, Zb, "back")
    textured(s, back, 105, s.rad(930, 250, 700, [(0, "#66676a"), (0.5, "#47484b"), (1, "#28292b")]))
    for X in (wl, wr):
        q = wall_poly(cam, X, X, 0.45, fl, Zn, Zb, "left")
        s.poly(q, "#2f3b37", op=0.5)
    bq = wall_poly(cam, wl, wr, 0.45, fl, Zb, Zb, "back")
    s.poly(bq, "#2f3b37", op=0.5)
    s.line(bq[0][0], bq[0][1], bq[1][0], bq[1][1], "#1a1c16", 4, 0.6)
    for a, b in ((cam.p(wl, fl, Zb), cam.p(wr, fl, Zb)), (cam.p(wl, fl, Zn), cam.p(wl, fl, Zb)), (cam.p(wr, fl, Zn), cam.p(wr, fl, Zb))):
        s.line(a[0], a[1], b[0], b[1], "#121110", 5, 0.8)
    for seed, (x, y, L, a) in enumerate(((1180, 120, 140, 1.9), (420, 200, 90, 1.2), (560, 540, 70, -0.4))):
        s.cracks(x, y, L, a, 300 + seed)

    # The door out, in the back wall.
    dx0, dy0 = 682, 258
    dx1, dy1 = 860, cam.p(0, fl, Zb)[1]
    steel_door(s, dx0, dy0, dx1 - dx0, dy1 - dy0, 111, base="#3c4143", window=True)
    s.rect(dx0 - 16, dy1 - 6, dx1 - dx0 + 32, 10, "#161513")
    # The word on the wall.
    from shelter import word
    s.open('filter="%s"' % s.blur(2.5))
    word(s, "ONDREL", 958, 262, 36, "#2a0604", 15, 7, gap=0.28, op=0.6)
    s.close()
    word(s, "ONDREL", 958, 262, 36, "#420c07", 9, 7, gap=0.28, op=0.95)
    for k, xx in enumerate((975, 1040, 1110, 1190)):
        s.path("M%s %s l%s %s" % (f(xx), f(318), f(k % 2), f(20 + k * 9)), stroke="#3a0a06", sw=3, op=0.8)

    # Bunk frame on the left wall, pipes on the right.
    for Y in (0.1, 0.75):
        a, b = cam.p(wl + 0.05, Y, 1.6), cam.p(wl + 0.05, Y, 3.8)
        c, d = cam.p(wl + 0.85, Y, 1.6), cam.p(wl + 0.85, Y, 3.8)
        s.poly([a, b, d, c], "#1c1d1c", op=0.9)
        s.line(c[0], c[1], d[0], d[1], "#5e605c", 5)
        s.line(a[0], a[1], b[0], b[1], "#3d3f3c", 4)
    for Z in (1.6, 3.8):
        a, b = cam.p(wl + 0.85, -0.3, Z), cam.p(wl + 0.85, fl, Z)
        s.line(a[0], a[1], b[0], b[1], "#4f514d", 7)
    mat = [cam.p(wl + 0.1, 0.02, 1.7), cam.p(wl + 0.1, 0.02, 3.7), cam.p(wl + 0.8, 0.02, 3.7), cam.p(wl + 0.8, 0.02, 1.7)]
    s.poly(mat, "#3a342a")
    s.poly([mat[3], mat[2], (mat[2][0], mat[2][1] + 16), (mat[3][0], mat[3][1] + 30)], "#2a251e")
    for Y, r in ((-1.45, 0.09), (-1.2, 0.06)):
        a, b = cam.p(wr - 0.15, Y, 1.05), cam.p(wr - 0.15, Y, Zb)
        rr = 800 * r / 1.05
        s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(a[0]), f(a[1] - rr), f(b[0]), f(b[1] - rr / 4.3), f(b[0]), f(b[1] + rr / 4.3), f(a[0]), f(a[1] + rr)),
               fill=s.lin(0, a[1] - rr, 0, a[1] + rr, [(0, "#6a6d6b"), (0.45, "#3b3e3d"), (1, "#151716")]))
    s.pipe([(1262, 150), (1262, 90), (1700, 90)], 9)
    s.pipe([(1230, 630), (1230, 120)], 7, joints=False)
    s.rect(1285, 300, 70, 95, "#2c2f2f", stroke="#111", sw=3)
    s.rect(1293, 310, 54, 40, "#3c403f")
    s.cable(1320, 300, 1262, 150, 30)
    # Bucket and rags on the floor.
    s.ellipse(1130, 660, 60, 12, "#0e0d0c", 0.6)
    s.path("M1095 600 L1165 600 L1158 660 L1102 660 Z", fill="#55534c", stroke="#1a1916", sw=2)
    s.ellipse(1130, 600, 35, 8, "#1b1a18")
    s.bulb(900, 170, 0, glow=480, op=0.5)
    s.darkness(0.6, [(900, 260, 520, 380, 0.9), (771, 420, 150, 230, 0.7), (1088, 290, 200, 110, 0.75),
                     (452, 660, 170, 170, 0.55), (1148, 660, 170, 170, 0.55)])


def chair_arms(s):
    # The hero's legs and the chair's arms, with the hands taped to them.
    for sx in (1, -1):
        k = 'transform="translate(1600 0) scale(-1 1)"' if sx < 0 else ""
        s.open(k)
        s.path("M540 900 C560 820 620 770 700 768 C760 768 790 800 795 900 Z", fill="#181b1e", stroke="#0a0b0c", sw=4)
        s.path("M600 880 C620 820 660 795 720 792", stroke="#343b42", sw=6, op=0.5)
        s.close()
    wood_plank(s, [(220, 900), (420, 900), (560, 600), (455, 592)], 121)
    wood_plank(s, [(1380, 900), (1180, 900), (1040, 600), (1145, 592)], 122)
    sleeve(s, [(250, 930), (360, 800), (430, 720)], 78, 123)
    sleeve(s, [(1350, 930), (1240, 800), (1170, 720)], 78, 124)
    hand(s, 440, 708, 0.82, 26, 125, left=True)
    hand(s, 1160, 708, 0.82, -26, 126)
    tape_band(s, 432, 712, 150, 26, 28 - 90 + 95, 127, layers=3)
    tape_band(s, 1168, 712, 150, 26, -28 + 90 - 95, 128, layers=3)


@room("Room1/render_0")
def chair_front(s):
    chair_room_scene(s)
    chair_arms(s)
    s.shade(0.8, 800, 420, 980, 0.35)


@room("Room1/pre_render_0")
def chair_waking(s):
    # The same view, swimming: blurred, doubled, darker.
    s.add('<g id="scene">')
    chair_room_scene(s)
    chair_arms(s)
    s.add('</g>')
    body = s.body
    s.body = []
    s.add('<g filter="%s">' % s.blur(7))
    s.body.extend(body)
    s.add('</g>')
    s.add('<use xlink:href="#scene" href="#scene" opacity="0.35" filter="%s" transform="translate(26 10)"/>' % s.blur(11))
    s.rect(0, 0, W, H, "#000", op=0.35)
    s.shade(0.95, 800, 420, 900, 0.2)


# ---------------------------------------------------------------- the hands (rm_ch1_2, rm_ch1_3)

def hand_closeup(s, seed):
    """The left hand taped to the armrest, seen from above."""
    s.rect(0, 0, W, H, s.lin(0, 0, 0, H, [(0, "#191815"), (1, "#2a2722")]))
    # The floor far below, a little out of focus.
    s.open('filter="%s"' % s.blur(3))
    s.grime(seed, freq="0.003 0.005", op=1.0)
    s.speckle(seed + 1, op=0.35)
    for k in range(5):
        s.line(-100, 60 + k * 210, 1700, 20 + k * 210 + 90, "#11100e", 4, 0.6)
    s.rect(1260, 640, 170, 110, "#0f0e0d", stroke="#34312c", sw=6, rx=6)
    for k in range(6):
        s.line(1275 + k * 27, 650, 1275 + k * 27, 740, "#2a2b2e", 5)
    for x, y, a in ((1120, 820, 30), (1460, 470, -20), (980, 140, 70)):
        s.rect(x, y, 26, 7, "#b9b2a1", op=0.5, extra='transform="rotate(%d %d %d)"' % (a, x, y))
    s.splat(380, 170, 40, seed + 9, op=0.5)
    s.close()
    s.path("M1120 0 L1220 0 L1300 900 L1185 900 Z", fill="#0d0b09", op=0.95)  # the chair's leg
    # The armrest: top face and the edge below it, with the arm's shadow.
    top = [(-80, 820), (240, 930), (1560, 330), (1300, 210)]
    edge = [(240, 930), (1560, 330), (1560, 400), (260, 1010)]
    s.poly([(p[0] + 60, p[1] + 70) for p in top], "#000", op=0.45, extra='filter="%s"' % s.blur(18))
    s.poly(edge, s.lin(0, 330, 0, 1000, [(0, "#3a281c"), (1, "#1e140d")]), stroke="#120c08", sw=3)
    wood_plank(s, top, seed + 2, base="#6a4b36")
    for x, y in ((1330, 260), (1410, 300), (120, 850)):
        s.circle(x, y, 8, "#2b2520", stroke="#0f0c0a", sw=2)
        s.line(x - 5, y, x + 5, y, "#0f0c0a", 2)
    # Sleeve, tapered to the wrist.
    s.poly([(-120, 760), (120, 1000), (700, 620), (610, 470)], "#000", op=0.4, extra='filter="%s"' % s.blur(14))
    s.path("M-140 690 C150 560 420 470 600 430 L700 610 C520 690 260 860 60 1000 Z", fill="#262b30", stroke="#0b0d0e", sw=6)
    s.path("M-100 720 C170 600 420 510 610 462", stroke="#505a63", sw=14, op=0.35)
    for t, sag in ((0.25, 20), (0.45, -14), (0.62, 18), (0.8, -10)):
        x0, y0 = -140 + 740 * t, 690 - 260 * t
        s.path("M%s %s q%s %s %s %s" % (f(x0), f(y0), f(60), f(60 + sag), f(90), f(190)), stroke="#0f1113", sw=4, op=0.6)
    s.path("M600 430 L700 610", stroke="#15181a", sw=18)  # cuff
    hand(s, 700, 520, 2.35, 63, seed + 4, curl=0.3, left=True)
    tape_band(s, 690, 525, 330, 60, 63 + 2, seed + 5, layers=5)
    # The tape carries on over the edge of the armrest.
    s.path("M760 690 L840 655 L850 735 L772 770 Z", fill="#55574f", stroke="#23241f", sw=2)
    s.darkness(0.58, [(760, 500, 560, 340, 0.95), (700, 100, 150, 90, 0.35), (1252, 650, 150, 120, 0.35)])
    s.light(740, 500, 380, 260, "#ffcb96", 0.14)
    s.shade(0.85, 760, 480, 1000, 0.3)


@room("Room1/render_1")
def left_hand(s):
    hand_closeup(s, 201)


@room("Room1/render_2")
def right_hand(s):
    s.open('transform="translate(1600 0) scale(-1 1)"')
    hand_closeup(s, 221)
    s.close()


# ---------------------------------------------------------------- wall-facing views

def front_wall(s, seed, floor_y=770, ceil_y=50, base="#4b4c50", light=(800, 200, 900), paint_y=520):
    """A wall seen face on: ceiling strip, the wall itself, the floor at its foot."""
    s.rect(0, 0, W, ceil_y + 2, s.lin(0, 0, 0, ceil_y, [(0, "#0e0d0c"), (1, "#1f1d1a")]))
    wall = [(0, ceil_y), (W, ceil_y), (W, floor_y), (0, floor_y)]
    lx, ly, lr = light
    textured(s, wall, seed, s.rad(lx, ly, lr, [(0, lighten(base, 1.35)), (0.55, base), (1, darken(base, 0.5))]))
    if paint_y:
        s.rect(0, paint_y, W, floor_y - paint_y, "#2f3b37", op=0.5)
        s.line(0, paint_y, W, paint_y, "#191b16", 4, 0.6)
        r = random.Random(seed)
        for _ in range(14):
            x = r.uniform(0, W)
            s.path("M%s %s l%s %s l%s %s Z" % (f(x), f(paint_y), f(r.uniform(8, 30)), f(r.uniform(10, 40)), f(r.uniform(-20, 10)), f(r.uniform(-10, 5))),
                   fill="#5a574f", op=0.6)
    floor = [(0, floor_y), (W, floor_y), (W, H), (0, H)]
    textured(s, floor, seed + 1, s.lin(0, floor_y, 0, H, [(0, "#262420"), (1, "#34302a")]), streak=0, speck=0.3)
    for k in range(-8, 9):
        s.line(800 + k * 110, floor_y, 800 + k * 260, H, "#16140f", 2, 0.35)
    s.line(0, floor_y, W, floor_y, "#100f0d", 6, 0.9)
    s.rect(0, ceil_y, W, 14, "#1a1816", op=0.7)


def shelter_door(s, x, y, w, h, seed, base="#3b4043", lit=0.0, window=False, handle="right", frame=True, rusty=0.9):
    steel_door(s, x, y, w, h, seed, base=base, lit=lit, window=window, handle=handle)


def cage_lamp(s, x, y, glow=420, op=0.45):
    s.rect(x - 22, y - 16, 44, 12, "#2a2723", rx=3)
    s.light(x, y + 30, glow, glow * 0.75, "#ffd08a", op)
    s.ellipse(x, y + 10, 16, 20, s.rad(x - 4, y + 4, 20, [(0, "#fffbe8"), (0.6, "#ffe2a0"), (1, "#e29d4a")]))
    for dx in (-16, -6, 6, 16):
        s.path("M%s %s Q%s %s %s %s" % (f(x + dx * 0.8), f(y - 4), f(x + dx * 1.5), f(y + 14), f(x + dx * 0.2), f(y + 34)), stroke="#191714", sw=2.5)
    s.line(x - 14, y + 12, x + 14, y + 12, "#191714", 2.5)


def wall_pipes(s, y, seed, n=2):
    for k in range(n):
        s.pipe([(-20, y + k * 34), (1620, y + k * 34)], 11 - k * 3)
    for x in (300, 1000, 1450):
        s.rect(x, y - 18, 14, 34 * n + 20, "#1b1a18")


def closet(s, x, y, w, h, seed):
    """The tall steel closet of the corridor, doors shut."""
    s.poly([(x + 10, y + h), (x + w + 40, y + h), (x + w + 10, y + h + 22), (x - 10, y + h + 22)], "#000", op=0.5,
           extra='filter="%s"' % s.blur(8))
    s.rect(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, "#3c463e"), (0.4, "#6d7a6c"), (1, "#46514a")]), stroke="#141714", sw=4)
    s.rect(x, y, w, 20, "#7d8a7a")
    mid = x + w / 2
    s.line(mid, y + 26, mid, y + h - 14, "#1a1d1a", 4)
    for dx in (-1, 1):
        px = mid + dx * (w / 4)
        for k in range(6):
            s.rect(px - 36, y + 60 + k * 14, 72, 5, "#232823", rx=2)
        s.rect(px - 60, y + h * 0.45, 120, 150, "none", stroke="#2a302a", sw=2, op=0.6)
    for dx in (-14, 8):
        s.rect(mid + dx, y + h * 0.48, 6, 46, "#a5ab9f", stroke="#202220", sw=1.5, rx=2)
    clip = s.clip_poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])
    s.open('clip-path="%s"' % clip)
    s.rust(seed, box=(x, y, w, h), op=0.5)
    s.grime(seed + 1, box=(x, y, w, h), op=0.65)
    s.streaks(seed + 2, box=(x, y, w, h), op=0.5)
    s.close()
    s.rect(x + 12, y + h - 40, w - 24, 26, "#1f241f", op=0.8)


def boarded_hole(s, x, y, w, h, seed):
    s.path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (f(x), f(y + 20), f(x + w * 0.4), f(y), f(x + w), f(y + 30), f(x + w - 10), f(y + h), f(x + 14), f(y + h - 8)),
           fill="#050504", stroke="#2a2723", sw=6)
    r = random.Random(seed)
    for k in range(5):
        yy = y + 30 + k * (h - 60) / 4.0
        a = r.uniform(-9, 9)
        cx = x + w / 2
        s.rect(cx - w * 0.6, yy - 18, w * 1.2, 36, s.lin(0, yy - 18, 0, yy + 18, [(0, "#8a6a4a"), (0.5, "#6b5038"), (1, "#3c2c1f")]),
               stroke="#1c140d", sw=2, extra='transform="rotate(%s %s %s)"' % (f(a), f(cx), f(yy)))
        for ex in (-0.5, 0.5):
            nx = cx + ex * w * 1.05
            ny = yy + math.tan(math.radians(a)) * ex * w * 1.05
            s.circle(nx, ny, 4, "#2d2a27", stroke="#111", sw=1)
        s.line(cx - w * 0.55, yy - 8, cx + w * 0.55, yy - 8, "#a98a66", 1.5, 0.35, extra='transform="rotate(%s %s %s)"' % (f(a), f(cx), f(yy)))


def jammed_door(s, x, y, w, h, seed):
    steel_door(s, x, y, w, h, seed, base="#4a3a30", handle="right")
    # Big rusted hinges on its left, a warped gap at the top.
    for yy in (y + 60, y + h - 110):
        s.rect(x - 22, yy, 34, 60, "#3a2316", stroke="#140b06", sw=3, rx=4)
        s.rect(x - 16, yy + 6, 8, 48, "#6b3a1e", rx=3)
        s.circle(x - 2, yy + 14, 4, "#1a0f08")
        s.circle(x - 2, yy + 46, 4, "#1a0f08")
    s.path("M%s %s L%s %s L%s %s Z" % (f(x + w * 0.4), f(y), f(x + w), f(y), f(x + w), f(y + 14)), fill="#0a0908")
    clip = s.clip_poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])
    s.open('clip-path="%s"' % clip)
    s.rust(seed + 5, box=(x, y, w, h), op=1.0)
    s.close()


@room("Room2/render_1")
def closet_view(s):
    front_wall(s, 401, light=(780, 160, 1000))
    wall_pipes(s, 92, 402)
    # The carded door on the left, its lamp above it (dark while there is no power).
    steel_door(s, 95, 180, 290, 590, 403, base="#384045", handle="left")
    s.rect(200, 118, 80, 40, "#1d1c1a", stroke="#0b0a09", sw=3, rx=4)
    s.ellipse(240, 138, 26, 14, s.rad(240, 134, 26, [(0, "#5a2520"), (1, "#24100d")]))
    s.cable(240, 118, 420, 92, 20)
    # The hole behind the closet, boarded over; the closet in front of it.
    boarded_hole(s, 760, 250, 260, 440, 404)
    closet(s, 450, 150, 330, 620, 405)
    # Where the mop leans: a bucket and a wet patch.
    s.ellipse(1100, 800, 70, 14, "#0c0b0a", 0.7)
    s.path("M1062 730 L1138 730 L1128 800 L1072 800 Z", fill=s.lin(1062, 0, 1138, 0, [(0, "#3e3c37"), (0.5, "#6a675e"), (1, "#35332f")]), stroke="#141311", sw=2)
    s.ellipse(1100, 730, 38, 9, "#151413")
    s.path("M1066 740 Q1100 700 1134 740", stroke="#282622", sw=3)
    jammed_door(s, 1175, 190, 235, 580, 406)
    s.blood(1010, 560, 22, 407, op=0.55)
    puddle(s, 700, 840, 150, 18, 408)
    debris(s, 40, 790, 1560, 890, 18, 409)
    cage_lamp(s, 800, 120, glow=520, op=0.42)
    s.darkness(0.6, [(800, 130, 300, 160, 0.8), (615, 450, 260, 420, 0.9), (890, 470, 180, 300, 0.7), (240, 470, 200, 380, 0.6),
                     (1290, 480, 190, 380, 0.7), (1100, 600, 110, 260, 0.55)])
    s.shade(0.75, 800, 450, 1000, 0.35)


def corridor_shell(s, cam, seed, Zn, Zf, wl, wr, fl, cl, back_fill="#3a3b3e"):
    textured(s, wall_poly(cam, wl, wr, cl, cl, Zn, Zf, "ceil"), seed, s.lin(0, 0, 0, 250, [(0, "#121110"), (1, "#292723")]), streak=0)
    textured(s, wall_poly(cam, wl, wr, fl, fl, Zn, Zf, "floor"), seed + 1, s.lin(0, 560, 0, 900, [(0, "#2d2a25"), (1, "#383430")]), streak=0, speck=0.25)
    textured(s, wall_poly(cam, wl, wl, cl, fl, Zn, Zf, "left"), seed + 2, s.lin(0, 0, 560, 0, [(0, "#2a2b2e"), (1, "#55565a")]))
    textured(s, wall_poly(cam, wr, wr, cl, fl, Zn, Zf, "right"), seed + 3, s.lin(1040, 0, 1600, 0, [(0, "#55565a"), (1, "#2a2b2e")]))
    for X in (wl, wr):
        q = wall_poly(cam, X, X, 0.35, fl, Zn, Zf, "left")
        s.poly(q, "#2f3b37", op=0.5)
        s.path("M%s %s L%s %s" % (f(q[0][0]), f(q[0][1]), f(q[1][0]), f(q[1][1])), stroke="#1a1c16", sw=4, op=0.6)
    back = wall_poly(cam, wl, wr, cl, fl, Zf, Zf, "back")
    textured(s, back, seed + 4, back_fill)
    bq = wall_poly(cam, wl, wr, 0.35, fl, Zf, Zf, "back")
    s.poly(bq, "#2f3b37", op=0.5)
    for X in (wl, wr):
        a, b = cam.p(X, fl, Zn), cam.p(X, fl, Zf)
        s.line(a[0], a[1], b[0], b[1], "#141210", 6, 0.8)
    return back


def padlock(s, lx, ly):
    """The big padlock on the keyed door, its body centred on (lx, ly)."""
    s.rect(lx - 30, ly - 40, 60, 80, s.lin(lx - 30, 0, lx + 30, 0, [(0, "#2a2c2c"), (0.5, "#7c7f7c"), (1, "#2a2c2c")]), stroke="#101010", sw=3, rx=6)
    s.circle(lx, ly - 8, 9, "#0a0a0a")
    s.path("M%s %s l-6 26 l12 0 Z" % (f(lx), f(ly - 4)), fill="#0a0a0a")
    s.path("M%s %s a22 22 0 0 1 44 0" % (f(lx - 22), f(ly - 40)), stroke="#8a8c88", sw=7)


@room("Room2/render_2")
def keyed_door_end(s):
    cam = Cam(800, 390, 800)
    Zn, Zf, wl, wr, fl, cl = 1.0, 4.2, -2.0, 2.0, 1.6, -1.5
    corridor_shell(s, cam, 501, Zn, Zf, wl, wr, fl, cl)
    # The heavy door at the end: planks bound with iron, a big lock.
    x0, y0 = cam.p(-0.85, -0.95, Zf)
    x1, y1 = cam.p(0.85, fl, Zf)
    s.rect(x0 - 22, y0 - 22, x1 - x0 + 44, y1 - y0 + 22, "#1a1816")
    s.rect(x0, y0, x1 - x0, y1 - y0, s.lin(x0, 0, x1, 0, [(0, "#3b2a1e"), (0.5, "#5e4330"), (1, "#342519")]))
    n = 6
    for k in range(1, n):
        xx = x0 + (x1 - x0) * k / n
        s.line(xx, y0 + 4, xx, y1 - 2, "#1d140d", 3)
    clip = s.clip_poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])
    s.open('clip-path="%s"' % clip)
    s.grime(502, freq="0.004 0.05", octaves=3, gain=3, bias=-1.3, rgb=(24, 14, 8), box=(x0, y0, x1 - x0, y1 - y0))
    s.close()
    for yy in (y0 + 40, (y0 + y1) / 2, y1 - 50):
        s.rect(x0 - 6, yy - 14, x1 - x0 + 12, 28, s.lin(0, yy - 14, 0, yy + 14, [(0, "#5b5e5e"), (1, "#222524")]), stroke="#0f0f0e", sw=2)
        s.rivets(x0 + 10, yy, x1 - 10, yy, 7, r=3.5)
    padlock(s, x1 - 48, (y0 + y1) / 2 + 50)
    s.light((x0 + x1) / 2, (y0 + y1) / 2, 220, 280, "#ffc58a", 0.18)
    # The doorway on the left into the wrecked store room.
    dw = wall_poly(cam, wl, wl, -0.9, fl, 2.4, 3.3, "left")
    s.poly(dw, "#0a0908")
    inner = [dw[0], dw[1], dw[2], dw[3]]
    s.open('clip-path="%s"' % s.clip_poly(inner))
    s.rect(0, 0, 400, 900, s.rad(250, 520, 260, [(0, "#6d5a40"), (0.6, "#2e261c"), (1, "#0c0a08")]))
    s.path("M100 800 L190 610 L240 690 L300 540 L360 820 Z", fill="#1c1712", op=0.95)
    s.rect(150, 380, 150, 18, "#2b241c", extra='transform="rotate(-18 220 390)"')
    s.rect(180, 560, 70, 50, "#4a3a28", stroke="#15100a", sw=2, extra='transform="rotate(12 215 585)"')
    s.close()
    s.path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in dw) + " Z", stroke="#171512", sw=10)
    s.blood(300, 330, 20, 503, op=0.6)
    # Pipes and a bulb.
    for X, Y, r in ((wr - 0.2, cl + 0.18, 0.12), (wl + 0.25, cl + 0.15, 0.09)):
        a, b = cam.p(X, Y, Zn + 0.05), cam.p(X, Y, Zf)
        rad = 800 * r / (Zn + 0.05)
        s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(a[0]), f(a[1] - rad), f(b[0]), f(b[1] - rad * (Zn + 0.05) / Zf),
                                                    f(b[0]), f(b[1] + rad * (Zn + 0.05) / Zf), f(a[0]), f(a[1] + rad)),
               fill=s.lin(0, a[1] - rad, 0, a[1] + rad, [(0, "#6b6e6c"), (0.45, "#3d403f"), (1, "#151716")]))
    b = cam.p(0, cl + 0.5, 2.6)
    s.bulb(b[0], b[1], cam.p(0, cl, 2.6)[1], glow=420, op=0.45)
    puddle(s, 900, 700, 130, 20, 504)
    debris(s, 300, 640, 1300, 890, 16, 505)
    s.darkness(0.62, [(800, 420, 260, 330, 0.9), (250, 480, 170, 330, 0.9), (800, 300, 360, 260, 0.6)])
    s.shade(0.8, 800, 430, 980, 0.35)


@room("Room2/render_3")
def wrecked_store(s):
    front_wall(s, 601, floor_y=700, light=(980, 260, 900), paint_y=470, base="#48494d")
    # Smashed shelving along the back, boxes and a torn mattress on the floor.
    for x in (120, 420):
        s.rect(x, 150, 16, 560, "#2b2d2c")
        s.rect(x + 240, 150, 16, 560, "#2b2d2c")
        for k, yy in enumerate((220, 360, 500)):
            a = (-8, 6, -14)[k] if x == 420 else 0
            s.rect(x, yy, 256, 14, "#3d403e", stroke="#141514", sw=2, extra='transform="rotate(%d %d %d)"' % (a, x + 128, yy))
    s.rect(130, 170, 70, 50, "#4d3b28", stroke="#1b140c", sw=2)
    s.rect(210, 185, 50, 35, "#5c4a33", stroke="#1b140c", sw=2)
    for k in range(5):
        s.rect(140 + k * 44, 320, 30, 40, ["#3f4a3c", "#6b5b40", "#4c3c30"][k % 3], stroke="#111", sw=2)
    # The heap the arrow points into.
    s.path("M380 760 L460 610 L520 660 L560 560 L640 640 L700 600 L760 760 Z", fill="#221d18", stroke="#0e0c0a", sw=3)
    for x, y, w, h, a, c in ((470, 620, 120, 70, -20, "#5b4630"), (560, 590, 90, 60, 15, "#4a3a28"), (420, 680, 160, 40, 5, "#3c3a36"),
                             (600, 660, 110, 60, -8, "#6a5236")):
        s.rect(x, y, w, h, c, stroke="#120e0a", sw=3, extra='transform="rotate(%d %d %d)"' % (a, x + w / 2, y + h / 2))
    s.path("M200 860 L520 790 L760 830 L600 900 L240 900 Z", fill="#4b4338", stroke="#1a1612", sw=3)
    s.path("M260 880 L520 810 L700 840", stroke="#2b2620", sw=4, op=0.6)
    s.splat(520, 850, 40, 602, op=0.8)
    # An overturned chair, a broken bottle, papers everywhere.
    s.path("M820 740 L900 700 L960 760 L880 800 Z", fill="#3b2c20", stroke="#120c08", sw=3)
    for a, b in (((830, 745), (790, 640)), ((900, 702), (870, 600)), ((955, 757), (1010, 670)), ((880, 800), (930, 880))):
        s.line(a[0], a[1], b[0], b[1], "#2a1e15", 9)
    s.path("M790 640 L870 600", stroke="#2a1e15", sw=9)
    r = random.Random(605)
    for _ in range(22):
        x, y = r.uniform(150, 1450), r.uniform(715, 890)
        w, h = r.uniform(26, 48), r.uniform(18, 32)
        s.rect(x, y, w, h, r.choice(["#a59e8a", "#8e8774", "#b8b09a"]), op=r.uniform(0.35, 0.6),
               extra='transform="rotate(%d %s %s)"' % (r.randint(-40, 40), f(x), f(y)))
    s.path("M1290 820 l40 -12 l30 8 l-20 14 Z", fill="#2f4a38", op=0.8)
    s.path("M1330 808 l12 -30 l6 30", fill="#3a5a46", op=0.7)
    for k in range(3):
        s.handprint(640 + k * 260, 520 - k * 40, 1.3, -10 + k * 14, 606 + k, drag=60 + k * 40)
    s.smear([(300, 430), (340, 470), (330, 560), (360, 640)], 40, 607, op=0.6)
    s.smear([(760, 700), (820, 760), (900, 800), (980, 880)], 50, 603, op=0.55)
    # A crate on the right with room on its lid for what lies there.
    s.poly([(940, 620), (1210, 610), (1240, 650), (960, 664)], "#6f5a3e", stroke="#1a130c", sw=3)
    s.poly([(960, 664), (1240, 650), (1236, 800), (966, 812)], s.lin(0, 650, 0, 810, [(0, "#5a4630"), (1, "#2e2418")]), stroke="#1a130c", sw=3)
    for yy in (700, 750):
        s.line(964, yy + 10, 1238, yy - 2, "#241a10", 3)
    s.line(1100, 660, 1100, 806, "#241a10", 3)
    # The number scratched into the plaster.
    s.rect(1060, 290, 190, 90, "#6a665c", op=0.35)
    from shelter import word
    word(s, "5926", 1080, 300, 34, "#1a1714", 4, 31, gap=0.2, op=0.9)
    word(s, "5926", 1082, 302, 34, "#bdb6a4", 1.5, 31, gap=0.2, op=0.35)
    for k in range(4):
        s.line(1070 + k * 8, 395, 1078 + k * 9, 420 + k * 6, "#1a1714", 2, 0.6)
    s.cracks(1300, 200, 160, 2.2, 604)
    # A bare bulb, swinging on its cord.
    s.bulb(980, 150, 50, glow=520, op=0.45)
    s.darkness(0.6, [(980, 300, 440, 330, 0.8), (1100, 630, 200, 140, 0.8), (1150, 340, 160, 110, 0.8),
                     (560, 600, 220, 170, 0.55)])
    s.shade(0.85, 820, 420, 980, 0.32)


@room("Room2/render_4")
def pad_door(s):
    front_wall(s, 701, light=(760, 240, 900))
    wall_pipes(s, 88, 702)
    # The locked door, its code pad beside it.
    steel_door(s, 250, 170, 380, 600, 703, base="#3a4043", handle="right")
    s.light(440, 470, 260, 330, "#ffcf9c", 0.12, "soft-light")
    px, py, pw, ph = 735, 455, 130, 210
    s.rect(px - 10, py - 10, pw + 20, ph + 20, "#151617", rx=8)
    s.rect(px, py, pw, ph, s.lin(px, py, px + pw, py + ph, [(0, "#4a4e50"), (1, "#24272a")]), stroke="#0c0d0e", sw=3, rx=6)
    s.rect(px + 14, py + 14, pw - 28, 34, "#0e1a12", stroke="#050806", sw=2)
    for r_ in range(4):
        for c_ in range(3):
            kx, ky = px + 24 + c_ * 36, py + 66 + r_ * 34
            s.rect(kx - 13, ky - 12, 26, 24, s.lin(0, ky - 12, 0, ky + 12, [(0, "#8f9493"), (1, "#4d5150")]), stroke="#141515", sw=1.5, rx=4)
    s.circle(px + pw - 14, py + 8, 4, "#ff3322")
    s.light(px + pw - 14, py + 8, 40, 40, "#ff5533", 0.4)
    s.cable(px + pw / 2, py - 10, px + pw / 2 + 40, 100, -10)
    # The barred opening on the right: a cell, and someone slumped in it.
    bx, by, bw, bh = 980, 230, 420, 430
    s.rect(bx - 18, by - 18, bw + 36, bh + 36, "#1b1a18")
    s.rect(bx, by, bw, bh, s.rad(bx + bw / 2, by + bh * 0.7, 320, [(0, "#2c2722"), (1, "#0b0a09")]))
    cx = bx + bw * 0.5
    # the body: slumped against the far wall, head down
    s.path("M%s %s C%s %s %s %s %s %s L%s %s C%s %s %s %s %s %s Z" % (
        f(cx - 110), f(by + bh), f(cx - 110), f(by + 300), f(cx - 80), f(by + 200), f(cx - 20), f(by + 190),
        f(cx + 40), f(by + 190), f(cx + 110), f(by + 210), f(cx + 120), f(by + 320), f(cx + 130), f(by + bh)),
        fill="#22262a", stroke="#0b0c0d", sw=3)
    s.ellipse(cx + 8, by + 170, 42, 48, "#6b5546", extra='stroke="#1e1510" stroke-width="3"')
    s.path("M%s %s Q%s %s %s %s" % (f(cx - 34), f(by + 150), f(cx + 8), f(by + 110), f(cx + 48), f(by + 150)), fill="#1a1410")
    s.path("M%s %s L%s %s" % (f(cx - 60), f(by + 300), f(cx + 70), f(by + 300)), stroke="#3b2a1a", sw=12)  # belt
    s.rect(cx - 8, by + 292, 18, 16, "#8a7a4a", stroke="#2a2010", sw=2)
    s.path("M%s %s l-30 70 M%s %s l40 60" % (f(cx - 80), f(by + 230), f(cx + 90), f(by + 230)), stroke="#1c2024", sw=26)
    s.splat(cx - 30, by + bh - 20, 34, 704, op=0.75)
    s.splat(cx + 60, by + 200, 16, 705, op=0.6)
    s.light(cx, by + 290, 200, 140, "#d9c090", 0.2)
    for k in range(9):
        xx = bx + 22 + k * (bw - 44) / 8.0
        s.rect(xx - 7, by - 6, 14, bh + 12, s.lin(xx - 7, 0, xx + 7, 0, [(0, "#1b1c1c"), (0.4, "#7b7e7b"), (1, "#202121")]))
    for yy in (by + 20, by + bh - 20):
        s.rect(bx - 6, yy - 9, bw + 12, 18, s.lin(0, yy - 9, 0, yy + 9, [(0, "#6c6f6c"), (1, "#1e1f1f")]))
    clip = s.clip_poly([(bx - 10, by - 10), (bx + bw + 10, by - 10), (bx + bw + 10, by + bh + 10), (bx - 10, by + bh + 10)])
    s.open('clip-path="%s"' % clip)
    s.rust(706, box=(bx - 10, by - 10, bw + 20, bh + 20), op=0.6)
    s.close()
    cage_lamp(s, 800, 130, glow=460, op=0.4)
    puddle(s, 520, 830, 160, 20, 707)
    debris(s, 40, 790, 1560, 890, 16, 708)
    s.darkness(0.6, [(800, 140, 300, 160, 0.8), (800, 560, 170, 200, 0.9), (440, 470, 260, 360, 0.7),
                     (1190, 470, 260, 260, 0.75)])
    s.shade(0.8, 800, 450, 1000, 0.35)


# ---------------------------------------------------------------- the maniac's rooms (rm_ch1_8 .. rm_ch1_13)

def food_locker(s, x, y, w, h, seed, far=False):
    """The dog-food locker: a steel cabinet with a hasp and padlock."""
    s.poly([(x + 10, y + h), (x + w + 30, y + h), (x + w + 10, y + h + 20), (x - 6, y + h + 20)], "#000", op=0.5, extra='filter="%s"' % s.blur(8))
    s.rect(x, y, w, h, s.lin(x, 0, x + w, 0, [(0, "#2f3436"), (0.35, "#5d6568"), (1, "#2c3133")]), stroke="#0d0e0f", sw=4)
    s.rect(x + w * 0.06, y + h * 0.05, w * 0.88, h * 0.9, "none", stroke="#181b1c", sw=3)
    for k in range(4):
        s.rect(x + w * 0.2, y + h * (0.1 + k * 0.035), w * 0.6, h * 0.014, "#16191a", rx=2)
    clip = s.clip_poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])
    s.open('clip-path="%s"' % clip)
    s.rust(seed, box=(x, y, w, h), op=0.55)
    s.grime(seed + 1, box=(x, y, w, h), op=0.6)
    s.close()
    # A paper label with a dog's head drawn on it.
    lx, ly, lw = x + w * 0.3, y + h * 0.28, w * 0.4
    s.rect(lx, ly, lw, lw * 0.6, "#b7ab8a", stroke="#4a4334", sw=2, extra='transform="rotate(-3 %s %s)"' % (f(lx), f(ly)))
    s.path("M%s %s q%s %s %s %s q%s %s %s %s" % (f(lx + lw * 0.3), f(ly + lw * 0.45), f(lw * 0.1), f(-lw * 0.3), f(lw * 0.3), f(-lw * 0.25),
                                                 f(lw * 0.12), f(0), f(lw * 0.12), f(lw * 0.2)), stroke="#3a3226", sw=max(2, w * 0.012))
    s.circle(lx + lw * 0.52, ly + lw * 0.25, max(2, w * 0.01), "#3a3226")
    # Hasp and padlock.
    hx, hy = x + w * 0.86, y + h * 0.5
    s.rect(hx - w * 0.05, hy - h * 0.05, w * 0.1, h * 0.1, "#3d3f3e", stroke="#101110", sw=2, rx=3)
    s.path("M%s %s a%s %s 0 0 1 %s 0" % (f(hx - w * 0.04), f(hy + h * 0.03), f(w * 0.04), f(w * 0.04), f(w * 0.08)), stroke="#8e918c", sw=max(3, w * 0.018))
    s.rect(hx - w * 0.055, hy + h * 0.03, w * 0.11, h * 0.08, s.lin(0, hy, 0, hy + h * 0.1, [(0, "#b09550"), (1, "#5a4a22")]), stroke="#1d170a", sw=2, rx=4)
    s.circle(hx, hy + h * 0.065, max(2, w * 0.01), "#140f06")


def kennel(s, x, y, w, h, seed):
    s.path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (f(x), f(y + h * 0.35), f(x + w / 2), f(y), f(x + w), f(y + h * 0.35), f(x + w), f(y + h), f(x), f(y + h)),
           fill=s.lin(x, 0, x + w, 0, [(0, "#3a2a1c"), (0.5, "#57402b"), (1, "#2e2116")]), stroke="#120c07", sw=4)
    for k in range(1, 6):
        yy = y + h * 0.35 + (h * 0.65) * k / 6
        s.line(x + 4, yy, x + w - 4, yy, "#1b130c", 2, 0.8)
    s.path("M%s %s L%s %s A%s %s 0 0 1 %s %s L%s %s Z" % (f(x + w * 0.28), f(y + h), f(x + w * 0.28), f(y + h * 0.6), f(w * 0.22), f(w * 0.22),
                                                         f(x + w * 0.72), f(y + h * 0.6), f(x + w * 0.72), f(y + h)), fill="#060504")
    s.path("M%s %s L%s %s L%s %s" % (f(x - 10), f(y + h * 0.38), f(x + w / 2), f(y - 8), f(x + w + 10), f(y + h * 0.38)), stroke="#22170e", sw=10)


def room_box(s, cam, seed, Zn, Zb, wl, wr, fl, cl, wall="#4a4b4e", light=(800, 260, 800)):
    textured(s, wall_poly(cam, wl, wr, cl, cl, Zn, Zb, "ceil"), seed, s.lin(0, 0, 0, 160, [(0, "#111110"), (1, "#262522")]), streak=0)
    textured(s, wall_poly(cam, wl, wr, fl, fl, Zn, Zb, "floor"), seed + 1, s.lin(0, 600, 0, 900, [(0, "#2a2723"), (1, "#36322c")]), streak=0, speck=0.25)
    textured(s, wall_poly(cam, wl, wl, cl, fl, Zn, Zb, "left"), seed + 2, s.lin(0, 0, 400, 0, [(0, "#212225"), (1, wall)]))
    textured(s, wall_poly(cam, wr, wr, cl, fl, Zn, Zb, "right"), seed + 3, s.lin(1200, 0, 1600, 0, [(0, wall), (1, "#212225")]))
    lx, ly, lr = light
    textured(s, wall_poly(cam, wl, wr, cl, fl, Zb, Zb, "back"), seed + 4,
             s.rad(lx, ly, lr, [(0, lighten(wall, 1.35)), (0.6, wall), (1, darken(wall, 0.55))]))
    for X in (wl, wr):
        a, b = cam.p(X, fl, Zn), cam.p(X, fl, Zb)
        s.line(a[0], a[1], b[0], b[1], "#121110", 6, 0.8)
    a, b = cam.p(wl, fl, Zb), cam.p(wr, fl, Zb)
    s.line(a[0], a[1], b[0], b[1], "#121110", 6, 0.8)
    for X in (wl, wr):
        a, b = cam.p(X, cl, Zn), cam.p(X, cl, Zb)
        s.line(a[0], a[1], b[0], b[1], "#0c0b0a", 4, 0.8)


@room("Room3/render_1")
def maniac_room(s):
    cam = Cam(800, 390, 800)
    Zn, Zb, wl, wr, fl, cl = 1.0, 5.0, -3.0, 3.0, 1.5, -1.6
    room_box(s, cam, 801, Zn, Zb, wl, wr, fl, cl, wall="#4d4a46", light=(760, 300, 700))
    # Photos and scrawl on the back wall: the one who lives here.
    r = random.Random(802)
    for k in range(14):
        x, y = r.uniform(360, 700), r.uniform(180, 330)
        s.rect(x, y, 34, 26, r.choice(["#9d9688", "#7f7a6e", "#b3aa95"]), stroke="#2a2620", sw=1.5, op=0.9,
               extra='transform="rotate(%d %s %s)"' % (r.randint(-12, 12), f(x), f(y)))
        s.rect(x + 5, y + 4, 24, 14, "#3d3a35", op=0.7, extra='transform="rotate(%d %s %s)"' % (r.randint(-12, 12), f(x), f(y)))
    for k in range(6):
        s.line(r.uniform(370, 690), r.uniform(190, 320), r.uniform(370, 690), r.uniform(190, 320), "#6e1410", 1.5, 0.8)
    for k in range(5):
        for j in range(5):
            s.line(1140 + k * 22 + j * 3, 200, 1140 + k * 22 + j * 3, 240, "#1b1916", 2)
        s.line(1138 + k * 22, 232, 1160 + k * 22, 206, "#1b1916", 2)
    # Hooks and chains from the ceiling.
    for x, L in ((520, 150), (880, 110)):
        top = cam.p((x - 800) / 200.0, cl, 4.0)
        s.path("M%s %s l0 %s" % (f(x), f(top[1]), f(L)), stroke="#5c5e5a", sw=5, extra='stroke-dasharray="8 4"')
        s.path("M%s %s q0 22 -16 22 q-12 0 -12 -12" % (f(x), f(top[1] + L)), stroke="#7a7c77", sw=5)
    # The dog's corner at the back left.
    k0 = cam.p(-2.3, 0.55, 4.9)
    kennel(s, k0[0] - 20, k0[1] - 10, 190, 170, 803)
    s.path("M%s %s Q%s %s %s %s" % (f(k0[0] + 175), f(k0[1] + 60), f(k0[0] + 230), f(k0[1] + 180), f(k0[0] + 300), f(k0[1] + 150)), stroke="#5d5f5b", sw=5, extra='stroke-dasharray="7 4"')
    s.ellipse(k0[0] + 310, k0[1] + 150, 22, 7, "#8c8e8a")
    # The food locker against the back wall, right of centre.
    fl0 = cam.p(0.6, -0.9, 4.95)
    fl1 = cam.p(1.7, fl, 4.95)
    food_locker(s, fl0[0], fl0[1], fl1[0] - fl0[0], fl1[1] - fl0[1], 804, far=True)
    # The desk by the left wall, with its lamp.
    top = [cam.p(wl, 0.45, 2.0), cam.p(wl, 0.45, 3.0), cam.p(wl + 1.0, 0.45, 3.0), cam.p(wl + 1.0, 0.45, 2.0)]
    front = [top[3], top[2], cam.p(wl + 1.0, 0.62, 3.0), cam.p(wl + 1.0, 0.62, 2.0)]
    for Z in (2.05, 2.95):
        a, b = cam.p(wl + 0.95, 0.62, Z), cam.p(wl + 0.95, fl, Z)
        s.line(a[0], a[1], b[0], b[1], "#1f170f", 12)
    s.poly(top, s.lin(0, top[0][1], 0, top[3][1], [(0, "#4f3a28"), (1, "#6b5038")]), stroke="#1a120b", sw=3)
    s.poly(front, "#3a2a1c", stroke="#1a120b", sw=2)
    lp = cam.p(wl + 0.3, 0.45, 2.9)
    s.path("M%s %s l30 -90 l60 20" % (f(lp[0]), f(lp[1])), stroke="#2a2a28", sw=6)
    s.path("M%s %s l40 10 l-10 34 l-50 -14 Z" % (f(lp[0] + 70), f(lp[1] - 82)), fill="#3b4a3a", stroke="#111", sw=2)
    s.light(lp[0] + 80, lp[1] - 20, 170, 120, "#ffd08a", 0.4)
    # The workbench by the right wall, pegboard above it.
    bt = [cam.p(wr - 1.0, 0.5, 1.8), cam.p(wr - 1.0, 0.5, 3.2), cam.p(wr, 0.5, 3.2), cam.p(wr, 0.5, 1.8)]
    bf = [bt[0], bt[1], cam.p(wr - 1.0, 0.7, 3.2), cam.p(wr - 1.0, 0.7, 1.8)]
    for Z in (1.85, 3.15):
        a, b = cam.p(wr - 0.95, 0.7, Z), cam.p(wr - 0.95, fl, Z)
        s.line(a[0], a[1], b[0], b[1], "#1d1d1c", 12)
    s.poly(bt, s.lin(0, bt[1][1], 0, bt[0][1], [(0, "#5b5247"), (1, "#403a33")]), stroke="#141210", sw=3)
    s.poly(bf, "#2d2a26", stroke="#141210", sw=2)
    pb = wall_poly(cam, wr, wr, -0.7, 0.35, 1.9, 3.1, "right")
    s.poly(pb, "#6a5a44", stroke="#1c160f", sw=3)
    for t in range(1, 8):
        for u in range(1, 6):
            Z = 1.9 + 1.2 * t / 8.0
            Y = -0.7 + 1.05 * u / 6.0
            q = cam.p(wr, Y, Z)
            s.circle(q[0], q[1], 2, "#2a2218")
    for Z, Y, L in ((2.2, -0.5, 0.4), (2.5, -0.55, 0.5), (2.8, -0.45, 0.3)):
        a, b = cam.p(wr - 0.02, Y, Z), cam.p(wr - 0.02, Y + L, Z)
        s.line(a[0], a[1], b[0], b[1], "#3a3c3b", 7)
    s.bulb(800, 200, 0, glow=560, op=0.45)
    s.splat(900, 760, 50, 805, op=0.7)
    s.smear([(620, 900), (700, 820), (760, 760), (860, 730)], 40, 806, op=0.5)
    debris(s, 200, 700, 1400, 890, 14, 807)
    s.darkness(0.6, [(800, 250, 380, 300, 0.75), (330, 540, 210, 170, 0.85), (1250, 580, 230, 200, 0.8),
                     (985, 430, 160, 220, 0.85), (620, 470, 170, 150, 0.8)])
    s.shade(0.8, 800, 430, 1000, 0.35)


def dog(s, x, y, k, seed):
    """The starved guard dog lying on its belly, head up, facing left; (x, y) is its chest on the floor."""
    s.open('transform="translate(%s %s) scale(%s)"' % (f(x), f(y), f(k)))
    fur, dark, pale = "#3e3226", "#15100b", "#6f5c48"
    s.ellipse(120, 70, 300, 34, "#000", 0.55, extra='filter="%s"' % s.blur(10))
    # tail round the back
    s.path("M350 30 C420 40 440 80 380 86 C330 90 300 80 270 74", stroke=dark, sw=20)
    s.path("M350 30 C420 40 440 80 380 86 C330 90 300 80 270 74", stroke=fur, sw=14)
    # torso: chest to haunch, lying flat, a gaunt belly line
    s.path("M-10 -50 C60 -85 220 -80 300 -50 C360 -25 370 50 330 70 L20 72 C-30 60 -45 0 -10 -50 Z",
           fill=s.lin(0, -85, 0, 72, [(0, pale), (0.45, fur), (1, dark)]), stroke=dark, sw=4)
    for i in range(6):
        xx = 70 + i * 26
        s.path("M%s -62 q-10 30 -4 62" % f(xx), stroke=dark, sw=2.5, op=0.5)
    # folded hind leg
    s.path("M240 -20 C320 -30 350 30 320 64 L200 74 C190 60 210 50 250 46 C270 30 250 0 240 -20 Z", fill=fur, stroke=dark, sw=3)
    s.path("M200 74 l-30 0 l4 -12 l30 0 Z", fill=dark)
    # forelegs stretched out in front
    for dy, dx in ((52, 0), (66, 24)):
        s.path("M%s %s L%s %s" % (f(30 + dx), f(dy - 20), f(-120 + dx), f(dy)), stroke=dark, sw=30)
        s.path("M%s %s L%s %s" % (f(30 + dx), f(dy - 20), f(-120 + dx), f(dy)), stroke=fur, sw=23)
        s.ellipse(-128 + dx, dy + 2, 22, 12, lighten(fur, 0.8), extra='stroke="%s" stroke-width="3"' % dark)
        for t in (-8, 0, 8):
            s.line(-144 + dx, dy + 2 + t * 0.5, -150 + dx, dy + 4 + t * 0.6, dark, 2)
    # neck raised, head turned to us a little
    s.path("M-30 -40 C-40 -100 -20 -150 20 -170 L60 -120 C70 -80 50 -40 20 -20 Z", fill=s.lin(-40, -170, 60, -20, [(0, pale), (1, fur)]), stroke=dark, sw=4)
    s.path("M30 -150 C20 -200 -40 -215 -80 -200 C-110 -190 -130 -170 -150 -150 L-152 -128 C-120 -118 -80 -112 -40 -110 C0 -110 30 -120 30 -150 Z",
           fill=s.lin(-150, -210, 30, -110, [(0, fur), (0.55, pale), (1, fur)]), stroke=dark, sw=4)
    s.path("M-152 -150 C-162 -148 -164 -132 -152 -128 Z", fill="#080605", stroke="#080605", sw=6)  # nose
    s.path("M-150 -128 Q-110 -112 -70 -118", stroke=dark, sw=3)
    s.path("M-140 -126 l5 10 l5 -9 l5 10 l5 -9 l5 9", stroke="#d9d0bf", sw=2, op=0.85)  # bared teeth
    s.path("M-146 -124 Q-110 -100 -72 -112", stroke="#4a1a14", sw=3, op=0.8)
    s.path("M-10 -190 L10 -238 L24 -178 Z", fill=fur, stroke=dark, sw=3)  # ears laid back
    s.path("M-34 -196 L-30 -240 L-6 -190 Z", fill=dark, stroke=dark, sw=3)
    s.path("M-96 -178 Q-80 -186 -64 -176", stroke=dark, sw=3)
    s.ellipse(-80, -168, 9, 6, "#0b0807")
    s.ellipse(-82, -170, 4, 2.6, "#e8b860")
    s.circle(-79, -171, 1.5, "#fff")
    for i in range(10):
        s.path("M%s %s l%s 10" % (f(-20 + i * 8), f(-150 + (i % 3) * 6), f(-3 + i % 2 * 6)), stroke=dark, sw=2, op=0.5)
    # collar with a ring
    s.path("M-22 -120 C-10 -95 10 -80 40 -92", stroke="#4d1f15", sw=13)
    s.circle(8, -84, 8, "none", stroke="#9a9c97", sw=3)
    s.close()


@room("Room3/render_2")
def dog_corner(s):
    front_wall(s, 901, floor_y=640, light=(700, 300, 900), paint_y=420, base="#4a4a4c")
    kennel(s, 1020, 330, 330, 330, 902)
    s.circle(250, 360, 14, "none", stroke="#8a8c88", sw=6)
    s.rect(236, 340, 28, 10, "#3a3c3a")
    # straw and filth round the dog's place
    r = random.Random(903)
    for _ in range(120):
        x, y = r.uniform(250, 1400), r.uniform(640, 880)
        a = r.uniform(0, 3.14)
        L = r.uniform(10, 28)
        s.line(x, y, x + math.cos(a) * L, y + math.sin(a) * L * 0.4, r.choice(["#6b5a38", "#51432a", "#877245"]), 2, 0.7)
    s.splat(460, 760, 30, 904, op=0.6)
    dog(s, 820, 600, 1.25, 905)
    s.path("M250 360 Q520 420 830 495", stroke="#6d6f6b", sw=6, extra='stroke-dasharray="9 5"')
    # The empty bowl.
    s.ellipse(640, 712, 96, 26, "#000", 0.5, extra='filter="%s"' % s.blur(6))
    s.path("M556 690 L724 690 L706 724 L574 724 Z", fill=s.lin(556, 0, 724, 0, [(0, "#4a4d4e"), (0.4, "#a3a7a6"), (1, "#3c3e3f")]), stroke="#151616", sw=2)
    s.ellipse(640, 690, 84, 18, s.rad(640, 690, 84, [(0, "#2b2d2e"), (1, "#6c6f70")], sy=0.22), extra='stroke="#191a1a" stroke-width="2"')
    s.ellipse(640, 692, 60, 11, "#1b1c1c")
    # A clear patch of floor in front of its paws.
    s.ellipse(930, 700, 90, 28, "#3b372f", 0.5)
    s.bulb(700, 110, 0, glow=520, op=0.45)
    s.darkness(0.6, [(720, 500, 420, 280, 0.85), (640, 700, 150, 80, 0.9), (930, 690, 130, 70, 0.8), (1185, 480, 200, 200, 0.4)])
    s.shade(0.8, 760, 500, 1000, 0.35)


@room("Room3/render_3")
def desk_closeup(s):
    s.rect(0, 0, W, 430, s.rad(500, 300, 900, [(0, "#4c4b4a"), (1, "#1a1a1b")]))
    textured(s, [(0, 0), (W, 0), (W, 430), (0, 430)], 1001, s.rad(500, 300, 900, [(0, "#4c4b4a"), (1, "#1a1a1b")]))
    # Notes and a calendar pinned above the desk.
    r = random.Random(1002)
    for k in range(9):
        x, y = r.uniform(120, 1400), r.uniform(60, 330)
        s.rect(x, y, 80, 100, r.choice(["#a49c86", "#8f8874", "#b7ad94"]), stroke="#2a261e", sw=2,
               extra='transform="rotate(%d %s %s)"' % (r.randint(-8, 8), f(x), f(y)))
        for j in range(4):
            s.line(x + 10, y + 20 + j * 18, x + 70, y + 20 + j * 18, "#3c362c", 2, 0.6,
                   extra='transform="rotate(%d %s %s)"' % (r.randint(-8, 8), f(x), f(y)))
        s.circle(x + 40, y + 6, 4, "#7a1a14")
    # The desk top in perspective.
    top = [(-80, 430), (1680, 430), (1800, 900), (-200, 900)]
    s.poly(top, s.lin(0, 430, 0, 900, [(0, "#3a2a1d"), (1, "#6b4e36")]))
    clip = s.clip_poly(top)
    s.open('clip-path="%s"' % clip)
    s.grime(1003, freq="0.002 0.04", octaves=3, gain=3, bias=-1.2, rgb=(28, 18, 10), box=(0, 430, W, 470))
    s.grime(1004, freq="0.01 0.2", octaves=2, gain=3, bias=-1.6, rgb=(170, 130, 90), box=(0, 430, W, 470), op=0.3)
    s.close()
    s.rect(-10, 424, W + 20, 12, "#1c140d")
    # lamp on the left
    s.ellipse(180, 520, 90, 26, "#1b1b1a")
    s.path("M180 520 L230 300 L380 250", stroke="#2b2b29", sw=12)
    s.path("M350 200 L470 250 L430 330 L320 280 Z", fill="#2f3c31", stroke="#0f120f", sw=3)
    s.light(520, 560, 560, 300, "#ffcf8a", 0.5)
    # clutter: an ashtray, pencils, a cup, a stained cloth; the places for the items stay clear
    s.ellipse(1300, 560, 70, 22, "#3c3e3d", extra='stroke="#111" stroke-width="3"')
    s.ellipse(1300, 556, 48, 13, "#151514")
    for k in range(4):
        s.rect(1260 + k * 14, 540, 26, 5, "#c9c0ae", extra='transform="rotate(%d 1270 545)"' % (k * 20 - 20))
    for k, c in enumerate(("#b33a1f", "#3a5a8a", "#c9b04a")):
        s.rect(720 + k * 18, 740 + k * 6, 140, 9, c, stroke="#1a1208", sw=1.5, extra='transform="rotate(-14 720 740)"')
    s.path("M1380 700 L1470 690 L1480 780 L1390 790 Z", fill="#6e6a60", stroke="#222", sw=2)
    s.splat(760, 520, 24, 1005, op=0.6)
    s.splat(1150, 800, 36, 1006, op=0.65)
    s.ellipse(520, 575, 120, 34, "#7a5a3d", 0.25)
    s.ellipse(980, 610, 170, 42, "#7a5a3d", 0.25)
    s.darkness(0.55, [(560, 560, 420, 260, 0.9), (980, 600, 240, 130, 0.85), (400, 240, 300, 160, 0.4)])
    s.shade(0.85, 700, 560, 1000, 0.35)


@room("Room3/render_4")
def workbench(s):
    front_wall(s, 1101, floor_y=830, light=(900, 300, 900), paint_y=None, base="#4a4b4e")
    # Pegboard with the outlines of tools that are gone.
    s.rect(360, 90, 560, 330, "#6a5a44", stroke="#1c160f", sw=4)
    for i in range(1, 22):
        for j in range(1, 12):
            s.circle(360 + i * 25.5, 90 + j * 27, 2.2, "#2a2218")
    for x, y, w, h, a in ((420, 130, 30, 170, 0), (500, 120, 60, 200, 10), (620, 140, 24, 140, -6), (700, 130, 90, 90, 0), (820, 150, 30, 180, 4)):
        s.rect(x, y, w, h, "none", stroke="#2c2318", sw=3, op=0.7, extra='transform="rotate(%d %d %d)"' % (a, x, y))
    s.path("M710 160 l40 0 l0 40 l-40 0 Z M760 180 l20 0", stroke="#4a4c4b", sw=6)
    s.path("M840 160 l0 140", stroke="#555856", sw=8)
    # The bench.
    s.poly([(60, 560), (1540, 560), (1600, 640), (0, 640)], s.lin(0, 560, 0, 640, [(0, "#5e554a"), (1, "#3a342d")]), stroke="#141210", sw=3)
    s.rect(0, 640, W, 40, "#2b2723", stroke="#141210", sw=2)
    for x in (80, 1480):
        s.rect(x, 680, 40, 160, "#1e1c1a")
    clip = s.clip_poly([(60, 560), (1540, 560), (1600, 640), (0, 640)])
    s.open('clip-path="%s"' % clip)
    s.grime(1102, freq="0.01 0.08", octaves=3, gain=3, bias=-1.2, rgb=(20, 16, 12), box=(0, 560, W, 80))
    s.close()
    # A vice at the left end, oil stains, shavings.
    s.rect(120, 500, 120, 60, "#3e4a55", stroke="#111", sw=3, rx=6)
    s.rect(90, 470, 40, 90, "#33404a", stroke="#111", sw=3)
    s.line(240, 530, 300, 530, "#9a9d9a", 6)
    s.ellipse(900, 600, 110, 20, "#15130f", 0.6)
    s.ellipse(1250, 590, 70, 14, "#15130f", 0.5)
    # The card reader on the wall at the right, wired into the wall.
    cx, cy = 1130, 420
    s.rect(cx - 62, cy - 92, 124, 184, "#141517", rx=10)
    s.rect(cx - 54, cy - 84, 108, 168, s.lin(cx - 54, 0, cx + 54, 0, [(0, "#3b3f42"), (0.5, "#6a7074"), (1, "#33373a")]), stroke="#0c0d0e", sw=3, rx=8)
    s.rect(cx - 36, cy - 64, 72, 30, "#0b1410", stroke="#030504", sw=2)
    s.rect(cx - 40, cy + 10, 80, 12, "#050505", rx=4)
    s.line(cx - 34, cy + 16, cx + 34, cy + 16, "#2a2a2a", 2)
    s.circle(cx + 34, cy + 56, 6, "#ff3524")
    s.circle(cx + 14, cy + 56, 6, "#1c3a1f")
    s.light(cx + 34, cy + 56, 40, 40, "#ff4433", 0.4)
    s.pipe([(cx, cy - 92), (cx, 40)], 8, base="#3f4144", joints=False)
    s.cable(cx + 50, cy + 84, 1400, 560, 80)
    # A chain hanging empty; the pickaxe leans to the left of the bench.
    s.path("M300 0 L300 330", stroke="#5c5e5a", sw=5, extra='stroke-dasharray="8 4"')
    s.bulb(760, 60, 0, glow=500, op=0.45)
    debris(s, 40, 840, 1560, 895, 12, 1103)
    s.darkness(0.58, [(760, 200, 420, 240, 0.6), (560, 600, 230, 120, 0.85), (1130, 420, 170, 200, 0.9),
                      (300, 560, 150, 260, 0.8)])
    s.shade(0.8, 800, 460, 1000, 0.35)


@room("Room4/foodLocker_0")
def locker_closeup(s):
    front_wall(s, 1201, floor_y=800, light=(800, 300, 900), paint_y=560, base="#4a4a4d")
    wall_pipes(s, 70, 1202, n=1)
    food_locker(s, 520, 90, 560, 710, 1203)
    # Empty tins and a torn sack at its foot.
    for x, y in ((380, 770), (430, 790), (1180, 780)):
        s.rect(x, y - 50, 40, 50, s.lin(x, 0, x + 40, 0, [(0, "#4a4c4c"), (0.5, "#9a9d9a"), (1, "#3a3c3c")]), stroke="#141414", sw=2)
        s.ellipse(x + 20, y - 50, 20, 6, "#2a2b2b")
    s.path("M1220 800 C1230 720 1300 700 1340 720 C1380 740 1400 790 1390 810 Z", fill="#6b5a3e", stroke="#221a10", sw=3)
    s.blood(1300, 420, 18, 1204, op=0.5)
    cage_lamp(s, 800, 40, glow=520, op=0.4)
    s.darkness(0.58, [(800, 440, 420, 430, 0.9)])
    s.shade(0.8, 800, 450, 1000, 0.35)


# ---------------------------------------------------------------- behind the carded door (rm_ch1_14 .. rm_ch1_16)

def steel_shelf(s, x, y, w, h, levels, seed):
    for xx in (x, x + w - 14):
        s.rect(xx, y, 14, h, "#2a2c2c", stroke="#0e0f0f", sw=2)
    for k in range(levels):
        yy = y + 20 + k * (h - 40) / max(1, levels - 1)
        s.rect(x - 6, yy, w + 12, 12, s.lin(0, yy, 0, yy + 12, [(0, "#6a6d6b"), (1, "#2b2d2c")]), stroke="#101111", sw=2)
    clip = s.clip_poly([(x - 6, y), (x + w + 6, y), (x + w + 6, y + h), (x - 6, y + h)])
    s.open('clip-path="%s"' % clip)
    s.rust(seed, box=(x - 6, y, w + 12, h), op=0.45)
    s.close()


def doorway(s, x, y, w, h, glow="#9a8f80", op=0.25):
    s.rect(x - 18, y - 18, w + 36, h + 18, "#1a1917")
    s.rect(x, y, w, h, s.rad(x + w / 2, y + h * 0.6, max(w, h) * 0.7, [(0, "#2a2824"), (1, "#060605")]))
    s.light(x + w / 2, y + h * 0.5, w * 0.6, h * 0.45, glow, op)


def steam_cloud(s, x, y, rx, ry, op=0.35):
    blur = s.blur(rx * 0.25)
    s.ellipse(x, y, rx, ry, "#b9b8b0", op, extra='filter="%s"' % blur)
    s.ellipse(x + rx * 0.3, y - ry * 0.3, rx * 0.6, ry * 0.6, "#d6d4cc", op * 0.8, extra='filter="%s"' % blur)


@room("Room5/render_0")
def store_room(s):
    front_wall(s, 1301, floor_y=780, light=(700, 240, 950), paint_y=540, base="#48494c")
    wall_pipes(s, 80, 1302)
    # Steel shelving on the left: the lamp sits on the middle shelf.
    steel_shelf(s, 230, 170, 380, 560, 4, 1303)
    for x, y, w, h, c in ((260, 180, 90, 60, "#4d3b28"), (370, 196, 60, 44, "#5c4a33"), (470, 340, 100, 64, "#3f4a3c"),
                          (255, 520, 70, 66, "#4a3a28"), (500, 540, 80, 46, "#6b5b40")):
        s.rect(x, y, w, h, c, stroke="#15100a", sw=2)
    s.ellipse(400, 536, 70, 9, "#000", 0.4)
    # A work table in the middle: the pliers and the coil of rope lie on it.
    s.poly([(610, 600), (1090, 600), (1110, 628), (590, 628)], s.lin(0, 600, 0, 628, [(0, "#6e5d48"), (1, "#3e3428")]), stroke="#15100a", sw=3)
    s.rect(590, 628, 520, 22, "#2c251d", stroke="#120e0a", sw=2)
    for x in (610, 1070):
        s.rect(x, 650, 22, 140, "#1f1a15")
    s.ellipse(700, 606, 70, 8, "#000", 0.35)
    s.ellipse(960, 608, 80, 9, "#000", 0.35)
    # Tins and rags under the table; a stained sack.
    for x in (680, 740):
        s.rect(x, 730, 40, 50, s.lin(x, 0, x + 40, 0, [(0, "#3a3c3c"), (0.5, "#8a8d8a"), (1, "#2a2c2c")]), stroke="#141414", sw=2)
    s.path("M880 782 C890 720 960 700 1000 720 C1040 740 1050 780 1040 790 Z", fill="#5b4a32", stroke="#221a10", sw=3)
    # The way on, at the right: an open doorway, steam hissing somewhere beyond.
    doorway(s, 1150, 220, 200, 560, glow="#a7a59a", op=0.22)
    steam_cloud(s, 1250, 330, 90, 60, 0.22)
    s.rect(1146, 200, 208, 14, "#3a3420")
    sign_hazard(s, 1150, 196, 200, 12)
    debris(s, 40, 790, 1560, 890, 18, 1304)
    puddle(s, 520, 840, 140, 16, 1305)
    cage_lamp(s, 760, 110, glow=540, op=0.42)
    s.darkness(0.6, [(420, 430, 260, 300, 0.85), (840, 590, 330, 130, 0.9), (1250, 480, 150, 300, 0.6), (760, 170, 300, 160, 0.7)])
    s.shade(0.78, 800, 450, 1000, 0.35)


@room("Room5/render_1")
def steam_room(s):
    front_wall(s, 1401, floor_y=790, light=(620, 420, 900), paint_y=560, base="#46484a")
    # Big pipes across the wall; the lower one is split and blows steam down.
    s.pipe([(-20, 140), (1380, 140)], 22)
    s.pipe([(-20, 430), (480, 430), (520, 470), (540, 480)], 18)
    s.pipe([(600, 480), (640, 470), (1380, 470)], 18)
    s.path("M540 466 L556 478 L548 494 L560 506 L542 500 Z", fill="#0c0c0c")
    s.path("M600 466 L586 480 L596 494 L584 506 L602 498 Z", fill="#0c0c0c")
    s.pipe([(900, 140), (900, 470)], 12, joints=False)
    for x in (250, 760, 1120):
        s.rect(x, 120, 18, 380, "#1b1a18", op=0.6)
    # Where the jet hits: a scorched, wet patch on the floor.
    s.ellipse(600, 770, 190, 36, "#0e0d0b", 0.6)
    s.ellipse(600, 770, 120, 20, "#5a5448", 0.18)
    steam_cloud(s, 570, 560, 80, 70, 0.35)
    steam_cloud(s, 600, 700, 170, 70, 0.3)
    # The way back on the left: an open doorway.
    doorway(s, 20, 230, 150, 540, glow="#8f8778", op=0.18)
    # A ladder up the right wall to a hatch in the ceiling corner: the valves room.
    for x in (1440, 1540):
        s.rect(x - 6, 150, 12, 650, s.lin(x - 6, 0, x + 6, 0, [(0, "#2b2d2e"), (0.5, "#7a7e80"), (1, "#252728")]))
    for k in range(12):
        yy = 200 + k * 50
        s.rect(1436, yy, 108, 9, "#5a5e60", stroke="#161718", sw=1.5)
    s.rect(1405, 0, 175, 190, "#1c1b19")
    s.rect(1420, 0, 145, 175, s.rad(1490, 60, 140, [(0, "#2d2a25"), (1, "#050505")]))
    s.light(1490, 80, 90, 70, "#c9b88e", 0.22)
    s.rivets(1420, 182, 1565, 182, 7, r=2.5)
    debris(s, 40, 800, 1560, 890, 16, 1402)
    cage_lamp(s, 980, 80, glow=520, op=0.4)
    s.darkness(0.58, [(600, 640, 300, 240, 0.8), (980, 200, 320, 200, 0.6), (95, 500, 110, 280, 0.5), (1490, 420, 120, 420, 0.5)])
    s.shade(0.8, 760, 480, 1000, 0.35)


@room("Room5/render_2")
def valve_room(s):
    front_wall(s, 1501, floor_y=800, light=(800, 380, 1000), paint_y=None, base="#4a4b4d")
    # A steel backplate for the manifold; the valves are mounted over it.
    s.rect(270, 130, 1060, 650, s.lin(0, 130, 0, 780, [(0, "#3c4042"), (1, "#24272a")]), stroke="#0c0d0e", sw=6, rx=8)
    s.rivets(290, 150, 1310, 150, 22, r=3)
    s.rivets(290, 760, 1310, 760, 22, r=3)
    clip = s.clip_poly([(270, 130), (1330, 130), (1330, 780), (270, 780)])
    s.open('clip-path="%s"' % clip)
    s.rust(1502, box=(270, 130, 1060, 650), op=0.5)
    s.streaks(1503, box=(270, 130, 1060, 650), op=0.4, rgb=(40, 30, 20))
    s.close()
    # Feed and outlet pipes leave the plate at both sides.
    s.pipe([(-20, 300), (270, 300)], 20)
    s.pipe([(-20, 620), (270, 620)], 20)
    s.pipe([(1330, 360), (1620, 360)], 20)
    s.pipe([(1330, 560), (1500, 560), (1500, 920)], 16)
    s.rect(600, 40, 400, 60, "#3a3420")
    sign_hazard(s, 600, 84, 400, 14)
    # The hatch in the floor, back down to the steam room.
    s.poly([(640, 820), (960, 820), (1010, 890), (590, 890)], "#0a0a09", stroke="#3b3d3e", sw=5)
    for k in range(3):
        s.line(650 + k * 10, 836 + k * 20, 950 - k * 10 + 20, 836 + k * 20, "#55595b", 4)
    debris(s, 40, 805, 1560, 895, 12, 1505)
    cage_lamp(s, 800, 110, glow=620, op=0.42)
    s.darkness(0.5, [(800, 450, 560, 380, 0.85)])
    s.shade(0.78, 800, 450, 1000, 0.35)


# ---------------------------------------------------------------- behind the planks (rm_ch1_17, rm_ch1_18)

@room("Room6/render_0")
def tunnel(s):
    cam = Cam(800, 400, 800)
    Zn, Zf, wl, wr, fl, cl = 1.0, 5.0, -1.6, 1.6, 1.6, -1.3
    corridor_shell(s, cam, 1601, Zn, Zf, wl, wr, fl, cl, back_fill="#2e2f31")
    # Rough concrete, cracked; cables strung along the left wall.
    for k, (x, y, L, a) in enumerate(((260, 300, 140, 70), (1300, 520, 160, 110), (700, 250, 90, 20), (1100, 330, 80, 160))):
        s.cracks(x, y, L, a, 1602 + k)
    for k in range(3):
        pts_ = [cam.p(wl + 0.05, cl + 0.3 + k * 0.12 + 0.06 * math.sin(z * 2.3) ** 2, z) for z in [1.1 + 0.3 * i for i in range(14)]]
        s.path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts_), stroke="#0b0a09", sw=3)
    # The door at the far end, lit red by an emergency lamp over it.
    x0, y0 = cam.p(-0.6, -0.9, Zf)
    x1, y1 = cam.p(0.6, fl, Zf)
    steel_door(s, x0, y0, x1 - x0, y1 - y0, 1603, base="#3f3a36", window=True)
    lamp = cam.p(0, -1.1, Zf)
    s.ellipse(lamp[0], lamp[1], 16, 10, s.rad(lamp[0], lamp[1], 16, [(0, "#ff8a70"), (1, "#8a1a10")]))
    s.light(lamp[0], lamp[1] + 80, 260, 220, "#ff4a30", 0.3)
    # Splinters and the torn-off planks at our feet.
    for x, y, a in ((420, 800, -12), (980, 830, 8), (700, 870, -4)):
        s.rect(x, y, 260, 30, s.lin(0, y, 0, y + 30, [(0, "#8a6a4a"), (1, "#3c2c1f")]), stroke="#1c140d", sw=2,
               extra='transform="rotate(%d %d %d)"' % (a, x + 130, y + 15))
    debris(s, 300, 620, 1300, 890, 22, 1604)
    puddle(s, 1000, 680, 90, 14, 1605)
    s.darkness(0.62, [(800, 430, 200, 260, 0.85), (800, 760, 360, 140, 0.4)])
    s.shade(0.82, 800, 430, 1000, 0.3)


@room("Room6/render_1")
def last_door_room(s):
    front_wall(s, 1701, floor_y=800, light=(800, 300, 1000), paint_y=600, base="#45464a")
    wall_pipes(s, 70, 1702, n=1)
    # The frame of the great door; its leaf and the levers are mounted over it.
    s.rect(450, 110, 700, 700, "#151413", stroke="#0a0a09", sw=6)
    s.rect(470, 130, 660, 680, s.lin(470, 0, 1130, 0, [(0, "#2a2d2f"), (0.5, "#3c4144"), (1, "#25282a")]))
    sign_hazard(s, 450, 90, 700, 16)
    for x in (380, 1220):
        s.rect(x - 50, 220, 100, 520, "#2b2d2e", stroke="#0c0d0e", sw=4, rx=6)
        s.rivets(x - 36, 240, x - 36, 720, 9, r=2.5)
        s.rivets(x + 36, 240, x + 36, 720, 9, r=2.5)
    s.blood(1290, 560, 20, 1703, op=0.45)
    s.handprint(300, 420, 0.5, -6, 1704)
    s.ellipse(800, 850, 420, 40, "#0b0a09", 0.6)
    debris(s, 40, 805, 1560, 895, 14, 1705)
    cage_lamp(s, 800, 90, glow=620, op=0.45)
    s.darkness(0.55, [(800, 450, 500, 420, 0.8)])
    s.shade(0.8, 800, 450, 1000, 0.35)


# ---------------------------------------------------------------- main

def main(argv):
    names = argv[1:] or sorted(ROOMS)
    for n in names:
        s = Svg(seed=sum(map(ord, n)), ground="#000")
        ROOMS[n](s)
        out = os.path.join(HERE, n + ".svg")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        s.save(out)
        print("%-24s %6d bytes" % (n, os.path.getsize(out)))


if __name__ == "__main__":
    main(sys.argv)
