#!/usr/bin/python3
"""Draws the window system's cursor sheet: an 8-bit palette BMP of 21 x 21
cells side by side. Palette: white = mask only, black = data and mask,
blue = data only, green = mask and hot spot; anything else is transparent.

Usage: make_uicursor.py OUTPUT.bmp
"""
import struct
import sys

CELL = 21
CELLS = 17
BG, WHITE, BLACK, BLUE, GREEN = 0, 1, 2, 3, 4
PALETTE = [(255, 0, 255), (255, 255, 255), (0, 0, 0), (0, 0, 255), (0, 255, 0)]


def arrow(c):
    for y in range(16):
        for x in range(y + 1):
            if x < 11 or y < 11:
                c[y][x] = BLACK if x in (0, y) or y == 15 else WHITE
    c[0][0] = GREEN


def cross(c):
    for i in range(2, 19):
        c[10][i] = BLACK
        c[i][10] = BLACK
    c[10][10] = GREEN


def ibeam(c):
    for y in range(3, 18):
        c[y][10] = BLACK
    for x in range(7, 14):
        c[3][x] = BLACK
        c[17][x] = BLACK
    c[10][10] = GREEN


def hourglass(c):
    for y in range(2, 19):
        w = abs(10 - y)
        for x in range(10 - w, 11 + w):
            c[y][x] = BLACK if x in (10 - w, 10 + w) or y in (2, 18) else WHITE
    c[10][10] = GREEN


def double_arrow(c, horizontal):
    for i in range(2, 19):
        if horizontal:
            c[10][i] = BLACK
        else:
            c[i][10] = BLACK
    for k in range(1, 4):
        for d in (-k, k):
            if horizontal:
                c[10 + d][2 + k] = BLACK
                c[10 + d][18 - k] = BLACK
            else:
                c[2 + k][10 + d] = BLACK
                c[18 - k][10 + d] = BLACK
    c[10][10] = GREEN


def diagonal(c, falling):
    for i in range(3, 18):
        c[i][i if falling else 20 - i] = BLACK
    c[10][10] = GREEN


def hand(c):
    for y in range(4, 19):
        for x in range(6, 15):
            edge = x in (6, 14) or y in (4, 18)
            c[y][x] = BLACK if edge else WHITE
    for y in range(0, 5):
        c[y][8] = BLACK
        c[y][10] = BLACK
    c[0][9] = GREEN


def forbidden(c):
    for y in range(CELL):
        for x in range(CELL):
            d = ((x - 10) ** 2 + (y - 10) ** 2) ** 0.5
            if 7 <= d <= 9 or (d < 7 and abs(x - y) <= 1):
                c[y][x] = BLACK
    c[10][10] = GREEN


def main():
    out = sys.argv[1]
    cells = []
    makers = [arrow, cross, ibeam, hourglass, lambda c: double_arrow(c, True),
              lambda c: double_arrow(c, False), lambda c: diagonal(c, True),
              lambda c: diagonal(c, False), hand, forbidden]
    for i in range(CELLS):
        c = [[BG] * CELL for _ in range(CELL)]
        makers[i % len(makers)](c)
        if i >= len(makers):  # the rest: inverted-data variants of the arrow
            for row in c:
                for x, v in enumerate(row):
                    if v == WHITE:
                        row[x] = BLUE
        cells.append(c)
    width = CELL * CELLS
    stride = (width + 3) & ~3
    rows = []
    for y in range(CELL - 1, -1, -1):  # bottom-up
        row = bytearray()
        for c in cells:
            row.extend(c[y])
        row.extend(b"\0" * (stride - width))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    palette += b"\0" * (1024 - len(palette))
    offset = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    dib = struct.pack("<IiiHHIIiiII", 40, width, CELL, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(out, "wb") as f:
        f.write(header + dib + palette + pixels)


if __name__ == "__main__":
    main()
