#!/usr/bin/python3
"""Colour classes on the page, in headless Chromium, on a picture made here
(bands of red, blue and green hues over shades, greys beneath): object picks
of two classes and background picks give each class the range hsv-range
--fit PICTURE --class NAME ... --class NAME ... --not ... prints for the
same pixels, the sliders then edit the selected class alone, and removing a
class fits the one left to its own picks; the solid shows every class as
hsv-snapshot --classes-file draws them; the label view shows each pixel
tinted half-way to its class's colour (dimmed in none) exactly as hsv-range
--classes-file labels the picture, and each class's share is that label
map's; the code panel's Python and NumPy, run on the picture, make
hsv-range's label map, names with quotes and markup written as strings and
shown as text; a reload finds the classes, the selected one and each
class's picks again.

Usage: classes_test.py SITE_DIR HSV_SNAPSHOT OUT_DIR
Exit status: 0 all passed, 1 some failed, 2 bad command line.
"""
import colorsys
import os
import re
import subprocess
import sys
import time
from urllib.parse import quote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
from browser_test import check, wait_for, settle, field, text, pngfile  # noqa: E402

from selenium.webdriver import Keys
from selenium.webdriver.common.by import By
from selenium.webdriver.support.select import Select

TEST_SECONDS = 180
PW, PH = 60, 40


def make_bands(path):
    """Reds (hue 345 through 15) at the left, blues (195-245) in the middle,
    greens (85-145) at the right, each row of its own saturation and value;
    the last four rows grey."""
    rgb = bytearray()
    for y in range(PH):
        s, v = 0.45 + 0.5 * (y % 6) / 5, 0.5 + 0.45 * (y % 5) / 4
        for x in range(PW):
            band, t = divmod(x, 20)
            hue = [345 + 30 * t / 19, 195 + 50 * t / 19, 85 + 60 * t / 19][band] % 360
            rgb += bytes(round(255 * c) for c in colorsys.hsv_to_rgb(hue / 360, 0.04 if y >= PH - 4 else s, v))
    bt.write_png(path, PW, PH, bytes(rgb))
    return path


def hsv_range(s, *args):
    tool = os.path.join(os.path.dirname(s.snapshot), "hsv-range")
    run = subprocess.run([tool, *args], capture_output=True, text=True, timeout=120)
    check(run.returncode == 0, f"hsv-range {' '.join(args[:3])} ...: {run.stderr.strip()}")
    return run.stdout.splitlines()


def classes(d):
    """Each class as the page's record has it."""
    return d.execute_script("return hsv.classes()")


def listed(d):
    """The list as it reads: each class's name, share, figures and whether it is selected."""
    return d.execute_script("""return [...document.querySelectorAll('#classes li')].map((li) =>
        [li.querySelector('.class-name').value, li.querySelector('.class-share').textContent,
         li.querySelector('.class-figures').textContent, li.getAttribute('aria-current') === 'true'])""")


def class_item(d, i, part=""):
    return d.find_element(By.CSS_SELECTOR, f"#classes li:nth-child({i + 1}) {part}".strip())


def rename(d, i, name):
    box = class_item(d, i, ".class-name")
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(name, Keys.ENTER)
    wait_for(d, "return hsv.classes()[arguments[0]].name === arguments[1]", f"class {i + 1} renamed", 5, (i, name))


def select(d, i):
    class_item(d, i, ".swatch").click()
    wait_for(d, "return document.querySelector(`#classes li:nth-child(${arguments[0] + 1})`)"
             ".getAttribute('aria-current') === 'true'", f"class {i + 1} selected", 5, (i,))
    settle(d)


def add_class(d):
    n = len(classes(d))
    d.find_element(By.ID, "add-class").click()
    wait_for(d, f"return hsv.classes().length === {n + 1}", "the class added", 5)


def xy(pixels):
    return [f"{x},{y}" for x, y in pixels]


def shown_picture(d):
    """The picture's canvas: its width, height and RGBA bytes."""
    return bt.picture_shown(d)


def page_classes_file(d):
    return d.execute_script("""const p = hsv.program, n = p.classes_file();
        return new TextDecoder().decode(new Uint8Array(p.memory.buffer, p.long_text(), n));""")


