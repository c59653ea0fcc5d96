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

# The desktop entry as a system install writes it (the launcher by name); the installed trees'
# entries, with a full path, are checked where stage.sh lays them down.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed 's/@NORVU_EXEC@/norvu/' "$src/dist/norvu.desktop.in" >"$tmp/norvu.desktop"
out=$(desktop-file-validate "$tmp/norvu.desktop" 2>&1) && [ -z "$out" ] || {
  echo "FAIL: desktop-file-validate dist/norvu.desktop.in"; echo "$out"; fail=1; }

# Without --no-net, as a packager runs it: with no home page or screenshot address configured
# there is nothing to fetch; one configured must be reachable. --strict: a warning or an info
# is a failure too, only pedantic hints pass.
out=$(appstreamcli validate --strict --explain "$metainfo" 2>&1) || {
  echo "FAIL: appstreamcli validate $metainfo"; echo "$out"; fail=1; }
# Both licences named: the metadata's own and the project's.
for tag in metadata_license project_license; do
  grep -q "<$tag>MIT</$tag>" "$metainfo" || { echo "FAIL: the metainfo's $tag is not MIT"; fail=1; }
done

# The metainfo and the desktop entry describe the same program.
grep -q '<launchable type="desktop-id">norvu.desktop</launchable>' "$metainfo" || {
  echo "FAIL: the metainfo does not launch norvu.desktop"; fail=1; }
grep -qx 'Icon=norvu' "$tmp/norvu.desktop" || {
  echo "FAIL: the desktop entry does not show the norvu icon"; fail=1; }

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
