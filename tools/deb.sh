#!/bin/sh
# deb.sh -- builds the game and packs it into a .deb with CPack: what make deb runs, after
# tools/deps.sh deb. The package's layout and dependencies come from cmake/install.cmake.
# Usage: tools/deb.sh [BUILD_DIR]   (default build-deb; the .deb is left in it)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-deb}
jobs=$(nproc 2>/dev/null || echo 2)

# Its own tree without the tests: what the package carries is the player's build alone.
cmake -S . -B "$build" -DNORVU_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/norvu_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
for deb in "$build"/norvu_*.deb; do
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Suggests\):/\1:/p'
  echo "Built $deb; install it with: sudo apt install ./$deb"
done
