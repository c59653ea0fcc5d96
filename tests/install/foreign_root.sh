#!/bin/sh
# foreign_root.sh -- the cross-built .deb installed into a fresh root of its own architecture,
# as on a machine of that kind: the base of tools/arm64-root.sh (the release with what the
# package depends on) unpacked anew, the package installed with dpkg inside it (its programs
# run through qemu-user, which the arm64 phase's namespaces register), then its files checked
# where dpkg says they are. The installed game is then played by install_tests.
#   foreign_root.sh BASE_TAR DEB ROOT
set -u
base=$1 deb=$2 root=$3
[ -s "$base" ] || { echo "FAIL: no base root at $base (tools/deps.sh test makes it, as root)"; exit 1; }
rm -rf "$root"
mkdir -p "$root"
# Its device nodes are left out: a user namespace may not make them, and neither dpkg nor the
# game opens one.
tar --exclude='./dev/*' -xf "$base" -C "$root" || { echo "FAIL: could not unpack $base"; exit 1; }
cp "$deb" "$root/tmp/norvu.deb"
# dpkg checks the package's Depends against what the root holds.
if ! out=$(chroot "$root" dpkg -i /tmp/norvu.deb 2>&1); then
  echo "FAIL: dpkg -i in the $(chroot "$root" dpkg --print-architecture) root:"; echo "$out"; exit 1
fi
fail=0
[ "$(chroot "$root" dpkg-query -W -f='${Status} ${Architecture}' norvu)" = "install ok installed $(dpkg-deb -f "$deb" Architecture)" ] || {
  echo "FAIL: norvu is not installed as $(dpkg-deb -f "$deb" Architecture)"; fail=1; }
for f in /usr/games/norvu /usr/lib/games/norvu/norvu /usr/share/games/norvu/back.png; do
  [ -e "$root$f" ] || { echo "FAIL: $f is not in the root"; fail=1; }
done
[ "$fail" -eq 0 ] && echo "installed into $root"
exit "$fail"
