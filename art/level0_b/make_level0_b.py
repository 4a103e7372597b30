#!/usr/bin/env python3
# Writes the pictures of the power, the keys on the body, the dog's corner,
# the card and the far items of the maniac's room (art/level0_b/*.svg).
#   python3 art/level0_b/make_level0_b.py
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def svg(name, w, h, body, defs="", dim=1.0):
    # dim < 1 darkens the colours to the dusk of the rooms, leaving the
    # transparent parts alone.
    if dim < 1:
        defs += ('<filter id="dim"><feComponentTransfer><feFuncR type="linear" slope="%g"/>'
                 '<feFuncG type="linear" slope="%g"/><feFuncB type="linear" slope="%g"/>'
                 '</feComponentTransfer></filter>' % (dim, dim, dim))
        body = '<g filter="url(#dim)">%s</g>' % body
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


def hit():
    # The tap area of the hotspots: nothing to see.
    svg("hit", 100, 100, '<rect width="100" height="100" fill="#000" fill-opacity="0"/>')


def cable(d, core, width):
    return ('<path d="%s" fill="none" stroke="#050505" stroke-width="%g" stroke-linecap="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round"/>'
            '<path d="%s" fill="none" stroke="#ffffff" stroke-opacity="0.12" stroke-width="%g" '
            'stroke-linecap="round" transform="translate(-2 -2)"/>' % (d, width + 4, d, core, width, d, width * 0.3))


def junction_box():
    # Where both cables come out of the wall.
    parts = ['<rect x="70" y="4" width="100" height="46" rx="5" fill="#2a2d2f" stroke="#0b0c0d" stroke-width="3"/>',
             '<rect x="78" y="12" width="84" height="30" rx="3" fill="#1a1c1e"/>']
    for cx in (86, 154):
        parts.append('<circle cx="%d" cy="27" r="4" fill="#4a4d4f" stroke="#0b0c0d"/>' % cx)
    return "".join(parts)


def wires_taped():
    # Two thick cables out of the wall, their bare ends bound in grey tape.
    w, h = 240, 300
    body = []
    body.append('<ellipse cx="120" cy="286" rx="80" ry="10" fill="#000" fill-opacity="0.45" filter="url(#b)"/>')
    body.append(junction_box())
    body.append(cable("M100 46 C96 90 70 120 92 160 C104 180 112 182 118 184", "#2b2220", 13))
    body.append(cable("M140 46 C150 100 176 128 150 168 C142 180 132 184 124 186", "#3a1814", 13))
    body.append(cable("M120 200 C122 236 140 250 132 292", "#2b2220", 11))
    # The tape: several wraps, wrinkled, a loose end.
    tape = []
    for k, (dy, a) in enumerate(((-22, -8), (-10, 4), (2, -3), (14, 6), (24, -5))):
        tape.append('<rect x="-30" y="%d" width="60" height="16" rx="4" fill="url(#t)" stroke="#3d3f40" '
                    'stroke-width="1.5" transform="rotate(%d 0 %d)"/>' % (dy - 8, a, dy))
    tape.append('<path d="M26 14 L44 30 L36 36 L20 22 Z" fill="#8d9192" stroke="#3d3f40" stroke-width="1.5"/>')
    for x, y in ((-18, -16), (8, -2), (-6, 12), (14, 22)):
        tape.append('<path d="M%d %d l10 3" stroke="#5a5d5e" stroke-width="1.2"/>' % (x, y))
    body.append('<g transform="translate(121 190)">%s</g>' % "".join(tape))
    body.append('<ellipse cx="121" cy="190" rx="60" ry="60" fill="url(#g)"/>')
    defs = ('<filter id="b"><feGaussianBlur stdDeviation="4"/></filter>'
            '<linearGradient id="t" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#a9adae"/>'
            '<stop offset="0.5" stop-color="#7d8182"/><stop offset="1" stop-color="#55595a"/></linearGradient>'
            '<radialGradient id="g"><stop offset="0" stop-color="#ffe9b0" stop-opacity="0.10"/>'
            '<stop offset="1" stop-color="#ffe9b0" stop-opacity="0"/></radialGradient>')
    svg("wires_taped", w, h, "\n".join(body), defs, dim=0.8)


