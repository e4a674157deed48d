#!/usr/bin/python3
"""Screenshots of the web page as a user sees it, for the docs: the built
site (./web build makes it) served on 127.0.0.1 and opened in headless
Chromium at 1366 x 768, 1920 x 1080 and 390 x 844, with docs/demo-scene.png
open, the ball picked as the object and the grass and sky as background,
which sets the range. Writes docs/page-1366x768.png, docs/page-1920x1080.png
and docs/page-390x844.png (or into OUT_DIR).

Usage: scripts/page-screenshots.py [SITE_DIR [OUT_DIR]]
       (defaults: build-web/site and docs)
Needs what the web tests need (chromium, chromium-driver, python3-selenium).
"""
import os
import sys
import threading

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import serve  # noqa: E402  (the server ./web runs)
import workbench_test as wb  # noqa: E402  (sizes the window, opens the picture and picks on it)

SIZES = [(1366, 768), (1920, 1080), (390, 844)]
SCENE = os.path.join(ROOT, "docs", "demo-scene.png")
# In the scene's own pixels (320 x 240): a drag over the ball, then clicks on
# the grass and the sky as background.
OBJECT = ((165, 125), (205, 160))
BACKGROUND = [(100, 200), (250, 60)]


def main(argv):
    if len(argv) > 3 or any(a.startswith("-") for a in argv[1:]):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    site = argv[1] if len(argv) > 1 else os.path.join(ROOT, "build-web", "site")
    out = argv[2] if len(argv) > 2 else os.path.join(ROOT, "docs")
    if not os.path.exists(os.path.join(site, "hsv.wasm")):
        print(f"{site}: no site here; build it with ./web build", file=sys.stderr)
        return 1
    server = serve.make_server(site, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    driver = wb.bt.start_browser()
    try:
        for w, h in SIZES:
            wb.viewport(driver, w, h)
            wb.bt.load(driver, url)
            wb.open_scene(driver, SCENE)
            wb.pick_on(driver, *OBJECT)
            for x, y in BACKGROUND:
                wb.pick_on(driver, (x, y), (x, y), background=True)
            driver.execute_script("scrollTo(0, 0)")
            wb.bt.settle(driver)
            path = os.path.join(out, f"page-{w}x{h}.png")
            driver.save_screenshot(path)
            rng = driver.execute_script("return document.getElementById('range').value")
            print(f"{path}: range {rng}")
    finally:
        driver.quit()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
