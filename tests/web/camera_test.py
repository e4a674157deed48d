#!/usr/bin/python3
"""The page's live camera in headless Chromium, with a y4m video of colour
patches made here standing in for the camera. The cloud of a frame must equal
hsv-snapshot --image of the very frame the page read (handed over by the page
as RGBA, since the colours pass through YUV on the way); frames keep coming
and are counted while the camera runs and stop when it stops or the tab is
hidden; Freeze keeps a frame (a range on it is hsv-snapshot --range's), Save
frame downloads exactly its pixels, Resume goes live again; a click on the
live picture picks; opening a file stops the camera; a refused permission is
said in one line and the page keeps working, and so is a page over plain
http from another host.

Usage: camera_test.py SITE_DIR HSV_SNAPSHOT OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import base64
import glob
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
from browser_test import check, wait_for, settle  # noqa: E402

from selenium.webdriver.common.by import By

TEST_SECONDS = 120
VW, VH, VFRAMES = 160, 120, 6

# Patches of plain colours, the row of them moving one patch along in each
# frame of the video, so that each frame differs from the last.
PATCHES = [(230, 30, 30), (30, 200, 40), (40, 60, 220), (240, 220, 40),
           (250, 250, 250), (128, 128, 128), (20, 20, 20), (250, 140, 20)]


def rgb_to_yuv(r, g, b):
    """BT.601, studio range, as a camera sends it."""
    y = 16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256
    u = 128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256
    v = 128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256
    return [max(0, min(255, round(c))) for c in (y, u, v)]


def write_y4m(path, w=VW, h=VH, frames=VFRAMES, fps=30):
    """A 4:2:0 y4m video: columns of patches in the top half, a row of them
    in the bottom half, shifted one patch each frame."""
    pw = w // len(PATCHES)
    with open(path, "wb") as f:
        f.write(f"YUV4MPEG2 W{w} H{h} F{fps}:1 Ip A1:1 C420jpeg\n".encode())
        for n in range(frames):
            def colour(x, y):
                if y >= h * 3 // 4:  # a ramp of many colours, for a cloud of more than the patches
                    return ((x * 255) // (w - 1), ((y - h * 3 // 4) * 255) // (h // 4), (n * 40) % 256)
                k = x // pw if y < h // 2 else (x // pw + n + (y * 3) // h) % len(PATCHES)
                return PATCHES[min(k, len(PATCHES) - 1)]
            yuv = [[rgb_to_yuv(*colour(x, y)) for x in range(w)] for y in range(h)]
            plane_y = bytes(yuv[y][x][0] for y in range(h) for x in range(w))
            plane_u = bytes(yuv[y][x][1] for y in range(0, h, 2) for x in range(0, w, 2))
            plane_v = bytes(yuv[y][x][2] for y in range(0, h, 2) for x in range(0, w, 2))
            f.write(b"FRAME\n" + plane_y + plane_u + plane_v)


def start_browser(y4m=None, deny=False, extra=()):
    """A browser whose camera is the fake device, playing 'y4m' where given;
    its permission prompts answered yes, or no with 'deny'."""
    args = ["--use-fake-device-for-media-stream"]
    if y4m:
        args.append(f"--use-file-for-fake-video-capture={y4m}")
    args.append("--deny-permission-prompts" if deny else "--use-fake-ui-for-media-stream")
    return bt.start_browser([*args, *extra], script=None)


def text(d, element_id):
    return d.execute_script(f"return document.getElementById('{element_id}').textContent")


def camera(d, what):
    return d.execute_script(f"return hsv.camera.{what}")


def frame_rgba(d):
    """The frame the page read last: width, height, RGBA bytes."""
    w, h, data = d.execute_script("""
        const f = hsv.camera.frame();
        let s = '';
        for (let i = 0; i < f.rgba.length; i += 0x8000) s += String.fromCharCode.apply(null, f.rgba.subarray(i, i + 0x8000));
        return [f.width, f.height, btoa(s)];""")
    return w, h, base64.b64decode(data)


def frames_move(d, seconds=1.5):
    before = camera(d, "frames")
    time.sleep(seconds)
    return camera(d, "frames") - before


class Suite:
    def __init__(self, site, snapshot, out):
        self.snapshot, self.out = snapshot, out
        self.y4m = os.path.abspath(os.path.join(out, "patches.y4m"))
        write_y4m(self.y4m)
        self.server, self.url = bt.serve(site)
        self.driver = start_browser(self.y4m)
        self.denied = None

    def console_errors(self):
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def close(self):
        self.driver.quit()
        if self.denied:
            self.denied.quit()
        self.server.shutdown()


def start_camera(d, url):
    bt.load(d, url)
    d.find_element(By.ID, "camera").click()
    wait_for(d, "return hsv.camera.frames >= 3", "camera frames")
    check(text(d, "camera") == "Stop camera", f"the button says {text(d, 'camera')!r}")
    check(text(d, "camera-message") == "", f"message: {text(d, 'camera-message')!r}")


RANGE = "340-60,40-100,30-100"


def same_but_name(s, path, args):
    """The canvas against hsv-snapshot --image of the frame: the overlay's
    first line names the camera where hsv-snapshot names the file, every
    other pixel must be the same."""
    got = bt.canvas_rgb(s.driver)
    want_path = os.path.join(s.out, "camera-expected.png")
    subprocess.run([s.snapshot, "--image", path, *args, "-o", want_path], check=True, timeout=60)
    want = bt.read_png(want_path)[2]
    name_line = lambda i: 138 <= (i // 3) // bt.W < 158 and (i // 3) % bt.W < 400  # noqa: E731
    bad = [i // 3 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3] and not name_line(i)]
    if bad:
        bt.write_png(os.path.join(s.out, "camera-page.png"), bt.W, bt.H, got)
    check(not bad, f"{len(bad)} pixels differ from hsv-snapshot --image of the frame {' '.join(args)}, first at "
                   f"{bad[:1] and divmod(bad[0], bt.W)[::-1]} (pictures in {s.out})")


def test_camera_cloud_is_the_frame_read(s):
    d = s.driver
    start_camera(d, s.url)
    info = text(d, "picture-info").split("\n")
    check(len(info) == 2 and info[0].startswith("camera: ")
          and re.fullmatch(rf"{VW} x {VH}, \d+ colours", info[1]), f"overlay lines: {info!r}")
    d.find_element(By.ID, "freeze").click()
    check(text(d, "freeze") == "Resume", f"the freeze button says {text(d, 'freeze')!r}")
    read = camera(d, "frames")
    settle(d)
    w, h, rgba = frame_rgba(d)
    check((w, h) == (VW, VH), f"the frame is {w} x {h}")
    check(rgba[3::4] == b"\xff" * (w * h), "the frame is not opaque")
    rgb = bytes(b for i, b in enumerate(rgba) if i % 4 != 3)
    # The colours went through YUV: not the patches' own, but close to them.
    centre = (h // 4 * w + 3) * 3
    check(all(abs(a - b) <= 12 for a, b in zip(rgb[centre:centre + 3], PATCHES[0])),
          f"the top-left patch reads {tuple(rgb[centre:centre + 3])}, not near {PATCHES[0]}")
    path = os.path.join(s.out, "camera-frame.png")
    bt.pngfile.write_rgba(path, w, h, rgba)
    same_but_name(s, path, [])
    # The picture shown beside the solid is that frame too.
    sw, sh, shown = bt.picture_shown(d)
    want = bt.shown_expected(path, b"\xff" * (w * h), sw, sh)
    check(bt.same_rgba(shown, want) == 0, f"{bt.same_rgba(shown, want)} pixels of the picture shown differ from the frame")
    time.sleep(0.5)
    check(camera(d, "frames") == read, "frames are read while frozen")
    # Save frame: exactly the frame's pixels.
    where = os.path.join(s.out, "downloads")
    os.makedirs(where, exist_ok=True)
    for old in glob.glob(os.path.join(where, "*")):
        os.remove(old)
    d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": os.path.abspath(where)})
    d.find_element(By.ID, "save-frame").click()
    end = time.monotonic() + 20
    while not glob.glob(os.path.join(where, "camera-*.png")) and time.monotonic() < end:
        time.sleep(0.1)
    saved = glob.glob(os.path.join(where, "camera-*.png"))
    check(saved, f"no camera frame downloaded: {os.listdir(where)}")
    time.sleep(0.2)
    sw, sh, srgb = bt.read_png(saved[0])
    check((sw, sh) == (w, h) and srgb == rgb, "the saved frame differs from the frame read")
    # A range on the frozen frame: the dimmed cloud and the share in it are
    # hsv-snapshot's.
    field = d.find_element(By.ID, "range")
    field.send_keys(RANGE, bt.K.ENTER)
    settle(d)
    same_but_name(s, path, ["--range", RANGE])
    share = text(d, "picture-info").split("\n")[-1]
    check(re.fullmatch(r"in range: \d+\.\d% of pixels", share), f"info: {share!r}")
    # Resume: live again, the range kept.
    d.find_element(By.ID, "freeze").click()
    check(frames_move(d) > 0, "no frames after Resume")
    check(text(d, "picture-info").split("\n")[-1].startswith("in range: "), "the range's share is gone when live")


def test_camera_counts_and_stop(s):
    d = s.driver
    start_camera(d, s.url)
    moved = frames_move(d, 2)
    # The fake camera sends 30 frames a second; some are read, the rest counted dropped.
    dropped = camera(d, "dropped")
    check(moved >= 10, f"only {moved} frames read in 2 s")
    counts = text(d, "camera-info")
    check(re.fullmatch(r"Camera frames read: \d+, dropped: \d+, last read in \d+\.\d ms", counts), f"counts: {counts!r}")
    check(len(camera(d, "ms")) > 0, "no read times kept")
    # A click on the live picture picks the colour of the frame shown then.
    d.find_element(By.ID, "picture").click()
    check(re.match(r"1 pick, 1 colour: range ", text(d, "pick-info")), f"pick: {text(d, 'pick-info')!r}")
    check(d.find_element(By.ID, "range").get_attribute("value"), "the pick set no range")
    check(frames_move(d, 1) > 0, "the camera stopped after a pick")
    # A hidden tab reads nothing (the page is told so as a browser tells it),
    # and reads again when shown.
    hide = ("Object.defineProperty(document, 'hidden', { configurable: true, get: () => %s });"
            "document.dispatchEvent(new Event('visibilitychange'));")
    d.execute_script(hide % "true")
    time.sleep(0.2)
    check(frames_move(d, 1) == 0 and camera(d, "live"), "frames read while the tab is hidden")
    d.execute_script(hide % "false")
    check(frames_move(d, 1) > 0, "no frames once the tab is shown again")
    # Stop: no more frames, the tracks ended, the last frame kept as the picture.
    d.find_element(By.ID, "camera").click()
    check(text(d, "camera") == "Start camera", f"the button says {text(d, 'camera')!r} after Stop")
    check(not camera(d, "live"), "still live after Stop")
    check(frames_move(d, 1) == 0, "frames read after Stop")
    check(text(d, "picture-info").startswith("camera: "), "the last frame is gone after Stop")
    del dropped
    # Opening a picture stops the camera.
    d.find_element(By.ID, "camera").click()
    wait_for(d, "return hsv.camera.live", "the camera again")
    path = bt.make_picture(os.path.join(s.out, "colours.png"))
    bt.open_picture(d, path)
    check(not camera(d, "live"), "the camera runs on after a picture was opened")
    check(text(d, "picture-info").startswith("colours.png"), f"info: {text(d, 'picture-info')!r}")
    check(frames_move(d, 1) == 0, "frames read after a picture was opened")


def test_camera_refused(s):
    s.denied = d = start_browser(s.y4m, deny=True)
    bt.load(d, s.url)
    d.find_element(By.ID, "camera").click()
    wait_for(d, "return document.getElementById('camera-message').textContent !== ''", "the refusal")
    msg = text(d, "camera-message")
    check("not allowed" in msg and "\n" not in msg, f"message: {msg!r}")
    check(text(d, "camera") == "Start camera" and not camera(d, "live"), "the camera counts as started")
    # The page still works: a key still turns the solid.
    before = d.execute_script("return hsv.frames")
    d.find_element(By.TAG_NAME, "body").send_keys("p")
    wait_for(d, f"return hsv.frames > {before}", "a frame after a key")


def test_camera_plain_http(s):
    """A page over plain http from a host other than this machine's own
    (a name the browser resolves to 127.0.0.1, so nothing leaves it) is no
    secure context: the page says why there is no camera."""
    d = start_browser(s.y4m, extra=["--host-resolver-rules=MAP camera.example 127.0.0.1"])
    try:
        port = s.server.server_address[1]
        d.get(f"http://camera.example:{port}/")
        wait_for(d, "return window.hsv && hsv.program && hsv.frames >= 1", "the first frame")
        check(not d.execute_script("return window.isSecureContext"), "the page counts as secure")
        d.find_element(By.ID, "camera").click()
        msg = text(d, "camera-message")
        check(msg.startswith("Browsers give the camera only to secure pages") and f"camera.example:{port}" in msg,
              f"message: {msg!r}")
        check(not camera(d, "live") and camera(d, "frames") == 0, "a camera started")
    finally:
        d.quit()


def test_camera_choice(s):
    """Two cameras (the fake device's own pattern, twice): the page offers
    the choice, and choosing the other one reads its frames."""
    d = start_browser(extra=["--use-fake-device-for-media-stream=device-count=2"])
    try:
        start_camera(d, s.url)
        wait_for(d, "return !document.getElementById('camera-choice').hidden", "the choice of camera")
        options = d.execute_script(
            "return [...document.getElementById('camera-choice').options].map((o) => [o.value, o.selected])")
        check(len(options) == 2 and sum(sel for _, sel in options) == 1, f"options: {options}")
        other = next(v for v, sel in options if not sel)
        d.execute_script("""const c = document.getElementById('camera-choice');
            c.value = arguments[0]; c.dispatchEvent(new Event('change'));""", other)
        wait_for(d, "return hsv.camera.live && document.getElementById('camera-choice').value === arguments[0]",
                 "the other camera", args=(other,))
        check(frames_move(d) > 0, "no frames from the other camera")
        check(text(d, "camera-message") == "", f"message: {text(d, 'camera-message')!r}")
    finally:
        d.quit()


def test_camera_in_use(s):
    """A camera another program holds: the browser refuses it as unreadable
    (the fake device cannot be held, so the refusal is the browser's own
    error, raised in its place); the page says so in one line and keeps
    working."""
    d = s.driver
    bt.load(d, s.url)
    d.execute_script("""navigator.mediaDevices.getUserMedia = () =>
        Promise.reject(new DOMException('Could not start video source', 'NotReadableError'));""")
    d.find_element(By.ID, "camera").click()
    wait_for(d, "return document.getElementById('camera-message').textContent !== ''", "the message")
    msg = text(d, "camera-message")
    check("in use" in msg and "\n" not in msg, f"message: {msg!r}")
    check(text(d, "camera") == "Start camera" and not camera(d, "live"), "the camera counts as started")


def test_camera_add_frame(s):
    """Add frame keeps the camera's frame in the set while the camera goes
    on: the PNG the page keeps of it is a frame the camera gave (its share
    under a range is hsv-range's on that PNG, as the item says), and the
    item shown is that frame."""
    d = s.driver
    start_camera(d, s.url)
    wait_for(d, "return !document.getElementById('add-frame').disabled", "Add frame")
    d.find_element(By.ID, "add-frame").click()
    wait_for(d, "return hsv.set.adds === 1", "the frame to join the set", 10)
    check(camera(d, "live") and frames_move(d, 1.0) > 0, "the camera stopped for Add frame")
    name = d.execute_script("return document.querySelector('#pictures li .name').textContent")
    check(name.startswith("camera "), f"the frame is named {name!r}")
    stored = bt.stored_files(d)
    check(list(stored) == [name], f"the store keeps {list(stored)}")
    path = os.path.join(s.out, "added-frame.png")
    with open(path, "wb") as f:
        f.write(stored[name])
    w, h, rgb = bt.read_png(path)
    check((w, h) == (VW, VH), f"the frame kept is {w} x {h}")
    bt.type_range(d, RANGE)
    share = d.execute_script("return document.querySelector('#pictures li .share').textContent")
    want = bt.hsv_range(s, RANGE, path)[0]
    check(share == want, f"the frame's share: {share!r}, hsv-range {want!r}")
    # Shown (undimmed: no range), the item is that frame; the camera stops for it.
    d.find_element(By.ID, "range-clear").click()
    bt.show_item(d, 0)
    sw, _, shown = bt.picture_shown(d)
    k = sw // VW  # shown k times its size
    got = b"".join(shown[4 * ((y * k) * sw + x * k):][:3] for y in range(VH) for x in range(VW))
    check(got == rgb, "the item shown is not the frame kept")


TESTS = [test_camera_cloud_is_the_frame_read, test_camera_add_frame, test_camera_counts_and_stop, test_camera_refused,
         test_camera_plain_http, test_camera_choice, test_camera_in_use]


def main(argv):
    return bt.run_file(argv, __doc__.strip().splitlines()[-2], TESTS, Suite, TEST_SECONDS)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
