#!/usr/bin/env python3
# Writes the pictures of level 3's two locks (art/locks/*.svg) and their
# sprite table (data/sprites/locks.json): the safe's dial (its face with
# forty numbers and the bezel with the mark), the ring lock's body, its ten
# digit plates and the hand that shows how to drag a ring.
#   python3 art/locks/make_locks.py
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(name, body, w, h, defs=""):
    with open(os.path.join(HERE, name + ".svg"), "w", encoding="utf-8") as out:
        out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
                  f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}</svg>\n')


STEEL = ('<linearGradient id="steel" x1="0" y1="0" x2="1" y2="1">'
         '<stop offset="0" stop-color="#8b9196"/><stop offset="0.45" stop-color="#50565b"/>'
         '<stop offset="1" stop-color="#24282b"/></linearGradient>'
         '<radialGradient id="face" cx="0.45" cy="0.4" r="0.7">'
         '<stop offset="0" stop-color="#3b3f42"/><stop offset="1" stop-color="#151719"/></radialGradient>'
         '<filter id="grit" x="0" y="0" width="100%" height="100%">'
         '<feTurbulence type="fractalNoise" baseFrequency="0.05" numOctaves="3" seed="7"/>'
         '<feColorMatrix values="0 0 0 0 0.25  0 0 0 0 0.16  0 0 0 0 0.08  0 0 0 0.5 -0.12"/>'
         '<feComposite in2="SourceGraphic" operator="in"/></filter>')


def dial_face():
    """Numbers 0 to 39 clockwise, 0 at the top; every fifth mark long."""
    size, c = 760, 380
    s = f'<circle cx="{c}" cy="{c}" r="370" fill="url(#face)" stroke="#0c0d0e" stroke-width="6"/>\n'
    for n in range(40):
        a = math.radians(n * 9)  # clockwise from the top
        sx, sy = math.sin(a), -math.cos(a)
        long = n % 5 == 0
        r0, r1 = 352, (306 if long else 326)
        s += (f'<line x1="{c + sx * r0:.1f}" y1="{c + sy * r0:.1f}" x2="{c + sx * r1:.1f}" '
              f'y2="{c + sy * r1:.1f}" stroke="#d8d2c0" stroke-width="{6 if long else 3}"/>\n')
        tx, ty = c + sx * 268, c + sy * 268
        s += (f'<text x="{tx:.1f}" y="{ty:.1f}" font-family="DejaVu Sans" font-weight="bold" '
              f'font-size="{34 if long else 26}" fill="#e8e2d0" text-anchor="middle" '
              f'dominant-baseline="central" transform="rotate({n * 9} {tx:.1f} {ty:.1f})">{n}</text>\n')
    s += f'<circle cx="{c}" cy="{c}" r="370" fill="none" filter="url(#grit)" opacity="0.8"/>\n'
    s += f'<circle cx="{c}" cy="{c}" r="200" fill="none" stroke="#0c0d0e" stroke-width="3" opacity="0.6"/>\n'
    return s, size


def dial_bezel():
    """The ring round the face with the mark at the top, and the knob."""
    size, c = 800, 400
    s = (f'<circle cx="{c}" cy="{c}" r="388" fill="none" stroke="url(#steel)" stroke-width="24"/>\n'
         f'<circle cx="{c}" cy="{c}" r="376" fill="none" stroke="#0a0b0c" stroke-width="3"/>\n')
    # The mark: a red wedge pointing at the number under it.
    s += f'<path d="M{c - 18} 0 L{c + 18} 0 L{c} 44 Z" fill="#b3261e" stroke="#3a0a06" stroke-width="3"/>\n'
    # The knob with its grip.
    s += f'<circle cx="{c}" cy="{c}" r="170" fill="url(#steel)" stroke="#111" stroke-width="5"/>\n'
    for k in range(24):
        a = math.radians(k * 15)
        s += (f'<line x1="{c + math.cos(a) * 150:.1f}" y1="{c + math.sin(a) * 150:.1f}" '
              f'x2="{c + math.cos(a) * 168:.1f}" y2="{c + math.sin(a) * 168:.1f}" '
              f'stroke="#1b1d1f" stroke-width="6"/>\n')
    s += f'<circle cx="{c}" cy="{c}" r="120" fill="#3c4145" stroke="#1a1c1e" stroke-width="4"/>\n'
    s += f'<ellipse cx="{c - 35}" cy="{c - 45}" rx="50" ry="26" fill="#fff" opacity="0.12"/>\n'
    s += f'<rect x="{c - 12}" y="{c - 120}" width="24" height="70" rx="8" fill="#b3261e" opacity="0.85"/>\n'
    return s, size


def plates():
    """Ten dark plates behind the digits: worn steel, each scratched its own way."""
    out = []
    for k in range(10):
        s = (f'<rect width="74" height="74" fill="#2a2d30"/>\n'
             f'<rect x="2" y="2" width="70" height="70" fill="none" stroke="#4a4f53" stroke-width="2"/>\n')
        for j in range(3):
            x1 = (k * 17 + j * 23) % 70
            y1 = (k * 29 + j * 11) % 70
            s += (f'<line x1="{x1}" y1="{y1}" x2="{(x1 + 25 + j * 7) % 74}" y2="{(y1 + 9 + k) % 74}" '
                  f'stroke="#6b7075" stroke-width="1" opacity="0.5"/>\n')
        shade = 0.05 + 0.03 * (k % 4)
        s += f'<rect width="74" height="74" fill="#8a4a1a" opacity="{shade:.2f}"/>\n'
        out.append(s)
    return out


