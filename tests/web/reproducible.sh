#!/bin/sh
# reproducible.sh -- the site rebuilt from the source tarball it holds, unpacked in another
# folder (its libraries built afresh there), is the site under test byte for byte; the
# tarball that build packs again holds the same files.
# Usage: reproducible.sh SITE WORK-FOLDER
set -eu
site=$1 work=$2
rm -rf "$work"
mkdir -p "$work/elsewhere/a-longer-path"
tarball=$(cd "$site" && ls norvu-*.tar.gz)
tar -xzf "$site/$tarball" -C "$work/elsewhere/a-longer-path"
copy=$work/elsewhere/a-longer-path/${tarball%.tar.gz}
"$copy/tools/web.sh" >"$work/web.log" 2>&1 || {
  tail -n 30 "$work/web.log"
  echo "FAIL: make web did not work in $copy"
  exit 1
}
other=$copy/build-web/site
status=0
if [ "$(cd "$site" && ls)" != "$(cd "$other" && ls)" ]; then
  echo "FAIL: the two sites hold different files:"
  diff "$(cd "$site" && ls)" "$(cd "$other" && ls)" || true
  status=1
fi
for f in $(cd "$site" && ls); do
  if [ "$f" = "$tarball" ]; then
    # git archive packs a checkout, tar an unpacked tree: the same files, in other bytes.
    mkdir -p "$work/a" "$work/b"
    tar -xzf "$site/$f" -C "$work/a"
    tar -xzf "$other/$f" -C "$work/b"
    diff -r "$work/a" "$work/b" || { echo "FAIL: the source tarballs hold different files"; status=1; }
  elif ! cmp "$site/$f" "$other/$f"; then
    echo "FAIL: $f differs between $site and $other"
    status=1
  fi
done
[ "$status" -ne 0 ] || rm -rf "$work"
exit "$status"
