#!/bin/sh
# Makes the icons packaging/icons/NxN/hsv-viewer.png from the program's own
# picture of the hexcone: hsv-snapshot draws it on a transparent background,
# trimmed to the solid; Pillow centres it in a square and scales it to each
# size. Usage: packaging/make-icons.sh [HSV-SNAPSHOT]  (default: build/hsv-snapshot)
# Needs python3-pil. The icons are committed; run this again after the picture changes.
set -e
cd "$(dirname "$0")/.."
snapshot="${1:-build/hsv-snapshot}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$snapshot" --tilt 45 --turn 30 --transparent --crop --no-text -o "$tmp/solid.png"
/usr/bin/python3 - "$tmp/solid.png" packaging/icons <<'PY'
import os, sys
from PIL import Image
solid = Image.open(sys.argv[1]).convert("RGBA")
side = max(solid.size) * 17 // 16          # a thin transparent margin round it
square = Image.new("RGBA", (side, side), (0, 0, 0, 0))
square.paste(solid, ((side - solid.width) // 2, (side - solid.height) // 2))
for n in (16, 24, 32, 48, 64, 128, 256):
    folder = os.path.join(sys.argv[2], f"{n}x{n}")
    os.makedirs(folder, exist_ok=True)
    square.resize((n, n), Image.LANCZOS).save(os.path.join(folder, "hsv-viewer.png"), optimize=True)
    print(f"{folder}/hsv-viewer.png")
PY
