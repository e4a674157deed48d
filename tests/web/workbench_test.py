#!/usr/bin/python3
"""The page as a workbench, in headless Chromium at the sizes of a laptop
(1366 x 768), a desktop (1920 x 1080) and a phone (390 x 844), with a picture
open, a range set and picks made: on the desktops everything the tuning loop
needs (the solid, the picture and its overlays, the sliders, the kind of
pick, the figures, the code) lies inside the window unscrolled; so it does in
the window a maximised browser leaves on those screens (1366 x 657,
1920 x 947) with the list of colour classes holding one to four classes,
each slider at least 120 px wide and the page not scrolling; on the phone
nothing scrolls sideways, the solid comes first at the screen's width, the
controls follow in a thumb's order and a pick by touch works as a click
does; ? opens the keys panel (never reaching the solid, never taken from a
text field) and Esc closes it; the solid's pixels are hsv-snapshot's at each
size; and axe-core (tests/web/audit, installed by scripts/setup.sh test)
finds nothing serious or critical on the page, its panels open one at a
time.

Usage: workbench_test.py SITE_DIR HSV_SNAPSHOT OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
from browser_test import check, wait_for, settle  # noqa: E402

from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By

TEST_SECONDS = 180
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "audit", "node_modules", "axe-core", "axe.min.js")
DESKTOPS = [(1366, 768), (1920, 1080)]
PHONE = (390, 844)
PANELS = ["set-panel", "marks-panel", "keys-panel", "help-panel"]
# What the tuning loop needs in view on a desktop: the solid, the picture and
# what lies over it, the sliders, the kind of pick, the figures and the code.
LOOP = ["main > canvas", "#picture", "#pick-marks", "#pick-outlines", "#h1", "#h2", "#s1", "#s2", "#v1", "#v2",
        "#pick-object", "#pick-background", "#pick-figures", "#picture-info", "#code", "#code-kind", "#code-copy",
        "#range", "#picture-file", "#pick-undo"]
# A maximised browser's window on a laptop's and a desktop's screen, and how
# many colour classes the list holds there.
MAXIMISED = [(1366, 657, 4), (1920, 947, 4), (1366, 657, 1)]
SLIDERS = ["#h1", "#h2", "#s1", "#s2", "#v1", "#v2"]
# What must be in view there besides the list: the solid, the picture, the
# sliders, the kind of pick, the figures and the code.
BENCH = ["main > canvas", "#picture", *SLIDERS, "#pick-kind", "#pick-figures", "#code", "#code-kind", "#add-class"]


# --- helpers, also used by scripts/page-screenshots.py ---

def viewport(d, w, h):
    """Sizes the window so that the page's viewport is w x h; a phone's
    (under 600 wide) with its scrollbars over the page, as phones draw them."""
    d.execute_cdp_cmd("Emulation.setScrollbarsHidden", {"hidden": w < 600})
    for _ in range(3):
        iw, ih, ow, oh = d.execute_script("return [innerWidth, innerHeight, outerWidth, outerHeight]")
        if (iw, ih) == (w, h):
            return
        d.set_window_size(w + ow - iw if ow - iw < 100 else w, h + oh - ih)
    got = d.execute_script("return [innerWidth, innerHeight]")
    check(got == [w, h], f"the viewport is {got}, not {w} x {h}")


def open_scene(d, path):
    bt.open_picture(d, path)
    check(d.execute_script("return !document.getElementById('picture-box').hidden"), "the picture is not shown")


def picture_point(d, x, y):
    """The viewport point at the middle of the picture's pixel (x, y), however
    the picture is scaled."""
    w, h = picture_size(d)
    left, top, right, bottom = boxes(d, ["#picture"])[0]
    return left + (x + 0.5) * (right - left) / w, top + (y + 0.5) * (bottom - top) / h


def picture_size(d):
    """The picture's own size, from its overlay line ('W x H, N colours')."""
    line = bt.text(d, "picture-info").split("\n")[1]
    w, h = line.split(",")[0].split(" x ")
    return int(w), int(h)


