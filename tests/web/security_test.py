#!/usr/bin/python3
"""The web page's lock-down, served by scripts/serve.py and driven in headless
Chromium: the headers sent with every file, a page with no inline script or
markup-writing code, text from the address and the fields that stays text
(no element made from it, nothing run, nothing even refused), and the policy
refusing what an injected script would try (inline script, eval, a picture
or a request to another origin, being framed).

Usage: tests/web/security_test.py SITE
Ends with "N passed, M failed"; exit status 0 all passed, 1 a test failed,
2 bad usage.
"""
import glob
import os
import re
import signal
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

from selenium.webdriver import Keys
from selenium.webdriver.common.by import By

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import browser_test as bt  # noqa: E402
import serve  # noqa: E402  (scripts/serve.py: the server ./web runs)
from browser_test import Failure, check, wait_for  # noqa: E402

TEST_SECONDS = 120

# Every securitypolicyviolation on the page, as "directive blocked-uri".
VIOLATIONS = """
window.violations = [];
document.addEventListener('securitypolicyviolation',
  (e) => window.violations.push(e.effectiveDirective + ' ' + e.blockedURI), true);
"""

# Markup that would run script or make elements if it reached the page as
# markup; each sets window.pwned.
HOSTILE = [
    "<img src=x onerror=window.pwned=1>",
    "<script>window.pwned=2</script>",
    "<svg onload=window.pwned=3>",
    "<iframe srcdoc='<script>parent.pwned=4</script>'></iframe>",
    '"><b id=injected>bold</b>',
]
COUNTED = ["img", "script", "svg", "iframe", "b#injected", "object", "embed"]


def load(driver, url):
    driver.get("about:blank")
    bt.clear_store(driver, url)
    driver.get(url)
    wait_for(driver, "return window.hsv && hsv.program && hsv.frames >= 1 && !hsv.pending", "the first frame")


def counts(driver):
    return driver.execute_script(
        "return arguments[0].map((s) => document.querySelectorAll(s).length)", COUNTED)


def console_errors(driver):
    return [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]


def nothing_happened(s, baseline, where):
    """No element made, no script run, no refusal and no console error."""
    time.sleep(0.3)  # an onerror or onload would have fired by now
    d = s.driver
    check(counts(d) == baseline, f"{where}: elements {dict(zip(COUNTED, counts(d)))}, "
                                 f"the page has {dict(zip(COUNTED, baseline))}")
    check(d.execute_script("return window.pwned") is None, f"{where}: injected script ran")
    violations = d.execute_script("return window.violations")
    check(not violations, f"{where}: the text was taken as markup and refused: {violations}")
    errors = console_errors(d)
    check(not errors, f"{where}: console errors {errors}")


