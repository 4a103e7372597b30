#!/usr/bin/env python3
# Writes the pictures of level 2's story objects and puzzles
# (art/level2/*.svg): the rebar in the leg, the bound wound, the live cable
# ends, the lift door's leaves opening, the closed padlock, the bleeding
# pulse, the pipe tiles and their solution twins, the door-forcing gauge and
# the lock-picking board.
#   python3 art/level2/make_level2.py
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def svg(name, w, h, body, defs=""):
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


STEEL = ('<linearGradient id="steel" x1="0" y1="0" x2="1" y2="0">'
         '<stop offset="0" stop-color="#3c4145"/><stop offset="0.45" stop-color="#80878c"/>'
         '<stop offset="1" stop-color="#33373a"/></linearGradient>')


def rebar_leg():
    # The bar stands out of the thigh from (30, 305) to (175, 15) of this
    # picture, whose origin sits on room (770, 655).
    ribs = "".join('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="#2c2a27" stroke-width="3"/>' % (
        30 + 145 * t - 9, 305 - 290 * t - 4, 30 + 145 * t + 9, 305 - 290 * t + 4)
        for t in [i / 14 for i in range(15)])
    body = ('<line x1="30" y1="305" x2="175" y2="15" stroke="#151311" stroke-width="20" stroke-linecap="round"/>'
            '<line x1="30" y1="305" x2="175" y2="15" stroke="#7a6a58" stroke-width="14" stroke-linecap="round"/>'
            '<line x1="27" y1="302" x2="172" y2="12" stroke="#c2ad92" stroke-width="4" stroke-linecap="round"/>'
            + ribs +
            '<ellipse cx="98" cy="170" rx="26" ry="12" fill="#6d0b0b" opacity="0.9"/>'
            '<path d="M100 150 q8 40 -4 70" stroke="#8d1010" stroke-width="6" fill="none"/>')
    svg("rebar_leg", 200, 320, body)


def bound_wound():
    turns = "".join('<path d="M8 %d q67 -22 134 0" fill="none" stroke="#151515" stroke-width="9"/>'
                    '<path d="M8 %d q67 -22 134 0" fill="none" stroke="#b8865a" stroke-width="5"/>'
                    '<path d="M8 %d q67 -22 134 0" fill="none" stroke="#f1d2a4" stroke-width="1.5"/>'
                    % (y, y, y - 1) for y in (46, 62, 78))
    body = ('<ellipse cx="75" cy="62" rx="44" ry="26" fill="#3b0707" opacity="0.85"/>'
            '<ellipse cx="72" cy="58" rx="26" ry="12" fill="#1c0d08"/>'
            '<path d="M50 55 l10 6 l12 -7 l11 8 l14 -6" stroke="#ff9a3a" stroke-width="2" fill="none" opacity="0.7"/>'
            + turns +
            '<path d="M132 70 l14 22 M138 66 l18 10" stroke="#b8865a" stroke-width="4"/>')
    svg("bound_wound", 150, 120, body)


def cable_ends():
    body = ('<radialGradient id="g"><stop offset="0" stop-color="#ffe9a0" stop-opacity="0.55"/>'
            '<stop offset="1" stop-color="#ffae40" stop-opacity="0"/></radialGradient>'
            '<circle cx="80" cy="92" r="70" fill="url(#g)"/>'
            '<path d="M40 0 C50 40 60 70 66 96" stroke="#0c0c0c" stroke-width="16" fill="none"/>'
            '<path d="M120 0 C112 44 100 70 92 100" stroke="#0c0c0c" stroke-width="16" fill="none"/>'
            + "".join('<path d="M%d %d l%d %d" stroke="#e59a4a" stroke-width="3"/>' % (x, y, dx, dy)
                      for x, y, dx, dy in [(66, 96, -8, 22), (66, 96, 2, 26), (66, 96, 10, 20),
                                           (92, 100, -6, 24), (92, 100, 4, 26), (92, 100, 12, 18)]))
    svg("cable_ends", 160, 160, body)


