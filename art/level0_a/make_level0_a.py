#!/usr/bin/env python3
# Writes the state pictures of the chair room and the closet corner
# (art/level0_a/*.svg) and their sprite table (data/sprites/level0_a.json).
#
# Each picture is the room's own picture drawn again with one thing changed
# (the band cut, the closet open, ...) and cut down to the part that changed,
# so it sits on the background without a seam: same light, same grime.
#   python3 art/level0_a/make_level0_a.py
import difflib
import json
import math
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "art", "rooms"))
import make_rooms  # noqa: E402
import shelter  # noqa: E402
from shelter import Svg, f, lighten, darken  # noqa: E402

# Untouched originals, for the patches to fall back on.
ORIG = {name: getattr(make_rooms, name)
        for name in ("closet", "jammed_door", "boarded_hole", "tape_band", "chair_arms", "padlock")}

CLOSET_FRAMES = 8
DOOR_FRAMES = 8
PLANK_FRAMES = 8

# Crop boxes in room coordinates: x, y, w, h. The sprite's origin is the
# centre of its box, so an instance placed at the box centre covers it.
BAND_BOX = (555, 345, 280, 370)
CLOSET_BOX = (405, 135, 420, 650)
DOOR_BOX = (1140, 165, 300, 620)
HOLE_BOX = (783, 220, 268, 570)
MOP_BOX = (480, 410, 120, 270)
# Both wrists of the front view, and the padlock of the keyed door.
WRISTS_BOX = (320, 600, 960, 230)
PADLOCK_BOX = (850, 420, 130, 150)


# ---------------------------------------------------------------- patches

def tape_cut(s, x, y, w, h, ang, seed, layers=4, col="#6e706b"):
    """The band cut through across the wrist: two loose ends peeled back and
    a red mark where it bit in."""
    r = random.Random(seed)
    s.open('transform="translate(%s %s) rotate(%s)"' % (f(x), f(y), f(ang)))
    # The mark left on the skin.
    s.path("M%s %s Q0 %s %s %s" % (f(-w * 0.22), f(-h * 0.05), f(-h * 0.28), f(w * 0.22), f(-h * 0.05)),
           stroke="#7a2a1f", sw=h * 0.32, op=0.45)
    s.path("M%s %s Q0 %s %s %s" % (f(-w * 0.2), f(h * 0.02), f(-h * 0.2), f(w * 0.2), f(h * 0.02)),
           stroke="#a3463a", sw=3, op=0.6)
    bulge = h * 0.35
    for side in (-1, 1):
        outer, inner = side * w / 2, side * w * 0.24
        s.open('transform="rotate(%s %s 0) translate(%s 0)"' % (f(side * 9), f(outer), f(side * 10)))
        shade = s.lin(min(outer, inner), 0, max(outer, inner), 0,
                      [(0, darken(col, 0.45)), (0.5, lighten(col, 1.1)), (1, darken(col, 0.5))])
        for i in range(layers):
            dy = (i - (layers - 1) / 2.0) * h * 0.22 + r.uniform(-2, 2)
            jag = " ".join("L%s %s" % (f(inner + side * r.uniform(-7, 7)), f(dy - h / 2 + h * k / 4.0)) for k in range(5))
            d = "M%s %s %s L%s %s Q%s %s %s %s Z" % (
                f(outer), f(dy - h / 2), jag.replace("L", "L", 1), f(inner), f(dy + h / 2),
                f((outer + inner) / 2), f(dy + h / 2 - bulge * 0.6), f(outer), f(dy + h / 2))
            s.path(d, fill=shade, stroke="#252622", sw=1.8)
        # The curled cut edge catches the light.
        s.path("M%s %s L%s %s" % (f(inner), f(-h * 0.8), f(inner), f(h * 0.8)), stroke="#b9bbb4", sw=2, op=0.35)
        s.close()
    s.close()