def labels_of(s, d, path, name):
    """hsv-range's label map of the picture for the page's classes: one
    index a pixel."""
    classes_file = os.path.join(s.out, f"{name}.classes")
    with open(classes_file, "w") as f:
        f.write(page_classes_file(d))
    out = os.path.join(s.out, f"{name}-labels.png")
    hsv_range(s, "--classes-file", classes_file, path, "--labels-out", out)
    w, h, kind, _, rows = pngfile.read(out)
    check((w, h, kind) == (PW, PH, "palette"), f"hsv-range --labels-out wrote {w} x {h} {kind}")
    return b"".join(rows)


def test_two_classes_fit(s):
    """Picks of two classes and of the background: every class's range and
    figures are hsv-range --fit --class's for the same pixels, after Undo and
    Redo too (the last pick, made with red selected, changing blue's range);
    a slider moves the selected class's range alone; removing a class fits
    the one left to its own picks against the background, as hsv-range --fit
    ... --not does, and the last class cannot be removed."""
    d = s.driver
    path = make_bands(os.path.join(s.out, "bands.png"))
    bt.load(d, s.url)
    bt.open_picture(d, path)
    check(listed(d) == [["object", "", "", True]], f"one class as the page starts: {listed(d)}")
    rename(d, 0, "red")
    p = bt.SetPicture(d, path, PW)
    red = p.pick(2, 3, 14, 18)
    background = p.pick(44, 5, 55, 16, Keys.SHIFT)
    add_class(d)
    rename(d, 1, "blue")
    p = bt.SetPicture(d, path, PW)
    blue = p.pick(23, 4, 35, 20)
    background += p.pick(10, PH - 2, key=Keys.SHIFT)
    select(d, 0)
    check(field(d, "range") == classes(d)[0]["text"], f"red selected, the field shows {field(d, 'range')!r}")
    # Blues next to blue's picks, as background: blue's range must leave them out.
    p = bt.SetPicture(d, path, PW)
    last = p.pick(37, 4, 38, 20, Keys.SHIFT)
    background += last
    check(not text(d, "pick-error"), f"a pick was refused: {text(d, 'pick-error')}")
    lines = hsv_range(s, "--fit", path, "--class", "red", *xy(red), "--class", "blue", *xy(blue),
                      "--not", *xy(background))
    want = lines[:2]
    got = [f"{c['name']} {c['text']}" for c in classes(d)]
    check(got == want, f"the page's classes {got}, hsv-range's {want}")
    # Each class's figures on its picks against the rest: hsv-range's "NAME picks: ..." lines.
    figures = [f"{row[0]} picks: {row[2]}" for row in listed(d)]
    check(figures == lines[2:4], f"the list's figures {figures}, hsv-range's {lines[2:4]}")
    # Undo takes the last pick back from every class, Redo gives it again.
    before = hsv_range(s, "--fit", path, "--class", "red", *xy(red), "--class", "blue", *xy(blue),
                       "--not", *xy(background[:-len(last)]))[:2]
    check(before[1] != want[1], f"the last pick left blue's range as it was: {want}")
    for button, ranges in (("undo", before), ("redo", want)):
        done = d.execute_script("return hsv.history.done")
        d.find_element(By.ID, button).click()
        wait_for(d, f"return hsv.history.done > {done}", f"{button} to be done", 10)
        got = [f"{c['name']} {c['text']}" for c in classes(d)]
        check(got == ranges and field(d, "range") == classes(d)[0]["text"], f"after {button}: {got}, hsv-range {ranges}")
    # The sliders edit the selected class alone.
    blue_range = classes(d)[1]["text"]
    d.find_element(By.ID, "v1").send_keys(Keys.ARROW_RIGHT)
    wait_for(d, "return hsv.classes()[0].text !== arguments[0]", "red's range to move", 5, (want[0].split(" ")[1],))
    check(classes(d)[1]["text"] == blue_range and field(d, "range") == classes(d)[0]["text"],
          f"a slider's step on red: {classes(d)}")
    # Red removed, with its picks: blue fitted to its own picks against the background's.
    class_item(d, 0, ".class-remove").click()
    wait_for(d, "return hsv.classes().length === 1", "red to go", 5)
    want = hsv_range(s, "--fit", path, *xy(blue), "--not", *xy(background))[:2]
    check([classes(d)[0]["text"], text(d, "pick-figures")] == want and field(d, "range") == want[0],
          f"blue alone: {classes(d)}, {text(d, 'pick-figures')!r}; hsv-range {want}")
    check(class_item(d, 0, ".class-remove").get_attribute("disabled") == "true", "the last class can be removed")


