#!/usr/bin/python3
"""Frame times of the web version in headless Chromium, per mode: the page's
own timing of a frame (the program's frame into the canvas, then the copy to
the page's <canvas>), alternating the turn between 0 and 1 degree. Each of
SESSIONS browsers takes the median of REPS frames after a warm-up; printed is
the median of those and every session's.

Then the read-out, per mode: a pointer move over the canvas to the text shown
below it, for a grid of points over the picture (the solid and the
background), timed from before the pointermove event is dispatched to after
its handler has set the text (each point's move made 20 times, the clock
being coarse); with the frames drawn meanwhile (none, if
pointing draws nothing). Reports; asserts nothing.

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


# Moves the pointer over a grid of canvas pixels, each move timed to the
# read-out's text; returns the times on the solid, on the background, and
# the frames drawn meanwhile.
READOUT = """
const [keys, done] = arguments;
const p = hsv.program, REPEAT = 20;
for (const k of keys) p.key(k.charCodeAt(0));
function run() {
  if (hsv.pending) return requestAnimationFrame(run);
  const c = document.querySelector('canvas'), r = c.getBoundingClientRect();
  const readout = document.getElementById('readout');
  const frames = hsv.frames, solid = [], background = [];
  for (let round = 0; round < 2; round++)
    for (let y = 5; y < 600; y += 20)
      for (let x = 5; x < 800; x += 20) {
        const e = new PointerEvent('pointermove', {clientX: r.left + x * r.width / 800 + 0.5,
          clientY: r.top + y * r.height / 600 + 0.5, pointerType: 'mouse', isPrimary: true, bubbles: true});
        // The clock is coarse (0.1 ms): each move is timed 20 times over, the
        // text cleared before each so that it is written every time.
        const t0 = performance.now();
        for (let k = 0; k < REPEAT; k++) {
          readout.textContent = '';
          c.dispatchEvent(e);
        }
        const ms = (performance.now() - t0) / REPEAT;
        if (round === 1) (readout.textContent.includes('#') ? solid : background).push(ms);
      }
  requestAnimationFrame(() => done([solid, background, hsv.frames - frames]));
}
run();
"""


def readouts(url):
    driver = b.start_browser()
    driver.set_script_timeout(300)
    rows = []
    try:
        for name, keys in MODES:
            b.load(driver, url)
            solid, background, drawn = driver.execute_async_script(READOUT, keys)
            rows.append((name, statistics.median(solid), len(solid), statistics.median(background),
                         len(background), drawn))
    finally:
        driver.quit()
    return rows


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
        rows = readouts(url)
    finally:
        server.shutdown()
    print(f"{'mode':28} {'median ms':>9}   per session")
    for name, _ in MODES:
        each = [r[name] for r in runs]
        print(f"{name:28} {statistics.median(each):9.2f}   {' '.join(f'{m:.1f}' for m in each)}")
    print()
    print(f"{'read-out, pointer move to text':28} {'solid ms':>9} {'points':>6} {'backgr. ms':>10} {'points':>6} {'frames':>6}")
    for name, solid, ns, background, nb, drawn in rows:
        print(f"{name:28} {solid:9.3f} {ns:6} {background:10.3f} {nb:6} {drawn:6}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
