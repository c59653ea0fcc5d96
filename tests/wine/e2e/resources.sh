#!/bin/sh
# resources.sh -- what Explorer shows of the zip's norvu.exe, read back from the file with
# icoutils: the icon in 16, 32, 48 and 256 pixels, the largest the desktop icon's own drawing,
# and a version record naming the product, the file, the version, the licence and the
# copyright line of LICENSE.
# Usage: resources.sh ZIP SOURCE-TREE
set -eu
zip=$1 src=$2
name=$(basename "$zip" .zip)
version=$(cd "$src" && . tools/facts.sh && project_version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

unzip -q "$zip" "$name/norvu.exe" -d "$work"
exe=$work/$name/norvu.exe

# The icon: one group, four sizes.
wrestool -x --type=14 "$exe" >"$work/norvu.ico" 2>"$work/err" || bad "no icon group in norvu.exe: $(cat "$work/err")"
sizes=$(icotool -l "$work/norvu.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16x16 32x32 48x48 256x256 " ] || bad "the icon's sizes are [$sizes], not 16, 32, 48 and 256"
# The 256-pixel one, pixel for pixel the desktop icon of the same size (both made by assets/paint.cpp).
mkdir -p "$work/icons"
icotool -x -w 256 -o "$work/icons" "$work/norvu.ico" 2>/dev/null || true
big=$(ls "$work/icons"/*.png 2>/dev/null | head -n 1)
if [ -z "$big" ]; then
  bad "no 256-pixel image in the icon"
elif [ "$(convert "$big" -depth 8 rgba:- | sha256sum)" != "$(convert "$src/assets/icon-256.png" -depth 8 rgba:- | sha256sum)" ]; then
  bad "the 256-pixel icon differs from assets/icon-256.png"
fi

# The version record: its strings are UTF-16, each key followed by its value.
wrestool -x --raw --type=16 "$exe" >"$work/version" 2>/dev/null || bad "no version record in norvu.exe"
strings -n 3 -e l "$work/version" >"$work/strings"
value() { sed -n "/^$1\$/{n;p;q}" "$work/strings"; }
copyright=$(grep -m 1 '^Copyright ' "$src/LICENSE")
for pair in "ProductName=Norvu" "OriginalFilename=norvu.exe" "InternalName=norvu" \
            "FileVersion=$version" "ProductVersion=$version" \
            "LegalCopyright=$copyright; MIT licence"; do
  key=${pair%%=*} want=${pair#*=}
  got=$(value "$key")
  [ "$got" = "$want" ] || bad "version record: $key is \"$got\", not \"$want\""
done
[ -n "$(value FileDescription)" ] || bad "version record: no FileDescription"
# The numeric version Explorer sorts by: the fixed record after its signature FEEF04BD, file
# version in its third and fourth words (major.minor, patch.tweak).
words=$(od -An -v -tx1 "$work/version" | tr -s ' \n' '  ' |
        sed -n 's/.* bd 04 ef fe \(\([0-9a-f][0-9a-f] \)\{12\}\).*/\1/p')
set -- $words
if [ $# -lt 12 ]; then
  bad "version record: no fixed version information"
else
  # Each 32-bit word little-endian: high half then low half, each two bytes little-endian.
  major=$((0x$8$7)) minor=$((0x$6$5)) patch=$((0x${12}${11})) tweak=$((0x${10}$9))
  want=$(echo "$version" | awk -F. '{ printf "%d.%d.%d.%d", $1, $2, $3, $4 }')
  [ "$major.$minor.$patch.$tweak" = "$want" ] || bad "version record: file version $major.$minor.$patch.$tweak, not $want"
fi
exit $fail