class Suite:
    def __init__(self, site):
        self.site = site
        self.server = serve.make_server(site, 0, quiet=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.port = self.server.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.driver = bt.start_browser(script=VIOLATIONS)
        load(self.driver, self.url)
        self.baseline = counts(self.driver)
        console_errors(self.driver)

    def close(self):
        self.driver.quit()
        self.server.shutdown()


def directives(policy):
    out = {}
    for part in policy.split(";"):
        words = part.split()
        if words:
            out[words[0]] = words[1:]
    return out


def test_served_headers(s):
    meta = serve.site_policy(s.site)
    for path, wanted in [("", "text/html"), ("index.html", "text/html"), ("hsv.js", "text/javascript"),
                         ("hsv.css", "text/css"), ("hsv.wasm", "application/wasm")]:
        with urllib.request.urlopen(s.url + path, timeout=10) as r:
            h = r.headers
        check(h.get("Content-Type", "").startswith(wanted), f"/{path}: Content-Type {h.get('Content-Type')}")
        check(h.get("X-Content-Type-Options") == "nosniff", f"/{path}: no nosniff")
        check(h.get("Content-Security-Policy") == meta, f"/{path}: policy {h.get('Content-Security-Policy')!r}")
    try:
        urllib.request.urlopen(s.url + "no-such-file", timeout=10)
        raise Failure("a missing file was served")
    except urllib.error.HTTPError as e:
        check(e.code == 404 and e.headers.get("Content-Security-Policy") == meta,
              "a missing file's answer has no policy")
    p = directives(meta)
    wanted = {"default-src": ["'self'"], "object-src": ["'none'"], "base-uri": ["'none'"],
              "form-action": ["'none'"], "frame-ancestors": ["'none'"], "connect-src": ["'self'"]}
    for name, value in wanted.items():
        check(p.get(name) == value, f"{name} is {p.get(name)}, not {value}")
    check(sorted(p.get("script-src", [])) == ["'self'", "'wasm-unsafe-eval'"], f"script-src {p.get('script-src')}")
    for name, sources in p.items():
        check(not ({"*", "'unsafe-inline'", "'unsafe-eval'", "http:", "https:"} & set(sources)),
              f"{name} allows {sources}")
    check(s.server.server_address[0] == "127.0.0.1", f"bound to {s.server.server_address[0]}")


def test_page_has_no_inline_code(s):
    with open(os.path.join(s.site, "index.html"), encoding="utf-8") as f:
        page = f.read()
    scripts = re.findall(r"<script\b([^>]*)>(.*?)</script>", page, re.S | re.I)
    check(scripts, "no script element")
    for attrs, body in scripts:
        check("src=" in attrs and not body.strip(), f"inline script: <script{attrs}>{body[:40]}")
    check(not re.search(r"<[^>]*\son[a-z]+\s*=", page, re.I), "an on... handler attribute in the page")
    check(not re.search(r"<style\b|\sstyle\s*=", page, re.I), "inline style in the page (the policy refuses it)")
    check(not re.search(r"(src|href)\s*=\s*[\"']?(https?:|//|javascript:)", page, re.I),
          "the page refers to another host or a javascript: address")
    # The page's scripts put outside text on the page only as text.
    for js in sorted(glob.glob(os.path.join(s.site, "*.js"))):
        with open(js, encoding="utf-8") as f:
            code = f.read()
        bad = re.findall(r"\.(innerHTML|outerHTML|insertAdjacentHTML)\b|document\.write|\beval\(|new Function\(",
                         code)
        check(not bad, f"{os.path.basename(js)} writes markup or makes code: {bad}")


def test_address_stays_text(s):
    d = s.driver
    parts = [f"mark={urllib.parse.quote(h, safe='')}" for h in HOSTILE]
    parts += [f"range={urllib.parse.quote(HOSTILE[0], safe='')}",
              urllib.parse.quote(HOSTILE[1], safe="") + "=1", "tilt=%3Cb%3E1%3C%2Fb%3E"]
    load(d, s.url + "#" + "&".join(parts))
    nothing_happened(s, s.baseline, "the address")
    shown = d.execute_script("return [...document.querySelectorAll('#note, #range-error, #mark-error')]"
                             ".map((e) => [e.textContent, e.children.length])")
    said = " ".join(text for text, _ in shown)
    check(all(children == 0 for _, children in shown), f"a message holds elements: {shown}")
    for h in ["<img src=x onerror=window.pwned=1>", "<script>", "<svg onload", "<b>1</b>"]:
        check(h in said, f"the page does not show {h!r} as text: {said!r}")


def test_fields_stay_text(s):
    d = s.driver
    load(d, s.url)
    bt.open_panel(d, "marks-panel")
    for field, error in [("colour", "mark-error"), ("range", "range-error"), ("tolerance", "tolerance-error")]:
        for h in HOSTILE:
            box = d.find_element(By.ID, field)
            box.clear()
            box.send_keys(h, Keys.ENTER)
            wait_for(d, "return document.getElementById(arguments[0]).textContent.includes(arguments[1])",
                     f"the {field} field's message on {h!r}", args=(error, h[:10]))
            children = d.execute_script("return document.getElementById(arguments[0]).children.length", error)
            check(children == 0, f"the {field} field's message holds elements")
    nothing_happened(s, s.baseline, "the fields")
    check(d.execute_script("return location.href").split("#")[0] == s.url, "a form was submitted")


def test_policy_refuses(s):
    d = s.driver
    load(d, s.url)
    other = f"http://127.0.0.2:{s.port}"
    got = d.execute_async_script("""
        const [other, done] = arguments;
        const out = {};
        const script = document.createElement('script');
        script.textContent = 'window.pwned = "inline"';
        document.body.append(script);
        // (eval called from here would be the driver's, which the policy lets
        // through; a timer's string is compiled by the page itself.)
        setTimeout('window.pwned = "string timer"', 0);
        const img = new Image();
        const picture = new Promise((ok) => { img.onload = () => ok('loaded'); img.onerror = () => ok('refused'); });
        img.src = other + '/hsv.wasm';
        const request = fetch(other + '/hsv.js').then(() => 'fetched', () => 'refused');
        const frame = document.createElement('iframe');
        const framed = new Promise((ok) => { frame.onload = () => ok(frame.contentDocument ? 'shown' : 'refused'); });
        frame.src = 'index.html';
        document.body.append(frame);
        Promise.all([picture, request, framed]).then(([p, r, f]) => {
          out.picture = p; out.request = r; out.frame = f;
          setTimeout(() => { out.pwned = window.pwned ?? null; out.violations = window.violations; done(out); }, 200);
        });
    """, other)
    check(got["pwned"] is None, f"injected script ran: {got['pwned']}")
    check(got["picture"] == "refused", "a picture from another origin was loaded")
    check(got["request"] == "refused", "a request to another origin was made")
    check(got["frame"] == "refused", "the page was shown in a frame")
    kinds = {v.split()[0] for v in got["violations"]}
    check({"script-src-elem", "script-src", "img-src", "connect-src"} <= kinds and "script-src eval" in got["violations"],
          f"violations reported: {got['violations']}")
    # Each refusal is reported as the policy's, and nothing else went wrong.
    errors = console_errors(d)
    check(errors and all("Content Security Policy" in e or "frame-ancestors" in e or "Refused" in e for e in errors),
          f"console errors other than the policy's refusals: {errors}")
    check(any("frame-ancestors" in e for e in errors), f"no frame-ancestors refusal: {errors}")


TESTS = [test_served_headers, test_page_has_no_inline_code, test_address_stays_text, test_fields_stay_text,
         test_policy_refuses]


def main(argv):
    if len(argv) != 2:
        print("usage: tests/web/security_test.py SITE", file=sys.stderr)
        return 2

    def timeout(*_):
        raise Failure(f"took longer than {TEST_SECONDS} s")

    signal.signal(signal.SIGALRM, timeout)
    # The policy's refusals are meant to reach the console here.
    return bt.run_tests(TESTS, Suite(argv[1]), TEST_SECONDS, console_clean=False)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
