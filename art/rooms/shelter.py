# Drawing kit for the shelter's room pictures: an SVG builder with the
# textures, lights and fittings that every level-0 room shares.
import math
import random

W, H = 1600, 900


def f(v):
    """Short number text: pictures stay small."""
    if isinstance(v, float):
        s = "%.1f" % v
        return s[:-2] if s.endswith(".0") else s
    return str(v)


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


class Svg:
    def __init__(self, seed=1, ground=None):
        self.defs = []
        self.body = []
        # A room picture is laid on solid ground: the seams between its
        # shapes come out as they look on the game's black frame, and the
        # picture has no see-through pixel, so the game copies it.
        self.ground = ground
        self.n = 0
        self.rng = random.Random(seed)
        self.seed = seed

    # ---- plumbing
    def uid(self, p="d"):
        self.n += 1
        return "%s%d" % (p, self.n)

    def add(self, s):
        self.body.append(s)

    def open(self, attrs=""):
        self.body.append("<g %s>" % attrs if attrs else "<g>")

    def close(self):
        self.body.append("</g>")

    def text(self):
        body = self.body
        if self.ground:
            body = ['<rect width="%d" height="%d" fill="%s"/>' % (W, H, self.ground)] + body
        return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %d %d">\n<defs>\n%s\n</defs>\n%s\n</svg>\n'
                % (W, H, W, H, "\n".join(self.defs), "\n".join(body)))

    def save(self, path):
        with open(path, "w") as out:
            out.write(self.text())

    # ---- paint servers
    @staticmethod
    def _stops(stops):
        out = []
        for st in stops:
            off, col = st[0], st[1]
            op = st[2] if len(st) > 2 else 1
            o = ' stop-opacity="%s"' % f(op) if op != 1 else ""
            out.append('<stop offset="%s" stop-color="%s"%s/>' % (f(off), col, o))
        return "".join(out)

    def lin(self, x1, y1, x2, y2, stops):
        i = self.uid("g")
        self.defs.append('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (i, f(x1), f(y1), f(x2), f(y2), self._stops(stops)))
        return "url(#%s)" % i

    def rad(self, cx, cy, r, stops, fx=None, fy=None, sx=1.0, sy=1.0):
        i = self.uid("g")
        tr = ""
        if sx != 1 or sy != 1:
            tr = ' gradientTransform="translate(%s %s) scale(%s %s) translate(%s %s)"' % (
                f(cx), f(cy), f(sx), f(sy), f(-cx), f(-cy))
        fo = ""
        if fx is not None:
            fo = ' fx="%s" fy="%s"' % (f(fx), f(fy))
        self.defs.append('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s"%s%s>%s</radialGradient>'
                         % (i, f(cx), f(cy), f(r), fo, tr, self._stops(stops)))
        return "url(#%s)" % i

    def clip_poly(self, points):
        i = self.uid("c")
        self.defs.append('<clipPath id="%s"><polygon points="%s"/></clipPath>' % (i, pts(points)))
        return "url(#%s)" % i

    def clip_path(self, d):
        i = self.uid("c")
        self.defs.append('<clipPath id="%s"><path d="%s"/></clipPath>' % (i, d))
        return "url(#%s)" % i

    def blur(self, sd):
        i = self.uid("b")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%"><feGaussianBlur stdDeviation="%s"/></filter>'
                         % (i, f(sd)))
        return "url(#%s)" % i

    def noise_filter(self, freq, octaves, seed, rgb, a_gain, a_bias, box=(0, 0, W, H), kind="fractalNoise"):
        """Noise turned into a flat colour whose alpha follows the noise."""
        i = self.uid("n")
        r, g, b = rgb
        self.defs.append(
            '<filter id="%s" filterUnits="userSpaceOnUse" x="%s" y="%s" width="%s" height="%s" color-interpolation-filters="sRGB">'
            '<feTurbulence type="%s" baseFrequency="%s" numOctaves="%d" seed="%d"/>'
            '<feColorMatrix type="matrix" values="0 0 0 0 %s 0 0 0 0 %s 0 0 0 0 %s %s 0 0 0 %s"/></filter>'
            % (i, f(box[0]), f(box[1]), f(box[2]), f(box[3]), kind, freq, octaves, seed,
               f(r / 255.0), f(g / 255.0), f(b / 255.0), f(a_gain), f(a_bias)))
        return "url(#%s)" % i

    # ---- shapes
    def poly(self, points, fill, stroke=None, sw=1, op=1, extra=""):
        s = ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(sw)) if stroke else ""
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        self.add('<polygon points="%s" fill="%s"%s%s %s/>' % (pts(points), fill, s, o, extra))

    def rect(self, x, y, w, h, fill, stroke=None, sw=1, op=1, rx=0, extra=""):
        s = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        r = ' rx="%s"' % f(rx) if rx else ""
        self.add('<rect x="%s" y="%s" width="%s" height="%s"%s fill="%s"%s%s %s/>'
                 % (f(x), f(y), f(w), f(h), r, fill, s, o, extra))

    def path(self, d, fill="none", stroke=None, sw=1, op=1, extra="", cap="round"):
        s = ' stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"' % (stroke, f(sw), cap) if stroke else ""
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        self.add('<path d="%s" fill="%s"%s%s %s/>' % (d, fill, s, o, extra))

    def line(self, x1, y1, x2, y2, stroke, sw=1, op=1, extra=""):
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        self.add('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" stroke-linecap="round"%s %s/>'
                 % (f(x1), f(y1), f(x2), f(y2), stroke, f(sw), o, extra))

    def circle(self, cx, cy, r, fill, stroke=None, sw=1, op=1, extra=""):
        s = ' stroke="%s" stroke-width="%s"' % (stroke, f(sw)) if stroke else ""
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        self.add('<circle cx="%s" cy="%s" r="%s" fill="%s"%s%s %s/>' % (f(cx), f(cy), f(r), fill, s, o, extra))

    def ellipse(self, cx, cy, rx, ry, fill, op=1, extra=""):
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        self.add('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="%s"%s %s/>' % (f(cx), f(cy), f(rx), f(ry), fill, o, extra))

    # ---- surfaces
    def grime(self, seed, freq="0.004 0.007", octaves=5, gain=3.2, bias=-1.45, rgb=(14, 13, 12), op=1,
              clip=None, box=(0, 0, W, H), blend=None):
        flt = self.noise_filter(freq, octaves, seed, rgb, gain, bias, box)
        c = ' clip-path="%s"' % clip if clip else ""
        b = ' style="mix-blend-mode:%s"' % blend if blend else ""
        o = ' opacity="%s"' % f(op) if op != 1 else ""
        self.add('<rect x="%s" y="%s" width="%s" height="%s" filter="%s"%s%s%s/>'
                 % (f(box[0]), f(box[1]), f(box[2]), f(box[3]), flt, c, b, o))

    def streaks(self, seed, clip=None, box=(0, 0, W, H), op=0.55, rgb=(20, 17, 14)):
        """Water run-off: noise stretched downwards."""
        self.grime(seed, freq="0.03 0.0018", octaves=3, gain=4.0, bias=-2.1, rgb=rgb, op=op, clip=clip, box=box)

    def grain(self, seed, op=0.35, clip=None, box=(0, 0, W, H)):
        self.grime(seed, freq="0.9", octaves=1, gain=2.2, bias=-0.9, rgb=(0, 0, 0), op=op, clip=clip, box=box)

    def speckle(self, seed, op=0.25, clip=None, box=(0, 0, W, H), rgb=(210, 200, 180)):
        """Light flecks of aggregate in the concrete."""
        self.grime(seed, freq="0.35", octaves=1, gain=5.0, bias=-3.6, rgb=rgb, op=op, clip=clip, box=box)

    def rust(self, seed, clip=None, box=(0, 0, W, H), op=0.8):
        # Two passes: broad brown bloom, then fine pitting.
        self.grime(seed, freq="0.012 0.02", octaves=5, gain=3.0, bias=-1.5, rgb=(82, 52, 28), op=op * 0.75, clip=clip, box=box)
        self.grime(seed + 1, freq="0.08", octaves=3, gain=4.0, bias=-2.2, rgb=(126, 74, 36), op=op * 0.55, clip=clip, box=box)

    def cracks(self, x, y, length, ang, seed, col="#15120e", sw=2.0, op=0.8):
        r = random.Random(seed)
        d = "M%s %s" % (f(x), f(y))
        cx, cy = x, y
        steps = max(3, int(length / 18))
        for _ in range(steps):
            ang += r.uniform(-0.6, 0.6)
            cx += math.cos(ang) * length / steps
            cy += math.sin(ang) * length / steps
            d += " L%s %s" % (f(cx), f(cy))
            if r.random() < 0.25:
                bx = cx + math.cos(ang + 1.1) * length / steps * 1.4
                by = cy + math.sin(ang + 1.1) * length / steps * 1.4
                d += " M%s %s L%s %s M%s %s" % (f(cx), f(cy), f(bx), f(by), f(cx), f(cy))
        self.path(d, stroke=col, sw=sw, op=op)

    # ---- light
    def light(self, cx, cy, rx, ry, col="#ffbf7a", op=0.6, blend="screen"):
        g = self.rad(cx, cy, rx, [(0, col, op), (0.45, col, op * 0.35), (1, col, 0)], sy=ry / float(rx))
        b = ' style="mix-blend-mode:%s"' % blend if blend else ""
        self.add('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"%s/>'
                 % (f(cx - rx), f(cy - ry), f(2 * rx), f(2 * ry), g, b))

    def darkness(self, op, holes, col="#03050a"):
        """The dark of the shelter, with lit patches cut out of it.
        holes: (cx, cy, rx, ry, strength 0..1)."""
        i = self.uid("m")
        parts = ['<rect x="0" y="0" width="%d" height="%d" fill="#fff"/>' % (W, H)]
        for cx, cy, rx, ry, k in holes:
            g = self.rad(cx, cy, rx, [(0, "#000", k), (0.55, "#000", k * 0.6), (1, "#000", 0)], sy=ry / float(rx))
            parts.append('<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (f(cx - rx), f(cy - ry), f(2 * rx), f(2 * ry), g))
        self.defs.append('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%d" height="%d">%s</mask>'
                         % (i, W, H, "".join(parts)))
        self.add('<rect x="0" y="0" width="%d" height="%d" fill="%s" opacity="%s" mask="url(#%s)"/>' % (W, H, col, f(op), i))

    def shade(self, op=0.75, cx=800, cy=380, r=1000, inner=0.25):
        """Darkness that closes in from the edges of the frame."""
        g = self.rad(cx, cy, r, [(0, "#000", 0), (inner, "#000", 0), (0.75, "#000", op * 0.6), (1, "#000", op)])
        self.rect(0, 0, W, H, g)

    def bulb(self, x, y, cord_top=0, glow=520, op=0.55, col="#ffc283", cage=False):
        self.line(x, cord_top, x, y - 26, "#0d0c0b", 3)
        self.rect(x - 9, y - 30, 18, 16, "#2a2520", rx=2)
        self.rect(x - 7, y - 16, 14, 8, "#6b6256", rx=1)
        self.light(x, y + 40, glow, glow * 0.8, col, op)
        self.circle(x, y + 6, 42, self.rad(x, y + 6, 42, [(0, "#fff6d8", 0.9), (0.4, col, 0.45), (1, col, 0)]))
        self.ellipse(x, y + 6, 13, 16, self.rad(x - 3, y + 1, 16, [(0, "#ffffff"), (0.55, "#fff1c4"), (1, "#f0b45c")]))
        if cage:
            for dx in (-14, -5, 5, 14):
                self.path("M%s %s Q%s %s %s %s" % (f(x), f(y - 12), f(x + dx * 1.3), f(y + 8), f(x + dx * 0.3), f(y + 26)),
                          stroke="#1b1916", sw=2)

    # ---- fittings
    def pipe(self, points, r, base="#4a4d4f", hi="#8c9296", dark="#1a1c1d", op=1, joints=True):
        d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
        self.path(d, stroke=dark, sw=r * 2 + 3, op=op)
        self.path(d, stroke=base, sw=r * 2, op=op)
        self.path(d, stroke=hi, sw=max(1.5, r * 0.45), op=0.55 * op,
                  extra='transform="translate(%s %s)"' % (f(-r * 0.15), f(-r * 0.42)))
        if joints:
            for (x1, y1), (x2, y2) in zip(points, points[1:]):
                L = math.hypot(x2 - x1, y2 - y1)
                n = int(L // 260)
                for k in range(1, n + 1):
                    t = k / float(n + 1)
                    jx, jy = x1 + (x2 - x1) * t, y1 + (y2 - y1) * t
                    ang = math.degrees(math.atan2(y2 - y1, x2 - x1))
                    self.rect(jx - r * 0.35, jy - r * 1.25, r * 0.7, r * 2.5, dark, op=op,
                              extra='transform="rotate(%s %s %s)"' % (f(ang), f(jx), f(jy)))
                    self.rect(jx - r * 0.25, jy - r * 1.15, r * 0.5, r * 2.3, base, op=op,
                              extra='transform="rotate(%s %s %s)"' % (f(ang), f(jx), f(jy)))

    def cable(self, x1, y1, x2, y2, sag, col="#0c0b0a", sw=3, op=1):
        mx, my = (x1 + x2) / 2.0, (y1 + y2) / 2.0 + sag
        self.path("M%s %s Q%s %s %s %s" % (f(x1), f(y1), f(mx), f(my), f(x2), f(y2)), stroke=col, sw=sw, op=op)

    def rivets(self, x1, y1, x2, y2, n, r=3.2, col="#6a6660", dark="#141210"):
        for k in range(n):
            t = k / float(max(1, n - 1))
            x, y = x1 + (x2 - x1) * t, y1 + (y2 - y1) * t
            self.circle(x + 1, y + 1.5, r, dark, op=0.8)
            self.circle(x, y, r, col)

    def splat(self, x, y, size, seed, col="#2e0705", op=0.85):
        """An irregular dried stain with a few flecks round it."""
        r = random.Random(seed)
        n = 14
        d = ""
        for k in range(n):
            a = 2 * math.pi * k / n
            rr = size * r.uniform(0.55, 1.15)
            d += ("M" if k == 0 else " L") + "%s %s" % (f(x + math.cos(a) * rr), f(y + math.sin(a) * rr * 0.8))
        self.path(d + " Z", fill=col, op=op)
        self.path(d + " Z", fill="#120201", op=op * 0.35, extra='transform="translate(%s %s) scale(0.6) translate(%s %s)"' % (f(x), f(y), f(-x), f(-y)))
        for _ in range(9):
            a = r.uniform(0, 2 * math.pi)
            dd = size * r.uniform(1.2, 2.4)
            self.circle(x + math.cos(a) * dd, y + math.sin(a) * dd * 0.8, r.uniform(1.2, size * 0.12), col, op=op)

    def handprint(self, x, y, k, ang, seed, col="#3a0806", op=0.85, drag=0):
        """A bloody hand pressed on a wall; drag pulls it down into streaks."""
        r = random.Random(seed)
        tr = 'transform="rotate(%s %s %s)"' % (f(ang), f(x), f(y))
        self.open(tr)
        self.ellipse(x, y, 15 * k, 18 * k, col, op)
        for i, (dx, L) in enumerate(((-11, 22), (-4, 28), (3, 27), (10, 22))):
            self.path("M%s %s L%s %s" % (f(x + dx * k), f(y - 10 * k), f(x + dx * k * 1.25 + r.uniform(-1, 1)), f(y - (10 + L) * k)),
                      stroke=col, sw=6.5 * k, op=op)
        self.path("M%s %s L%s %s" % (f(x - 13 * k), f(y + 2 * k), f(x - 26 * k), f(y - 10 * k)), stroke=col, sw=6.5 * k, op=op)
        if drag:
            for dx in (-11, -4, 3, 10):
                self.path("M%s %s L%s %s" % (f(x + dx * k), f(y), f(x + dx * k + r.uniform(-2, 2)), f(y + drag * r.uniform(0.6, 1.0))),
                          stroke=col, sw=5 * k, op=op * 0.55)
        self.close()

    def blood(self, x, y, size, seed, op=0.85, drips=True):
        r = random.Random(seed)
        col = "#3d0a07"
        self.splat(x, y, size * 0.6, seed, col="#330806", op=op)
        if drips:
            for _ in range(4):
                dx = x + r.uniform(-size, size) * 0.7
                L = r.uniform(size * 0.6, size * 2.2)
                self.path("M%s %s L%s %s" % (f(dx), f(y), f(dx + r.uniform(-3, 3)), f(y + L)),
                          stroke=col, sw=r.uniform(2, 5), op=op * 0.8)
                self.circle(dx, y + L, r.uniform(2, 4), col, op=op * 0.8)

    def smear(self, points, sw, seed, col="#300705", op=0.8):
        """A hand-drawn smear: several thin strokes that thin out and break."""
        r = random.Random(seed)
        for k in range(5):
            off = (k - 2) * sw * 0.22
            d = "M" + " L".join("%s %s" % (f(x + off + r.uniform(-3, 3)), f(y + r.uniform(-3, 3))) for x, y in points)
            self.path(d, stroke=col, sw=sw * r.uniform(0.18, 0.4), op=op * r.uniform(0.45, 0.9),
                      extra='stroke-dasharray="%d %d"' % (r.randint(60, 200), r.randint(4, 18)))


class Cam:
    """A pinhole camera: the corridor rooms are drawn in real perspective."""

    def __init__(self, cx=800, cy=400, focal=800):
        self.cx, self.cy, self.fl = cx, cy, focal

    def p(self, X, Y, Z):
        return (self.cx + self.fl * X / Z, self.cy + self.fl * Y / Z)

    def quad(self, a, b, c, d):
        return [self.p(*a), self.p(*b), self.p(*c), self.p(*d)]


# ---------------------------------------------------------------- shared rooms parts

def steel_door(s, x, y, w, h, seed, base="#3b3f41", lit=0.0, rust=True, handle="right", window=False):
    """A riveted steel door seen face on, in its frame."""
    s.rect(x - 16, y - 16, w + 32, h + 16, "#1c1b19")
    s.rect(x - 10, y - 10, w + 20, h + 10, s.lin(x, y, x + w, y + h, [(0, "#4a4740"), (1, "#2a2825")]))
    g = s.lin(x, y, x + w, y, [(0, "#202325"), (0.18, base), (0.6, "#4a4f52"), (1, "#1d2022")])
    s.rect(x, y, w, h, g)
    s.rect(x + w * 0.1, y + h * 0.06, w * 0.8, h * 0.4, "none", stroke="#15171a", sw=3, op=0.8)
    s.rect(x + w * 0.1, y + h * 0.52, w * 0.8, h * 0.4, "none", stroke="#15171a", sw=3, op=0.8)
    s.rect(x + w * 0.1 + 2, y + h * 0.06 + 2, w * 0.8, h * 0.4, "none", stroke="#6c7276", sw=1.2, op=0.35)
    s.rect(x + w * 0.1 + 2, y + h * 0.52 + 2, w * 0.8, h * 0.4, "none", stroke="#6c7276", sw=1.2, op=0.35)
    s.rivets(x + 10, y + 10, x + w - 10, y + 10, 8)
    s.rivets(x + 10, y + h - 12, x + w - 10, y + h - 12, 8)
    s.rivets(x + 10, y + 22, x + 10, y + h - 24, 10)
    s.rivets(x + w - 10, y + 22, x + w - 10, y + h - 24, 10)
    if rust:
        clip = s.clip_poly([(x, y), (x + w, y), (x + w, y + h), (x, y + h)])
        s.rust(seed, clip=clip, box=(x, y, w, h), op=0.7)
        s.streaks(seed + 1, clip=clip, box=(x, y, w, h), op=0.45, rgb=(48, 34, 22))
    if window:
        s.rect(x + w * 0.35, y + h * 0.14, w * 0.3, h * 0.12, "#0b0c0d", stroke="#5b5f61", sw=3)
        for k in range(1, 4):
            xx = x + w * 0.35 + w * 0.3 * k / 4
            s.line(xx, y + h * 0.14, xx, y + h * 0.26, "#4b4f52", 3)
    hx = x + w - 34 if handle == "right" else x + 34
    s.rect(hx - 8, y + h * 0.5 - 40, 16, 80, "#1a1b1c", rx=4)
    s.rect(hx - 22 if handle == "right" else hx - 4, y + h * 0.5 - 6, 26, 12, s.lin(0, y + h * 0.5 - 6, 0, y + h * 0.5 + 6, [(0, "#9aa0a3"), (1, "#3a3d3f")]), rx=5)
    if lit:
        s.light(x + w / 2, y + h * 0.45, w * 0.9, h * 0.6, "#ffd9a0", lit, "soft-light")


def concrete_wall(s, points, seed, base="#4b4840", light=None, paint=None, paint_y=None):
    """A concrete face clipped to a polygon, with stains, streaks and grain."""
    clip = s.clip_poly(points)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))
    if light:
        lx, ly, lr = light
        fill = s.rad(lx, ly, lr, [(0, lighten(base, 1.45)), (0.5, base), (1, darken(base, 0.45))])
    else:
        fill = s.lin(0, box[1], 0, box[1] + box[3], [(0, darken(base, 0.7)), (1, darken(base, 0.5))])
    s.poly(points, fill)
    s.open('clip-path="%s"' % clip)
    if paint and paint_y is not None:
        # The old paint of the lower wall, peeling at its top edge.
        top = paint_y
        r = random.Random(seed)
        d = "M%s %s" % (f(box[0]), f(top))
        x = box[0]
        while x < box[0] + box[2]:
            x += r.uniform(14, 40)
            d += " L%s %s" % (f(x), f(top + r.uniform(-6, 10)))
        d += " L%s %s L%s %s Z" % (f(box[0] + box[2]), f(box[1] + box[3]), f(box[0]), f(box[1] + box[3]))
        s.path(d, fill=paint, op=0.55)
        s.path("M%s %s L%s %s" % (f(box[0]), f(top - 2), f(box[0] + box[2]), f(top - 2)), stroke="#1e1c18", sw=3, op=0.5)
    s.grime(seed, box=box)
    s.streaks(seed + 7, box=box)
    s.speckle(seed + 3, box=box, op=0.18)
    s.grain(seed + 5, box=box, op=0.25)
    s.close()


