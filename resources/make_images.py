#!/usr/bin/env python3
"""Draws the program's own pictures and writes them as PNG files beside this script.

    python3 resources/make_images.py

AppIcon.png      the application icon: a database cylinder on a blue tile
BildRelation.png the icon of a relation tab: two linked tables
BildPopup.png    the pop-up marker of list cells: up and down arrows on white;
                 the program draws its white pixels transparent

Only the standard library is used: shapes are coverage functions sampled on a
sub-pixel grid, so edges come out smooth without a drawing library.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def over(dst, src):
    """Source-over compositing of two premultiplication-free RGBA floats (0..1)."""
    sr, sg, sb, sa = src
    dr, dg, db, da = dst
    a = sa + da * (1 - sa)
    if a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    return ((sr * sa + dr * da * (1 - sa)) / a,
            (sg * sa + dg * da * (1 - sa)) / a,
            (sb * sa + db * da * (1 - sa)) / a, a)


def render(width, height, paint, samples=4):
    """paint(x, y) answers the RGBA colour at a sub-pixel point; averaged per pixel."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = paint(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                colour = tuple(min(255, round(c / acc[3] * 255)) for c in acc[:3])
            else:
                colour = (0, 0, 0)
            row.append(colour + (round(a * 255),))
        rows.append(row)
    return rows


def rgb(value, alpha=1.0):
    return (((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, alpha)


def mix(c1, c2, t):
    return tuple(a * (1 - t) + b * t for a, b in zip(c1, c2))


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if x < left or x > right or y < top or y > bottom:
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def app_icon():
    size = 256
    cx, rx, ry = 128.0, 74.0, 22.0
    top, bottom = 78.0, 184.0
    bands = (113.0, 148.0)
    tile_top, tile_bottom = rgb(0x4A86C5), rgb(0x1D3F6B)
    body_mid, body_edge = rgb(0xF4F7FB), rgb(0xB9C9DD)
    lid = rgb(0xFFFFFF)
    line = rgb(0x5C7FA8)

    def lower_arc(x, cy):
        u = (x - cx) / rx
        return cy + ry * math.sqrt(max(0.0, 1 - u * u))

    def paint(x, y):
        colour = (0.0, 0.0, 0.0, 0.0)
        if in_rounded_rect(x, y, 10, 10, 246, 246, 52):
            colour = mix(tile_top, tile_bottom, (y - 10) / 236)
        u = (x - cx) / rx
        inside_x = abs(u) <= 1
        in_lid = u * u + ((y - top) / ry) ** 2 <= 1
        in_body = inside_x and top <= y <= lower_arc(x, bottom)
        if in_body or in_lid:
            body = mix(body_mid, body_edge, min(1.0, abs(u)) ** 2)
            colour = over(colour, body)
            for band in bands:
                if inside_x and abs(y - lower_arc(x, band)) <= 2.2:
                    colour = over(colour, line)
            if in_lid:
                rim = abs(math.hypot(u, (y - top) / ry) - 1) * ry <= 2.2
                colour = over(colour, line if rim else lid)
            if inside_x and abs(y - lower_arc(x, bottom)) <= 2.2:
                colour = over(colour, line)
        return colour

    return size, size, render(size, size, paint)


def relation_icon():
    size = 16
    frame, head, cell = rgb(0x2F4F78), rgb(0x5C86B8), rgb(0xFFFFFF)

    def table(x, y, left, top):
        right, bottom = left + 6, top + 6
        if not (left <= x <= right and top <= y <= bottom):
            return None
        if x - left < 1 or right - x < 1 or bottom - y < 1 or y - top < 1:
            return frame
        return head if y - top < 2.5 else cell

    def paint(x, y):
        colour = (0.0, 0.0, 0.0, 0.0)
        # The link between the two tables.
        if 7 <= x <= 9 and 4 <= y <= 12:
            colour = frame
        for left, top in ((1, 1), (9, 8)):
            t = table(x, y, left, top)
            if t is not None:
                colour = t
        return colour

    return size, size, render(size, size, paint)


def popup_marker():
    art = [
        "....#....",
        "...###...",
        "..#####..",
        ".#######.",
        ".........",
        ".#######.",
        "..#####..",
        "...###...",
        "....#....",
    ]
    mark, white = (0xEE, 0xEE, 0xEE, 255), (0xFF, 0xFF, 0xFF, 255)
    rows = [[mark if c == "#" else white for c in line] for line in art]
    return len(art[0]), len(art), rows


def main():
    for name, make in (("AppIcon.png", app_icon), ("BildRelation.png", relation_icon),
                       ("BildPopup.png", popup_marker)):
        width, height, pixels = make()
        write_png(os.path.join(HERE, name), width, height, pixels)
        print("wrote", name, width, "x", height)


if __name__ == "__main__":
    main()
