#!/bin/sh
# web-libs.sh -- builds the libraries of the web build with Debian's emscripten from the pinned
# tarballs, as static archives in a prefix of the build's own: zlib, libpng, FreeType, SDL 1.2
# with our browser back-end (sys/web/) in place of its threads, timers' thread and video
# drivers, SDL_image (PNG only) and SDL_ttf. The prefix is reused while the tarballs, this
# recipe, the back-end and the compiler are unchanged.
# Usage: tools/web-libs.sh PREFIX   (tarballs from win_sources, tools/facts.sh: the Windows
#   build's folder, pinned by tools/win-sources.sha256 and tools/web-sources.sha256)
# SDL is installed as libSDL12.a: emcc takes -lSDL for its own JavaScript SDL.
set -eu
prefix=${1:?usage: tools/web-libs.sh PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
sources=${NORVU_WIN_SOURCES:-}
[ -z "$sources" ] || [ ! -d "$sources" ] || sources=$(cd "$sources" && pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/facts.sh  # jobs, win_sources
: "${sources:=$root/$win_sources}"
die() { echo "web-libs.sh: $*" >&2; exit 1; }

# Debian's emcc runs its JavaScript tools with the node on PATH, which finds Debian's node
# modules only through NODE_PATH when it is not Debian's own node.
export NODE_PATH=/usr/share/nodejs
command -v emcc >/dev/null || die "no emcc (Debian package emscripten)"

[ -d "$sources" ] || die "no folder of tarballs at $sources (set NORVU_WIN_SOURCES=DIR)"
pins=$(cat tools/win-sources.sha256 tools/web-sources.sha256)
if ! check=$(cd "$sources" && printf '%s\n' "$pins" | LC_ALL=C sha256sum --check --quiet --strict 2>&1); then
  printf '%s\n' "$check" | sed 's/^/  /' >&2
  die "the tarballs in $sources do not match tools/win-sources.sha256 and tools/web-sources.sha256"
fi

cc_version=$(emcc --version | head -n 1)
key=$({ printf '%s\n' "$pins"; cat tools/web-libs.sh sys/web/*.c sys/web/*.h; echo "$cc_version"; } |
      sha256sum | cut -d' ' -f1)
stamp=$prefix/.norvu-libs
if [ "$(cat "$stamp" 2>/dev/null)" = "$key" ]; then
  echo "Web libraries: up to date in $prefix"
  exit 0
fi

echo "Building the web libraries into $prefix (about a minute)"
work=$prefix.work
rm -rf "$prefix" "$work"
mkdir -p "$prefix/lib" "$prefix/include/SDL" "$prefix/licenses" "$work/obj"
log=$work/build.log
trap 'echo "web-libs.sh: a library build failed; the end of $log:" >&2; tail -n 25 "$log" >&2' EXIT

printf '%s\n' "$pins" | while read -r sum name; do
  tar -xzf "$sources/$name" -C "$work"
done
src() { echo "$work/$(printf '%s\n' "$pins" | grep " $1-[0-9]" | cut -d' ' -f3 | sed 's/\.tar\.gz$//')"; }

# The build's folders stay out of the objects: two checkouts give the same bytes.
cflags="-O2 -ffile-prefix-map=$work=. -ffile-prefix-map=$root=."

# Compiles the C files given into the archive NAME, with the flags before "--"; in parallel.
archive() {  # name flags... -- files...
  name=$1
  shift
  flags=""
  while [ "$1" != "--" ]; do flags="$flags $1"; shift; done
  shift
  echo "  $name"
  out=$work/obj/$name
  mkdir -p "$out"
  for f in "$@"; do echo "$f"; done |
    xargs -P "$jobs" -I{} sh -c 'o="$1/$(echo "$2" | tr / _).o"; emcc $3 -c "$2" -o "$o"' \
      sh "$out" {} "$cflags$flags" >>"$log" 2>&1
  rm -f "$prefix/lib/lib$name.a"
  (cd "$out" && ls | LC_ALL=C sort | xargs emar rcsD "$prefix/lib/lib$name.a") >>"$log" 2>&1
  [ -s "$prefix/lib/lib$name.a" ]
}

dir=$(src zlib)
(cd "$dir" && archive z -DHAVE_UNISTD_H -DHAVE_STDARG_H -- adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c \
  gzwrite.c infback.c inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c)
cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"

dir=$(src libpng)
cp "$dir/scripts/pnglibconf.h.prebuilt" "$dir/pnglibconf.h"
(cd "$dir" && archive png16 -I"$prefix/include" -- png.c pngerror.c pngget.c pngmem.c \
  pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c \
  pngwtran.c pngwutil.c)
cp "$dir/png.h" "$dir/pngconf.h" "$dir/pnglibconf.h" "$prefix/include/"

# FreeType by its own CMake build, TrueType outlines from plain files. Its gzip module is
# linked against the zlib above: without a zlib it compiles in its own old copy, whose crc32
# and adler32 would take the place of zlib's for libpng and zlib itself.
dir=$(src freetype)
echo "  freetype"
emcmake cmake -S "$dir" -B "$dir/_build" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF \
  -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON >>"$log" 2>&1
cmake --build "$dir/_build" -j "$jobs" >>"$log" 2>&1
cmake --install "$dir/_build" >>"$log" 2>&1

# SDL's portable core, built with our configuration (sys/web/SDL_config.h): its video driver,
# key events, timers and event wait are the browser back-end's. SDL's own wait, which looks for
# an event every 10 ms, is renamed out of the way of ours.
dir=$(src SDL)
s=$dir/src
sdl_flags="-I$root/sys/web -I$dir/include -I$s -DDUMMY_bootstrap=WEB_bootstrap -DSDL_WaitEvent=SDL_polling_WaitEvent"
(cd "$s" && archive SDL12 $sdl_flags -- SDL.c SDL_error.c SDL_fatal.c cpuinfo/SDL_cpuinfo.c \
  events/SDL_active.c events/SDL_events.c events/SDL_expose.c events/SDL_keyboard.c \
  events/SDL_mouse.c events/SDL_quit.c events/SDL_resize.c file/SDL_rwops.c \
  stdlib/SDL_getenv.c stdlib/SDL_iconv.c stdlib/SDL_malloc.c stdlib/SDL_qsort.c \
  stdlib/SDL_stdlib.c stdlib/SDL_string.c thread/SDL_thread.c thread/generic/SDL_systhread.c \
  thread/generic/SDL_syssem.c thread/generic/SDL_syscond.c loadso/dummy/SDL_sysloadso.c \
  audio/SDL_audio.c audio/SDL_audiocvt.c audio/SDL_mixer.c audio/SDL_wave.c \
  cdrom/SDL_cdrom.c joystick/SDL_joystick.c joystick/dummy/SDL_sysjoystick.c \
  video/SDL_RLEaccel.c video/SDL_blit.c video/SDL_blit_0.c video/SDL_blit_1.c \
  video/SDL_blit_A.c video/SDL_blit_N.c video/SDL_bmp.c video/SDL_cursor.c video/SDL_gamma.c \
  video/SDL_pixels.c video/SDL_stretch.c video/SDL_surface.c video/SDL_video.c \
  video/SDL_yuv.c video/SDL_yuv_sw.c \
  "$root/sys/web/web_video.c" "$root/sys/web/web_keys.c" "$root/sys/web/web_timer.c")
cp "$dir"/include/*.h "$prefix/include/SDL/"
rm -f "$prefix"/include/SDL/SDL_config_*.h
cp "$root/sys/web/SDL_config.h" "$prefix/include/SDL/SDL_config.h"

dir=$(src SDL_image)
# PNG only: the other formats' files build to the stubs IMG.c names.
(cd "$dir" && archive SDL_image -I"$prefix/include/SDL" -I"$prefix/include" -DLOAD_PNG -- \
  IMG.c IMG_bmp.c IMG_gif.c IMG_jpg.c IMG_lbm.c IMG_pcx.c IMG_png.c IMG_pnm.c IMG_tga.c \
  IMG_tif.c IMG_webp.c IMG_xcf.c IMG_xpm.c IMG_xv.c)
cp "$dir/SDL_image.h" "$prefix/include/SDL/"

dir=$(src SDL_ttf)
(cd "$dir" && archive SDL_ttf -I"$prefix/include/SDL" -I"$prefix/include/freetype2" -- SDL_ttf.c)
cp "$dir/SDL_ttf.h" "$prefix/include/SDL/"

for f in "$(src SDL)/COPYING:SDL-COPYING.txt" "$(src SDL_image)/COPYING:SDL_image-COPYING.txt" \
         "$(src SDL_ttf)/COPYING:SDL_ttf-COPYING.txt" "$(src libpng)/LICENSE:libpng-LICENSE.txt" \
         "$(src freetype)/LICENSE.TXT:freetype-LICENSE.txt" \
         "$(src freetype)/docs/FTL.TXT:freetype-FTL.txt" "$(src zlib)/LICENSE:zlib-LICENSE.txt"; do
  cp "${f%%:*}" "$prefix/licenses/${f##*:}"
done
trap - EXIT
rm -rf "$work"
echo "$key" >"$stamp"