def shade_col(hexcol, k):
    hexcol = hexcol.lstrip("#")
    if len(hexcol) == 3:
        hexcol = "".join(c * 2 for c in hexcol)
    r, g, b = int(hexcol[0:2], 16), int(hexcol[2:4], 16), int(hexcol[4:6], 16)
    r, g, b = [max(0, min(255, int(round(v * k)))) for v in (r, g, b)]
    return "#%02x%02x%02x" % (r, g, b)


def lighten(c, k):
    return shade_col(c, k)


def darken(c, k):
    return shade_col(c, k)


def scrawl(s, strokes, x, y, scale, col, sw, seed, op=0.9, jitter=1.5):
    """Hand-drawn letters from stroke lists (unit box, y down)."""
    r = random.Random(seed)
    for st in strokes:
        d = "M" + " L".join("%s %s" % (f(x + px * scale + r.uniform(-jitter, jitter)),
                                        f(y + py * scale + r.uniform(-jitter, jitter))) for px, py in st)
        s.path(d, stroke=col, sw=sw * r.uniform(0.8, 1.15), op=op)


# Letters as strokes in a 1 x 1.4 box.
GLYPHS = {
    "O": [[(0.5, 0), (0.1, 0.2), (0, 0.7), (0.15, 1.25), (0.5, 1.4), (0.85, 1.2), (1, 0.7), (0.88, 0.2), (0.5, 0)]],
    "N": [[(0.05, 1.4), (0.08, 0), (0.92, 1.4), (0.95, 0)]],
    "D": [[(0.08, 0), (0.08, 1.4)], [(0.08, 0), (0.6, 0.1), (0.95, 0.6), (0.85, 1.15), (0.45, 1.38), (0.08, 1.4)]],
    "R": [[(0.08, 1.4), (0.08, 0), (0.7, 0.05), (0.92, 0.35), (0.7, 0.65), (0.1, 0.7)], [(0.4, 0.7), (0.95, 1.4)]],
    "E": [[(0.9, 0), (0.08, 0), (0.08, 1.4), (0.92, 1.4)], [(0.08, 0.68), (0.7, 0.7)]],
    "L": [[(0.1, 0), (0.1, 1.4), (0.9, 1.38)]],
    "5": [[(0.9, 0), (0.15, 0.02), (0.1, 0.62), (0.55, 0.55), (0.9, 0.85), (0.8, 1.25), (0.45, 1.4), (0.05, 1.25)]],
    "9": [[(0.9, 0.5), (0.5, 0.72), (0.12, 0.5), (0.2, 0.1), (0.6, 0), (0.9, 0.3), (0.85, 0.9), (0.55, 1.4), (0.15, 1.3)]],
    "2": [[(0.1, 0.3), (0.4, 0), (0.8, 0.08), (0.9, 0.45), (0.1, 1.4), (0.95, 1.38)]],
    "6": [[(0.8, 0.05), (0.35, 0.25), (0.1, 0.9), (0.3, 1.38), (0.75, 1.3), (0.88, 0.9), (0.5, 0.7), (0.15, 0.95)]],
}


