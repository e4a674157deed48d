#!/bin/sh
# The web version's tests: builds the site (./web build) and the native check
# of its sine and cosine table, then runs every test in headless Chromium
# against a static server on 127.0.0.1. Needs a native build with
# hsv-snapshot (and hsv-range): build/ (./test builds it first), or the one
# HSV_NATIVE_BUILD names. Ends with "N passed, M failed".
# Exit status: 0 all passed, 1 a test failed or something could not be built.
set -e
cd "$(dirname "$0")/../.."
native=${HSV_NATIVE_BUILD:-build}
[ -x "$native/hsv-snapshot" ] || { echo "tests/web/run.sh: $native/hsv-snapshot is missing; build the native program first" >&2; exit 1; }
./web build
# The native program's key functions as the native build compiled them.
cmake --build "$native" --target hsv hsv-canvas > /dev/null
mkdir -p build-web/tests
c++ -std=c++17 -O2 -ffp-contract=off -Wall -Wextra -Isrc -Ibuild-web/src/web tests/web/trig_check.cpp \
  src/canvas/gl.cpp src/canvas/toolkit.cpp "$native/libhsv.a" "$native/libhsv-canvas.a" -lm -o build-web/tests/trig-check
status=0
# The page's address parser against random and hostile text.
if command -v node > /dev/null; then
  node --test tests/web/address_property.test.mjs || status=1
else
  echo "tests/web/run.sh: node is missing (scripts/setup.sh test installs it): the address test did not run" >&2
  status=1
fi
timeout 900 /usr/bin/python3 tests/web/browser_test.py build-web/site "$native/hsv-snapshot" \
  build-web/tests/trig-check build-web/tests/out || status=1
# The live camera, with a video file made by the test standing in for it.
timeout 600 /usr/bin/python3 tests/web/camera_test.py build-web/site "$native/hsv-snapshot" \
  build-web/tests/camera-out || status=1
# The hue ring beside the sliders, and Undo and Redo.
timeout 600 /usr/bin/python3 tests/web/ring_test.py build-web/site "$native/hsv-snapshot" \
  build-web/tests/ring-out || status=1
# Zooming and panning the picture, and picks at every zoom.
timeout 600 /usr/bin/python3 tests/web/zoom_test.py build-web/site "$native/hsv-snapshot" \
  build-web/tests/zoom-out || status=1
# The page as a workbench at a laptop's, a desktop's and a phone's size, and
# its accessibility audit (axe-core, installed by scripts/setup.sh test).
timeout 900 /usr/bin/python3 tests/web/workbench_test.py build-web/site "$native/hsv-snapshot" \
  build-web/tests/workbench-out || status=1
# Colour classes: picks of several, the label view, their code, kept over a reload.
timeout 600 /usr/bin/python3 tests/web/classes_test.py build-web/site "$native/hsv-snapshot" \
  build-web/tests/classes-out || status=1
# The page's lock-down: its headers, text that stays text, the policy's refusals.
timeout 300 /usr/bin/python3 tests/web/security_test.py build-web/site || status=1
exit $status
