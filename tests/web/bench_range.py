#!/usr/bin/python3
"""A range slider moved over a 12-megapixel photo on the web page, in
headless Chromium: the time from the slider's input event to the frame
drawn (as the page measures it, from the event's time stamp), with the
program's share of it: the range applied (the pixels inside counted from the
picture's per-colour counts, the shown copy dimmed) and the frame itself.
The photo is made here: smooth gradients with noise over them, saved as a
4:4:4 JPEG of about 800,000 distinct colours. The hue's and the
saturation's lower ends are moved by their arrow keys, one step a press,
the presses spaced so that each is drawn before the next; in the outline a
picture opens in (the cloud seen) and with the surfaces. Median and 90th
percentile of every press over SESSIONS browsers. Reports; asserts nothing.

Usage: bench_range.py SITE_DIR OUT_DIR [SESSIONS]   (default 3)
Exit status: 0, or 2 for a bad command line.
"""
import os
import re
import statistics
import sys
import time

from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.common.by import By

import browser_test as b
from bench_picture import photo

PRESSES = 40

def session(url, path, surface, slider_id):
    d = b.start_browser()
    d.set_script_timeout(300)
    try:
        b.load(d, url + "#range=0-360%2C20-100%2C0-100")
        b.open_picture(d, path)
        colours = int(re.search(r"(\d+) colours", b.text(d, "picture-info")).group(1))
        if surface:
            ActionChains(d).send_keys("s").perform()
            b.settle(d)
        slider = d.find_element(By.ID, slider_id)
        times = []
        for i in range(PRESSES):
            key = Keys.ARROW_RIGHT if i < PRESSES // 2 else Keys.ARROW_LEFT
            slider.send_keys(key)
            b.wait_for(d, f"return hsv.rangeMs.length > {i} && !hsv.pending", "the press's frame")
            times.append(d.execute_script("return [hsv.rangeMs.at(-1), hsv.rangeWorkMs.at(-1), hsv.frameMs.at(-1)]"))
            time.sleep(0.05)
        return colours, times
    finally:
        d.quit()


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and not argv[3].isdigit()):
        print("usage: bench_range.py SITE_DIR OUT_DIR [SESSIONS]", file=sys.stderr)
        return 2
    site, out = argv[1:3]
    sessions = int(argv[3]) if len(argv) == 4 else 3
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "photo-12mp-444.jpg")
    if not os.path.exists(path):
        photo(4000, 3000, noise=6.5).save(path, quality=95, subsampling=0)  # about 800,000 colours
    server, url = b.serve(site)
    try:
        print(f"{'12 Mpx photo, slider step':34} {'colours':>9} {'event to frame drawn':>22} {'range applied':>15}"
              f" {'frame':>13}")
        for surface in (False, True):
            for slider_id, end in (("h1", "hue"), ("s1", "saturation")):
                runs = [session(url, path, surface, slider_id) for _ in range(sessions)]
                colours = runs[0][0]
                every = [t for _, ts in runs for t in ts]

                def fig(i):
                    v = sorted(t[i] for t in every)
                    return f"{statistics.median(v):5.1f} / {v[int(0.9 * (len(v) - 1))]:5.1f} ms"
                name = ("surface" if surface else "outline (the cloud seen)") + ", " + end
                print(f"{name:34} {colours:9} {fig(0):>22} {fig(1):>15} {fig(2):>13}")
        print(f"(median / 90th percentile of {PRESSES} presses in each of {sessions} sessions)")
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