def wires_loose():
    # The same two cables hanging apart, their bare copper ends a hand apart.
    w, h = 240, 300
    body = []
    body.append(junction_box())
    body.append(cable("M100 46 C96 90 64 130 80 176 C86 192 90 198 92 204", "#2b2220", 13))
    body.append(cable("M140 46 C150 100 186 130 170 176 C164 192 158 198 156 204", "#3a1814", 13))
    for x, lean in ((92, -1), (156, 1)):
        for k in range(5):
            body.append('<path d="M%g 204 q%g 10 %g 18" stroke="%s" stroke-width="2" fill="none" stroke-linecap="round"/>'
                        % (x - 4 + k * 2, lean * (k - 2) * 2, lean * (k - 2) * 3, ["#c8783a", "#e0a060", "#b0652c"][k % 3]))
    body.append('<ellipse cx="124" cy="214" rx="46" ry="30" fill="url(#g)"/>')
    defs = ('<radialGradient id="g"><stop offset="0" stop-color="#9fd0ff" stop-opacity="0.16"/>'
            '<stop offset="1" stop-color="#9fd0ff" stop-opacity="0"/></radialGradient>')
    svg("wires_loose", w, h, "\n".join(body), defs, dim=0.8)


def body_keys():
    # A ring of keys hanging from the dead man's belt, between two bars.
    w, h = 34, 74
    body = ['<path d="M17 2 L17 12" stroke="#3b2a1a" stroke-width="4"/>',
            '<circle cx="17" cy="20" r="8" fill="none" stroke="#9a9c97" stroke-width="2.5"/>']
    keys = ((8, 30, 16, "#a4977a"), (17, 30, 0, "#b3b5b0"), (25, 30, -14, "#8f8062"))
    for x, y, a, c in keys:
        body.append('<g transform="rotate(%d 17 24)">'
                    '<rect x="%g" y="%g" width="5" height="30" rx="1.5" fill="%s" stroke="#1f1b14" stroke-width="1"/>'
                    '<rect x="%g" y="%g" width="5" height="3" fill="%s"/><rect x="%g" y="%g" width="4" height="3" fill="%s"/>'
                    '<circle cx="%g" cy="%g" r="4.5" fill="%s" stroke="#1f1b14" stroke-width="1"/></g>'
                    % (a, x - 2.5, y, c, x + 2.5, y + 20, c, x + 2.5, y + 25, c, x, y, c))
    svg("body_keys", w, h, "\n".join(body), dim=0.7)


def pass_card():
    # The pass card lying on the floor, seen at a slant, dirty at one corner.
    w, h = 150, 80
    card = [(18, 30), (118, 18), (134, 52), (30, 66)]
    pts = " ".join("%g,%g" % p for p in card)
    body = ['<polygon points="%s" fill="#000" fill-opacity="0.5" transform="translate(4 6)" filter="url(#b)"/>' % pts,
            '<polygon points="%s" fill="url(#c)" stroke="#30363a" stroke-width="1.5"/>' % pts,
            '<polygon points="25,44 123,31 126,37 28,50" fill="#1d4a7a" fill-opacity="0.85"/>',
            '<polygon points="32,32 52,30 56,42 36,44" fill="#8a8070" stroke="#4a463e" stroke-width="0.8"/>',
            '<polygon points="62,30 104,25 105,28 63,33" fill="#5a6066"/>',
            '<polygon points="64,52 110,46 111,49 65,55" fill="#5a6066"/>',
            '<ellipse cx="118" cy="52" rx="14" ry="6" fill="#3a2a1c" fill-opacity="0.6"/>']
    defs = ('<filter id="b"><feGaussianBlur stdDeviation="3"/></filter>'
            '<linearGradient id="c" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#e4e6e2"/>'
            '<stop offset="1" stop-color="#9fa39e"/></linearGradient>')
    svg("pass_card", w, h, "\n".join(body), defs, dim=0.5)