def closet_open(t, with_tape):
    """The closet with its doors swung open by t (0 shut, 1 wide)."""
    def draw(s, x, y, w, h, seed):
        if t <= 0:
            return ORIG["closet"](s, x, y, w, h, seed)
        s.poly([(x + 10, y + h), (x + w + 40, y + h), (x + w + 10, y + h + 22), (x - 10, y + h + 22)], "#000", op=0.5,
               extra='filter="%s"' % s.blur(8))
        s.rect(x, y, w, h, "#39423b", stroke="#141714", sw=4)
        s.rect(x, y, w, 20, "#7d8a7a")
        ix, iy, iw, ih = x + 14, y + 24, w - 28, h - 44
        s.rect(ix, iy, iw, ih, s.lin(ix, 0, ix + iw, 0, [(0, "#070807"), (0.5, "#1b1e1b"), (1, "#070807")]))
        s.grime(seed + 7, box=(ix, iy, iw, ih), op=0.8)
        # Shelves, and what is left on them.
        for sy in (y + 120, y + 245, y + 370, y + 495):
            s.rect(ix, sy, iw, 10, "#4a544a", stroke="#121412", sw=1.5)
            s.rect(ix, sy + 10, iw, 6, "#000", op=0.5)
        # Top shelf: rags; second: tins; third: the tape roll (or its ring in the dust).
        s.path("M%s %s C%s %s %s %s %s %s Z" % (f(ix + 30), f(y + 120), f(ix + 60), f(y + 80), f(ix + 120), f(y + 95),
                                               f(ix + 140), f(y + 120)), fill="#5b4e3c", stroke="#1d1811", sw=2)
        for k in range(3):
            tx = ix + 170 + k * 38
            s.rect(tx, y + 205, 30, 40, s.lin(tx, 0, tx + 30, 0, [(0, "#3d3f3f"), (0.5, "#8a8d8a"), (1, "#2f3131")]),
                   stroke="#121212", sw=1.5)
        s.rect(ix + 40, y + 325, 26, 45, "#2f3a2c", stroke="#101410", sw=1.5, rx=4)
        tape_x, tape_y = 570, 355  # where the tape flies from when taken
        if with_tape:
            s.ellipse(tape_x, tape_y + 6, 34, 10, "#000", 0.5)
            s.circle(tape_x, tape_y - 8, 28, s.rad(tape_x - 6, tape_y - 14, 30, [(0, "#b9bbb4"), (1, "#55574f")]),
                     stroke="#1e1f1b", sw=2)
            s.circle(tape_x, tape_y - 8, 12, "#191a17", stroke="#6e706b", sw=2)
        else:
            s.ellipse(tape_x, tape_y + 12, 30, 6, "#2a2f29", 0.6)
        # The doors: each turns on its hinge; the free edge comes nearer and
        # grows a little as it swings.
        th = math.radians(80 * t)
        grow = 1 + 0.05 * math.sin(th)
        half = w / 2.0
        cy = y + h / 2.0
        for side in (-1, 1):
            hx = x if side < 0 else x + w
            ex = hx - side * half * math.cos(th)
            ey0, ey1 = cy - h / 2.0 * grow, cy + h / 2.0 * grow
            leaf = [(hx, y), (ex, ey0), (ex, ey1), (hx, y + h)]
            dark = 0.55 + 0.35 * (1 - t)
            s.poly(leaf, s.lin(min(hx, ex), 0, max(hx, ex), 0,
                               [(0, darken("#6d7a6c", dark)), (1, darken("#56625a", dark * 0.9))]), stroke="#141714", sw=3)
            clip = s.clip_poly(leaf)
            s.open('clip-path="%s"' % clip)
            s.rust(seed + (3 if side < 0 else 4), box=(min(hx, ex) - 2, y - 20, abs(ex - hx) + 4, h + 40), op=0.55)
            s.close()
            s.rect(ex - 3 if side < 0 else ex - 1, cy - 24, 4, 46, "#a5ab9f", stroke="#202220", sw=1.5, rx=2)
    return draw