def lift_door():
    # Frame 0 is empty: the room's picture shows the shut door. The others
    # slide the leaves apart over the dark landing beyond.
    w, h = 420, 610
    for k in range(8):
        if k == 0:
            svg("lift_door_0", w, h, '<rect width="%d" height="%d" fill="#000" fill-opacity="0"/>' % (w, h))
            continue
        gap = 200 * k / 7
        leaf = 210 - gap
        beyond = ('<rect x="0" y="0" width="%d" height="%d" fill="#0a0b0c"/>'
                  '<rect x="150" y="150" width="120" height="300" fill="#1a1c1e"/>'
                  '<rect x="170" y="190" width="80" height="240" fill="#2a2c2c"/>'
                  '<path d="M0 %d L420 %d" stroke="#222" stroke-width="4"/>' % (w, h, h - 30, h - 30))
        leaves = ('<rect x="0" y="0" width="%g" height="%d" fill="url(#steel)" stroke="#141414" stroke-width="4"/>'
                  '<rect x="%g" y="0" width="%g" height="%d" fill="url(#steel)" stroke="#141414" stroke-width="4"/>'
                  % (leaf, h, w - leaf, leaf, h))
        # Grime run down the leaves, as on the shut door of the picture.
        grime = "".join('<rect x="%g" y="%d" width="6" height="%d" fill="#1b1c1d" opacity="0.5"/>' % (x, y, l)
                        for x, y, l in [(leaf * 0.3, 60, 300), (leaf * 0.7, 140, 380),
                                        (w - leaf * 0.4, 40, 420), (w - leaf * 0.8, 200, 260)] if leaf > 12)
        svg("lift_door_%d" % k, w, h, beyond + leaves + grime, STEEL)


def lock_closed():
    body = ('<path d="M26 70 V40 a30 30 0 0 1 60 0 V70" fill="none" stroke="#111" stroke-width="18"/>'
            '<path d="M26 70 V40 a30 30 0 0 1 60 0 V70" fill="none" stroke="#9aa0a4" stroke-width="10"/>'
            '<rect x="8" y="66" width="96" height="86" rx="10" fill="#5b4a2e" stroke="#111" stroke-width="4"/>'
            '<rect x="14" y="72" width="84" height="20" rx="6" fill="#8a7244"/>'
            '<circle cx="56" cy="112" r="9" fill="#111"/><rect x="52" y="112" width="8" height="22" fill="#111"/>')
    svg("lock_closed", 112, 160, body)


def bleed():
    body = ('<radialGradient id="v" cx="0.5" cy="0.5" r="0.7"><stop offset="0.55" stop-color="#600" stop-opacity="0"/>'
            '<stop offset="1" stop-color="#8a0000" stop-opacity="0.85"/></radialGradient>'
            '<rect width="800" height="450" fill="url(#v)"/>')
    svg("bleed", 800, 450, body)


# ---------------------------------------------------------------- pipes

N, E, S, W = 1, 2, 4, 8
KINDS = [("t", [E | W, N | S]), ("k", [N | E | S | W]), ("u", [N | E, E | S, S | W, W | N]),
         ("r1", [E | W]), ("r2", [N | S]), ("s", [E | W]),
         ("f", [E | S | W, S | W | N, W | N | E, N | E | S])]


def pipe_tile(openings, fixed, glow):
    # 128 x 128: a riveted plate with the pipe arms from the centre to the
    # open sides. Fixed pieces are bolted down in a darker plate.
    plate = "#3a3f3c" if not fixed else "#262a28"
    body = ['<rect x="3" y="3" width="122" height="122" rx="10" fill="%s" stroke="#121413" stroke-width="4"/>' % plate]
    if not glow:
        body.append('<rect x="10" y="10" width="108" height="108" rx="6" fill="none" stroke="#59605b" stroke-width="2"/>')
        for cx, cy in ((16, 16), (112, 16), (16, 112), (112, 112)):
            body.append('<circle cx="%d" cy="%d" r="4" fill="#7c847e"/>' % (cx, cy))
    ends = {N: (64, 0), E: (128, 64), S: (64, 128), W: (0, 64)}
    outer, inner, shine = ("#0d0f0e", "#b7792f", "#f2c27c") if not glow else ("#0b3d14", "#5cff7a", "#eaffea")
    for bit, (ex, ey) in ends.items():
        if openings & bit:
            body.append('<line x1="64" y1="64" x2="%d" y2="%d" stroke="%s" stroke-width="40"/>' % (ex, ey, outer))
    for bit, (ex, ey) in ends.items():
        if openings & bit:
            body.append('<line x1="64" y1="64" x2="%d" y2="%d" stroke="%s" stroke-width="28"/>' % (ex, ey, inner))
            body.append('<line x1="64" y1="64" x2="%d" y2="%d" stroke="%s" stroke-width="6" opacity="0.7"/>' % (ex, ey, shine))
    body.append('<circle cx="64" cy="64" r="17" fill="%s"/>' % inner)
    if fixed and not glow:
        for cx, cy in ((30, 30), (98, 30), (30, 98), (98, 98)):
            body.append('<circle cx="%d" cy="%d" r="7" fill="#9ba39d" stroke="#111" stroke-width="2"/>' % (cx, cy))
    return "".join(body)


def pipes():
    frame = 0
    for name, orients in KINDS:
        fixed = len(orients) == 1
        for o in orients:
            svg("vd_tiles_%d" % frame, 128, 128, pipe_tile(o, fixed, False))
            svg("vd_help_%d" % frame, 128, 128, pipe_tile(o, fixed, True))
            frame += 1


