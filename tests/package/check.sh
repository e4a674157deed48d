#!/bin/sh
# The Debian package, checked as a user would meet it. Builds it with ./package
# (or takes the .deb given as the argument) and checks its name, its control
# fields and Depends, its exact file list, what lintian, desktop-file-validate
# and appstreamcli say, and the desktop entry, metadata, icons and manual
# pages it holds. Then runs the programs extracted from it (dpkg-deb -x):
# hsv-snapshot writes a right PNG, hsv-range counts its pixels and writes a
# mask, hsv-viewer opens its window in a private
# Xvfb and exits 0 on Esc. Last, it installs the package into a scratch dpkg
# root and removes it, which must leave nothing behind.
# Installs nothing on the system. Usage: tests/package/check.sh [PACKAGE.deb]
set -u
cd "$(dirname "$0")/../.."
here=tests/package
passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; [ -z "${2:-}" ] || printf '%s\n' "$2" | sed 's/^/     /'; }
# check DESCRIPTION COMMAND...: passes when the command succeeds; shows its output if not.
check() { what=$1; shift; if out=$("$@" 2>&1); then pass "$what"; else fail "$what" "$out"; fi; }
# same WHAT EXPECTED ACTUAL
same() { if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected: $2
actual:   $3"; fi; }

tmp=$(mktemp -d)
xvfb_pid="" viewer_pid=""
cleanup() {
  [ -z "$viewer_pid" ] || kill "$viewer_pid" 2>/dev/null
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

version=$(sed -n 's/^project(hsv_viewer VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
if [ $# -ge 1 ]; then
  deb=$1
else
  check "./package builds the package" ./package
  deb=dist/hsv-viewer_${version}_${arch}.deb
fi
if [ ! -f "$deb" ]; then
  fail "package file $deb is there"
  echo "$passed passed, $failed failed"
  exit 1
fi
pass "package file $deb is there"

# ---- control fields
field() { dpkg-deb -f "$deb" "$1"; }
same "control fields" "hsv-viewer $version $arch graphics optional" \
  "$(field Package) $(field Version) $(field Architecture) $(field Section) $(field Priority)"
depends=$(field Depends)
names=$(printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g; /^$/d')
missing=""
for want in '^libglut' '^(libgl1|libopengl0|libglx0)$' '^libpng16-'; do
  printf '%s\n' "$names" | grep -Eq "$want" || missing="$missing $want"
done
same "Depends names the toolkit, GL and PNG libraries ($depends)" "" "$missing"
same "Depends names no build-only package" "" \
  "$(printf '%s\n' "$names" | grep -E -- '-dev$|^(cmake|make|gcc|g\+\+|cpp|pkg-config|dpkg-dev|binutils)$')"

# ---- exact file list, owners and modes
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $1, $2, $6 }' | LC_ALL=C sort > "$tmp/files"
{
  for f in hsv-range hsv-snapshot hsv-viewer; do echo "-rwxr-xr-x root/root usr/bin/$f"; done
  for f in applications/hsv-viewer.desktop doc/hsv-viewer/changelog.gz doc/hsv-viewer/copyright \
           man/man1/hsv-range.1.gz man/man1/hsv-snapshot.1.gz man/man1/hsv-viewer.1.gz metainfo/org.example.hsv_viewer.metainfo.xml; do
    echo "-rw-r--r-- root/root usr/share/$f"
  done
  for n in 16 24 32 48 64 128 256; do
    echo "-rw-r--r-- root/root usr/share/icons/hicolor/${n}x$n/apps/hsv-viewer.png"
  done
} | LC_ALL=C sort > "$tmp/expected-files"
check "file list, owners and modes are exactly the installed files" diff "$tmp/expected-files" "$tmp/files"
same "directories are root-owned and 0755" "" \
  "$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')"
if [ -d build-package ] && [ $# -eq 0 ]; then
  DESTDIR="$tmp/cmake-install" cmake --install build-package --prefix /usr > /dev/null
  (cd "$tmp/cmake-install" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$tmp/installed"
  awk '{ print $3 }' "$tmp/files" | LC_ALL=C sort > "$tmp/packed"
  check "cmake --install installs the same files" diff "$tmp/installed" "$tmp/packed"
fi

# ---- Debian's and freedesktop's validators
check "lintian: no errors or warnings" lintian --fail-on error,warning "$deb"
root=$tmp/root
mkdir -p "$root"
dpkg-deb -x "$deb" "$root"
desktop=$root/usr/share/applications/hsv-viewer.desktop
metainfo=$root/usr/share/metainfo/org.example.hsv_viewer.metainfo.xml
# desktop-file-validate's hints (e.g. two main categories) are advice, not faults.
out=$(desktop-file-validate "$desktop" 2>&1)
if [ $? -eq 0 ] && ! printf '%s\n' "$out" | grep -Eq ': (error|warning): '; then
  pass "desktop-file-validate"
else
  fail "desktop-file-validate" "$out"
fi
check "appstreamcli validate --no-net" appstreamcli validate --no-net "$metainfo"
check "appstreamcli validate-tree --no-net" appstreamcli validate-tree --no-net "$root"

# ---- what the menu shows: desktop entry, metadata, icons
entry() { sed -n "s/^$1=//p" "$desktop"; }
same "desktop entry: name, command, icon, terminal" "HSV color model|hsv-viewer|hsv-viewer|false" \
  "$(entry Name)|$(entry Exec)|$(entry Icon)|$(entry Terminal)"
same "desktop entry: categories Education and Science" "Education Science" \
  "$(entry Categories | tr ';' '\n' | grep -xE 'Education|Science' | sort | tr '\n' ' ' | sed 's/ $//')"
[ -n "$(entry Comment)" ] && [ -n "$(entry Keywords)" ] && pass "desktop entry: Comment and Keywords" \
  || fail "desktop entry: Comment and Keywords" "$(cat "$desktop")"
same "metainfo: launches hsv-viewer.desktop, names release $version" 2 \
  "$(grep -c -e '<launchable type="desktop-id">hsv-viewer.desktop</launchable>' -e "<release version=\"$version\"" "$metainfo")"
same "licence: MIT in the metadata, Expat (MIT) in the copyright file" "MIT|Expat" \
  "$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")|$(sed -n '0,/^License: /s/^License: //p' "$root/usr/share/doc/hsv-viewer/copyright")"
bad=""
for n in 16 24 32 48 64 128 256; do
  info=$(python3 $here/png_info.py "$root/usr/share/icons/hicolor/${n}x$n/apps/hsv-viewer.png")
  # square, transparent corner, and the solid drawn in at least a third of it
  case "$info" in
    "${n}x$n rgba "*",0 "[3-9][0-9]%) ;;
    *) bad="$bad
${n}x$n: $info" ;;
  esac
done
same "icons: every size a square RGBA picture of the solid on transparency" "" "$bad"

# ---- manual pages
for page in hsv-viewer hsv-snapshot hsv-range; do
  man=$root/usr/share/man/man1/$page.1.gz
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$man" 2>"$tmp/man-warnings" | col -b)
  same "man $page: formats without warnings, version $version in the footer" "" \
    "$(cat "$tmp/man-warnings"; printf '%s\n' "$text" | tail -n 1 | grep -q "hsv-viewer $version" || echo "footer: $(printf '%s\n' "$text" | tail -n 1)")"
  printf '%s\n' "$text" > "$tmp/$page.txt"
done
# Every option the program's help lists is in its manual page, and no other.
snapshot=$root/usr/bin/hsv-snapshot
range=$root/usr/bin/hsv-range
for page in hsv-snapshot hsv-range; do
  "$root/usr/bin/$page" --help | grep -oE '(^|[ ,])-(-[a-z][a-z-]*|[a-z])' | tr -d ' ,' | LC_ALL=C sort -u > "$tmp/help-options"
  sed -n '/^OPTIONS/,/^EXIT STATUS/p' "$tmp/$page.txt" | grep -oE '^ {7}-(-[a-z][a-z-]*|[a-z])(, -(-[a-z][a-z-]*|[a-z]))?' \
    | tr ',' '\n' | tr -d ' ' | LC_ALL=C sort -u > "$tmp/man-options"
  check "man $page: the same options as --help ($(tr '\n' ' ' < "$tmp/help-options"))" \
    diff "$tmp/help-options" "$tmp/man-options"
done
missing=""
for word in -geometry -display Esc --mark --range 'EXIT STATUS'; do
  grep -q -- "$word" "$tmp/hsv-viewer.txt" || missing="$missing '$word'"
done
same "man hsv-viewer: toolkit options, keys, its own options, exit status" "" "$missing"

# ---- the extracted programs: hsv-snapshot
same "hsv-snapshot --version" "hsv-snapshot $version" "$("$snapshot" --version)"
# arguments | what png_info.py must print (size, format, corner pixel, share drawn)
while IFS='|' read -r args want; do
  rm -f "$tmp/shot.png"
  # shellcheck disable=SC2086
  "$snapshot" $args -o "$tmp/shot.png" 2>"$tmp/err"
  rc=$?
  got="exit $rc: $(python3 $here/png_info.py "$tmp/shot.png" 2>&1)"
  case "$got" in
    $want) pass "hsv-snapshot $args -o FILE: $got" ;;
    *) fail "hsv-snapshot $args -o FILE" "expected: $want
