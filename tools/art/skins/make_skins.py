#!/usr/bin/python3
"""Paints the two magazine skins (Grunge and Carbon) and the desktop icon.

    make_skins.py [--root DIR]      writes the committed files under DIR (default: the repository)
    make_skins.py --preview DIR     writes previews: skins with the button rectangles outlined,
                                    and with the program's overlays simulated

Output under the root: content/data/art/{grunge,carbon}.{pal,img}, content/data/icon/iconN.png at
48, 64, 128, 256 and 512 px, content/data/icon/window64.rgba (the window's icon, embedded in the
program), docs/grunge.png, docs/carbon.png. Same input, same bytes."""

import argparse
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import skinlib as L  # noqa: E402
from skinlib import H, W, XX, YY  # noqa: E402

# Button rectangles (x, y, w, h); a box drawn on one covers x..x+w, y..y+h inclusive.
LABELS = ["QUIT", "CHARTS", "ARTICLES", "RULES", "HELP", "MUTE",
          "MUSIC 1", "MUSIC 2", "MUSIC 3", "MUSIC 4"]
GRUNGE_BUTTONS = [(35, 40, 88, 19), (35, 65, 88, 19), (35, 90, 88, 19), (672, 65, 88, 19),
                  (672, 90, 88, 19), (672, 40, 88, 19), (9, 132, 57, 19), (73, 132, 57, 19),
                  (665, 132, 57, 19), (729, 132, 57, 19)]
CARBON_BUTTONS = [(25, 49, 76, 19), (25, 73, 76, 19), (25, 97, 76, 19), (698, 73, 76, 19),
                  (698, 97, 76, 19), (698, 49, 76, 19), (18, 137, 43, 8), (79, 137, 44, 8),
                  (669, 137, 44, 8), (733, 137, 43, 8)]

TEXT_AREA = (20, 192, 769, 570)  # inclusive; the page paints black glyph cells here
NAME = "THE VARNHOLTQUILLMERE"

# A 5-row face for the 8-pixel music buttons of the Carbon skin.
TINY = {
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "U": ["#.#", "#.#", "#.#", "#.#", "###"],
    "S": [".##", "#..", ".#.", "..#", "##."],
    "I": ["#", "#", "#", "#", "#"],
    "C": [".##", "#..", "#..", "#..", ".##"],
    "1": [".#", "##", ".#", ".#", ".#"],
    "2": ["##.", "..#", ".#.", "#..", "###"],
    "3": ["##.", "..#", ".#.", "..#", "##."],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    " ": ["..", "..", "..", "..", ".."],
}


def smoothstep(a, b, x):
    t = np.clip((x - a) / (b - a), 0, 1)
    return t * t * (3 - 2 * t)


def lerp(c0, c1, t):
    c0, c1 = np.asarray(c0, dtype=np.float64), np.asarray(c1, dtype=np.float64)
    return c0 + (c1 - c0) * np.asarray(t)[..., None]


def scratches(rng, count, length, bend, region=None):
    """Accumulated coverage of thin random polylines."""
    acc = np.zeros((H, W))
    for _ in range(count):
        x, y = rng.random() * W, rng.random() * H
        if region is not None and not region[int(y), int(x)]:
            continue
        ang = rng.random() * math.pi
        if rng.random() < 0.55:  # most wear runs roughly along the plates
            ang = (rng.random() - 0.5) * 0.5
        segs = 2 + int(rng.random() * 4)
        seg_len = length * (0.3 + rng.random()) / segs
        pts = [(x, y)]
        for _ in range(segs):
            ang += (rng.random() - 0.5) * bend
            x, y = x + math.cos(ang) * seg_len, y + math.sin(ang) * seg_len
            pts.append((x, y))
        L.polyline_splat(acc, pts, 0.35 + rng.random() * 0.65)
    return np.clip(acc, 0, 1)


def _window(img, mask, x, y, margin=2):
    """The slice of img around a mask placed at (x, y), and the mask padded to match."""
    h, w = mask.shape
    y0, x0 = max(0, y - margin), max(0, x - margin)
    y1, x1 = min(H, y + h + margin), min(W, x + w + margin)
    m = np.zeros((y1 - y0, x1 - x0))
    m[y - y0:y - y0 + h, x - x0:x - x0 + w] = mask
    return (slice(y0, y1), slice(x0, x1)), m, y0


def engrave(img, mask, x, y, dark, light, depth=0.85):
    """Letters cut into the surface: dark inside, a lit lower-right wall."""
    win, m, _ = _window(img, mask, x, y)
    sub = img[win]
    rim = np.clip(L.shift(m, 1, 1, 0) - m, 0, 1)
    sub = L.over(sub, dark, m * depth)
    img[win] = L.over(sub, light, rim * 0.55)
    return img


