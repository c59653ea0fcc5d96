#!/bin/sh
# win-notices.sh -- the licence notices the Windows zip must carry, read off the link maps of
# its programs: every object file that went into a program is put down to the component it
# came from, and each such component's notice is listed. An object of no known component stops
# the build, so a library that starts to be linked in cannot ship without its notice.
# Usage: tools/win-notices.sh PREFIX COMPONENT=MAP...
#   PREFIX is the libraries' prefix (tools/win-libs.sh); each MAP is a link map written by ld,
#   and COMPONENT owns that link's own objects (those named relative to the link's folder).
# Prints "NAME FILE" lines, sorted: the notice FILE goes into the zip's licenses folder as NAME.
set -eu
prefix=$1
shift
die() { echo "win-notices.sh: $*" >&2; exit 1; }

# The input files of a link that put bytes into the program: each line of ld's memory map
# that gives a section's address and a size other than 0 ends with the file, written as
# "archive(member)" for a member of an archive.
inputs() {  # map
  sed -n '/^Linker script and memory map/,$p' "$1" |
    sed -n 's/^.*0x[0-9a-f]\{1,\}  *0x\([0-9a-f]\{1,\}\)  *\([^ ].*\)$/\1 \2/p' |
    while read -r size file; do
      [ "$size" = 0 ] && continue
      file=${file%%(*}
      case $file in *.o | *.obj | *.a | *.res) echo "$file" ;; esac
    done | LC_ALL=C sort -u
}

# The notices of a component: "NAME FILE" lines.
notices() {  # component
  case $1 in
    norvu) ;;  # LICENSE.txt, at the top of the zip
    SDL) echo "SDL-COPYING.txt $prefix/licenses/SDL-COPYING.txt" ;;
    SDL_image) echo "SDL_image-COPYING.txt $prefix/licenses/SDL_image-COPYING.txt" ;;
    SDL_ttf) echo "SDL_ttf-COPYING.txt $prefix/licenses/SDL_ttf-COPYING.txt" ;;
    libpng) echo "libpng-LICENSE.txt $prefix/licenses/libpng-LICENSE.txt" ;;
    FreeType)
      echo "freetype-LICENSE.txt $prefix/licenses/freetype-LICENSE.txt"
      echo "freetype-FTL.txt $prefix/licenses/freetype-FTL.txt" ;;
    # Debian's copyright files, which give each part's licence, notices included.
    zlib) echo "zlib-copyright.txt /usr/share/doc/libz-mingw-w64-dev/copyright" ;;
    mingw-w64) echo "mingw-w64-copyright.txt /usr/share/doc/mingw-w64-x86-64-dev/copyright" ;;
    gcc) echo "gcc-runtime-copyright.txt /usr/share/doc/gcc-mingw-w64-x86-64-posix/copyright" ;;
    *) die "no notice known for component $1" ;;
  esac
}

# The component an input file of a link comes from.
component() {  # own-component file
  case $2 in
    "$prefix"/lib/libSDL.dll.a | "$prefix"/lib/libSDLmain.a | prefix/lib/libSDL.dll.a | \
      prefix/lib/libSDLmain.a) echo SDL ;;
    "$prefix"/lib/libSDL_image.a | prefix/lib/libSDL_image.a) echo SDL_image ;;
    "$prefix"/lib/libSDL_ttf.a | prefix/lib/libSDL_ttf.a) echo SDL_ttf ;;
    "$prefix"/lib/libpng16.a | prefix/lib/libpng16.a) echo libpng ;;
    "$prefix"/lib/libfreetype.a | prefix/lib/libfreetype.a) echo FreeType ;;
    /*)
      # The cross compiler's and the MinGW sysroot's files: the Debian package they are in.
      package=$(dpkg -S "$(readlink -f "$2")" 2>/dev/null | sed -n '1s/[:,].*//p')
      case $package in
        libz-mingw-w64-dev) echo zlib ;;
        mingw-w64-x86-64-dev | mingw-w64-common) echo mingw-w64 ;;
        gcc-mingw-w64-x86-64-* | g++-mingw-w64-x86-64-*) echo gcc ;;
        "") die "$2: in no Debian package and not one of the libraries' archives" ;;
        *) die "$2: from the Debian package $package, whose notice is not known here" ;;
      esac ;;
    *) echo "$1" ;;
  esac
}

list=""
for arg in "$@"; do
  own=${arg%%=*} map=${arg#*=}
  [ -s "$map" ] || die "no link map at $map"
  files=$(inputs "$map")
  [ -n "$files" ] || die "no input files read from $map"
  # In this shell, not a pipeline's: a component without a notice ends the script.
  while read -r file; do
    c=$(component "$own" "$file")
    list="$list$(notices "$c")
"
  done <<END
$files
END
done
list=$(printf '%s' "$list" | sed '/^$/d' | LC_ALL=C sort -u)
while read -r name file; do
  [ -s "$file" ] || die "$file is missing: it is the notice $name of a component in the programs"
done <<END
$list
END
printf '%s\n' "$list"
