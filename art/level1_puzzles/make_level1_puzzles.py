#!/usr/bin/env python3
# Writes the pictures of level 1's puzzles (art/level1_puzzles/*.svg): the
# sudoku sheet with its tools (and the sheet as item 36, art/items/item_36.svg), the hoops and their counter, the rope game's
# pieces; and the placements of the sudoku room's cells
# (data/rooms/rm_ch2_19.puzzles.json). The sheet's digits, marks and cell
# grid come from data/puzzles.json, so the room picture, the close-up and the
# game read one table.
#   python3 art/level1_puzzles/make_level1_puzzles.py
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
INK = "#1b1a1f"
PENCIL = "#8e2416"


def f(v):
    s = "%.1f" % v
    return s[:-2] if s.endswith(".0") else s


def sudoku_table():
    with open(os.path.join(ROOT, "data", "puzzles.json")) as fh:
        return json.load(fh)["sudoku"]


def blank_cells(t):
    """Grid place (row, column) of each blank cell, in reading order."""
    out = []
    for r, line in enumerate(t["printed"]):
        for c, ch in enumerate(line):
            if ch == ".":
                out.append((r, c))
    return out


def cell_centre(t, r, c):
    fx, fy = t["first_cell"]
    px, py = t["cell_pitch"]
    return fx + c * px, fy + r * py


def svg(w, h, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))


def mark(kind, x, y, r, col=PENCIL, sw=3.2):
    """A pencil mark drawn round a cell (or small, in the legend)."""
    st = 'fill="none" stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-opacity="0.85"' % (col, f(sw))
    if kind == "circle":
        return '<circle cx="%s" cy="%s" r="%s" %s/>' % (f(x), f(y), f(r), st)
    if kind == "square":
        return '<rect x="%s" y="%s" width="%s" height="%s" %s/>' % (f(x - r * 0.85), f(y - r * 0.85), f(r * 1.7), f(r * 1.7), st)
    if kind == "triangle":
        p = [(x, y - r * 1.05), (x + r * 1.05, y + r * 0.75), (x - r * 1.05, y + r * 0.75)]
    else:  # diamond
        p = [(x, y - r * 1.1), (x + r * 1.1, y), (x, y + r * 1.1), (x - r * 1.1, y)]
    return '<polygon points="%s" %s/>' % (" ".join("%s,%s" % (f(a), f(b)) for a, b in p), st)


