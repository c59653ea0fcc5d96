#!/bin/sh
# deps.sh -- installs the Debian packages a make target needs, and only those missing.
# Usage: tools/deps.sh build|test|bench|deb|windows
# When every package is present no package tool runs, so it works offline and without root.
# Otherwise it prints one line naming what it installs and one when it is done; apt's own
# output goes to build-logs/deps.log, shown only when the install fails.
set -eu
cd "$(dirname "$0")/.."

# The package sets, one list each.
build="cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-ttf2.0-dev fonts-roadgeek"
test="$build libgtest-dev xvfb xdotool libx11-dev libxtst-dev libpng-dev libsdl1.2-compat imagemagick dpkg-dev file desktop-file-utils appstream man-db lintian fonts-dejavu-core fonts-liberation fonts-urw-base35 fonts-noto-core"
bench="$test libbenchmark-dev gnuplot-nox libxext-dev python3 valgrind xauth"
deb="$build dpkg-dev file lintian"
# The Windows build (cross compiler, MinGW zlib, zip) and its tests (wine, GoogleTest's sources).
windows="cmake make pkg-config fonts-roadgeek g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev zip git g++ libpng-dev icoutils"
windows_test="$windows wine wine64 googletest xvfb xdotool unzip"

case "${1:-build}" in
  build) want=$build ;;
  test) want="$test $windows_test" ;;
  bench) want=$bench ;;
  deb) want=$deb ;;
  windows) want=$windows ;;
  *) echo "deps.sh: unknown set '$1' (build, test, bench, deb or windows)" >&2; exit 2 ;;
esac

missing=""
for p in $want; do
  case " $missing " in *" $p "*) continue ;; esac
  # dpkg-query prints "install ok installed" for a package that is fully there.
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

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
echo "deps: installing$missing${sudo:+ (with sudo)}; apt's output in $log"
t0=$(date +%s)
export DEBIAN_FRONTEND=noninteractive
# Waits for a package tool that holds the lock instead of failing at once.
apt="$sudo apt-get -o DPkg::Lock::Timeout=300"
if ! { $apt update && $apt install -y --no-install-recommends $missing; } >"$log" 2>&1; then
  tail -n 40 "$log" | sed 's/^/    | /' >&2
  echo "deps: could not install:$missing (full output in $log)" >&2
  echo "deps: install them by hand (apt-get install$missing) and run make again" >&2
  exit 1
fi
echo "deps: installed in $(( $(date +%s) - t0 )) s"
