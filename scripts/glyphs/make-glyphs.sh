#!/bin/sh
# Regenerates src/canvas/glyphs_9x15.cpp, the software canvas's copy of the
# toolkit's 9 x 15 bitmap font: builds a small program against the real
# toolkit and graphics library, lets it draw every glyph in a window of a
# virtual X server and writes what it read back.
set -e
cd "$(dirname "$0")/../.."
out=src/canvas/glyphs_9x15.cpp
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "Building the glyph reader ..."
g++ -O1 -o "$tmp/dump-glyphs" scripts/glyphs/dump_glyphs.cpp -lglut -lGL
echo "Reading the glyphs in a virtual X server ..."
xvfb-run -a -s '-screen 0 1280x1024x24' "$tmp/dump-glyphs" > "$tmp/glyphs.cpp"
mv "$tmp/glyphs.cpp" "$out"
echo "Wrote $out"
