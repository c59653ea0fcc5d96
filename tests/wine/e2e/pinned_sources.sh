#!/bin/sh
# pinned_sources.sh -- tools/win-libs.sh refuses a folder of tarballs where one tarball differs
# from its pinned SHA-256 or is missing: a message naming it, a failure, nothing built.
# Usage: pinned_sources.sh SOURCE-TREE TARBALL-FOLDER
set -eu
src=$1 tarballs=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# Each tarball in turn, changed and missing.
for name in $(cut -d' ' -f3 "$src/tools/win-sources.sha256"); do
  for how in changed missing; do
    rm -rf "$work/src" "$work/prefix"
    mkdir -p "$work/src"
    for f in "$tarballs"/*.tar.gz; do ln -s "$f" "$work/src/"; done
    rm "$work/src/$name"
    # One byte more at the end: the archive still unpacks, and only the checksum tells.
    [ "$how" = changed ] && { cat "$tarballs/$name"; printf 'x'; } >"$work/src/$name"
    if NORVU_WIN_SOURCES="$work/src" "$src/tools/win-libs.sh" "$work/prefix" >"$work/out" 2>&1; then
      echo "FAIL: $name $how: the build went on"
      fail=1
    elif ! grep -q "$name" "$work/out"; then
      echo "FAIL: $name $how: the message does not name it:"
      cat "$work/out"
      fail=1
    elif [ -e "$work/prefix/.norvu-libs" ] || [ -e "$work/prefix.work" ]; then
      echo "FAIL: $name $how: something was built"
      fail=1
    fi
  done
done
exit $fail