def pick_on(d, a, b, background=False, touch=False):
    """Picks the picture's pixels from a to b (a click where they are the
    same) with the mouse, or a finger, and waits for the page's answer."""
    d.find_element(By.ID, "pick-background" if background else "pick-object").click()
    d.execute_script("document.getElementById('picture').scrollIntoView({block: 'nearest'})")
    before = d.execute_script("return document.getElementById('pick-info').textContent")
    x0, y0 = picture_point(d, *a)
    x1, y1 = picture_point(d, *b)
    pointer = PointerInput(interaction.POINTER_TOUCH, "finger") if touch else PointerInput(interaction.POINTER_MOUSE, "mouse")
    actions = ActionBuilder(d, mouse=pointer)
    actions.pointer_action.move_to_location(int(x0), int(y0)).pointer_down()
    if a != b:
        actions.pointer_action.move_to_location(int(x0) + 2, int(y0) + 2).move_to_location(int(x1), int(y1))
    actions.pointer_action.pointer_up()
    actions.perform()
    wait_for(d, "return document.getElementById('pick-info').textContent !== arguments[0] "
             "|| document.getElementById('pick-error').textContent !== ''", "the pick's answer", 5, (before,))
    check(bt.text(d, "pick-error") == "", f"the pick was refused: {bt.text(d, 'pick-error')}")


def boxes(d, selectors):
    """Each selector's box in the viewport: [left, top, right, bottom], or
    None where it is not rendered."""
    return d.execute_script("""
        return arguments[0].map((s) => {
          const e = document.querySelector(s);
          if (!e || !e.getClientRects().length) return null;
          const r = e.getBoundingClientRect();
          return [r.left, r.top, r.right, r.bottom];
        });""", selectors)


def workbench(s, size, picks=True):
    """A fresh page at 'size' with the picture open, a range typed and then
    (with picks) an object and a background pick made on it; returns the
    range the picks left."""
    d = s.driver
    viewport(d, *size)
    bt.load(d, s.url)
    open_scene(d, s.picture)
    field = d.find_element(By.ID, "range")
    field.send_keys(bt.RANGE, Keys.ENTER)
    wait_for(d, "return document.getElementById('picture-info').textContent.includes('range ' + arguments[0])",
             "the range typed", 5, (bt.RANGE,))
    if picks:
        pick_on(d, (10, 10), (30, 24))
        pick_on(d, (60, 40), (60, 40), background=True)
    d.execute_script("scrollTo(0, 0)")
    settle(d)
    return d.find_element(By.ID, "range").get_attribute("value")


def fill_classes(d, n):
    """Puts n classes in the list, as the page's script builds each one."""
    d.execute_script("""
        const names = ['ball', 'field line', 'goal post', 'shadow under the ball'];
        const colours = ['#e04020', '#f0f0f0', '#2050d0', '#303030'];
        const items = names.slice(0, arguments[0]).map((name, i) => {
          const li = document.createElement('li');
          if (i === 0) li.setAttribute('aria-current', 'true');
          const swatch = document.createElement('span');
          swatch.className = 'swatch';
          swatch.style.background = colours[i];
          const field = document.createElement('input');
          field.className = 'class-name';
          field.value = name;
          field.setAttribute('aria-label', 'Class name');
          const share = document.createElement('span');
          share.className = 'class-share';
          share.textContent = `${(100 / (i + 1.7)).toFixed(1)}%`;
          const figures = document.createElement('span');
          figures.className = 'class-figures';
          figures.textContent = i === 2 ? 'no picks' : `precision ${100 - i}.0% recall ${90 + i}.5%`;
          const remove = document.createElement('button');
          remove.type = 'button';
          remove.className = 'class-remove';
          remove.textContent = 'Remove';
          remove.setAttribute('aria-label', `Remove class ${name}`);
          li.append(swatch, field, share, figures, remove);
          return li;
        });
        document.getElementById('classes').replaceChildren(...items);""", n)


