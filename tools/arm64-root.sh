#!/bin/sh
# arm64-root.sh -- the base of the arm64 root into which the arm64 phase's package test
# installs the arm64 .deb (tests/install/foreign_root.sh): this machine's Debian release for
# arm64, with what the package depends on and nothing of the game, made with mmdebstrap under
# qemu-user (tools/emulated.sh --network, which registers qemu's binfmt line in namespaces of
# its own) from the Debian archive this machine's apt uses. Kept as a tar file and made again
# when a week old. tools/deps.sh test runs it, while the network is there; the test itself
# needs none.
#   tools/arm64-root.sh FILE   (default build-arm64-root/base.tar; as root)
set -eu
cd "$(dirname "$0")/.."
base=${1:-build-arm64-root/base.tar}
# What the package depends on (tests/install/stage.sh checks the same list in its Depends).
depends="libc6,libsdl1.2debian,libsdl-image1.2,libsdl-ttf2.0-0,libx11-6"

# Kept while less than a week old; an older one is used until a new one is made.
[ ! -s "$base" ] || [ -n "$(find "$base" -mtime +7 2>/dev/null)" ] || exit 0
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Target-Of: deb' \
           'Identifier: Packages' | head -n 1)
[ -n "$suite" ] && [ -n "$mirror" ] || {
  echo "arm64-root.sh: no release name in /etc/os-release or no Debian archive among apt's sources" >&2
  exit 1
}
mkdir -p "$(dirname "$base")" build-logs
log=build-logs/arm64-root.log
echo "arm64 root: making the $suite base for arm64 from $mirror (kept in $base)"
rm -f "$base.part"
# mmdebstrap runs the root's programs through qemu; as root in the namespaces, chroot mode.
if ! tools/emulated.sh --network mmdebstrap --mode=root --format=tar --arch=arm64 --variant=apt \
       --include="$depends" "$suite" "$base.part" "$mirror" >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "arm64-root.sh: mmdebstrap failed (log: $log)" >&2
  exit 1
fi
mv "$base.part" "$base"
