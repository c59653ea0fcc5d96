#!/bin/sh
# debian-root.sh -- what make test-root runs: the README's test command in a fresh Debian root,
# from a clone of this checkout, so that CI proves the release a new machine gets.
# Usage: tools/debian-root.sh [SUITE]   (default trixie, Debian 13; as root)
#        tools/debian-root.sh --deb ARCH   make deb ARCH=ARCH in a fresh root of this machine's
#                                          own release, the .deb copied out to build-deb-ARCH/
#                                          (where the target's -dev packages cannot sit beside
#                                          this machine's: Debian 12's libsdl1.2-dev)
#        NORVU_ROOT_TARGET="COMMAND" tools/debian-root.sh [SUITE]
#                                          COMMAND in place of make test, with the same test
#                                          packages (tools/run-tests.sh arm64, say: one phase)
#
# The root's base (the suite with only git and make, as a new user's machine has) is made once
# with mmdebstrap from the Debian archive this machine's apt uses, and kept outside the clone in
# $NORVU_ROOT_CACHE (default /var/cache/norvu), with the packages the tests download, so a
# second run downloads only apt's indexes; a base older than a week is made again, so that the
# root stays what a machine installed today gets. Each run unpacks the base afresh in that folder, clones this
# checkout into it (with the working tree's uncommitted changes on top), copies in the Windows
# tarballs when ../shared/win-sources holds them and the suite has wine, installs the test
# packages (tools/deps.sh test, in a mount namespace of its own), and then runs make test in
# private mount, network and process namespaces: the root's X servers and their sockets never
# meet this machine's.
# CI and JOBS are handed in, TERM (else xterm) and a private XDG_RUNTIME_DIR set, as a desktop
# session has them. Exits with make test's status (or COMMAND's, or make deb's).
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
deb_arch=""
if [ "${1:-}" = --deb ]; then
  deb_arch=${2:?--deb needs an architecture}
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$suite" ] || { echo "debian-root.sh: /etc/os-release names no release" >&2; exit 1; }
  deps="tools/deps.sh deb-$deb_arch" target="make deb ARCH=$deb_arch"
else
  suite=${1:-trixie}
  deps="tools/deps.sh test" target=${NORVU_ROOT_TARGET:-make test}
fi
cache=${NORVU_ROOT_CACHE:-/var/cache/norvu}
base=$cache/$suite-base.tar
archives=$cache/$suite-apt
root=$cache/$suite-root
. tools/facts.sh  # jobs, win_sources

