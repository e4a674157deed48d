#!/usr/bin/python3
"""Zooming and panning the picture under the solid, in headless Chromium. A
2400 x 1800 picture made here (shown scaled down to 800 x 600, every pixel's
colour far from its neighbours', so that a pixel missed by one is caught) is
zoomed with the wheel to 8 canvas pixels a picture pixel, about the pointer;
the canvas must then show the picture's own pixels of the window as 8 x 8
blocks, dimmed outside hsv-snapshot --mask-out's mask (after a range typed
and after a change of units); a click and a drag pick exactly the picture's
pixels under them, their outlines and the marks of the pixels the range
gets wrong land on them; Space with the left button and the middle button
pan the window by the distance dragged; 0 on the focused picture shows the
whole picture again, pixel for pixel as before, while 0 elsewhere still
turns the solid's gamma curve off; two fingers spreading zoom about their
middle and pick nothing.

Usage: zoom_test.py SITE_DIR HSV_SNAPSHOT OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import base64
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
from browser_test import check, wait_for, settle, field, text, pngfile  # noqa: E402

from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.common.action_chains import ScrollOrigin
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.mouse_button import MouseButton
from selenium.webdriver.common.by import By

TEST_SECONDS = 180
PW, PH = 2400, 1800
ZOOM = 8
GAMMA = 10  # the program's state index of the gamma curve (program.js STATE)


def colour(x, y):
    """Each pixel's colour: neighbours differ by 67 or 101 levels in a channel."""
    return (x * 67) & 255, (y * 101) & 255, (x * 29 + y * 53) & 255


def make_picture(path):
    rows = []
    for y in range(PH):
        g = (y * 101) & 255
        rows.append(bytes(v for x in range(PW) for v in ((x * 67) & 255, g, (x * 29 + y * 53) & 255)))
    pngfile.write_rgb(path, PW, PH, b"".join(rows), level=1)
    return path


def mask(s, path, rng, units="degrees"):
    """hsv-snapshot's mask of the picture for the range: one byte a pixel, 255 inside."""
    out = os.path.join(s.out, "zoom-mask.png")
    subprocess.run([s.snapshot, "--image", path, "--units", units, "--range", rng, "--mask-out", out,
                    "-o", os.path.join(s.out, "x.png")], check=True, timeout=120)
    w, h, name, bpp, rows = pngfile.read(out)
    check((w, h, name) == (PW, PH, "grey"), f"hsv-snapshot --mask-out wrote {w} x {h} {name}")
    return b"".join(rows)


def view(d):
    """The view, once it is drawn."""
    wait_for(d, "return !hsv.pictureView().drawing", "the view drawn", 5)
    return d.execute_script("return hsv.pictureView()")


def canvas_rgba(d, element_id="picture"):
    w, h, data = d.execute_script("""
        const c = document.getElementById(arguments[0]);
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return [c.width, c.height, btoa(s)];""", element_id)
    return w, h, base64.b64decode(data)


def under(v, cx, cy):
    """The picture's pixel that canvas pixel (cx, cy) shows: the one under
    its centre, the picture shown vw x vh (at 8 canvas pixels a picture
    pixel, pixel (ex + cx) // 8)."""
    return (2 * (v["ex"] + cx) + 1) * PW // (2 * v["vw"]), (2 * (v["ey"] + cy) + 1) * PH // (2 * v["vh"])


def at_canvas(v, cx, cy):
    """The picture's point (in its pixels) at canvas point (cx, cy)."""
    return (v["ex"] + cx) * PW / v["vw"], (v["ey"] + cy) * PH / v["vh"]


def near(v, a, b):
    """Whether picture points a and b lie within half a canvas pixel of
    each other, the window starting on a whole canvas pixel."""
    return abs(a[0] - b[0]) <= 0.5 * PW / v["vw"] + 1e-9 and abs(a[1] - b[1]) <= 0.5 * PH / v["vh"] + 1e-9


def check_window(d, inside=None):
    """The canvas, zoomed in, against the picture's own pixels of its window,
    dimmed where 'inside' (a mask) says 0."""
    v = view(d)
    w, h, got = canvas_rgba(d)
    bad = 0
    for cy in range(h):
        for cx in range(w):
            x, y = under(v, cx, cy)
            want = colour(x, y)
            if inside is not None and not inside[y * PW + x]:
                want = tuple(bt.dim(c) for c in want)
            i = 4 * (cy * w + cx)
            bad += got[i:i + 3] != bytes(want) or got[i + 3] != 255
    check(bad == 0, f"{bad} pixels of the zoomed canvas differ from the picture's window"
                    f"{' dimmed outside the mask' if inside else ''} (view {v})")


