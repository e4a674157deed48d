#!/usr/bin/python3
"""Picks of an object and of its background over a 12-megapixel photo on the
web page, in headless Chromium: for each new pick, the time from the
pointer's release to the frame drawn with the new best range (as the page
measures it, from the event's time stamp), and where the page's share of it
goes: the picked pixels read back from the picture, counted into the picks'
per-colour counts, the range found (separate() with background picks, the
fit without), the range applied (the program's count and dimming, the
controls) and the picks drawn over the picture (the picked pixels the range
gets wrong marked). The photo is bench_range.py's: smooth gradients with a
little noise over them, about 670,000 distinct colours. A sequence of drags
and clicks, the object's with the switch on Object, the background's with
Shift or Alt held, each background pick beside an object one; then Undo,
which counts the picks left anew. Median and
largest over SESSIONS browsers. Reports; asserts nothing.

Usage: bench_separate.py SITE_DIR OUT_DIR [SESSIONS]   (default 3)
Exit status: 0, or 2 for a bad command line.
"""
import os
import statistics
import sys

from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.common.by import By

import browser_test as b
from bench_picture import photo

# Each pick: the shown pixels (of 800 x 600, each 5 x 5 of the photo's)
# pressed and released on, and the key held (None: the object). Each
# background pick lies beside an object pick, where the colours run on
# into each other, and the last object pick overlaps a background one,
# whose shared pixels then count as neither.
PICKS = [
    ((100, 100), (160, 140), None),        # 305 x 205 of the photo's pixels
    ((165, 100), (245, 160), Keys.SHIFT),  # 405 x 305
    ((120, 130), (120, 130), None),        # a click: one pixel
    ((100, 145), (180, 205), Keys.ALT),
    ((150, 250), (230, 310), None),
    ((235, 250), (305, 300), Keys.SHIFT),
    ((300, 100), (300, 100), Keys.SHIFT),
    ((150, 180), (210, 230), None),
]
PARTS = ["read", "count", "fit", "range", "marks", "frame", "total"]


def session(url, path):
    d = b.start_browser()
    d.set_script_timeout(300)
    try:
        b.load(d, url)
        b.open_picture(d, path)
        shown = d.find_element(By.ID, "picture")
        d.execute_script("arguments[0].scrollIntoView({block: 'center'})", shown)
        w, h = d.execute_script("return [arguments[0].width, arguments[0].height]", shown)
        times, colours = [], []
        for i, ((x0, y0), (x1, y1), key) in enumerate(PICKS):
            chain = ActionChains(d)
            if key:
                chain.key_down(key)
            chain.move_to_element_with_offset(shown, x0 - w // 2, y0 - h // 2).click_and_hold()
            if (x1, y1) != (x0, y0):
                chain.move_by_offset(2, 2).move_to_element_with_offset(shown, x1 - w // 2, y1 - h // 2)
            chain.release()
            if key:
                chain.key_up(key)
            chain.perform()
            b.wait_for(d, f"return hsv.pickMs.length > {i} && !hsv.pending", "the pick's frame", 60)
            error = b.text(d, "pick-error")
            if error:
                raise b.Failure(f"pick {i + 1} refused: {error}")
            times.append(d.execute_script("return hsv.pickMs.at(-1)"))
            info = b.text(d, "pick-info")
            colours.append(int(info.split(", ")[1 if "(" not in info else 2].split()[0]))
        undo = d.execute_async_script("""
            const done = arguments[0], t0 = performance.now();
            document.getElementById('pick-undo').click();
            requestAnimationFrame(function wait() {
              if (hsv.pending) return requestAnimationFrame(wait);
              done(performance.now() - t0);
            });""")
        figures = b.text(d, "pick-figures")
        return times, colours, undo, figures
    finally:
        d.quit()


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and not argv[3].isdigit()):
        print("usage: bench_separate.py SITE_DIR OUT_DIR [SESSIONS]", file=sys.stderr)
        return 2
    site, out = argv[1:3]
    sessions = int(argv[3]) if len(argv) == 4 else 3
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "photo-12mp.png")
    photo(4000, 3000, noise=1.5).save(path, compress_level=1)  # about 670,000 colours
    server, url = b.serve(site)
    try:
        runs = [session(url, path) for _ in range(sessions)]
        print(f"{'pick':4} {'kind':10} {'pixels':>8} {'colours':>8}" + "".join(f" {p:>13}" for p in PARTS))
        for i, ((x0, y0), (x1, y1), key) in enumerate(PICKS):
            pixels = ((x1 - x0) * 5 + 5) * ((y1 - y0) * 5 + 5) if (x1, y1) != (x0, y0) else 1
            kind = "object" if key is None else "background"
            cells = []
            for part in PARTS:
                v = [r[0][i][part] for r in runs]
                cells.append(f"{statistics.median(v):5.1f} {max(v):6.1f}")
            print(f"{i + 1:4} {kind:10} {pixels:8} {runs[0][1][i]:8}" + "".join(f" {c:>13}" for c in cells))
        every = sorted(r[0][i]["total"] for r in runs for i in range(len(PICKS)))
        print(f"release to frame drawn, every pick: median {statistics.median(every):.1f} ms,"
              f" largest {every[-1]:.1f} ms")
        undo = [r[2] for r in runs]
        print(f"Undo of the last pick (the others counted anew) to its frame: median {statistics.median(undo):.1f} ms,"
              f" largest {max(undo):.1f} ms")
        print(f"the figures at the end: {runs[0][3]}")
        print(f"(ms, median and largest of {sessions} sessions; pixels: the photo's pixels picked;"
              " colours: the distinct colours of all picks so far)")
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
