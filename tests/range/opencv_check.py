#!/usr/bin/python3
"""hsv-range against OpenCV itself.

Every one of the 2^24 colours is one pixel of a 4096 x 4096 picture, so the
colours straddle every bound of every range below, the hue's wrap through red
included. For each range: the mask `hsv-range RANGE PICTURE --mask-out` writes
must be exactly the range as defined (hue, saturation and value by the usual
formulas, ends included), and cv2.inRange on cv2.cvtColor(COLOR_BGR2HSV) with
the bounds `hsv-range --opencv RANGE` prints must select the same pixels but
for those within one 8-bit step of a bound.

Usage: opencv_check.py HSV_RANGE_BINARY [WORK_DIR]
"""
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
    if failures:
        sys.exit(f"opencv_check: {failures} failures")
    print("opencv_check: every range agrees")


if __name__ == "__main__":
    main()
