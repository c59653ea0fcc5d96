#!/bin/sh
# zip_contents.sh -- the player's zip: exactly the files a player needs, text for Notepad, and
# programs that need no DLL but Windows' own and SDL.dll.
# Usage: zip_contents.sh ZIP
set -eu
zip=$1
src=$(cd "$(dirname "$0")/../../.." && pwd)
win_host=$(cd "$src" && . tools/facts.sh && echo "$win_host")
name=$(basename "$zip" .zip)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

expected="$name/
$name/LICENSE.txt
$name/README.txt
$name/SDL.dll
$name/back.png
$name/blocks.png
$name/licenses/
$name/licenses/SDL-COPYING.txt
$name/licenses/SDL_image-COPYING.txt
$name/licenses/SDL_ttf-COPYING.txt
$name/licenses/font-LICENSE.txt
$name/licenses/freetype-FTL.txt
$name/licenses/freetype-LICENSE.txt
$name/licenses/gcc-runtime-copyright.txt
$name/licenses/libpng-LICENSE.txt
$name/licenses/mingw-w64-copyright.txt
$name/licenses/zlib-copyright.txt
$name/norvu.exe
$name/pakenham.ttf"
got=$(unzip -Z1 "$zip")
[ "$got" = "$expected" ] || bad "the zip holds
$got
instead of
$expected"

unzip -q "$zip" -d "$work"
dir=$work/$name
for f in "$dir"/*.txt "$dir"/licenses/*.txt; do
  [ -s "$f" ] || bad "$f is empty"
  # Every line ends in CR LF.
  if tr -d '\r' <"$f" | cmp -s - "$f" || grep -q "$(printf '[^\r]$')" "$f" || grep -q '^$' "$f"; then
    bad "$(basename "$f") has lines not ended by CR LF"
  fi
done
grep -q "Return" "$dir/README.txt" || bad "README.txt does not name the keys"
# README.txt says what each licence file is.
for f in "$dir"/licenses/*; do
  grep -q "$(basename "$f")" "$dir/README.txt" || bad "README.txt does not name licenses/$(basename "$f")"
done
# SDL.dll's licence asks where its source is: the commit of the pinned tarball.
sdl_commit=$(sed -n 's/.* SDL-1\.2[.0-9]*-git-\([0-9a-f]*\)\.tar\.gz$/\1/p' "$src/tools/win-sources.sha256")
[ -n "$sdl_commit" ] || bad "no SDL tarball in tools/win-sources.sha256"
grep -q "commit $sdl_commit" "$dir/README.txt" || bad "README.txt does not name SDL's commit $sdl_commit"

# Windows' own DLLs, in any letter case.
windows_dlls="kernel32.dll user32.dll gdi32.dll winmm.dll msvcrt.dll advapi32.dll shell32.dll"
imports() { $win_host-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'; }
check_imports() {  # file allowed...
  file=$1
  shift
  for dll in $(imports "$file"); do
    case " $* " in
      *" $dll "*) ;;
      *) bad "$(basename "$file") imports $dll" ;;
    esac
  done
}
[ -n "$(imports "$dir/norvu.exe")" ] || bad "no import table read from norvu.exe"
check_imports "$dir/norvu.exe" $windows_dlls sdl.dll
check_imports "$dir/SDL.dll" $windows_dlls
imports "$dir/norvu.exe" | grep -qx sdl.dll || bad "norvu.exe does not load SDL.dll"
# A program, not a library: no export table.
if $win_host-objdump -p "$dir/norvu.exe" | grep -q '^The Export Tables'; then
  bad "norvu.exe exports $($win_host-objdump -p "$dir/norvu.exe" | grep -c '^	\[ *[0-9]*\] ') functions"
fi
exit $fail