def unseen(d, selectors):
    """Of the elements the selectors match, those not wholly in view: each
    with why (outside the window, cut off by a box around it that clips, or
    under something else at its middle)."""
    return d.execute_script("""
        const out = [];
        for (const s of arguments[0]) {
          const all = document.querySelectorAll(s);
          if (!all.length) out.push(`${s}: missing`);
          all.forEach((e, i) => {
            const name = all.length > 1 ? `${s} #${i + 1}` : s;
            const r = e.getBoundingClientRect();
            const at = `[${[r.left, r.top, r.right, r.bottom].map(Math.round)}]`;
            if (!e.getClientRects().length || r.width < 1 || r.height < 1) out.push(`${name}: not shown`);
            else if (r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight)
              out.push(`${name} at ${at}: outside the window`);
            else {
              for (let a = e.parentElement; a; a = a.parentElement) {
                const style = getComputedStyle(a);
                if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
                const c = a.getBoundingClientRect();
                if (r.left < c.left - 0.5 || r.top < c.top - 0.5 || r.right > c.right + 0.5 || r.bottom > c.bottom + 0.5)
                  out.push(`${name} at ${at}: cut off by ${a.tagName.toLowerCase()}.${a.className}`);
              }
              const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
              if (!e.contains(top)) out.push(`${name} at ${at}: under ${top?.tagName.toLowerCase()}#${top?.id}`);
            }
          });
        }
        return out;""", selectors)


# --- the tests ---

def test_loop_in_view(s):
    """On a laptop's and a desktop's screen, everything the tuning loop
    needs is in view unscrolled, the overlays lie over the picture, and the
    solid is drawn exactly as hsv-snapshot draws it."""
    d = s.driver
    failures = []
    for size in DESKTOPS:
        rng = workbench(s, size)
        w, h = size
        check(d.execute_script("return [scrollX, scrollY]") == [0, 0], f"{size}: the page is scrolled")
        for sel, box in zip(LOOP, boxes(d, LOOP)):
            if box is None:
                failures.append(f"{w}x{h}: {sel} is not shown")
            elif box[0] < 0 or box[1] < 0 or box[2] > w or box[3] > h or box[2] - box[0] < 1 or box[3] - box[1] < 1:
                failures.append(f"{w}x{h}: {sel} at {[round(v) for v in box]} is outside the window")
        check(bt.text(d, "pick-figures"), f"{size}: no figures after the picks")
        # The overlays cover the picture exactly; the box being dragged lies in the same container.
        pic, marks, outlines = boxes(d, ["#picture", "#pick-marks", "#pick-outlines"])
        for name, box in (("#pick-marks", marks), ("#pick-outlines", outlines)):
            if any(abs(a - b) > 0.5 for a, b in zip(box, pic)):
                failures.append(f"{w}x{h}: {name} {box} is not over the picture {pic}")
        container = d.execute_script("const b = document.getElementById('picture-box'); return ["
                                     "getComputedStyle(b).position, document.getElementById('pick-box').parentElement === b,"
                                     " document.getElementById('picture').parentElement === b]")
        check(container == ["relative", True, True], f"{size}: the picture's box is {container}")
        size_ = d.execute_script("const c = document.querySelector('main > canvas'); return [c.width, c.height]")
        check(size_ == [800, 600], f"{size}: the solid's canvas holds {size_}")
        s.same_picture(f"workbench {w}x{h}", ["--image", s.picture, "--range", rng])
    check(not failures, "; ".join(failures))


