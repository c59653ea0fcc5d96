#!/bin/sh
# package.sh -- the source tarball and the .deb come out the same, byte for byte, every time:
# make dist twice gives one tarball; unpacked (no git there), it builds, runs (make run's
# launcher) and configures with every test; and make deb from two unpacked copies in folders
# of different names, and from this checkout when it has no uncommitted change, gives one
# .deb. The builds run some seconds apart, so a time stamp that escaped would show.
#   package.sh SOURCE_DIR OUT
set -u
src=$1 out=$2
fail=0
rm -rf "$out"
mkdir -p "$out"
version=$(cd "$src" && . tools/facts.sh && project_version)
name=norvu-$version

"$src/tools/dist.sh" "$out/dist-1" >"$out/dist.log" 2>&1 &&
  "$src/tools/dist.sh" "$out/dist-2" >>"$out/dist.log" 2>&1 || {
  echo "FAIL: tools/dist.sh"; cat "$out/dist.log"; exit 1; }
tarball=$out/dist-1/$name.tar.gz
cmp "$tarball" "$out/dist-2/$name.tar.gz" || { echo "FAIL: two make dist runs differ"; fail=1; }

# Every file git has, under norvu-VERSION/, and the stamp that dates it.
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$src" ]; then
  git -C "$src" ls-files | sed "s|^|$name/|" >"$out/want"
  echo "$name/.source-date-epoch" >>"$out/want"
  tar -tzf "$tarball" | grep -v '/$' | LC_ALL=C sort >"$out/have"
  LC_ALL=C sort -o "$out/want" "$out/want"
  diff -u "$out/want" "$out/have" || { echo "FAIL: the tarball's files are not git's (- git, + tarball)"; fail=1; }
fi

for copy in a b-longer-name; do
  mkdir -p "$out/$copy"
done
unpacked=$out/a/$name

# make deb in the unpacked copies and here, each in its own build folder. The second copy is
# unpacked and built under umask 0002, the group-writable default of a user in a group of their
# own, as reprotest's umask variation does: the same bytes, and lintian (which make deb runs)
# as clean, as under 0022.
debs=""
for tree in "$unpacked" "$out/b-longer-name/$name"; do
  case $tree in "$unpacked") mask=0022 ;; *) mask=0002 ;; esac
  (umask $mask && tar -xzf "$tarball" -C "${tree%/*}" &&
   "$tree/tools/deb.sh" ${NORVU_DEB_ARCH:+--arch "$NORVU_DEB_ARCH"} "$tree/build-deb") >"$tree.deb.log" 2>&1 || {
    echo "FAIL: tools/deb.sh in $tree under umask $mask"; tail -n 30 "$tree.deb.log"; fail=1; }
  debs="$debs $(ls "$tree"/build-deb/norvu_*.deb 2>/dev/null)"
done
if [ -z "$(git -C "$src" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  "$src/tools/deb.sh" ${NORVU_DEB_ARCH:+--arch "$NORVU_DEB_ARCH"} "$out/checkout-deb" >"$out/checkout-deb.log" 2>&1 || {
    echo "FAIL: tools/deb.sh in the checkout"; tail -n 30 "$out/checkout-deb.log"; fail=1; }
  debs="$debs $(ls "$out"/checkout-deb/norvu_*.deb 2>/dev/null)"
else
  echo "note: the checkout has uncommitted changes; its .deb is not compared with the tarball's"
fi
[ ! -e "$unpacked/.git" ] || { echo "FAIL: the tarball holds .git"; fail=1; }
set -- $debs
first=$1
for deb in "$@"; do
  cmp "$first" "$deb" || { echo "FAIL: $deb is not the same bytes as $first"; fail=1; }
done
echo "compared: $*"

# The packaged binary is hardened as Debian's own are, and names no folder it was built in.
root=$out/unpacked-deb
dpkg-deb -x "$first" "$root"
bin=$root/usr/lib/games/norvu/norvu
headers=$(readelf -hdlW "$bin")
symbols=$(readelf -sW --dyn-syms "$bin")
notes=$(readelf -nW "$bin")
# arm64's own: branch target identification and pointer authentication (dpkg-buildflags'
# -mbranch-protection=standard there), which the program's notes declare.
arch_rows=""
[ "${NORVU_DEB_ARCH:-}" != arm64 ] || arch_rows="branch protection (BTI and PAC)|notes|AArch64 feature: BTI, PAC"
while IFS='|' read -r what source pattern; do
  [ -n "$what" ] || continue
  case $source in headers) text=$headers ;; symbols) text=$symbols ;; notes) text=$notes ;; esac
  printf '%s\n' "$text" | grep -qE "$pattern" || { echo "FAIL: the packaged binary lacks $what"; fail=1; }
done <<EOF_HARDENING
position-independent code (PIE)|headers|Flags: .*PIE
immediate binding (-z now)|headers|BIND_NOW
read-only relocations (-z relro)|headers|GNU_RELRO
the stack protector|symbols|__stack_chk_fail
_FORTIFY_SOURCE's checked functions|symbols|__[a-z]*printf_chk
$arch_rows
EOF_HARDENING
if grep -qF -e "$out" -e "$src" "$bin"; then
  echo "FAIL: the packaged binary names a build or source folder"; fail=1
fi

# make dist again from the unpacked tarball, without git: the same files, the same bytes twice.
"$unpacked/tools/dist.sh" "$out/redist-1" >>"$out/dist.log" 2>&1 &&
  "$unpacked/tools/dist.sh" "$out/redist-2" >>"$out/dist.log" 2>&1 || {
  echo "FAIL: tools/dist.sh in the unpacked tarball"; cat "$out/dist.log"; fail=1; }
cmp "$out/redist-1/$name.tar.gz" "$out/redist-2/$name.tar.gz" || {
  echo "FAIL: two make dist runs in the unpacked tarball differ"; fail=1; }
tar -tzf "$tarball" | grep -v '/$' | LC_ALL=C sort >"$out/list-git"
tar -tzf "$out/redist-1/$name.tar.gz" | grep -v '/$' | LC_ALL=C sort >"$out/list-again"
diff -u "$out/list-git" "$out/list-again" || {
  echo "FAIL: the tarball made from the unpacked one holds other files (- first, + again)"; fail=1; }

# make run from the unpacked tarball, with no display: it builds and its launcher answers.
run=$(cd "$unpacked" && env -i HOME="$out" PATH=/usr/bin:/bin make run BUILD=build-deb 2>&1)
case $run in
  *"norvu: needs a graphical display"*) ;;
  *) echo "FAIL: make run in the unpacked tarball:"; echo "$run" | tail -n 20; fail=1 ;;
esac
# make test's first step there: the tree configures with every test.
cmake -S "$unpacked" -B "$unpacked/build-test" -DNORVU_TESTS=ON >"$out/configure-tests.log" 2>&1 || {
  echo "FAIL: the unpacked tarball does not configure with its tests"; tail -n 30 "$out/configure-tests.log"; fail=1; }
grep -q 'GoogleTest not found' "$out/configure-tests.log" && {
  echo "FAIL: configured without the tests"; fail=1; }

[ "$fail" -eq 0 ] && echo "make dist and make deb: the same bytes every time, and the tarball builds alone"
exit "$fail"