def bowl_food():
    # Dry food heaped in the bowl: it fills the bowl's dark inside.
    w, h = 140, 40
    r = random.Random(1301)
    bits = []
    for _ in range(70):
        a = r.uniform(0, 2 * math.pi)
        d = math.sqrt(r.uniform(0, 1))
        x = 70 + math.cos(a) * d * 56
        y = 22 + math.sin(a) * d * 10 - (1 - d) * 8
        bits.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" stroke="#1e120a" stroke-width="0.6"/>'
                    % (x, y, r.uniform(3, 4.5), r.uniform(2, 3), r.choice(["#6b4526", "#7d5431", "#5a391f"])))
    body = ['<ellipse cx="70" cy="24" rx="60" ry="12" fill="#2a1a0e"/>'] + bits + [
        '<ellipse cx="70" cy="20" rx="62" ry="16" fill="#000" fill-opacity="0.35"/>']
    svg("bowl_food", w, h, "\n".join(body))


def lamp(name, lens, glow):
    # The lamp above the carded door, lit.
    w, h = 120, 80
    body = ['<ellipse cx="60" cy="40" rx="58" ry="38" fill="url(#g)"/>',
            '<ellipse cx="60" cy="40" rx="26" ry="14" fill="url(#l)" stroke="#0b0a09" stroke-width="2"/>',
            '<ellipse cx="54" cy="36" rx="8" ry="3.5" fill="#fff" fill-opacity="0.45"/>']
    defs = ('<radialGradient id="g"><stop offset="0" stop-color="%s" stop-opacity="0.55"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient>'
            '<radialGradient id="l" cx="0.45" cy="0.4"><stop offset="0" stop-color="#ffffff"/>'
            '<stop offset="0.35" stop-color="%s"/><stop offset="1" stop-color="%s"/></radialGradient>'
            % (glow, glow, lens[0], lens[1]))
    svg(name, w, h, "\n".join(body), defs)


def far_grease():
    w, h = 26, 30
    body = ['<ellipse cx="13" cy="27" rx="12" ry="3" fill="#000" fill-opacity="0.5"/>',
            '<rect x="3" y="8" width="20" height="19" fill="url(#c)" stroke="#141414" stroke-width="1"/>',
            '<ellipse cx="13" cy="8" rx="10" ry="3" fill="#3a3c3a" stroke="#141414" stroke-width="1"/>',
            '<rect x="5" y="14" width="16" height="7" fill="#9a3a1c" fill-opacity="0.8"/>',]
    defs = ('<linearGradient id="c" x1="0" x2="1"><stop offset="0" stop-color="#4a4c4a"/>'
            '<stop offset="0.5" stop-color="#9a9d98"/><stop offset="1" stop-color="#3a3c3a"/></linearGradient>')
    svg("far_grease", w, h, "\n".join(body), defs, dim=0.65)


def far_screwdriver():
    w, h = 70, 20
    body = ['<ellipse cx="36" cy="15" rx="32" ry="3" fill="#000" fill-opacity="0.5"/>',
            '<path d="M4 10 L30 8 L30 13 L4 12 Z" fill="#a8aba6" stroke="#202220" stroke-width="0.8"/>',
            '<rect x="30" y="5" width="34" height="10" rx="4" fill="#b0341c" stroke="#2a0c06" stroke-width="1"/>',
            '<path d="M34 8 L60 8" stroke="#e07050" stroke-width="1.2" stroke-opacity="0.6"/>',]
    svg("far_screwdriver", w, h, "\n".join(body), dim=0.7)


def far_note():
    w, h = 44, 26
    body = ['<polygon points="4,10 30,4 40,14 12,22" fill="#b7ad94" stroke="#4a4334" stroke-width="1"/>',
            '<polygon points="30,4 34,9 28,10" fill="#8f8874"/>',
            '<path d="M10 12 L30 8 M12 15 L34 11 M15 18 L30 15" stroke="#3c362c" stroke-width="1" stroke-opacity="0.7"/>',]
    svg("far_note", w, h, "\n".join(body), dim=0.65)


def main():
    hit()
    wires_taped()
    wires_loose()
    body_keys()
    pass_card()
    bowl_food()
    lamp("lamp_red", ("#ff6a50", "#8a1408"), "#ff3a22")
    lamp("lamp_green", ("#9dff8a", "#1a6a12"), "#4aff3a")
    far_grease()
    far_screwdriver()
    far_note()


if __name__ == "__main__":
    main()