# Three overlapping classes: red selected (its range is the range's own
# part), blue and green overlapping at hues 190-200, where blue comes first.
LABEL_ADDRESS = ("#range=" + quote("340-20,40-100,40-100", safe="") + "&class=red&class=" +
                 quote("blue 190-250,30-100,30-100", safe="") + "&class=" + quote("green 80-200,30-100,30-100", safe=""))


def test_label_view(s):
    """The label view: each pixel of the picture shown is tinted half-way to
    its class's colour where hsv-range --classes-file labels it, dimmed
    where it labels none; each class's share is the label map's; the view
    off shows the picture dimmed outside the selected class's range again."""
    d = s.driver
    path = make_bands(os.path.join(s.out, "bands.png"))
    bt.load(d, s.url + LABEL_ADDRESS)
    check(d.execute_script("return document.getElementById('note').hidden"), f"the address: {text(d, 'note')}")
    bt.open_picture(d, path)
    got = [f"{c['name']} {c['text']}" for c in classes(d)]
    check(got == ["red 340-20,40-100,40-100", "blue 190-250,30-100,30-100", "green 80-200,30-100,30-100"],
          f"the classes from the address: {got}")
    dimmed = shown_picture(d)
    d.find_element(By.ID, "label-view").click()
    wait_for(d, "return hsv.classes && document.getElementById('label-view').checked", "the label view", 5)
    settle(d)
    labels = labels_of(s, d, path, "three")
    check(len(set(labels)) == 4, f"the picture should give every label and none: {sorted(set(labels))}")
    colour = {c["label"]: c["colour"] for c in classes(d)}
    w, h, shown = shown_picture(d)
    _, _, _, _, rows = pngfile.read(path)
    bad = []
    for y in range(h):
        py = (2 * y + 1) * PH // (2 * h)
        for x in range(w):
            px = (2 * x + 1) * PW // (2 * w)
            label = labels[py * PW + px]
            p = rows[py][3 * px:3 * px + 3]
            if label:
                c = colour[label]
                want = bytes((p[i] + (c >> (16 - 8 * i) & 255) + 1) // 2 for i in range(3))
            else:
                want = bytes(bt.dim(v) for v in p)
            if shown[4 * (y * w + x):4 * (y * w + x) + 3] != want:
                bad.append((x, y))
    check(not bad, f"{len(bad)} pixels of the label view differ from hsv-range's labels, first {bad[:5]}")
    n = len(labels)
    shares = [f"{100 * labels.count(k) / n:.1f}%" for k in (1, 2, 3)]
    check([row[1] for row in listed(d)] == shares, f"the shares {listed(d)}, the label map's {shares}")
    d.find_element(By.ID, "label-view").click()
    settle(d)
    check(shown_picture(d) == dimmed, "the label view off does not show the picture dimmed again")


def test_solid_classes(s):
    """With two classes or more the solid shows every class: a class just
    added, selected and without a range, leaves the others' outlines in
    their colours and the cloud coloured by class, exactly as hsv-snapshot
    --classes-file draws the same classes."""
    d = s.driver
    path = make_bands(os.path.join(s.out, "bands.png"))
    bt.load(d, s.url + LABEL_ADDRESS)
    bt.open_picture(d, path)
    add_class(d)
    settle(d)
    check(field(d, "range") == "" and classes(d)[3]["set"] is False, f"the class added: {classes(d)[3]}")
    classes_file = os.path.join(s.out, "solid.classes")
    with open(classes_file, "w") as f:
        f.write(page_classes_file(d))
    s.same_picture("classes in the solid", ["--image", path, "--classes-file", classes_file])


def run_code(code, path):
    """Runs code with img (the picture, BGR) and returns its 'labels'."""
    import cv2
    import numpy as np
    scope = {"cv2": cv2, "np": np, "img": cv2.imread(path, cv2.IMREAD_COLOR)}
    exec(code, scope)
    return scope["labels"].tobytes()


def test_code_classes(s):
    """With two classes or more the code is every class's: its Python
    (OpenCV's bounds) and its NumPy, run on the picture in OpenCV's units,
    make hsv-range's label map; names with quotes, a backslash and markup
    are strings in the code and text on the page."""
    d = s.driver
    path = make_bands(os.path.join(s.out, "bands.png"))
    odd = 'b"l\\ue'
    markup = "<b>green</b>"
    address = ("#units=opencv&range=" + quote("170-8,100-255,110-255", safe="") + "&class=red&class=" +
               quote(f"{odd} 95-125,80-255,80-255", safe="") + "&class=" + quote(f"{markup} 40-100,60-255,60-255", safe=""))
    bt.load(d, s.url + address)
    bt.open_picture(d, path)
    check([c["name"] for c in classes(d)] == ["red", odd, markup], f"the classes: {classes(d)}")
    check(not d.find_elements(By.CSS_SELECTOR, "#classes b") and listed(d)[2][0] == markup
          and class_item(d, 2, ".class-remove").get_attribute("aria-label") == f"Remove class {markup}",
          "a name shown as markup")
    labels = labels_of(s, d, path, "code")
    check(len(set(labels)) == 4, f"the picture should give every label and none: {sorted(set(labels))}")
    kinds = Select(d.find_element(By.ID, "code-kind"))
    for kind in ("python", "numpy"):
        kinds.select_by_value(kind)
        code = text(d, "code")
        check(all(f'"{n}"' in code for n in ["red", 'b\\"l\\\\ue', markup]), f"{kind}: the names as strings:\n{code}")
        check(run_code(code, path) == labels, f"{kind}: the code's labels differ from hsv-range's:\n{code}")
    kinds.select_by_value("cpp")
    code = text(d, "code")
    check(re.search(r'\{"b\\"l\\\\ue", \{\{cv::Scalar\(95, 80, 80\), cv::Scalar\(125, 255, 255\)\}\}\}', code),
          f"C++: blue's bounds:\n{code}")


def kept(d):
    """What a reload should find again: the classes, the one selected, the range and the picks' lines."""
    return [listed(d), [(c["name"], c["text"]) for c in classes(d)], field(d, "range"), text(d, "pick-figures"),
            text(d, "pick-info")]


def test_classes_kept(s):
    """A reload finds the classes (their names, ranges, shares and each
    class's figures, which need its picks), and the class selected."""
    d = s.driver
    path = make_bands(os.path.join(s.out, "kept.png"))
    bt.load(d, s.url)
    bt.add_files(d, [path])
    rename(d, 0, "red")
    p = bt.SetPicture(d, path, PW)
    p.pick(2, 3, 14, 18)
    p.pick(44, 5, 55, 16, Keys.SHIFT)
    add_class(d)
    p.pick(23, 4, 35, 20)
    select(d, 0)
    # The address names the classes; what the store keeps is written a moment after.
    wait_for(d, "return location.hash.includes('class=red&class=class2')", "the classes in the address", 5)
    time.sleep(0.6)
    bt.list_settled(d)
    before = kept(d)
    check(len(before[0]) == 2 and before[0][0][3] and all(row[2] for row in before[0]),
          f"two classes with figures, the first selected: {before[0]}")
    d.refresh()
    wait_for(d, "return window.hsv && hsv.store.restored", "the set to come back", 30)
    bt.list_settled(d)
    check(kept(d) == before, f"after a reload: {kept(d)}, before: {before}")


TESTS = [test_two_classes_fit, test_label_view, test_solid_classes, test_code_classes, test_classes_kept]


def main(argv):
    return bt.run_file(argv, __doc__.strip().splitlines()[-2], TESTS,
                       lambda site, snapshot, out: bt.Suite(site, snapshot, None, out), TEST_SECONDS)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
