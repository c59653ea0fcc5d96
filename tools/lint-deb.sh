#!/bin/sh
# lint-deb.sh -- Debian's package checker over a .deb, as make deb and the package tests run it:
# pedantic, and any error or warning fails, as does a note in share/lintian/overrides that this
# lintian does not use (unused-override, mismatched-override) or does not know (alien-tag).
# Prints what lintian says (its complaint about running as root left out).
#   tools/lint-deb.sh DEB
set -u
deb=$1
out=$(lintian --pedantic "$deb" 2>&1)
status=$?
out=$(printf '%s\n' "$out" | grep -v '^running with root privileges is not recommended!$')
[ -z "$out" ] || printf '%s\n' "$out"
if [ "$status" -gt 1 ] || printf '%s\n' "$out" |
     grep -qE '^[EW]: |(unused|mismatched)-override|alien-tag|unused override'; then
  echo "lintian --pedantic found errors or warnings in $deb" >&2
  exit 1
fi