actual:   $got
$(cat "$tmp/err")" ;;
  esac
done <<'EOF'
|exit 0: 800x600 rgb 80,80,80 [1-9]*%
--prism --tilt 90 --turn 30|exit 0: 800x600 rgb 80,80,80 [1-9]*%
--transparent|exit 0: 800x600 rgba *,0 [1-9]*%
EOF
"$snapshot" --tilt 181 -o "$tmp/bad.png" 2>"$tmp/err"
rc=$?
same "hsv-snapshot with a bad option: exit 2, one line on stderr, no file" "2 1 no file" \
  "$rc $(wc -l < "$tmp/err") $([ -e "$tmp/bad.png" ] && echo file || echo no file)"

# ---- the extracted programs: hsv-range, on a picture hsv-snapshot wrote
same "hsv-range --version" "hsv-range $version" "$("$range" --version)"
same "hsv-range --opencv through red" "170 128 64 179 255 255|0 128 64 10 255 255" \
  "$("$range" --opencv 340-20,50-100,25-100 | paste -sd '|')"
"$snapshot" --transparent --crop -o "$tmp/solid.png"
same "hsv-range counts the opaque pixels, and its mask is there" "exit 0: the same count|mask there" \
  "$("$range" 0-360,0-100,0-100 "$tmp/solid.png" --mask-out "$tmp/mask.png" > "$tmp/share"; echo "exit $?"): $(
    sed -n 's/^\([0-9][0-9]*\) of \1 pixels inside (100.0%)$/the same count/p' "$tmp/share")|$(
    [ -s "$tmp/mask.png" ] && echo mask there)"