def sheet_body(t, seed=7):
    """The sheet centred on (0, 0): paper, grid, printed digits, the marks and
    the legend. Used by the close-up and, scaled, by the room picture."""
    rng = random.Random(seed)
    sw, sh = t["sheet"]
    px, py = t["cell_pitch"]
    fx, fy = t["first_cell"]
    gx0, gy0 = fx - px / 2, fy - py / 2
    gx1, gy1 = gx0 + 6 * px, gy0 + 6 * py
    out = []
    # Paper: a cream sheet, yellowed at the edges, a damp stain and a fold.
    out.append('<rect x="%s" y="%s" width="%d" height="%d" rx="6" fill="url(#paper)" stroke="#6e634a" stroke-width="2"/>'
               % (f(-sw / 2), f(-sh / 2), sw, sh))
    out.append('<ellipse cx="%s" cy="%s" rx="120" ry="80" fill="#8a7448" fill-opacity="0.16"/>' % (f(sw * 0.28), f(sh * 0.3)))
    out.append('<ellipse cx="%s" cy="%s" rx="70" ry="50" fill="#7a6038" fill-opacity="0.12"/>' % (f(-sw * 0.33), f(-sh * 0.36)))
    out.append('<line x1="%s" y1="0" x2="%s" y2="6" stroke="#a89870" stroke-width="2" stroke-opacity="0.5"/>' % (f(-sw / 2), f(sw / 2)))
    for _ in range(40):
        x, y = rng.uniform(-sw / 2 + 8, sw / 2 - 8), rng.uniform(-sh / 2 + 8, sh / 2 - 8)
        out.append('<circle cx="%s" cy="%s" r="%s" fill="#5a4a30" fill-opacity="%s"/>' % (f(x), f(y), f(rng.uniform(0.8, 2.4)), f(rng.uniform(0.08, 0.25))))
    # Grid: thin lines, thick ones round the blocks of two rows by three columns.
    for k in range(7):
        w_ = 4.5 if k % 2 == 0 else 1.6
        y = gy0 + k * py
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="square"/>' % (f(gx0), f(y), f(gx1), f(y), INK, f(w_)))
    for k in range(7):
        w_ = 4.5 if k % 3 == 0 else 1.6
        x = gx0 + k * px
        out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="square"/>' % (f(x), f(gy0), f(x), f(gy1), INK, f(w_)))
    # Printed digits.
    for r, line in enumerate(t["printed"]):
        for c, ch in enumerate(line):
            if ch != ".":
                x, y = cell_centre(t, r, c)
                out.append('<text x="%s" y="%s" font-family="DejaVu Serif" font-weight="bold" font-size="44" '
                           'text-anchor="middle" fill="%s">%s</text>' % (f(x), f(y + 16), INK, ch))
    # The marks, pencilled round the blank cells they name.
    blanks = blank_cells(t)
    for kind, a, b in t["marks"]:
        for k in (a, b):
            x, y = cell_centre(t, *blanks[k])
            out.append(mark(kind, x, y, min(px, py) * 0.42))
    # The legend under the grid: each mark times itself, in the marks' order.
    n = len(t["marks"])
    ly = gy1 + (sh / 2 - gy1) / 2
    step = (sw - 80) / n
    for i, (kind, _, _) in enumerate(t["marks"]):
        cx = -sw / 2 + 40 + step * (i + 0.5)
        out.append(mark(kind, cx - 36, ly, 13, sw=2.6))
        out.append('<text x="%s" y="%s" font-family="DejaVu Sans" font-size="26" text-anchor="middle" fill="%s" fill-opacity="0.85">×</text>'
                   % (f(cx), f(ly + 9), PENCIL))
        out.append(mark(kind, cx + 36, ly, 13, sw=2.6))
    # The pin.
    out.append('<circle cx="0" cy="%s" r="9" fill="#9a1c12" stroke="#3a0804" stroke-width="2"/>' % f(-sh / 2 + 14))
    return "\n".join(out)


PAPER_DEFS = ('<linearGradient id="paper" x1="0" y1="0" x2="1" y2="1">'
              '<stop offset="0" stop-color="#d9cfb2"/><stop offset="0.5" stop-color="#e8e0c8"/>'
              '<stop offset="1" stop-color="#cbbf9c"/></linearGradient>')


def room_sheet(scale, cx, cy):
    """The sheet for a room picture: its defs and a group drawn at (cx, cy)."""
    t = sudoku_table()
    body = sheet_body(t)
    return PAPER_DEFS, '<g transform="translate(%s %s) scale(%s)">%s</g>' % (f(cx), f(cy), f(scale), body)


def sudoku_close_up(t):
    sw, sh = t["sheet"]
    w, h = sw + 40, sh + 40
    shadow = '<rect x="%s" y="%s" width="%d" height="%d" rx="10" fill="#000" fill-opacity="0.45"/>' % (f(-sw / 2 + 8), f(-sh / 2 + 12), sw, sh)
    body = '<g transform="translate(%s %s)">%s\n%s</g>' % (f(w / 2 - 6), f(h / 2 - 8), shadow, sheet_body(t))
    return svg(w, h, body, PAPER_DEFS)


def sheet_item(t):
    """Item 36, the sheet taken from the wall: the same sheet, small and a
    little crumpled at an angle."""
    sw, sh = t["sheet"]
    k = 108.0 / max(sw, sh)
    body = ('<g transform="translate(60 61) rotate(-5) scale(%s)">'
            '<rect x="%s" y="%s" width="%d" height="%d" rx="8" fill="#000" fill-opacity="0.45" transform="translate(14 18)"/>'
            '%s</g>' % (f(k), f(-sw / 2), f(-sh / 2), sw, sh, sheet_body(t)))
    return svg(120, 120, body, PAPER_DEFS)


