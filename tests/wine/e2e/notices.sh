#!/bin/sh
# notices.sh -- the zip carries the notice of every component whose code its programs hold:
# each object file that the link maps show in norvu.exe or SDL.dll must find the words of its
# licence in the zip's licence files (and FreeType's credit in README.txt). The words are
# looked up here by content, apart from the build's own choice of files.
# Usage: notices.sh ZIP MAP...
set -eu
zip=$1
shift
src=$(cd "$(dirname "$0")/../../.." && pwd)
win_host=$(cd "$src" && . tools/facts.sh && echo "$win_host")
name=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

unzip -q "$zip" -d "$work/zip"
dir=$work/zip/$name
# All licence texts as one line each, to search phrases that the files break across lines.
flat() { tr -d '\r' <"$1" | tr -s ' \t\n' '   '; }
for f in "$dir"/LICENSE.txt "$dir"/licenses/*; do flat "$f"; echo; done >"$work/texts"
has() { grep -qF "$1" "$work/texts"; }
readme=$(flat "$dir/README.txt")

# Phrases of each licence, as their authors wrote them.
zpl="Redistributions in binary form must reproduce the accompanying copyright notice"
lucent="Permission to use, copy, modify, and distribute this software and its documentation for any purpose and without fee is hereby granted, provided that the above copyright notice appear in all copies"
gcc_rle="GCC RUNTIME LIBRARY EXCEPTION"
lgpl="GNU LESSER GENERAL PUBLIC LICENSE Version 2.1"
zlib="Jean-loup Gailly"
libpng="PNG Reference Library License"
ftl="The FreeType Project LICENSE"
ft_credit="Portions of this software are copyright (c) 2026 The FreeType Project (https://freetype.org). All rights reserved."
sdl_image="SDL_image: An example image loading library for use with SDL"
sdl_ttf="SDL_ttf: A companion library to SDL for working with TrueType"
mit="Permission is hereby granted, free of charge, to any person obtaining a copy"

# The files that put bytes into a program: ld's memory map gives each input section an
# address and a size, then the file, "archive(member)" for a member of an archive.
linked() {  # map
  sed -n '/^Linker script and memory map/,$p' "$1" |
    sed -n 's/^.*0x[0-9a-f]\{1,\}  *0x\([0-9a-f]\{1,\}\)  *\([^ ].*\)$/\1 \2/p' |
    awk '$1 != "0" { $1 = ""; print substr($0, 2) }' | grep -E '\.(o|obj|a|res)(\(.*\))?$' | LC_ALL=C sort -u
}

# The source file a member of a MinGW-w64 archive was compiled from, as its debug data says.
source_of() {  # archive member
  (cd "$work" && rm -f m.o && $win_host-ar p "$1" "$2" >m.o &&
   $win_host-objdump --dwarf=info m.o 2>/dev/null | sed -n 's/.*DW_AT_name *:.*: \(.*mingw-w64-[^ ]*\)$/\1/p' | head -n 1)
}

# Each missing licence once, with the first linked file that needs it.
reported=" "
need() {  # phrase component input
  has "$1" && return 0
  case $reported in *" $2 "*) return 0 ;; esac
  reported="$reported$2 "
  bad "$2 is in the programs ($3 and maybe more), and no licence file of the zip says \"$1\""
}

checked=0
for map in "$@"; do
  [ -s "$map" ] || { bad "no link map at $map"; continue; }
  linked "$map" >"$work/linked"
  [ -s "$work/linked" ] || bad "no input files read from $map"
  while read -r input; do
    file=${input%%(*}
    member=""
    [ "$file" = "$input" ] || { member=${input#*(}; member=${member%)}; }
    checked=$((checked + 1))
    case $file in
      /usr/lib/gcc/*/crtbegin.o | /usr/lib/gcc/*/crtend.o | /usr/lib/gcc/*/libgcc*.a | \
        /usr/lib/gcc/*/libstdc++.a | /usr/lib/gcc/*/libssp*.a)
        need "$gcc_rle" "GCC's runtime" "$input" ;;
      */libz.a) need "$zlib" "zlib" "$input" ;;
      /usr/*/libmingwex.a)
        need "$zpl" "MinGW-w64" "$input"
        case $(source_of "$file" "$member") in
          *mingw-w64-crt/gdtoa/* | *mingw-w64-crt/stdio/mingw_pformat.c)
            need "$lucent" "MinGW-w64's gdtoa" "$input" ;;
        esac ;;
      */"$win_host"/lib/*) need "$zpl" "MinGW-w64" "$input" ;;
      */libSDL.dll.a | */libSDLmain.a | build/.libs/*) need "$lgpl" "SDL" "$input" ;;
      */libSDL_image.a) need "$sdl_image" "SDL_image" "$input" ;;
      */libSDL_ttf.a) need "$sdl_ttf" "SDL_ttf" "$input" ;;
      */libpng16.a) need "$libpng" "libpng" "$input" ;;
      */libfreetype.a)
        need "$ftl" "FreeType" "$input"
        case $readme in
          *"$ft_credit"*) ;;
          *) need "README.txt: $ft_credit" "FreeType's credit" "$input" ;;
        esac ;;
      libnorvu_core.a | CMakeFiles/norvu.dir/*) need "$mit" "Norvu" "$input" ;;
      *) bad "$input: a linked file of no known component" ;;
    esac
  done <"$work/linked"
done
echo "$checked linked files checked"
exit $fail
