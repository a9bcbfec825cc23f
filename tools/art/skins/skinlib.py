"""Building blocks for the skin generator: noise, blur, height-map lighting, lettering,
colour quantisation and PNG output. Everything is numpy on float64 RGB in 0..255, with
no matrix products, so a run gives the same bytes every time on the same machine."""

import struct
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFont

W, H = 800, 600
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
YY, XX = np.mgrid[0:H, 0:W].astype(np.float64)


# --- noise -------------------------------------------------------------------------------

def value_noise(rng, h, w, cell):
    """Smooth value noise in 0..1 with features about `cell` pixels apart."""
    gh, gw = int(h / cell) + 3, int(w / cell) + 3
    g = rng.random((gh, gw))
    ys, xs = np.arange(h) / cell, np.arange(w) / cell
    y0, x0 = np.floor(ys).astype(int), np.floor(xs).astype(int)
    fy, fx = ys - y0, xs - x0
    fy = fy * fy * (3 - 2 * fy)
    fx = fx * fx * (3 - 2 * fx)
    a, b = g[y0][:, x0], g[y0][:, x0 + 1]
    c, d = g[y0 + 1][:, x0], g[y0 + 1][:, x0 + 1]
    top = a + (b - a) * fx[None, :]
    bot = c + (d - c) * fx[None, :]
    return top + (bot - top) * fy[:, None]


def fbm(rng, h, w, cell, octaves, gain=0.5):
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        total += amp * value_noise(rng, h, w, max(1.0, cell / 2 ** o))
        norm += amp
        amp *= gain
    return total / norm


def grain(rng, h, w):
    """Per-pixel noise in -1..1."""
    return rng.random((h, w)) * 2 - 1


# --- filters -------------------------------------------------------------------------------

def _box(a, r, axis):
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="edge"), axis=axis)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def blur(a, r, passes=3):
    """Three box passes: close to a Gaussian of radius r."""
    if r <= 0:
        return a
    for _ in range(passes):
        a = _box(_box(a, r, 0), r, 1)
    return a


def shift(a, dx, dy, fill=None):
    """a moved by (dx, dy); the uncovered border repeats the edge (or takes `fill`)."""
    out = np.roll(np.roll(a, dy, axis=0), dx, axis=1)
    if fill is None:
        if dy > 0:
            out[:dy] = out[dy:dy + 1]
        elif dy < 0:
            out[dy:] = out[dy - 1:dy]
        if dx > 0:
            out[:, :dx] = out[:, dx:dx + 1]
        elif dx < 0:
            out[:, dx:] = out[:, dx - 1:dx]
    else:
        if dy > 0:
            out[:dy] = fill
        elif dy < 0:
            out[dy:] = fill
        if dx > 0:
            out[:, :dx] = fill
        elif dx < 0:
            out[:, dx:] = fill
    return out


# --- shapes ---------------------------------------------------------------------------------

def rect_depth(x0, y0, x1, y1, xx=None, yy=None):
    """Distance in pixels from the nearest edge of the inclusive rectangle: 0 on its border
    pixels, growing inwards, negative outside."""
    xx = XX if xx is None else xx
    yy = YY if yy is None else yy
    return np.minimum(np.minimum(xx - x0, x1 - xx), np.minimum(yy - y0, y1 - yy))


def rect_mask(x0, y0, x1, y1, xx=None, yy=None):
    return rect_depth(x0, y0, x1, y1, xx, yy) >= 0


def bevel(x0, y0, x1, y1, width, xx=None, yy=None):
    """0 outside, rising linearly across `width` border pixels to 1 inside (mitred corners)."""
    d = rect_depth(x0, y0, x1, y1, xx, yy)
    return np.clip((d + 1) / width, 0, 1)


