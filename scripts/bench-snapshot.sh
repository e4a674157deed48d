#!/bin/sh
# hsv-snapshot's figures for the start view and the heaviest one (the prism
# with its base): drawing and encoding on their own (snapshot-bench), beside
# the same frame's compute benchmark; the whole process, run after run; the
# file sizes. With --real it also measures the viewer's real frame under Xvfb
# for the same two views (about a minute more) and gives the ratio.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh test
real=0
[ "$1" = "--real" ] && real=1
echo "Building (build/, with the benchmarks) ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHSV_BENCH=ON > /dev/null
cmake --build build -j"$(nproc)" --target hsv-snapshot snapshot-bench frame-bench real-frame-bench > /dev/null
reps="${REPS:-7}"
echo "Running build/bench/snapshot-bench and build/bench/frame-bench (median of $reps) ..."
build/bench/snapshot-bench --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > build/snapshot-bench.json
build/bench/frame-bench --benchmark_filter='^frame/(pyramid_surface|prism_surface_base)$' \
  --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=json > build/snapshot-frame-bench.json
if [ $real -eq 1 ]; then
  echo "Running build/bench/real-frame-bench for the same two views ..."
  build/bench/real-frame-bench --repeats 3 --mode pyramid --mode prism+base > build/snapshot-real.txt
fi
python3 - "$real" <<'PY'
import json, os, resource, statistics, subprocess, sys, tempfile, time

def medians(path):
    out = {}
    for r in json.load(open(path))["benchmarks"]:
        if r.get("aggregate_name") == "median":
            out[r["run_name"]] = r
    return out

snap = medians("build/snapshot-bench.json")
frame = medians("build/snapshot-frame-bench.json")
views = [("start (pyramid)", "start", "frame/pyramid_surface", [], "pyramid"),
         ("prism with base", "prism", "frame/prism_surface_base", ["--prism"], "prism+base")]

real = {}
if sys.argv[1] == "1":
    for line in open("build/snapshot-real.txt"):
        words = line.split()
        if words and words[0] in ("pyramid", "prism+base") and len(words) > 3:
            real[words[0]] = float(words[2])

def whole(args, runs=40):
    out = os.path.join(tempfile.mkdtemp(), "v.png")
    walls, cpus = [], []
    for _ in range(runs + 3):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = time.perf_counter()
        subprocess.run(["build/hsv-snapshot", "-o", out] + args, check=True)
        walls.append((time.perf_counter() - t) * 1e3)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1e3)
    return statistics.median(walls[3:]), statistics.median(cpus[3:]), os.path.getsize(out)

print(f"{'view':16} {'render':>7} {'compute':>8} {'ratio':>6} {'encode':>7} {'process':>8} {'cpu':>6} {'bytes':>7}"
      + (f" {'viewer frame':>12} {'ratio':>6}" if real else ""))
for name, key, fkey, args, rkey in views:
    r = snap[f"render/{key}"]["cpu_time"]
    e = snap[f"encode/{key}"]["cpu_time"]
    c = frame[fkey]["cpu_time"]
    wall, cpu, size = whole(args)
    line = f"{name:16} {r:6.2f}m {c:7.2f}m {r / c:6.2f} {e:6.2f}m {wall:7.2f}m {cpu:5.1f}m {size:7d}"
    if real:
        line += f" {real[rkey]:11.1f}m {wall / real[rkey]:6.2f}"
    print(line)
print("(m = milliseconds; render, compute and encode are CPU medians; process is the"
      " median wall time of a whole run, cpu its user + system time)")
PY
