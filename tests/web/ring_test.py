#!/usr/bin/python3
"""The hue ring and Undo/Redo on the page, in headless Chromium. The ring's
ends dragged with the pointer (to the screen point of a hue, from the
ring's own drawing) move the hue sliders, the range field and the drawn
band, and the range they apply draws the solid hsv-snapshot draws for it; a
slider moved by its keys moves the ring; a focused end moves with its own
keys, the solid staying put; a band through red; the units followed. Undo and
Redo step back and forth through a slider's drag, a typed range, picks
(checked against hsv-range --fit) and a change of units, by keys and by
buttons, exactly; picks undone on a picture of the set no longer shown;
Ctrl+Z in the range field stays the field's own.

Usage: ring_test.py SITE_DIR HSV_SNAPSHOT OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
from browser_test import check, wait_for, settle, field, ends, text, view, load  # noqa: E402

from selenium.webdriver import ActionChains, Keys
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.support.select import Select

TEST_SECONDS = 120
K = Keys
STEPS = {"degrees": 360, "opencv": 180, "opencv-full": 256}


class Suite(bt.Suite):
    def __init__(self, site, snapshot, out):
        self.snapshot, self.out = snapshot, out
        self.server, self.url = bt.serve(site)
        self.driver = bt.start_browser()


# --- the ring as it is drawn ---

def ring(d):
    """Each end's aria-valuenow, -valuemax and -valuetext, and its handle's
    centre on the screen."""
    return d.execute_script("""
        return [...document.querySelectorAll('#ring [role="slider"]')].map((g) => {
            const r = g.querySelector('.knob').getBoundingClientRect();
            return [Number(g.getAttribute('aria-valuenow')), Number(g.getAttribute('aria-valuemax')),
                    g.getAttribute('aria-valuetext'), r.left + r.width / 2, r.top + r.height / 2];
        });""")


def ring_now(d):
    return [end[0] for end in ring(d)]


def centre(d):
    """The ring's centre on the screen and the drawing's scale (pixels to its 200 units)."""
    return d.execute_script("""const r = document.querySelector('#ring svg').getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2, r.width / 200];""")


def drawn_band(d, steps):
    """The band as drawn: 'whole', or (from, to, span) in hue steps, read
    from its path's points (angles about the centre, red to the right,
    anticlockwise) and its arc's flags."""
    path = d.execute_script("return document.querySelector('#ring .band').getAttribute('d')").split()
    if path.count("A") == 2:
        return "whole"
    check(path[0] == "M" and path[3] == "A" and len(path) == 11, f"the band's path: {path}")

    def hue(x, y):
        return round(math.atan2(100 - float(y), float(x) - 100) / (2 * math.pi) * steps) % steps

    a, b = hue(path[1], path[2]), hue(path[9], path[10])
    large, sweep = int(path[7]), int(path[8])
    check(sweep == 0, "the band is not drawn anticlockwise, from hue from to hue to")
    span = (b - a) % steps
    check(large == (span > steps / 2), f"the band from {a} to {b} has the large-arc flag {large}")
    return a, b, span


def drag_end(d, end, to, steps, via=2, touch=False):
    """Presses end (0 from, 1 to) on its handle, with the mouse or a finger,
    and drags it round to the screen angle of hue 'to' (the way given by
    the sign of 'via', in that many moves, each a share of the way), far out
    from the centre at the end, where a pixel is a small angle."""
    cx, cy, _ = centre(d)
    hx, hy = ring(d)[end][3:5]
    start = math.atan2(cy - hy, hx - cx)
    goal = 2 * math.pi * to / steps
    turn = (goal - start) % (2 * math.pi)
    if via < 0:
        turn -= 2 * math.pi
    points = []
    for k in range(1, abs(via) + 1):
        a, rho = start + turn * k / abs(via), 150 if k == abs(via) else 110
        points.append((round(cx + rho * math.cos(a)), round(cy - rho * math.sin(a))))
    # Points of the viewport, exactly, for the mouse as for the finger.
    actions = ActionBuilder(d, mouse=PointerInput(interaction.POINTER_TOUCH, "finger")) if touch else ActionBuilder(d)
    actions.pointer_action.move_to_location(round(hx), round(hy)).pointer_down()
    for x, y in points:
        actions.pointer_action.move_to_location(x, y)
    actions.pointer_action.pointer_up()
    actions.perform()
    settle(d)


