#!/usr/bin/python3
"""Draws the demonstration picture of docs/viewer.md: a red ball on grass under a blue
sky, shaded and with a little noise, as a 320 x 240 PNG.
Usage: scripts/demo-picture.py OUT.png"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngfile  # noqa: E402

W, H = 320, 240


def clamp(v):
    return max(0, min(255, int(round(v))))


def pixel(x, y, rnd):
    horizon = 120 + 12 * math.sin(x / 37.0)
    if y < horizon:  # sky: deep blue at the top to pale near the horizon
        t = y / horizon
        c = (40 + 150 * t, 90 + 130 * t, 200 + 45 * t)
    else:  # grass: lighter far away, darker and noisier near
        t = (y - horizon) / (H - horizon)
        c = (60 - 30 * t, 150 - 60 * t, 40 - 20 * t)
    # the ball, lit from the upper left, with its shadow on the grass
    cx, cy, r = 190, 150, 45
    dx, dy = x - cx, y - cy
    if (dx + 25) ** 2 / 1.8 + (dy - 55) ** 2 * 6 < r * r and y > horizon:
        c = tuple(v * 0.55 for v in c)
    if dx * dx + dy * dy < r * r:
        nz = math.sqrt(r * r - dx * dx - dy * dy) / r
        light = max(0.0, (-dx * 0.5 - dy * 0.6) / r + nz * 0.65)
        shade = 0.25 + 0.75 * light
        shine = max(0.0, light - 0.85) * 4
        c = (200 * shade + 255 * shine * 0.5, 20 * shade + 200 * shine * 0.5, 25 * shade + 200 * shine * 0.5)
    return tuple(clamp(v + rnd.gauss(0, 3)) for v in c)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rnd = random.Random(15)
    rgb = bytearray()
    for y in range(H):
        for x in range(W):
            rgb += bytes(pixel(x, y, rnd))
    pngfile.write_rgb(sys.argv[1], W, H, bytes(rgb))


main()
