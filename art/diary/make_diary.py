#!/usr/bin/env python3
# Writes the diary's pictures (art/diary/*.svg): the blank sheet, the pages a
# player can find, the drawing on Milo's first page; and the privacy prompt's
# box and buttons (art/privacy/*.svg). Their sprite table is
# data/sprites/diary.json.
#
# Pages are 600 x 800 with their origin at the top left corner: the list
# draws them small and tilted from that corner, the page view large. The
# game writes the page texts over the sheets in the player's language, so
# the sheets with text carry none of their own; only the torn note and the
# dotted paper are pictures alone.
#   python3 art/diary/make_diary.py
import json
import math
import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PRIVACY = os.path.join(ROOT, "art", "privacy")

W, H = 600, 800


def write(path, body, w, h):
    with open(path, "w", encoding="utf-8") as out:
        out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                  f'viewBox="0 0 {w} {h}">\n{body}</svg>\n')


def ragged(rng, x0, y0, x1, y1, step=14, jag=5):
    """A torn edge from (x0, y0) to (x1, y1) as path points."""
    n = max(2, int(math.hypot(x1 - x0, y1 - y0) / step))
    pts = []
    for i in range(n + 1):
        t = i / n
        dx, dy = y1 - y0, x0 - x1
        ln = math.hypot(dx, dy) or 1
        j = rng.uniform(-jag, jag) if 0 < i < n else 0
        pts.append((x0 + (x1 - x0) * t + dx / ln * j, y0 + (y1 - y0) * t + dy / ln * j))
    return pts


def poly(points):
    return "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in points) + " Z"


PAPER_DEFS = """<defs>
  <linearGradient id="dpaper" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="{a}"/><stop offset="0.55" stop-color="{b}"/><stop offset="1" stop-color="{c}"/>
  </linearGradient>
  <radialGradient id="dage" cx="0.5" cy="0.45" r="0.8">
    <stop offset="0.5" stop-color="#6a4a1c" stop-opacity="0"/><stop offset="1" stop-color="#4a3010" stop-opacity="0.5"/>
  </radialGradient>
  <filter id="dgrain" x="0" y="0" width="100%" height="100%">
    <feTurbulence type="fractalNoise" baseFrequency="0.04" numOctaves="3" seed="{seed}"/>
    <feColorMatrix values="0 0 0 0 0.3  0 0 0 0 0.2  0 0 0 0 0.08  0 0 0 0.45 -0.1"/>
    <feComposite in2="SourceGraphic" operator="in"/>
  </filter>
</defs>
"""


def sheet(rng, seed, outline, colours=("#ece0bf", "#e0d0a8", "#cbb88c"), ruled=True,
          margin=True, holes=True):
    """A paper sheet with the given outline (path data), ruled like a school
    notebook; returns the SVG body."""
    a, b, c = colours
    s = PAPER_DEFS.format(a=a, b=b, c=c, seed=seed)
    s += '<g>\n'
    s += f'<path d="{outline}" fill="#000" opacity="0.35" transform="translate(5 7)"/>\n'
    s += f'<path d="{outline}" fill="url(#dpaper)"/>\n'
    s += f'<clipPath id="dclip"><path d="{outline}"/></clipPath>\n'
    s += '<g clip-path="url(#dclip)">\n'
    if ruled:
        y = 118.0
        while y < H - 20:
            s += f'<line x1="0" y1="{y:.1f}" x2="{W}" y2="{y:.1f}" stroke="#8aa0c0" stroke-width="1.2" opacity="0.35"/>\n'
            y += 22.5
    if margin:
        s += '<line x1="22" y1="0" x2="22" y2="800" stroke="#c0504a" stroke-width="1.5" opacity="0.45"/>\n'
    if holes:
        for hy in (120, 400, 680):
            s += f'<circle cx="11" cy="{hy}" r="6" fill="#2a2018" opacity="0.8"/>\n'
    s += f'<rect width="{W}" height="{H}" filter="url(#dgrain)"/>\n'
    s += f'<rect width="{W}" height="{H}" fill="url(#dage)"/>\n'
    return s


def close_sheet(outline):
    return f'</g>\n<path d="{outline}" fill="none" stroke="#5a4020" stroke-width="2" opacity="0.55"/>\n</g>\n'