die() { echo "debian-root.sh: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || die "needs root (mmdebstrap, pivot_root and unshare)"
mkdir -p "$cache" "$archives/partial" build-logs
log=$src/build-logs/debian-root.log
: >"$log"
t0=$(date +%s)

# The archive of this machine's own Debian entries, the same mirror for the other suite.
[ -z "$(find "$base" -mtime +7 2>/dev/null)" ] || rm -f "$base"
if [ ! -s "$base" ]; then
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Target-Of: deb' \
             'Identifier: Packages' | head -n 1)
  [ -n "$mirror" ] || die "no Debian archive among apt's sources (/etc/apt/sources.list.d)"
  command -v mmdebstrap >/dev/null || tools/deps.sh root
  echo "root: making the $suite base from $mirror (once; kept in $base)"
  make_base() {  # mmdebstrap-option...
    rm -f "$base.part"
    mmdebstrap --variant=apt --format=tar --include=git,make,ca-certificates "$@" "$suite" \
      "$base.part" "$mirror" >>"$log" 2>&1
  }
  if ! make_base; then
    # A testing suite's Release file is valid for a week only, and a mirror or snapshot may
    # serve an older one: apt then refuses it. Such a root takes it all the same, it alone.
    if grep -q 'Release file .* is expired' "$log"; then
      echo "root: the $suite Release file is past its validity date; apt's Check-Valid-Until is off in this root"
      make_base --aptopt='Acquire::Check-Valid-Until "false"' || { tail -n 20 "$log" >&2; die "mmdebstrap failed (log: $log)"; }
    else
      tail -n 20 "$log" >&2
      die "mmdebstrap failed (log: $log)"
    fi
  fi
  mv "$base.part" "$base"
fi

rm -rf "$root"
mkdir -p "$root"
tar -xf "$base" -C "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# A user's clone, at /build/norvu, with this working tree's changes; the tarballs beside it
# where the README puts them (../shared/win-sources), not writable.
# (An unpacked source tarball, without git, is copied as it is, less its build folders.)
if [ -e .git ]; then
  git clone -q "$src" "$root/build/norvu"
  git ls-files -z -m -o --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$root/build/norvu"
else
  mkdir -p "$root/build/norvu"
  tar --exclude='./build' --exclude='./build-*' -cf - . | tar -xf - -C "$root/build/norvu"
fi
# The browser tests' driver, installed from npm here and copied in as it is (plain JavaScript),
# so that the root needs neither npm nor a way to the npm registry.
if [ -z "$deb_arch" ] && { [ -d "$win_sources" ] || [ "${CI:-}" = true ]; }; then
  tools/web-driver.sh
  mkdir -p "$root/build/norvu/build-web"
  cp -r build-web/node "$root/build/norvu/build-web/node"
fi

# In the new namespaces: the kernel's file systems, then the command in the root as root, in
# what a desktop session gives its programs: a terminal type (the caller's, else xterm) and a
# runtime folder of its own, mode 0700, as logind makes one. The root becomes the namespace's
# own root with pivot_root, not chroot: in a chroot the kernel refuses new user namespaces,
# which the arm64 phase needs (tools/emulated.sh). The machine's tree is let go of with its own
# umount, which the root may lack.
inside() {  # command
  cat <<EOF
set -e
mount --make-rprivate /
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
mkdir -p "$root/run/user/0"
mount -t tmpfs -o mode=0700 tmpfs "$root/run/user/0"
mount --bind "$archives" "$root/var/cache/apt/archives"
ip link set lo up 2>/dev/null || true
umount=\$(command -v umount)
mkdir -p "$root/.machine"
cd "$root"
pivot_root . .machine
"/.machine\$umount" -l /.machine
rmdir /.machine
exec /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 TERM="${TERM:-xterm}" XDG_RUNTIME_DIR=/run/user/0 CI="${CI:-}" JOBS="$jobs" \
  sh -c 'cd /build/norvu && $1'
EOF
}

# The Windows phase needs wine, which a testing suite may lack for a while: without it in the
# suite's archive the tarballs stay out, and the phase is skipped, as on a machine without them.
# (An archive that cannot be read leaves that to the package step, which says so.)
if [ -z "$deb_arch" ] && [ -d "$win_sources" ]; then
  wine=0
  unshare --mount --fork sh -c "$(inside "apt-get update -q || exit 0; apt-cache policy wine | grep -q Candidate:.[0-9] || exit 3")" \
    >>"$log" 2>&1 || wine=$?
  if [ "$wine" -eq 3 ]; then
    echo "root: $suite's archive has no wine: the Windows tarballs stay out of this root, and its Windows phase is skipped"
  else
    mkdir -p "$root/build/shared"
    cp -r "$win_sources" "$root/build/shared/win-sources"
    chmod -R a-w "$root/build/shared/win-sources"
  fi
fi

echo "root: $suite in $root; installing the packages ($deps)"
if ! unshare --mount --fork sh -c "$(inside "$deps")" >>"$log" 2>&1; then
  tail -n 30 "$log" >&2
  die "the test packages did not install (log: $log)"
fi
echo "root: packages in $(( $(date +%s) - t0 )) s; $target, without network"
status=0
unshare --mount --net --pid --fork sh -c "$(inside "$target")" || status=$?
if [ -n "$deb_arch" ] && [ "$status" -eq 0 ]; then
  mkdir -p "build-deb-$deb_arch"
  rm -f "build-deb-$deb_arch"/norvu_*.deb
  cp "$root/build/norvu/build-deb-$deb_arch"/norvu_*.deb "build-deb-$deb_arch/"
  echo "root: copied out $(ls "build-deb-$deb_arch"/norvu_*.deb)"
fi
echo "root: $suite done in $(( $(date +%s) - t0 )) s, status $status (logs: $root/build/norvu/build-logs)"
exit "$status"