def ring_agrees(d, units="degrees"):
    """The ring's ends, the hue sliders and the drawn band all the same."""
    steps = STEPS[units]
    now, h = ring_now(d), ends(d)[:2]
    check(now == h, f"the ring says {now}, the sliders {h}")
    band = drawn_band(d, steps)
    top = steps if units == "degrees" else steps - 1
    if h == [0, top]:
        check(band == "whole", f"the whole band drawn as {band}")
    else:
        check(band != "whole" and band[:2] == (h[0] % steps, h[1] % steps), f"the band drawn {band} for {h}")
    return now


def ctrl(d, key, shift=False):
    """Ctrl+key (Ctrl+Shift+key) to the page, with nothing focused, and
    waits for the undo or redo to be done."""
    done = d.execute_script("document.activeElement.blur(); return hsv.history.done")
    chain = ActionChains(d).key_down(K.CONTROL)
    if shift:
        chain.key_down(K.SHIFT)
    chain.send_keys(key)
    if shift:
        chain.key_up(K.SHIFT)
    chain.key_up(K.CONTROL).perform()
    wait_for(d, f"return hsv.history.done > {done} && !hsv.history.busy", "the undo or redo", 10)
    settle(d)


def scroll_to_ring(d):
    d.execute_script("document.getElementById('ring').scrollIntoView({block: 'center'})")


# --- the tests ---

def test_ring_drag(s):
    """Both ends dragged with the mouse and a finger (from the whole circle,
    where they lie together, each way): the sliders, the field and the band follow, a
    band through red, and the solid is hsv-snapshot's for the range; a press
    on the ring brings the nearer end; a drag is one step to undo."""
    d = s.driver
    load(d, s.url)
    scroll_to_ring(d)
    check(ring_agrees(d) == [0, 360], f"without a range the ring says {ring_now(d)}")
    check([e[1:3] for e in ring(d)] == [[360, "0 degrees"], [360, "360 degrees"]], f"the ends: {ring(d)}")
    # From the whole circle, clockwise takes hue to down, anticlockwise hue from up.
    drag_end(d, 1, 300, 360, via=-3)
    check(field(d, "range") == "0-300,0-100,0-100", f"the ring's drag gave {field(d, 'range')!r}")
    check(ring_agrees(d) == [0, 300], "after the drag of hue to")
    drag_end(d, 0, 40, 360, via=2)
    check(field(d, "range") == "40-300,0-100,0-100" and ring_agrees(d) == [40, 300], f"{field(d, 'range')!r}")
    check(drawn_band(d, 360)[2] == 260, "the band drawn")
    # Through red: hue from back past 0, then hue to round to 25, by a finger.
    drag_end(d, 0, 330, 360, via=-3)
    drag_end(d, 1, 25, 360, via=4, touch=True)
    rng = field(d, "range")
    check(rng == "330-25,0-100,0-100", f"the band through red gave {rng!r}")
    check(ring_agrees(d) == [330, 25] and drawn_band(d, 360) == (330, 25, 55), f"drawn {drawn_band(d, 360)}")
    check([e[2] for e in ring(d)] == ["330 degrees", "25 degrees"], f"the ends' text: {ring(d)}")
    check(view(d) == [75, 0], f"the drags moved the view to {view(d)}")
    wait_for(d, "return location.hash === '#range=330-25%2C0-100%2C0-100'", "the ring's range in the address", 5)
    s.same_picture("ring drag", ["--range", rng])
    # A press on the ring away from the handles brings the nearer end there.
    cx, cy, scale = centre(d)
    # Of the screen pixels on the ring about hue 200, the one whose angle
    # lies nearest a whole degree.
    def degrees(p):
        return math.degrees(math.atan2(cy - p[1], p[0] - cx)) % 360

    near = [(round(cx + r * math.cos(math.radians(h))), round(cy - r * math.sin(math.radians(h))))
            for h in (199.5 + k / 10 for k in range(11)) for r in (76 * scale * 0.85, 76 * scale * 1.1)]
    x, y = min(near, key=lambda p: abs(degrees(p) - round(degrees(p))))
    hue = round(degrees((x, y)))
    actions = ActionBuilder(d)
    actions.pointer_action.move_to_location(x, y).click()
    actions.perform()
    settle(d)
    check(field(d, "range") == f"{hue}-25,0-100,0-100" and ring_agrees(d) == [hue, 25],
          f"a press at {hue}: {field(d, 'range')!r}")
    # Each drag or press, one step.
    ctrl(d, "z")
    check(field(d, "range") == rng, f"the press undone: {field(d, 'range')!r}")
    ctrl(d, "z")
    check(field(d, "range") == "330-300,0-100,0-100" and ring_agrees(d) == [330, 300], f"undone: {field(d, 'range')!r}")
    ctrl(d, "z", shift=True)
    check(field(d, "range") == rng and ring_agrees(d) == [330, 25], f"redone: {field(d, 'range')!r}")


