#!/bin/sh
# The real binary, started without a display, writes the exact help text on
# standard error (before the toolkit starts) and nothing on standard output.
bin="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
printf '%s\n' "HSV color model" "[arrows]: change viewpoint" "[W/S]: Wireframe/Surface" \
  "[P]:   Pyramid/Prism" "[T]:   Tree/Solid" "[A]:   show/hide Axes" \
  "[1/0]: gamma correction ON/OFF" "[ESC]: quit" > "$tmp/expected"
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" > "$tmp/out" 2> "$tmp/err" < /dev/null
# The toolkit adds its own complaint about the missing display after the help.
head -c 172 "$tmp/err" > "$tmp/help"
if ! cmp -s "$tmp/expected" "$tmp/help"; then
  echo "help text differs:"; diff "$tmp/expected" "$tmp/help"; exit 1
fi
if [ "$(wc -c < "$tmp/expected")" -ne 172 ]; then echo "expected text is not 172 bytes"; exit 1; fi
if [ -s "$tmp/out" ]; then echo "standard output is not empty:"; cat "$tmp/out"; exit 1; fi
echo "help text: 172 bytes, exact; standard output empty"
