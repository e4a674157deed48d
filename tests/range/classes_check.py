#!/usr/bin/python3
"""hsv-range's colour classes against OpenCV and direct counts.

- The label map --labels-out writes is, pixel for pixel, the first class in
  the file's order whose cv2.inRange takes the pixel (opencv units), on every
  one of the 2^24 colours and on a generated photo of a match (two balls, a
  green field, white lines), and the lines printed with it are cv2's counts.
- Three classes of known colours learnt from palette and grey labels (255,
  and fully transparent pixels, unlabelled): each class's range takes its
  patch and nothing else, and the figures and the confusion table --json
  prints are what cv2.inRange on its bounds gives on the labelled pixels.
- Each class's picks are its object and every other class's background: a
  class's range from --fit --class is the range --fit --not gives for the
  same picks.
- Bad input: one line, exit status 2, nothing written.

Usage: classes_check.py HSV_RANGE_BINARY [WORK_DIR]
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import cv2
    import numpy as np
    from PIL import Image
except ImportError as e:  # scripts/setup.sh installs python3-opencv, python3-numpy and python3-pil
    sys.exit(f"classes_check: {e}: install python3-opencv, python3-numpy and python3-pil")

failures = 0


def fail(message):
    global failures
    print("FAIL " + message)
    failures += 1


def run(binary, *args):
    return subprocess.run([binary, *args], capture_output=True, text=True)


def parse(text):
    h, s, v = text.split(",")
    return [int(x) for part in (h, s, v) for x in part.split("-")]


def inside_cv(hsv, text):
    """cv2.inRange of a range in the opencv units, two calls where it wraps."""
    h1, h2, s1, s2, v1, v2 = parse(text)
    def box(a, b):
        return cv2.inRange(hsv, np.array([a, s1, v1]), np.array([b, s2, v2])) == 255
    return box(h1, h2) if h1 <= h2 else box(h1, 179) | box(0, h2)


def first_match(hsv, ranges):
    labels = np.zeros(hsv.shape[:2], np.uint8)
    for k in reversed(range(len(ranges))):
        labels[inside_cv(hsv, ranges[k])] = k + 1
    return labels


def read_label_map(path):
    im = Image.open(path)
    if im.mode != "P":
        fail(f"{path}: a {im.mode} PNG, not a palette one")
        return None
    return np.array(im)


def check_label_map(binary, work, name, bgr, classes):
    """--labels-out against the first match of cv2.inRange, and the lines."""
    picture = os.path.join(work, name + ".png")
    cv2.imwrite(picture, bgr, [cv2.IMWRITE_PNG_COMPRESSION, 1])
    file = os.path.join(work, name + ".classes")
    with open(file, "w") as f:
        f.write("units opencv\n# the match\n" + "".join(f"{n} {r}\n" for n, r in classes))
    out = os.path.join(work, name + "-labels.png")
    got = run(binary, "--classes-file", file, picture, "--labels-out", out)
    if got.returncode != 0:
        fail(f"{name}: {got.stderr.strip()}")
        return
    hsv = cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV)
    ranges = [r for _, r in classes]
    expected = first_match(hsv, ranges)
    labels = read_label_map(out)
    if labels is None:
        return
    differ = int(np.count_nonzero(labels != expected))
    print(f"{name}: the label map differs from cv2.inRange's first match at {differ} of {expected.size} pixels")
    if differ:
        fail(f"{name}: label map differs at {differ} pixels")
    palette = Image.open(out).getpalette()
    if len(palette) != 3 * (len(classes) + 1):
        fail(f"{name}: {len(palette) // 3} colours in the palette for {len(classes)} classes")
    held = sum(inside_cv(hsv, r).astype(np.int32) for r in ranges)
    total = expected.size
    lines = [f"{n}: {int(inside_cv(hsv, r).sum())} of {total} pixels inside "
             f"({100.0 * int(inside_cv(hsv, r).sum()) / total:.1f}%)" for n, r in classes]
    lines.append(f"overlap: {int((held > 1).sum())} pixels in more than one class's range")
    if got.stdout.splitlines() != lines:
        fail(f"{name}: hsv-range printed {got.stdout!r}, cv2 counts {lines}")


def all_colours():
    idx = np.arange(1 << 24, dtype=np.uint32)
    rgb = np.stack([(idx >> 16) & 255, (idx >> 8) & 255, idx & 255], axis=1).astype(np.uint8)
    return rgb[:, ::-1].reshape(4096, 4096, 3).copy()


def match_photo(rng):
    """A generated photo of a match: a green field with white lines, a red
    and a blue ball, shaded and noisy (RGB)."""
    h, w = 300, 400
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    img = np.zeros((h, w, 3))
    img[:] = (40, 140, 50)
    img[(np.abs(y - 150) < 3) | (np.abs(x - 200) < 3)] = (235, 235, 230)
    red = (x - 110) ** 2 + (y - 90) ** 2 < 35 ** 2
    blue = (x - 290) ** 2 + (y - 210) ** 2 < 30 ** 2
    img[red] = (210, 30, 35)
    img[blue] = (30, 60, 200)
    img *= (0.55 + 0.45 * (x / w))[..., None]
    img += rng.normal(0, 8, img.shape)
    rgb = np.clip(np.round(img), 0, 255).astype(np.uint8)
    return rgb, {1: red, 2: blue}


def three_class_set(work, rng):
    """Pictures of three patches of known hue on a grey ground, labelled in a
    palette PNG (with a band of 255 and a palette entry fully transparent)
    and in a grey PNG with alpha (a transparent band). The patches' colours
    are apart from each other and from the ground, so each class's best range
    takes its own patch and nothing else."""
    items = []
    for k in range(3):
        h, w = 80, 120
        bgr = np.zeros((h, w, 3), np.int32)
        bgr[:] = rng.integers(100, 130, (h, w, 1))
        labels = np.zeros((h, w), np.uint8)
        colours = [(40, 40, 200), (40, 190, 60), (200, 90, 30)]  # BGR: red, green, blue
        for c, (y0, x0) in enumerate([(5, 5), (5, 60), (45, 30)]):
            bgr[y0:y0 + 30, x0:x0 + 40] = colours[c]
            labels[y0:y0 + 30, x0:x0 + 40] = c + 1
        bgr = np.clip(bgr + rng.integers(-8, 9, bgr.shape) * (k + 1) // 2, 0, 255).astype(np.uint8)
        picture = os.path.join(work, f"three-{k}.png")
        cv2.imwrite(picture, bgr)
        labelled = np.ones((h, w), bool)
        path = os.path.join(work, f"three-{k}-labels.png")
        if k % 2 == 0:
            labels[0:3, :] = 255  # unlabelled
            labels[70:73, :] = 7  # a palette entry that is fully transparent
            labelled[0:3, :] = labelled[70:73, :] = False
            im = Image.fromarray(labels, mode="P")
            palette = [0, 0, 0] * 256
            im.putpalette(palette)
            im.save(path, transparency=bytes([255] * 7 + [0] + [255] * 248))
        else:
            alpha = np.full((h, w), 255, np.uint8)
            alpha[:, 0:4] = 0
            labelled[:, 0:4] = False
            Image.fromarray(np.dstack([labels, alpha]), mode="LA").save(path)
        items.append((picture, path, bgr, labelled, labels))
    return items


def direct_counts(items, ranges):
    """Per class, its figures on the labelled pixels, and the confusion table."""
    n = len(ranges)
    figures = [dict(object_in=0, object_out=0, background_in=0, background_out=0) for _ in ranges]
    confusion = [[0] * (n + 1) for _ in range(n + 1)]
    overlap = 0
    for _, _, bgr, labelled, labels in items:
        hsv = cv2.cvtColor(bgr, cv2.COLOR_BGR2HSV)
        inside = [inside_cv(hsv, r) & labelled for r in ranges]
        held = sum(i.astype(np.int32) for i in inside)
        overlap += int(((held > 1) & labelled).sum())
        for kind in range(n + 1):
            of_kind = labelled & (labels == kind)
            for r in range(n):
                confusion[kind][r] += int((inside[r] & of_kind).sum())
            confusion[kind][n] += int(((held == 0) & of_kind).sum())
        for r in range(n):
            own = labelled & (labels == r + 1)
            other = labelled & (labels != r + 1)
            figures[r]["object_in"] += int((inside[r] & own).sum())
            figures[r]["object_out"] += int((~inside[r] & own).sum())
            figures[r]["background_in"] += int((inside[r] & other).sum())
            figures[r]["background_out"] += int((~inside[r] & other).sum())
    return figures, confusion, overlap


def check_training(binary, work, rng):
    items = three_class_set(work, rng)
    names = ["red", "green", "blue"]
    train, test = items[:2], items[2:]
    saved = os.path.join(work, "three.classes")
    args = ["--units", "opencv", "--train"] + [f"{p}:{l}" for p, l, *_ in train]
    args += ["--test"] + [f"{p}:{l}" for p, l, *_ in test] + ["--classes", ",".join(names)]
    got = run(binary, *args, "--json", "--save-classes", saved)
    try:
        out = json.loads(got.stdout)
    except ValueError:
        fail(f"--train --classes --json printed {got.stdout!r} {got.stderr!r}")
        return
    ranges = [c["range"] for c in out["classes"]]
    print("three classes learnt: " + ", ".join(f"{n} {r}" for n, r in zip(names, ranges)))
    for which, group in (("train", train), ("test", test)):
        figures, confusion, overlap = direct_counts(group, ranges)
        fields = list(figures[0])
        json_figures = [{f: c[which][f] for f in fields} for c in out["classes"]]
        if json_figures != figures:
            fail(f"{which}: --json's figures {json_figures}, a direct count {figures}")
        if out["confusion"][which]["pixels"] != confusion or out["overlap"][which] != overlap:
            fail(f"{which}: --json's confusion {out['confusion'][which]['pixels']} overlap {out['overlap'][which]},"
                 f" a direct count {confusion} {overlap}")
    # By construction each patch is its class's alone: every class pixel in
    # its range, no other labelled pixel in it.
    _, confusion, _ = direct_counts(items, ranges)
    for k in range(3):
        row = confusion[k + 1]
        others = [row[r] for r in range(3) if r != k]
        if row[k] == 0 or any(others) or row[3] or confusion[0][k]:
            fail(f"class {names[k]}: the confusion table {confusion} is not its patch alone")
    text = run(binary, *args).stdout.splitlines()
    if text[:3] != [f"{n} {r}" for n, r in zip(names, ranges)] or not text[-1].startswith("overlap: 0 pixels"):
        fail(f"--train --classes printed {text}")
    with open(saved) as f:
        written = f.read()
    if written != "units opencv\n" + "".join(f"{n} {r}\n" for n, r in zip(names, ranges)):
        fail(f"--save-classes wrote {written!r}")


def check_fit(binary, work, rng):
    """Each class's picks are its object and every other class's background."""
    rgb, _ = match_photo(rng)
    picture = os.path.join(work, "fit-match.png")
    cv2.imwrite(picture, rgb[:, :, ::-1])
    red, blue, field = ["110,90,10", "100,80,4"], ["290,210,9"], ["40,250,12", "350,40,12"]
    got = run(binary, "--units", "opencv", "--fit", picture, "--class", "red", *red, "--class", "blue", *blue,
              "--not", *field)
    lines = got.stdout.splitlines()
    for name, own, other in (("red", red, blue), ("blue", blue, red)):
        alone = run(binary, "--units", "opencv", "--fit", picture, *own, "--not", *(other + field))
        want = alone.stdout.splitlines()[0]
        have = next((l.split(" ", 1)[1] for l in lines if l.startswith(name + " ")), None)
        print(f"--fit --class {name}: {have}; --fit --not: {want}")
        if have != want:
            fail(f"--fit --class {name} gave {have}, --fit with the other picks as --not {want}")


def check_bad_input(binary, work):
    picture = os.path.join(work, "three-0.png")
    labels = os.path.join(work, "three-0-labels.png")
    small = os.path.join(work, "small-labels.png")
    Image.fromarray(np.zeros((5, 5), np.uint8), mode="L").save(small)
    colour = os.path.join(work, "colour-labels.png")
    cv2.imwrite(colour, np.zeros((80, 120, 3), np.uint8) + (0, 0, 9))
    only_two = os.path.join(work, "only-two.png")
    two = np.array(Image.open(labels))
    two[two == 3] = 0
    two[two == 7] = 255  # transparent in the palette, which a grey PNG has not
    Image.fromarray(two, mode="L").save(only_two)
    bad_line = os.path.join(work, "bad.classes")
    with open(bad_line, "w") as f:
        f.write("units opencv\nred 170-10,100-255,80-255\nblue 100-130,100-255\n")
    out = os.path.join(work, "never-written.png")
    saved = os.path.join(work, "never-saved.classes")
    names = ",".join(f"c{i}" for i in range(255))
    cases = [
        ("an index with no name", ["--train", f"{picture}:{labels}", "--classes", "red,green", "--save-classes", saved],
         "label 3"),
        ("more than 254 names", ["--train", f"{picture}:{labels}", "--classes", names], "more than 254"),
        ("labels of another size", ["--train", f"{picture}:{small}", "--classes", "a,b,c"], "5 x 5"),
        ("colour labels", ["--train", f"{picture}:{colour}", "--classes", "a,b,c"], "palette or grey"),
        ("a class with no pixel", ["--train", f"{picture}:{only_two}", "--classes", "a,b,c", "--save-classes", saved],
         "'c'"),
        ("a bad classes file", ["--classes-file", bad_line, picture, "--labels-out", out], "line 3"),
        ("a class named twice", ["--train", f"{picture}:{labels}", "--classes", "a,b,a"], "twice"),
        ("picks before --class", ["--fit", picture, "3,3", "--class", "a", "4,4"], "--class"),
        ("--save-classes over the labels", ["--train", f"{picture}:{labels}", "--classes", "a,b,c", "--save-classes",
                                            labels], "names a labels file"),
        ("--save-classes over a picture", ["--fit", picture, "--class", "a", "4,4", "--save-classes", picture],
         "names a picture"),
    ]
    for what, args, says in cases:
        got = run(binary, *args)
        lines = got.stderr.splitlines()
        if got.returncode != 2 or len(lines) != 1 or says not in lines[0] or got.stdout:
            fail(f"{what}: status {got.returncode}, printed {got.stdout!r}, said {got.stderr!r}")
        else:
            print(f"{what}: {lines[0]}")
    for path in (out, saved):
        if os.path.exists(path):
            fail(f"{path} was written on bad input")


def main():
    binary = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="hsv-classes-")
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(37)
    # Classes in an order where later ones overlap earlier ones, so that the
    # first match matters.
    check_label_map(binary, work, "all-colours", all_colours(),
                    [("red", "170-8,80-255,60-255"), ("orange", "5-22,60-255,60-255"),
                     ("green", "35-85,40-255,30-255"), ("white", "0-179,0-40,180-255"),
                     ("blue", "95-130,70-255,40-255")])
    rgb, _ = match_photo(rng)
    check_label_map(binary, work, "match", rgb[:, :, ::-1].copy(),
                    [("red-ball", "172-6,120-255,70-255"), ("blue-ball", "105-125,120-255,60-255"),
                     ("lines", "0-179,0-50,150-255"), ("field", "45-80,90-255,40-255")])
    check_training(binary, work, rng)
    check_fit(binary, work, rng)
    check_bad_input(binary, work)
    if failures:
        sys.exit(f"classes_check: {failures} failed")
    print("classes_check: all passed")


if __name__ == "__main__":
    main()