def test_ring_keys(s):
    """A slider moved by its keys moves the ring; a ring end focused (by
    Tab from the sliders) moves a step with an arrow, ten with Page Up,
    through red both ways, the solid staying put; Home and End."""
    d = s.driver
    load(d, s.url)
    d.find_element(By.ID, "h1").send_keys(K.ARROW_RIGHT * 3)
    d.find_element(By.ID, "h2").send_keys(K.ARROW_LEFT * 20)
    settle(d)
    check(ring_agrees(d) == [3, 340], f"the sliders' keys left the ring at {ring_now(d)}")
    d.find_element(By.ID, "v2").send_keys(K.TAB)
    focused = d.execute_script("const e = document.activeElement; return [e.getAttribute('role'), e.getAttribute('aria-label')]")
    check(focused == ["slider", "Hue from, on the hue ring"], f"Tab from the sliders went to {focused}")
    scrolled = bt.scroll_top(d)
    for keys, want in [([K.ARROW_LEFT] * 4, [359, 340]), ([K.PAGE_UP], [9, 340]), ([K.ARROW_UP, K.ARROW_RIGHT], [11, 340]),
                       ([K.PAGE_DOWN] * 2, [351, 340]), ([K.TAB, K.END], [351, 360]), ([K.HOME, K.ARROW_DOWN], [351, 359])]:
        ActionChains(d).send_keys(*keys).perform()
        settle(d)
        check(ring_agrees(d) == want, f"{keys}: the ring says {ring_now(d)}, not {want}")
        check(field(d, "range") == f"{want[0]}-{want[1]},0-100,0-100", f"{keys}: the field says {field(d, 'range')!r}")
    check(view(d) == [75, 0] and bt.scroll_top(d) == scrolled, f"the ring's keys moved the view ({view(d)}) or the page")
    s.same_picture("ring keys", ["--range", field(d, "range")])
    # Each key press is a step.
    ctrl(d, "z")
    check(ring_agrees(d) == [351, 0], f"undone: {ring_now(d)}")


