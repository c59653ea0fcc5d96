#!/bin/sh
# web.sh -- what make web runs: the web libraries (tools/web-libs.sh), the game built with
# Debian's emscripten (the web preset, build-web/game), and the site in build-web/site: the
# page, the module (norvu.js, norvu.wasm), the three data files, the icon, the notices and
# Norvu's source tarball, the same bytes from any checkout or unpacked tarball of one commit.
# Usage: tools/web.sh [--tests]   (tarballs from win_sources, tools/facts.sh, as the Windows
#   build takes them). --tests also makes build-web/host, where the browser tests run
#   (the web-browser presets; tools/run-tests.sh, phase web).
set -eu
tests=0
if [ "${1:-}" = --tests ]; then
  tests=1
  shift
fi
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/facts.sh  # jobs, project_version
build=$root/build-web
die() { echo "web.sh: $*" >&2; exit 1; }
version=$(project_version) || die "CMake gave no version"
[ -f LICENSE ] || die "no LICENSE at the top of the source tree: the site carries Norvu's licence"

# Debian's emcc finds Debian's node modules through NODE_PATH when the node on PATH is another.
export NODE_PATH=/usr/share/nodejs
tools/web-libs.sh "$build/prefix"

log=$build/web.log
if ! { cmake --preset web && cmake --build --preset web -j "$jobs"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  die "the game did not build for the web (log: $log)"
fi

site=$build/site
rm -rf "$site"
mkdir -p "$site"
game=$build/game
cp "$game/norvu.js" "$game/norvu.wasm" sys/web/index.html "$site/"
font_licence=""
while read -r kind path; do
  case $kind in
    data) cp "$path" "$site/" ;;
    font-licence) font_licence=$path ;;
  esac
done <"$game/norvu-site-files.txt"
cp assets/icon-64.png "$site/icon.png"

# The complete source of Norvu beside the program built from it.
tools/dist.sh "$build/dist" >"$build/dist.log" 2>&1 || { cat "$build/dist.log" >&2; die "no source tarball"; }
cp "$build/dist/norvu-$version.tar.gz" "$site/"

# The notices: what is in the program, where each part's source is and how to rebuild it, then
# every licence in full.
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || emcc --version | head -n 1)
{
  cat <<END
Norvu $version in a web browser: what this site holds, its sources and its licences
================================================================================

norvu.wasm is Norvu built with emscripten (Debian's package emscripten $emscripten_version),
with these libraries linked into it, all statically:

  SDL 1.2 (SDL-1.2.16-git-1af5102)          GNU Lesser General Public License 2.1
  SDL_image 1.2 (SDL_image-1.2.13-git-2ffb2e3), PNG only        zlib licence
  SDL_ttf 2.0 (SDL_ttf-2.0.11-git-3c42337)                      zlib licence
  libpng 1.6.58                                                  libpng licence
  FreeType 2.14.3                                FreeType licence (or GPL 2)
  zlib 1.3.1                                                     zlib licence
  emscripten's C and C++ runtime (musl libc, libc++, libc++abi, compiler-rt,
  dlmalloc) and its JavaScript runtime in norvu.js          MIT / UIUC licences

SDL runs on a browser back-end of Norvu's own (sys/web/ in Norvu's source, MIT).
The font pakenham.ttf keeps its own licence (below); the pictures are Norvu's (MIT).

Where the sources are
---------------------
Norvu's complete source, the back-end and the build scripts included, is the
tarball norvu-$version.tar.gz in this folder; this site was built from it.
Each library's source is the upstream tarball named below, checked by its SHA-256
(tools/win-sources.sha256 and tools/web-sources.sha256 in Norvu's source; where
each comes from: "Windows" in Norvu's README.md):

END
  cat tools/win-sources.sha256 tools/web-sources.sha256 | sed 's/^/  /'
  cat <<END

How to rebuild this site, with the same or a changed library
-----------------------------------------------------------
On Debian 12 or 13: unpack norvu-$version.tar.gz, put the library tarballs in a
folder (../shared/win-sources beside the source, or name it with
NORVU_WIN_SOURCES=DIR) and run "make web" in the source: it installs emscripten,
builds the libraries into build-web/prefix, the game, and this site into
build-web/site, the same bytes as here with the same emscripten package. To run
Norvu with a changed SDL (or any other of the libraries), change that library's
tarball or Norvu's back-end and run "make web" again: the libraries are rebuilt
from their sources and the game is linked with them anew.

END
  for f in LICENSE:"Norvu (MIT)" "$font_licence":"The font pakenham.ttf" \
           "$build/prefix/licenses/SDL-COPYING.txt":"SDL 1.2" \
           "$build/prefix/licenses/SDL_image-COPYING.txt":"SDL_image" \
           "$build/prefix/licenses/SDL_ttf-COPYING.txt":"SDL_ttf" \
           "$build/prefix/licenses/libpng-LICENSE.txt":"libpng" \
           "$build/prefix/licenses/freetype-LICENSE.txt":"FreeType" \
           "$build/prefix/licenses/freetype-FTL.txt":"FreeType: the FreeType licence" \
           "$build/prefix/licenses/zlib-LICENSE.txt":"zlib" \
           /usr/share/doc/emscripten/copyright:"emscripten (Debian's copyright file; its runtime parts are in norvu.wasm and norvu.js)"; do
    file=${f%%:*} title=${f#*:}
    [ -s "$file" ] || die "$file is missing: the licence of $title"
    printf '\n\n==== %s ====\n\n' "$title"
    cat "$file"
  done
} >"$site/notices.txt"
find "$site" -type f -exec chmod 644 {} +
echo "Web build: $site (make run-web serves it)"

[ "$tests" -eq 1 ] || exit 0
log=$build/host.log
echo "Web test tree: $build/host (log: $log)"
if ! { cmake --preset web-browser && cmake --build --preset web-browser -j "$jobs"; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  die "the browser tests' tree did not build (log: $log)"
fi