def door_open(t, with_crowbar):
    """The jammed door pushed in on its hinges by t; behind it a dark recess
    with the crowbar leaning on the wall."""
    def draw(s, x, y, w, h, seed):
        if t <= 0:
            return ORIG["jammed_door"](s, x, y, w, h, seed)
        s.rect(x - 16, y - 16, w + 32, h + 16, "#1c1b19")
        s.rect(x - 10, y - 10, w + 20, h + 10, s.lin(x, y, x + w, y + h, [(0, "#4a4740"), (1, "#2a2825")]))
        s.rect(x, y, w, h, s.rad(x + w * 0.6, y + h * 0.7, h * 0.7, [(0, "#1d1812"), (1, "#050404")]))
        s.poly([(x, y + h), (x + w, y + h), (x + w - 30, y + h - 60), (x + 30, y + h - 60)], "#1b1814", op=0.9)
        if with_crowbar:
            bx0, by0 = x + w * 0.72, y + h - 22
            bx1, by1 = x + w * 0.56, y + h * 0.36
            s.line(bx0 + 6, by0 + 4, bx1 + 6, by1 + 4, "#000", 16, 0.5)
            s.line(bx0, by0, bx1, by1, "#5a1d16", 12)
            s.line(bx0 - 2, by0, bx1 - 2, by1, "#b0503d", 3, 0.6)
            s.path("M%s %s q-26 -18 -10 -44 q10 -12 26 -4" % (f(bx1), f(by1)), stroke="#5a1d16", sw=12)
            s.path("M%s %s l10 12 l-6 10" % (f(bx0), f(by0)), stroke="#5a1d16", sw=10)
        th = math.radians(72 * t)
        ex = x + w * math.cos(th)
        sh = h * 0.09 * math.sin(th)
        leaf = [(x, y), (ex, y + sh), (ex, y + h - sh), (x, y + h)]
        k = 0.35 + 0.45 * (1 - t)
        s.poly(leaf, s.lin(x, 0, ex, 0, [(0, darken("#4a3a30", k + 0.2)), (1, darken("#4a3a30", k))]), stroke="#120f0c", sw=3)
        clip = s.clip_poly(leaf)
        s.open('clip-path="%s"' % clip)
        s.rust(seed + 5, box=(x, y, max(4, ex - x), h), op=1.0)
        s.close()
        hx = x + (ex - x) * 0.86
        s.rect(hx - 5, y + h * 0.5 - 34, 10, 68, "#1a1b1c", rx=3)
        for yy in (y + 60, y + h - 110):
            s.rect(x - 22, yy, 34, 60, "#3a2316", stroke="#140b06", sw=3, rx=4)
            s.rect(x - 16, yy + 6, 8, 48, "#6b3a1e", rx=3)
    return draw


def hole(p, state):
    """The boarded hole. state 'boards': planks pried by p (0 as built, 1 hanging
    loose); 'bare': the hole alone; 'open': the hole, the boards on the floor."""
    def draw(s, x, y, w, h, seed):
        s.path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (f(x), f(y + 20), f(x + w * 0.4), f(y), f(x + w), f(y + 30),
                                                         f(x + w - 10), f(y + h), f(x + 14), f(y + h - 8)),
               fill="#050504", stroke="#2a2723", sw=6)
        r = random.Random(seed)
        angles = [r.uniform(-9, 9) for _ in range(5)]
        cx = x + w / 2
        if state == "open":
            # A glimpse of the way on: steps going down into the dark.
            for k in range(4):
                yy = y + h - 40 - k * 52
                s.rect(x + 40 + k * 12, yy, w - 80 - k * 24, 10, "#181614", op=0.9 - k * 0.18)
            s.light(cx, y + h * 0.55, 120, 200, "#7a6a50", 0.12)
            for k, (a, dx) in enumerate(((-58, -60), (-64, 20), (-70, 95))):
                px, py = cx + dx, y + h + 58
                s.rect(px - 110, py - 16, 220, 30, s.lin(0, py - 16, 0, py + 16, [(0, "#7a5c40"), (1, "#3c2c1f")]),
                       stroke="#1c140d", sw=2, extra='transform="rotate(%s %s %s)"' % (f(a), f(px), f(py)))
            return
        if state == "bare":
            return
        rr = random.Random(seed + 99)
        for k in range(5):
            yy = y + 30 + k * (h - 60) / 4.0
            side = -1 if k % 2 else 1
            a = angles[k] + p * side * (7 + 3 * k) + p * rr.uniform(-2, 2)
            lift = p * (10 + 6 * k)
            cxx = cx + p * side * 14
            tr = 'transform="translate(0 %s) rotate(%s %s %s)"' % (f(-lift * 0.3), f(a), f(cxx), f(yy))
            s.rect(cxx - w * 0.6, yy - 18, w * 1.2, 36, s.lin(0, yy - 18, 0, yy + 18, [(0, "#8a6a4a"), (0.5, "#6b5038"), (1, "#3c2c1f")]),
                   stroke="#1c140d", sw=2, extra=tr)
            for ex in (-0.5, 0.5):
                nx = cxx + ex * w * 1.05
                pop = p * 9 if ex * side > 0 else 0
                s.circle(nx, yy - pop, 4, "#2d2a27", stroke="#111", sw=1, extra=tr)
            s.line(cxx - w * 0.55, yy - 8, cxx + w * 0.55, yy - 8, "#a98a66", 1.5, 0.35, extra=tr)
            if p > 0:
                # Splintered wood where the nails tore out.
                s.path("M%s %s l8 -6 l4 8" % (f(cxx + side * w * 0.52), f(yy + 10)), stroke="#b89466", sw=2, op=0.6 * p, extra=tr)
    return draw