def test_maximised(s):
    """In the window a maximised browser leaves on a laptop's and a desktop's
    screen, with a picture open, picks made and the class list holding four
    classes (and one): the solid, the picture, the sliders (each at least
    120 px wide), the kind of pick, the figures, the code and every class are
    in view, and the page does not scroll."""
    d = s.driver
    failures = []
    for w, h, n in MAXIMISED:
        workbench(s, (w, h))
        fill_classes(d, n)
        settle(d)
        at = f"{w}x{h}, {n} class{'es' if n > 1 else ''}"
        failures += [f"{at}: {line}" for line in unseen(d, BENCH + ["#classes li", ".class-name", ".class-remove"])]
        for sel, box in zip(SLIDERS, boxes(d, SLIDERS)):
            if box and box[2] - box[0] < 120:
                failures.append(f"{at}: {sel} is {box[2] - box[0]:.0f} px wide")
        extent = d.execute_script("const e = document.documentElement; return [e.scrollWidth, e.scrollHeight]")
        if extent[0] > w or extent[1] > h:
            failures.append(f"{at}: the page is {extent[0]} x {extent[1]}")
    check(not failures, "; ".join(failures))


def test_phone(s):
    """On a phone: no sideways scroll (with each panel open too), the solid
    first at the screen's width, the controls in a thumb's order, and a pick
    by touch taken as a click is."""
    d = s.driver
    w, h = PHONE
    workbench(s, PHONE, picks=False)
    solid = boxes(d, ["main > canvas"])[0]
    check(solid[:3] == [0, 0, w], f"the solid lies at {solid}, not first at the screen's width")
    order = ["main > canvas", "#picture", "#pick-object", "#h1", "#v2", "#pick-figures", "#code"]
    # A touch on the picture picks as a click does, and a click with the
    # mouse (whose read-out of the picture above it must not move it) the
    # pixel under the pointer, give or take the scaled copy's rounding.
    wanted = [(10, 10), (60, 40), (30, 50)]
    pick_on(d, wanted[0], wanted[0], touch=True)
    pick_on(d, wanted[1], wanted[1], background=True, touch=True)
    check(bt.text(d, "pick-info").startswith("2 picks (1 object, 1 background)"),
          f"the touches picked: {bt.text(d, 'pick-info')!r}")
    pick_on(d, wanted[2], wanted[2])
    got = [(p["x0"], p["y0"]) for p in d.execute_script("return hsv.picturePicks()")]
    check(len(got) == 3 and all(abs(g[0] - x) <= 1 and abs(g[1] - y) <= 1 for g, (x, y) in zip(got, wanted)),
          f"the picks took the picture's pixels {got}, not {wanted}")
    tops = [box[1] for box in boxes(d, order)]
    check(tops == sorted(tops), f"the phone's order {order} lies at the heights {[round(t) for t in tops]}")
    wide = []
    for panel in [None] + PANELS:
        if panel:
            bt.open_panel(d, panel)
        overflow = d.execute_script("return [document.documentElement.scrollWidth, innerWidth]")
        if overflow[0] > overflow[1]:
            wide.append(f"{panel or 'no panel'}: {overflow[0]} px wide")
    check(not wide, f"the page scrolls sideways: {'; '.join(wide)}")
    d.execute_script("scrollTo(0, 0)")
    settle(d)
    s.same_picture("phone", ["--image", s.picture, "--range", d.find_element(By.ID, "range").get_attribute("value")])


KEY_SPY = """
window.keysSeen = [];
document.addEventListener('keydown', (e) => keysSeen.push(e.key));
"""


