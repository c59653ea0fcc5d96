#!/bin/sh
# stage.sh -- installs the built game into a scratch tree, the way a player or a packager gets
# it, and checks that every file landed where the layout says and nothing else did.
#   stage.sh prefix BUILD OUT   cmake --install into OUT/prefix (make install PREFIX=...)
#   stage.sh deb BUILD OUT      cpack the .deb into OUT and unpack it into OUT/root (no root
#                               needed), then check the package's control fields
# The installed tree's launcher is what the install tests then run. layout.txt lists every file
# relative to the prefix; a line starting with "prefix " or "deb " is that tree's alone.
set -eu
mode=$1 build=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$out"
mkdir -p "$out"
case "$mode" in
  prefix)
    tree="$out/prefix"
    "${CMAKE:-cmake}" --install "$build" --prefix "$tree" >"$out/install.log"
    ;;
  deb)
    # Its own package folder, so this never touches what make deb or another run made.
    if ! "${CPACK:-cpack}" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
      cat "$out/cpack.log"
      exit 1
    fi
    set -- "$out"/norvu_*.deb
    [ -f "$1" ] || { echo "no .deb in $out"; cat "$out/cpack.log"; exit 1; }
    deb=$1
    dpkg-deb -x "$deb" "$out/root"
    tree="$out/root/usr"
    ;;
  *) echo "stage.sh: unknown mode $mode" >&2; exit 2 ;;
esac

fail=0
# Every file of the tree, relative to the prefix, against the expected list.
(cd "$tree" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort) >"$out/files"
sed -n -e "/^$mode /{s/^$mode //;p;d;}" -e '/ /d' -e p "$here/layout.txt" | LC_ALL=C sort >"$out/expected"
if ! diff -u "$out/expected" "$out/files"; then
  echo "FAIL: the installed files differ from tests/install/layout.txt (- expected, + installed)"
  fail=1
fi

launcher=$(sed -n "s/^$mode //p" "$here/layout.txt" | grep -E '^(bin|games)/norvu$')
for f in "$launcher" lib/games/norvu/norvu; do
  [ -x "$tree/$f" ] || { echo "FAIL: $f is not executable"; fail=1; }
done
head -1 "$tree/$launcher" | grep -qx '#!/bin/sh' || { echo "FAIL: launcher is not a sh script"; fail=1; }
data=${NORVU_DATA_DIR:?the data folder of the build, NORVU_DATA_DIR}
for f in blocks.png back.png pakenham.ttf; do
  cmp -s "$data/$f" "$tree/share/games/norvu/$f" || {
    echo "FAIL: share/games/norvu/$f differs from $data/$f"; fail=1; }
done
cmp -s "$data/pakenham-LICENSE.txt" "$tree/share/doc/norvu/pakenham-LICENSE.txt" || {
  echo "FAIL: share/doc/norvu/pakenham-LICENSE.txt differs from $data/pakenham-LICENSE.txt"; fail=1; }
for n in 64 128 256; do
  cmp -s "$here/../../assets/icon-$n.png" "$tree/share/icons/hicolor/${n}x$n/apps/norvu.png" || {
    echo "FAIL: the ${n}x$n icon differs from assets/icon-$n.png"; fail=1; }
done
gzip -dc "$tree/share/man/man6/norvu.6.gz" | cmp -s - "$build/dist/norvu.6" || {
  echo "FAIL: share/man/man6/norvu.6.gz is not the configured manual page"; fail=1; }
gzip -dc "$tree/share/doc/norvu/changelog.gz" | cmp -s - "$build/dist/changelog" || {
  echo "FAIL: share/doc/norvu/changelog.gz is not the configured changelog"; fail=1; }

# The desktop entry runs the launcher by name from a system prefix's PATH, else by full path.
exec_line=$(sed -n 's/^Exec=//p' "$tree/share/applications/norvu.desktop")
case $mode in
  deb) want_exec=norvu ;;
  prefix) want_exec=$tree/bin/norvu ;;
esac
[ "$exec_line" = "$want_exec" ] || { echo "FAIL: the desktop entry runs '$exec_line', not '$want_exec'"; fail=1; }
out_desktop=$(desktop-file-validate "$tree/share/applications/norvu.desktop" 2>&1) && [ -z "$out_desktop" ] || {
  echo "FAIL: desktop-file-validate of the installed desktop entry"; echo "$out_desktop"; fail=1; }

# Nothing made up: no placeholder domain or address in any installed file.
if grep -rIlE '[A-Za-z0-9-]\.example([/>" ]|$)|example\.(com|org|net)' "$tree"; then
  echo "FAIL: the files above name an example address"; fail=1
fi

if [ "$mode" = deb ]; then
  field() { dpkg-deb -f "$deb" "$1"; }
  [ "$(field Package)" = norvu ] || { echo "FAIL: Package is '$(field Package)'"; fail=1; }
  [ "$(field Section)" = games ] || { echo "FAIL: Section is '$(field Section)'"; fail=1; }
  # The build's target: this machine's architecture, or a cross build's (NORVU_DEB_ARCH).
  want_arch=${NORVU_DEB_ARCH:-$(dpkg --print-architecture)}
  [ "$(field Architecture)" = "$want_arch" ] || {
    echo "FAIL: Architecture is '$(field Architecture)', not $want_arch"; fail=1; }
  depends=$(field Depends)
  echo "Depends: $depends"
  # Each runtime library by its Debian package; libsdl1.2debian without a version above what
  # libsdl1.2-compat-shim provides (1.2.15-1), so the SDL 2 based library also satisfies it.
  for p in libc6 libsdl-image1.2 libsdl-ttf2.0-0 libsdl1.2debian; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$p\( \|$\)" || {
      echo "FAIL: Depends lacks $p"; fail=1; }
  done
  sdl=$(echo "$depends" | tr ',' '\n' | grep '^ *libsdl1.2debian' | sed 's/^ *//')
  min=$(echo "$sdl" | sed -n 's/^libsdl1\.2debian (>= \(.*\))$/\1/p')
  if [ -n "$min" ] && ! dpkg --compare-versions 1.2.15-1 ge "$min"; then
    echo "FAIL: '$sdl' is not met by libsdl1.2-compat-shim (provides 1.2.15-1)"; fail=1
  fi
  echo "$depends" | grep -q -- '-dev' && { echo "FAIL: Depends names a -dev package"; fail=1; }
  # Without a home page configured the package has none, rather than a made-up one.
  if ! grep -q '^NORVU_HOMEPAGE:STRING=.' "$build/CMakeCache.txt" && [ -n "$(field Homepage)" ]; then
    echo "FAIL: Homepage '$(field Homepage)' though none is configured"; fail=1
  fi
  # Debian's package checker, as make deb runs it. Only what the design itself causes is
  # overridden (share/lintian/overrides/norvu, each with its reason), and only what this
  # lintian raises.
  "$here/../../tools/lint-deb.sh" "$deb" || { echo "FAIL: lintian --pedantic"; fail=1; }
  # The metainfo, the desktop entry it launches and the icons, as a software centre reads them.
  sh "$here/appstream.sh" validate-tree "$out/root" || fail=1
  # Files owned by root, whoever built the package.
  if dpkg-deb -c "$deb" | awk '{print $2}' | grep -v '^root/root$' >/dev/null; then
    echo "FAIL: files not owned by root/root:"; dpkg-deb -c "$deb" | grep -v ' root/root '; fail=1
  fi
fi

[ "$fail" -eq 0 ] && echo "$mode tree in $tree: layout as expected"
exit "$fail"
