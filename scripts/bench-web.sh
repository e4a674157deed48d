#!/bin/sh
# The web version's frame against the native program's, measured in one run
# on this machine: per mode, the page's frame in headless Chromium
# (tests/web/bench.py), the module's frame in Node's engine with the process's
# CPU time (bench/web_frame.mjs; skipped without node), the native render of
# the same view on the software canvas (snapshot-bench) and the native compute
# frame (frame-bench, per sample too); then the browser's frame over the
# native render. With --drag it adds the frames per second of a continuous
# drag with the CPU throttled 4x (tests/web/drag_bench.py). With --range,
# only a range slider's step over a 12-megapixel photo: from the slider's
# event to the frame drawn in headless Chromium (tests/web/bench_range.py),
# and the module's part of it in Node (bench/web_range.mjs). With --camera,
# only the page following a fake camera (a y4m video) at 640 x 480 and
# 1280 x 720, and 640 x 480 with the CPU throttled 4x
# (tests/web/bench_camera.py). With --separate, only picks of an object and
# of its background over a 12-megapixel photo: from each pick's release to
# the frame drawn with the new best range (tests/web/bench_separate.py).
# With --module [A.wasm B.wasm ...], only the module's frame in Node against
# the native compute frame, the two taken in turn round by round (ROUNDS,
# default 6) so that they share the machine's ups and downs: per mode the
# best round of each and their ratio, and the ratio's geometric mean over the
# four modes, with linear colour and with gamma; several modules are taken in
# turn within each round (default: the site's, build-web/site/hsv.wasm).
# Reports; asserts nothing.
set -e
cd "$(dirname "$0")/.."
drag=0
range=0
camera=0
separate=0
module=0
case "$1" in
  "") ;;
  --drag) drag=1 ;;
  --range) range=1 ;;
  --camera) camera=1 ;;
  --separate) separate=1 ;;
  --module) module=1; shift ;;
  *) echo "usage: $0 [--drag | --range | --camera | --separate | --module [MODULE.wasm ...]]" >&2; exit 2 ;;