def lock_body():
    """The lock plate, drawn over the rings: three windows on the right, the
    maker's plate with the keyhole cover on the left. 640 x 450, its origin
    at (300, 0) so the rings' centre line falls 168 px right of it."""
    w, h = 640, 450
    win_x0, win_x1 = 316, 612
    body = f'<path d="M8 8 H{w - 8} V{h - 8} H8 Z '
    for cy in (120, 245, 370):
        body += f'M{win_x0} {cy - 40} V{cy + 40} H{win_x1} V{cy - 40} Z '
    body += '" fill="url(#steel)" fill-rule="evenodd" stroke="#101214" stroke-width="6"/>\n'
    s = body
    s += f'<rect x="8" y="8" width="{w - 16}" height="{h - 16}" fill="none" filter="url(#grit)"/>\n'
    for cy in (120, 245, 370):
        s += (f'<rect x="{win_x0}" y="{cy - 40}" width="{win_x1 - win_x0}" height="80" fill="none" '
              f'stroke="#0b0c0d" stroke-width="5"/>\n')
        # A glint of the window's glass and its side shadows.
        s += f'<rect x="{win_x0}" y="{cy - 40}" width="30" height="80" fill="#000" opacity="0.55"/>\n'
        s += f'<rect x="{win_x1 - 30}" y="{cy - 40}" width="30" height="80" fill="#000" opacity="0.55"/>\n'
        s += f'<line x1="{win_x0 + 148}" y1="{cy - 44}" x2="{win_x0 + 148}" y2="{cy - 36}" stroke="#b3261e" stroke-width="5"/>\n'
    s += '<rect x="40" y="60" width="220" height="330" rx="14" fill="#4c4132" stroke="#1d1812" stroke-width="4"/>\n'
    s += '<circle cx="150" cy="200" r="42" fill="#1a1612" stroke="#6a5a44" stroke-width="5"/>\n'
    s += '<path d="M150 215 L140 280 H160 Z" fill="#1a1612"/>\n'
    for cx, cy in ((60, 80), (240, 80), (60, 370), (240, 370)):
        s += f'<circle cx="{cx}" cy="{cy}" r="8" fill="#8c8070" stroke="#2a241c" stroke-width="2"/>\n'
    s += '<path d="M30 420 q 60 -20 140 6" stroke="#5a2a10" stroke-width="10" fill="none" opacity="0.5"/>\n'
    return s, w, h


def stripe():
    w, h = 120, 60
    s = ('<linearGradient id="fade" x1="0" y1="0" x2="1" y2="0">'
         '<stop offset="0" stop-color="#fff" stop-opacity="0"/><stop offset="1" stop-color="#fff" stop-opacity="0.8"/>'
         '</linearGradient>')
    body = (f'<path d="M4 30 L96 10 L116 30 L96 50 Z" fill="url(#fade)"/>\n')
    return body, w, h, s


def hand():
    w, h = 110, 150
    body = ('<path d="M40 20 q 0 -16 14 -16 q 14 0 14 16 v 52 q 10 -6 20 0 q 10 -4 18 6 v 36 '
            'q 0 30 -30 34 h -26 q -26 -2 -34 -30 l -12 -34 q -4 -14 8 -16 q 10 -2 16 10 l 12 18 Z" '
            'fill="#f1e6cf" stroke="#3a2e22" stroke-width="5" stroke-linejoin="round"/>\n'
            '<path d="M68 72 v 22 M88 72 v 22" stroke="#3a2e22" stroke-width="3"/>\n')
    return body, w, h


def main():
    sprites = []
    body, size = dial_face()
    write("dial_face", body, size, size, STEEL)
    sprites.append({"name": "spr_center", "frames": ["locks/dial_face.png"], "origin": [size // 2, size // 2]})
    body, size = dial_bezel()
    write("dial_bezel", body, size, size, STEEL)
    sprites.append({"name": "spr_code", "frames": ["locks/dial_bezel.png"], "origin": [size // 2, size // 2],
                    "bbox": [0, 0, size - 1, size - 1]})
    frames = []
    for k, body in enumerate(plates()):
        write(f"plate_{k}", body, 74, 74)
        frames.append(f"locks/plate_{k}.png")
    sprites.append({"name": "spr_codeSqr", "frames": frames, "origin": [0, 0]})
    body, w, h = lock_body()
    write("ring_lock", body, w, h, STEEL)
    sprites.append({"name": "spr_lock", "frames": ["locks/ring_lock.png"], "origin": [300, 0]})
    body, w, h, defs = stripe()
    write("stripe", body, w, h, defs)
    sprites.append({"name": "spr_stipe", "frames": ["locks/stripe.png"], "origin": [w // 2, h // 2]})
    body, w, h = hand()
    write("hand", body, w, h)
    sprites.append({"name": "spr_hand", "frames": ["locks/hand.png"], "origin": [54, 6]})
    with open(os.path.join(ROOT, "data", "sprites", "locks.json"), "w", encoding="utf-8") as out:
        out.write('{\n  "sprites": [\n')
        out.write(",\n".join("    " + json.dumps(s) for s in sprites))
        out.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
