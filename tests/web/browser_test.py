#!/usr/bin/python3
"""The web version in a real browser: headless Chromium driven through
chromedriver, the site served from 127.0.0.1, real key and pointer events.
The canvas must equal hsv-snapshot's picture of the same view pixel for pixel,
and the sines and cosines the wasm module stores must equal the native
program's (written by TRIG_CHECK, which compares them with the web build's
table first).

Usage: browser_test.py SITE_DIR HSV_SNAPSHOT TRIG_CHECK OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import base64
import functools
import http.server
import json
import os
import signal
import subprocess
import sys
import threading
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import pngfile  # noqa: E402

from selenium import webdriver
from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

W, H = 800, 600
TEST_SECONDS = 120

# Counts the page's animation-frame requests from before its own script runs.
RAF_COUNTER = """
window.rafRequests = 0;
const request = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (f) => { window.rafRequests++; return request(f); };
"""


class Failure(Exception):
    pass


def check(ok, message):
    if not ok:
        raise Failure(message)


# --- PNG files (8-bit RGB or RGBA, as hsv-snapshot writes them) ---

def read_png(path):
    try:
        w, h, name, bpp, rows = pngfile.read(path)
    except ValueError as e:
        raise Failure(f"{path}: {e}")
    check(name in ("rgb", "rgba"), f"{path}: not 8-bit RGB(A)")
    return w, h, b"".join(bytes(b for i, b in enumerate(row) if i % bpp < 3) if bpp == 4 else row
                          for row in rows)


def write_png(path, w, h, rgb):
    pngfile.write_rgb(path, w, h, rgb, level=6)


# --- the site, the browser and the page ---

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def start_browser():
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless=new", "--window-size=1280,1024", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions"]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RAF_COUNTER})
    return driver


def wait_for(driver, script, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if driver.execute_script(script):
            return
        time.sleep(0.02)
    raise Failure(f"timed out waiting for {what}")


def settle(driver):
    """Waits until no frame is pending, so the canvas shows the current view."""
    wait_for(driver, "return !hsv.pending", "the frame")
    time.sleep(0.05)
    wait_for(driver, "return !hsv.pending", "the frame")


def load(driver, url):
    driver.get(url)
    wait_for(driver, "return window.hsv && hsv.program && hsv.frames >= 1", "the first frame")
    settle(driver)


def frames(driver):
    return driver.execute_script("return hsv.frames")


def view(driver):
    return driver.execute_script("return [hsv.program.state(0), hsv.program.state(1)]")


def canvas_rgb(driver):
    data = base64.b64decode(driver.execute_script("""
        const c = document.querySelector('canvas');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return btoa(s);"""))
    check(len(data) == W * H * 4, f"canvas holds {len(data)} bytes, not {W} x {H} RGBA")
    check(data[3::4] == b"\xff" * (W * H), "the canvas is not opaque")
    return bytes(b for i, b in enumerate(data) if i % 4 != 3)


class Suite:
    def __init__(self, site, snapshot, trig_check, out):
        self.snapshot, self.trig_check, self.out = snapshot, trig_check, out
        self.trig_json = os.path.join(out, "trig.json")
        self.server, self.url = serve(site)
        self.driver = start_browser()

    def expected(self, args):
        path = os.path.join(self.out, "expected.png")
        subprocess.run([self.snapshot, *args, "-o", path], check=True, timeout=60)
        w, h, rgb = read_png(path)
        check((w, h) == (W, H), f"hsv-snapshot wrote {w} x {h}")
        return rgb

    def same_picture(self, name, args):
        """The canvas against hsv-snapshot's picture; on a difference both are kept."""
        got, want = canvas_rgb(self.driver), self.expected(args)
        if got == want:
            return
        bad = sum(got[i:i + 3] != want[i:i + 3] for i in range(0, len(got), 3))
        where = os.path.join(self.out, name)
        os.makedirs(where, exist_ok=True)
        diff = b"".join(b"\xff\x00\xff" if got[i:i + 3] != want[i:i + 3] else b"\0\0\0"
                        for i in range(0, len(got), 3))
        for file, rgb in (("page.png", got), ("expected.png", want), ("diff.png", diff)):
            write_png(os.path.join(where, file), W, H, rgb)
        raise Failure(f"{bad} pixels differ from hsv-snapshot {' '.join(args)} (pictures in {where})")

    def console_errors(self):
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

    def close(self):
        self.driver.quit()
        self.server.shutdown()


