#!/bin/sh
# win-libs.sh -- builds the libraries of the Windows build (SDL 1.2 as SDL.dll; libpng,
# FreeType, SDL_image and SDL_ttf as static archives) for the MinGW-w64 target from the pinned
# tarballs, into a prefix of the build's own. The prefix is reused while the tarballs, this
# recipe, the toolchain file and the cross compiler are unchanged.
# Usage: tools/win-libs.sh PREFIX [gtest]
#   tarballs from win_sources (tools/facts.sh: $NORVU_WIN_SOURCES, else its default), pinned by
#   tools/win-sources.sha256; "gtest" also builds GoogleTest from Debian's /usr/src/googletest
#   into the prefix, for the unit tests built as Windows programs.
set -eu
prefix=${1:?usage: tools/win-libs.sh PREFIX [gtest]}
want_gtest=${2:-}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
sources=${NORVU_WIN_SOURCES:-}
[ -z "$sources" ] || [ ! -d "$sources" ] || sources=$(cd "$sources" && pwd)
cd "$(dirname "$0")/.."
root=$(pwd)
. tools/facts.sh  # jobs, win_host, win_sources
: "${sources:=$root/$win_sources}"
pins=$root/tools/win-sources.sha256
toolchain=$root/cmake/mingw-w64-x86_64.cmake
host=$win_host

die() { echo "win-libs.sh: $*" >&2; exit 1; }

# Every tarball against the repository's own list, every time: a cached prefix is only as good
# as the files it was built from.
[ -d "$sources" ] || die "no folder of tarballs at $sources (set NORVU_WIN_SOURCES=DIR)"
# sha256sum names each tarball that is missing or differs; those lines are the reason.
if ! check=$(cd "$sources" && LC_ALL=C sha256sum --check --quiet --strict "$pins" 2>&1); then
  printf '%s\n' "$check" | sed 's/^/  /' >&2
  die "the tarballs in $sources do not match tools/win-sources.sha256"
fi

cc_version=$($host-gcc-posix --version | head -n 1)
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || echo none)
key=$({ cat "$pins" "$root/tools/win-libs.sh" "$toolchain"; echo "$cc_version"; echo "zlib $zlib_version"; } |
      sha256sum | cut -d' ' -f1)
stamp=$prefix/.norvu-libs