def test_ring_units(s):
    """The ring follows a change of units: its ends are the converted
    range's, up to 179 (or 255), said in them; a drag and the keys move in
    whole steps of them."""
    d = s.driver
    load(d, s.url + "#range=330-25%2C30-100%2C20-100")
    scroll_to_ring(d)
    for units, top in [("opencv", 179), ("opencv-full", 255)]:
        Select(d.find_element(By.ID, "units")).select_by_value(units)
        settle(d)
        h = ends(d)[:2]
        check(h[0] > h[1], f"{units}: the band through red became {h}")
        check(ring_agrees(d, units) == h, f"{units}: the ring")
        check([e[1:3] for e in ring(d)] == [[top, f"{h[0]} of {top}"], [top, f"{h[1]} of {top}"]], f"{units}: {ring(d)}")
    drag_end(d, 1, 100, 256, via=3)
    check(ends(d)[1] == 100 and ring_agrees(d, "opencv-full")[1] == 100, f"dragged in opencv-full: {ends(d)}")
    check(drawn_band(d, 256)[1] == 100, f"{drawn_band(d, 256)}")
    Select(d.find_element(By.ID, "units")).select_by_value("opencv")
    settle(d)
    rng = field(d, "range")
    d.execute_script("document.querySelector('#ring [aria-label^=\"Hue to\"]').focus()")
    ActionChains(d).send_keys(K.END, K.ARROW_UP).perform()
    settle(d)
    want = [ends(d)[0], 0]
    check(ring_agrees(d, "opencv") == want and ends(d)[1] == 0, f"End and up in opencv: {ring_now(d)}")
    check(field(d, "range") == rng.split("-")[0] + "-0," + rng.split(",", 1)[1], f"{field(d, 'range')!r} after {rng!r}")
    s.same_picture("ring in opencv units", ["--units", "opencv", "--range", field(d, "range")])


def state(d):
    """What a step restores: the range field, the sliders, the ring, the
    pick lines, the picks outlined and the units."""
    return (field(d, "range"), ends(d), ring_now(d), text(d, "pick-info"), text(d, "pick-figures"),
            d.execute_script("return document.getElementById('pick-outlines').children.length"),
            field(d, "units"))


def buttons(d):
    return d.execute_script("return ['undo', 'redo'].map((id) => document.getElementById(id).disabled)")