# --- the tests ---

K = Keys
# name, keys pressed on the page (a string or a list), buttons clicked first, hsv-snapshot's options
VIEWS = [
    ("start", "", [], []),
    ("prism", "p", [], ["--prism"]),
    ("tree, upper case", "T", [], ["--tree"]),
    ("wireframe", "w", [], ["--wireframe"]),
    ("wireframe then surface", "wS", [], []),
    ("axes", "a", [], ["--axes"]),
    ("gamma", "1", [], ["--gamma"]),
    ("gamma on and off", "10", [], []),
    ("every mode", "PWTA1", [], ["--prism", "--wireframe", "--tree", "--axes", "--gamma"]),
    ("tilt stops at 0", K.ARROW_DOWN * 80, [], ["--tilt", "0"]),
    ("tilt stops at 180", K.ARROW_UP * 110, [], ["--tilt", "180"]),
    ("turn wraps right", K.ARROW_RIGHT, [], ["--turn", "359"]),
    ("turn wraps left", K.ARROW_LEFT * 361, [], ["--turn", "1"]),
    ("prism base from below, gamma, axes", "p1a" + K.ARROW_UP * 60 + K.ARROW_LEFT * 30, [],
     ["--prism", "--gamma", "--axes", "--tilt", "135", "--turn", "30"]),
    ("wireframe prism turned", "wp" + K.ARROW_RIGHT * 100 + K.ARROW_DOWN * 40, [],
     ["--wireframe", "--prism", "--turn", "260", "--tilt", "35"]),
    ("buttons, then a key", K.ARROW_UP, ["p", "a"], ["--prism", "--axes", "--tilt", "76"]),
]

# Keys that change nothing: no frame is drawn and the picture stays the start view.
NO_OP_KEYS = "s0xqQ\u0170" + K.ESCAPE + K.F1 + K.SPACE


def test_views(s):
    failures = []
    for name, keys, buttons, args in VIEWS:
        try:
            load(s.driver, s.url)
            for key in buttons:
                s.driver.find_element(By.CSS_SELECTOR, f'button[data-key="{key}"]').click()
            if keys:
                ActionChains(s.driver).send_keys(keys).perform()
            settle(s.driver)
            s.same_picture(name, args)
        except Failure as e:
            failures.append(f"{name}: {e}")
    check(not failures, "; ".join(failures))


def test_no_op_keys(s):
    load(s.driver, s.url)
    ActionChains(s.driver).send_keys(NO_OP_KEYS).perform()
    settle(s.driver)
    check(frames(s.driver) == 1, f"keys that change nothing drew {frames(s.driver) - 1} frames")
    check(view(s.driver) == [75, 0], f"view is {view(s.driver)}")
    s.same_picture("no-op keys", [])


def test_redisplay_on_demand(s):
    load(s.driver, s.url)
    time.sleep(0.5)
    idle = s.driver.execute_script("return [hsv.frames, rafRequests, hsv.pending]")
    check(idle == [1, 1, False], f"idle page: [frames, animation-frame requests, pending] = {idle}")
    # A burst of 20 keys in one task is one frame.
    s.driver.execute_script("""
        for (let i = 0; i < 19; i++) document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowLeft'}));
        document.dispatchEvent(new KeyboardEvent('keydown', {key: 'p'}));""")
    settle(s.driver)
    time.sleep(0.3)
    after = s.driver.execute_script("return [hsv.frames, rafRequests, hsv.pending]")
    check(after == [2, 2, False], f"after a burst: [frames, animation-frame requests, pending] = {after}")
    s.same_picture("burst", ["--prism", "--turn", "19"])


def test_drag(s):
    load(s.driver, s.url)
    canvas = s.driver.find_element(By.CSS_SELECTOR, "canvas")
    # 40 px right turns 40 degrees right (wraps to 320); 130 px up tilts to the stop at 180.
    (ActionChains(s.driver).move_to_element(canvas).click_and_hold()
     .move_by_offset(20, 0).move_by_offset(20, 0).move_by_offset(0, -130).release().perform())
    settle(s.driver)
    check(view(s.driver) == [180, 320], f"after the drag the view is [tilt, turn] = {view(s.driver)}")
    s.same_picture("drag", ["--tilt", "180", "--turn", "320"])