def picks(d):
    return d.execute_script("return hsv.picturePicks()")


class Zoomed:
    """The picture open on the page, its canvas in view; pointer helpers in
    canvas pixels (the canvas is shown at its own size)."""

    def __init__(self, s):
        self.s, self.d = s, s.driver
        self.path = os.path.join(s.out, "zoom.png")
        if not os.path.exists(self.path):
            make_picture(self.path)
        bt.load(self.d, s.url)
        bt.open_picture(self.d, self.path)
        self.shown = self.d.find_element(By.ID, "picture")
        self.d.execute_script("arguments[0].scrollIntoView({block: 'center'})", self.shown)
        self.w, self.h = self.d.execute_script("return [arguments[0].width, arguments[0].height]", self.shown)
        css = self.d.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.width, r.height]",
                                    self.shown)
        check([self.w, self.h] == [800, 600] and css == [800, 600], f"shown at {self.w} x {self.h}, {css} CSS")

    def off(self, cx, cy):  # pointer offset from the canvas's centre to canvas pixel (cx, cy)
        return cx - self.w // 2, cy - self.h // 2

    def wheel_to(self, cx, cy, scale):
        """Wheel notches over canvas pixel (cx, cy) until the view is at
        'scale'; each keeps the picture's point under the pointer."""
        levels = [view(self.d)["scale"]]
        for _ in range(20):
            v = view(self.d)
            before = at_canvas(v, cx, cy)
            origin = ScrollOrigin.from_element(self.shown, *self.off(cx, cy))
            ActionChains(self.d).scroll_from_origin(origin, 0, -100).perform()
            wait_for(self.d, "return hsv.pictureView().level > arguments[0]", "a level more", 5, (v["level"],))
            settle(self.d)
            v = view(self.d)
            after = at_canvas(v, cx, cy)
            check(near(v, after, before),
                  f"the point under the pointer moved from {before} to {after} (view {v})")
            levels.append(v["scale"])
            if v["scale"] >= scale:
                break
        check(levels[-1] == scale and levels == sorted(levels), f"the wheel went through scales {levels}")

    def drag(self, a, b, button=MouseButton.LEFT, keys=()):
        """A drag from canvas pixel a to b with a button, keys held."""
        if button == MouseButton.LEFT:
            chain = ActionChains(self.d)
            chain.move_to_element_with_offset(self.shown, *self.off(*a))
            for k in keys:
                chain.key_down(k)
            chain.click_and_hold().move_by_offset(3, 2).move_to_element_with_offset(self.shown, *self.off(*b)).release()
            for k in keys:
                chain.key_up(k)
            chain.perform()
            return
        actions = ActionBuilder(self.d)
        actions.pointer_action.move_to(self.shown, *self.off(*a)).pointer_down(button)
        actions.pointer_action.move_to(self.shown, *self.off(*b)).pointer_up(button)
        actions.perform()