"$range" 0-400,0-100,0-100 "$tmp/solid.png" --mask-out "$tmp/bad-mask.png" 2>"$tmp/err"
rc=$?
same "hsv-range with a bad range: exit 2, one line on stderr, no file" "2 1 no file" \
  "$rc $(wc -l < "$tmp/err") $([ -e "$tmp/bad-mask.png" ] && echo file || echo no file)"

# ---- the extracted programs: hsv-viewer in a private Xvfb
rm -f "$tmp/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
if [ ! -s "$tmp/display" ]; then
  fail "Xvfb starts" "$(cat "$tmp/xvfb.log")"
else
  export DISPLAY=":$(cat "$tmp/display")"
  ("$root/usr/bin/hsv-viewer" >"$tmp/viewer.out" 2>"$tmp/viewer.err" </dev/null; echo $? >"$tmp/viewer.rc") &
  viewer_pid=$!
  win=$(timeout 30 xdotool search --sync --onlyvisible --name '^HSV color model$' 2>/dev/null | head -n 1)
  if [ -z "$win" ]; then
    fail "hsv-viewer opens its window \"HSV color model\"" "$(cat "$tmp/viewer.err")"
  else
    pass "hsv-viewer opens its window \"HSV color model\""
    timeout 20 xdotool windowfocus --sync "$win" key Escape
    i=0
    while [ ! -s "$tmp/viewer.rc" ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
    same "hsv-viewer exits 0 on Esc" "0" "$(cat "$tmp/viewer.rc" 2>/dev/null || echo 'still running after 20 s')"
  fi
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
fi

# ---- install into a scratch dpkg root, then remove: nothing may be left
scratch=$tmp/dpkg-root
mkdir -p "$scratch/var/lib/dpkg/info" "$scratch/var/lib/dpkg/updates"
touch "$scratch/var/lib/dpkg/status" "$scratch/var/lib/dpkg/available"
# Its dependencies are not in the scratch root's database, hence --force-depends.
if dpkg --root="$scratch" --log=/dev/null --force-depends -i "$deb" > "$tmp/dpkg.log" 2>&1; then
  n=$(find "$scratch/usr" -type f | wc -l)
  same "dpkg installs the package's $(wc -l < "$tmp/files") files" "$(wc -l < "$tmp/files")" "$n"
  dpkg --root="$scratch" --log=/dev/null -r hsv-viewer >> "$tmp/dpkg.log" 2>&1
  same "dpkg -r removes it and leaves nothing behind" "" \
    "$(find "$scratch" -mindepth 1 ! -path "$scratch/var*"; dpkg-query --root="$scratch" -W hsv-viewer 2>/dev/null)"
else
  fail "dpkg installs the package into a scratch root" "$(cat "$tmp/dpkg.log")"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
