#!/usr/bin/python3
"""Picks on the web page with a set of 8 pictures of 12 megapixels each, in
headless Chromium: the time from a pick's pointer release to the frame that
shows the range fitted to every picture's picks (as the page measures it,
from the event's time stamp), with its parts (the pick's pixels read and
counted, the fit, the range applied, the marks, the frame), then the time
the list takes to give every picture's share and figures (after that
frame, a picture at a time between other tasks). Also the time the 8 pictures take to join the set and the memory
the page holds then: the program's (WebAssembly) and the script's heap.
The photos are made here: smooth gradients with noise over them, each
shifted in colour, some 700,000 distinct colours each. Object picks
(rectangles) on two pictures, then background ones. Reports; asserts
nothing.

Usage: bench_set.py SITE_DIR OUT_DIR
Exit status: 0, or 2 for a bad command line.
"""
import os
import statistics
import sys
import time

from PIL import ImageChops
from selenium.webdriver import Keys

import browser_test as b
from bench_picture import photo

PICTURES = 8
W, H = 4000, 3000


def main(argv):
    if len(argv) != 3:
        print("usage: bench_set.py SITE_DIR OUT_DIR", file=sys.stderr)
        return 2
    site, out = argv[1:3]
    os.makedirs(out, exist_ok=True)
    paths = []
    base = photo(W, H, noise=1.5)
    for i in range(PICTURES):
        path = os.path.join(out, f"set-{i}.png")
        if not os.path.exists(path):
            shifted = base.rotate(180) if i % 2 else base
            ImageChops.offset(shifted, 300 * i, 200 * i).save(path, compress_level=1)
        paths.append(path)
    server, url = b.serve(site)
    d = b.start_browser()
    d.set_script_timeout(600)
    try:
        b.load(d, url)
        t0 = time.monotonic()
        adds = d.execute_script("return hsv.set.adds")
        d.find_element(b.By.ID, "picture-file").send_keys("\n".join(os.path.abspath(p) for p in paths))
        b.wait_for(d, f"return hsv.set.adds >= {adds + PICTURES}", "the pictures", 600)
        b.settle(d)
        joined = time.monotonic() - t0
        memory = d.execute_script("return [hsv.program.memory.buffer.byteLength, performance.memory?.usedJSHeapSize]")
        times, lists = [], []
        shown = PICTURES - 1
        for item, key, rects in ((7, None, [(500, 400, 900, 700), (2000, 1500, 2100, 1600)]),
                                 (3, None, [(100, 100, 300, 300)]),
                                 (3, Keys.SHIFT, [(3000, 2000, 3300, 2300), (3600, 100, 3800, 300)]),
                                 (7, Keys.SHIFT, [(1000, 2500, 1200, 2700)])):
            if item != shown:
                shown = item
                t1 = time.monotonic()
                b.show_item(d, item, 120)
                print(f"picture {item + 1} shown again in {time.monotonic() - t1:.1f} s", flush=True)
            p = b.SetPicture(d, paths[item], W)
            p.k = p.w / W
            p.at = lambda x, y, p=p: (round(x * p.k) - p.w // 2, round(y * p.k) - p.h // 2)
            for x0, y0, x1, y1 in rects:
                n = d.execute_script("return hsv.pickMs.length")
                p.pick(x0, y0, x1, y1, key)
                b.wait_for(d, f"return hsv.pickMs.length > {n}", "the pick's frame", 60)
                times.append(d.execute_script("return hsv.pickMs.at(-1)"))
                b.wait_for(d, "return !hsv.set.listing", "the list", 60)
                lists.append(d.execute_script("return hsv.set.listMs"))
        print(f"{PICTURES} pictures of {W} x {H}: joined the set in {joined:.1f} s; memory then: "
              f"program {memory[0] / 2**20:.0f} MiB, script heap {(memory[1] or 0) / 2**20:.0f} MiB")
        print(f"{'pick':>4} {'pixels read':>12} {'counted':>8} {'fit':>8} {'range':>8} {'marks':>8} {'frame':>8}"
              f" {'release to frame':>17} {'list after':>11}")
        for i, (t, l) in enumerate(zip(times, lists)):
            print(f"{i + 1:4} {t['read']:10.1f}ms {t['count']:6.1f}ms {t['fit']:6.1f}ms {t['range']:6.1f}ms"
                  f" {t['marks']:6.1f}ms {t['frame']:6.1f}ms {t['total']:15.1f}ms {l:9.1f}ms")
        print(f"median release to frame: {statistics.median(t['total'] for t in times):.1f} ms")
    finally:
        d.quit()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
