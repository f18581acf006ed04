#!/usr/bin/env python3
"""Draws the program's icon: a small window whose boxes stand in proportion,
with a resize arrow in its corner. Writes a 32x32, 16-colour .ico file.

Run: python3 tools/make_icon.py src/demo/MainIcon.ico
"""
import struct
import sys

# The 16 colours of the classic desktop palette, as (R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, SILVER, GREY, RED, GREEN, YELLOW, BLUE, WHITE = 0, 4, 7, 8, 9, 10, 11, 12, 15

SIZE = 32
pixels = [[None] * SIZE for _ in range(SIZE)]  # None = transparent


def box(x0, y0, x1, y1, colour):
    for y in range(y0, y1):
        for x in range(x0, x1):
            pixels[y][x] = colour


def frame(x0, y0, x1, y1, light, dark):
    for x in range(x0, x1):
        pixels[y0][x] = light
        pixels[y1 - 1][x] = dark
    for y in range(y0, y1):
        pixels[y][x0] = light
        pixels[y][x1 - 1] = dark


# The window: a silver frame, a navy caption bar, a white client area.
box(1, 2, 31, 30, SILVER)
frame(1, 2, 31, 30, WHITE, BLACK)
box(3, 4, 29, 8, NAVY)
box(25, 5, 28, 7, SILVER)
box(3, 9, 29, 28, WHITE)
frame(3, 9, 29, 28, GREY, SILVER)
# Children laid out in proportion: a bevelled box, a button, a panel.
frame(5, 11, 12, 18, GREY, WHITE)
box(14, 11, 27, 15, SILVER)
frame(14, 11, 27, 15, WHITE, BLACK)
box(5, 21, 19, 26, BLUE)
frame(5, 21, 19, 26, WHITE, NAVY)
box(5, 19, 10, 20, BLACK)  # the label glued above the panel
# The resize arrow in the corner.
for i in range(6):
    pixels[27 - i][21 + i] = RED
    pixels[26 - i][21 + i] = RED
box(24, 22, 27, 23, RED)
box(26, 22, 27, 25, RED)


def ico():
    # XOR bitmap: 4 bits a pixel, rows bottom-up, each row 16 bytes.
    xor = bytearray()
    for y in reversed(range(SIZE)):
        row = [pixels[y][x] if pixels[y][x] is not None else 0 for x in range(SIZE)]
        for x in range(0, SIZE, 2):
            xor.append((row[x] << 4) | row[x + 1])
    # AND mask: 1 bit a pixel, 1 = transparent, rows bottom-up, 4 bytes a row.
    mask = bytearray()
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if pixels[y][x] is None else 0)
        mask += struct.pack(">I", bits)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


with open(sys.argv[1], "wb") as out:
    out.write(ico())
