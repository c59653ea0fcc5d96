#!/bin/sh
# appstream.sh -- appstreamcli over the metainfo, strictly (an info fails too, only pedantic
# hints pass) and without the network, which these machines do not have: the one verdict that
# lint.sh and stage.sh give on it. Prints the validator's report on a failure.
#   appstream.sh validate METAINFO     the file alone
#   appstream.sh validate-tree ROOT    an installed tree, with its desktop entry and icons
# Two notes are not failures, each only where the validator gives it:
# - "unknown-tag developer": AppStream before 1.0 (Debian 12's 0.16) does not know the developer
#   element that 1.0 asks for in place of the older developer_name, which 1.0 calls deprecated;
# - "url-homepage-missing" where the metainfo has no home page: none is made up when the
#   packager gives none (NORVU_HOMEPAGE), and the package notes it for lintian.
set -u
mode=$1 path=$2
case $mode in
  validate) metainfo=$path ;;
  validate-tree) set -- "$path"/usr/share/metainfo/*.metainfo.xml; metainfo=$1 ;;
  *) echo "appstream.sh: validate or validate-tree, not $mode" >&2; exit 2 ;;
esac
report=$(appstreamcli "$mode" --no-net --strict --explain "$path" 2>&1) && exit 0
allowed='^ *I: [^ ]*: unknown-tag developer$'
grep -q '<url type="homepage">' "$metainfo" || allowed="$allowed|^ *W: [^ ]*: url-homepage-missing$"
issues=$(printf '%s\n' "$report" | grep -E '^ *[EWI]: ')
left=$(printf '%s\n' "$issues" | grep -vE "$allowed")
if [ -z "$issues" ] || [ -n "$left" ]; then
  echo "FAIL: appstreamcli $mode --no-net --strict $path"
  printf '%s\n' "$report"
  exit 1
fi
