#!/bin/sh
# windows.sh -- what make windows runs: the Windows libraries (tools/win-libs.sh), norvu.exe
# cross-built with cmake/mingw-w64-x86_64.cmake, and the player's zip
# build-win/norvu-VERSION-win64.zip, byte for byte the same from any checkout of the same
# commit. Each tree is configured and built from its preset in CMakePresets.json, which hands
# CMake one folder, NORVU_WIN_BUILD (build-win): CMake derives the rest from it.
# Usage: tools/windows.sh [--tests]   (tarballs from $NORVU_WIN_SOURCES, else tools/facts.sh's
#   win_sources). --tests also makes the two trees the wine tests run in (tools/run-tests.sh):
#   build-win/tests (preset windows), the unit tests as Windows programs with wine as ctest's
#   emulator, and build-win/host (preset windows-zip), the Linux programs that drive the zip's
#   norvu.exe under wine on Xvfb.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
tests=0
if [ "${1:-}" = --tests ]; then
  tests=1
  shift
fi
[ $# -eq 0 ] || { echo "usage: tools/windows.sh [--tests]" >&2; exit 2; }
build=$root/build-win  # the presets' NORVU_WIN_BUILD
mkdir -p "$build"
prefix=$build/prefix
. tools/facts.sh  # win_host, win_sources
host=$win_host

die() { echo "windows.sh: $*" >&2; exit 1; }

# Norvu's own licence goes into the zip beside the libraries' ones.
[ -f "$root/LICENSE" ] || die "no LICENSE at the top of the source tree: the zip carries Norvu's licence"

# The zip's entries carry the source's time, as the .deb's do (tools/dist.sh --date: the last
# commit's, or the stamp an unpacked tarball carries). ld writes SOURCE_DATE_EPOCH, when set,
# as a program's link time over --no-insert-timestamp: the builds below run without it.
epoch=${SOURCE_DATE_EPOCH:-$(tools/dist.sh --date)}
unset SOURCE_DATE_EPOCH

tools/win-libs.sh "$prefix"

# The toolchain file's flags enter a build tree's cache once, when it is made: a tree made with
# another version of the file starts afresh.
toolchain_key=$(sha256sum <cmake/mingw-w64-x86_64.cmake | cut -d' ' -f1)
fresh_cache() {  # dir
  if [ "$(cat "$1/.norvu-toolchain" 2>/dev/null)" != "$toolchain_key" ]; then
    rm -rf "$1/CMakeCache.txt" "$1/CMakeFiles"
    mkdir -p "$1"
    echo "$toolchain_key" >"$1/.norvu-toolchain"
  fi
}

fresh_cache "$build"
log=$build/windows.log
if ! { cmake --preset windows-player && cmake --build --preset windows-player; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  die "norvu.exe did not build (log: $log)"
fi

name=$(sed -n 's/^name //p' "$build/norvu-zip-files.txt")
[ -n "$name" ] || die "no zip name in $build/norvu-zip-files.txt"
stage=$build/zip/$name
rm -rf "$build/zip"
mkdir -p "$stage/licenses"

# Text for Notepad: CR LF line ends.
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

# strip writes a new PE header, with SOURCE_DATE_EPOCH as its link time: none.
SOURCE_DATE_EPOCH=0 $host-strip --strip-all -o "$stage/norvu.exe" "$build/norvu.exe"
cp "$prefix/bin/SDL.dll" "$stage/SDL.dll"
while read -r kind path; do
  case $kind in
    data) cp "$path" "$stage/" ;;
    font-licence) crlf "$path" "$stage/licenses/font-LICENSE.txt" ;;
  esac
done <"$build/norvu-zip-files.txt"
crlf "$build/README.txt" "$stage/README.txt"
crlf LICENSE "$stage/LICENSE.txt"
# The notice of every component whose code the two programs hold, as their link maps show.
notices=$(tools/win-notices.sh "$prefix" norvu="$build/norvu.map" SDL="$prefix/maps/SDL.map")
while read -r notice from; do
  crlf "$from" "$stage/licenses/$notice"
done <<END
$notices
END

# Fixed modes, times and order: the zip depends on the files' bytes and the commit time alone
# (zip stores local time: UTC on both sides).
find "$build/zip" -type d -exec chmod 755 {} +
find "$build/zip" -type f -exec chmod 644 {} +
chmod 755 "$stage/norvu.exe" "$stage/SDL.dll"
find "$build/zip" -exec env TZ=UTC touch -h -d "@$epoch" {} +
zip=$build/$name.zip
rm -f "$zip"
(cd "$build/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "$zip")
rm -rf "$build/zip"
echo "Windows build: $zip"

[ "$tests" -eq 1 ] || exit 0
tools/win-libs.sh "$prefix" gtest
fresh_cache "$build/tests"
log=$build/tests.log
echo "Windows test trees: $build/tests, $build/host (log: $log)"
if ! { cmake --preset windows && cmake --build --preset windows &&
       cmake --preset windows-zip && cmake --build --preset windows-zip; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  die "the Windows test trees did not build (log: $log)"
fi