def emboss_label(img, mask, x, y, face_top, face_bottom, shadow):
    """Light letters with a one-pixel dark edge below and to the right."""
    win, m, y0 = _window(img, mask, x, y)
    sub = img[win]
    sh = np.clip(L.shift(m, 1, 1, 0) - m * 0.3, 0, 1)
    sub = L.over(sub, shadow, sh * 0.9)
    h = mask.shape[0]
    rows = np.arange(sub.shape[0])[:, None] + y0
    t = np.clip((rows - y) / max(1, h - 1), 0, 1) * np.ones(m.shape)
    col = lerp(face_top, face_bottom, t)
    a = m[..., None]
    img[win] = sub * (1 - a) + col * a
    return img


def rivet(height, cx, cy, r):
    d = np.hypot(XX - cx, YY - cy)
    dome = np.sqrt(np.clip(1 - (d / r) ** 2, 0, 1)) * r * 0.7
    return np.maximum(height, np.where(d < r, height + dome, height))


# --- Grunge ---------------------------------------------------------------------------------

def paint_grunge(rng):
    hgt = np.zeros((H, W))
    plate_top = L.bevel(-20, 2, 819, 177, 3)
    plate_low = L.bevel(-20, 182, 819, 597, 3)
    hgt += 4 * np.maximum(plate_top, plate_low)

    wells = []  # (rect, depth, bevel)

    def cut(x0, y0, x1, y1, depth, width):
        nonlocal hgt
        b = L.bevel(x0, y0, x1, y1, width)
        hgt = hgt - depth * b
        wells.append((x0, y0, x1, y1))

    cut(136, 31, 659, 157, 4, 3)                      # central panel
    cut(28, 33, 130, 116, 2, 2)                       # left button tray
    cut(665, 33, 767, 116, 2, 2)                      # right button tray
    cut(3, 126, 135, 157, 2, 2)                       # music trays
    cut(660, 126, 792, 157, 2, 2)
    cut(15, 187, 773, 575, 4, 3)                      # text well
    cut(774, 192, 797, 578, 4, 2)                     # scrollbar slot
    for (bx, by, bw, bh) in GRUNGE_BUTTONS:           # buttons stand up out of their trays
        hgt += 3 * L.bevel(bx, by, bx + bw, by + bh, 2)
    # vent slots above the central panel
    vents = np.zeros((H, W), dtype=bool)
    for i in range(16):
        x0 = 283 + i * 15
        hgt -= 2.5 * L.bevel(x0, 10, x0 + 5, 25, 2)
        vents |= L.rect_depth(x0, 10, x0 + 5, 25) >= 1
    rivets = [(10, 10), (789, 10), (10, 168), (789, 168), (8, 191), (8, 588), (148, 14),
              (651, 14), (20, 43), (20, 112), (779, 43), (779, 112), (140, 168), (659, 168),
              (400, 168)]
    for (cx, cy) in rivets:
        hgt = rivet(hgt, cx, cy, 3.2)
    hgt += L.blur(L.grain(rng, H, W), 1, 1) * 0.12

    # Material: warm brown steel, large stains, rust where noise meets edges, brushed grain.
    n_big = L.fbm(rng, H, W, 140, 5)
    n_mid = L.fbm(rng, H, W, 36, 4)
    n_rust = L.fbm(rng, H, W, 70, 6)
    n_spot = L.fbm(rng, H, W, 9, 3)
    brushed = L._box(L.grain(rng, H, W), 20, 1) * 3.2
    albedo = lerp((70, 52, 38), (122, 92, 64), smoothstep(0.2, 0.8, n_big))
    albedo *= (0.86 + 0.28 * n_mid)[..., None]
    albedo *= (1 + 0.07 * brushed)[..., None]
    albedo *= (1 + 0.05 * L.grain(rng, H, W))[..., None]

    edge = np.abs(np.gradient(L.blur(hgt, 2, 2))[0]) + np.abs(np.gradient(L.blur(hgt, 2, 2))[1])
    edge_near = np.clip(L.blur(edge, 5, 2) * 2.2, 0, 1)
    rust_t = smoothstep(0.56, 0.70, n_rust + 0.18 * edge_near + 0.08 * (n_spot - 0.5))
    rust_col = lerp((92, 38, 16), (158, 78, 30), smoothstep(0.3, 0.8, n_spot))
    albedo = albedo * (1 - rust_t[..., None] * 0.85) + rust_col * rust_t[..., None] * 0.85
    pits = smoothstep(0.72, 0.8, n_spot) * rust_t
    albedo *= (1 - 0.45 * pits)[..., None]
    stains = smoothstep(0.55, 0.75, L.fbm(rng, H, W, 50, 4))
    albedo *= (1 - 0.32 * stains)[..., None]

    plates = (plate_top > 0.99) | (plate_low > 0.99)
    # Brass plaques under the text well carry the name and the issue number.
    name_font = L.font("DejaVuSans-Bold.ttf", 12)
    name_mask = L.text_mask(NAME, name_font, spacing=3)
    issue_mask = L.text_mask("ISSUE 40", name_font, spacing=3)
    plaques = [(22, 579, 22 + name_mask.shape[1] + 23, 595),
               (771 - issue_mask.shape[1] - 23, 579, 771, 595)]
    plaque_area = np.zeros((H, W), dtype=bool)
    for (x0, y0, x1, y1) in plaques:
        hgt += 1.5 * L.bevel(x0, y0, x1, y1, 1.5)
        plaque_area |= L.rect_mask(x0, y0, x1, y1)
    sc = scratches(rng, 520, 80, 0.5, plates)
    sc_dark = scratches(rng, 220, 60, 0.9, plates)
    albedo = L.over(albedo, (186, 158, 124), sc * 0.34 * (1 - rust_t * 0.7))
    albedo = L.over(albedo, (34, 22, 14), sc_dark * 0.35)
    albedo[vents] *= 0.25

    brass = lerp((168, 132, 80), (118, 88, 50), np.clip((YY - 579) / 16, 0, 1))
    brass = brass * (1 + 0.06 * brushed)[..., None] * (0.92 + 0.16 * n_mid)[..., None]
    brass = brass * (1 - 0.25 * stains)[..., None]
    albedo[plaque_area] = brass[plaque_area]

    # Button faces: darker bronze, brushed, a little worn.
    for (bx, by, bw, bh) in GRUNGE_BUTTONS:
        m = L.rect_mask(bx, by, bx + bw, by + bh)
        t = np.clip((YY - by) / bh, 0, 1)
        face = lerp((84, 62, 44), (46, 33, 24), t) * (1 + 0.08 * brushed)[..., None]
        face = face * (0.9 + 0.2 * n_mid)[..., None]
        albedo[m] = face[m]

    # The dark fields the program draws in.
    panel = L.rect_depth(136, 31, 659, 157) >= 3
    tray_glow = np.clip(1 - (YY - 34) / 130, 0, 1)
    panel_col = lerp((9, 7, 6), (17, 13, 10), tray_glow) * (1 + 0.08 * L.grain(rng, H, W))[..., None]
    albedo[panel] = panel_col[panel]
    text_well = L.rect_depth(15, 187, 773, 575) >= 3
    albedo[text_well] = albedo[text_well] * 0.2
    slot = L.rect_depth(774, 192, 797, 578) >= 2
    slot_col = lerp((30, 22, 16), (22, 16, 12), np.clip((XX - 776) / 20, 0, 1))
    albedo[slot] = slot_col[slot]

    # Light it, a little brighter towards the top middle.
    vignette = np.clip(1.06 - 0.3 * np.hypot((XX - 400) / 560, (YY - 150) / 520), 0.78, 1.0)
    albedo *= vignette[..., None]
    diffuse, specular = L.shade(hgt)
    sh = L.cast_shadow(hgt, 2, 2, 2)
    lit = albedo * (0.30 + 0.70 * diffuse)[..., None] * np.exp(-0.35 * sh)[..., None]
    lit += specular[..., None] * np.array([250, 210, 160]) * 0.55

    img = lit
    # Track under the thumb, with a faint ridge either side.
    track = L.rect_mask(779, 195, 787, 575)
    img[track] = np.array([12, 9, 7])
    img = L.over(img, (52, 38, 28), (L.rect_mask(778, 195, 778, 575) | L.rect_mask(788, 195, 788, 575)) * 0.9)
    img = L.over(img, (66, 48, 34), L.rect_mask(779, 194, 787, 194) * 0.7)
    img = L.over(img, (66, 48, 34), L.rect_mask(779, 576, 787, 576) * 0.7)

    # Spectrum strip: darkest part of the panel, with a dim base line under the bars.
    strip = np.clip(L.blur(L.rect_mask(152, 127, 642, 151).astype(np.float64), 2, 2), 0, 1)
    img = img * (1 - 0.55 * strip)[..., None]
    ticks = (YY == 149) & (XX >= 158) & (XX <= 636) & ((XX - 158) % 12 != 11)
    img = L.over(img, (56, 34, 18), ticks * 0.85)

    # Labels.
    label_font = L.font("DejaVuSans-Bold.ttf", 11)
    music_font = L.font("DejaVuSansCondensed-Bold.ttf", 10)
    for k, (bx, by, bw, bh) in enumerate(GRUNGE_BUTTONS):
        fnt = label_font if k < 6 else music_font
        m = L.text_mask(LABELS[k], fnt, spacing=1 if k < 6 else 0)
        ox, oy = L.centred_origin(m, bx + 1, by + 1, bx + bw - 1, by + bh - 1)
        img = emboss_label(img, m, ox, oy, (250, 234, 200), (206, 178, 134), (14, 8, 4))

    # Name plate under the text well, and small stamped marks at the top.
    for (x0, y0, x1, y1), mask in zip(plaques, (name_mask, issue_mask)):
        ox, oy = L.centred_origin(mask, x0, y0, x1, y1)
        img = engrave(img, mask, ox, oy, (40, 26, 12), (246, 214, 150), 0.9)
        for rx in (x0 + 6, x1 - 6):
            img = L.over(img, (70, 52, 30), L.disc(rx, (y0 + y1) / 2, 1.6) * 0.9)
            img = L.over(img, (250, 226, 170), L.disc(rx - 0.6, (y0 + y1) / 2 - 0.6, 0.6) * 0.8)
    small = L.font("DejaVuSansCondensed-Bold.ttf", 9)
    for text, x_right, left in (("CONTROL", 130, True), ("AUDIO / INFO", 767, False)):
        m3 = L.text_mask(text, small, spacing=2)
        x = 28 if left else x_right - m3.shape[1]
        img = engrave(img, m3, x, 20, (30, 19, 12), (200, 162, 120), 0.8)

    black = L.rect_mask(*TEXT_AREA)
    img[black] = 0
    return img, black


