#!/bin/sh
# deps.sh -- installs the Debian packages a make target needs, and only those missing.
# Usage: tools/deps.sh build|test|bench|deb|deb-ARCH|windows|web|web-test|root
#        tools/deps.sh --cross-ok   status 0 where another architecture's -dev packages can
#                                   be installed beside this machine's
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
# The same for another architecture: the build machine's tools without its own -dev packages
# (the target's take their place, below).
deb_cross="cmake make pkg-config fonts-roadgeek dpkg-dev file lintian"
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
# The build for another architecture (deb-arm64, and the arm64 test phase): Debian's cross
# compilers and that architecture's -dev packages beside the machine's own (multiarch). The
# SDL 1.2 -dev package is the one the machine has (libsdl1.2-dev, or sdl12-compat's in its
# place). The tests add their own libraries, and qemu-user to run them (its binfmt line is
# registered by tools/emulated.sh in a user namespace of its own, never on the machine:
# qemu-user-binfmt is not installed), and mmdebstrap with arch-test for the arm64 root of the
# package tests (tools/arm64-root.sh).
cross_dev() {  # arch: the -dev packages of the game for arch
  echo "$sdl_dev:$1 libsdl-image1.2-dev:$1 libsdl-ttf2.0-dev:$1 libx11-dev:$1"
}
cross_test_dev() {  # arch
  echo "$(cross_dev "$1") libgtest-dev:$1 libxtst-dev:$1 libpng-dev:$1"
}
test_cross_arch=arm64

# The machine's SDL 1.2 -dev package: the one that holds SDL.h, else the classic one's name.
find_sdl_dev() {
  sdl_dev=$(dpkg-query -S /usr/include/SDL/SDL.h 2>/dev/null | sed 's/[:,].*//' | head -n 1)
  sdl_dev=${sdl_dev:-libsdl1.2-dev}
}
find_sdl_dev
# Whether another architecture's -dev packages can sit beside the machine's: the SDL 1.2 one
# has to be Multi-Arch: same (Debian 12's libsdl1.2-dev is not, so installing its arm64 build
# would remove the machine's), or the machine's own not installed (a build root of its own).
cross_ok() {
  native=$sdl_dev:$(dpkg --print-architecture)
  dpkg-query -W -f='${Status}' "$native" 2>/dev/null | grep -q "ok installed" || return 0
  [ "$(dpkg-query -W -f='${Multi-Arch}' "$native" 2>/dev/null)" = same ]
}
if [ "${1:-}" = --cross-ok ]; then
  cross_ok
  exit
fi

set_name=${1:-build}
cross_arch=""
case "$set_name" in
  deb-*) cross_arch=${set_name#deb-}
         want="$deb_cross crossbuild-essential-$cross_arch $(cross_dev "$cross_arch")" ;;
  build) want=$build ;;
  test) want=$test ;;
  bench) want=$bench ;;
  deb) want=$deb ;;
  windows) want=$windows ;;
  web) want=$web ;;
  web-test) want=$web_test ;;
  root) want=$root ;;
  *) echo "deps.sh: unknown set '$set_name' (build, test, bench, deb, deb-ARCH, windows, web, web-test or root)" >&2; exit 2 ;;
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
  # The arm64 phase's packages, where they fit beside the machine's (tools/run-tests.sh skips
  # the phase elsewhere); only once the machine's own SDL 1.2 -dev package is in.
  if [ "$1" = test ] && [ "$sdl_system" != none ] && cross_ok; then
    cross_arch=$test_cross_arch
    missing="$missing$(missing_of crossbuild-essential-$cross_arch $(cross_test_dev $cross_arch) qemu-user mount mmdebstrap arch-test)"
  fi
}
# The arm64 phase's root for its package test, made while the network is there (as root;
# tools/arm64-root.sh), once its packages are in: at the end, or here when nothing is missing.
arm64_root() {
  [ "$set_name" = test ] && [ "$cross_arch" = arm64 ] && [ "$(id -u)" -eq 0 ] || return 0
  tools/emulated.sh --check >/dev/null || return 0
  # Without the network (or the archive) the tests still run: the package test alone fails.
  tools/arm64-root.sh ||
    echo "deps: no arm64 root for the package test; it will fail until tools/arm64-root.sh can make one" >&2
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
  arm64_root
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

if [ -n "$cross_arch" ] && ! cross_ok; then
  echo "deps: $sdl_dev is not Multi-Arch: same here, so its $cross_arch build cannot be installed beside it" >&2
  echo "deps: build for $cross_arch in a Debian root of its own (make deb ARCH=$cross_arch does, as root)" >&2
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
  # Another architecture's packages need it known to dpkg first. Nothing the machine has is
  # removed to make room (--no-remove): a conflict stops the install instead.
  case " $* " in
    *:$cross_arch\ *)
      dpkg --print-foreign-architectures | grep -qx "$cross_arch" ||
        $sudo dpkg --add-architecture "$cross_arch" ;;
  esac
  if ! { $apt update && $apt install -y --no-remove --no-install-recommends "$@"; } >>"$log" 2>&1; then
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
  find_sdl_dev
  wanted "$set_name"
  [ -z "$missing" ] || install $missing
fi
echo "deps: installed in $(( $(date +%s) - t0 )) s"
web_driver "$set_name"
arm64_root
