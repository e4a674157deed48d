#!/usr/bin/python3
"""Frame times of the web version in headless Chromium, per mode: the page's
own timing of a frame (the program's frame into the canvas, then the copy to
the page's <canvas>), alternating the turn between 0 and 1 degree. Each of
SESSIONS browsers takes the median of REPS frames after a warm-up; printed is
the median of those and every session's. Reports; asserts nothing.

Usage: bench.py SITE_DIR [SESSIONS [REPS]]   (default 3 sessions of 41 frames)
Exit status: 0, or 2 for a bad command line.
"""
import statistics
import sys

import browser_test as b

MODES = [  # name as scripts/bench.sh prints it, keys from the start view
    ("pyramid_surface", ""),
    ("prism_surface_base", "p"),
    ("tree_surface", "t"),
    ("wireframe", "w"),
    ("pyramid_surface_gamma", "1"),
    ("prism_surface_base_gamma", "p1"),
    ("tree_surface_gamma", "t1"),
    ("wireframe_gamma", "w1"),
]

FRAMES = """
const [keys, count, done] = arguments;
const p = hsv.program;
for (const k of keys) p.key(k.charCodeAt(0));
const frames = [];
let i = 0;
function next() {
  if (hsv.pending) return requestAnimationFrame(next);
  if (i > 0) frames.push(hsv.frameMs[hsv.frameMs.length - 1]);
  if (i++ === count) return done(frames);
  p.special(i % 2 ? 100 : 102);
  requestAnimationFrame(next);
}
next();
"""


def session(url, reps):
    driver = b.start_browser()
    driver.set_script_timeout(300)
    medians = {}
    try:
        for name, keys in MODES:
            b.load(driver, url)
            driver.execute_async_script(FRAMES, keys, 10)  # warm-up
            medians[name] = statistics.median(driver.execute_async_script(FRAMES, "", reps))
    finally:
        driver.quit()
    return medians


def main(argv):
    if len(argv) not in (2, 3, 4) or not all(a.isdigit() and int(a) > 0 for a in argv[2:]):
        print("usage: bench.py SITE_DIR [SESSIONS [REPS]]", file=sys.stderr)
        return 2
    sessions = int(argv[2]) if len(argv) > 2 else 3
    reps = int(argv[3]) if len(argv) > 3 else 41
    server, url = b.serve(argv[1])
    try:
        runs = [session(url, reps) for _ in range(sessions)]
    finally:
        server.shutdown()
    print(f"{'mode':28} {'median ms':>9}   per session")
    for name, _ in MODES:
        each = [r[name] for r in runs]
        print(f"{name:28} {statistics.median(each):9.2f}   {' '.join(f'{m:.1f}' for m in each)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
