#!/bin/sh
# dist.sh -- the source tarball, what make dist runs: norvu-VERSION.tar.gz with every file of
# the last commit under norvu-VERSION/, the same bytes on every run (entries in name order,
# owner 0, every time stamp the commit's, gzip without name or time). It also holds
# .source-date-epoch, the commit's time, which the package build uses where there is no git.
#   tools/dist.sh [OUT_DIR]     (default build-dist; the tarball is left in it)
#   tools/dist.sh --date        prints the source's time stamp (SOURCE_DATE_EPOCH) and exits
#   tools/dist.sh --files       prints the source's files as they are now, one a line: git's
#                               (tracked or new, not ignored), or in an unpacked tarball every
#                               file but build output
# In an unpacked tarball (no git) it packs the files there, dated by .source-date-epoch.
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)

# The source's time: the last commit's, in a git checkout of this tree (not of a folder it
# was unpacked in); else the stamp a tarball carries.
in_git() { [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; }
source_date() {
  if in_git; then
    git -C "$src" log -1 --format=%ct
  elif [ -r "$src/.source-date-epoch" ]; then
    cat "$src/.source-date-epoch"
  else
    echo "dist.sh: neither git history nor .source-date-epoch dates this source" >&2
    return 1
  fi
}
# The files of a tree without git: everything but build output, as the tarball it came from had.
tree_files() {
  (cd "$src" && find . \( -path ./build -o -path './build-*' \) -prune -o -type f -print |
     sed 's|^\./||' | LC_ALL=C sort)
}
case ${1-} in
  --date) source_date; exit ;;
  --files)
    if in_git; then
      git -C "$src" ls-files -co --exclude-standard
    else
      tree_files
    fi
    exit ;;
esac

out=${1:-build-dist}
. tools/facts.sh  # project_version
version=$(project_version) || { echo "dist.sh: CMake gave no version" >&2; exit 1; }
name=norvu-$version
epoch=$(source_date)
mkdir -p "$out"
tarball=$(cd "$out" && pwd)/$name.tar.gz

if in_git; then
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "dist.sh: note: uncommitted changes are not in the tarball (it packs the last commit)" >&2
  fi
  git -c tar.umask=0022 archive --format=tar --prefix="$name/" \
      --add-virtual-file="$name/.source-date-epoch:$epoch
" HEAD | gzip -9n >"$tarball.tmp"
else
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  ln -s "$src" "$tmp/$name"
  tree_files | sed "s|^|$name/|" >"$tmp/list"
  (cd "$tmp" &&
   tar --create --no-recursion --dereference --files-from=list --format=gnu \
       --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode='go-w') |
    gzip -9n >"$tarball.tmp"
fi
mv "$tarball.tmp" "$tarball"
echo "Wrote $tarball"
