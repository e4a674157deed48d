#!/bin/sh
# Installs the Debian packages the viewer needs to build, run and be tested.
# Usage: scripts/setup.sh [run|test|web|package]   (default: test, which needs everything)
# Does nothing when every package is already there. apt-get's own output goes
# to a log (HSV_SETUP_LOG, default /tmp/hsv-setup-UID.log), whose end is shown
# when it fails.
set -e
what="${1:-test}"
build="g++ cmake make freeglut3-dev libgl-dev libpng-dev libjpeg-dev pkg-config"
runtime="libgl1-mesa-dri"
tests="libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth libx11-dev libxtst-dev python3 binutils python3-opencv python3-numpy"
# The web build's LLVM version: the one src/web/wasm32-wasi.cmake sets (llvm-N
# for its archiver). Debian has one libc++ for wasm32 installed at a time:
# installing this one removes another version's.
llvm=$(sed -n 's/^set(HSV_WASM_LLVM \([0-9]*\))$/\1/p' "$(dirname "$0")/../src/web/wasm32-wasi.cmake")
web="clang-$llvm lld-$llvm llvm-$llvm wasi-libc libc++-$llvm-dev-wasm32 libc++abi-$llvm-dev-wasm32 libclang-rt-$llvm-dev-wasm32 python3"
webtests="chromium chromium-driver python3-selenium nodejs ffmpeg"
# npm for the page's accessibility audit; Node from elsewhere may bring its own.
command -v npm > /dev/null 2>&1 || webtests="$webtests npm"
package="dpkg-dev file lintian desktop-file-utils appstream xdotool python3-pil"
fuzz="clang-14 libfuzzer-14-dev libclang-rt-14-dev"
case "$what" in
  run) want="$build $runtime" ;;
  web) want="$build $web" ;;
  package) want="$build $runtime $package" ;;
  test) want="$build $runtime $tests $web $webtests $package $fuzz" ;;
  *) echo "usage: $0 [run|test|web|package]" >&2; exit 2 ;;
esac

# The page's accessibility audit runs axe-core, pinned by
# tests/web/audit/package-lock.json and installed from the npm registry
# where node_modules is missing or older than the lock file. A machine that
# cannot reach the registry (or does not trust its certificate) goes on
# without it: the audit then says it was skipped, and why.
audit_packages() {
  dir="$(dirname "$0")/../tests/web/audit"
  stamp="$dir/node_modules/.package-lock.json"
  [ -f "$stamp" ] && [ ! "$dir/package-lock.json" -nt "$stamp" ] && return 0
  echo "Installing the page audit's npm packages (tests/web/audit) ..."
  if ! (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund) > "$log" 2>&1; then
    echo "npm ci failed, so the page's accessibility audit will be skipped. The end of $log:" >&2
    tail -n 8 "$log" | sed 's/^/  /' >&2
    rm -rf "$dir/node_modules"
  fi
}

log="${HSV_SETUP_LOG:-/tmp/hsv-setup-$(id -u).log}"
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
  if [ "$what" = test ]; then audit_packages; fi
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "These packages are missing:$missing" >&2
  echo "Install them as root (apt-get install$missing), or run this again as root." >&2
  exit 1
fi
echo "Installing Debian packages:$missing"
echo "  (apt-get's output: $log) ..."
export DEBIAN_FRONTEND=noninteractive
# The web build's LLVM comes with Debian 12's security updates, which a
# minimal Debian 12 (a container, a debootstrap root) may not list among its
# sources: where none lists them, they are added, from Debian's own mirror.
security=/etc/apt/sources.list.d/hsv-debian-security.list
if grep -q 'VERSION_CODENAME=bookworm' /etc/os-release 2>/dev/null \
   && ! grep -rqs 'bookworm-security' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "  (adding Debian 12's security updates to apt's sources: $security)"
  echo "deb http://deb.debian.org/debian-security bookworm-security main" | $sudo tee "$security" > /dev/null
fi
if ! { $sudo apt-get -o DPkg::Lock::Timeout=300 update \
       && $sudo apt-get -o DPkg::Lock::Timeout=300 install -y --no-install-recommends $missing; } > "$log" 2>&1; then
  echo "Installing the packages failed. The end of $log:" >&2
  tail -n 20 "$log" | sed 's/^/  /' >&2
  exit 1
fi
echo "Installed."
if [ "$what" = test ]; then audit_packages; fi
