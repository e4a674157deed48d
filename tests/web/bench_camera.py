#!/usr/bin/python3
"""The page following a camera in headless Chromium, a y4m video of a noisy
photo-like scene (made here, some 200,000 colours in a 640 x 480 frame, noise
more than most cameras give) standing in
for the camera at 30 frames a second: per size, the camera frames read and
dropped a second, each frame's read (its pixels taken from the video, into
the colour set and the copy shown: the page's own time) and the solid's
frame that follows it, in ms, and how the page took the frames' pixels.
Then 640 x 480 with a range set (the share of each frame's pixels in it
counted, its colours outside dimmed), with the CPU throttled four times
(the DevTools protocol), and a room-like scene of plain things under one
light with a sensor's noise, nearer what a webcam gives (some 25,000
colours), without and with the range.
Median of SESSIONS browsers. Reports; asserts nothing.

Usage: bench_camera.py SITE_DIR OUT_DIR [SESSIONS [SECONDS]]   (default 3, 5)
Exit status: 0, or 2 for a bad command line.
"""
import os
import statistics
import sys
import time

from PIL import Image, ImageChops, ImageDraw

import browser_test as b
import camera_test as c
from bench_picture import photo

FPS = 30


def room(w, h, noise=6):
    """A room as a webcam sees it: a wall, a table and a few things of plain
    colours, lit from one side, with a sensor's noise in each channel (some
    25,000 colours at 640 x 480 once through 4:2:0)."""
    light = Image.linear_gradient("L").rotate(90).resize((w, h)).point(lambda v: 110 + v * 145 // 255)
    base = Image.new("RGB", (w, h), (200, 190, 170))
    d = ImageDraw.Draw(base)
    d.rectangle([0, h * 3 // 5, w, h], fill=(140, 95, 60))
    d.ellipse([w // 5, h // 4, w // 5 + w // 4, h // 4 + w // 4], fill=(210, 40, 35))
    d.rectangle([w // 2, h // 3, w // 2 + w // 6, h * 3 // 5 + h // 10], fill=(40, 90, 170))
    d.rectangle([w * 3 // 4, h // 2, w * 3 // 4 + w // 10, h * 3 // 5 + h // 8], fill=(240, 200, 40))
    lit = Image.merge("RGB", [ImageChops.multiply(c, light) for c in base.split()])
    return Image.merge("RGB", [ImageChops.add(c, Image.effect_noise((w, h), noise), 1.0, -128) for c in lit.split()])


def write_y4m(path, w, h, frames=10, scene="noisy"):
    """Frames of one scene, each with its own noise; full-range 4:2:0."""
    with open(path, "wb") as f:
        f.write(f"YUV4MPEG2 W{w} H{h} F{FPS}:1 Ip A1:1 C420jpeg\n".encode())
        for n in range(frames):
            frame = photo(w, h, noise=8 + n) if scene == "noisy" else room(w, h)
            ycc = frame.convert("YCbCr")
            y, cb, cr = ycc.split()
            half = (w // 2, h // 2)
            f.write(b"FRAME\n" + y.tobytes() + cb.resize(half, Image.BOX).tobytes() + cr.resize(half, Image.BOX).tobytes())


RANGE = "20-200,10-90,20-100"


def session(url, y4m, seconds, throttle, with_range=False):
    d = c.start_browser(y4m)
    try:
        b.load(d, url + ("#range=" + RANGE.replace(",", "%2C") if with_range else ""))
        if throttle > 1:
            d.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": throttle})
        d.find_element(b.By.ID, "camera").click()
        b.wait_for(d, "return hsv.camera.frames >= 10", "camera frames", 60)
        d.execute_script("hsv.camera.frames = 0; hsv.camera.dropped = 0; hsv.camera.ms.length = 0; hsv.camera.drawMs.length = 0; hsv.frameMs.length = 0;")
        t0 = time.monotonic()
        time.sleep(seconds)
        read, dropped, ms, draw_ms, frame_ms, taken, info = d.execute_script(
            "return [hsv.camera.frames, hsv.camera.dropped, hsv.camera.ms.slice(), hsv.camera.drawMs.slice(),"
            " hsv.frameMs.slice(), hsv.camera.taken,"
            " document.getElementById('picture-info').textContent]")
        took = time.monotonic() - t0
        return {"read": read / took, "dropped": dropped / took, "ms": statistics.median(ms),
                "ms95": sorted(ms)[int(0.95 * (len(ms) - 1))], "frame": statistics.median(frame_ms),
                "draw": statistics.median(draw_ms), "taken": taken or "canvas",
                "colours": info.split("\n")[1] if "\n" in info else info}
    finally:
        d.quit()


def main(argv):
    if len(argv) not in (3, 4, 5) or not all(a.isdigit() for a in argv[3:]):
        print("usage: bench_camera.py SITE_DIR OUT_DIR [SESSIONS [SECONDS]]", file=sys.stderr)
        return 2
    site, out = argv[1:3]
    sessions = int(argv[3]) if len(argv) > 3 else 3
    seconds = int(argv[4]) if len(argv) > 4 else 5
    os.makedirs(out, exist_ok=True)
    server, url = b.serve(site)
    try:
        print(f"{'camera at ' + str(FPS) + ' fps':24} {'read/s':>7} {'dropped/s':>9} {'read ms':>8} {'p95':>6} {'video':>6}"
              f" {'frame ms':>9}   colours, frames taken by")
        for w, h, throttle, with_range, scene in ((640, 480, 1, False, "noisy"), (640, 480, 1, True, "noisy"),
                                                  (1280, 720, 1, False, "noisy"), (640, 480, 4, False, "noisy"),
                                                  (640, 480, 1, False, "room"), (640, 480, 1, True, "room")):
            y4m = os.path.abspath(os.path.join(out, f"camera-{scene}-{w}x{h}.y4m"))
            if not os.path.exists(y4m):
                write_y4m(y4m, w, h, scene=scene)
            runs = [session(url, y4m, seconds, throttle, with_range) for _ in range(sessions)]
            med = {k: statistics.median(r[k] for r in runs) for k in ("read", "dropped", "ms", "ms95", "draw", "frame")}
            name = f"{w} x {h}" + (", room" if scene == "room" else "") + (", range" if with_range else "") + (f", CPU / {throttle}" if throttle > 1 else "")
            print(f"{name:24} {med['read']:7.1f} {med['dropped']:9.1f} {med['ms']:8.2f} {med['ms95']:6.2f} {med['draw']:6.2f}"
                  f" {med['frame']:9.2f}   {runs[0]['colours']}, {'/'.join(sorted(set(r['taken'] for r in runs)))}")
            print(f"{'':24} per session, read/s: " + " ".join(f"{r['read']:.1f}" for r in runs))
        print("(read ms: a camera frame's pixels taken from the video, into the colour set and the copy"
              " shown, the page's own time, median and 95th percentile; video: of that, the pixels taken from"
              " the video (copied by the browser, or drawn on a canvas and read back); frame ms:"
              " the solid's frame drawn after it, the kept solid laid and the cloud projected, median)")
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
