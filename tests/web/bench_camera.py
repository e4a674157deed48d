#!/usr/bin/python3
"""The page following a camera in headless Chromium, a y4m video of a noisy
photo-like scene (made here, some 200,000 colours in a 640 x 480 frame, noise
more than most cameras give) standing in
for the camera at 30 frames a second: per size, the camera frames read and
dropped a second, each frame's read (its pixels taken from the video, into
the colour set and the copy shown: the page's own time) and the solid's
frame that follows it, in ms, and how the page took the frames' pixels.
Then 640 x 480 with a range set (the share of each frame's pixels in it
counted, its colours outside dimmed), and with the CPU throttled four times
(the DevTools protocol).
Median of SESSIONS browsers. Reports; asserts nothing.

Usage: bench_camera.py SITE_DIR OUT_DIR [SESSIONS [SECONDS]]   (default 3, 5)
Exit status: 0, or 2 for a bad command line.
"""
import os
import statistics
import sys
import time

from PIL import Image

import browser_test as b
import camera_test as c
from bench_picture import photo

FPS = 30


def write_y4m(path, w, h, frames=10):
    """Frames of one noisy scene, each with its own noise; full-range 4:2:0."""
    with open(path, "wb") as f:
        f.write(f"YUV4MPEG2 W{w} H{h} F{FPS}:1 Ip A1:1 C420jpeg\n".encode())
        for n in range(frames):
            ycc = photo(w, h, noise=8 + n).convert("YCbCr")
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
        for w, h, throttle, with_range in ((640, 480, 1, False), (640, 480, 1, True), (1280, 720, 1, False),
                                           (640, 480, 4, False)):
            y4m = os.path.abspath(os.path.join(out, f"camera-{w}x{h}.y4m"))
            if not os.path.exists(y4m):
                write_y4m(y4m, w, h)
            runs = [session(url, y4m, seconds, throttle, with_range) for _ in range(sessions)]
            med = {k: statistics.median(r[k] for r in runs) for k in ("read", "dropped", "ms", "ms95", "draw", "frame")}
            name = f"{w} x {h}" + (", range" if with_range else "") + (f", CPU / {throttle}" if throttle > 1 else "")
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
