#!/usr/bin/env python3
# Writes the pictures of the level-1 scene objects (art/level1/*.svg): the
# panel's switches, the opened padlock, the cabinet pad once its code is
# right and the key standing in the lift's lock.
#   python3 art/level1/make_level1.py
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def svg(name, w, h, body, defs=""):
    text = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (w, h, w, h, defs, body))
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(text)


STEEL = ('<linearGradient id="st" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#b9bec0"/>'
         '<stop offset="0.5" stop-color="#777d80"/><stop offset="1" stop-color="#3c4144"/></linearGradient>')
GLOW = ('<radialGradient id="gl" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="%s"/>'
        '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient>')


def switch(name, on, first):
    # A lever switch in its socket (100 x 92): down is off, up is on. The
    # one that starts the run of five wears a chipped red handle.
    handle = "#b8322a" if first else "#1d1f20"
    rim = "#e6a040" if first else "#8c9296"
    lamp = "#4dff7a" if on else "#2a1210"
    parts = ['<rect x="30" y="14" width="40" height="64" rx="4" fill="#0a0b0b"/>',
             '<rect x="36" y="20" width="28" height="52" rx="3" fill="url(#st)" stroke="#111" stroke-width="2"/>']
    if on:
        parts.append('<path d="M50 46 L50 12" stroke="#0b0b0b" stroke-width="12" stroke-linecap="round"/>'
                     '<path d="M50 46 L50 12" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % handle)
        parts.append('<circle cx="50" cy="12" r="8" fill="%s" stroke="#0b0b0b" stroke-width="2"/>' % handle)
    else:
        parts.append('<path d="M50 46 L50 80" stroke="#0b0b0b" stroke-width="12" stroke-linecap="round"/>'
                     '<path d="M50 46 L50 80" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % handle)
        parts.append('<circle cx="50" cy="80" r="8" fill="%s" stroke="#0b0b0b" stroke-width="2"/>' % handle)
    parts.append('<circle cx="50" cy="46" r="7" fill="#2a2d2f" stroke="%s" stroke-width="2"/>' % rim)
    if first:
        # Scuffed paint round the socket: this one has been thrown most.
        parts.append('<rect x="24" y="8" width="52" height="76" rx="6" fill="none" stroke="#e6a040" '
                     'stroke-opacity="0.7" stroke-width="3" stroke-dasharray="9 5"/>')
    if on:
        parts.append('<circle cx="84" cy="16" r="16" fill="url(#gl)"/>')
    parts.append('<circle cx="84" cy="16" r="6" fill="%s" stroke="#0b0b0b" stroke-width="2"/>' % lamp)
    svg(name, 100, 92, "".join(parts), STEEL + GLOW % ("#aaffc0", "#4dff7a"))


def padlock_open():
    # Hangs open from the hasp, its shackle swung out; the lid stands ajar.
    w, h = 120, 130
    body = ['<path d="M4 12 L116 12" stroke="#050403" stroke-width="7"/>',
            '<path d="M4 8 L116 8" stroke="#ffe6a8" stroke-opacity="0.25" stroke-width="2"/>',
            '<rect x="34" y="16" width="50" height="30" rx="3" fill="#0e0f0f"/>',
            '<g transform="rotate(18 60 60)">',
            '<path d="M46 74 L46 48 A16 16 0 0 1 78 48 L78 56" fill="none" stroke="#0b0b0b" stroke-width="11"/>',
            '<path d="M46 74 L46 48 A16 16 0 0 1 78 48 L78 56" fill="none" stroke="#b9bec0" stroke-width="6"/>',
            '<rect x="32" y="72" width="56" height="44" rx="6" fill="#c49a2e" stroke="#2a1d06" stroke-width="3"/>',
            '<rect x="36" y="76" width="48" height="10" rx="3" fill="#f0d070" fill-opacity="0.45"/>',
            '<circle cx="60" cy="98" r="5" fill="#1a1204"/><rect x="58" y="98" width="4" height="10" fill="#1a1204"/>',
            '</g>']
    svg("padlock_open", w, h, "".join(body))


def cabinet_pad_open():
    # The small pad on the cabinet door (90 x 120), its display lit green.
    body = ['<rect x="2" y="2" width="86" height="116" rx="8" fill="#1f2224" stroke="#8a9094" stroke-width="3"/>',
            '<rect x="10" y="10" width="70" height="22" rx="2" fill="#0a2a12" stroke="#2b3a2e" stroke-width="1.5"/>',
            '<rect x="4" y="4" width="82" height="34" rx="6" fill="url(#gl)"/>',
            '<text x="45" y="27" text-anchor="middle" font-family="DejaVu Sans Mono, monospace" '
            'font-size="15" font-weight="bold" fill="#8dffaa">OPEN</text>']
    for r in range(4):
        for c in range(3):
            body.append('<rect x="%d" y="%d" width="18" height="15" rx="2" fill="#b9b3a4" stroke="#111" '
                        'stroke-width="1"/>' % (13 + c * 23, 42 + r * 19))
    svg("cabinet_pad_open", 90, 120, "".join(body), GLOW % ("#6dff90", "#2aff60"))


def lift_key_in():
    # The lift key turned in its lock (80 x 80), the ring round it lit.
    body = ['<circle cx="40" cy="40" r="38" fill="url(#gl)"/>',
            '<circle cx="40" cy="40" r="30" fill="none" stroke="#5dff8a" stroke-width="4" stroke-opacity="0.9"/>',
            '<g transform="rotate(90 40 40)">',
            '<rect x="36" y="14" width="8" height="30" rx="2" fill="#1a1204"/>',
            '<path d="M40 40 m-22 0 a22 13 0 1 0 44 0 a22 13 0 1 0 -44 0" fill="#c9a23a" stroke="#2a1d06" stroke-width="3"/>',
            '<circle cx="40" cy="40" r="5" fill="#2a1d06"/>',
            '<path d="M24 36 Q40 30 56 36" stroke="#f3d98a" stroke-opacity="0.6" stroke-width="3" fill="none"/>',
            '</g>']
    svg("lift_key_in", 80, 80, "".join(body), GLOW % ("#8dffaa", "#2aff60"))


def main():
    switch("switch_off", False, False)
    switch("switch_on", True, False)
    switch("switch_first", False, True)
    padlock_open()
    cabinet_pad_open()
    lift_key_in()


if __name__ == "__main__":
    main()