def test_zoom_pick(s):
    """The wheel zooms about the pointer to 8 x; the canvas shows the
    picture's own pixels, dimmed as the program dims them after a range and
    a change of units; a click and a drag pick exactly the pixels under them,
    and the outlines and marks land on those pixels."""
    z = Zoomed(s)
    d = z.d
    z.wheel_to(437, 251, ZOOM)
    v = view(d)
    check(v["vw"] == PW * ZOOM and v["vh"] == PH * ZOOM, f"at {ZOOM} x the view is {v}")
    check_window(d)
    # The read-out names the picture's pixel under the mouse.
    ActionChains(d).move_to_element_with_offset(z.shown, *z.off(612, 95)).perform()
    x, y = under(v, 612, 95)
    line = text(d, "readout")
    check(line.startswith(f"Picture pixel ({x}, {y}): ") and "#%02x%02x%02x" % colour(x, y) in line,
          f"pointing at ({x}, {y}) reads out {line!r}")
    ActionChains(d).send_keys("m").perform()
    check(bt.marks_listed(d) == ["#%02x%02x%02x" % colour(x, y)], f"M over the picture marked {bt.marks_listed(d)}")
    # A click: the picture's pixel under the pointer.
    # Canvas pixels at the edges of a picture pixel's block, where a pointer
    # read one canvas pixel off would name the next picture pixel.
    first = lambda c, e: c - (e + c) % ZOOM  # noqa: E731
    last = lambda c, e: first(c, e) + ZOOM - 1  # noqa: E731
    c = (last(301, v["ex"]), first(177, v["ey"]))
    ActionChains(d).move_to_element_with_offset(z.shown, *z.off(*c)).click().perform()
    wait_for(d, "return hsv.picturePicks().length === 1", "the click's pick", 5)
    x, y = under(v, *c)
    check(picks(d) == [{"kind": 1, "x0": x, "y0": y, "x1": x, "y1": y}], f"the click picked {picks(d)}, not ({x}, {y})")
    check(field(d, "range") == bt.fit_native(s, d, z.path, [(x, y)], "5,5,5"), f"the click gave {field(d, 'range')!r}")
    # A drag: the picture's pixels under the rectangle, whole or in part.
    a, b = (first(520, v["ex"]), last(330, v["ey"])), (last(583, v["ex"]), first(372, v["ey"]))
    z.drag(a, b)
    wait_for(d, "return hsv.picturePicks().length === 2", "the drag's pick", 5)
    (x0, y0), (x1, y1) = under(v, *a), under(v, *b)
    check(picks(d)[1] == {"kind": 1, "x0": x0, "y0": y0, "x1": x1, "y1": y1},
          f"the drag picked {picks(d)[1]}, not ({x0}, {y0})..({x1}, {y1})")
    pixels = [(x, y)] + [(px, py) for py in range(y0, y1 + 1) for px in range(x0, x1 + 1)]
    check(field(d, "range") == bt.fit_native(s, d, z.path, pixels, "5,5,5"), f"the picks gave {field(d, 'range')!r}")
    # The outline runs round the blocks of the picked pixels.
    box = d.execute_script("""
        const c = arguments[0].getBoundingClientRect(), o = document.querySelectorAll('#pick-outlines div')[1];
        const r = o.getBoundingClientRect();
        return [r.left - c.left, r.top - c.top, r.width, r.height];""", z.shown)
    want = [x0 * ZOOM - v["ex"], y0 * ZOOM - v["ey"], (x1 + 1 - x0) * ZOOM, (y1 + 1 - y0) * ZOOM]
    check(all(abs(g - w) < 0.01 for g, w in zip(box, want)), f"the drag's outline is at {box}, not {want}")
    # A range typed by hand, narrower than the picks: the window dimmed
    # outside it, the object's picked pixels it leaves out marked.
    rng = "60-200,20-100,20-100"
    el = d.find_element(By.ID, "range")
    el.clear()
    el.send_keys(rng, Keys.ENTER)
    settle(d)
    inside = mask(s, z.path, rng)
    check_window(d, inside)
    _, _, marks = canvas_rgba(d, "pick-marks")
    seen = [0, 0]
    for py in range(y0, y1 + 1):
        for px in range(x0, x1 + 1):
            # Two canvas pixels of the pixel's block, one on each of the stripes.
            for cy, cx in ((py * ZOOM - v["ey"] + 3, px * ZOOM - v["ex"] + 4), (py * ZOOM - v["ey"], px * ZOOM - v["ex"] + 1)):
                m = list(marks[4 * (cy * z.w + cx):4 * (cy * z.w + cx) + 4])
                held = inside[py * PW + px] == 255
                if held:
                    check(m[3] == 0, f"picked pixel ({px}, {py}) in the range is marked {m}")
                else:
                    check(m in ([255, 0, 255, 255], [0, 0, 0, 255]), f"picked pixel ({px}, {py}) left out is marked {m}")
                    seen[m[0] == 255] += 1
    check(all(seen), f"marks black and magenta: {seen}")
    unpicked = [list(marks[i:i + 4]) for i in range(0, len(marks), 4 * 997)]
    check(sum(m[3] != 0 for m in unpicked) < len(unpicked) // 10, "the marks cover pixels not picked")
    # Other units: the converted range's mask.
    from selenium.webdriver.support.select import Select
    Select(d.find_element(By.ID, "units")).select_by_value("opencv")
    wait_for(d, "return location.hash.includes('units=opencv')", "the units in the address", 5)
    settle(d)
    check_window(d, mask(s, z.path, field(d, "range"), "opencv"))


def test_zoom_pan_fit(s):
    """Space with the left button and the middle button pan by the distance
    dragged (no pick, no scrolling); 0 on the focused picture shows the
    whole picture again as before, and the solid's gamma is not touched by
    it; 0 elsewhere turns the gamma off."""
    z = Zoomed(s)
    d = z.d
    rng = "0-120,30-100,0-100"
    el = d.find_element(By.ID, "range")
    el.send_keys(rng, Keys.ENTER)
    # The field typed in may lie elsewhere on the page: the picture back in view.
    d.execute_script("arguments[0].scrollIntoView({block: 'center'})", z.shown)
    settle(d)
    fitted = canvas_rgba(d)
    d.execute_script("document.activeElement.blur()")
    ActionChains(d).send_keys("1").perform()
    check(d.execute_script(f"return hsv.program.state({GAMMA})") == 1, "1 did not turn the gamma on")
    z.wheel_to(200, 500, ZOOM)
    check(d.execute_script("return document.activeElement.id") != "picture", "the wheel focused the picture")
    # Drags that pan: the window moves as far as the pointer, against it.
    scroll = d.execute_script("return scrollY")
    for keys, button, a, b in [((Keys.SPACE,), MouseButton.LEFT, (400, 300), (330, 250)),
                               ((), MouseButton.MIDDLE, (300, 200), (357, 311))]:
        v = view(d)
        z.drag(a, b, button, keys)
        wait_for(d, "const v = hsv.pictureView(); return v.ex !== arguments[0] || v.ey !== arguments[1]",
                 "the pan", 5, (v["ex"], v["ey"]))
        settle(d)
        w = view(d)
        check((w["ex"] - v["ex"], w["ey"] - v["ey"]) == (a[0] - b[0], a[1] - b[1]),
              f"a drag by {(b[0] - a[0], b[1] - a[1])} moved the window from {v} to {w}")
        check(picks(d) == [], f"a pan picked {picks(d)}")
        check(d.execute_script("return scrollY") == scroll, "the page scrolled")
    check_window(d, mask(s, z.path, rng))
    check(d.execute_script("return document.activeElement.id") == "picture", "a press did not focus the picture")
    label = z.shown.get_attribute("aria-label")
    check(z.shown.get_attribute("tabindex") == "0" and label, f"the picture's tabindex and name: {label!r}")
    # 0 on the focused picture: the whole picture, and the gamma stays on.
    ActionChains(d).send_keys("0").perform()
    wait_for(d, "return hsv.pictureView().level === 0", "the whole picture", 5)
    settle(d)
    view(d)
    check(canvas_rgba(d) == fitted, "the whole picture again differs from the picture shown before zooming")
    check(d.execute_script(f"return hsv.program.state({GAMMA})") == 1, "0 on the picture turned the gamma off")
    # + and - zoom about the centre.
    ActionChains(d).send_keys("+").perform()
    v = view(d)
    check(v["level"] == 1 and near(v, at_canvas(v, 400, 300), (PW / 2, PH / 2)), f"+ zoomed to {v}")
    ActionChains(d).send_keys("-").perform()
    check(view(d)["level"] == 0, "- did not zoom out")
    # Elsewhere 0 is the solid's.
    d.execute_script("document.activeElement.blur()")
    ActionChains(d).send_keys("0").perform()
    settle(d)
    check(d.execute_script(f"return hsv.program.state({GAMMA})") == 0, "0 on the page left the gamma on")
    check(view(d)["level"] == 0, "the view changed")


def test_pinch(s):
    """Two fingers spread apart zoom about their middle to about the
    scale they spread by, and pick nothing."""
    z = Zoomed(s)
    d = z.d
    left, top = d.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.left, r.top]", z.shown)
    mx, my = 250, 180  # the fingers' middle, in canvas pixels

    def touch(kind, apart):
        points = [] if apart is None else [(left + mx - apart, top + my), (left + mx + apart, top + my)]
        d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)]})

    d.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [
        {"x": left + mx - 20, "y": top + my, "id": 0}]})
    touch("touchStart", 20)
    for apart in range(35, 171, 15):
        touch("touchMove", apart)
    touch("touchEnd", None)
    wait_for(d, "return hsv.pictureView().level > 0", "the pinch's zoom", 5)
    v = view(d)
    scale = 1 / 3 * 170 / 20
    check(scale / 1.5 < v["scale"] < scale * 1.5, f"a pinch spreading 8.5 times went to scale {v['scale']}")
    check(near(v, at_canvas(v, mx, my), (mx * 3, my * 3)), f"the point under the fingers moved to {at_canvas(v, mx, my)}")
    check(picks(d) == [] and text(d, "pick-error") == "", f"a pinch picked {picks(d)}")
    check_window(d)


TESTS = [test_zoom_pick, test_zoom_pan_fit, test_pinch]


def main(argv):
    return bt.run_file(argv, __doc__.strip().splitlines()[-2], TESTS, lambda site, snapshot, out: bt.Suite(site, snapshot, None, out), TEST_SECONDS)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