# --- Carbon ---------------------------------------------------------------------------------

def carbon_weave(rng, xx, yy, tile=7):
    """2 x 2 twill of tows `tile` px wide; brightness runs across each tow, with fine fibres
    along it and a slow sheen across the whole surface."""
    tx, ty = np.floor(xx / tile), np.floor(yy / tile)
    u, v = (xx - tx * tile + 0.5) / tile, (yy - ty * tile + 0.5) / tile
    horizontal = ((tx + ty) % 4) < 2
    across = np.where(horizontal, v, u)
    along = np.where(horizontal, u, v)
    across, along = np.clip(across, 0, 1), np.clip(along, 0, 1)
    profile = np.sin(np.pi * across) ** 0.7            # round tow
    ends = 0.75 + 0.25 * np.sin(np.pi * along) ** 0.5  # tows dip where they pass under
    h, w = xx.shape
    fib = L.grain(rng, h, w)
    fibres_h = L._box(fib, 3, 1)
    fibres_v = L._box(fib, 3, 0)
    fibres = np.where(horizontal, fibres_h, fibres_v)
    base = profile * ends * (1 + 0.25 * fibres)
    # Tows of the two directions catch the light differently.
    return base * np.where(horizontal, 1.0, 0.72), horizontal


def paint_carbon(rng):
    weave, horiz = carbon_weave(rng, XX, YY)
    sheen = L.fbm(rng, H, W, 260, 3)
    diag = np.clip(1 - np.abs((XX - YY * 1.3) - 260) / 520, 0, 1)
    luminance = 8 + weave * (15 + 19 * sheen + 14 * diag)
    albedo = np.stack([luminance * 0.92, luminance * 0.98, luminance * 1.12], axis=-1)

    hgt = weave * 0.35
    metal = np.zeros((H, W))  # where gunmetal lips are

    def lip(x0, y0, x1, y1, width, raise_by):
        nonlocal hgt, metal
        outer = L.bevel(x0, y0, x1, y1, 1.5)
        inner = L.bevel(x0 + width, y0 + width, x1 - width, y1 - width, 1.5)
        ring = np.clip(outer - inner, 0, 1)
        hgt = hgt + raise_by * ring
        metal = np.maximum(metal, ring)

    def well(x0, y0, x1, y1, depth, width):
        nonlocal hgt
        b = L.bevel(x0, y0, x1, y1, width)
        hgt = hgt * (1 - b) - depth * b

    lip(132, 28, 663, 161, 4, 2.5)
    well(136, 32, 659, 157, 3, 2)
    lip(14, 40, 111, 125, 3, 1.6)   # left button bay
    well(17, 43, 108, 122, 1.5, 1.5)
    lip(688, 40, 785, 125, 3, 1.6)  # right button bay
    well(691, 43, 782, 122, 1.5, 1.5)
    lip(8, 131, 131, 152, 3, 1.6)   # music bays
    well(11, 134, 128, 149, 1.5, 1.5)
    lip(662, 131, 785, 152, 3, 1.6)
    well(665, 134, 782, 149, 1.5, 1.5)
    # One frame holds the text window and the scrollbar slot, running off the right edge.
    frame = L.bevel(12, 184, 806, 581, 1.5)
    hgt = hgt + 2.0 * frame
    metal = np.maximum(metal, frame)
    well(15, 187, 772, 576, 3, 2)    # text window
    well(775, 190, 796, 578, 3, 2)   # scrollbar slot
    for (bx, by, bw, bh) in CARBON_BUTTONS:
        b = L.bevel(bx, by, bx + bw, by + bh, 1.5 if bh > 10 else 1)
        hgt = hgt * (1 - b) + (hgt + 2.2) * b
    screws = [(7, 7), (792, 7), (7, 172), (792, 172), (400, 173), (140, 21), (655, 21)]
    for (cx, cy) in screws:
        hgt = rivet(hgt, cx, cy, 3.0)
        metal = np.maximum(metal, L.disc(cx, cy, 3.0))

    # Gunmetal: brushed, slightly blue.
    brushed = L._box(L.grain(rng, H, W), 24, 1) * 3.0
    gm = np.stack([np.full((H, W), 92.0), np.full((H, W), 100.0), np.full((H, W), 114.0)], axis=-1)
    gm *= (1 + 0.10 * brushed)[..., None]
    albedo = albedo * (1 - metal[..., None]) + gm * metal[..., None]

    # Button faces: dark glass over carbon, glossier at the top.
    for (bx, by, bw, bh) in CARBON_BUTTONS:
        m = L.rect_mask(bx, by, bx + bw, by + bh)
        t = np.clip((YY - by) / max(1, bh), 0, 1)
        face = lerp((44, 54, 72), (16, 20, 30), t)
        face += weave[..., None] * 6
        albedo[m] = face[m]

    # Dark fields.
    panel = L.rect_depth(136, 32, 659, 157) >= 2
    vgrad = np.clip((YY - 34) / 122, 0, 1)
    panel_col = lerp((12, 15, 22), (5, 6, 10), vgrad) * (1 + 0.05 * L.grain(rng, H, W))[..., None]
    albedo[panel] = panel_col[panel]
    for (x0, y0, x1, y1) in ((17, 43, 108, 122), (691, 43, 782, 122), (11, 134, 128, 149),
                             (665, 134, 782, 149)):
        bay = L.rect_depth(x0, y0, x1, y1) >= 1
        albedo[bay] *= 0.55
    text_well = L.rect_depth(15, 187, 772, 576) >= 0
    albedo[text_well] *= 0.3
    slot = L.rect_depth(775, 192, 796, 578) >= 2
    albedo[slot] = np.array([14, 17, 24])

    vignette = np.clip(1.08 - 0.34 * np.hypot((XX - 400) / 560, (YY - 150) / 520), 0.75, 1.0)
    albedo *= vignette[..., None]
    diffuse, specular = L.shade(hgt)
    sh = L.cast_shadow(hgt, 2, 2, 2)
    img = albedo * (0.35 + 0.65 * diffuse)[..., None] * np.exp(-0.4 * sh)[..., None]
    img += specular[..., None] * np.array([190, 215, 255]) * (0.25 + 0.6 * metal)[..., None]

    # Blue accents: light lines that glow softly.
    glow_lines = np.zeros((H, W))
    for (x0, y0, x1, y1) in ((180, 164, 615, 164), (18, 128, 107, 128), (692, 128, 781, 128),
                             (140, 26, 655, 26), (40, 582, 250, 582)):
        glow_lines = np.maximum(glow_lines, L.rect_mask(x0, y0, x1, y1).astype(np.float64))
    fade = np.clip(1 - np.abs(XX - 400) / 520, 0.3, 1)
    halo = L.blur(glow_lines, 2, 2) * 1.6
    img = L.over(img, (40, 120, 255), np.clip(halo, 0, 1) * 0.35)
    img = L.over(img, (110, 190, 255), glow_lines * 0.9 * fade)

    # Thumb track.
    track = L.rect_mask(783, 195, 792, 575)
    img[track] = np.array([4, 6, 10])
    img = L.over(img, (30, 70, 130), (L.rect_mask(782, 195, 782, 575) | L.rect_mask(793, 195, 793, 575)) * 0.8)

    # Spectrum strip (the bars stand two rows lower on this skin).
    strip = np.clip(L.blur(L.rect_mask(152, 129, 642, 153).astype(np.float64), 2, 2), 0, 1)
    img = img * (1 - 0.5 * strip)[..., None]
    ticks = (YY == 151) & (XX >= 158) & (XX <= 636) & ((XX - 158) % 12 != 11)
    img = L.over(img, (20, 50, 90), ticks * 0.9)

    # Labels.
    label_font = L.font("DejaVuSansCondensed-Bold.ttf", 11)
    for k, (bx, by, bw, bh) in enumerate(CARBON_BUTTONS):
        if k < 6:
            m = L.text_mask(LABELS[k], label_font, spacing=1)
            ox, oy = L.centred_origin(m, bx + 1, by + 1, bx + bw - 1, by + bh - 1)
            img = emboss_label(img, m, ox, oy, (236, 244, 255), (168, 198, 240), (2, 4, 10))
        else:
            m = L.pixel_text_mask(LABELS[k], TINY)
            ox, oy = L.centred_origin(m, bx + 1, by + 1, bx + bw - 1, by + bh - 1)
            img = emboss_label(img, m, ox, oy, (220, 236, 255), (180, 210, 250), (2, 4, 10))

    # The name, printed in pale blue on the bottom lip area.
    name_font = L.font("DejaVuSansCondensed-Bold.ttf", 11)
    m = L.text_mask(NAME, name_font, spacing=3)
    mp = L.place(img.shape, m, 258, 586 - m.shape[0] // 2)
    img = L.over(img, (40, 120, 255), np.clip(L.blur(mp, 1, 2) * 1.2, 0, 1) * 0.3)
    img = L.over(img, (196, 222, 255), mp)
    m2 = L.text_mask("ISSUE 40", name_font, spacing=3)
    mp2 = L.place(img.shape, m2, 772 - m2.shape[1], 586 - m2.shape[0] // 2)
    img = L.over(img, (110, 170, 240), mp2)
    small = L.font("DejaVuSansCondensed-Bold.ttf", 9)
    for text, x, right in (("NAVIGATION", 17, False), ("AUDIO / INFO", 782, True)):
        m3 = L.text_mask(text, small, spacing=2)
        xx = x - m3.shape[1] if right else x
        img = L.over(img, (120, 170, 230), L.place(img.shape, m3, xx, 31) * 0.85)

    black = L.rect_mask(*TEXT_AREA)
    img[black] = 0
    return img, black


# --- icon -----------------------------------------------------------------------------------

def paint_icon(rng, size):
    s = size
    yy, xx = np.mgrid[0:s, 0:s].astype(np.float64)
    k = s / 256.0
    outer = L.rounded_depth(8 * k, 8 * k, s - 1 - 8 * k, s - 1 - 8 * k, 44 * k, xx, yy)
    inner = L.rounded_depth(36 * k, 36 * k, s - 1 - 36 * k, s - 1 - 36 * k, 22 * k, xx, yy)
    alpha = np.clip(outer + 0.5, 0, 1)
    # rusted steel frame
    n_big = L.fbm(rng, s, s, 60 * k, 4)
    n_rust = L.fbm(rng, s, s, 30 * k, 5)
    metal = lerp((86, 64, 46), (134, 100, 70), n_big)
    rust = smoothstep(0.55, 0.7, n_rust)
    metal = metal * (1 - rust[..., None] * 0.8) + np.array([150, 70, 26]) * rust[..., None] * 0.8
    hgt = np.clip(outer / (6 * k), 0, 1) * 6 * k - np.clip(inner / (5 * k) + 1, 0, 1) * 8 * k
    gy, gx = np.gradient(hgt)
    nrm = np.sqrt(gx * gx + gy * gy + 1)
    lam = np.clip((gx * 0.57 + gy * 0.57 + 0.8) / nrm, 0, None) / 0.8
    img = metal * (0.3 + 0.7 * lam)[..., None]
    # carbon screen inside
    weave, _ = carbon_weave(rng, xx / k * 0.9, yy / k * 0.9, tile=8)
    lum = 8 + weave * 26
    carbon = np.stack([lum * 0.9, lum * 0.98, lum * 1.15], axis=-1)
    inside = np.clip(inner + 0.5, 0, 1)
    vign = np.clip(1 - np.hypot(xx - s / 2, yy - s * 0.4) / (s * 0.7), 0.4, 1)
    img = img * (1 - inside[..., None]) + carbon * vign[..., None] * inside[..., None]
    # spectrum bars in the orange ramp
    ramp = [(0xEE, 0xBB, 0x33), (0xDD, 0xAA, 0x33), (0xCC, 0x99, 0x33), (0xBB, 0x88, 0x33),
            (0xAA, 0x77, 0x33), (0x99, 0x66, 0x22), (0x88, 0x55, 0x22), (0x77, 0x44, 0x22)]
    heights = [0.35, 0.6, 0.9, 0.7, 1.0, 0.55, 0.8, 0.4, 0.65]
    nb = len(heights)
    x_left, x_right = 52 * k, s - 52 * k
    pitch = (x_right - x_left) / nb
    base_y, top_y = s - 54 * k, s - 120 * k
    for i, hh in enumerate(heights):
        bx0 = x_left + i * pitch + pitch * 0.12
        bx1 = x_left + (i + 1) * pitch - pitch * 0.12
        by0 = base_y - (base_y - top_y) * hh
        m = np.clip(np.minimum(xx - bx0, bx1 - xx) + 0.5, 0, 1) * np.clip(np.minimum(yy - by0, base_y - yy) + 0.5, 0, 1)
        t = np.clip((yy - top_y) / (base_y - top_y), 0, 1) * (len(ramp) - 1)
        lo = np.floor(t).astype(int)
        hi = np.minimum(lo + 1, len(ramp) - 1)
        rc = np.array(ramp, dtype=np.float64)
        col = rc[lo] + (rc[hi] - rc[lo]) * (t - lo)[..., None]
        img = L.over(img, col, m * inside)
    # the monogram
    fnt = L.font("DejaVuSans-Bold.ttf", int(round(150 * k)))
    m = L.text_mask("V", fnt)
    canvas = np.zeros((s, s))
    ox = int(round((s - m.shape[1]) / 2))
    oy = int(round(44 * k))
    canvas[oy:oy + m.shape[0], ox:ox + m.shape[1]] = m
    shadow = L.blur(L.shift(canvas, max(1, int(4 * k)), max(1, int(5 * k)), 0), max(1, int(3 * k)), 2)
    img = L.over(img, (0, 0, 0), np.clip(shadow * 1.3, 0, 1) * 0.8)
    t = np.clip((yy - oy) / max(1, m.shape[0]), 0, 1)
    vcol = lerp((255, 226, 150), (214, 110, 30), t)
    edge = np.clip(canvas - L.shift(canvas, max(1, int(2 * k)), max(1, int(2 * k)), 0), 0, 1)
    img = L.over(img, vcol, canvas)
    img = L.over(img, (255, 246, 214), edge * 0.6)
    rgba = np.concatenate([L.to_u8(img), L.to_u8(alpha * 255)[..., None]], axis=-1)
    return rgba


def icon_png(rng, size):
    big = paint_icon(rng, size * 4 if size < 128 else size)
    if size < 128:
        # Premultiply before the reduction so the transparent corners do not bleed dark.
        rgba = big.astype(np.float64)
        a = rgba[..., 3:4] / 255.0
        pre = np.concatenate([rgba[..., :3] * a, rgba[..., 3:4]], axis=-1)
        pre = pre.reshape(size, 4, size, 4, 4).mean(axis=(1, 3))
        alpha = pre[..., 3:4]
        rgb = np.where(alpha > 0, pre[..., :3] / np.maximum(alpha / 255.0, 1e-6), 0)
        return np.concatenate([L.to_u8(rgb), L.to_u8(alpha)], axis=-1)
    return big


# --- preview --------------------------------------------------------------------------------

def blend_box(img, x, y, w, h, alpha, colour):
    sub = img[y:y + h + 1, x:x + w + 1].astype(np.int64)
    c = np.array(colour, dtype=np.int64)
    img[y:y + h + 1, x:x + w + 1] = ((c * alpha + sub * (256 - alpha)) >> 8).astype(np.uint8)


def rainbow_rule(img, y, x, width, clock):
    for i in range(width + 1):
        t = clock + i
        mid = [round(124 * math.sin(0.01 * t) + 125), round(124 * math.sin(0.012 * t + 0.96) + 125),
               round(124 * math.sin(0.013 * t + 2.47) + 125)]
        edge = [round(64 * math.sin(0.01 * t) + 65), round(64 * math.sin(0.012 * t + 0.96) + 65),
                round(64 * math.sin(0.013 * t + 2.47) + 65)]
        img[y, x + i] = mid
        img[y - 1, x + i] = edge
        img[y + 1, x + i] = edge


def sim_text(img, text, x, y, colour, clip=None):
    """Stand-in for the program's 9 x 12 text font, only to judge contrast in a preview."""
    fnt = L.font("DejaVuSansMono.ttf", 11)
    pil = Image.new("L", (9 * len(text) + 4, 14), 0)
    d = ImageDraw.Draw(pil)
    for i, ch in enumerate(text):
        d.text((9 * i, 0), ch, fill=255, font=fnt)
    m = np.asarray(pil, dtype=np.float64)[:12, :9 * len(text)] / 255.0
    x0, x1, y0, y1 = (0, 799, 0, 599) if clip is None else clip
    for gy in range(m.shape[0]):
        for gx in range(m.shape[1]):
            px, py = x + gx, y + gy
            if m[gy, gx] > 0.05 and x0 <= px <= x1 and y0 <= py <= y1:
                img[py, px] = (np.array(colour) * m[gy, gx]).astype(np.uint8)


def simulate_overlays(rgb, skin):
    img = rgb.copy()
    buttons = GRUNGE_BUTTONS if skin == 1 else CARBON_BUTTONS
    active = {2, 6}  # Articles, Music 1
    for k, (x, y, w, h) in enumerate(buttons):
        if k in active:
            if skin == 1:
                blend_box(img, x, y, w, h, 125, (125, 70, 20))
            else:
                blend_box(img, x, y, w, h, 95, (100, 150, 250))
        elif k == 1:  # hovered
            blend_box(img, x, y, w, h, 122, (30, 50, 125) if skin == 1 else (50, 100, 250))
        elif k == 8:  # fading
            blend_box(img, x, y, w, h, 50, (30, 50, 125) if skin == 1 else (50, 100, 250))
    clip = (146, 649, 40, 145)
    sim_text(img, "THE VARNHOLTQUILLMERE ISSUE 40", 269, 42, (0x4C, 0xB2, 0xFC), clip)
    left = ["> This Issues Editorial", "> Credits For The Charts", "> Letters To The Editor",
            "> This Issues Music", "> Interview with you?"]
    right = ["", "> Interview with you?", "", "", "> Charts Menu"]
    for i, s in enumerate(left):
        sim_text(img, s, 148, 60 + 12 * i, (0xA8, 0xA9, 0xA8), clip)
        blend_box(img, 148, 61 + 12 * i, 245, 10, 125 if i == 2 else 60,
                  (100, 100, 132) if i == 2 else (100, 100, 100))
    blend_box(img, 148, 60, 245, 10, 90, (200, 100, 100))
    for i, s in enumerate(right):
        if s:
            sim_text(img, s, 402, 60 + 12 * i if i < 4 else 108, (0xFC, 0xFE, 0xFC), clip)
        blend_box(img, 402, 61 + 12 * i, 245, 10, 60, (100, 100, 100))
    rainbow_rule(img, 57, 144, 507, 1000)
    rainbow_rule(img, 122, 144, 507, 1000)
    ramp_g = [0] * 4 + [0xEEBB33, 0xDDAA33, 0xCC9933, 0xBB8833, 0xAA7733, 0x996622, 0x885522, 0x774422,
                        0x663322, 0x552211, 0x441111, 0x331111, 0x221111]
    ramp_c = [0] * 4 + [0x33BBEE, 0x33AADD, 0x3399CC, 0x3388BB, 0x3377AA, 0x226699, 0x225588, 0x224477,
                        0x223366, 0x221155, 0x111144, 0x111133, 0x111122]
    ramp = ramp_g if skin == 1 else ramp_c
    shift_rows = 0 if skin == 1 else 2
    for i in range(40):
        top = 133 + int(14 * abs(math.sin(i * 0.7) * math.cos(i * 0.23)))
        for y in range(top, 148):
            c = ramp[y - 131]
            img[y + shift_rows, 158 + 12 * i:169 + 12 * i] = [(c >> 16) & 255, (c >> 8) & 255, c & 255]
    ticker = "    F1 To select 'Grunge' skin    F2 To select 'Carbon' skin"
    sim_text(img, ticker, 146 - 4, 123 if skin == 1 else 124, (0xA8, 0xA9, 0xA8), clip)
    page = ["", "  This Issues Editorial", "  =====================", "",
            "  Forty issues. When the first one went out the door we were three people",
            "  with one borrowed machine and a box of floppies; tonight the charts",
            "  count more releases than ever. Thank you for reading along.", "",
            "  Monthly Chart        Group             Points   Trend"]
    colours = [(0xFC, 0xFE, 0xFC), (0xFC, 0xB2, 0x4C), (0xA8, 0x76, 0x32), (0xFC, 0xFE, 0xFC),
               (0xA8, 0xA9, 0xA8), (0xA8, 0xA9, 0xA8), (0xA8, 0xA9, 0xA8), (0, 0, 0), (0x00, 0xFE, 0xFC)]
    for r, (s, c) in enumerate(zip(page, colours)):
        if s:
            sim_text(img, s, 32, 175 + 12 * (r + 2), c)
    bx = 779 if skin == 1 else 783
    bw = 8 if skin == 1 else 9
    blend_box(img, bx, 195 + 120, bw, 19, 80, (100, 150, 250) if skin == 1 else (50, 150, 250))
    # the pointer over the hovered button
    shape = ["11111111100", "12333331000", "14222210000", "14222231000", "14222223100",
             "14222222310", "14142222231", "11014222210", "10001422100", "00000141000",
             "00000010000"]
    cols = {"1": (0x22, 0x11, 0x00), "2": (0xDD, 0xBB, 0x77), "3": (0xFF, 0xEE, 0xAA), "4": (0x99, 0x55, 0x22)}
    px, py = buttons[1][0] + 40, buttons[1][1] + 8
    for r, row in enumerate(shape):
        for c, ch in enumerate(row):
            if ch != "0":
                img[py + r, px + c] = cols[ch]
    return img


def outline(rgb, buttons):
    img = rgb.copy()
    for (x, y, w, h) in buttons:
        img[y, x:x + w + 1] = (0, 255, 0)
        img[y + h, x:x + w + 1] = (0, 255, 0)
        img[y:y + h + 1, x] = (0, 255, 0)
        img[y:y + h + 1, x + w] = (0, 255, 0)
    return img


# --- main -----------------------------------------------------------------------------------

def build():
    """Returns {relative path: bytes} of everything committed."""
    out = {}
    skins = {}
    for name, painter, seed in (("grunge", paint_grunge, 4001), ("carbon", paint_carbon, 4002)):
        rng = np.random.default_rng(seed)
        img, black = painter(rng)
        pal, idx = L.quantise(img, black)
        out[f"content/data/art/{name}.pal"] = pal.tobytes()
        out[f"content/data/art/{name}.img"] = idx.tobytes()
        rgb = pal[idx]
        out[f"docs/{name}.png"] = L.png_bytes(rgb)
        skins[name] = rgb
    for size in (512, 256, 128, 64, 48):
        out[f"content/data/icon/icon{size}.png"] = L.png_bytes(icon_png(np.random.default_rng(4003), size))
    # The window's icon as plain RGBA bytes, row-major, so the program needs no PNG decoder.
    out["content/data/icon/window64.rgba"] = icon_png(np.random.default_rng(4003), 64).astype(np.uint8).tobytes()
    return out, skins


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..", "..")))
    ap.add_argument("--preview", metavar="DIR")
    args = ap.parse_args()
    files, skins = build()
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        for name, buttons, skin in (("grunge", GRUNGE_BUTTONS, 1), ("carbon", CARBON_BUTTONS, 2)):
            with open(os.path.join(args.preview, f"{name}_buttons.png"), "wb") as f:
                f.write(L.png_bytes(outline(skins[name], buttons)))
            with open(os.path.join(args.preview, f"{name}_overlays.png"), "wb") as f:
                f.write(L.png_bytes(simulate_overlays(skins[name], skin)))
        for rel in (f"content/data/icon/icon{size}.png" for size in (512, 256, 128, 64, 48)):
            with open(os.path.join(args.preview, os.path.basename(rel)), "wb") as f:
                f.write(files[rel])
        print(f"previews written to {args.preview}")
        return
    for rel, data in files.items():
        path = os.path.join(args.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    print(f"{len(files)} files written under {args.root}")


if __name__ == "__main__":
    main()
