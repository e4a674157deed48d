#!/usr/bin/python3
"""The web version in a real browser: headless Chromium driven through
chromedriver, the site served from 127.0.0.1, real key and pointer events.
The canvas must equal hsv-snapshot's picture of the same view pixel for pixel,
and the sines and cosines the wasm module stores must equal the native
program's (written by TRIG_CHECK, which compares them with the web build's
table first). Around the picture: the address that names the view and the
marks, the read-out of the pixel under the pointer, the marks and the saved
PNG. A picture's colours as a cloud: PNG files made here, opened through the
file chooser, dropped and pasted, against hsv-snapshot --image with and
without --range, the picture shown under the solid against the picture
dimmed outside --mask-out's mask, and bad files refused with the view kept.
The range: its shape without a picture, the sliders moved by the pointer and
by their arrow keys (which do not turn the solid), picks by click and drag
against hsv-range --fit, object and background picks against hsv-range --fit
... --not (the wrong pixels marked against hsv-snapshot's mask, refusals,
Undo and Clear), the code panel's bounds against hsv-range --opencv, and the
saved mask against hsv-snapshot --mask-out.

Usage: browser_test.py SITE_DIR HSV_SNAPSHOT TRIG_CHECK OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import base64
import functools
import glob
import http.server
import json
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time
import traceback
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import pngfile  # noqa: E402

from selenium import webdriver
from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.by import By
from selenium.webdriver.support.select import Select

W, H = 800, 600
TEST_SECONDS = 120

# Counts the page's animation-frame requests from before its own script runs.
RAF_COUNTER = """
window.rafRequests = 0;
const request = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (f) => { window.rafRequests++; return request(f); };
"""


class Skipped(Exception):
    """A test that cannot run here, and why (said as such, never as a pass)."""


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


def start_browser(args=(), script=RAF_COUNTER):
    """Headless Chromium with the tests' own flags and 'args'; 'script' (if
    any) runs in every page before its own."""
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless=new", "--window-size=1280,1024", "--disable-dev-shm-usage",
                "--no-first-run", "--disable-extensions", *args]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(30)
    driver.set_script_timeout(30)
    if script:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
    return driver


def wait_for(driver, script, what, seconds=20, args=()):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if driver.execute_script(script, *args):
            return
        time.sleep(0.02)
    raise Failure(f"timed out waiting for {what}")


def settle(driver):
    """Waits until no frame is pending, so the canvas shows the current view."""
    wait_for(driver, "return !hsv.pending", "the frame")
    time.sleep(0.05)
    wait_for(driver, "return !hsv.pending", "the frame")


def clear_store(driver, url):
    """Empties what the page keeps in the browser for the next visit (its set
    of pictures, their picks and the view), as a first visit finds it."""
    origin = re.match(r"https?://[^/]+", url).group(0)
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "indexeddb"})


def load(driver, url, keep=False):
    """Opens a fresh page (going to an address that differs only after '#'
    would just change the hash of the page already open), with nothing
    kept from earlier pages unless 'keep'."""
    driver.get("about:blank")
    if not keep:
        clear_store(driver, url)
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


def text(driver, element_id):
    return driver.execute_script(f"return document.getElementById('{element_id}').textContent")


def open_panel(driver, panel):
    """Opens one of the page's panels (help, keys, marks, the set of
    pictures) as a user does, by its summary, unless it is open."""
    if not driver.execute_script("return document.getElementById(arguments[0]).open", panel):
        driver.find_element(By.CSS_SELECTOR, f"#{panel} > summary").click()
    wait_for(driver, "return document.getElementById(arguments[0]).open", f"{panel} to open", 5, (panel,))


def marks_listed(driver):
    return driver.execute_script("return [...document.querySelectorAll('#marks li span')].map(e => e.textContent)")


# Where the last pointer event reached the page, for the pixel it points at.
POINTER_SPY = """
window.pointerAt = null;
document.addEventListener('pointermove', (e) => (window.pointerAt = [e.clientX, e.clientY]), true);
"""

# The canvas pixel under the last pointer event (however CSS scales the
# canvas), its colour as #rrggbb, and the read-out shown.
UNDER_POINTER = """
const c = document.querySelector('canvas'), r = c.getBoundingClientRect();
const x = Math.floor((pointerAt[0] - r.left) * c.width / r.width);
const y = Math.floor((pointerAt[1] - r.top) * c.height / r.height);
const d = c.getContext('2d').getImageData(x, y, 1, 1).data;
const hex = '#' + [d[0], d[1], d[2]].map(v => v.toString(16).padStart(2, '0')).join('');
return [x, y, hex, document.getElementById('readout').textContent];
"""


def point_at(driver, x, y):
    """Moves the mouse to canvas pixel (x, y) of an unscaled canvas."""
    canvas = driver.find_element(By.CSS_SELECTOR, "canvas")
    # All of it in view (a panel at the foot of the page may have scrolled it).
    driver.execute_script("arguments[0].scrollIntoView({block: 'nearest'})", canvas)
    ActionChains(driver).move_to_element_with_offset(canvas, x - W // 2, y - H // 2).perform()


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
            if buttons:
                open_panel(s.driver, "keys-panel")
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


# --- the address, the read-out, the marks and the saved picture ---

# address, hsv-snapshot's options for it
ADDRESSES = [
    ("#tilt=120&turn=30&prism&axes&mark=orange&mark=%232158a6",
     ["--tilt", "120", "--turn", "30", "--prism", "--axes", "--mark", "orange", "--mark", "#2158a6"]),
    ("#tilt=0&turn=359&tree&wireframe&gamma&mark=hsv(200%2C%2050%25%2C%2080%25)",
     ["--tilt", "0", "--turn", "359", "--tree", "--wireframe", "--gamma", "--mark", "hsv(200, 50%, 80%)"]),
]


def test_address_shows_view(s):
    d = s.driver
    failures = []
    for address, args in ADDRESSES:
        try:
            load(d, s.url + address)
            check(frames(d) == 1, f"{address}: {frames(d)} frames drawn to reach it, not 1")
            check(d.execute_script("return location.hash") == address, f"{address} became {d.current_url}")
            check(d.execute_script("return document.getElementById('note').hidden"), f"{address}: a note is shown")
            s.same_picture(f"address {address}", args)
        except Failure as e:
            failures.append(str(e))
    check(not failures, "; ".join(failures))
    # The user edits the address: the new one applies, marks included.
    d.execute_script("location.hash = '#turn=90&mark=teal'")
    wait_for(d, "return hsv.frames === 2 && !hsv.pending", "the frame of the edited address")
    check(marks_listed(d) == ["teal"], f"marks listed: {marks_listed(d)}")
    s.same_picture("edited address", ["--turn", "90", "--mark", "teal"])


def test_address_follows_view(s):
    d = s.driver
    load(d, s.url)
    entries = d.execute_script("return history.length")
    check(d.execute_script("return location.hash") == "", "the start view has an address")
    ActionChains(d).send_keys("pa" + K.ARROW_RIGHT * 3 + K.ARROW_UP * 5).perform()
    wait_for(d, "return location.hash === '#tilt=80&turn=357&prism&axes'", "the address of the keys' view", 5)
    open_panel(d, "keys-panel")
    d.find_element(By.CSS_SELECTOR, 'button[data-key="w"]').click()
    ActionChains(d).send_keys("1t" + K.ARROW_LEFT).perform()
    want = "#tilt=80&turn=358&prism&tree&wireframe&axes&gamma"
    wait_for(d, f"return location.hash === '{want}'", f"{want}, not {d.execute_script('return location.hash')}", 5)
    ActionChains(d).send_keys("0Tsa").perform()
    wait_for(d, "return location.hash === '#tilt=80&turn=358&prism'", "the modes off again", 5)
    check(d.execute_script("return history.length") == entries, "the address added history entries")
    # The address brings the view back.
    load(d, d.current_url)
    check(view(d) == [80, 358], f"reloaded view is {view(d)}")
    s.same_picture("address reloaded", ["--tilt", "80", "--turn", "358", "--prism"])


# canvas pixels of the start view: on the solid (top, faces, near the base), then the background
HOVER_POINTS = [(500, 150), (600, 160), (560, 250), (450, 200), (500, 300), (520, 400)]
BACKGROUND = (150, 500)


def test_readout(s):
    d = s.driver
    load(d, s.url)
    d.execute_script(POINTER_SPY)
    drawn = frames(d)
    for x, y in HOVER_POINTS:
        point_at(d, x, y)
        px, py, pixel, line = d.execute_script(UNDER_POINTER)
        check((px, py) == (x, y), f"pointed at {x},{y}, the page got {px},{py}")
        check(re.fullmatch(r"H [\d.]+° S [\d.]+% V [\d.]+%  R \d+ G \d+ B \d+  #[0-9a-f]{6}", line),
              f"read-out at {x},{y}: {line!r}")
        check(line.endswith(pixel), f"read-out at {x},{y} is {line!r}; the canvas shows {pixel}")
    point_at(d, *BACKGROUND)
    line = text(d, "readout")
    check("background" in line and "#" not in line, f"read-out over the background: {line!r}")
    check(d.execute_script("return document.getElementById('mark-here').disabled"),
          "Mark this colour is enabled over the background")
    check(frames(d) == drawn and not d.execute_script("return hsv.pending"), "pointing drew a frame")
    # With the gamma curve on, the drawn colour is the canvas's and the model's is named as such.
    load(d, s.url + "#gamma")
    d.execute_script(POINTER_SPY)
    point_at(d, *HOVER_POINTS[2])
    _, _, pixel, line = d.execute_script(UNDER_POINTER)
    check(line.endswith(f"(model colour; drawn {pixel})"), f"read-out with gamma: {line!r}; canvas {pixel}")
    # A scaled canvas: the pointer's pixel is found through the scale.
    d.set_window_size(700, 900)
    try:
        load(d, s.url)
        d.execute_script(POINTER_SPY)
        canvas = d.find_element(By.CSS_SELECTOR, "canvas")
        scale = d.execute_script("return arguments[0].getBoundingClientRect().width / 800", canvas)
        check(scale < 0.9, f"the canvas is not scaled down (scale {scale})")
        for x, y in HOVER_POINTS[:3]:
            ActionChains(d).move_to_element_with_offset(canvas, round((x - 400) * scale),
                                                        round((y - 300) * scale)).perform()
            px, py, pixel, line = d.execute_script(UNDER_POINTER)
            check(abs(px - x) <= 2 and abs(py - y) <= 2, f"scaled: aimed at {x},{y}, the pixel is {px},{py}")
            check(line.endswith(pixel), f"scaled read-out at {px},{py} is {line!r}; the canvas shows {pixel}")
        # A finger held still reads out; one that moves turns the view and does not.
        touch = PointerInput(interaction.POINTER_TOUCH, "finger")
        actions = ActionBuilder(d, mouse=touch)
        rect = d.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.left, r.top]", canvas)
        at = [int(rect[0] + 560 * scale), int(rect[1] + 250 * scale)]
        d.execute_script("document.getElementById('readout').textContent = ''")
        actions.pointer_action.move_to_location(*at).pointer_down().pause(0.2)
        actions.perform()
        check(text(d, "readout") == "", "a touch read out before it was held")
        actions = ActionBuilder(d, mouse=touch)
        actions.pointer_action.pause(0.5).pointer_up()
        actions.perform()
        line = text(d, "readout")
        pixel = d.execute_script(UNDER_POINTER.replace("pointerAt", "arguments[0]"), at)[2]
        check(line.endswith(pixel), f"a touch held still read out {line!r}; the canvas shows {pixel}")
    finally:
        d.set_window_size(1280, 1024)


def test_save_png(s):
    d = s.driver
    where = os.path.join(s.out, "downloads")
    os.makedirs(where, exist_ok=True)
    for old in glob.glob(os.path.join(where, "*")):
        os.remove(old)
    d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": os.path.abspath(where)})
    load(d, s.url + "#tilt=100&turn=200&tree&axes&mark=teal")
    d.find_element(By.ID, "save").click()
    path = os.path.join(where, "hsv-tilt100-turn200-tree-axes.png")
    end = time.monotonic() + 20
    while not os.path.exists(path) and time.monotonic() < end:
        time.sleep(0.1)
    check(os.path.exists(path), f"no {os.path.basename(path)} downloaded: {os.listdir(where)}")
    w, h, got = read_png(path)
    check((w, h) == (W, H), f"the saved PNG is {w} x {h}")
    want = s.expected(["--tilt", "100", "--turn", "200", "--tree", "--axes", "--mark", "teal"])
    check(got == want, f"{sum(got[i:i + 3] != want[i:i + 3] for i in range(0, len(got), 3))} pixels "
                       "of the saved PNG differ from hsv-snapshot's")


# parts of an address that are ignored: the part, what the note says of it
BAD_PARTS = [
    ("tilt=abc", "tilt=abc (not a whole number"),
    ("tilt=181", "tilt=181 (out of range"),
    ("turn=-4", "turn=-4 (out of range"),
    ("mark=nonsense", "mark=nonsense ('nonsense' is not a colour"),
    ("mark=%3Cb%3Ex", "mark=<b>x ('<b>x' is not a colour"),
    ("zoom=2", "zoom=2 (unknown name)"),
    ("prism=1", "prism=1 (takes no value)"),
    ("tilt", "tilt (needs a value)"),
    ("mark=%E0", "mark=%E0 (bad %-escape)"),
]


def test_bad_address(s):
    d = s.driver
    # Good parts among the bad ones still apply.
    address = "#" + "&".join(["turn=20"] + [part for part, _ in BAD_PARTS] + ["axes", "mark=red"])
    load(d, s.url + address)
    shown = d.execute_script("const n = document.getElementById('note'); "
                             "return [n.hidden, n.textContent, n.children.length]")
    check(not shown[0], "no note about the address")
    missing = [says for _, says in BAD_PARTS if says not in shown[1]]
    check(not missing, f"the note {shown[1]!r} does not say {missing}")
    check(shown[2] == 0, "the note holds elements: the address reached it as markup")
    check(marks_listed(d) == ["red"], f"marks listed: {marks_listed(d)}")
    check(d.execute_script("return location.hash") == "#turn=20&axes&mark=red", "the address keeps the bad parts")
    s.same_picture("bad address", ["--turn", "20", "--axes", "--mark", "red"])
    ActionChains(d).send_keys("p" + K.ARROW_UP).perform()
    settle(d)
    s.same_picture("keys after a bad address", ["--turn", "20", "--axes", "--mark", "red", "--prism", "--tilt", "76"])
    # An edited address with nothing wrong takes the note away.
    d.execute_script("location.hash = '#wireframe'")
    wait_for(d, "return document.getElementById('note').hidden && hsv.program.state(6) === 0", "a good address")


def test_marks_field(s):
    d = s.driver
    load(d, s.url)
    open_panel(d, "marks-panel")
    field = d.find_element(By.ID, "colour")
    field.send_keys("  Orange ", K.ENTER)
    settle(d)
    check(marks_listed(d) == ["Orange"], f"marks listed: {marks_listed(d)}")
    check(text(d, "mark-error") == "" and field.get_attribute("value") == "", "the field after a good colour")
    s.same_picture("mark from the field", ["--mark", "Orange"])
    # A bad colour: the parser's own words, nothing marked; typing was no key for the view.
    field.send_keys("rgb(300, 0, 0)p")
    d.find_element(By.CSS_SELECTOR, "#mark-form button").click()
    error = text(d, "mark-error")
    run = subprocess.run([s.snapshot, "--mark", "rgb(300, 0, 0)p", "-o", os.path.join(s.out, "x.png")],
                         capture_output=True, text=True, timeout=60)
    check(run.returncode == 2 and error and error in run.stderr,
          f"the page says {error!r}, hsv-snapshot says {run.stderr.strip()!r}")
    check(marks_listed(d) == ["Orange"] and view(d) == [75, 0] and d.execute_script("return hsv.program.state(7)") == 0,
          "a bad colour or typing in the field changed the marks or the view")
    # M while pointing marks the colour under the pointer, the button the last one read out.
    d.execute_script(POINTER_SPY)
    point_at(d, *HOVER_POINTS[1])
    pixel = d.execute_script(UNDER_POINTER)[2]
    ActionChains(d).send_keys("m").perform()
    point_at(d, *HOVER_POINTS[4])
    second = d.execute_script(UNDER_POINTER)[2]
    d.find_element(By.ID, "mark-here").click()
    settle(d)
    check(marks_listed(d) == ["Orange", pixel, second], f"marks listed: {marks_listed(d)}")
    wait_for(d, f"return location.hash === '#mark=Orange&mark=%23{pixel[1:]}&mark=%23{second[1:]}'",
             "the marks in the address", 5)
    s.same_picture("marks by M and the button", ["--mark", "Orange", "--mark", pixel, "--mark", second])
    for _ in range(3):
        d.find_element(By.CSS_SELECTOR, "#marks li button").click()
    settle(d)
    check(marks_listed(d) == [], f"marks left: {marks_listed(d)}")
    s.same_picture("marks removed", [])
    wait_for(d, "return location.hash === ''", "the address without marks", 5)


# --- a picture's colours as a cloud ---

PICTURE_W, PICTURE_H = 96, 64
RANGE = "340-40,30-100,20-100"  # reds, wrapping through 0


def make_picture(path):
    """An RGBA PNG of a few thousand colours: opaque pixels, partly
    transparent ones (their colours count as they are), and fully transparent
    pure green ones, a colour found nowhere else, which must not count."""
    rng = random.Random(7)
    rgba = bytearray()
    for y in range(PICTURE_H):
        for x in range(PICTURE_W):
            if (x * 7 + y * 3) % 29 == 0:
                rgba += bytes((0, 255, 0, 0))
            else:
                alpha = rng.randrange(1, 255) if (x + y * 5) % 31 == 0 else 255
                rgba += bytes((rng.randrange(256), rng.randrange(256), rng.randrange(256), alpha))
    pngfile.write_rgba(path, PICTURE_W, PICTURE_H, bytes(rgba))
    return path


def open_picture(d, path):
    """Gives the file to the page's file chooser, as a user picks it, and
    waits until it is shown or refused."""
    opened = d.execute_script("return hsv.pictureOpens")
    d.find_element(By.ID, "picture-file").send_keys(os.path.abspath(path))
    wait_for(d, f"return hsv.pictureOpens > {opened}", f"{os.path.basename(path)} to open")
    settle(d)


def picture_shown(d):
    """The RGBA pixels of the picture shown under the solid, and its size."""
    w, h, data = d.execute_script("""
        const c = document.getElementById('picture');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return [c.width, c.height, btoa(s)];""")
    return w, h, base64.b64decode(data)


def same_rgba(got, want):
    """Pixels that differ: the alpha anywhere, the colour where the pixel is
    opaque (a canvas keeps colours multiplied by alpha, so a partly
    transparent pixel's comes back rounded, a transparent one's as black)."""
    return sum(got[i + 3] != want[i + 3] or (want[i + 3] == 255 and got[i:i + 3] != want[i:i + 3])
               for i in range(0, len(want), 4))


def test_picture_cloud(s):
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    load(d, s.url)
    open_picture(d, path)
    check(text(d, "picture-message") == "", f"message: {text(d, 'picture-message')!r}")
    info = text(d, "picture-info")
    check(re.fullmatch(rf"colours\.png\n{PICTURE_W} x {PICTURE_H}, \d+ colours", info), f"info: {info!r}")
    s.same_picture("picture", ["--image", path])
    # Without a range the picture under the solid is the picture itself, scaled.
    w, h, got = picture_shown(d)
    want = shown_expected(path, b"\xff" * (PICTURE_W * PICTURE_H), w, h)
    check(same_rgba(got, want) == 0, f"{same_rgba(got, want)} pixels of the picture shown differ from the file")
    ActionChains(d).send_keys("S" + K.ARROW_LEFT).perform()
    settle(d)
    s.same_picture("picture, S and a turn", ["--image", path, "--surface", "--turn", "1"])
    # A range typed into the field: the surface stays, the colours outside are dimmed.
    field = d.find_element(By.ID, "range")
    field.send_keys(RANGE, K.ENTER)
    settle(d)
    check(text(d, "range-error") == "", f"range error: {text(d, 'range-error')!r}")
    s.same_picture("picture with a range", ["--image", path, "--surface", "--turn", "1", "--range", RANGE])
    wait_for(d, f"return location.hash === '#turn=1&range={RANGE.replace(',', '%2C')}'", "the range in the address", 5)
    lines = text(d, "picture-info").split("\n")
    check(len(lines) == 4 and lines[2] == "range 340-40,30-100,20-100"
          and re.fullmatch(r"in range: \d+\.\d% of pixels", lines[3]), f"info: {lines!r}")
    # A bad range: the parser's own words, and nothing changes.
    field.clear()
    field.send_keys("10-20,50-40,0-100", K.ENTER)
    error = text(d, "range-error")
    run = subprocess.run([s.snapshot, "--image", path, "--range", "10-20,50-40,0-100", "-o",
                          os.path.join(s.out, "x.png")], capture_output=True, text=True, timeout=60)
    check(run.returncode == 2 and error and f"--range: {error} (" in run.stderr,
          f"the page says {error!r}, hsv-snapshot says {run.stderr.strip()!r}")
    settle(d)
    s.same_picture("after a bad range", ["--image", path, "--surface", "--turn", "1", "--range", RANGE])
    d.find_element(By.ID, "range-clear").click()
    settle(d)
    s.same_picture("range cleared", ["--image", path, "--surface", "--turn", "1"])
    check(same_rgba(picture_shown(d)[2], want) == 0, "the picture shown is still dimmed without a range")
    # Closing the picture leaves the solid alone, in the mode it has.
    d.find_element(By.ID, "picture-close").click()
    settle(d)
    s.same_picture("picture closed", ["--turn", "1"])
    check(text(d, "picture-info") == "", "the picture's lines stay after closing it")


def dim(c):
    """A level outside the range, as the program dims it (C's division truncates)."""
    return 80 + int((c - 80) / 4)


def mask_of(snapshot, path, rng, out):
    """hsv-snapshot's mask of the picture for the range: one byte a pixel,
    255 inside."""
    mask = os.path.join(out, "mask.png")
    subprocess.run([snapshot, "--image", path, "--range", rng, "--mask-out", mask, "-o",
                    os.path.join(out, "x.png")], check=True, timeout=60)
    w, h, name, bpp, rows = pngfile.read(mask)
    check(name == "grey", f"hsv-snapshot --mask-out wrote {name}, not a one-channel mask")
    return w, h, b"".join(rows)


def shown_expected(path, mask, w, h):
    """The picture as the page shows it at w x h: each shown pixel the
    picture's pixel under its centre, dimmed where the mask is 0."""
    pw, ph, _, _, rows = pngfile.read(path)
    rgba = b"".join(rows)
    out = bytearray()
    for y in range(h):
        py = (2 * y + 1) * ph // (2 * h)
        for x in range(w):
            i = py * pw + (2 * x + 1) * pw // (2 * w)
            px = rgba[4 * i:4 * i + 4]
            out += px if mask[i] else bytes((dim(px[0]), dim(px[1]), dim(px[2]), px[3]))
    return bytes(out)


def test_picture_range_address(s):
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    load(d, s.url + "#range=" + RANGE)
    check(d.execute_script("return document.getElementById('note').hidden"), "a note about the address")
    check(d.find_element(By.ID, "range").get_attribute("value") == RANGE, "the field does not show the range")
    open_picture(d, path)
    s.same_picture("picture, range from the address", ["--image", path, "--range", RANGE])
    mw, mh, mask = mask_of(s.snapshot, path, RANGE, s.out)
    w, h, got = picture_shown(d)
    # Shown large enough to pick on: a whole multiple of a small picture, within the solid's width.
    check(mw == PICTURE_W and w % mw == 0 and h * mw == w * mh and w // mw >= 2 and w <= W,
          f"a {mw} x {mh} picture is shown at {w} x {h}")
    want = shown_expected(path, mask, w, h)
    check(same_rgba(got, want) == 0, f"{same_rgba(got, want)} pixels of the picture shown differ from the "
                                     "picture dimmed outside hsv-snapshot's mask")
    check(0 < mask.count(255) < len(mask), "the mask is all one value")
    check(d.execute_script("return hsv.pictureReader") == "webgl", "the pixels were not read back through WebGL")


def bad_pictures(good):
    """File name, bytes and what the message says after the name; 'good' is
    a good PNG file's bytes."""
    ihdr = pngfile.chunk(b"IHDR", bytes.fromhex("00009c40" "00007530" "0806000000"))
    return [
        ("empty.png", b"", "empty file"),
        ("<img src=x>.png", b"<html>not a picture</html>", "not a PNG or JPEG file"),
        ("too many.png", pngfile.SIGNATURE + ihdr + pngfile.chunk(b"IDAT", zlib.compress(b"\0" * 64))
         + pngfile.chunk(b"IEND", b""), "40000 x 30000 pixels is more than the limit of 2^30 pixels"),
        ("corrupt.png", good[:60] + bytes(200) + good[260:], "the browser could not decode it"),
        ("truncated.png", good[:len(good) // 2], "the browser could not decode it"),
        ("corrupt.jpg", b"\xff\xd8\xff\xe0" + bytes(300), "the browser could not decode it"),
    ]


def test_bad_pictures(s):
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    load(d, s.url)
    open_picture(d, path)
    info = text(d, "picture-info")
    failures = []
    for name, data, says in bad_pictures(open(path, "rb").read()):
        bad = os.path.join(s.out, "bad", name)
        os.makedirs(os.path.dirname(bad), exist_ok=True)
        with open(bad, "wb") as f:
            f.write(data)
        open_picture(d, bad)
        shown = d.execute_script("const m = document.getElementById('picture-message'); "
                                 "return [m.textContent, m.children.length]")
        if not (shown[0].startswith(f"{name}: {says}") and "\n" not in shown[0] and shown[1] == 0):
            failures.append(f"{name}: the message is {shown[0]!r} with {shown[1]} elements")
        if text(d, "picture-info") != info:
            failures.append(f"{name}: the picture's lines became {text(d, 'picture-info')!r}")
    check(not failures, "; ".join(failures))
    s.same_picture("after bad pictures", ["--image", path])


def test_picture_jpeg_drop_paste(s):
    """A JPEG opens (browsers' decoders may differ from libjpeg-turbo by a
    level, so no picture is compared); a dropped file and a pasted image open
    as a chosen one does. The pasted one is opaque, and read back through a
    2D canvas."""
    from PIL import Image
    d = s.driver
    jpeg = os.path.join(s.out, "gradient.jpg")
    Image.frombytes("RGB", (64, 48), bytes((x * 4, y * 5, (x + y) * 2)[c] for y in range(48) for x in range(64)
                                           for c in range(3))).save(jpeg, quality=90)
    load(d, s.url)
    open_picture(d, jpeg)
    check(text(d, "picture-message") == "", f"message: {text(d, 'picture-message')!r}")
    check(re.fullmatch(r"gradient\.jpg\n64 x 48, \d+ colours", text(d, "picture-info")), f"info: {text(d, 'picture-info')!r}")
    for how, event in [("drop", "new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true})"),
                       ("paste", "new ClipboardEvent('paste', {clipboardData: t, bubbles: true, cancelable: true})")]:
        path = make_picture(os.path.join(s.out, f"{how}.png"))  # the overlay names the file
        if how == "paste":
            w, h, _, _, rows = pngfile.read(path)
            pngfile.write_rgb(path, w, h, bytes(v for row in rows for i, v in enumerate(row) if i % 4 != 3))
        data = base64.b64encode(open(path, "rb").read()).decode()
        opened = d.execute_script("return hsv.pictureOpens")
        d.execute_script(f"""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const t = new DataTransfer();
            t.items.add(new File([bytes], arguments[1], {{type: 'image/png'}}));
            document.body.dispatchEvent({event});""", data, f"{how}.png")
        wait_for(d, f"return hsv.pictureOpens > {opened}", f"the {how}ped picture")
        settle(d)
        check(text(d, "picture-info").startswith(f"{how}.png\n"), f"{how}: info {text(d, 'picture-info')!r}")
        s.same_picture(how, ["--image", path])
        reader = d.execute_script("return hsv.pictureReader")
        check(reader == ("webgl" if how == "drop" else "2d"), f"{how}: the pixels were read back through {reader}")


# --- the range: sliders, the range without a picture, picking, code, the mask ---

def field(d, element_id):
    return d.find_element(By.ID, element_id).get_attribute("value")


def ends(d):
    """The six sliders' values: hue from and to, saturation, value."""
    return d.execute_script("return ['h1', 'h2', 's1', 's2', 'v1', 'v2']"
                            ".map((id) => Number(document.getElementById(id).value))")


def test_range_without_picture(s):
    d = s.driver
    rng = "200-260,30-90,40-100"
    load(d, s.url + "#outline&range=" + rng.replace(",", "%2C"))
    check(d.execute_script("return document.getElementById('note').hidden"), f"a note: {text(d, 'note')!r}")
    check(ends(d) == [200, 260, 30, 90, 40, 100], f"the sliders show {ends(d)}")
    s.same_picture("range shape, outline", ["--outline", "--range", rng])
    # W leaves the outline; the address follows and brings that view back.
    ActionChains(d).send_keys("w").perform()
    wait_for(d, "return location.hash === '#wireframe&range=200-260%2C30-90%2C40-100'", "W in the address", 5)
    load(d, d.current_url)
    s.same_picture("range shape, wireframe", ["--wireframe", "--range", rng])


def test_slider_keys(s):
    """Arrow keys in a focused slider move the slider, not the solid; a
    saturation band pushed past its other end takes that end along."""
    d = s.driver
    load(d, s.url)
    drawn = frames(d)
    # The sliders in view (in one column they lie under the picture's controls), and the page kept there.
    d.execute_script("document.getElementById('sliders').scrollIntoView({block: 'nearest'})")
    top = scroll_top(d)
    d.find_element(By.ID, "v1").send_keys(K.ARROW_RIGHT * 3)
    settle(d)
    check(view(d) == [75, 0], f"the arrows in a slider turned the solid to {view(d)}")
    check(field(d, "range") == "0-360,0-100,3-100", f"the field says {field(d, 'range')!r}")
    check(frames(d) > drawn, "no frame for the range")
    d.find_element(By.ID, "s1").send_keys(K.ARROW_UP * 40)
    d.find_element(By.ID, "s2").send_keys(K.HOME)
    settle(d)
    check(ends(d) == [0, 360, 0, 0, 3, 100] and field(d, "range") == "0-360,0-0,3-100",
          f"sliders {ends(d)}, field {field(d, 'range')!r}")
    check(view(d) == [75, 0] and scroll_top(d) == top, "the keys in the sliders moved the view or the page")
    wait_for(d, "return location.hash === '#range=0-360%2C0-0%2C3-100'", "the sliders' range in the address", 5)
    s.same_picture("sliders by keys", ["--range", "0-360,0-0,3-100"])
    # A press on the solid gives the arrows back to it, and a mode button clicked keeps them there.
    open_panel(d, "keys-panel")
    ActionChains(d).move_to_element(d.find_element(By.CSS_SELECTOR, "canvas")).click().perform()
    d.find_element(By.CSS_SELECTOR, 'button[data-key="a"]').click()
    ActionChains(d).send_keys(K.ARROW_LEFT).perform()
    settle(d)
    check(view(d) == [75, 1], f"after a mode button the arrow left the view at {view(d)}")


def scroll_top(d):
    return d.execute_script("return scrollY")


def test_slider_pointer(s):
    """A slider dragged with the pointer: the solid, the share and the picture
    shown follow, as hsv-snapshot and its mask give them."""
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    load(d, s.url + "#range=" + RANGE.replace(",", "%2C"))
    open_picture(d, path)
    slider = d.find_element(By.ID, "s1")
    d.execute_script("arguments[0].scrollIntoView({block: 'center'})", slider)
    width = slider.size["width"]
    before = ends(d)[2]
    (ActionChains(d).move_to_element_with_offset(slider, -width // 2 + 8, 0).click_and_hold()
     .move_by_offset(width // 4, 0).move_by_offset(width // 4, 0).release().perform())
    settle(d)
    s1 = ends(d)[2]
    rng = field(d, "range")
    check(s1 != before and 30 < s1 < 100, f"saturation from went from {before} to {s1}")
    check(rng == f"340-40,{s1}-100,20-100", f"the field says {rng!r} for saturation from {s1}")
    check(d.execute_script("return hsv.rangeMs.length") > 0, "no range change timed")
    s.same_picture("slider by pointer", ["--image", path, "--range", rng])
    _, _, mask = mask_of(s.snapshot, path, rng, s.out)
    w, h, got = picture_shown(d)
    want = shown_expected(path, mask, w, h)
    check(same_rgba(got, want) == 0, f"{same_rgba(got, want)} pixels of the picture shown differ from "
                                     "the picture dimmed outside the mask")
    # Single steps of one end, each drawn before the next, as a slider's
    # arrow keys make them: the picture shown still follows the range.
    for slider_id, keys in (("s1", [K.ARROW_LEFT] * 3 + [K.ARROW_RIGHT]), ("h1", [K.ARROW_RIGHT] * 4 + [K.ARROW_LEFT])):
        slider = d.find_element(By.ID, slider_id)
        for key in keys:
            n = d.execute_script("return hsv.rangeMs.length")
            slider.send_keys(key)
            wait_for(d, f"return hsv.rangeMs.length > {n} && !hsv.pending", "the step's frame")
    rng = field(d, "range")
    check(rng == f"343-40,{s1 - 2}-100,20-100", f"the field says {rng!r} after the steps")
    _, _, mask = mask_of(s.snapshot, path, rng, s.out)
    w, h, got = picture_shown(d)
    want = shown_expected(path, mask, w, h)
    check(same_rgba(got, want) == 0, f"{same_rgba(got, want)} pixels of the picture shown differ from "
                                     "the picture dimmed outside the mask after single steps")
    s.same_picture("slider steps", ["--image", path, "--range", rng])


# Counts every call the page makes into the module from now on, by name.
COUNT_CALLS = """
window.calls = {};
const p = hsv.program;
for (const name of Object.keys(p)) {
  const f = p[name];
  if (typeof f !== 'function') continue;
  p[name] = (...args) => { calls[name] = (calls[name] || 0) + 1; return f(...args); };
}
"""


def test_slider_step_calls(s):
    """One arrow key in a slider, with a picture of the set open, a range
    and the code it makes: the page hands the module the end moved
    and reads back what changed from the module's memory, crossing into it
    a few times for the whole step (the frame, the picture dimmed, the
    code, the figures, the list's share and the address included), and
    what it shows is the step's range."""
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    load(d, s.url + "#range=" + RANGE.replace(",", "%2C"))
    open_picture(d, path)
    open_panel(d, "set-panel")
    slider = d.find_element(By.ID, "h2")
    d.execute_script("arguments[0].scrollIntoView({block: 'center'})", slider)
    wait_for(d, "return !hsv.pending && !hsv.set.listing && hsv.set.listed > 0", "the set's list")
    time.sleep(0.4)  # the picture's preparation and the address written
    d.execute_script(COUNT_CALLS)
    steps, listed = d.execute_script("return [hsv.rangeMs.length, hsv.set.listed]")
    slider.send_keys(K.ARROW_RIGHT)
    wait_for(d, f"return hsv.rangeMs.length > {steps} && !hsv.pending && hsv.set.listed > {listed} "
             "&& !hsv.set.listing", "the step drawn and listed")
    time.sleep(0.4)  # the address written after it
    calls = d.execute_script("return calls")
    total = sum(calls.values())
    check(0 < total <= 4, f"{total} calls into the module for one slider step: {calls}")
    rng = "340-41,30-100,20-100"
    check(field(d, "range") == rng, f"the field says {field(d, 'range')!r}")
    wait_for(d, "return location.hash === '#outline&range=340-41%2C30-100%2C20-100'", "the step in the address", 5)
    share = d.execute_script("return document.querySelector('#pictures .share').textContent")
    _, _, mask = mask_of(s.snapshot, path, rng, s.out)
    w, h, got = picture_shown(d)
    want = shown_expected(path, mask, w, h)
    check(same_rgba(got, want) == 0, f"{same_rgba(got, want)} pixels of the picture shown differ from "
                                     "the picture dimmed outside the mask")
    inside = sum(v == 255 for v in mask)
    alpha = b"".join(pngfile.read(path)[4])[3::4]
    opaque = sum(a != 0 for a in alpha)
    check(share.startswith(f"{inside} of {opaque} pixels inside"), f"the share says {share!r}")
    s.same_picture("slider step", ["--image", path, "--range", rng])


def fit_in_page(d, colours, tolerance):
    """The range the program fits to colours (0xRRGGBB) with a tolerance."""
    return d.execute_script("""
        const [colours, tolerance] = arguments, p = hsv.program, t = new TextEncoder().encode(tolerance);
        new Uint8Array(p.memory.buffer, p.text(), t.length).set(t);
        if (!p.tolerance(t.length)) return 'bad tolerance';
        new Uint32Array(p.memory.buffer, p.picture_buffer(), colours.length).set(colours);
        const n = p.fit(colours.length);
        return new TextDecoder().decode(new Uint8Array(p.memory.buffer, p.text(), n));""", colours, tolerance)


def fit_native(s, d, path, pixels, tolerance):
    """The range hsv-range --fit gives for the picture's pixels [(x, y)]
    (where hsv-range is not built, the program's own fit in the page, of
    the pixels' colours)."""
    tool = os.path.join(os.path.dirname(s.snapshot), "hsv-range")
    if not os.path.exists(tool):
        w, _, _, _, rows = pngfile.read(path)
        return fit_in_page(d, sorted({rows[y][4 * x] << 16 | rows[y][4 * x + 1] << 8 | rows[y][4 * x + 2]
                                      for x, y in pixels if rows[y][4 * x + 3]}), tolerance)
    run = subprocess.run([tool, "--fit", path, *[f"{x},{y}" for x, y in pixels], "--tolerance", tolerance],
                         capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, f"hsv-range --fit: {run.stderr.strip()}")
    return run.stdout.splitlines()[0]


def picture_colours(path, x0, y0, x1, y1):
    """The colours 0xRRGGBB of a PNG's pixels in a rectangle, transparent ones left out."""
    w, _, _, _, rows = pngfile.read(path)
    return sorted({r[4 * x] << 16 | r[4 * x + 1] << 8 | r[4 * x + 2]
                   for r in rows[y0:y1 + 1] for x in range(x0, x1 + 1) if r[4 * x + 3]})


def test_pick(s):
    """A click picks the colour of the picture's pixel under it, a drag a
    rectangle's; the range is fitted to all of them with the tolerance; Undo
    takes the last pick back; a bad tolerance is named and changes nothing."""
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    load(d, s.url)
    open_picture(d, path)
    shown = d.find_element(By.ID, "picture")
    d.execute_script("arguments[0].scrollIntoView({block: 'center'})", shown)
    w, h = d.execute_script("return [arguments[0].width, arguments[0].height]", shown)
    css = d.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height]", shown)
    check(css == [w, h], f"the picture {w} x {h} is shown at {css} CSS pixels")
    k = w // PICTURE_W  # a small picture is shown k times its size

    def at(x, y):  # pointer offset of shown pixel (x, y) from the centre
        return x - w // 2, y - h // 2

    # A click on shown pixel (100, 50), then a drag over (200, 100)..(223, 117).
    ActionChains(d).move_to_element_with_offset(shown, *at(100, 50)).click().perform()
    wait_for(d, "return document.getElementById('pick-info').textContent !== ''", "the click's pick", 5)
    click = [(100 // k, 50 // k)]
    first = field(d, "range")
    check(first == fit_native(s, d, path, click, "5,5,5"), f"a click gave {first!r}")
    (ActionChains(d).move_to_element_with_offset(shown, *at(200, 100)).click_and_hold()
     .move_by_offset(10, 8).move_by_offset(13, 9).release().perform())
    both = click + [(x, y) for x in range(200 // k, 223 // k + 1) for y in range(100 // k, 117 // k + 1)]
    wait_for(d, "return document.getElementById('pick-info').textContent.startsWith('2 picks')", "the drag's pick", 5)
    check(field(d, "range") == fit_native(s, d, path, both, "5,5,5"), f"click and drag gave {field(d, 'range')!r}")
    settle(d)
    s.same_picture("picked", ["--image", path, "--range", field(d, "range")])
    # A wider tolerance widens the range; a bad one is named and keeps it.
    tolerance = d.find_element(By.ID, "tolerance")
    tolerance.clear()
    tolerance.send_keys("20,10,0", K.ENTER)
    check(field(d, "range") == fit_native(s, d, path, both, "20,10,0"), f"tolerance 20,10,0 gave {field(d, 'range')!r}")
    wide = field(d, "range")
    tolerance.clear()
    tolerance.send_keys("400,5,5", K.ENTER)
    error = d.execute_script("const e = document.getElementById('tolerance-error'); return [e.textContent, e.children.length]")
    check(error[0] and error[1] == 0, f"a bad tolerance says {error}")
    check(field(d, "range") == wide, "a bad tolerance changed the range")
    tolerance.clear()
    tolerance.send_keys("5,5,5", K.ENTER)
    d.find_element(By.ID, "pick-undo").click()
    check(field(d, "range") == first, f"Undo gave {field(d, 'range')!r}, not the click's {first!r}")


# --- picks of the object and of its background ---

SEP_W, SEP_H = 60, 40


def make_two_sides(path):
    """A red-to-orange object on the left half (hue 0-40 degrees) and an
    orange background on the right (25-45, twice as dense), their hues
    overlapping, so that no range tells them apart whole; saturation and
    value vary by row alike on both sides."""
    import colorsys
    rgb = bytearray()
    for y in range(SEP_H):
        s, v = 0.55 + 0.4 * (y % 7) / 6, 0.6 + 0.35 * (y % 5) / 4
        for x in range(SEP_W):
            hue = x * 40 / 29 if x < 30 else 25 + (x - 30) * 20 / 29
            rgb += bytes(round(255 * c) for c in colorsys.hsv_to_rgb(hue / 360, s, v))
    write_png(path, SEP_W, SEP_H, bytes(rgb))
    return path


class PickedPicture:
    """The two-sided picture open on the page, and pointer picks on it in
    the picture's own pixels."""

    def __init__(self, s):
        self.d = d = s.driver
        self.path = make_two_sides(os.path.join(s.out, "two-sides.png"))
        load(d, s.url)
        open_picture(d, self.path)
        self.shown = d.find_element(By.ID, "picture")
        d.execute_script("arguments[0].scrollIntoView({block: 'center'})", self.shown)
        self.w, self.h = d.execute_script("return [arguments[0].width, arguments[0].height]", self.shown)
        self.k = self.w // SEP_W  # shown k times its size

    def at(self, x, y):  # pointer offset from the picture's centre to the middle of picture pixel (x, y)
        return x * self.k + self.k // 2 - self.w // 2, y * self.k + self.k // 2 - self.h // 2

    def pick(self, x0, y0, x1=None, y1=None, key=None):
        """Clicks picture pixel (x0, y0), or drags from it to (x1, y1),
        holding a key, and waits for the page's answer; returns the pixels."""
        # A button clicked since may have scrolled the page: the picture back in view.
        self.d.execute_script("arguments[0].scrollIntoView({block: 'center'})", self.shown)
        before = self.d.execute_script("return [document.getElementById('pick-info').textContent,"
                                       " document.getElementById('pick-error').textContent]")
        chain = ActionChains(self.d)
        if key:
            chain.key_down(key)
        chain.move_to_element_with_offset(self.shown, *self.at(x0, y0))
        if x1 is None:
            chain.click()
            x1, y1 = x0, y0
        else:
            chain.click_and_hold().move_by_offset(3, 2).move_to_element_with_offset(self.shown, *self.at(x1, y1)).release()
        if key:
            chain.key_up(key)
        chain.perform()
        wait_for(self.d, "return [document.getElementById('pick-info').textContent,"
                 " document.getElementById('pick-error').textContent].join() !== arguments[0].join()",
                 "the pick's answer", 5, (before,))
        return [(x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1)]

    def kind(self, which):
        self.d.find_element(By.ID, f"pick-{which}").click()

    def answer(self):
        """The range field, the figures line, the pick's error."""
        return field(self.d, "range"), text(self.d, "pick-figures"), text(self.d, "pick-error")


def separate_native(s, path, objects, backgrounds):
    """hsv-range --fit's first two lines for object and background picks."""
    tool = os.path.join(os.path.dirname(s.snapshot), "hsv-range")
    check(os.path.exists(tool), f"{tool} is not built")
    run = subprocess.run([tool, "--fit", path, *[f"{x},{y}" for x, y in objects],
                          "--not", *[f"{x},{y}" for x, y in backgrounds]], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, f"hsv-range --fit ... --not: {run.stderr.strip()}")
    return run.stdout.splitlines()[:2]


def marks_at(d, pixels, k):
    """The marks canvas's RGBA at the middle of each picture pixel's shown block."""
    return d.execute_script("""
        const [pixels, k] = arguments, c = document.getElementById('pick-marks');
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        return pixels.map(([x, y]) => { const i = 4 * ((y * k + (k >> 1)) * c.width + x * k + (k >> 1));
                                        return [...data.subarray(i, i + 4)]; });""", pixels, k)


def check_marks(s, p, rng, objects, backgrounds):
    """Every picked pixel (the outlines run outside them) is marked as
    hsv-snapshot's mask for rng says: object left out and background let in
    in their own colours, striped with black, the rest not at all. Returns
    the figures the mask gives, as hsv-range writes them."""
    _, _, mask = mask_of(s.snapshot, p.path, rng, s.out)
    picked = [(x, y, 1) for x, y in objects] + [(x, y, 2) for x, y in backgrounds]
    got = marks_at(p.d, [(x, y) for x, y, _ in picked], p.k)
    seen = {"left out": 0, "let in": 0}
    for (x, y, kind), rgba in zip(picked, got):
        held = mask[y * SEP_W + x] == 255
        if kind == 1 and not held:
            check(rgba in ([255, 0, 255, 255], [0, 0, 0, 255]), f"{rng}: object pixel ({x}, {y}) left out is marked {rgba}")
            seen["left out"] += rgba[0] == 255
        elif kind == 2 and held:
            check(rgba in ([255, 255, 0, 255], [0, 0, 0, 255]), f"{rng}: background pixel ({x}, {y}) let in is marked {rgba}")
            seen["let in"] += rgba[0] == 255
        else:
            check(rgba[3] == 0, f"{rng}: pixel ({x}, {y}), which the range gets right, is marked {rgba}")
    check(all(seen.values()), f"{rng}: marked in colour: {seen} (the picture should give both kinds of wrong pixel)")
    check(p.d.find_element(By.ID, "pick-legend").is_displayed(), "the marks' legend is hidden")
    object_in = sum(mask[y * SEP_W + x] == 255 for x, y in objects)
    background_in = sum(mask[y * SEP_W + x] == 255 for x, y in backgrounds)
    return (f"precision {100.0 * object_in / (object_in + background_in):.1f}%"
            f" recall {100.0 * object_in / len(objects):.1f}%")


def test_separate_picks(s):
    """Object picks by the switch, background ones by Shift, Alt and the
    switch: the range and its precision and recall are hsv-range --fit
    ... --not's for the same pixels, and the picture marks exactly the picked
    pixels that range gets wrong. A range typed then gets its own figures
    and marks."""
    p = PickedPicture(s)
    d = p.d
    objects = p.pick(2, 4, 27, 20)
    objects += p.pick(20, 30)
    backgrounds = p.pick(33, 4, 50, 20, Keys.SHIFT)
    p.kind("background")
    backgrounds += p.pick(40, 30)
    p.kind("object")
    backgrounds += p.pick(31, 33, 38, 36, Keys.ALT)
    rng, figures, error = p.answer()
    check(not error, f"a pick was refused: {error}")
    want = separate_native(s, p.path, objects, backgrounds)
    check([rng, figures] == want, f"the page gives {[rng, figures]}, hsv-range {want}")
    check(text(d, "pick-info").startswith("5 picks (2 object, 3 background)"), text(d, "pick-info"))
    outlined = d.execute_script("return [...document.querySelectorAll('#pick-outlines div')].map((e) => e.className)")
    check(sorted(outlined) == ["", "", "background", "background", "background"], f"the picks outlined: {outlined}")
    check(check_marks(s, p, rng, objects, backgrounds) == figures, "the figures are not the mask's")
    typed = "0-33,0-100,0-100"
    range_field = d.find_element(By.ID, "range")
    range_field.clear()
    range_field.send_keys(typed, Keys.ENTER)
    wait_for(d, "return document.getElementById('pick-figures').textContent !== arguments[0]", "the typed range's figures",
             5, (figures,))
    want = check_marks(s, p, typed, objects, backgrounds)
    check(text(d, "pick-figures") == want, f"range {typed}: the page gives {text(d, 'pick-figures')!r}, the mask {want!r}")


def test_separate_refusals(s):
    """Background before any object, and background over every object pixel,
    are refused with a line and the range kept; Undo and Clear work on both
    kinds, Undo giving hsv-range's range for the picks left."""
    p = PickedPicture(s)
    d = p.d
    p.pick(40, 10, key=Keys.SHIFT)
    rng, figures, error = p.answer()
    check(error.startswith("Pick the object first") and rng == "" and figures == "", f"background first: {p.answer()}")
    objects = p.pick(5, 5, 8, 6)
    fitted = field(d, "range")
    p.pick(5, 5, 8, 6, Keys.SHIFT)
    rng, figures, error = p.answer()
    check("no object pixel" in error and rng == fitted and figures == "", f"background over the object: {p.answer()}")
    backgrounds = p.pick(33, 4, 50, 20, Keys.SHIFT)
    check(not p.answer()[2], f"a good pick after a refused one still says {p.answer()[2]!r}")
    objects2 = p.pick(20, 4, 27, 20)
    backgrounds2 = p.pick(4, 6, 6, 6, Keys.ALT)  # over object pixels: they count as neither
    check(list(p.answer()[:2]) == separate_native(s, p.path, objects + objects2, backgrounds + backgrounds2),
          f"overlapping picks: {p.answer()}")
    d.find_element(By.ID, "pick-undo").click()
    check(list(p.answer()[:2]) == separate_native(s, p.path, objects + objects2, backgrounds),
          f"after Undo: {p.answer()}")
    kept = field(d, "range")
    d.find_element(By.ID, "pick-clear").click()
    blank = d.execute_script("""const c = document.getElementById('pick-marks');
        return c.getContext('2d').getImageData(0, 0, c.width, c.height).data.every((v) => v === 0)
               && !document.getElementById('pick-outlines').children.length""")
    check(field(d, "range") == kept and text(d, "pick-info") == "" and text(d, "pick-figures") == "" and blank,
          f"after Clear: {p.answer()}, marks cleared: {blank}")
    check(d.find_element(By.ID, "pick-undo").get_attribute("disabled") == "true", "Undo enabled with no picks")
    p.pick(40, 10, key=Keys.SHIFT)
    check(p.answer()[2].startswith("Pick the object first"), f"background after Clear: {p.answer()}")
    # Two pixels of one colour (rows 0 and 35 are shaded alike), one of each
    # kind: nothing beats the range fitted to the object, which is given.
    p.pick(5, 0)
    p.pick(5, 35, key=Keys.SHIFT)
    check(list(p.answer()[:2]) == separate_native(s, p.path, [(5, 0)], [(5, 35)])
          and "Nothing tells these picks apart" in text(d, "pick-info"), f"one colour of each kind: {p.answer()}")


# ranges: plain, and wrapping through red
CODE_RANGES = ["10-50,20-80,30-90", "340-20,50-100,25-100"]


def test_code_panel(s):
    """The range as code: OpenCV's bounds as hsv-range --opencv gives them,
    in Python and C++, and the range's own ends for NumPy."""
    d = s.driver
    tool = os.path.join(os.path.dirname(s.snapshot), "hsv-range")
    check(os.path.exists(tool), f"{tool} is not built")
    load(d, s.url)
    check(d.find_element(By.ID, "code-copy").get_attribute("disabled") == "true", "Copy without a range")
    box = r"{0}\[(\d+), (\d+), (\d+)\]{1}, {0}\[(\d+), (\d+), (\d+)\]{1}"
    kinds = d.find_element(By.ID, "code-kind")
    for rng in CODE_RANGES:
        d.execute_script("location.hash = arguments[0]", "#range=" + rng)
        wait_for(d, f"return document.getElementById('range').value === '{rng}'", "the range", 5)
        run = subprocess.run([tool, "--opencv", rng], capture_output=True, text=True, timeout=60)
        want = [tuple(int(v) for v in line.split()) for line in run.stdout.splitlines()]
        check(run.returncode == 0 and len(want) == (2 if rng.startswith("340") else 1), f"hsv-range: {run.stdout!r}")
        for kind, pattern, joined in [("python", box.format(r"np\.array\(", r"\)"), " | "),
                                      ("cpp", box.format(r"cv::Scalar\(", r"\)").replace(r"\[", "").replace(r"\]", ""),
                                       "mask = low | high;")]:
            Select(kinds).select_by_value(kind)
            code = text(d, "code")
            got = [tuple(int(v) for v in m) for m in re.findall(pattern, code)]
            check(got == want, f"{kind}, {rng}: the code gives {got}, hsv-range --opencv {want}:\n{code}")
            check((joined in code) == (len(want) == 2), f"{kind}, {rng}: the two calls are not combined:\n{code}")
    Select(kinds).select_by_value("numpy")
    code = text(d, "code")
    check("((h >= 340) | (h <= 20)) & (s >= 0.5) & (s <= 1) & (v >= 0.25) & (v <= 1)" in code
          and "rgb2hsv" in code, f"NumPy code:\n{code}")


def downloads_to(d, where):
    """Downloads go to the empty folder 'where'."""
    os.makedirs(where, exist_ok=True)
    for old in glob.glob(os.path.join(where, "*")):
        os.remove(old)
    d.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": os.path.abspath(where)})


def saved_mask(d, where, name):
    """Clicks Save mask and waits for the file 'name' in 'where'."""
    d.find_element(By.ID, "save-mask").click()
    saved = os.path.join(where, name)
    end = time.monotonic() + 20
    while not os.path.exists(saved) and time.monotonic() < end:
        time.sleep(0.1)
    check(os.path.exists(saved), f"no {name} downloaded: {os.listdir(where)}")
    return saved


def test_save_mask(s):
    d = s.driver
    path = make_picture(os.path.join(s.out, "colours.png"))
    where = os.path.join(s.out, "downloads")
    downloads_to(d, where)
    load(d, s.url + "#range=" + RANGE.replace(",", "%2C"))
    open_picture(d, path)
    saved = saved_mask(d, where, "colours-mask.png")
    w, h, name, _, rows = pngfile.read(saved)
    mw, mh, want = mask_of(s.snapshot, path, RANGE, s.out)
    check((w, h, name) == (mw, mh, "grey"), f"the saved mask is {w} x {h} {name}")
    got = b"".join(rows)
    check(got == want, f"{sum(a != b for a, b in zip(got, want))} pixels of the saved mask differ from "
                       "hsv-snapshot --mask-out")


def test_units(s):
    """The page in OpenCV's units: the select converts the range (saying
    where it widens), the sliders run 0-179 and 0-255 in whole steps, the
    code's bounds are the range as written, the address keeps the units and
    a page opened at it starts in them, a range outside the units is refused
    with a line and changes nothing, and Save mask is cv2.inRange's mask of
    the bounds, to the pixel."""
    import cv2
    import numpy as np
    d = s.driver
    path = make_picture(os.path.join(s.out, "units.png"))
    where = os.path.join(s.out, "units-downloads")
    downloads_to(d, where)
    load(d, s.url + "#range=" + RANGE.replace(",", "%2C"))
    open_picture(d, path)
    Select(d.find_element(By.ID, "units")).select_by_value("opencv")
    wait_for(d, "return location.hash.includes('units=opencv')", "the address to name the units", 5)
    converted = field(d, "range")
    tool = os.path.join(os.path.dirname(s.snapshot), "hsv-range")
    # The nearest range in the units that holds every colour the old one held.
    check(re.fullmatch(r"\d+-\d+,\d+-\d+,\d+-\d+", converted) is not None, f"converted range {converted!r}")
    h1 = int(converted.split("-")[0])
    check(h1 > int(converted.split(",")[0].split("-")[1]), f"{converted}: the band through red is lost")
    check(d.find_element(By.ID, "h1").get_attribute("max") == "179"
          and d.find_element(By.ID, "s2").get_attribute("max") == "255", "the sliders' tops")
    check(field(d, "tolerance") == "3,13,13", f"tolerance {field(d, 'tolerance')}")
    rng = "170-8,60-255,50-255"
    field_el = d.find_element(By.ID, "range")
    field_el.clear()
    field_el.send_keys(rng + Keys.ENTER)
    wait_for(d, f"return location.hash.includes('range=' + encodeURIComponent('{rng}'))", "the range in the address", 5)
    check(ends(d) == [170, 8, 60, 255, 50, 255], f"sliders {ends(d)}")
    code = text(d, "code")
    check("np.array([170, 60, 50]), np.array([179, 255, 255])" in code
          and "np.array([0, 60, 50]), np.array([8, 255, 255])" in code and "exact" in code
          and "hue 9-169 inverted" in code, f"code:\n{code}")
    # Outside the units: one line, nothing else changes.
    field_el.clear()
    field_el.send_keys("0-180,0-255,0-255" + Keys.ENTER)
    wait_for(d, "return document.getElementById('range-error').textContent !== ''", "the refusal", 5)
    check("hue 180 is past 179" in text(d, "range-error"), f"refusal: {text(d, 'range-error')!r}")
    check(ends(d) == [170, 8, 60, 255, 50, 255], "a refused range moved the sliders")
    saved = saved_mask(d, where, "units-mask.png")
    got = cv2.imread(saved, cv2.IMREAD_UNCHANGED)
    rgba = cv2.imread(path, cv2.IMREAD_UNCHANGED)
    hsv = cv2.cvtColor(rgba[:, :, :3], cv2.COLOR_BGR2HSV)
    want = (cv2.inRange(hsv, np.array([170, 60, 50]), np.array([179, 255, 255]))
            | cv2.inRange(hsv, np.array([0, 60, 50]), np.array([8, 255, 255])))
    want[rgba[:, :, 3] == 0] = 0
    check(got is not None and got.shape == want.shape, "the saved mask's size")
    check(np.array_equal(got, want), f"{int(np.count_nonzero(got != want))} pixels of the saved mask differ from "
                                     "cv2.inRange's")
    # The address at a fresh load: the units, then the range in them.
    url = d.current_url
    load(d, s.url)
    load(d, url)
    check(d.find_element(By.ID, "units").get_attribute("value") == "opencv" and field(d, "range") == rng,
          f"reloaded: {d.find_element(By.ID, 'units').get_attribute('value')} {field(d, 'range')}")
    run = subprocess.run([tool, "--units", "opencv", "--opencv", rng], capture_output=True, text=True, timeout=60)
    check(run.stdout == "170 60 50 179 255 255\n0 60 50 8 255 255\n", f"hsv-range --opencv: {run.stdout!r}")


# --- the set of pictures ---

def make_sides(path, w, h, object_hues, background_hues, seed):
    """A two-sided picture of w x h: the object's hues left, the
    background's right (overlapping), saturation and value varying by row."""
    import colorsys
    rng = random.Random(seed)
    rgb = bytearray()
    for y in range(h):
        s, v = 0.5 + 0.45 * (y % 7) / 6, 0.55 + 0.4 * (y % 5) / 4
        for x in range(w):
            lo, hi = object_hues if x < w // 2 else background_hues
            hue = lo + (hi - lo) * rng.random()
            rgb += bytes(round(255 * c) for c in colorsys.hsv_to_rgb((hue % 360) / 360, s, v))
    write_png(path, w, h, bytes(rgb))
    return path


def hsv_range(s, *args):
    """hsv-range's output lines."""
    tool = os.path.join(os.path.dirname(s.snapshot), "hsv-range")
    check(os.path.exists(tool), f"{tool} is not built")
    run = subprocess.run([tool, *args], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, f"hsv-range {' '.join(args[:3])} ...: {run.stderr.strip()}")
    return run.stdout.splitlines()


def listed(d):
    """Each item of the set: [name, share, figures, shown]."""
    return d.execute_script("""return [...document.querySelectorAll('#pictures li')].map((li) =>
        [li.querySelector('.name').textContent, li.querySelector('.share').textContent,
         li.querySelector('.figures').textContent, li.classList.contains('shown')])""")


def list_settled(d):
    """Waits until the list shows the range set (its shares follow each
    frame, a picture at a time)."""
    wait_for(d, "return !hsv.pending && !hsv.set.listing", "the list", 10)
    time.sleep(0.05)
    wait_for(d, "return !hsv.pending && !hsv.set.listing", "the list", 10)


def add_files(d, paths):
    """Gives several files to the chooser at once; waits until each joined the set."""
    adds = d.execute_script("return hsv.set.adds")
    d.find_element(By.ID, "picture-file").send_keys("\n".join(os.path.abspath(p) for p in paths))
    wait_for(d, f"return hsv.set.adds >= {adds + len(paths)}", "the pictures to join the set", 30)
    settle(d)


def show_item(d, i, seconds=10):
    shows = d.execute_script("return hsv.set.shows")
    open_panel(d, "set-panel")
    d.find_element(By.CSS_SELECTOR, f"#pictures li:nth-child({i + 1}) .name").click()
    wait_for(d, f"return hsv.set.shows > {shows}", f"picture {i + 1} to show", seconds)
    settle(d)


class SetPicture(PickedPicture):
    """The set's picture shown now, pw pixels wide, to pick on."""

    def __init__(self, d, path, pw):
        self.d, self.path = d, path
        self.shown = d.find_element(By.ID, "picture")
        self.w, self.h = d.execute_script("return [arguments[0].width, arguments[0].height]", self.shown)
        self.k = self.w // pw


def type_range(d, rng):
    field_ = d.find_element(By.ID, "range")
    field_.clear()
    field_.send_keys(rng, Keys.ENTER)
    list_settled(d)


def set_pictures(s):
    """Three pictures made here: two two-sided ones to pick on, of other
    sizes and hues, and a third whose name is markup."""
    a = make_sides(os.path.join(s.out, "set-a.png"), 60, 40, (0, 40), (25, 55), 1)
    b = make_sides(os.path.join(s.out, "set-b.png"), 48, 36, (350, 390), (15, 45), 2)
    c = make_sides(os.path.join(s.out, "<img src=x onerror=window.pwned=1>.png"), 50, 50, (180, 240), (90, 150), 3)
    return [(a, 60), (b, 48), (c, 50)]


def pick_two_pictures(d, pictures):
    """Object and background picks on the first two pictures of the set;
    returns hsv-range's --fit groups for them."""
    groups = []
    for i, (path, pw) in enumerate(pictures[:2]):
        show_item(d, i)
        p = SetPicture(d, path, pw)
        h = 40 if i == 0 else 36
        objects = p.pick(1, 2, pw // 2 - 3, h // 2)
        objects += p.pick(pw // 4, h - 3)
        backgrounds = p.pick(pw // 2 + 2, 3, pw - 4, h // 2, Keys.SHIFT)
        check(not p.answer()[2], f"a pick on {os.path.basename(path)} was refused: {p.answer()[2]}")
        groups += ["--fit", path, *[f"{x},{y}" for x, y in objects], "--not", *[f"{x},{y}" for x, y in backgrounds]]
    return groups


def test_set_of_pictures(s):
    """Three files given at once each join the set as an item named as text;
    picks on two of them give hsv-range's range and figures for the same
    pictures' picks together, each item's share is hsv-range RANGE PICTURE's,
    each picked one's figures its own picks' under the range, and a picture
    removed takes its picks with it."""
    d = s.driver
    load(d, s.url)
    pictures = set_pictures(s)
    add_files(d, [p for p, _ in pictures])
    names = [n for n, *_ in listed(d)]
    check(names == [os.path.basename(p) for p, _ in pictures], f"the set lists {names}")
    check(d.execute_script("return window.pwned === undefined && !document.querySelector('#pictures img')"),
          "a file name reached the page as markup")
    check([shown for *_, shown in listed(d)] == [False, False, True], "the last picture given is not the one shown")
    groups = pick_two_pictures(d, pictures)
    list_settled(d)
    want = hsv_range(s, *groups)
    rng, figures = field(d, "range"), text(d, "pick-figures")
    check([rng, figures] == want[:2], f"the page gives {[rng, figures]}, hsv-range {want[:2]}")
    check(text(d, "pick-info").startswith("6 picks (4 object, 2 background) on 2 pictures"), text(d, "pick-info"))
    shares = []
    for (path, _), (name, share, item_figures, _) in zip(pictures, listed(d)):
        shares.append(hsv_range(s, rng, path)[0])
        check(share == shares[-1], f"{name}: the list says {share!r}, hsv-range {shares[-1]!r}")
    # Each picked picture's figures: its own picks under the range, from hsv-snapshot's mask.
    for i, (path, pw) in enumerate(pictures[:2]):
        group = groups[groups.index(path) + 1:]
        group = group[:group.index("--fit")] if "--fit" in group else group
        objects = [tuple(map(int, a.split(","))) for a in group[:group.index("--not")]]
        backgrounds = [tuple(map(int, a.split(","))) for a in group[group.index("--not") + 1:]]
        _, _, mask = mask_of(s.snapshot, path, rng, s.out)
        held = lambda xy: mask[xy[1] * pw + xy[0]] == 255  # noqa: E731
        o, b = sum(map(held, objects)), sum(map(held, backgrounds))
        want_figures = f"precision {100.0 * o / (o + b):.1f}% recall {100.0 * o / len(objects):.1f}%"
        check(listed(d)[i][2] == want_figures, f"{listed(d)[i][0]}: {listed(d)[i][2]!r}, the mask gives {want_figures!r}")
    check(listed(d)[2][2] == "", f"the picture without picks has figures: {listed(d)[2][2]!r}")
    numbers = [tuple(map(int, re.match(r"(\d+) of (\d+)", line).groups())) for line in shares]
    inside, pixels = map(sum, zip(*numbers))
    check(text(d, "share-all").startswith(f"All 3 pictures: {inside} of {pixels} pixels inside"), text(d, "share-all"))
    # A typed range: every share follows it.
    type_range(d, "20-200,0-100,0-100")
    shares = []
    for (path, _), (name, share, *_) in zip(pictures, listed(d)):
        shares.append(hsv_range(s, "20-200,0-100,0-100", path)[0])
        check(share == shares[-1], f"{name} under a typed range: {share!r}")
    numbers = [tuple(map(int, re.match(r"(\d+) of (\d+)", line).groups())) for line in shares]
    inside, pixels = map(sum, zip(*numbers))
    # Every picture's colours in the solid at once, and back to the one shown.
    colours = set()
    for path, _ in pictures:
        w, _, _, _, rows = pngfile.read(path)
        colours |= {bytes(r[3 * x:3 * x + 3]) for r in rows for x in range(w)}
    alone = text(d, "picture-info")
    open_panel(d, "set-panel")
    d.find_element(By.ID, "cloud-all").click()
    settle(d)
    lines = text(d, "picture-info").split("\n")
    check(lines[:2] == ["3 pictures", f"{pixels} pixels, {len(colours)} colours"] and
          lines[3] == f"in range: {100.0 * inside / pixels:.1f}% of pixels",
          f"every picture's cloud: {lines}, {len(colours)} colours and {inside} of {pixels} pixels inside")
    d.find_element(By.ID, "cloud-all").click()
    settle(d)
    check(text(d, "picture-info") == alone, f"the shown picture's cloud again: {text(d, 'picture-info')!r}")
    # The first picture removed: the range is fitted to the second's picks alone.
    d.find_element(By.CSS_SELECTOR, "#pictures li:nth-child(1) .remove").click()
    wait_for(d, "return document.querySelectorAll('#pictures li').length === 2", "the picture to go")
    list_settled(d)
    second = groups[groups.index("--fit", 1):]
    want = hsv_range(s, *second)
    check([field(d, "range"), text(d, "pick-figures")] == want[:2],
          f"after removing a picture: {[field(d, 'range'), text(d, 'pick-figures')]}, hsv-range {want[:2]}")


# The pictures the page keeps in the browser, by name: their files' bytes.
STORED_FILES = """
const done = arguments[arguments.length - 1];
const open = indexedDB.open('hsv-page');
open.onerror = () => done({});
open.onsuccess = () => {
  const request = open.result.transaction('pictures').objectStore('pictures').getAll();
  request.onsuccess = async () => {
    const out = {};
    for (const p of request.result) {
      const b = new Uint8Array(await p.blob.arrayBuffer());
      let s = '';
      for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000));
      out[p.name] = btoa(s);
    }
    open.result.close();
    done(out);
  };
};
"""


def stored_files(d):
    return {name: base64.b64decode(data) for name, data in d.execute_async_script(STORED_FILES).items()}


def page_kept(d):
    """What a visit should find again: the set as listed, the range, the
    units, the view, the picks' lines and the tolerance."""
    return d.execute_script("""return [
        [...document.querySelectorAll('#pictures li')].map((li) => [li.querySelector('.name').textContent,
          li.querySelector('.share').textContent, li.querySelector('.figures').textContent, li.classList.contains('shown')]),
        ...['range', 'units', 'tolerance'].map((id) => document.getElementById(id).value),
        hsv.program.state(0), hsv.program.state(1), hsv.program.state(7),
        ...['pick-info', 'pick-figures', 'share-all'].map((id) => document.getElementById(id).textContent)]""")


def saved(d):
    """Waits until the page has written what it keeps."""
    n = d.execute_script("return hsv.store.saves")
    wait_for(d, f"return hsv.store.saves > {n}", "the store's write", 10)


def test_set_kept(s):
    """A reload, and a new tab without the address, find the set, its picks,
    the range, the units and the view again, and a pick then counts with the
    picks kept; a full store says so in a line and the page goes on; a store
    from another version of the page is refused whole with a line; Forget,
    once confirmed, empties it."""
    d = s.driver
    load(d, s.url)
    pictures = set_pictures(s)
    add_files(d, [p for p, _ in pictures])
    groups = pick_two_pictures(d, pictures)
    Select(d.find_element(By.ID, "units")).select_by_value("opencv")
    d.execute_script("document.activeElement.blur()")
    ActionChains(d).send_keys(K.ARROW_LEFT * 7 + K.ARROW_UP * 3 + "p").perform()
    settle(d)
    saved(d)
    list_settled(d)
    before, address = page_kept(d), d.execute_script("return location.hash")
    check("units=opencv" in address, f"the address {address!r} does not name the units")
    d.refresh()
    wait_for(d, "return window.hsv && hsv.store.restored", "the set to come back", 30)
    list_settled(d)
    check(page_kept(d) == before, f"after a reload: {page_kept(d)}, before: {before}")
    load(d, s.url, keep=True)
    wait_for(d, "return hsv.store.restored", "the set to come back", 30)
    list_settled(d)
    check(page_kept(d) == before, f"in a new tab: {page_kept(d)}, before: {before}")
    check(d.execute_script("return location.hash") == address, "the address kept is not the one written")
    # The picks came back as picks: one more on the shown (second) picture
    # counts with them as hsv-range counts them all.
    p = SetPicture(d, pictures[1][0], 48)
    more = p.pick(30, 30, key=Keys.SHIFT)
    want = hsv_range(s, *groups, *[f"{x},{y}" for x, y in more], "--units", "opencv")
    check([field(d, "range"), text(d, "pick-figures")] == want[:2],
          f"a pick after the set came back: {[field(d, 'range'), text(d, 'pick-figures')]}, hsv-range {want[:2]}")
    # A full store: a line, and the picture joins the set all the same.
    d.execute_script("IDBObjectStore.prototype.put = function () { throw new DOMException('no room', 'QuotaExceededError'); }")
    extra = make_sides(os.path.join(s.out, "set-d.png"), 20, 20, (0, 10), (10, 20), 4)
    add_files(d, [extra])
    wait_for(d, "return document.getElementById('store-message').textContent !== ''", "the full store's line", 30)
    check("storage is full" in text(d, "store-message") and len(listed(d)) == 4,
          f"a full store: {text(d, 'store-message')!r}, {len(listed(d))} pictures listed")
    # A store written by another version of the page: refused whole.
    # Written from a document of the page's origin that runs none of its
    # script, so that no save of the page's own comes after it. (The browser
    # asks that document's server for an icon it does not have.)
    d.get(s.url.split("#")[0].rstrip("/") + "/hsv.css")
    d.execute_async_script("""const done = arguments[0], open = indexedDB.open('hsv-page');
        open.onsuccess = () => { const tx = open.result.transaction('page', 'readwrite');
          tx.objectStore('page').put({ layout: 99, order: ['x'], pictures: 'elsewhere' }, 'page');
          tx.oncomplete = () => { open.result.close(); done(); }; };""")
    logged = [e["message"] for e in d.get_log("browser") if "favicon.ico" not in e["message"]]
    check(not logged, f"console errors: {logged}")
    load(d, s.url, keep=True)
    wait_for(d, "return document.getElementById('store-message').textContent !== ''", "the refusal", 30)
    check("another version" in text(d, "store-message") and listed(d) == [] and field(d, "range") == "",
          f"another version's store: {text(d, 'store-message')!r}, {listed(d)}, range {field(d, 'range')!r}")
    # Forget, confirmed: nothing is kept.
    add_files(d, [pictures[0][0]])
    open_panel(d, "set-panel")
    d.find_element(By.ID, "forget").click()
    d.switch_to.alert.accept()
    wait_for(d, "return hsv.store.forgotten === 1", "the store to be emptied", 30)
    check(listed(d) == [], f"after Forget the set lists {listed(d)}")
    load(d, s.url, keep=True)
    check(listed(d) == [] and stored_files(d) == {}, "Forget left pictures in the store")


VIDEO_W, VIDEO_H, VIDEO_FPS = 64, 48, 10
# The video's seconds, each of one colour: red, green, blue, yellow.
VIDEO_COLOURS = [(220, 30, 30), (30, 200, 40), (40, 50, 210), (230, 220, 40)]
# A range that holds each second's colour (as a lossy video gives it back) and no other's.
VIDEO_RANGES = ["340-20,50-100,50-100", "100-140,50-100,50-100", "220-250,50-100,50-100", "45-70,50-100,50-100"]


def make_video(path):
    """A WebM made with ffmpeg from frames made here: a second of each colour."""
    frames = bytearray()
    for colour in VIDEO_COLOURS:
        for _ in range(VIDEO_FPS):
            frames += bytes(colour) * (VIDEO_W * VIDEO_H)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                    f"{VIDEO_W}x{VIDEO_H}", "-r", str(VIDEO_FPS), "-i", "-", "-c:v", "libvpx", "-b:v", "1M",
                    "-pix_fmt", "yuv420p", path], input=bytes(frames), check=True, timeout=60)
    return path


def test_video_frames(s):
    """A video opened as a source of frames: Add frames spread over it adds
    N frames from the middles of N equal spans, Add frame the one shown;
    each is an item whose share is hsv-range's on the PNG the page keeps of
    it."""
    d = s.driver
    video = make_video(os.path.join(s.out, "colours.webm"))
    load(d, s.url)
    videos = d.execute_script("return hsv.set.videos || 0")
    d.find_element(By.ID, "picture-file").send_keys(os.path.abspath(video))
    wait_for(d, f"return (hsv.set.videos || 0) > {videos}", "the video to open", 20)
    check(text(d, "set-message") == "", f"the video was refused: {text(d, 'set-message')!r}")
    count = d.find_element(By.ID, "sample-count")
    count.clear()
    count.send_keys("4")
    d.find_element(By.ID, "sample-frames").click()
    wait_for(d, "return hsv.set.sampled === 1", "the frames", 30)
    # The one shown now: halfway through the last second.
    d.execute_async_script("""const done = arguments[0], v = document.getElementById('video');
        v.addEventListener('seeked', () => done(), { once: true }); v.currentTime = 3.5;""")
    d.find_element(By.ID, "add-frame").click()
    wait_for(d, "return hsv.set.adds === 5", "the frame shown", 10)
    names = [n for n, *_ in listed(d)]
    check(names == [f"colours.webm at {t:.2f} s" for t in (0.5, 1.5, 2.5, 3.5, 3.5)], f"the frames: {names}")
    stored = stored_files(d)
    check(sorted(stored) == sorted(set(names)), f"the store keeps {sorted(stored)}")
    for rng_i, rng in enumerate(VIDEO_RANGES):
        type_range(d, rng)
        for i, (name, share, *_) in enumerate(listed(d)):
            path = os.path.join(s.out, f"frame-{i}.png")
            with open(path, "wb") as f:
                f.write(stored[name])
            check(share == hsv_range(s, rng, path)[0], f"{name} under {rng}: {share!r}")
            inside = float(re.search(r"\(([\d.]+)%\)", share).group(1))
            second = min(i, 3)
            check(inside > 90 if second == rng_i else inside < 10, f"{name} under {rng}: {share}")


TESTS = [test_trig_table_native, test_trig_equals_native, test_page, test_views, test_no_op_keys,
         test_redisplay_on_demand, test_drag, test_address_shows_view, test_address_follows_view, test_readout,
         test_save_png, test_bad_address, test_marks_field, test_picture_cloud, test_picture_range_address,
         test_bad_pictures, test_picture_jpeg_drop_paste, test_range_without_picture, test_slider_keys,
         test_slider_step_calls, test_slider_pointer, test_pick, test_separate_picks, test_separate_refusals,
         test_code_panel, test_save_mask, test_units, test_set_of_pictures, test_set_kept, test_video_frames]


def main(argv):
    if len(argv) != 5:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    site, snapshot, trig_check, out = argv[1:]
    os.makedirs(out, exist_ok=True)

    def timeout(*_):
        raise Failure(f"took longer than {TEST_SECONDS} s")

    signal.signal(signal.SIGALRM, timeout)
    return run_tests(TESTS, Suite(site, snapshot, trig_check, out), TEST_SECONDS)


def run_file(argv, usage, tests, make_suite, seconds):
    """The main of a test file run as FILE SITE HSV-SNAPSHOT OUT-DIR (usage,
    its line saying so, is printed otherwise): the suite make_suite(site,
    snapshot, out) makes, each test within 'seconds'. Returns the exit status."""
    if len(argv) != 4:
        print(usage, file=sys.stderr)
        return 2
    site, snapshot, out = argv[1:]
    os.makedirs(out, exist_ok=True)

    def timeout(*_):
        raise Failure(f"took longer than {seconds} s")

    signal.signal(signal.SIGALRM, timeout)
    return run_tests(tests, make_suite(site, snapshot, out), seconds)


def run_tests(tests, suite, seconds, console_clean=True):
    """Runs each test on the suite within 'seconds' (and, with console_clean,
    with no error on the console after it), HSV_WEB_TESTS naming a
    comma-separated subset; closes the suite, prints "N passed, M failed"
    (and ", K skipped" where a test could not run here) and returns the
    exit status. The caller sets the SIGALRM handler."""
    passed = failed = skipped = 0
    try:
        only = os.environ.get("HSV_WEB_TESTS", "")
        for test in [t for t in tests if not only or t.__name__ in only.split(",")]:
            signal.alarm(seconds)
            try:
                test(suite)
                if console_clean:
                    errors = suite.console_errors()
                    check(not errors, f"console errors: {errors}")
                print(f"ok   {test.__name__}")
                passed += 1
            except Skipped as e:
                print(f"SKIP {test.__name__}: {e}")
                skipped += 1
            except Exception as e:
                detail = str(e) if isinstance(e, Failure) else traceback.format_exc()
                print(f"FAIL {test.__name__}: {detail}")
                failed += 1
            finally:
                signal.alarm(0)
    finally:
        suite.close()
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