def mop(s):
    """The mop leaning in the bucket by the closet, far down the corridor."""
    s.line(530, 648, 560, 440, "#000", 9, 0.4)
    s.line(526, 648, 556, 440, "#6b5a44", 6)
    s.line(524, 648, 553, 442, "#a08a68", 1.5, 0.5)
    for k in range(7):
        s.path("M%s %s q%s %s %s %s" % (f(521 + k * 1.5), f(636), f(-8 + k * 2.5), f(12), f(-10 + k * 3.5), f(26)),
               stroke="#8a8574", sw=3, op=0.85)


def arms_free(s):
    """The chair's arms with both bands cut through."""
    make_rooms.tape_band = tape_cut
    try:
        ORIG["chair_arms"](s)
    finally:
        make_rooms.tape_band = ORIG["tape_band"]


def unlocked(s, lx, ly):
    """The padlock gone: the bare hasp and staple it hung from, a scuffed ring
    round it where the lock knocked against the door."""
    s.ellipse(lx, ly - 10, 30, 44, "#1a120b", 0.35)
    s.rect(lx - 14, ly - 58, 28, 34, s.lin(lx - 14, 0, lx + 14, 0, [(0, "#2a2c2c"), (0.5, "#6f726f"), (1, "#2a2c2c")]),
           stroke="#101010", sw=2, rx=3)
    s.path("M%s %s a9 9 0 0 1 18 0 l0 10 l-5 0 l0 -10 a4 4 0 0 0 -8 0 l0 10 l-5 0 Z" % (f(lx - 9), f(ly - 48)),
           fill="#8a8c88", stroke="#101010", sw=1.5)
    for dx in (-8, 8):
        s.circle(lx + dx, ly - 30, 2.5, "#151515")


# ---------------------------------------------------------------- output

class Recorder:
    """Wraps one drawing call and notes which body lines and defs it wrote."""

    def __init__(self, fn, svg_of):
        self.fn, self.svg_of, self.span = fn, svg_of, None

    def __call__(self, *a, **k):
        s = self.svg_of(a)
        b0, d0 = len(s.body), len(s.defs)
        out = self.fn(*a, **k)
        if self.span is None:
            self.span = (b0, len(s.body), d0, len(s.defs))
            self.args = (a, k)
        return out


def run(room, target, fn):
    s = Svg(seed=sum(map(ord, room)))
    if target == "darkness":
        dark = s.darkness

        def hooked(*a, **k):
            fn(s)
            return dark(*a, **k)
        s.darkness = hooked
        make_rooms.ROOMS[room](s)
        return s, None
    saved = getattr(make_rooms, target)
    rec = Recorder(fn, lambda a: a[0])
    setattr(make_rooms, target, rec)
    try:
        make_rooms.ROOMS[room](s)
    finally:
        setattr(make_rooms, target, saved)
    return s, rec


def committed(room):
    lines = open(os.path.join(ROOT, "art", "rooms", room + ".svg")).read().split("\n")
    i, j = lines.index("<defs>"), lines.index("</defs>")
    end = len(lines) - 1 - lines[::-1].index("</svg>")
    return lines[i + 1:j], lines[j + 1:end]


def map_index(ops, i):
    for tag, a0, a1, c0, c1 in ops:
        if a0 <= i < a1 or (i == a1 and tag == "equal" and a1 == a0):
            return c0 + (i - a0) if tag == "equal" else (c0 if i == a0 else c1)
    return ops[-1][4]