def rounded_depth(x0, y0, x1, y1, r, xx, yy):
    """Signed distance inside a rounded rectangle (positive inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx = np.abs(xx - cx) - hx
    qy = np.abs(yy - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return r - (outside + inside)


def disc(cx, cy, r, xx=None, yy=None):
    """Antialiased disc coverage 0..1."""
    xx = XX if xx is None else xx
    yy = YY if yy is None else yy
    return np.clip(r + 0.5 - np.hypot(xx - cx, yy - cy), 0, 1)


def polyline_splat(acc, pts, weight):
    """Adds a thin antialiased polyline into `acc` by bilinear splats every 0.5 px."""
    h, w = acc.shape
    for (xa, ya), (xb, yb) in zip(pts[:-1], pts[1:]):
        n = max(2, int(np.hypot(xb - xa, yb - ya) * 2))
        t = np.linspace(0, 1, n, endpoint=False)
        px, py = xa + (xb - xa) * t, ya + (yb - ya) * t
        ix, iy = np.floor(px).astype(int), np.floor(py).astype(int)
        fx, fy = px - ix, py - iy
        for ox, oy, wt in ((0, 0, (1 - fx) * (1 - fy)), (1, 0, fx * (1 - fy)),
                           (0, 1, (1 - fx) * fy), (1, 1, fx * fy)):
            jx, jy = ix + ox, iy + oy
            ok = (jx >= 0) & (jx < w) & (jy >= 0) & (jy < h)
            np.add.at(acc, (jy[ok], jx[ok]), wt[ok] * weight * 0.5)


# --- lighting -------------------------------------------------------------------------------

LIGHT = np.array([-1.0, -1.0, 1.4])
LIGHT = LIGHT / np.sqrt((LIGHT ** 2).sum())


def shade(height):
    """Lambert term relative to a flat surface (1.0 on flat ground), light from the top left,
    and a specular term for the bevel edges that face the light."""
    gy, gx = np.gradient(height)
    nx, ny, nz = -gx, -gy, np.ones_like(height)
    norm = np.sqrt(nx * nx + ny * ny + nz * nz)
    lam = (nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]) / norm
    diffuse = np.clip(lam, 0, None) / LIGHT[2]
    # Blinn half vector towards a viewer straight above.
    hv = LIGHT + np.array([0, 0, 1.0])
    hv = hv / np.sqrt((hv ** 2).sum())
    specular = np.clip((nx * hv[0] + ny * hv[1] + nz * hv[2]) / norm, 0, 1) ** 40
    flat_specular = hv[2] ** 40
    return diffuse, np.clip(specular - flat_specular, 0, None)


def cast_shadow(height, dx=2, dy=2, r=2):
    """How far each pixel lies below the blurred, shifted height field: raised parts throw a
    soft shadow down and to the right."""
    caster = blur(shift(height, dx, dy), r, 2)
    return np.clip(caster - height, 0, None)


# --- lettering -----------------------------------------------------------------------------

def font(name, size):
    return ImageFont.truetype(FONT_DIR + name, size)


def text_mask(text, fnt, spacing=0):
    """Coverage 0..1 of `text`, cropped to its ink; letters `spacing` px further apart."""
    pad = 8
    widths = [fnt.getlength(ch) for ch in text]
    total = int(sum(widths) + spacing * max(0, len(text) - 1)) + 2 * pad
    asc, desc = fnt.getmetrics()
    img = Image.new("L", (total, asc + desc + 2 * pad), 0)
    d = ImageDraw.Draw(img)
    x = float(pad)
    for ch, wch in zip(text, widths):
        d.text((round(x), pad), ch, fill=255, font=fnt)
        x += wch + spacing
    a = np.asarray(img, dtype=np.float64) / 255.0
    ys, xs = np.nonzero(a > 0.02)
    return a[ys.min():ys.max() + 1, xs.min():xs.max() + 1]


def pixel_text_mask(text, glyphs, spacing=1):
    """Coverage of `text` set in a hand-drawn bitmap font (dict of row strings)."""
    cols = []
    for i, ch in enumerate(text):
        rows = glyphs[ch]
        g = np.array([[1.0 if c == "#" else 0.0 for c in r] for r in rows])
        cols.append(g)
        if i + 1 < len(text):
            cols.append(np.zeros((g.shape[0], spacing)))
    return np.concatenate(cols, axis=1)


def place(canvas_shape, mask, x, y):
    """`mask` pasted into an empty canvas with its top left at (x, y)."""
    out = np.zeros(canvas_shape[:2])
    h, w = mask.shape
    out[y:y + h, x:x + w] = mask
    return out


def centred_origin(mask, x0, y0, x1, y1):
    """Top left that centres `mask` in the inclusive rectangle, by whole pixels."""
    h, w = mask.shape
    return x0 + (x1 - x0 + 1 - w) // 2, y0 + (y1 - y0 + 1 - h) // 2


def over(img, colour, alpha):
    """Composites a flat colour over img with per-pixel alpha 0..1."""
    a = np.clip(alpha, 0, 1)[..., None]
    return img * (1 - a) + np.asarray(colour, dtype=np.float64) * a


# --- quantisation ---------------------------------------------------------------------------

BAYER4 = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]) / 16.0 - 0.47
WEIGHTS = np.array([3.0, 4.0, 2.0])


def _median_cut(samples, n):
    def scored(b):
        if len(b) < 2:
            return (-1.0, 0, b)
        spread = (b.max(axis=0) - b.min(axis=0)) * np.sqrt(WEIGHTS)
        axis = int(np.argmax(spread))
        # The largest spread wins, weighted by how many pixels the box holds.
        return (float(spread[axis] * np.sqrt(len(b))), axis, b)

    boxes = [scored(samples)]
    while len(boxes) < n:
        best = max(range(len(boxes)), key=lambda i: boxes[i][0])
        score, axis, b = boxes[best]
        if score < 0:
            break
        boxes.pop(best)
        order = np.argsort(b[:, axis], kind="stable")
        half = len(b) // 2
        boxes.append(scored(b[order[:half]]))
        boxes.append(scored(b[order[half:]]))
    return np.array([b.mean(axis=0) for _, _, b in boxes])


def _nearest(pixels, centres):
    out = np.empty(len(pixels), dtype=np.int64)
    step = 16384
    px32, c32, w32 = pixels.astype(np.float32), centres.astype(np.float32), WEIGHTS.astype(np.float32)
    for s in range(0, len(pixels), step):
        p = px32[s:s + step]
        d = np.zeros((len(p), len(centres)), dtype=np.float32)
        for ch in range(3):
            d += w32[ch] * (p[:, ch:ch + 1] - c32[None, :, ch]) ** 2
        out[s:s + step] = np.argmin(d, axis=1)
    return out


def quantise(img, black_mask, dither=1.6):
    """256-colour palette and index image. Entry 0 is pure black and every pixel of
    `black_mask` uses it; the other 255 entries come from median cut refined by k-means,
    with a light ordered dither against banding in the soft gradients."""
    img = np.clip(img, 0, 255)
    tile = np.tile(BAYER4, (H // 4 + 1, W // 4 + 1))[:H, :W]
    dithered = np.clip(img + tile[..., None] * dither, 0, 255)
    free = ~black_mask
    pixels = dithered[free]
    samples = pixels[::5]
    centres = _median_cut(samples, 255)
    for _ in range(5):
        idx = _nearest(samples, centres)
        for k in range(len(centres)):
            m = idx == k
            if m.any():
                centres[k] = samples[m].mean(axis=0)
    centres = np.clip(np.rint(centres), 0, 255)
    # Darkest first, so the palette reads sensibly in a viewer.
    lum = centres[:, 0] * 0.299 + centres[:, 1] * 0.587 + centres[:, 2] * 0.114
    centres = centres[np.argsort(lum, kind="stable")]
    palette = np.vstack([[0, 0, 0], centres]).astype(np.uint8)
    index = np.zeros((H, W), dtype=np.uint8)
    index[free] = (_nearest(pixels, palette.astype(np.float64)))
    index[black_mask] = 0
    return palette, index


# --- output ---------------------------------------------------------------------------------

def png_bytes(rgb):
    """An 8-bit RGB or RGBA PNG of a uint8 array (h, w, 3|4); no metadata, fixed zlib level."""
    h, w, c = rgb.shape
    colour_type = {3: 2, 4: 6}[c]
    raw = b"".join(b"\x00" + rgb[y].tobytes() for y in range(h))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def to_u8(img):
    return np.clip(np.rint(img), 0, 255).astype(np.uint8)
