#!/bin/sh
# homepage.sh -- make deb with the home page a packager gives (NORVU_HOMEPAGE): the package,
# its metainfo and its copyright name it, and the package needs none of the notes for lintian
# that a build without one carries (dist/norvu.lintian-overrides.no-homepage). make deb checks
# the package with lintian itself; the unpacked tree goes through the AppStream validator here.
# The build without a home page is the one every other install test makes.
#   homepage.sh SOURCE_DIR OUT
set -u
src=$1 out=$2
fail=0
rm -rf "$out"
mkdir -p "$out"
# A reserved name that no real site can have: the test's own input, never shipped.
homepage=https://norvu.invalid/
NORVU_HOMEPAGE=$homepage "$src/tools/deb.sh" ${NORVU_DEB_ARCH:+--arch "$NORVU_DEB_ARCH"} "$out/build" >"$out/deb.log" 2>&1 || {
  echo "FAIL: make deb NORVU_HOMEPAGE=$homepage"; tail -n 30 "$out/deb.log"; exit 1; }
set -- "$out"/build/norvu_*.deb
deb=$1
dpkg-deb -x "$deb" "$out/root"
root=$out/root/usr/share

[ "$(dpkg-deb -f "$deb" Homepage)" = "$homepage" ] || {
  echo "FAIL: the package's Homepage is '$(dpkg-deb -f "$deb" Homepage)'"; fail=1; }
grep -qF "<url type=\"homepage\">$homepage</url>" "$root"/metainfo/*.metainfo.xml || {
  echo "FAIL: the metainfo does not name the home page"; fail=1; }
grep -qxF "Source: $homepage" "$root/doc/norvu/copyright" || {
  echo "FAIL: the copyright file does not name the home page as the source"; fail=1; }
grep -v '^#' "$src/dist/norvu.lintian-overrides.no-homepage" | while IFS= read -r note; do
  if grep -qxF "$note" "$root/lintian/overrides/norvu"; then
    echo "FAIL: a package with a home page carries the note for none: $note"; exit 1
  fi
done || fail=1
sh "$src/tests/install/appstream.sh" validate-tree "$out/root" || fail=1

[ "$fail" -eq 0 ] && echo "make deb with a home page: named in the package, no notes for a missing one"
exit "$fail"