if [ "$(cat "$stamp" 2>/dev/null)" != "$key" ]; then
  echo "Building the Windows libraries into $prefix (about a minute)"
  work=$prefix.work
  rm -rf "$prefix" "$work"
  mkdir -p "$prefix" "$work"
  log=$work/build.log
  # A failing step ends the script (set -e); say which log holds the reason.
  trap 'echo "win-libs.sh: a library build failed; the end of $log:" >&2; tail -n 25 "$log" >&2' EXIT

  # The source tree's path stays out of the objects: two checkouts give the same bytes.
  export CFLAGS="-O2 -ffile-prefix-map=$work=."
  export LDFLAGS="-static-libgcc -Wl,--no-insert-timestamp"
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig"
  unset PKG_CONFIG_PATH || true
  # ld writes SOURCE_DATE_EPOCH, when set, as the DLL's link time: one fixed value, as the
  # prefix does not depend on when the game's sources were committed.
  export SOURCE_DATE_EPOCH=0

  while read -r sum name; do
    [ -n "$name" ] && tar -xzf "$sources/$name" -C "$work"
  done <"$pins"
  src() { echo "$work/$(basename "$(grep " $1-[0-9]" "$pins" | cut -d' ' -f3)" .tar.gz)"; }

  # Each step in the script's own shell, never in a subshell tested by "if": a failure stops.
  autotools() {  # name make-variables... -- configure-options...
    dir=$(src "$1")
    shift
    makevars=""
    while [ "$1" != "--" ]; do makevars="$makevars $1"; shift; done
    shift
    echo "  $(basename "$dir")"
    mkdir -p "$dir/_build"
    cd "$dir/_build"
    ../configure --host=$host --prefix="$prefix" "$@" >>"$log" 2>&1
    make -j $jobs $makevars >>"$log" 2>&1
    make $makevars install >>"$log" 2>&1
    cd "$root"
  }

  autotools libpng -- --disable-shared --enable-static --disable-tests --disable-tools

  dir=$(src freetype)
  echo "  $(basename "$dir")"
  # Only TrueType outlines from plain files are needed: no optional dependency at all.
  cmake -S "$dir" -B "$dir/_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DNORVU_WIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >>"$log" 2>&1
  cmake --build "$dir/_build" -j $jobs >>"$log" 2>&1
  cmake --install "$dir/_build" >>"$log" 2>&1

  # Video through GDI and the timers; the game writes no files, so no stdout.txt/stderr.txt.
  # Its link map tells which runtime parts the DLL holds, whose notices travel with it.
  mkdir -p "$prefix/maps"
  autotools SDL -- --enable-shared --disable-static --disable-audio --disable-joystick \
    --disable-cdrom --disable-video-opengl --disable-directx --disable-stdio-redirect \
    --disable-nasm --disable-rpath LDFLAGS="$LDFLAGS -Wl,-Map,$prefix/maps/SDL.map"
  # SDL's headers mark every function of SDL_image and SDL_ttf for export from the module
  # that defines it: built into the program, they would make norvu.exe export them. An empty
  # DECLSPEC keeps them plain functions of the archives.
  static_cflags="$CFLAGS -DDECLSPEC="
  # PNG only, with libpng linked in rather than loaded at run time; no demo programs.
  autotools SDL_image noinst_PROGRAMS= -- --disable-shared --enable-static --disable-sdltest \
    --disable-bmp --disable-gif --disable-jpg --disable-lbm --disable-pcx --enable-png \
    --disable-png-shared --disable-pnm --disable-tga --disable-tif --disable-xcf --disable-xpm \
    --disable-xv --disable-webp --disable-imageio CFLAGS="$static_cflags"
  autotools SDL_ttf noinst_PROGRAMS= -- --disable-shared --enable-static --disable-sdltest \
    --disable-freetypetest --without-x CFLAGS="$static_cflags"

  # The DLL that ships beside the program, without symbols or build paths.
  $host-strip --strip-unneeded "$prefix/bin/SDL.dll"
  mkdir -p "$prefix/licenses"
  for f in "$(src SDL)/COPYING:SDL-COPYING.txt" "$(src SDL_image)/COPYING:SDL_image-COPYING.txt" \
           "$(src SDL_ttf)/COPYING:SDL_ttf-COPYING.txt" "$(src libpng)/LICENSE:libpng-LICENSE.txt" \
           "$(src freetype)/LICENSE.TXT:freetype-LICENSE.txt" \
           "$(src freetype)/docs/FTL.TXT:freetype-FTL.txt"; do
    cp "${f%%:*}" "$prefix/licenses/${f##*:}"
  done
  trap - EXIT
  rm -rf "$work"
  echo "$key" >"$stamp"
else
  echo "Windows libraries: up to date in $prefix"
fi

if [ "$want_gtest" = gtest ]; then
  gtest_key=$({ echo "$key"; dpkg-query -W -f='${Version}' googletest; } | sha256sum | cut -d' ' -f1)
  if [ "$(cat "$prefix/.norvu-gtest" 2>/dev/null)" != "$gtest_key" ]; then
    echo "Building GoogleTest for Windows from /usr/src/googletest"
    [ -f /usr/src/googletest/CMakeLists.txt ] || die "no /usr/src/googletest (Debian package googletest)"
    work=$prefix.gtest
    rm -rf "$work"
    cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DNORVU_WIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >"$prefix.gtest.log" 2>&1
    cmake --build "$work" -j $jobs >>"$prefix.gtest.log" 2>&1
    cmake --install "$work" >>"$prefix.gtest.log" 2>&1
    rm -rf "$work" "$prefix.gtest.log"
    echo "$gtest_key" >"$prefix/.norvu-gtest"
  fi
fi