def full_outline(rng, torn_bottom=None):
    pts = [(4, 4), (W - 4, 4)]
    pts += ragged(rng, W - 4, 4, W - 4, H - 4, step=40, jag=1.5)[1:]
    if torn_bottom:
        pts[-1] = (W - 4, torn_bottom)
        pts += ragged(rng, W - 4, torn_bottom, 4, torn_bottom + 30, step=12, jag=14)[1:]
    else:
        pts += ragged(rng, W - 4, H - 4, 4, H - 4, step=40, jag=1.5)[1:]
    return poly(pts)


def stain(cx, cy, rx, ry, colour, opacity):
    return (f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{colour}" opacity="{opacity}"/>\n'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="none" stroke="{colour}" '
            f'stroke-width="3" opacity="{min(1, opacity * 2.2):.2f}"/>\n')


def water_damage(rng, top):
    """The lower part of a sheet soaked and dried: blotches and run ink."""
    s = (f'<rect x="0" y="{top}" width="{W}" height="{H - top}" fill="#7a5a2a" opacity="0.22"/>\n')
    for _ in range(6):
        cx, cy = rng.uniform(40, W - 40), rng.uniform(top + 20, H - 30)
        s += stain(round(cx), round(cy), round(rng.uniform(40, 110)), round(rng.uniform(25, 60)),
                   "#6a4a1c", 0.16)
    for _ in range(22):
        x = rng.uniform(40, W - 40)
        y = rng.uniform(top - 10, top + 40)
        s += (f'<path d="M{x:.0f} {y:.0f} q {rng.uniform(-6, 6):.0f} 30 {rng.uniform(-4, 4):.0f} '
              f'{rng.uniform(40, 90):.0f}" stroke="#3a4a7a" stroke-width="{rng.uniform(1.5, 3.5):.1f}" '
              f'fill="none" opacity="0.35"/>\n')
    return s


def blood_smear(rng, top):
    s = ""
    for _ in range(5):
        cx, cy = rng.uniform(80, W - 80), rng.uniform(top, H - 60)
        s += (f'<ellipse cx="{cx:.0f}" cy="{cy:.0f}" rx="{rng.uniform(50, 140):.0f}" '
              f'ry="{rng.uniform(18, 45):.0f}" fill="#5e0c08" opacity="{rng.uniform(0.35, 0.6):.2f}" '
              f'transform="rotate({rng.uniform(-25, 25):.0f} {cx:.0f} {cy:.0f})"/>\n')
    # A dragged hand: four streaks.
    x0 = rng.uniform(120, 300)
    for k in range(4):
        s += (f'<path d="M{x0 + k * 26:.0f} {top - 30} C {x0 + k * 26 + 20:.0f} {top + 80} '
              f'{x0 + k * 30 - 10:.0f} {top + 160} {x0 + k * 34:.0f} {H}" stroke="#6e1008" '
              f'stroke-width="{rng.uniform(10, 16):.0f}" fill="none" opacity="0.55" stroke-linecap="round"/>\n')
    for _ in range(14):
        s += (f'<circle cx="{rng.uniform(20, W - 20):.0f}" cy="{rng.uniform(top - 120, H - 10):.0f}" '
              f'r="{rng.uniform(2, 7):.1f}" fill="#5e0c08" opacity="0.7"/>\n')
    return s


# ---------------------------------------------------------------- pages

def empty_note():
    rng = random.Random(11)
    o = full_outline(rng)
    # Dim, so the white question mark over it reads: a page still missing.
    body = sheet(rng, 3, o, colours=("#6e6658", "#5e574b", "#4c463d"))
    body += stain(420, 560, 90, 60, "#6a4a1c", 0.12)
    body += close_sheet(o)
    return body


