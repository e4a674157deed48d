#!/bin/sh
# Runs a build step with its output in a log instead of on the terminal; when
# it fails, shows the compiler's and CMake's errors from the log (or its end)
# and names the log.
# Usage: scripts/quietly.sh [-a] LOG COMMAND [ARG...]   (-a: append to LOG)
# Exit status: the command's.
append=""
[ "$1" = -a ] && { append=1; shift; }
log="$1"
shift
[ -n "$log" ] && [ $# -gt 0 ] || { echo "usage: $0 [-a] LOG COMMAND [ARG...]" >&2; exit 2; }
mkdir -p "$(dirname "$log")"
[ -n "$append" ] || : > "$log"
"$@" >> "$log" 2>&1 && exit 0
status=$?
echo "Failed ($status): $*" >&2
if grep -qE "error:|CMake Error|undefined reference|\*\*\* " "$log"; then
  grep -E -A4 "error:|CMake Error|undefined reference|\*\*\* " "$log" | head -n 80 >&2
else
  tail -n 40 "$log" >&2
fi
echo "(the whole output: $log)" >&2
exit $status
