#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws Pelorin's pictures into assets/.

  pelorin.png          the window and desktop icon, 32 x 32, RGB with alpha
  pelorin-<n>.png      the same icon at n x n for n = 16, 22, 24, 48, 64, 128
                       and 256, for the desktop's menus, panels and software
                       centres, on a transparent ground
  pelorin.svg          the same icon as a drawing, for every other size
  about-background.jpg the About window's landscape, 640 x 480
  about-logo.jpg       the About window's title logo, 407 x 62

One look for all of them: a dusk over olive hills under a violet-to-fuchsia
sky, lime light, and the title in lime with a fuchsia shadow. Everything is
drawn at a multiple of the final size and scaled down, because PIL's shapes
have no anti-aliasing of their own. Random details use a fixed seed, so the
same script always draws the same pictures.

Needs Debian's python3-pil and the URW base 35 fonts (fonts-urw-base35, which
ImageMagick's Ghostscript brings); DejaVu stands in where URW Gothic is
missing. Run from anywhere: scripts/draw-assets.py
"""

import math
import os
import random
import subprocess

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

OLIVE = (128, 128, 0)
LIME = (0, 255, 0)
FUCHSIA = (255, 0, 255)
WHITE = (255, 255, 255)


def font_file(pattern, fallback):
    """The file fontconfig picks for pattern, if it is the family asked for."""
    try:
        out = subprocess.run(["fc-match", "-f", "%{family}|%{file}", pattern],
                             capture_output=True, text=True, check=True).stdout
        family, path = out.split("|", 1)
        if pattern.split(":")[0].lower() in family.lower() and os.path.exists(path):
            return path
    except (OSError, subprocess.CalledProcessError, ValueError):
        pass
    return fallback


TITLE_FONT = font_file("URW Gothic:style=Demi",
                       "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def ramp(stops, t):
    """Colour at t in [0, 1] along (position, colour) stops."""
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 0.0)
    return stops[-1][1]


def vertical_gradient(size, stops):
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        d.line([(0, y), (w, y)], fill=ramp(stops, y / (h - 1)))
    return img


def glow(size, centre, radius, colour, strength, blur):
    """A soft light to add onto a picture."""
    layer = Image.new("RGB", size, (0, 0, 0))
    d = ImageDraw.Draw(layer)
    cx, cy = centre
    d.ellipse([cx - radius, cy - radius, cx + radius, cy + radius],
              fill=tuple(int(c * strength) for c in colour))
    return layer.filter(ImageFilter.GaussianBlur(blur))


def ridge(width, base, features, step):
    """Points of a hill line: a sum of sines, (amplitude, wavelength, phase)."""
    pts = []
    for x in range(0, width + step, step):
        y = base + sum(a * math.sin(2 * math.pi * x / wl + ph) for a, wl, ph in features)
        pts.append((x, y))
    return pts


def jagged(width, base, rough, rng, levels=8):
    """A mountain line by midpoint displacement."""
    pts = [(0.0, base + rng.uniform(-rough, rough)), (float(width), base + rng.uniform(-rough, rough))]
    amp = rough
    for _ in range(levels):
        nxt = []
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            nxt.append((x0, y0))
            nxt.append(((x0 + x1) / 2, (y0 + y1) / 2 + rng.uniform(-amp, amp)))
        nxt.append(pts[-1])
        pts = nxt
        amp *= 0.55
    return pts


def fill_below(img, pts, colour_top, colour_bottom, bottom):
    """Fills the land under a line with a vertical gradient."""
    w, h = img.size
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).polygon(list(pts) + [(w, h), (0, h)], fill=255)
    top = min(y for _, y in pts)
    shade = vertical_gradient(img.size, [(0.0, colour_top), (max(0.01, top / h), colour_top),
                                         (bottom / h, colour_bottom), (1.0, colour_bottom)])
    img.paste(shade, (0, 0), mask)


def rim(img, pts, colour, width, blur):
    """Light along the top of a hill, from the low sun."""
    layer = Image.new("RGB", img.size, (0, 0, 0))
    ImageDraw.Draw(layer).line(pts, fill=colour, width=width)
    return ImageChops.add(img, layer.filter(ImageFilter.GaussianBlur(blur)))


def conifer(d, x, ground, height, colour):
    """A fir tree silhouette standing on ground at x."""
    w = height * 0.42
    tiers = 4
    for i in range(tiers):
        top = ground - height + i * height * 0.2
        bot = ground - height * 0.12 + (i - tiers + 1) * height * 0.12
        half = w * (0.45 + 0.55 * (i + 1) / tiers) / 2
        d.polygon([(x, top), (x - half, bot), (x + half, bot)], fill=colour)
    d.rectangle([x - w * 0.05, ground - height * 0.15, x + w * 0.05, ground + 2], fill=colour)


def height_at(pts, x):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x <= x1:
            return y0 + (y1 - y0) * ((x - x0) / (x1 - x0) if x1 > x0 else 0)
    return pts[-1][1]


def draw_background():
    s = 3
    W, H = 640 * s, 480 * s
    rng = random.Random(1203)
    horizon = 318 * s

    sky = vertical_gradient((W, H), [
        (0.00, (14, 4, 34)),
        (0.30, (52, 12, 78)),
        (0.52, (142, 24, 138)),
        (0.64, (226, 70, 170)),
        (0.68, (250, 170, 150)),
        (1.00, (250, 200, 150)),
    ])
    img = sky

    # Stars fade out towards the glow of the horizon.
    d = ImageDraw.Draw(img)
    for _ in range(260):
        x, y = rng.uniform(0, W), rng.uniform(0, H * 0.45) ** 1.0
        fade = 1.0 - y / (H * 0.45)
        r = rng.choice([1, 1, 1, 2, 2, 3]) * s * 0.5
        c = mix((70, 30, 90), rng.choice([WHITE, (200, 255, 200), (255, 200, 255)]), fade * rng.uniform(0.5, 1))
        d.ellipse([x - r, y - r, x + r, y + r], fill=c)
    for _ in range(7):  # a few bright ones with a cross of light
        x, y = rng.uniform(0, W), rng.uniform(0, H * 0.3)
        c = rng.choice([(220, 255, 220), (255, 220, 255)])
        d.line([(x - 6 * s, y), (x + 6 * s, y)], fill=c, width=s)
        d.line([(x, y - 6 * s), (x, y + 6 * s)], fill=c, width=s)
        d.ellipse([x - 1.5 * s, y - 1.5 * s, x + 1.5 * s, y + 1.5 * s], fill=WHITE)

    # The low sun: lime-yellow fading to pink, cut by bands like a retro screen.
    sun_c, sun_r = (176 * s, 246 * s), 60 * s
    img = ImageChops.add(img, glow((W, H), sun_c, sun_r * 2.2, (120, 60, 90), 0.9, 40 * s))
    img = ImageChops.add(img, glow((W, H), sun_c, sun_r * 1.2, (90, 120, 40), 1.0, 18 * s))
    sun = vertical_gradient((W, H), [(0.0, (240, 255, 150)), ((sun_c[1] - sun_r) / H, (240, 255, 150)),
                                     ((sun_c[1] + sun_r) / H, (255, 110, 200)), (1.0, (255, 110, 200))])
    mask = Image.new("L", (W, H), 0)
    md = ImageDraw.Draw(mask)
    md.ellipse([sun_c[0] - sun_r, sun_c[1] - sun_r, sun_c[0] + sun_r, sun_c[1] + sun_r], fill=255)
    y, gap = sun_c[1] - sun_r * 0.45, 1.5 * s
    while y < sun_c[1] + sun_r:
        md.rectangle([0, y, W, y + gap], fill=0)
        y += gap + 8 * s
        gap += 1.2 * s
    img.paste(sun, (0, 0), mask)

    # Far mountains in violet haze, then the lake at their feet.
    far = jagged(W, horizon - 44 * s, 46 * s, rng)
    fill_below(img, far, (104, 44, 112), (150, 60, 130), horizon)
    img = rim(img, far, (90, 30, 60), 2 * s, 2 * s)
    nearer = jagged(W, horizon - 14 * s, 26 * s, rng)
    fill_below(img, nearer, (74, 40, 84), (96, 50, 96), horizon)

    # The lake mirrors the sky's glow and the sun in broken lines.
    lake_top, lake_bottom = horizon, horizon + 40 * s
    lake = vertical_gradient((W, lake_bottom - lake_top), [(0.0, (232, 110, 180)), (1.0, (90, 30, 100))])
    img.paste(lake, (0, lake_top))
    d = ImageDraw.Draw(img)
    for i in range(14):
        yy = lake_top + 3 * s + i * 2.7 * s
        half = (sun_r * 0.9) * (1 - i / 16) * rng.uniform(0.7, 1.0)
        off = rng.uniform(-6, 6) * s
        d.line([(sun_c[0] - half + off, yy), (sun_c[0] + half + off, yy)],
               fill=mix((250, 255, 170), (255, 150, 210), i / 14), width=s)
    for _ in range(40):
        xx, yy = rng.uniform(0, W), rng.uniform(lake_top + 2 * s, lake_bottom)
        ln = rng.uniform(8, 30) * s
        d.line([(xx, yy), (xx + ln, yy)], fill=(250, 170, 210), width=max(1, s // 2))

    # Olive hills, the nearer the darker, each lit along its crest.
    mid = ridge(W, horizon + 34 * s, [(12 * s, 420 * s, 0.8), (6 * s, 170 * s, 2.1), (3 * s, 70 * s, 0.3)], s)
    fill_below(img, mid, (124, 124, 8), (80, 84, 6), horizon + 90 * s)
    img = rim(img, mid, (80, 130, 30), 2 * s, 1.5 * s)
    near = ridge(W, horizon + 72 * s, [(22 * s, 520 * s, 2.6), (9 * s, 190 * s, 0.9), (4 * s, 60 * s, 1.7)], s)
    fill_below(img, near, (66, 70, 4), (30, 34, 3), H)
    img = rim(img, near, (50, 110, 14), 2 * s, 1.5 * s)
    front = ridge(W, horizon + 118 * s, [(16 * s, 360 * s, 4.0), (7 * s, 140 * s, 1.2)], s)
    fill_below(img, front, (32, 36, 3), (14, 16, 2), H)
    img = rim(img, front, (30, 80, 8), 2 * s, 1.5 * s)

    # Firs on the hills; fewer where the About window's address lies.
    d = ImageDraw.Draw(img)
    for x in [20, 44, 62, 560, 584, 602, 628]:
        xx = x * s
        conifer(d, xx, height_at(mid, xx) + 4 * s, rng.uniform(24, 40) * s, (66, 70, 6))
    for x in [8, 30, 96, 118, 520, 548, 596, 624]:
        xx = x * s
        conifer(d, xx, height_at(near, xx) + 6 * s, rng.uniform(42, 70) * s, (30, 34, 4))
    for x in [14, 612, 636]:
        xx = x * s
        conifer(d, xx, height_at(front, xx) + 10 * s, rng.uniform(80, 110) * s, (12, 14, 2))

    # Fireflies in lime over the dark fields.
    fl = Image.new("RGB", (W, H), (0, 0, 0))
    fd = ImageDraw.Draw(fl)
    for _ in range(34):
        x, y = rng.uniform(0, W), rng.uniform(horizon + 50 * s, H - 6 * s)
        if 210 * s < x < 630 * s and 360 * s < y < 440 * s:
            continue  # keep the About window's address easy to read
        r = rng.uniform(1.2, 2.4) * s
        fd.ellipse([x - r, y - r, x + r, y + r], fill=(170, 255, 110))
    img = ImageChops.add(img, fl.filter(ImageFilter.GaussianBlur(3 * s)))
    img = ImageChops.add(img, fl.filter(ImageFilter.GaussianBlur(0.6 * s)))

    img = img.resize((640, 480), Image.LANCZOS)
    img.save(os.path.join(ASSETS, "about-background.jpg"), quality=92, subsampling=0)


def title_layer(size, text, font, origin, fill, skew):
    """A mask of the slanted title."""
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).text(origin, text, font=font, fill=255)
    # Slant to the right around the baseline.
    base = origin[1] + font.getbbox(text)[3]
    return mask.transform(size, Image.AFFINE, (1, skew, -skew * base, 0, 1, 0), Image.BICUBIC)


def draw_logo():
    s = 4
    W, H = 407 * s, 62 * s
    img = Image.new("RGB", (W, H))
    d = ImageDraw.Draw(img)
    for x in range(W):  # a night-violet plaque, warmer on the right
        t = x / (W - 1)
        d.line([(x, 0), (x, H)], fill=mix((26, 6, 48), (74, 14, 80), t))
    shade = vertical_gradient((W, H), [(0.0, (255, 255, 255)), (0.5, (200, 200, 200)), (1.0, (150, 150, 150))])
    img = ImageChops.multiply(img, shade)
    # A sunset band along the bottom edge.
    band = vertical_gradient((W, 10 * s), [(0.0, (60, 14, 70)), (1.0, (170, 30, 140))])
    img.paste(band, (0, H - 10 * s))

    # Tiny stars behind the title.
    rng = random.Random(407)
    d = ImageDraw.Draw(img)
    for _ in range(60):
        x, y = rng.uniform(0, W), rng.uniform(0, H - 12 * s)
        r = rng.choice([1, 1, 2]) * s * 0.6
        d.ellipse([x - r, y - r, x + r, y + r], fill=mix((60, 20, 80), WHITE, rng.uniform(0.3, 0.9)))

    font = ImageFont.truetype(TITLE_FONT, 54 * s)
    text = "Pelorin"
    bbox = font.getbbox(text)
    tw = bbox[2] - bbox[0]
    origin = ((W - tw) / 2 - bbox[0] - 12 * s, (H - (bbox[3] - bbox[1])) / 2 - bbox[1] - 3 * s)
    skew = 0.18
    mask = title_layer((W, H), text, font, origin, 255, skew)

    outline = mask.filter(ImageFilter.MaxFilter(2 * (2 * s) + 1))
    shadow = ImageChops.offset(outline, 3 * s, 3 * s)
    halo = outline.filter(ImageFilter.GaussianBlur(6 * s))

    img = ImageChops.add(img, Image.merge("RGB", [halo.point(lambda v: v * 0.25),
                                                  halo.point(lambda v: v * 0.6),
                                                  halo.point(lambda v: v * 0.2)]))
    img.paste(FUCHSIA, (0, 0), shadow)
    img.paste((16, 30, 0), (0, 0), outline)
    letters = vertical_gradient((W, H), [(0.0, (230, 255, 190)), (0.32, LIME), (0.75, (40, 200, 0)),
                                         (1.0, (140, 160, 0))])
    img.paste(letters, (0, 0), mask)
    # A glint across the upper half of the letters.
    glint = Image.new("L", (W, H), 0)
    ImageDraw.Draw(glint).rectangle([0, 0, W, int(origin[1] + bbox[1] + (bbox[3] - bbox[1]) * 0.28)], fill=90)
    img.paste(WHITE, (0, 0), ImageChops.multiply(glint, mask))

    # Sparkles at the title's corners.
    d = ImageDraw.Draw(img)
    for (cx, cy, r, c) in [(origin[0] + tw + 34 * s, 14 * s, 7 * s, (230, 255, 230)),
                           (origin[0] + tw + 48 * s, 34 * s, 4 * s, (255, 170, 255)),
                           (origin[0] - 8 * s, 46 * s, 5 * s, (230, 255, 230))]:
        d.polygon([(cx, cy - r), (cx + r * 0.22, cy - r * 0.22), (cx + r, cy), (cx + r * 0.22, cy + r * 0.22),
                   (cx, cy + r), (cx - r * 0.22, cy + r * 0.22), (cx - r, cy), (cx - r * 0.22, cy - r * 0.22)],
                  fill=c)

    # Frame: lime outside, fuchsia inside.
    d.rectangle([0, 0, W - 1, H - 1], outline=LIME, width=2 * s)
    d.rectangle([3 * s, 3 * s, W - 1 - 3 * s, H - 1 - 3 * s], outline=(200, 0, 200), width=s)

    img = img.resize((407, 62), Image.LANCZOS)
    img.save(os.path.join(ASSETS, "about-logo.jpg"), quality=94, subsampling=0)


# The icon on a square of ICON_UNITS units, the same for every PNG and the
# SVG: a magnifier over the title's P, on nothing, so that menus, panels and
# docks show their own ground around it. Its P is drawn as shapes (a stem and
# a bowl), not set in a font, so the SVG needs no font to look the same.
ICON_UNITS = 256
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
GLASS = (40, 10, 64)


def icon_shapes():
    """The icon's shapes, back to front, in units: each (kind, geometry,
    colour), kind one of line (x0, y0, x1, y1, width), disc (cx, cy, r),
    arc (cx, cy, r, from, to, width; degrees clockwise from three o'clock,
    the band inside r) and P (left, top, height, stroke)."""
    u = ICON_UNITS
    cx, cy, r = u * 0.42, u * 0.42, u * 0.29
    ring = u * 0.085
    hx, hy = cx + r * 0.72, cy + r * 0.72
    height, stroke = r * 1.36, r * 0.3
    left, top = cx - p_width(height) / 2, cy - height / 2
    return [
        ("line", (hx, hy, u * 0.9, u * 0.9, u * 0.2), (70, 0, 70)),
        ("line", (hx, hy, u * 0.88, u * 0.88, u * 0.14), FUCHSIA),
        ("disc", (cx, cy, r + ring), (24, 40, 0)),
        ("disc", (cx, cy, r + ring * 0.7), LIME),
        ("disc", (cx, cy, r), GLASS),
        ("arc", (cx, cy, r * 0.78, 200, 250, u * 0.03), (150, 110, 190)),
        ("P", (left + u * 0.02, top + u * 0.02, height, stroke), FUCHSIA),
        ("P", (left, top, height, stroke), (200, 255, 120)),
    ]


def p_width(height):
    return height * 0.7


def p_contours(left, top, height, stroke):
    """The P's outline and its bowl's hole, each a list of segments: ("M",
    x, y), ("L", x, y) or ("A", radius, x, y), an arc turning clockwise."""
    bowl = height * 0.6
    radius = bowl / 2
    right = left + p_width(height) - radius  # where the bowl's round part starts
    outline = [("M", left, top), ("L", right, top), ("A", radius, right, top + bowl),
               ("L", left + stroke, top + bowl), ("L", left + stroke, top + height),
               ("L", left, top + height)]
    hole = [("M", left + stroke, top + stroke), ("L", right, top + stroke),
            ("A", radius - stroke, right, top + bowl - stroke), ("L", left + stroke, top + bowl - stroke)]
    return outline, hole


def contour_points(contour, scale):
    """A contour as a polygon, its arcs (half circles here) in small steps."""
    points = []
    for segment in contour:
        if segment[0] == "A":
            radius, x, y = (v * scale for v in segment[1:])
            x0, y0 = points[-1]
            mx, my = (x0 + x) / 2, (y0 + y) / 2
            start = math.atan2(y0 - my, x0 - mx)
            for i in range(1, 65):
                a = start + math.pi * i / 64
                points.append((mx + radius * math.cos(a), my + radius * math.sin(a)))
        else:
            points.append((segment[1] * scale, segment[2] * scale))
    return points


def draw_icon(size, name):
    s = 16 if size <= 32 else 4
    scale = size * s / ICON_UNITS
    img = Image.new("RGBA", (size * s, size * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for kind, g, colour in icon_shapes():
        g = [v * scale for v in g]
        if kind == "line":
            d.line([(g[0], g[1]), (g[2], g[3])], fill=colour, width=int(g[4]))
        elif kind == "disc":
            d.ellipse([g[0] - g[2], g[1] - g[2], g[0] + g[2], g[1] + g[2]], fill=colour)
        elif kind == "arc":
            cx, cy, r = g[:3]
            d.arc([cx - r, cy - r, cx + r, cy + r], g[3] / scale, g[4] / scale, fill=colour,
                  width=max(1, int(g[5])))
        else:  # the P: its outline filled, then its bowl's hole cut out again
            mask = Image.new("L", img.size, 0)
            md = ImageDraw.Draw(mask)
            outline, hole = p_contours(*[v / scale for v in g])
            md.polygon(contour_points(outline, scale), fill=255)
            md.polygon(contour_points(hole, scale), fill=0)
            img.paste(colour + (255,), (0, 0), mask)
    img.resize((size, size), Image.LANCZOS).save(os.path.join(ASSETS, name))


def svg_colour(colour):
    return "#%02x%02x%02x" % colour


def svg_number(value):
    return ("%.2f" % value).rstrip("0").rstrip(".")


def svg_path(contour):
    out = []
    for segment in contour:
        if segment[0] == "A":
            radius, x, y = (svg_number(v) for v in segment[1:])
            out.append("A%s %s 0 0 1 %s %s" % (radius, radius, x, y))
        else:
            out.append("%s%s %s" % (segment[0], svg_number(segment[1]), svg_number(segment[2])))
    return " ".join(out) + " Z"


def draw_icon_svg(name):
    """The same shapes as an SVG of ICON_UNITS units: for any size the PNGs
    do not cover."""
    n = svg_number
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % ((ICON_UNITS,) * 4),
             "  <title>Pelorin</title>"]
    for kind, g, colour in icon_shapes():
        c = svg_colour(colour)
        if kind == "line":
            lines.append('  <line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s"/>'
                         % (n(g[0]), n(g[1]), n(g[2]), n(g[3]), c, n(g[4])))
        elif kind == "disc":
            lines.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (n(g[0]), n(g[1]), n(g[2]), c))
        elif kind == "arc":
            cx, cy, r, a0, a1, width = g
            r -= width / 2  # the band lies inside r, as PIL draws it
            x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
            x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
            lines.append('  <path d="M%s %s A%s %s 0 0 1 %s %s" fill="none" stroke="%s" stroke-width="%s"/>'
                         % (n(x0), n(y0), n(r), n(r), n(x1), n(y1), c, n(width)))
        else:
            outline, hole = p_contours(*g)
            lines.append('  <path d="%s %s" fill="%s" fill-rule="evenodd"/>'
                         % (svg_path(outline), svg_path(hole), c))
    lines.append("</svg>")
    with open(os.path.join(ASSETS, name), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    draw_background()
    draw_logo()
    for icon_size in ICON_SIZES:
        draw_icon(icon_size, "pelorin.png" if icon_size == 32 else "pelorin-%d.png" % icon_size)
    draw_icon_svg("pelorin.svg")