def test_undo_redo(s):
    """A slider's drag, a typed range, a click's pick of the object and a
    rectangle's of the background (fitted as hsv-range --fit fits them,
    with precision and recall), a change of units: Ctrl+Z goes
    back through each state exactly, Ctrl+Shift+Z forward again, and the
    buttons likewise (each disabled where there is nothing to do); a new
    step drops what there was to redo; Ctrl+Z in the range field is the
    field's own undo."""
    d = s.driver
    p = bt.PickedPicture(s)
    check(buttons(d) == [True, True], f"Undo and Redo with nothing done: disabled {buttons(d)}")
    states = [state(d)]
    slider = d.find_element(By.ID, "v1")
    d.execute_script("arguments[0].scrollIntoView({block: 'center'})", slider)
    width = slider.size["width"]
    (ActionChains(d).move_to_element_with_offset(slider, -width // 2 + 8, 0).click_and_hold()
     .move_by_offset(width // 8, 0).move_by_offset(width // 8, 0).release().perform())
    settle(d)
    check(ends(d)[4] > 0, "the slider's drag")
    states.append(state(d))
    bt.type_range(d, "10-50,20-100,30-100")
    states.append(state(d))
    click = p.pick(5, 10)
    check(field(d, "range") == bt.fit_native(s, d, p.path, click, "5,5,5"), f"the click gave {field(d, 'range')!r}")
    states.append(state(d))
    background = p.pick(33, 4, 50, 20, K.SHIFT)
    want = bt.separate_native(s, p.path, click, background)
    check(list(p.answer()[:2]) == want, f"the background's rectangle gave {p.answer()}, hsv-range {want}")
    check(want[1], "no figures to undo")
    settle(d)
    states.append(state(d))
    Select(d.find_element(By.ID, "units")).select_by_value("opencv")
    settle(d)
    states.append(state(d))
    check(len({repr(st) for st in states}) == len(states), f"two steps gave the same state: {states}")
    check(buttons(d) == [False, True], f"after the steps: disabled {buttons(d)}")
    for i in range(len(states) - 2, -1, -1):
        ctrl(d, "z")
        check(state(d) == states[i], f"Ctrl+Z to state {i}: {state(d)}, not {states[i]}")
    check(buttons(d) == [True, False], f"all undone: disabled {buttons(d)}")
    s.same_picture("all undone", ["--image", p.path])
    for i in range(1, len(states)):
        ctrl(d, "z", shift=True)
        check(state(d) == states[i], f"Ctrl+Shift+Z to state {i}: {state(d)}, not {states[i]}")
    s.same_picture("all redone", ["--image", p.path, "--units", "opencv", "--range", states[-1][0]])
    # The buttons; Ctrl+Y.
    for button, want in [("undo", 4), ("undo", 3), ("undo", 2), ("redo", 3)]:
        done = d.execute_script("return hsv.history.done")
        d.find_element(By.ID, button).click()
        wait_for(d, f"return hsv.history.done > {done} && !hsv.history.busy", button, 10)
        settle(d)
        check(state(d) == states[want], f"{button} to state {want}: {state(d)}, not {states[want]}")
    ctrl(d, "y")
    check(state(d) == states[4], f"Ctrl+Y: {state(d)}")
    # A new step drops what there was to redo.
    bt.type_range(d, "100-140,0-100,0-100")
    check(buttons(d) == [False, True], f"after a new step: disabled {buttons(d)}")
    # In the range field Ctrl+Z undoes the typing, not the range.
    steps = d.execute_script("return [hsv.history.undos, hsv.history.done]")
    box = d.find_element(By.ID, "range")
    box.send_keys(",9")
    ActionChains(d).key_down(K.CONTROL).send_keys("z").key_up(K.CONTROL).perform()
    settle(d)
    check(d.execute_script("return [hsv.history.undos, hsv.history.done]") == steps, "Ctrl+Z in the field undid a step")
    check(not field(d, "range").endswith(",9"), f"Ctrl+Z in the field left {field(d, 'range')!r}")
    check(ends(d) == [100, 140, 0, 100, 0, 100], f"Ctrl+Z in the field moved the sliders to {ends(d)}")


def test_undo_picks_of_set(s):
    """A pick undone while another picture of the set is shown: the picture
    it was made on comes back with the picks it had, and the range; redone,
    the pick again. A step whose picture has left the set is passed over."""
    d = s.driver
    load(d, s.url)
    pictures = bt.set_pictures(s)[:2]
    bt.add_files(d, [path for path, _ in pictures])
    bt.show_item(d, 0)
    a = bt.SetPicture(d, *pictures[0])
    a.pick(3, 3, 20, 20)
    first = state(d)
    a.pick(2, 30)
    second = state(d)
    bt.show_item(d, 1)
    bt.type_range(d, "200-220,10-100,10-100")
    ctrl(d, "z")
    check(state(d)[:4] == second[:4], f"the typed range undone: {state(d)}")
    ctrl(d, "z")
    bt.list_settled(d)
    shown = [li[3] for li in bt.listed(d)]
    check(shown == [True, False], f"undoing a pick on the first picture shows {shown}")
    check(state(d) == first, f"the pick undone: {state(d)}, not {first}")
    ctrl(d, "z", shift=True)
    check(state(d) == second, f"the pick redone: {state(d)}, not {second}")
    # The first picture gone: its picks' steps go with it.
    d.find_element(By.CSS_SELECTOR, "#pictures li:nth-child(1) .remove").click()
    bt.list_settled(d)
    check(d.execute_script("return hsv.history.undos") == 0 and buttons(d)[0], "steps of a picture gone are kept")


TESTS = [test_ring_drag, test_ring_keys, test_ring_units, test_undo_redo, test_undo_picks_of_set]


def main(argv):
    return bt.run_file(argv, __doc__.strip().splitlines()[-2], TESTS, Suite, TEST_SECONDS)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
