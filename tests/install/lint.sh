#!/bin/sh
# lint.sh -- the desktop entry, the AppStream metainfo and the manual page, each through the
# checker the desktop and Debian's tools use: any complaint fails.
#   lint.sh SOURCE_DIR CONFIGURED_DIST_DIR (the build tree's dist/, with the metainfo)
set -u
src=$1
fail=0
set -- "$2"/*.metainfo.xml
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: not one metainfo file in $2: $*"; exit 1; }
metainfo=$1

out=$(desktop-file-validate "$src/dist/norvu.desktop" 2>&1) && [ -z "$out" ] || {
  echo "FAIL: desktop-file-validate dist/norvu.desktop"; echo "$out"; fail=1; }

# --no-net: the home page and the screenshot are not fetched (no network while testing);
# --strict: a warning or an info is a failure too, only pedantic hints pass.
out=$(appstreamcli validate --no-net --strict --explain "$metainfo" 2>&1) || {
  echo "FAIL: appstreamcli validate $metainfo"; echo "$out"; fail=1; }

# The metainfo and the desktop entry describe the same program.
grep -q '<launchable type="desktop-id">norvu.desktop</launchable>' "$metainfo" || {
  echo "FAIL: the metainfo does not launch norvu.desktop"; fail=1; }
grep -qx 'Exec=norvu' "$src/dist/norvu.desktop" && grep -qx 'Icon=norvu' "$src/dist/norvu.desktop" || {
  echo "FAIL: the desktop entry does not run norvu with the norvu icon"; fail=1; }

out=$(MANWIDTH=80 man --warnings -l "$src/dist/norvu.6" 2>&1 >/dev/null)
[ -z "$out" ] || { echo "FAIL: man --warnings dist/norvu.6"; echo "$out"; fail=1; }
out=$(groff -man -ww -z "$src/dist/norvu.6" 2>&1)
[ -z "$out" ] || { echo "FAIL: groff -man -ww dist/norvu.6"; echo "$out"; fail=1; }
# What a player looks for in it.
page=$(MANWIDTH=80 man -l "$src/dist/norvu.6" 2>/dev/null)
for heading in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS"; do
  echo "$page" | grep -qx "$heading" || { echo "FAIL: the manual page has no $heading"; fail=1; }
done

[ "$fail" -eq 0 ] && echo "desktop entry, metainfo and manual page pass their checkers"
exit "$fail"