def render(room, target, fn):
    """The room as committed, with the one call `target` drawn by fn instead
    (target "darkness": fn draws just before the room's darkness)."""
    if target == "darkness":
        a, _ = run(room, target, lambda s: None)
        b, _ = run(room, target, fn)
        ta = Svg(seed=1)
        fn(ta)
        # Both runs hook the same place; find it by the first differing line.
        k = 0
        while k < len(a.body) and a.body[k] == b.body[k]:
            k += 1
        span_a = (k, k, len(a.defs), len(a.defs))
        span_b = (k, k + len(ta.body), len(a.defs), len(b.defs))
    else:
        orig = getattr(make_rooms, target)
        a, rec_a = run(room, target, orig)
        b, rec_b = run(room, target, fn)
        span_a, span_b = rec_a.span, rec_b.span
    cdefs, cbody = committed(room)
    ops = difflib.SequenceMatcher(None, a.body, cbody, autojunk=False).get_opcodes()
    c0, c1 = map_index(ops, span_a[0]), map_index(ops, span_a[1])
    new_defs = b.defs[span_b[2]:span_b[3]]
    new_body = b.body[span_b[0]:span_b[1]]
    if target == "tape_band":
        # The committed picture may hold the band elsewhere: draw the cut one
        # where the committed one is.
        m = re.search(r'translate\(([-\d.]+) ([-\d.]+)\) rotate\(([-\d.]+)\)', cbody[c0])
        (args, kw) = rec_b.args
        args = list(args)
        args[1], args[2], args[5] = float(m.group(1)), float(m.group(2)), float(m.group(3))
        t = Svg()
        fn(t, *args[1:], **kw)
        new_defs, new_body = t.defs, t.body
    ids = [m.group(1) for d in new_defs for m in re.finditer(r'id="([^"]+)"', d)]
    text = "\n".join(new_defs) + "\n\u0000\n" + "\n".join(new_body)
    for ident in ids:
        text = re.sub(r'id="%s"' % re.escape(ident), 'id="z%s"' % ident, text)
        text = re.sub(r'url\(#%s\)' % re.escape(ident), 'url(#z%s)' % ident, text)
    nd, nb = text.split("\n\u0000\n")
    out = Svg()
    out.defs = cdefs + ([nd] if nd else [])
    out.body = cbody[:c0] + ([nb] if nb else []) + cbody[c1:]
    return out


def cropped(s, box, clip=None):
    x, y, w, h = box
    body = "\n".join(s.body)
    defs = list(s.defs)
    if clip:
        defs.append('<clipPath id="cropclip"><polygon points="%s"/></clipPath>' % shelter.pts(clip))
        body = '<g clip-path="url(#cropclip)">\n%s\n</g>' % body
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="%d %d %d %d">\n<defs>\n%s\n</defs>\n%s\n</svg>\n'
            % (w, h, x, y, w, h, "\n".join(defs), body))


def blank(w, h):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<rect width="%d" height="%d" fill="#000" fill-opacity="0"/></svg>\n' % (w, h, w, h, w, h))


SPRITES = []


def write(rel, text):
    path = os.path.join(HERE, rel + ".svg")
    with open(path, "w") as out:
        out.write(text)


