#!/bin/sh
# lint.sh -- the desktop entry, the AppStream metainfo and the manual page, each through the
# checker the desktop and Debian's tools use: any complaint fails.
#   lint.sh SOURCE_DIR CONFIGURED_DIST_DIR (the build tree's dist/: metainfo, manual page,
#   changelog)
set -u
src=$1 dist=$2
fail=0
set -- "$dist"/*.metainfo.xml
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: not one metainfo file in $2: $*"; exit 1; }
metainfo=$1

# The desktop entry as a system install writes it (the launcher by name); the installed trees'
# entries, with a full path, are checked where stage.sh lays them down.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed 's/@NORVU_EXEC@/norvu/' "$src/dist/norvu.desktop.in" >"$tmp/norvu.desktop"
out=$(desktop-file-validate "$tmp/norvu.desktop" 2>&1) && [ -z "$out" ] || {
  echo "FAIL: desktop-file-validate dist/norvu.desktop.in"; echo "$out"; fail=1; }

sh "$(dirname "$0")/appstream.sh" validate "$metainfo" || fail=1
# Both licences named: the metadata's own and the project's.
for tag in metadata_license project_license; do
  grep -q "<$tag>MIT</$tag>" "$metainfo" || { echo "FAIL: the metainfo's $tag is not MIT"; fail=1; }
done

# The metainfo and the desktop entry describe the same program.
grep -q '<launchable type="desktop-id">norvu.desktop</launchable>' "$metainfo" || {
  echo "FAIL: the metainfo does not launch norvu.desktop"; fail=1; }
grep -qx 'Icon=norvu' "$tmp/norvu.desktop" || {
  echo "FAIL: the desktop entry does not show the norvu icon"; fail=1; }

man=$dist/norvu.6
out=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)
[ -z "$out" ] || { echo "FAIL: man --warnings $man"; echo "$out"; fail=1; }
out=$(groff -man -ww -z "$man" 2>&1)
[ -z "$out" ] || { echo "FAIL: groff -man -ww $man"; echo "$out"; fail=1; }
# What a player looks for in it.
page=$(MANWIDTH=80 man -l "$man" 2>/dev/null)
for heading in NAME SYNOPSIS DESCRIPTION KEYS ENVIRONMENT FILES "EXIT STATUS"; do
  echo "$page" | grep -qx "$heading" || { echo "FAIL: the manual page has no $heading"; fail=1; }
done
# Configured like the changelog and the metainfo: the same version and release date in all.
version=$(cd "$src" && . tools/facts.sh && project_version)
date=$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' "$metainfo")
head -1 "$man" | grep -qxF ".TH NORVU 6 $date \"Norvu $version\" \"Games\"" || {
  echo "FAIL: the manual page's title line is not version $version of $date: $(head -1 "$man")"; fail=1; }
grep -qF "<release version=\"$version\"" "$metainfo" || {
  echo "FAIL: the metainfo's release is not version $version"; fail=1; }
head -1 "$dist/changelog" | grep -qF "norvu ($version) " || {
  echo "FAIL: the changelog's entry is not version $version: $(head -1 "$dist/changelog")"; fail=1; }
[ "$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$dist/changelog")" +%F)" = "$date" ] || {
  echo "FAIL: the changelog's date is not the release date $date"; fail=1; }

[ "$fail" -eq 0 ] && echo "desktop entry, metainfo and manual page pass their checkers"
exit "$fail"