def word(s, text, x, y, size, col, sw, seed, gap=0.35, op=0.9):
    cx = x
    for i, ch in enumerate(text):
        scrawl(s, GLYPHS[ch], cx, y + random.Random(seed + i).uniform(-size * 0.06, size * 0.06), size, col, sw, seed + i, op)
        cx += size * (1 + gap)


def hand(s, x, y, k, ang, seed, skin="#9a7862", shadow="#4a3428", curl=0.0, left=False):
    """A hand lying palm down, fingers towards -y before rotation; (x, y) is the wrist.
    Drawn as a right hand (thumb on the left); left mirrors it."""
    r = random.Random(seed)
    s.open('transform="translate(%s %s) rotate(%s) scale(%s %s)"' % (f(x), f(y), f(ang), f(-k if left else k), f(k)))
    out = "#2a1d16"
    # fingers: base x, length, spread angle
    fingers = ((-30, 62, -9), (-10, 74, -3), (10, 70, 3), (28, 56, 10))
    back = "M-34 0 C-40 -40 -44 -70 -38 -96 L38 -96 C46 -70 42 -36 34 0 Z"
    s.path(back, fill=out, stroke=out, sw=7)
    for bx, L, a in fingers:
        L2 = L * (1 - curl * 0.45)
        ex = bx + math.sin(math.radians(a)) * L2
        ey = -92 - math.cos(math.radians(a)) * L2
        s.path("M%s -90 L%s %s" % (f(bx), f(ex), f(ey)), stroke=out, sw=25)
    s.path("M-34 -30 Q-62 -44 -74 -70", stroke=out, sw=27)
    g = s.lin(-40, 0, 40, -90, [(0, shadow), (0.55, skin), (1, lighten(skin, 1.12))])
    s.path(back, fill=g)
    for bx, L, a in fingers:
        L2 = L * (1 - curl * 0.45)
        ex = bx + math.sin(math.radians(a)) * L2
        ey = -92 - math.cos(math.radians(a)) * L2
        s.path("M%s -90 L%s %s" % (f(bx), f(ex), f(ey)), stroke=skin, sw=19)
        s.path("M%s -92 L%s %s" % (f(bx - 3), f(ex - 2), f(ey + 4)), stroke=lighten(skin, 1.18), sw=5, op=0.5)
        s.ellipse(ex, ey + 6, 6, 8, lighten(skin, 1.25), 0.55)
        for t in (0.35, 0.7):
            jx, jy = bx + (ex - bx) * t, -90 + (ey + 90) * t
            s.path("M%s %s l8 1" % (f(jx - 4), f(jy)), stroke=shadow, sw=1.6, op=0.6)
    s.path("M-34 -30 Q-62 -44 -74 -70", stroke=skin, sw=21)
    # knuckles, tendons, dirt and scratches
    for bx, _, _ in fingers:
        s.ellipse(bx, -90, 8, 5, lighten(skin, 1.15), 0.45)
        s.path("M%s -20 L%s -84" % (f(bx * 0.5), f(bx * 0.9)), stroke=shadow, sw=2.2, op=0.35)
    for _ in range(6):
        px, py = r.uniform(-30, 30), r.uniform(-90, -5)
        s.circle(px, py, r.uniform(2, 6), "#3b2a20", op=0.35)
    s.path("M-12 -40 l22 -14", stroke="#6e1a12", sw=2, op=0.8)
    s.close()


