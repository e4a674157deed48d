#!/bin/sh
# The real-frame benchmark: the viewer's CPU time per frame under a private
# Xvfb with Mesa's software GL, against a floor program that replays the very
# same graphics calls, for every benchmark mode. Builds what it needs into
# build/ (with -DHSV_BENCH=ON) and runs; the arguments go to the benchmark:
#
#   scripts/bench-real.sh                      all modes, 7 batches each
#   scripts/bench-real.sh --repeats 3 --mode wireframe --mode "tree gamma"
#   scripts/bench-real.sh --markdown out.md    also writes the table as Markdown
#
# Needs: cmake, g++, freeglut3-dev, libgl-dev, libx11-dev, libxtst-dev,
# libbenchmark-dev, xvfb (scripts/setup.sh test installs them).
set -e
cd "$(dirname "$0")/.."
build=build

cmake -S . -B "$build" -DHSV_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target real-frame-bench >/dev/null

# The benchmark starts and stops its own Xvfb and programs; each of them also
# dies with it if it is killed.
echo "command: $0 $*"
exec "$build/bench/real-frame-bench" "$@"