def torn_note_page():
    """Page 0: the torn note, taped back together, glued on a diary sheet."""
    rng = random.Random(21)
    o = full_outline(rng)
    body = sheet(rng, 5, o, ruled=False, margin=False, holes=False,
                 colours=("#3a3026", "#30271f", "#241d17"))
    with open(os.path.join(ROOT, "art", "puzzles", "note.svg"), encoding="utf-8") as f:
        note = f.read()
    inner = re.sub(r"^<svg[^>]*>", "", note.strip()).rsplit("</svg>", 1)[0]
    # The note keeps its own drawing; its ids are made its own here.
    inner = re.sub(r'id="([^"]+)"', r'id="n_\1"', inner)
    inner = re.sub(r'url\(#([^)]+)\)', r'url(#n_\1)', inner)
    inner = re.sub(r'href="#([^"]+)"', r'href="#n_\1"', inner)
    # Landscape note turned upright on the portrait sheet.
    body += ('<g transform="translate(585 40) rotate(90) scale(0.6)">\n'
             '<rect x="8" y="10" width="1200" height="800" fill="#000" opacity="0.4"/>\n'
             f'{inner}\n</g>\n')
    # Tape over the tears.
    for x, y, ang in ((120, 230, -8), (430, 320, 12), (260, 520, -20), (150, 690, 6), (470, 640, -4)):
        body += (f'<rect x="{x - 60}" y="{y - 16}" width="120" height="32" fill="#efe6c0" opacity="0.5" '
                 f'stroke="#c8b98a" stroke-width="1" transform="rotate({ang} {x} {y})"/>\n')
    body += close_sheet(o)
    return body