def test_keys_panel(s):
    """? opens the keys panel and never reaches the solid's keys; typed into
    a text field it is text; Esc (from a field in a panel too) and the
    keyboard work the panels; none of it draws a frame."""
    d = s.driver
    failures = []
    for size in (DESKTOPS[0], PHONE):
        viewport(d, *size)
        bt.load(d, s.url)
        d.execute_script(KEY_SPY)
        panel_open = "return document.getElementById('keys-panel').open"
        ActionChains(d).send_keys("?").perform()
        if not d.execute_script(panel_open):
            failures.append(f"{size}: ? did not open the keys panel")
        elif not d.find_element(By.CSS_SELECTOR, "#keys-panel table").is_displayed():
            failures.append(f"{size}: the keys panel is open but its table is not shown")
        ActionChains(d).send_keys("x").perform()
        seen = d.execute_script("return keysSeen")
        if seen != ["x"]:
            failures.append(f"{size}: the page's keys saw {seen}, not just x")
        ActionChains(d).send_keys(Keys.ESCAPE).perform()
        if d.execute_script(panel_open):
            failures.append(f"{size}: Esc left the keys panel open")
        field = d.find_element(By.ID, "range")
        field.send_keys("?")
        if d.execute_script(panel_open) or field.get_attribute("value") != "?":
            failures.append(f"{size}: ? typed in the range field gave {field.get_attribute('value')!r}, "
                            f"panel open {d.execute_script(panel_open)}")
        # By keyboard alone: Tab to the help panel's summary, Enter opens it (closing no other).
        summary = d.find_element(By.CSS_SELECTOR, "#help-panel > summary")
        d.execute_script("arguments[0].focus()", summary)
        ActionChains(d).send_keys(Keys.ENTER).perform()
        if not d.execute_script("return document.getElementById('help-panel').open"):
            failures.append(f"{size}: Enter on the help panel's summary did not open it")
        ActionChains(d).send_keys("?").perform()
        opened = d.execute_script("return [...document.querySelectorAll('details.panel')].filter(p => p.open).map(p => p.id)")
        if opened != ["keys-panel"]:
            failures.append(f"{size}: after ? the panels open are {opened}")
        # Esc from a field in a panel closes it, and the focus goes back to its summary.
        bt.open_panel(d, "marks-panel")
        d.find_element(By.ID, "colour").send_keys("teal", Keys.ESCAPE)
        if d.execute_script("return document.getElementById('marks-panel').open"
                            " || document.activeElement !== document.querySelector('#marks-panel > summary')"):
            failures.append(f"{size}: Esc in the Colour field left the marks panel open or the focus in it")
        settle(d)
        if bt.frames(d) != 1:
            failures.append(f"{size}: the panels' keys drew {bt.frames(d) - 1} frames")
    check(not failures, "; ".join(failures))


def test_audit(s):
    """axe-core on the page with a picture, a range and picks, each panel
    open in turn, at a laptop's and a phone's size: no serious or critical
    violation."""
    d = s.driver
    if not os.path.exists(AXE):
        raise bt.Skipped(f"axe-core is not installed ({AXE}): scripts/setup.sh test installs it from the npm registry")
    with open(AXE, encoding="utf-8") as f:
        axe = f.read()
    found = []
    for size in (DESKTOPS[0], PHONE):
        workbench(s, size)
        # The page's policy lets no script in from outside, but the driver's own run regardless.
        d.execute_script(axe)
        check(d.execute_script("return typeof axe === 'object'"), "axe-core did not load into the page")
        for panel in [None] + PANELS:
            if panel:
                bt.open_panel(d, panel)
            result = d.execute_async_script("""
                const done = arguments[arguments.length - 1];
                axe.run(document, {resultTypes: ['violations']}).then(
                  (r) => done(r.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
                    .map((v) => v.nodes.map((n) => `${v.impact} ${v.id}: ${n.target.join(' ')}: ${v.help}`)).flat()),
                  (e) => done([`axe failed: ${e}`]));""")
            found += [f"{size[0]}x{size[1]} {panel or 'no panel'}: {line}" for line in result]
    for line in found:
        print(f"     {line}")
    check(not found, f"{len(found)} serious or critical violations (listed above)")


TESTS = [test_loop_in_view, test_maximised, test_phone, test_keys_panel, test_audit]


class Suite(bt.Suite):
    def __init__(self, site, snapshot, out):
        super().__init__(site, snapshot, None, out)
        self.picture = bt.make_picture(os.path.join(out, "colours.png"))


def main(argv):
    return bt.run_file(argv, __doc__.strip().splitlines()[-2], TESTS, Suite, TEST_SECONDS)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
