#!/bin/sh
# Renders the pictures of docs/viewer.md with the real viewer: each view in a
# private Xvfb, reached by pressing its keys from the start view, saved as
# docs/<name>.png. Usage: scripts/screenshots.sh [build-dir]   (default: build)
set -e
cd "$(dirname "$0")/.."
build="${1:-build}"
scripts/setup.sh test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHSV_TESTS=ON > /dev/null
cmake --build "$build" -j"$(nproc)" --target hsv-viewer viewer-shot > /dev/null

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name, keys (as viewer-shot reads them: single characters, Up/Down/Left/Right)
shot() {
  "$build/tests/e2e/viewer-shot" "$build/hsv-viewer" "$tmp/$1.ppm" "$2"
  python3 scripts/ppm2png.py "$tmp/$1.ppm" "docs/$1.png"
  echo "docs/$1.png"
}
mkdir -p docs
shot pyramid ""
shot prism "p"
shot tree "t"
shot wireframe "w"
shot axes "a"
shot gamma "1"