def test_trig_table_native(s):
    if os.path.exists(s.trig_json):
        os.remove(s.trig_json)
    run = subprocess.run([s.trig_check, s.trig_json], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, (run.stderr or run.stdout).strip())


def test_trig_equals_native(s):
    check(os.path.exists(s.trig_json), "no native values: trig-check did not run")
    native = json.load(open(s.trig_json))
    load(s.driver, s.url)
    stored = s.driver.execute_script("""
        const p = hsv.program, out = {tilt: [], turn: []};
        const hex = (v) => {
          const b = new DataView(new ArrayBuffer(8));
          b.setFloat64(0, v);
          return b.getBigUint64(0).toString(16).padStart(16, '0');
        };
        while (p.state(0) > 0) p.special(103);
        for (;;) {
          out.tilt[p.state(0)] = hex(p.state(2)) + ' ' + hex(p.state(3));
          if (p.state(0) === 180) break;
          p.special(101);
        }
        for (let i = 0; i < 360; i++) {
          p.special(100);
          out.turn[p.state(1)] = hex(p.state(4)) + ' ' + hex(p.state(5));
        }
        return out;""")
    check(len(native["tilt"]) == 181 and len(native["turn"]) == 360, "the native values are incomplete")
    bad = [f"tilt {n}" for n in range(181) if stored["tilt"][n] != native["tilt"][n]]
    bad += [f"turn {n}" for n in range(360) if stored["turn"][n] != native["turn"][n]]
    check(not bad, f"the wasm build stores other sines or cosines than the native one at {', '.join(bad[:10])}")


def test_page(s):
    load(s.driver, s.url)
    d = s.driver
    check(d.title == "HSV color model", f"title is {d.title!r}")
    size = d.execute_script("const c = document.querySelector('canvas'); "
                            "return [c.width, c.height, document.body.firstElementChild.firstElementChild === c]")
    check(size == [800, 600, True], f"first canvas [width, height, first element] = {size}")
    hosts = d.execute_script("return performance.getEntriesByType('resource').map(e => e.name)"
                             ".filter(n => !n.startsWith(location.origin))")
    check(not hosts, f"loaded from another host: {hosts}")
    # On a narrow screen the canvas is scaled down, pixelated, and the arrows do not scroll.
    d.set_window_size(420, 500)
    try:
        load(d, s.url)
        shown = d.execute_script("const c = document.querySelector('canvas'); "
                                 "return [c.getBoundingClientRect().width <= innerWidth, c.width, "
                                 "getComputedStyle(c).imageRendering, document.body.scrollHeight > innerHeight]")
        check(shown == [True, 800, "pixelated", True], f"narrow screen [fits, width, rendering, scrolls] = {shown}")
        ActionChains(d).send_keys(K.ARROW_DOWN * 5).perform()
        settle(d)
        check(d.execute_script("return scrollY") == 0, "the arrow keys scrolled the page")
        check(view(d) == [70, 0], f"view is {view(d)} after 5 arrow-downs")
        ActionChains(d).send_keys(K.SPACE).perform()  # the page can scroll: Space does
        wait_for(d, "return scrollY > 0", "Space to scroll the page", 5)
    finally:
        d.set_window_size(1280, 1024)


TESTS = [test_trig_table_native, test_trig_equals_native, test_page, test_views, test_no_op_keys,
         test_redisplay_on_demand, test_drag]


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    site, snapshot, trig_check, out = argv[1:]
    os.makedirs(out, exist_ok=True)

    def timeout(*_):
        raise Failure(f"took longer than {TEST_SECONDS} s")

    signal.signal(signal.SIGALRM, timeout)
    suite = Suite(site, snapshot, trig_check, out)
    passed = failed = 0
    try:
        for test in TESTS:
            signal.alarm(TEST_SECONDS)
            try:
                test(suite)
                errors = suite.console_errors()
                check(not errors, f"console errors: {errors}")
                print(f"ok   {test.__name__}")
                passed += 1
            except Exception as e:
                detail = str(e) if isinstance(e, Failure) else traceback.format_exc()
                print(f"FAIL {test.__name__}: {detail}")
                failed += 1
            finally:
                signal.alarm(0)
    finally:
        suite.close()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
