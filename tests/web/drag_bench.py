#!/usr/bin/python3
"""Frames per second of a continuous drag on the web version in headless
Chromium, with the CPU slowed RATE times through the DevTools protocol
(Emulation.setCPUThrottlingRate), as a stand-in for a phone. The mouse is
pressed on the picture and moved 2 px right every 1/60 s (a steady hand on a
60 Hz screen) for SECONDS, after a warm-up of 20 frames; counted are the
frames the page drew meanwhile, and the page's own timing of each (the
program's frame and the copy to the page). Per view, the median of SESSIONS
browsers.
Reports; asserts nothing.

Usage: drag_bench.py SITE_DIR [RATE [SESSIONS [SECONDS]]]   (default 4, 3, 3)
Exit status: 0, or 2 for a bad command line.
"""
import statistics
import sys

import browser_test as b

VIEWS = [  # the start view and the heaviest ones, keys from the start view
    ("pyramid_surface", ""),
    ("prism_surface_base", "p"),
    ("prism_surface_base_gamma", "p1"),
]


def mouse(driver, kind, x, y, buttons):
    driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
        "type": kind, "x": x, "y": y, "button": "left", "buttons": buttons, "clickCount": 1})


# Draws a few frames by turning to and fro, so that the engine has compiled the
# module fully (it starts with a quick first compilation) before the count.
WARM_UP = """
const [keys, count, done] = arguments;
const p = hsv.program;
for (const k of keys) p.key(k.charCodeAt(0));
let i = 0;
function next() {
  if (hsv.pending) return requestAnimationFrame(next);
  if (i++ === count) return done();
  p.special(i % 2 ? 100 : 102);
  requestAnimationFrame(next);
}
next();
"""

# With the button held down (a real press, so the page has captured the
# pointer), moves 2 px right every 1/60 s on the page's own clock, as the
# browser would deliver a steady hand's moves; returns the frames drawn, the
# time taken and the moves made.
MOVES = """
const [x0, y, seconds, done] = arguments;
const canvas = document.querySelector('canvas');
const f0 = hsv.frames, t0 = performance.now();
let moves = 0;
const timer = setInterval(() => {
  moves++;
  canvas.dispatchEvent(new PointerEvent('pointermove', {
    clientX: x0 + 2 * moves, clientY: y, pointerId: 1, isPrimary: true, bubbles: true}));
  const t = performance.now() - t0;
  if (t >= seconds * 1000) {
    clearInterval(timer);
    done([hsv.frames - f0, t / 1000, moves]);
  }
}, 1000 / 60);
"""


def drag(driver, url, keys, rate, seconds):
    b.load(driver, url)
    driver.execute_async_script(WARM_UP, keys, 20)
    b.settle(driver)
    box = driver.execute_script(
        "const r = document.querySelector('canvas').getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height]")
    x, y = box[0] + 100, box[1] + box[3] / 2
    mouse(driver, "mousePressed", x, y, 1)
    driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": rate})
    try:
        drawn, elapsed, moves = driver.execute_async_script(MOVES, x, y, seconds)
        ms = driver.execute_script("return hsv.frameMs.slice(-arguments[0])", min(drawn, 100))
    finally:
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
        mouse(driver, "mouseReleased", x, y, 0)
    return drawn / elapsed, statistics.median(ms) if ms else float("nan"), moves / elapsed


def main(argv):
    if len(argv) not in (2, 3, 4, 5) or not all(a.isdigit() and int(a) > 0 for a in argv[2:]):
        print("usage: drag_bench.py SITE_DIR [RATE [SESSIONS [SECONDS]]]", file=sys.stderr)
        return 2
    rate = int(argv[2]) if len(argv) > 2 else 4
    sessions = int(argv[3]) if len(argv) > 3 else 3
    seconds = int(argv[4]) if len(argv) > 4 else 3
    server, url = b.serve(argv[1])
    runs = {name: [] for name, _ in VIEWS}
    try:
        for _ in range(sessions):
            driver = b.start_browser()
            try:
                for name, keys in VIEWS:
                    runs[name].append(drag(driver, url, keys, rate, seconds))
            finally:
                driver.quit()
    finally:
        server.shutdown()
    print(f"CPU throttled {rate}x, drag of {seconds} s, median of {sessions} sessions")
    print(f"{'view':26} {'fps':>5} {'frame ms':>9} {'moves/s':>8}   fps per session")
    for name, _ in VIEWS:
        fps, ms, moves = (statistics.median(r[i] for r in runs[name]) for i in range(3))
        each = " ".join(f"{r[0]:.1f}" for r in runs[name])
        print(f"{name:26} {fps:5.1f} {ms:9.1f} {moves:8.1f}   {each}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
