#!/usr/bin/python3
"""A 12-megapixel picture's colours as a cloud on the web page, in headless
Chromium: the time from the file chosen (given to the page's file chooser)
to the cloud drawn, as the page measures it, split into the browser's
decoding and the reading of the pixels into the program's colour set and
counts (the upload to WebGL, the bands read back, the set, the counts and
the copy shown under the solid); then a first range applied to the open
picture (its pixels inside counted from the per-colour counts kept as it was
read). PNG and JPEG, median of SESSIONS browsers.

Then how the browser's JPEG decoder compares with the native reading
(libjpeg-turbo, through Pillow): the number of pixels that differ and by
how much, per chroma subsampling. Reports; asserts nothing.

Usage: bench_picture.py SITE_DIR OUT_DIR [SESSIONS]   (default 3)
Exit status: 0, or 2 for a bad command line.
"""
import base64
import os
import statistics
import sys

from PIL import Image, ImageChops

import browser_test as b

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


def photo(w, h, noise=24):
    """Smooth gradients with noise over them: a few million colours (at the
    default noise), and no long runs that compress away."""
    noise = Image.effect_noise((w, h), noise)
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


# The browser's own decoding of a file, through a 2D canvas as the page reads
# an opaque picture: RGBA, base64.
DECODE = """
const [data, done] = arguments;
const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
createImageBitmap(new Blob([bytes])).then((bitmap) => {
  const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d', { colorSpace: 'srgb' });
  c.drawImage(bitmap, 0, 0);
  const d = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  done(btoa(s));
});
"""


def jpeg_difference(url, path):
    """The browser's decoding of a JPEG against libjpeg-turbo's (Pillow's)."""
    native = Image.open(path).convert("RGBA").tobytes()
    w, h = Image.open(path).size
    d = b.start_browser()
    d.set_script_timeout(300)
    try:
        b.load(d, url)
        page = base64.b64decode(d.execute_async_script(DECODE, base64.b64encode(open(path, "rb").read()).decode()))
    finally:
        d.quit()
    pixels = sum(page[i:i + 3] != native[i:i + 3] for i in range(0, len(native), 4))
    levels = [abs(page[i] - native[i]) for i in range(len(native)) if i % 4 != 3 and page[i] != native[i]]
    return w * h, pixels, max(levels, default=0), len(levels)


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and not argv[3].isdigit()):
        print("usage: bench_picture.py SITE_DIR OUT_DIR [SESSIONS]", file=sys.stderr)
        return 2
    site, out = argv[1:3]
    sessions = int(argv[3]) if len(argv) == 4 else 3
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
            n, pixels, largest, levels = jpeg_difference(url, path)
            print(f"{name:22} {pixels:7} of {n} {levels:14} {largest:8}")
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