def eraser():
    body = ('<g transform="rotate(-18 50 40)">'
            '<rect x="12" y="20" width="78" height="38" rx="7" fill="#c74d5a" stroke="#3a1216" stroke-width="3"/>'
            '<rect x="12" y="20" width="30" height="38" rx="7" fill="#e9e2d2" stroke="#3a1216" stroke-width="3"/>'
            '<line x1="42" y1="22" x2="42" y2="56" stroke="#3a1216" stroke-width="2"/>'
            '<rect x="48" y="26" width="36" height="8" rx="3" fill="#fff" fill-opacity="0.3"/></g>')
    return svg(100, 80, body)


def quest():
    body = ('<circle cx="50" cy="50" r="44" fill="#2b3140" stroke="#d8cfae" stroke-width="5"/>'
            '<circle cx="50" cy="50" r="36" fill="none" stroke="#000" stroke-opacity="0.35" stroke-width="3"/>'
            '<text x="50" y="70" font-family="DejaVu Sans" font-weight="bold" font-size="56" text-anchor="middle" fill="#efe6c8">?</text>')
    return svg(100, 100, body)


# ---------------------------------------------------------------- hoops

HOOP_COLOURS = {1: ("#d8b24a", "#6a5010"), 2: ("#3f8f5a", "#123a20"), 3: ("#3a6aa8", "#112a4a"), 4: ("#b2443a", "#4a1410")}


def hoop(size):
    """Frame `size` of the hoop sprite: 0 the empty place, 1 to 4 the hoops,
    seen from the front as a thick ring round the peg, 40 px tall."""
    w, h = 200, 44
    if size == 0:
        return svg(w, h, "")
    rw = 50 + size * 32
    light, dark = HOOP_COLOURS[size]
    cx, cy = w / 2, h / 2
    body = ('<defs><linearGradient id="h" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="0.45" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>'
            '<rect x="%s" y="%s" width="%s" height="36" rx="18" fill="url(#h)" stroke="#0c0a08" stroke-width="3"/>'
            '<rect x="%s" y="%s" width="%s" height="6" rx="3" fill="#fff" fill-opacity="0.28"/>'
            '<rect x="%s" y="%s" width="12" height="30" rx="3" fill="#000" fill-opacity="0.35"/>'
            % (light, light, dark, f(cx - rw / 2), f(cy - 18), f(rw), f(cx - rw / 2 + 14), f(cy - 13), f(rw - 28),
               f(cx - 6), f(cy - 15)))
    return svg(w, h, body)


def counter(n):
    """The tower's counter: four lamps on a small plate, n of them lit."""
    w, h = 200, 60
    parts = ['<rect x="4" y="4" width="192" height="52" rx="10" fill="#23262a" stroke="#0a0b0c" stroke-width="4"/>']
    for k in range(4):
        x = 34 + k * 44
        on = k < n
        if on:
            parts.append('<circle cx="%d" cy="30" r="17" fill="#f2c84a" fill-opacity="0.35"/>' % x)
        parts.append('<circle cx="%d" cy="30" r="12" fill="%s" stroke="#0a0a0a" stroke-width="2"/>' % (x, "#ffd860" if on else "#3a352a"))
    return svg(w, h, "".join(parts))


# ---------------------------------------------------------------- rope game

def rope_link():
    body = ('<rect x="6" y="0" width="8" height="44" rx="4" fill="#8a7448" stroke="#2a2010" stroke-width="2"/>'
            '<line x1="8" y1="4" x2="12" y2="12" stroke="#2a2010" stroke-width="1.5"/>'
            '<line x1="8" y1="16" x2="12" y2="24" stroke="#2a2010" stroke-width="1.5"/>'
            '<line x1="8" y1="28" x2="12" y2="36" stroke="#2a2010" stroke-width="1.5"/>')
    return svg(20, 44, body)


def magnet():
    """A horseshoe magnet, poles down; its origin is its top centre."""
    body = ('<path d="M10 70 L10 34 A30 30 0 0 1 70 34 L70 70 L50 70 L50 36 A10 10 0 0 0 30 36 L30 70 Z" '
            'fill="#b8302a" stroke="#2a0806" stroke-width="3" stroke-linejoin="round"/>'
            '<rect x="10" y="70" width="20" height="14" fill="#d8dcdc" stroke="#2a2a2a" stroke-width="3"/>'
            '<rect x="50" y="70" width="20" height="14" fill="#d8dcdc" stroke="#2a2a2a" stroke-width="3"/>'
            '<path d="M18 30 A22 22 0 0 1 40 12" fill="none" stroke="#fff" stroke-opacity="0.35" stroke-width="4"/>')
    return svg(80, 88, body)


