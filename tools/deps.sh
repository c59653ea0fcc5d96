#!/bin/sh
# deps.sh -- installs the Debian packages a make target needs, and only those missing.
# Usage: tools/deps.sh build|test|bench|deb|windows|web|web-test|root
# When every package is present no package tool runs, so it works offline and without root.
# Otherwise it prints one line naming what it installs and one when it is done; apt's own
# output goes to build-logs/deps.log, shown only when the install fails.
set -eu
cd "$(dirname "$0")/.."

. tools/facts.sh  # real_fonts, win_phase, compat_phase, sdl_system

# The package sets, one list each.
build="cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev fonts-roadgeek"
test="$build libgtest-dev xvfb xdotool libx11-dev libxtst-dev libpng-dev imagemagick dpkg-dev file desktop-file-utils appstream man-db lintian $real_fonts"
bench="$test libbenchmark-dev gnuplot-nox libxext-dev python3 valgrind xauth"
deb="$build dpkg-dev file lintian"
# The Windows build (cross compiler, MinGW zlib, zip) and its tests (wine, GoogleTest's sources).
# g++, libpng-dev and icoutils draw and pack the program's icon. wine brings the 64-bit loader
# itself (wine64 where the release still has that package).
windows="cmake make pkg-config fonts-roadgeek g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev zip git g++ libpng-dev icoutils"
windows_test="$windows wine googletest xvfb xdotool unzip"
# The web build (Debian's emscripten, which brings node) and its tests (Debian's chromium, npm
# for the pinned driver). npm is wanted only where no npm runs: a node from elsewhere brings
# its own, which Debian's npm package would conflict with.
web="cmake make pkg-config fonts-roadgeek git emscripten nodejs"
web_test="$web chromium"
# sdl12-compat as a library of its own, for the tests' second SDL 1.2, is wanted only beside a
# classic system library; where the system library is sdl12-compat this package is only a
# transitional one.
sdl_side_package=libsdl1.2-compat
# The Debian root of tools/debian-root.sh.
root="mmdebstrap"

set_name=${1:-build}
case "$set_name" in
  build) want=$build ;;
  test) want=$test ;;
  bench) want=$bench ;;
  deb) want=$deb ;;
  windows) want=$windows ;;
  web) want=$web ;;
  web-test) want=$web_test ;;
  root) want=$root ;;
  *) echo "deps.sh: unknown set '$set_name' (build, test, bench, deb, windows, web, web-test or root)" >&2; exit 2 ;;
esac

# Prints those of the packages given that are not fully installed.
missing_of() {  # package...
  for p in "$@"; do
    case " $missing " in *" $p "*) continue ;; esac  # already listed
    # dpkg-query prints "install ok installed" for a package that is fully there.
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || printf ' %s' "$p"
  done
}
# The packages missing from the set; for the tests also the Windows build's, where its phase
# runs (win_phase); for the tests and the benchmarks sdl12-compat, where its phase tests a
# library of its own (compat_phase).
wanted() {
  missing=""
  missing=$(missing_of $want)
  if [ "$1" = test ] && [ "$win_phase" = 1 ]; then
    missing="$missing$(missing_of $windows_test)"
    # The web phase runs where the Windows phase does: it builds from the same tarballs. npm
    # only to install the browser driver, when it is not there yet (tools/web-driver.sh).
    missing="$missing$(missing_of $web_test)"
    if ! tools/web-driver.sh --check && ! command -v npm >/dev/null 2>&1; then
      missing="$missing$(missing_of npm)"
    fi
  fi
  if [ "$1" = web-test ] && ! tools/web-driver.sh --check && ! command -v npm >/dev/null 2>&1; then
    missing="$missing$(missing_of npm)"
  fi
  case $1 in
    test|bench) [ "$compat_phase" != 1 ] || missing="$missing$(missing_of $sdl_side_package)" ;;
  esac
}
# The browser tests' driver comes from npm, once the packages are in (npm among them).
web_driver() {
  if [ "$1" = web-test ] || { [ "$1" = test ] && [ "$win_phase" = 1 ]; }; then
    tools/web-driver.sh
  fi
}
wanted "$set_name"
if [ -z "$missing" ]; then
  web_driver "$set_name"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "deps: missing Debian packages:$missing; install them as root with: apt-get install$missing" >&2
  exit 1
fi

log="build-logs/deps.log"
mkdir -p build-logs
t0=$(date +%s)
export DEBIAN_FRONTEND=noninteractive
# Waits for a package tool that holds the lock instead of failing at once.
apt="$sudo apt-get -o DPkg::Lock::Timeout=300"
install() {  # package...
  echo "deps: installing $*${sudo:+ (with sudo)}; apt's output in $log"
  if ! { $apt update && $apt install -y --no-install-recommends "$@"; } >>"$log" 2>&1; then
    tail -n 40 "$log" | sed 's/^/    | /' >&2
    echo "deps: could not install: $* (full output in $log)" >&2
    echo "deps: install them by hand (apt-get install $*) and run make again" >&2
    exit 1
  fi
}
: >"$log"
install $missing
# On a fresh machine the system's SDL 1.2 is known only once the set above brought it in.
if [ "$sdl_system" = none ]; then
  . tools/facts.sh
  wanted "$set_name"
  [ -z "$missing" ] || install $missing
fi
echo "deps: installed in $(( $(date +%s) - t0 )) s"
web_driver "$set_name"
