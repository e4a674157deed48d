#!/bin/sh
# Builds and runs the compute benchmark: one frame per mode with the graphics
# calls going to a counting sink, the program against the plain renderer the
# tests keep, and prints per-frame and per-sample times and their ratio.
set -e
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DHSV_BENCH=ON > /dev/null
cmake --build build -j"$(nproc)" --target frame-bench > /dev/null
echo "Running build/bench/frame-bench (median of ${REPS:-7} repetitions) ..."
build/bench/frame-bench --benchmark_repetitions="${REPS:-7}" --benchmark_report_aggregates_only=true \
  --benchmark_format=json "$@" > build/frame-bench.json
python3 - build/frame-bench.json <<'PY'
import json, math, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {}
for r in runs:
    if r.get("aggregate_name") == "median":
        kind, mode = r["run_name"].split("/")
        med[(kind, mode)] = r
modes = [m for (k, m) in med if k == "frame"]
print(f"{'mode':28} {'program ms':>10} {'ns/sample':>9} {'plain ms':>9} {'ratio':>6}")
surface_ratios = []
for m in modes:
    p, s = med[("frame", m)], med[("straightforward", m)]
    ratio = p["cpu_time"] / s["cpu_time"]
    ns = 1e9 / p["items_per_second"]
    print(f"{m:28} {p['cpu_time']:10.2f} {ns:9.2f} {s['cpu_time']:9.2f} {ratio:6.2f}")
    if "surface" in m and "gamma" not in m:
        surface_ratios.append(ratio)
if surface_ratios:
    g = math.exp(sum(map(math.log, surface_ratios)) / len(surface_ratios))
    print(f"geometric mean of the ratio over the surface modes (linear colour): {g:.2f}")
PY
