#!/usr/bin/python3
"""A 12-megapixel picture's colours as a cloud on the web page, in headless
Chromium: the time from the file chosen (given to the page's file chooser)
to the cloud drawn, as the page measures it, split into the browser's
decoding and the reading of the pixels into the program's colour set (the
upload to WebGL, the bands read back, the set and the picture shown beside
the solid); then a range applied to the open picture (the colours of the
range among all 2^24, and every pixel fed again). PNG and JPEG, median of
SESSIONS browsers.

Then how the browser's JPEG decoder compares with the native reading
(libjpeg-turbo): with a range holding every colour, hsv-snapshot --mask-out
writes the picture as it decoded it, and the page shows it as the browser
did; the number of pixels that differ and by how much, per chroma
subsampling. Reports; asserts nothing.

Usage: bench_picture.py SITE_DIR HSV_SNAPSHOT OUT_DIR [SESSIONS]   (default 3)
Exit status: 0, or 2 for a bad command line.
"""
import os
import statistics
import subprocess
import sys

from PIL import Image, ImageChops

import browser_test as b

ALL = "0-360,0-100,0-100"

RANGE = """
const [text, done] = arguments;
const t0 = performance.now();
const field = document.getElementById('range');
field.value = text;
field.form.requestSubmit();
requestAnimationFrame(function wait() {
  if (hsv.pending) return requestAnimationFrame(wait);
  done(performance.now() - t0);
});
"""


def photo(w, h):
    """Smooth gradients with noise over them: a few million colours, as a
    photograph has, and no long runs that compress away."""
    noise = Image.effect_noise((w, h), 24)
    channels = [Image.linear_gradient("L").resize((w, h)), Image.radial_gradient("L").resize((w, h)),
                Image.linear_gradient("L").rotate(90).resize((w, h))]
    return Image.merge("RGB", [ImageChops.add(c, noise, 1.0, -128) for c in channels])


def time_open(url, path, sessions):
    times = []
    for _ in range(sessions):
        d = b.start_browser()
        d.set_script_timeout(300)
        try:
            b.load(d, url)
            b.open_picture(d, path)
            ms = d.execute_script("return hsv.pictureMs")
            ms["range"] = d.execute_async_script(RANGE, "340-40,30-100,20-100")
            ms["info"] = b.text(d, "picture-info")
            times.append(ms)
        finally:
            d.quit()
    return times


def jpeg_difference(url, snapshot, out, path):
    mask = os.path.join(out, "libjpeg.png")
    subprocess.run([snapshot, "--image", path, "--range", ALL, "--mask-out", mask, "-o",
                    os.path.join(out, "x.png")], check=True, timeout=120)
    w, h, _, _, rows = b.pngfile.read(mask)
    native = b"".join(rows)
    d = b.start_browser()
    d.set_script_timeout(300)
    try:
        b.load(d, url + "#range=" + ALL)
        b.open_picture(d, path)
        _, _, page = b.picture_shown(d)
    finally:
        d.quit()
    pixels = sum(page[i:i + 3] != native[i:i + 3] for i in range(0, len(native), 4))
    levels = [abs(page[i] - native[i]) for i in range(len(native)) if i % 4 != 3 and page[i] != native[i]]
    return w * h, pixels, max(levels, default=0), len(levels)


def main(argv):
    if len(argv) not in (4, 5) or (len(argv) == 5 and not argv[4].isdigit()):
        print("usage: bench_picture.py SITE_DIR HSV_SNAPSHOT OUT_DIR [SESSIONS]", file=sys.stderr)
        return 2
    site, snapshot, out = argv[1:4]
    sessions = int(argv[4]) if len(argv) == 5 else 3
    os.makedirs(out, exist_ok=True)
    big = photo(4000, 3000)
    files = [os.path.join(out, "photo-12mp.png"), os.path.join(out, "photo-12mp.jpg")]
    big.save(files[0], compress_level=6)
    big.save(files[1], quality=90)
    small = photo(1600, 1200)
    jpegs = []
    for subsampling, name in ((0, "4:4:4"), (1, "4:2:2"), (2, "4:2:0")):
        jpegs.append((name, os.path.join(out, f"photo-{subsampling}.jpg")))
        small.save(jpegs[-1][1], quality=90, subsampling=subsampling)
    server, url = b.serve(site)
    try:
        print(f"{'12-megapixel picture':22} {'bytes':>10} {'decode ms':>10} {'read ms':>8} {'chosen to drawn ms':>19}"
              f" {'range ms':>9}")
        for path in files:
            times = time_open(url, path, sessions)
            med = {k: statistics.median(t[k] for t in times) for k in ("decode", "read", "total", "range")}
            print(f"{os.path.basename(path):22} {os.path.getsize(path):10} {med['decode']:10.0f} {med['read']:8.0f}"
                  f" {med['total']:19.0f} {med['range']:9.0f}   {times[0]['info'].splitlines()[0]}")
            each = " ".join(f"{t['total']:.0f}" for t in times)
            print(f"{'':22} per session (chosen to drawn): {each}")
        print()
        print(f"{'JPEG 1600 x 1200, q90':22} {'pixels differ':>14} {'levels differ':>14} {'largest':>8}")
        for name, path in jpegs:
            n, pixels, largest, levels = jpeg_difference(url, snapshot, out, path)
            print(f"{name:22} {pixels:7} of {n} {levels:14} {largest:8}")
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
