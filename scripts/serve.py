#!/usr/bin/python3
"""Serves the web page's static site on 127.0.0.1 with its security headers:
the page's own Content-Security-Policy (read from the meta element of its
index.html, so there is one policy) with frame-ancestors 'none' added, which
only a header can set, and X-Content-Type-Options: nosniff, under which the
browser takes every file only as the type sent, so the types are set here.

Usage: scripts/serve.py SITE [PORT]    (default port 8800; 0 picks a free one)
Exit status: 0 stopped with Ctrl-C; 2 bad usage, no policy in SITE/index.html
or the port cannot be had.
"""
import functools
import html.parser
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".json": "application/json",
}


class _MetaPolicy(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.policy = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "meta" and (a.get("http-equiv") or "").lower() == "content-security-policy":
            self.policy = a.get("content")


def site_policy(site):
    """The policy of the page's meta element with frame-ancestors added."""
    parser = _MetaPolicy()
    with open(os.path.join(site, "index.html"), encoding="utf-8") as f:
        parser.feed(f.read())
    if not parser.policy:
        raise ValueError(f"{site}/index.html has no Content-Security-Policy meta element")
    return parser.policy.rstrip("; ") + "; frame-ancestors 'none'"


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {"": "application/octet-stream", **TYPES}
    policy = ""
    quiet = False

    def end_headers(self):
        self.send_header("Content-Security-Policy", self.policy)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Referrer-Policy", "no-referrer")
        super().end_headers()

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser drops a connection whenever it no longer wants the rest
        # of a file: nothing to report.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def make_server(site, port=0, quiet=False):
    """A threading server of SITE on 127.0.0.1:PORT, not yet serving."""
    handler = type("Handler", (SiteHandler,), {"policy": site_policy(site), "quiet": quiet})
    return SiteServer(("127.0.0.1", port), functools.partial(handler, directory=site))


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and not argv[2].isdigit()):
        print("usage: scripts/serve.py SITE [PORT]", file=sys.stderr)
        return 2
    site, port = argv[1], int(argv[2]) if len(argv) == 3 else 8800
    try:
        server = make_server(site, port)
    except (OSError, ValueError) as e:
        print(f"serve.py: {e}", file=sys.stderr)
        return 2
    print(f"Serving http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