def sprite(name, files, box, bbox=None):
    x, y, w, h = box
    e = {"name": name, "frames": ["level0_a/%s.png" % p for p in files], "origin": [w // 2, h // 2], "size": [w, h]}
    e["bbox"] = bbox if bbox else [0, 0, w - 1, h - 1]
    SPRITES.append(e)


def rel_bbox(box, left, top, right, bottom):
    """A hotspot given in room coordinates, relative to the picture's box."""
    x, y, _, _ = box
    return [int(left - x), int(top - y), int(right - x), int(bottom - y)]


def main():
    # Hand bands, cut: left hand (rm_ch1_2) and, mirrored, right hand (rm_ch1_3).
    band_clip = [(600, 345), (835, 470), (800, 715), (555, 600)]
    s = render("Room1/render_1", "tape_band", tape_cut)
    write("band_left_cut", cropped(s, BAND_BOX, band_clip))
    sprite("spr_room1_render1_p1", ["band_left_cut"], BAND_BOX,
           rel_bbox(BAND_BOX, 590, 370, 800, 690))
    # The right-hand view is mirrored; its band stands at x 810 (1600 - 790).
    rbox = (1500 - BAND_BOX[0] - BAND_BOX[2], BAND_BOX[1], BAND_BOX[2], BAND_BOX[3])
    s = render("Room1/render_2", "tape_band", tape_cut)
    write("band_right_cut", cropped(s, rbox, [(1500 - px, py) for px, py in band_clip]))
    sprite("spr_room1_render1_p2", ["band_right_cut"], rbox,
           rel_bbox(rbox, 1500 - 800, 370, 1500 - 590, 690))

    # Plain hotspots: the word on the wall, the bloodstained door, the gap
    # behind the closet.
    for name, w, h in (("spr_room1_render1_p3", 290, 110), ("spr_room1_render1_p4", 118, 650),
                       ("spr_room1_render2_p6", 44, 440)):
        write(name[4:], blank(w, h))
        sprite(name, [name[4:]], (0, 0, w, h))

    # The front view once both bands are cut: the wrists free, the tape hanging.
    s = render("Room1/render_0", "chair_arms", arms_free)
    write("hands_free", cropped(s, WRISTS_BOX))
    sprite("spr_l0a_hands_free", ["hands_free"], WRISTS_BOX)

    # The keyed door once the keys have opened it: no padlock on its hasp.
    s = render("Room2/render_2", "padlock", unlocked)
    write("door_unlocked", cropped(s, PADLOCK_BOX))
    sprite("spr_l0a_door_unlocked", ["door_unlocked"], PADLOCK_BOX)

    # The mop far down the corridor.
    s = render("Room2/render_0", "darkness", mop)
    write("mop_far", cropped(s, MOP_BOX, [(505, 425), (575, 425), (575, 668), (505, 668)]))
    sprite("spr_room1_render2_p0", ["mop_far"], MOP_BOX, rel_bbox(MOP_BOX, 505, 430, 575, 665))

    # The closet: opening, then emptied.
    names = []
    for k in range(CLOSET_FRAMES):
        t = k / float(CLOSET_FRAMES - 1)
        s = render("Room2/render_1", "closet", closet_open(t, True))
        n = "closet_%d" % k
        write(n, cropped(s, CLOSET_BOX, [(405, 135), (782, 135), (782, 785), (405, 785)]))
        names.append(n)
    closet_hot = rel_bbox(CLOSET_BOX, 450, 150, 740, 770)
    sprite("spr_room1_render2_p1", names, CLOSET_BOX, closet_hot)
    s = render("Room2/render_1", "closet", closet_open(1.0, False))
    write("closet_empty", cropped(s, CLOSET_BOX, [(405, 135), (782, 135), (782, 785), (405, 785)]))
    sprite("spr_room1_renrer_2p1_2", ["closet_empty"], CLOSET_BOX, closet_hot)

    # The jammed door: opening, then without the crowbar.
    names = []
    for k in range(DOOR_FRAMES):
        t = k / float(DOOR_FRAMES - 1)
        s = render("Room2/render_1", "jammed_door", door_open(t, True))
        n = "door_%d" % k
        write(n, cropped(s, DOOR_BOX))
        names.append(n)
    # The hinge side is left to the mop leaning beside the door.
    door_hot = rel_bbox(DOOR_BOX, 1203, 174, 1426, 770)
    sprite("spr_room1_render2_p3", names, DOOR_BOX, door_hot)
    s = render("Room2/render_1", "jammed_door", door_open(1.0, False))
    write("door_empty", cropped(s, DOOR_BOX))
    sprite("spr_room1_renrer_2p3_2", ["door_empty"], DOOR_BOX, door_hot)

    # The planks: pried loose, the bare hole under them, the open passage.
    hole_hot = rel_bbox(HOLE_BOX, 785, 240, 1048, 700)
    names = []
    for k in range(PLANK_FRAMES):
        p = k / float(PLANK_FRAMES - 1)
        s = render("Room2/render_1", "boarded_hole", hole(p, "boards"))
        n = "planks_%d" % k
        write(n, cropped(s, HOLE_BOX))
        names.append(n)
    sprite("spr_room1_render2_p4", names, HOLE_BOX, hole_hot)
    s = render("Room2/render_1", "boarded_hole", hole(0, "bare"))
    write("hole_bare", cropped(s, HOLE_BOX))
    sprite("spr_room1_render9p1", ["hole_bare"], HOLE_BOX, hole_hot)
    s = render("Room2/render_1", "boarded_hole", hole(0, "open"))
    write("hole_open", cropped(s, HOLE_BOX))
    sprite("spr_room1_render2p5", ["hole_open"], HOLE_BOX, hole_hot)

    table = {"sprites": SPRITES}
    with open(os.path.join(ROOT, "data", "sprites", "level0_a.json"), "w") as out:
        out.write("{\n  \"sprites\": [\n")
        out.write(",\n".join("    " + json.dumps(e) for e in SPRITES))
        out.write("\n  ]\n}\n")
    print("%d sprites" % len(SPRITES))


if __name__ == "__main__":
    main()
