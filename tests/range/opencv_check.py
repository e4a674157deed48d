#!/usr/bin/python3
"""hsv-range against OpenCV itself.

Every one of the 2^24 colours is one pixel of a 4096 x 4096 picture, so the
colours straddle every bound of every range below, the hue's wrap through red
included. For each range: the mask `hsv-range RANGE PICTURE --mask-out` writes
must be exactly the range as defined (hue, saturation and value by the usual
formulas, ends included), and cv2.inRange on cv2.cvtColor(COLOR_BGR2HSV) with
the bounds `hsv-range --opencv RANGE` prints must select the same pixels but
for those within one 8-bit step of a bound.

In the opencv units it is exact: the program's own 8-bit conversion of every
colour (hsv8-table's output) equals cv2.cvtColor's, COLOR_BGR2HSV and
COLOR_BGR2HSV_FULL; the mask of a range, its count and the bounds --opencv
prints are cv2.inRange's to the pixel; and ranges fitted and separated from
picks on a generated scene give, pasted into cv2, the figures printed, and so do
ranges learnt from labelled pictures of it under other light, on the training
and the held-out pictures.

Usage: opencv_check.py HSV_RANGE_BINARY [WORK_DIR [HSV8_TABLE_BINARY]]
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import cv2
    import numpy as np
except ImportError as e:  # scripts/setup.sh installs python3-opencv and python3-numpy
    sys.exit(f"opencv_check: {e}: install python3-opencv and python3-numpy")

RANGES = [
    "340-20,50-100,25-100",    # through red: two boxes
    "0-360,0-100,0-100",       # everything
    "31-89,10.2-20.2,40-60",   # bounds between 8-bit steps
    "359.5-4,0-100,0-100",     # a lower hue bound that rounds up to 180, which is 0
    "0-30,0-100,0-100",        # from red without wrapping: hues just under 360 are out
    "300-360,20-100,0-100",    # up to red
    "180-181,0-100,0-100",     # a band narrower than one 8-bit step
    "0-0,0-0,0-100",           # the greys
    "100-250,33.3-66.7,12.5-87.5",
    "350-10,0-5,95-100",       # near whites
    "120-120,100-100,100-100", # one colour
]


def hsv_of(rgb):
    """Hue in degrees, saturation and value 0..1, as the program computes them."""
    r, g, b = (rgb[:, i].astype(np.int64) for i in range(3))
    mx = np.maximum(np.maximum(r, g), b)
    mn = np.minimum(np.minimum(r, g), b)
    d = (mx - mn).astype(np.float64)
    v = mx / 255.0
    with np.errstate(divide="ignore", invalid="ignore"):
        s = np.where(mx == 0, 0.0, d / np.where(mx == 0, 1, mx))
        dd = np.where(d > 0, d, 1.0)
        h = np.where(mx == r, 60.0 * ((g - b) / dd),
                     np.where(mx == g, 60.0 * ((b - r) / dd + 2.0), 60.0 * ((r - g) / dd + 4.0)))
    h = np.where(d > 0, h, 0.0)
    h = np.where(h < 0.0, h + 360.0, h)
    return h, s, v, mx


def parse(text):
    bands = [tuple(float(x) for x in part.split("-")) for part in text.split(",")]
    return bands[0] + bands[1] + bands[2]


UNIT_RANGES = {
    "opencv": [
        "170-8,50-255,40-255",    # through red: two inRange calls joined
        "0-179,0-255,0-255",      # everything
        "0-179,0-0,0-255",        # the greys (S 0)
        "0-0,0-255,0-255",        # hue 0: reds and every grey
        "35-85,60-200,30-220",
        "179-179,1-255,1-255",    # the top step alone
        "90-90,128-255,200-255",  # one hue step
    ],
    "opencv-full": [
        "240-12,50-255,40-255",
        "0-255,0-0,0-255",
        "50-120,60-200,30-220",
        "255-0,1-255,1-255",
    ],
}
CODES = {"opencv": cv2.COLOR_BGR2HSV, "opencv-full": cv2.COLOR_BGR2HSV_FULL}
TOPS = {"opencv": 179, "opencv-full": 255}


def in_range_cv(hsv_image, text, units):
    """cv2.inRange of a range in the opencv units, two calls where it wraps."""
    h1, h2, s1, s2, v1, v2 = (int(x) for x in parse(text))
    def box(a, b):
        return cv2.inRange(hsv_image, np.array([a, s1, v1]), np.array([b, s2, v2])) == 255
    if h1 <= h2:
        return box(h1, h2)
    return box(h1, TOPS[units]) | box(0, h2)


def check_units(binary, table_binary, work, bgr_image, picture):
    failures = 0
    table = os.path.join(work, "hsv8.bin")
    subprocess.run([table_binary, table], check=True)
    ours = np.fromfile(table, dtype=np.uint8).reshape(2, 1 << 24, 3)
    os.remove(table)
    hsv_of_units = {}
    for k, units in enumerate(("opencv", "opencv-full")):
        theirs = cv2.cvtColor(bgr_image, CODES[units])
        hsv_of_units[units] = theirs
        bad = np.flatnonzero((ours[k] != theirs.reshape(-1, 3)).any(axis=1))
        print(f"{units}: the 8-bit conversion differs from cv2 at {len(bad)} of 2^24 colours")
        if len(bad):
            i = int(bad[0])
            print(f"FAIL {units}: #{i:06x} ours {ours[k][i].tolist()}, cv2 {theirs.reshape(-1, 3)[i].tolist()}")
            failures += 1
    for units, ranges in UNIT_RANGES.items():
        for text in ranges:
            expected = in_range_cv(hsv_of_units[units], text, units).reshape(-1)
            mask_path = os.path.join(work, "mask.png")
            run = subprocess.run([binary, "--units", units, text, picture, "--mask-out", mask_path],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                sys.exit(f"opencv_check: hsv-range --units {units} {text}: {run.stderr.strip()}")
            mask = cv2.imread(mask_path, cv2.IMREAD_UNCHANGED).reshape(-1) == 255
            differ = int(np.count_nonzero(mask != expected))
            count = run.stdout.split(" of ")[0]
            print(f"{units:11s} {text:24s} inside {int(expected.sum()):9d}  mask differs from cv2.inRange at {differ}")
            if differ or count != str(int(expected.sum())):
                print(f"FAIL {units} {text}: mask differs at {differ} pixels; hsv-range says {run.stdout.strip()}")
                failures += 1
            bounds = subprocess.run([binary, "--units", units, "--opencv", text], capture_output=True, text=True,
                                    check=True).stdout
            cv_mask = np.zeros(1 << 24, dtype=bool)
            for line in bounds.splitlines():
                b = [int(x) for x in line.split()]
                cv_mask |= cv2.inRange(hsv_of_units[units], np.array(b[:3]), np.array(b[3:])).reshape(-1) == 255
            if not np.array_equal(cv_mask, expected):
                print(f"FAIL {units} {text}: the bounds {bounds!r} select other pixels")
                failures += 1
    return failures


def scene():
    """A generated photo-like picture: an orange cup on a brown table by a
    blue wall, shaded and noisy, with picks on the cup and on the table."""
    rng = np.random.default_rng(27)
    h, w = 240, 320
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    img = np.zeros((h, w, 3))
    wall = y < 110
    img[wall] = (60, 90, 170)
    img[~wall] = (150, 100, 60)                   # table
    cup = (x - 170) ** 2 / 55 ** 2 + (y - 140) ** 2 / 70 ** 2 < 1
    img[cup] = (230, 120, 30)                     # cup
    shade = 0.6 + 0.4 * (x / w)
    img *= shade[..., None]
    img += rng.normal(0, 9, img.shape)
    rgb = np.clip(np.round(img), 0, 255).astype(np.uint8)
    object_picks = [(150, 130, 12), (190, 160, 10)]
    background_picks = [(60, 200, 20), (280, 180, 15)]
    return rgb, object_picks, background_picks


def disc_mask(shape, picks):
    y, x = np.mgrid[0:shape[0], 0:shape[1]]
    m = np.zeros(shape, dtype=bool)
    for px, py, r in picks:
        m |= (x - px) ** 2 + (y - py) ** 2 <= r * r
    return m


def check_figures(binary, work):
    """What is printed for picks, pasted into cv2, gives the printed figures."""
    failures = 0
    rgb, obj, bg = scene()
    path = os.path.join(work, "scene.png")
    cv2.imwrite(path, rgb[:, :, ::-1].copy())
    in_obj, in_bg = disc_mask(rgb.shape[:2], obj), disc_mask(rgb.shape[:2], bg)
    both = in_obj & in_bg
    in_obj, in_bg = in_obj & ~both, in_bg & ~both
    for units in ("opencv", "opencv-full"):
        for separate in (False, True):
            args = [binary, "--units", units, "--fit", path] + [f"{px},{py},{r}" for px, py, r in obj]
            if separate:
                args += ["--not"] + [f"{px},{py},{r}" for px, py, r in bg]
            run = subprocess.run(args, capture_output=True, text=True)
            lines = run.stdout.splitlines()
            if run.returncode != 0 or len(lines) != (3 if separate else 2):
                print(f"FAIL {units}: {' '.join(args[1:])} printed {run.stdout!r} {run.stderr!r}")
                failures += 1
                continue
            hsv = cv2.cvtColor(rgb[:, :, ::-1].copy(), CODES[units])
            mask = in_range_cv(hsv, lines[0], units)
            share = f"{int(mask.sum())} of {mask.size} pixels inside ({100.0 * mask.sum() / mask.size:.1f}%)"
            print(f"{units:11s} {'--not ' if separate else '--fit '} {lines[0]:22s} {' '.join(lines[1:])}")
            if lines[-1] != share:
                print(f"FAIL {units}: cv2 gives '{share}' for {lines[0]}")
                failures += 1
            if separate:
                tp, fp = int((mask & in_obj).sum()), int((mask & in_bg).sum())
                precision = 100.0 * tp / (tp + fp) if tp + fp else 0.0
                recall = 100.0 * tp / int(in_obj.sum())
                figures = f"precision {precision:.1f}% recall {recall:.1f}%"
                if lines[1] != figures:
                    print(f"FAIL {units}: cv2 gives '{figures}' for {lines[0]}")
                    failures += 1
            else:
                picked = mask[disc_mask(rgb.shape[:2], obj)]
                if not picked.all():
                    print(f"FAIL {units}: the fitted range {lines[0]} leaves out a picked pixel in cv2")
                    failures += 1
    return failures


def check_sets(binary, work):
    """Labelled pictures under other light: the figures --train --test
    --per-picture --json prints are what cv2.inRange on its bounds gives on
    the labelled pixels, and the text output says the same."""
    failures = 0
    rgb, _, _ = scene()
    h, w = rgb.shape[:2]
    y, x = np.mgrid[0:h, 0:w]
    cup = (x - 170) ** 2 / 55 ** 2 + (y - 140) ** 2 / 70 ** 2
    items = []
    # The scene as it is, dimmed, warmer and cooler; the mask white on the
    # cup, black elsewhere, unlabelled (transparent) along the cup's edge,
    # and one picture with a transparent patch of its own.
    for k, (gain, tint) in enumerate([(1.0, (0, 0, 0)), (0.7, (0, 0, 0)), (1.0, (25, 5, -20)), (0.9, (-15, 0, 25))]):
        img = np.clip(np.round(rgb.astype(np.float64) * gain + tint), 0, 255).astype(np.uint8)
        alpha = np.full((h, w), 255, np.uint8)
        if k == 1:
            alpha[10:30, 10:40] = 0
        picture = os.path.join(work, f'set "{k}".png')
        cv2.imwrite(picture, np.dstack([img[:, :, ::-1], alpha]))
        label = np.where(cup < 1, 255, 0).astype(np.uint8)
        label_alpha = np.where(np.abs(cup - 1) < 0.1, 0, 255).astype(np.uint8)
        mask = os.path.join(work, f"set-mask-{k}.png")
        cv2.imwrite(mask, np.dstack([label, label, label, label_alpha]))
        items.append((picture, mask, img, (alpha > 0) & (label_alpha > 0), label > 0))
    train, test = items[:2], items[2:]
    for units in ("opencv", "opencv-full"):
        args = [binary, "--units", units, "--train"] + [f"{p}:{m}" for p, m, *_ in train]
        args += ["--test"] + [f"{p}:{m}" for p, m, *_ in test] + ["--per-picture"]
        text = subprocess.run(args, capture_output=True, text=True)
        run = subprocess.run(args + ["--json"], capture_output=True, text=True)
        try:
            out = json.loads(run.stdout)
        except ValueError:
            print(f"FAIL {units}: --json printed {run.stdout!r} {run.stderr!r}")
            failures += 1
            continue
        def counts(img, labelled, obj):
            hsv = cv2.cvtColor(img[:, :, ::-1].copy(), CODES[units])
            inside = np.zeros(img.shape[:2], bool)
            for b in out["opencv"]:
                inside |= cv2.inRange(hsv, np.array(b[:3]), np.array(b[3:])) == 255
            return {"object_in": int((inside & labelled & obj).sum()), "object_out": int((~inside & labelled & obj).sum()),
                    "background_in": int((inside & labelled & ~obj).sum()),
                    "background_out": int((~inside & labelled & ~obj).sum())}
        def summed(group):
            each = [counts(img, lab, obj) for _, _, img, lab, obj in group]
            return {k: sum(c[k] for c in each) for k in each[0]}
        def line(c):
            i, o = c["object_in"] + c["background_in"], c["object_in"] + c["object_out"]
            return f"precision {100.0 * c['object_in'] / i if i else 0.0:.1f}% recall {100.0 * c['object_in'] / o if o else 0.0:.1f}%"
        expected = {"train": summed(train), "test": summed(test)}
        got = {k: {f: out[k][f] for f in expected[k]} for k in expected}
        pictures = [{f: p["figures"][f] for f in expected["train"]} for p in out["pictures"]]
        each = [counts(img, lab, obj) for _, _, img, lab, obj in items]
        lines = [out["range"], "train: " + line(expected["train"]), "test: " + line(expected["test"])]
        lines += [f"{p}: {line(c)}" for (p, *_), c in zip(items, each)]
        print(f"{units:11s} --train    {out['range']:22s} train {line(expected['train'])}, test {line(expected['test'])}")
        if got != expected or pictures != each or out["units"] != units:
            print(f"FAIL {units}: --json says {got} {pictures}, cv2 gives {expected} {each}")
            failures += 1
        if text.stdout.splitlines() != lines:
            print(f"FAIL {units}: hsv-range printed {text.stdout!r}, cv2 gives {lines}")
            failures += 1
    return failures


def main():
    binary = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="hsv-opencv-")
    os.makedirs(work, exist_ok=True)
    idx = np.arange(1 << 24, dtype=np.uint32)
    rgb = np.stack([(idx >> 16) & 255, (idx >> 8) & 255, idx & 255], axis=1).astype(np.uint8)
    bgr_image = rgb[:, ::-1].reshape(4096, 4096, 3).copy()
    picture = os.path.join(work, "all-colours.png")
    if not cv2.imwrite(picture, bgr_image, [cv2.IMWRITE_PNG_COMPRESSION, 1]):
        sys.exit("opencv_check: cannot write " + picture)
    hsv8 = cv2.cvtColor(bgr_image, cv2.COLOR_BGR2HSV).reshape(-1, 3)
    h, s, v, mx = hsv_of(rgb)
    sp, vp = s * 100.0, v * 100.0  # as the program compares them
    failures = 0
    for text in RANGES:
        h1, h2, s1, s2, v1, v2 = parse(text)
        hue = (h >= h1) & (h <= h2) if h1 <= h2 else (h >= h1) | (h <= h2)
        ours = hue & (sp >= s1) & (sp <= s2) & (vp >= v1) & (vp <= v2)

        mask_path = os.path.join(work, "mask.png")
        run = subprocess.run([binary, text, picture, "--mask-out", mask_path], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"opencv_check: hsv-range {text}: {run.stderr.strip()}")
        mask = cv2.imread(mask_path, cv2.IMREAD_UNCHANGED)
        if mask is None or mask.shape != (4096, 4096) or mask.dtype != np.uint8:
            sys.exit(f"opencv_check: {text}: the mask is not one 8-bit channel of 4096 x 4096")
        mask = mask.reshape(-1)
        if not set(np.unique(mask)) <= {0, 255}:
            sys.exit(f"opencv_check: {text}: the mask has levels other than 0 and 255")
        inside = int(np.count_nonzero(ours))
        if not np.array_equal(mask == 255, ours):
            print(f"FAIL {text}: the mask differs from the range at {np.count_nonzero((mask == 255) != ours)} pixels")
            failures += 1
        if run.stdout.split(" of ")[0] != str(inside):
            print(f"FAIL {text}: hsv-range says '{run.stdout.strip()}', the range holds {inside}")
            failures += 1

        bounds = subprocess.run([binary, "--opencv", text], capture_output=True, text=True, check=True).stdout
        boxes = [[int(x) for x in line.split()] for line in bounds.splitlines()]
        expected_boxes = 2 if h1 > h2 else 1
        if not 1 <= len(boxes) <= expected_boxes or any(len(b) != 6 for b in boxes):
            print(f"FAIL {text}: --opencv printed {bounds!r}")
            failures += 1
            continue
        cv_mask = np.zeros(1 << 24, dtype=bool)
        for b in boxes:
            cv_mask |= cv2.inRange(hsv8.reshape(4096, 4096, 3), np.array(b[:3]), np.array(b[3:])).reshape(-1) == 255

        # Within one 8-bit step of a bound: hue in half degrees (round the
        # circle of 180), saturation as 255 s, value as the largest level.
        def near(x, bound, period=None):
            d = np.abs(x - bound)
            if period:
                d = np.minimum(d, period - d)
            return d <= 1.0
        differ = np.flatnonzero(cv_mask != ours)
        hd, sd, vd = h[differ], s[differ], mx[differ].astype(np.float64)
        edge = (near(hd / 2.0, h1 / 2.0, 180.0) | near(hd / 2.0, h2 / 2.0, 180.0) |
                near(255.0 * sd, s1 * 2.55) | near(255.0 * sd, s2 * 2.55) |
                near(vd, v1 * 2.55) | near(vd, v2 * 2.55))
        far = differ[~edge]
        print(f"{text:30s} boxes {len(boxes)}  inside {inside:9d}  OpenCV differs at {len(differ):7d} "
              f"pixels, {len(far)} of them away from the bounds")
        if len(far):
            k = far[0]
            print(f"FAIL {text}: e.g. #{int(idx[k]):06x}: h {h[k]:.3f} s {s[k]:.4f} v {v[k]:.4f}, "
                  f"OpenCV HSV {hsv8[k].tolist()}, ours {bool(ours[k])}, OpenCV's {bool(cv_mask[k])}")
            failures += 1
    if len(sys.argv) > 3:
        failures += check_units(binary, sys.argv[3], work, bgr_image, picture)
        failures += check_figures(binary, work)
        failures += check_sets(binary, work)
    if failures:
        sys.exit(f"opencv_check: {failures} failures")
    print("opencv_check: every range agrees")


if __name__ == "__main__":
    main()