esac
scripts/setup.sh test
if [ $module -eq 1 ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHSV_BENCH=ON > /dev/null
  cmake --build build -j2 --target frame-bench > /dev/null
  if [ $# -eq 0 ]; then
    ./web build > /dev/null
    set -- build-web/site/hsv.wasm
  fi
  out=build/web-module
  rm -rf $out
  mkdir -p $out
  rounds="${ROUNDS:-6}"
  echo "The module in Node and the native compute frame, in turn ($rounds rounds) ..."
  for r in $(seq "$rounds"); do
    build/bench/frame-bench --benchmark_filter='^frame/' --benchmark_repetitions=3 \
      --benchmark_format=json > $out/native-$r.json
    node bench/web_frame.mjs "$@" 41 1 --cpu > $out/node-$r.txt
  done
  exec python3 - $out "$@" <<'PY'
import glob, json, math, sys
out, modules = sys.argv[1], sys.argv[2:]
native, node = {}, {}
for path in glob.glob(out + "/native-*.json"):
    for r in json.load(open(path))["benchmarks"]:
        if r.get("run_type") == "iteration":
            native.setdefault(r["run_name"].split("/")[1], []).append(r["cpu_time"])
for path in glob.glob(out + "/node-*.txt"):
    for line in open(path):
        w = line.split()
        if len(w) == 1 + 2 * len(modules) and w[0] in native:
            for i in range(len(modules)):
                node.setdefault((w[0], i), []).append(float(w[1 + 2 * i]))
modes = ["pyramid_surface", "prism_surface_base", "tree_surface", "wireframe"]
print(f"{'mode (ms)':26} {'native':>7} " + " ".join(f"{'module ' + str(i + 1):>9} {'ratio':>5}"
                                                  for i in range(len(modules))))
for group in (modes, [m + "_gamma" for m in modes]):
    logs = [0.0] * len(modules)
    for m in group:
        n = min(native[m])
        row = f"{m:26} {n:7.2f} "
        for i in range(len(modules)):
            b = min(node[(m, i)])
            logs[i] += math.log(b / n)
            row += f"{b:9.2f} {b / n:5.2f} "
        print(row)
    print(f"{'geometric mean':34} " + " ".join(f"{'':9} {math.exp(v / len(group)):5.2f}" for v in logs))
for i, f in enumerate(modules):
    print(f"module {i + 1}: {f}")
print("(CPU time per frame, the best of each side's rounds: 3 repetitions of frame-bench, 41 frames of"
      " bench/web_frame.mjs --cpu)")
PY
fi
if [ $camera -eq 1 ]; then
  ./web build > /dev/null
  echo "A camera's frames, the module's part in Node (bench/web_camera.mjs) ..."
  node bench/web_camera.mjs build-web/site/hsv.wasm
  echo "A camera's frames in headless Chromium (tests/web/bench_camera.py) ..."
  mkdir -p build-web/bench
  exec /usr/bin/python3 tests/web/bench_camera.py build-web/site build-web/bench "${SESSIONS:-3}"
fi
if [ $separate -eq 1 ]; then
  ./web build > /dev/null
  echo "Object and background picks in headless Chromium (tests/web/bench_separate.py) ..."
  mkdir -p build-web/bench
  exec /usr/bin/python3 tests/web/bench_separate.py build-web/site build-web/bench "${SESSIONS:-3}"
fi
if [ $range -eq 1 ]; then
  ./web build > /dev/null
  if command -v node > /dev/null; then
    echo "The module's part of a slider's step, in Node (bench/web_range.mjs) ..."
    node bench/web_range.mjs build-web/site/hsv.wasm
  fi
  echo "A slider's step in headless Chromium (tests/web/bench_range.py) ..."
  mkdir -p build-web/bench
  exec /usr/bin/python3 tests/web/bench_range.py build-web/site build-web/bench "${SESSIONS:-3}"
fi
echo "Building build/ (with the benchmarks) and the site ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHSV_BENCH=ON > /dev/null
cmake --build build -j2 --target snapshot-bench frame-bench > /dev/null
./web build > /dev/null
reps="${REPS:-7}"
echo "Running the page in headless Chromium (tests/web/bench.py) ..."
/usr/bin/python3 tests/web/bench.py build-web/site "${SESSIONS:-3}" > build/web-bench.txt
# A process on this machine runs at full speed or up to twice slower for its
# whole life, so each native and Node figure is taken over several processes
# (PROCESSES, default 3): the median over all their repetitions and the best.
procs="${PROCESSES:-3}"
: > build/web-node.txt
rm -f build/web-native-render-*.json build/web-native-frame-*.json
if command -v node > /dev/null; then
  echo "Running the module in Node (bench/web_frame.mjs, $procs processes) ..."
  for p in $(seq "$procs"); do
    node bench/web_frame.mjs build-web/site/hsv.wasm 41 "$reps" --cpu >> build/web-node.txt
  done
fi
echo "Running the native render and compute frame ($procs processes of $reps) ..."
for p in $(seq "$procs"); do
  build/bench/snapshot-bench --benchmark_filter='^render/(pyramid_surface|prism_surface_base|tree_surface|wireframe)(_gamma)?$' \
    --benchmark_repetitions="$reps" --benchmark_format=json > "build/web-native-render-$p.json"
  build/bench/frame-bench --benchmark_filter='^frame/' --benchmark_repetitions="$reps" \
    --benchmark_format=json > "build/web-native-frame-$p.json"
done
python3 - <<'PY'
import glob, json, statistics

# Per mode: the median and the best of the repetitions (CPU time, ms) and the
# samples per second.
def native(pattern, kind):
    out = {}
    runs = [r for path in sorted(glob.glob(pattern)) for r in json.load(open(path))["benchmarks"]]
    for r in runs:
        if r.get("run_type") == "iteration" and r["run_name"].startswith(kind + "/"):
            out.setdefault(r["run_name"].split("/")[1], []).append(r)
    return {m: (statistics.median(x["cpu_time"] for x in rs), min(x["cpu_time"] for x in rs),
                statistics.median(x.get("items_per_second", 0) for x in rs)) for m, rs in out.items()}

# Per mode: the median over sessions (or rounds, of every process) and the
# best one. The Chromium file's read-out table, after its frame table, is
# left out.
def table(path, best_from):
    out = {}
    for line in open(path):
        w = line.split()
        if w and w[0] == "read-out,":
            break
        if len(w) <= best_from or w[0].startswith(("mode", "column")):
            continue
        out.setdefault(w[0], []).append((float(w[1]), min(float(x) for x in w[best_from:])))
    return {m: (statistics.median(a for a, _ in v), min(b for _, b in v)) for m, v in out.items()}

render = native("build/web-native-render-*.json", "render")
frame = native("build/web-native-frame-*.json", "frame")
web = table("build/web-bench.txt", 2)
node = table("build/web-node.txt", 2)
print(f"{'mode':26} {'Chromium':>13} {'Node':>11} {'render':>11} {'compute':>11} {'ns/sample':>9} {'web/render':>10}")
for m in frame:
    ns = 1e9 / frame[m][2]
    n = f"{node[m][0]:5.2f} {node[m][1]:5.2f}" if m in node else f"{'-':>11}"
    print(f"{m:26} {web[m][0]:6.2f} {web[m][1]:6.2f} {n} {render[m][0]:5.2f} {render[m][1]:5.2f}"
          f" {frame[m][0]:5.2f} {frame[m][1]:5.2f} {ns:9.2f} {web[m][1] / render[m][1]:10.2f}")
print("(ms, median and best; Chromium: the page's frame, program and copy to the page, per session;"
      " Node: the module's frame, CPU time, per round; render: the native frame on the software canvas;"
      " compute: the native frame with a counting sink, per sample at the median; both CPU time per"
      " repetition; web/render: best over best, the machine's full-speed state on both sides)")
PY
if [ $drag -eq 1 ]; then
  echo "Dragging in headless Chromium with the CPU throttled 4x (tests/web/drag_bench.py) ..."
  /usr/bin/python3 tests/web/drag_bench.py build-web/site 4 "${SESSIONS:-3}"
fi
