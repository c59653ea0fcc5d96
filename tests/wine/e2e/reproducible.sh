#!/bin/sh
# reproducible.sh -- make windows in another folder (a copy of the checkout at a longer path,
# its libraries built afresh there) gives the zip under test byte for byte.
# Usage: reproducible.sh SOURCE-TREE ZIP WORK-FOLDER
set -eu
src=$1 zip=$2 work=$3
rm -rf "$work"
copy=$work/elsewhere/a-longer-path/norvu
mkdir -p "$copy"
# The source's files as they are now (a checkout's tracked or new ones, an unpacked tarball's
# own); not its build folders.
"$src/tools/dist.sh" --files >"$work/files"
(cd "$src" && tar -cf - --no-recursion --files-from="$work/files") | tar -xf - -C "$copy"
# The same tarballs, and the same time for the zip's entries as the source's build took.
export NORVU_WIN_SOURCES="${NORVU_WIN_SOURCES:?the folder of the Windows tarballs (ctest sets it)}"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$("$src/tools/dist.sh" --date)}"
"$copy/tools/windows.sh" >"$work/windows.log" 2>&1 || {
  tail -n 30 "$work/windows.log"
  echo "FAIL: make windows did not work in $copy"
  exit 1
}
other=$copy/build-win/$(basename "$zip")
if ! cmp "$zip" "$other"; then
  echo "FAIL: $zip and $other differ; the entries:"
  unzip -v "$zip" >"$work/a.txt"
  unzip -v "$other" >"$work/b.txt"
  diff "$work/a.txt" "$work/b.txt" || true
  exit 1
fi
rm -rf "$work"