def sleeve(s, points, width, seed, col="#2b3035"):
    """A forearm in a dirty sleeve along a polyline."""
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points)
    s.path(d, stroke="#0d0f10", sw=width + 8)
    s.path(d, stroke=col, sw=width)
    s.path(d, stroke=lighten(col, 1.6), sw=width * 0.25, op=0.35, extra='transform="translate(-%s -%s)"' % (f(width * 0.15), f(width * 0.12)))
    r = random.Random(seed)
    for (x1, y1), (x2, y2) in zip(points, points[1:]):
        for _ in range(4):
            t = r.uniform(0.1, 0.9)
            cx, cy = x1 + (x2 - x1) * t, y1 + (y2 - y1) * t
            a = math.atan2(y2 - y1, x2 - x1) + math.pi / 2
            L = width * 0.42
            s.path("M%s %s Q%s %s %s %s" % (f(cx - math.cos(a) * L), f(cy - math.sin(a) * L),
                                             f(cx + r.uniform(-8, 8)), f(cy + r.uniform(-8, 8)),
                                             f(cx + math.cos(a) * L), f(cy + math.sin(a) * L)),
                   stroke="#121416", sw=2.5, op=0.55)


def tape_band(s, x, y, w, h, ang, seed, layers=4, col="#6e706b"):
    """Grey tape wound round a wrist and the armrest under it: curved layers,
    shaded as if wrapped round a cylinder."""
    r = random.Random(seed)
    s.open('transform="translate(%s %s) rotate(%s)"' % (f(x), f(y), f(ang)))
    bulge = h * 0.35
    shade = s.lin(-w / 2, 0, w / 2, 0, [(0, darken(col, 0.45)), (0.35, lighten(col, 1.15)), (0.6, col), (1, darken(col, 0.4))])
    for i in range(layers):
        dy = (i - (layers - 1) / 2.0) * h * 0.22 + r.uniform(-2, 2)
        a = r.uniform(-3, 3)
        d = "M%s %s Q0 %s %s %s L%s %s Q0 %s %s %s Z" % (
            f(-w / 2), f(dy - h / 2), f(dy - h / 2 - bulge), f(w / 2), f(dy - h / 2),
            f(w / 2), f(dy + h / 2), f(dy + h / 2 - bulge), f(-w / 2), f(dy + h / 2))
        tr = 'transform="rotate(%s 0 %s)"' % (f(a), f(dy))
        s.path(d, fill=shade, stroke="#252622", sw=1.8, extra=tr)
        s.path("M%s %s Q0 %s %s %s" % (f(-w / 2 + 8), f(dy - h / 2 + 4), f(dy - h / 2 - bulge + 4), f(w / 2 - 8), f(dy - h / 2 + 4)),
               stroke="#b6b8b2", sw=1.5, op=0.3, extra=tr)
        for _ in range(5):
            cx = r.uniform(-w / 2 + 10, w / 2 - 10)
            s.path("M%s %s l%s %s" % (f(cx), f(dy - h / 2 + 4 - bulge * (1 - (2 * cx / w) ** 2) * 0.5), f(r.uniform(-4, 4)), f(h * 0.7)),
                   stroke="#33342f", sw=1, op=0.45, extra=tr)
    s.path("M%s %s L%s %s L%s %s L%s %s Z" % (f(w / 2 - 12), f(-h * 0.3), f(w / 2 + 22), f(-h * 0.05), f(w / 2 + 18), f(h * 0.5), f(w / 2 - 6), f(h * 0.25)),
           fill=darken(col, 0.75), stroke="#23241f", sw=1.5)
    s.close()


def wood_plank(s, points, seed, base="#5a4030"):
    """A worn wooden armrest or board: grain lines and scratches over a gradient."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys))
    s.poly(points, s.lin(points[0][0], points[0][1], points[3][0], points[3][1],
                         [(0, lighten(base, 1.3)), (0.5, base), (1, darken(base, 0.55))]), stroke="#1a120c", sw=3)
    clip = s.clip_poly(points)
    s.open('clip-path="%s"' % clip)
    s.grime(seed, freq="0.004 0.06", octaves=3, gain=3.0, bias=-1.3, rgb=(30, 18, 10), box=box, op=0.8)
    s.grime(seed + 1, freq="0.3 0.02", octaves=2, gain=3.0, bias=-1.6, rgb=(180, 140, 100), box=box, op=0.25)
    s.close()