def knot():
    body = ('<circle cx="12" cy="12" r="9" fill="#6a5430" stroke="#2a2010" stroke-width="2"/>'
            '<path d="M5 10 Q12 16 19 10" fill="none" stroke="#2a2010" stroke-width="2"/>')
    return svg(24, 24, body)


def anchor():
    body = ('<rect x="0" y="10" width="120" height="16" rx="3" fill="#55595c" stroke="#151617" stroke-width="3"/>'
            '<circle cx="60" cy="30" r="10" fill="none" stroke="#a0a4a6" stroke-width="5"/>')
    return svg(120, 44, body)


def wall_block():
    """A rusted steel plate, 100 x 100, stretched by its placement."""
    rng = random.Random(41)
    parts = ['<rect x="0" y="0" width="100" height="100" fill="#4d5356"/>',
             '<rect x="0" y="0" width="100" height="100" fill="none" stroke="#1a1c1d" stroke-width="6"/>']
    for _ in range(14):
        parts.append('<circle cx="%s" cy="%s" r="%s" fill="#7a4a22" fill-opacity="%s"/>'
                     % (f(rng.uniform(4, 96)), f(rng.uniform(4, 96)), f(rng.uniform(2, 9)), f(rng.uniform(0.2, 0.5))))
    for x, y in ((10, 10), (90, 10), (10, 90), (90, 90)):
        parts.append('<circle cx="%d" cy="%d" r="4" fill="#8a9092" stroke="#1a1c1d" stroke-width="1.5"/>' % (x, y))
    return svg(100, 100, "".join(parts))


def side_button():
    """The push arrow at the side of the shaft, pointing right."""
    body = ('<circle cx="60" cy="60" r="54" fill="#000" fill-opacity="0.45" stroke="#d8cfae" stroke-width="4" stroke-opacity="0.7"/>'
            '<path d="M42 32 L84 60 L42 88 Z" fill="#efe6c8" fill-opacity="0.85" stroke="#1a1a1a" stroke-width="3" stroke-linejoin="round"/>')
    return svg(120, 120, body)


def write(name, text):
    path = os.path.join(HERE, name + ".svg")
    with open(path, "w") as out:
        out.write(text)


def write_sudoku_room_cells(t):
    """The 22 cells of the close-up in rm_ch2_19, over the close-up sheet
    centred in the room."""
    inst = [{"object": "obj_room2_render7_p1", "x": 800, "y": 380, "layer": "Instances"},
            {"object": "obj_room2_render5_p2", "x": 800, "y": 450, "layer": "Instances"}]
    for k, (r, c) in enumerate(blank_cells(t)):
        x, y = cell_centre(t, r, c)
        inst.append({"object": "obj_room2_render3_p2", "x": 800 + x, "y": 450 + y, "layer": "Instances",
                     "fields": {"type": k}})
    path = os.path.join(ROOT, "data", "rooms", "rm_ch2_19.puzzles.json")
    with open(path, "w") as out:
        out.write('{\n "instances": [\n')
        out.write(",\n".join("  " + json.dumps(i) for i in inst))
        out.write("\n ]\n}\n")


def main():
    t = sudoku_table()
    write("sudoku_sheet", sudoku_close_up(t))
    write("sudoku_eraser", eraser())
    with open(os.path.join(ROOT, "art", "items", "item_36.svg"), "w") as out:
        out.write(sheet_item(t))
    write("sudoku_quest", quest())
    for k in range(5):
        write("hoop_%d" % k, hoop(k))
        write("hoop_count_%d" % k, counter(k))
    write("rope_link", rope_link())
    write("magnet", magnet())
    write("knot", knot())
    write("rope_anchor", anchor())
    write("wall_block", wall_block())
    write("side_button", side_button())
    write_sudoku_room_cells(t)


if __name__ == "__main__":
    main()