# ---------------------------------------------------------------- door game

def gauge():
    # 120 x 520, centred on the gauge point: the travel is 190 either way.
    svg("game1_down", 120, 520,
        '<rect x="20" y="4" width="80" height="512" rx="14" fill="#1b1d1e" fill-opacity="0.92" stroke="#6d7277" stroke-width="4"/>'
        + "".join('<line x1="26" y1="%d" x2="%d" y2="%d" stroke="#55595d" stroke-width="2"/>' % (
            70 + 19 * i, 40 if i % 5 else 52, 70 + 19 * i) for i in range(21)))
    svg("game1_red", 120, 110,
        '<rect x="26" y="2" width="68" height="106" rx="8" fill="#d8261e" fill-opacity="0.85" stroke="#ffb0a0" stroke-width="3"/>')
    svg("game1_point", 120, 40,
        '<path d="M2 20 L28 4 V14 H92 V4 L118 20 L92 36 V26 H28 V36 Z" fill="#f3f0e6" stroke="#111" stroke-width="3"/>')
    svg("game1_upper", 120, 520,
        '<rect x="20" y="4" width="80" height="512" rx="14" fill="none" stroke="#c9ced2" stroke-width="5"/>'
        '<rect x="48" y="-2" width="24" height="14" fill="#c9ced2"/><rect x="48" y="508" width="24" height="14" fill="#c9ced2"/>')


# ---------------------------------------------------------------- lock

def lock():
    # The lock body in board coordinates (2100 x 1200): the pins stand at x
    # 958 to 1322.
    body = ('<rect x="780" y="300" width="640" height="600" rx="30" fill="#4c3b22" stroke="#0d0b08" stroke-width="8"/>'
            '<rect x="820" y="340" width="560" height="520" rx="16" fill="#20170d"/>'
            + "".join('<rect x="%d" y="360" width="64" height="480" fill="#0e0a06" stroke="#6b5632" stroke-width="3"/>' % (x - 32)
                      for x in (958, 1050, 1142, 1232, 1322)) +
            '<rect x="820" y="560" width="560" height="30" fill="#7d6a46" opacity="0.6"/>')
    # Only the part of the board that holds the lock is drawn: x 770-1430,
    # y 290-910; the sprites' origins put it back in place.
    crop = '<g transform="translate(-770 -290)">%s</g>'
    svg("lock_down", 660, 620, crop % body)
    svg("lock_up", 660, 620, crop % (
        '<rect x="780" y="300" width="640" height="600" rx="30" fill="none" stroke="#b39457" stroke-width="10"/>'
        '<rect x="800" y="835" width="600" height="50" rx="10" fill="#6b5632"/>'
        + "".join('<circle cx="%d" cy="860" r="9" fill="#cdb27a" stroke="#2a2010" stroke-width="3"/>' % x
                  for x in (830, 1370))))
    svg("lock_pin", 48, 120,
        '<rect x="6" y="2" width="36" height="116" rx="8" fill="#d9b44a" stroke="#3a2b08" stroke-width="4"/>'
        '<rect x="12" y="8" width="8" height="100" rx="4" fill="#fff0b0" opacity="0.7"/>'
        '<line x1="6" y1="70" x2="42" y2="70" stroke="#3a2b08" stroke-width="3"/>')
    coils = "".join('<path d="M6 %d L42 %d" stroke="#c4cacd" stroke-width="5"/>' % (200 - 12 * i, 194 - 12 * i) for i in range(16))
    svg("lock_helix", 48, 200, '<rect x="20" y="0" width="8" height="200" fill="#444"/>' + coils)
    svg("lock_pick", 440, 60,
        '<path d="M0 30 l24 -14 l10 6 l20 -2 H360 l40 -14 h36 v56 h-36 l-40 -14 H54 z" fill="#9ea6ab" stroke="#111" stroke-width="4"/>'
        '<rect x="360" y="8" width="76" height="44" rx="8" fill="#2c2f31"/>')
    svg("holdscreen", 140, 140,
        '<circle cx="70" cy="56" r="34" fill="none" stroke="#ffffff" stroke-width="5" opacity="0.8"/>'
        '<circle cx="70" cy="56" r="18" fill="#ffffff" opacity="0.35"/>'
        '<path d="M60 58 V26 a10 10 0 0 1 20 0 V70 l16 -6 a10 10 0 0 1 10 16 l-26 46 H50 L34 90 a10 10 0 0 1 16 -12 z" '
        'fill="#f4ede2" stroke="#222" stroke-width="4"/>')


if __name__ == "__main__":
    rebar_leg()
    bound_wound()
    cable_ends()
    lift_door()
    lock_closed()
    bleed()
    pipes()
    gauge()
    lock()