def morse_groups():
    with open(os.path.join(ROOT, "text", "en.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("ask_text[0][95]"):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


def dotted_paper():
    """Page 1: the level-1 paper, its signs in rows of pencil."""
    rng = random.Random(31)
    o = full_outline(rng)
    body = sheet(rng, 7, o, ruled=False, margin=False, holes=False,
                 colours=("#dcd8cc", "#cfcabb", "#b4ae9c"))
    body += stain(470, 650, 70, 62, "#5a3a14", 0.14)
    x, y = 50.0, 120.0
    words = morse_groups().split("   ")
    for word in words:
        groups = word.split(" ")
        width = sum(len(g) * 15 + 14 for g in groups) + 26
        if x + width > W - 40:
            x, y = 50.0, y + 62
        for g in groups:
            for sign in g:
                jy = rng.uniform(-1.5, 1.5)
                if sign == "•":
                    body += f'<circle cx="{x + 4:.1f}" cy="{y + jy:.1f}" r="4.2" fill="#2c2c34" opacity="0.85"/>\n'
                    x += 13
                else:
                    body += (f'<rect x="{x:.1f}" y="{y - 3 + jy:.1f}" width="15" height="6" rx="2" '
                             f'fill="#2c2c34" opacity="0.85"/>\n')
                    x += 20
            x += 14
        x += 26
    body += close_sheet(o)
    return body


def text_page(seed, damage):
    rng = random.Random(seed)
    torn = 640 if damage == "torn" else None
    o = full_outline(rng, torn_bottom=torn)
    clinical = damage == "blood"
    colours = ("#e6e2d6", "#d8d2c2", "#bdb6a2") if clinical else ("#ece0bf", "#e0d0a8", "#cbb88c")
    body = sheet(rng, seed, o, colours=colours, ruled=True, margin=not clinical, holes=not clinical)
    if clinical:
        body += ('<rect x="30" y="30" width="540" height="54" fill="none" stroke="#5a5a62" stroke-width="2" opacity="0.6"/>\n'
                 '<line x1="30" y1="57" x2="570" y2="57" stroke="#5a5a62" stroke-width="1" opacity="0.5"/>\n'
                 '<line x1="300" y1="30" x2="300" y2="84" stroke="#5a5a62" stroke-width="1" opacity="0.5"/>\n')
        body += blood_smear(rng, 560)
    elif damage == "water":
        body += water_damage(rng, 705)
    elif damage == "doodles":
        # Eyes in the margin, drawn over and over.
        for k in range(5):
            cy = 160 + k * 130
            body += (f'<ellipse cx="585" cy="{cy}" rx="9" ry="5" fill="none" stroke="#33386a" stroke-width="2" opacity="0.55"/>\n'
                     f'<circle cx="585" cy="{cy}" r="2.5" fill="#33386a" opacity="0.6"/>\n')
        body += stain(140, 720, 80, 40, "#6a4a1c", 0.12)
    body += close_sheet(o)
    return body


def family_drawing():
    """The drawing on Milo's first page: the boy and his parents on the
    other side of the street, which he has drawn over in black."""
    w, h = 300, 200
    s = ('<rect x="0" y="150" width="300" height="12" fill="#5a5a5a" opacity="0.5"/>\n'
         '<path d="M0 156 h300" stroke="#e8e8e8" stroke-width="3" stroke-dasharray="18 14" opacity="0.6"/>\n')

    def figure(cx, top, height, colour, skirt=False):
        r = height * 0.13
        out = f'<circle cx="{cx}" cy="{top + r}" r="{r:.1f}" fill="none" stroke="{colour}" stroke-width="3"/>\n'
        body_top = top + 2 * r
        leg_top = top + height * 0.62
        if skirt:
            out += (f'<path d="M{cx} {body_top:.0f} L{cx - r * 1.3:.0f} {leg_top:.0f} L{cx + r * 1.3:.0f} {leg_top:.0f} Z" '
                    f'fill="none" stroke="{colour}" stroke-width="3"/>\n')
        else:
            out += f'<line x1="{cx}" y1="{body_top:.0f}" x2="{cx}" y2="{leg_top:.0f}" stroke="{colour}" stroke-width="3"/>\n'
        arm = top + height * 0.38
        out += (f'<line x1="{cx - r * 1.6:.0f}" y1="{arm + 8:.0f}" x2="{cx + r * 1.6:.0f}" y2="{arm - 4:.0f}" stroke="{colour}" stroke-width="3"/>\n'
                f'<line x1="{cx}" y1="{leg_top:.0f}" x2="{cx - r:.0f}" y2="{top + height:.0f}" stroke="{colour}" stroke-width="3"/>\n'
                f'<line x1="{cx}" y1="{leg_top:.0f}" x2="{cx + r:.0f}" y2="{top + height:.0f}" stroke="{colour}" stroke-width="3"/>\n')
        return out

    s += figure(190, 40, 110, "#2a4aa0")
    s += figure(245, 36, 114, "#8a2a8a", skirt=True)
    s += figure(60, 92, 64, "#2a7a3a")
    # Scribbled over, hard, in black.
    rng = random.Random(41)
    pts = []
    for i in range(40):
        pts.append((rng.uniform(160, 280), rng.uniform(40, 150)))
    s += ('<path d="M' + " L".join(f"{x:.0f} {y:.0f}" for x, y in pts) +
          '" stroke="#151515" stroke-width="2.5" fill="none" opacity="0.7"/>\n')
    s += '<path d="M40 30 q 20 -20 40 0 q 20 20 40 0" stroke="#d8a020" stroke-width="3" fill="none"/>\n'
    return s, w, h


def lying_page(seed, stained):
    """A diary page lying in a level-3 scene, seen from above and a little
    crumpled: small, pale against the dark, so a player makes it out."""
    rng = random.Random(seed)
    w, h = 130, 100
    pts = [(8, 12), (w - 10, 6), (w - 6, h - 14), (12, h - 8)]
    jag = []
    for i in range(4):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % 4]
        jag += ragged(rng, x0, y0, x1, y1, step=12, jag=2.5)[:-1]
    d = poly(jag)
    s = (f'<path d="{d}" fill="#000" opacity="0.45" transform="translate(3 4)"/>\n'
         f'<path d="{d}" fill="#d9cba6"/>\n')
    for k in range(5):
        y = 28 + k * 12
        s += (f'<path d="M22 {y} q 30 {rng.uniform(-2, 2):.1f} {rng.uniform(60, 86):.0f} 0" '
              f'stroke="#3c3a5a" stroke-width="1.6" fill="none" opacity="0.6"/>\n')
    s += f'<path d="M{w * 0.3:.0f} 10 L{w * 0.45:.0f} {h - 10}" stroke="#9a8a66" stroke-width="1.2" opacity="0.6"/>\n'
    if stained:
        s += '<ellipse cx="90" cy="70" rx="22" ry="14" fill="#5e0c08" opacity="0.55"/>\n'
    s += f'<path d="{d}" fill="none" stroke="#6a5a3a" stroke-width="1.5"/>\n'
    return s, w, h


# ---------------------------------------------------------------- privacy

def pp_box():
    w, h = 1240, 720
    s = ('<defs><linearGradient id="pg" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#34302b"/><stop offset="1" stop-color="#181613"/></linearGradient>'
         '<pattern id="pgrime" width="48" height="48" patternUnits="userSpaceOnUse">'
         '<circle cx="9" cy="11" r="2" fill="#000" opacity="0.25"/><circle cx="33" cy="36" r="3" fill="#000" opacity="0.18"/>'
         '<path d="M0 24 L48 28" stroke="#000" stroke-width="1" opacity="0.14"/></pattern></defs>\n')
    s += f'<rect x="8" y="8" width="{w - 16}" height="{h - 16}" rx="22" fill="url(#pg)" stroke="#7a6a55" stroke-width="6"/>\n'
    s += f'<rect x="8" y="8" width="{w - 16}" height="{h - 16}" rx="22" fill="url(#pgrime)"/>\n'
    s += f'<rect x="26" y="26" width="{w - 52}" height="{h - 52}" rx="12" fill="none" stroke="#5a4c3c" stroke-width="2" stroke-dasharray="16 7"/>\n'
    for cx, cy in ((36, 36), (w - 36, 36), (36, h - 36), (w - 36, h - 36)):
        s += f'<circle cx="{cx}" cy="{cy}" r="7" fill="#8a7a66"/>\n'
    return s, w, h


def pp_button(top, bottom, edge):
    w, h = 320, 100
    s = (f'<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
         f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>\n'
         f'<rect x="5" y="5" width="{w - 10}" height="{h - 10}" rx="18" fill="url(#bg)" stroke="{edge}" stroke-width="5"/>\n'
         f'<rect x="16" y="14" width="{w - 32}" height="18" rx="9" fill="#fff" opacity="0.08"/>\n')
    return s, w, h


def pp_link_area():
    w, h = 460, 70
    return f'<rect x="0" y="0" width="{w}" height="{h}" rx="10" fill="#ffffff" opacity="0.15"/>\n', w, h


# ---------------------------------------------------------------- main

def main():
    os.makedirs(PRIVACY, exist_ok=True)
    sprites = []

    def page(name, body):
        write(os.path.join(HERE, name + ".svg"), body, W, H)

    page("empty_note", empty_note())
    sprites.append({"name": "spr_emptyNote", "frames": ["diary/empty_note.png"], "origin": [0, 0]})
    # Page k uses spr_note<k+1>; pages 4 and 7 are not in this chapter.
    pages = {
        1: torn_note_page(),
        2: dotted_paper(),
        3: text_page(51, "torn"),
        4: text_page(52, "blood"),
        6: text_page(53, "doodles"),
        7: text_page(54, "water"),
    }
    for n, body in pages.items():
        page(f"note{n}", body)
        sprites.append({"name": f"spr_note{n}", "frames": [f"diary/note{n}.png"], "origin": [0, 0]})
    body, w, h = family_drawing()
    write(os.path.join(HERE, "family_drawing.svg"), body, w, h)
    sprites.append({"name": "spr_note_agidus_draw", "frames": ["diary/family_drawing.png"],
                    "origin": [w // 2, h // 2]})

    # The pages as they lie in level 3's planes, by page number.
    for n, stained in ((2, False), (3, True), (5, False), (6, False)):
        body, w, h = lying_page(60 + n, stained)
        write(os.path.join(HERE, f"lying_{n}.svg"), body, w, h)
        sprites.append({"name": f"spr_note_decor{n}", "frames": [f"diary/lying_{n}.png"],
                        "origin": [w // 2, h // 2]})

    for name, (body, w, h) in {
        "box": pp_box(),
        "accept": pp_button("#4f6b3a", "#24361b", "#a7c48a"),
        "decline": pp_button("#6a625a", "#3a3430", "#b0a898"),
        "link": pp_link_area(),
    }.items():
        write(os.path.join(PRIVACY, name + ".svg"), body, w, h)
        sprite = {"box": "spr_PP_back", "accept": "spr_PP_accept", "decline": "spr_PP_decline",
                  "link": "spr_PP_text"}[name]
        sprites.append({"name": sprite, "frames": [f"privacy/{name}.png"], "origin": [w // 2, h // 2]})

    with open(os.path.join(ROOT, "data", "sprites", "diary.json"), "w", encoding="utf-8") as out:
        out.write('{\n  "sprites": [\n')
        out.write(",\n".join("    " + json.dumps(s, ensure_ascii=False) for s in sprites))
        out.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
