#!/bin/sh
# deb.sh -- builds the game and packs it into a .deb with CPack: what make deb runs, after
# tools/deps.sh deb. The package's layout and dependencies come from cmake/install.cmake.
# Usage: tools/deb.sh [--arch ARCH] [BUILD_DIR]   (default build-deb, or build-deb-ARCH; the
#        .deb is left in it)
#
# --arch arm64 cross-builds for that Debian architecture with cmake/debian-cross.cmake, from the
# cross compilers and :ARCH -dev packages that tools/deps.sh deb-ARCH installs; the flags and
# the package's architecture are dpkg's for that target (DEB_HOST_ARCH).
#
# The same source gives the same .deb, byte for byte, whatever the build folder and the time:
# every time stamp is the source's (tools/dist.sh --date: the last commit, or the stamp in a
# tarball), and no build path reaches the binary. The compiler and linker flags are the ones
# Debian builds its own packages with (dpkg-buildflags), hardening included.
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
arch=""
if [ "${1:-}" = --arch ]; then
  arch=$2
  shift 2
fi
[ "$arch" != "$(dpkg --print-architecture)" ] || arch=""
build=${1:-build-deb${arch:+-$arch}}
. tools/facts.sh  # jobs
mkdir -p "$build"
build=$(cd "$build" && pwd)

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(tools/dist.sh --date)}
export SOURCE_DATE_EPOCH

# Run here, dpkg-buildflags maps this folder to "." in the debug paths; the build folder,
# wherever it is, gets the same treatment. bindnow and the rest: hardening=+all. For another
# architecture, dpkg-buildflags gives that target's flags (arm64: branch protection in place of
# amd64's -fcf-protection, which its compiler refuses), and dpkg-shlibdeps, which CPack runs,
# looks for the libraries in that target's folders.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
set --
if [ -n "$arch" ]; then
  DEB_HOST_ARCH=$arch
  export DEB_HOST_ARCH
  set -- -DCMAKE_TOOLCHAIN_FILE="$src/cmake/debian-cross.cmake" -DNORVU_DEB_ARCH="$arch"
fi
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -ffile-prefix-map=$build=."
ldflags=$(dpkg-buildflags --get LDFLAGS)

# Its own tree without the tests: what the package carries is the player's build alone. The
# packager's own values (cmake/install.cmake), when given, enter the build folder's cache:
# make deb NORVU_HOMEPAGE=https://... sets the home page for this and later builds there.
for var in NORVU_HOMEPAGE NORVU_SCREENSHOT_URL NORVU_MAINTAINER; do
  eval "given=\${$var+set} value=\${$var-}"
  [ -z "$given" ] || set -- "$@" "-D$var=$value"
done
# Printed as make run prints its build: one line per target, no compiler lines (the rule
# messages off, and no directory lines from the make under CMake's). That make is given the
# option on its command line, not in MAKEFLAGS: under make deb VAR=value, GNU make 4.4 (Debian
# 13) hands the variable on in MAKEFLAGS after a "--", and an option added after it would be
# taken for a target.
cmake -S . -B "$build" -DNORVU_TESTS=OFF -DCMAKE_BUILD_TYPE=None -DCMAKE_RULE_MESSAGES=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "$@" >/dev/null
cmake --build "$build" -j "$jobs" -- --no-print-directory
rm -f "$build"/norvu_*.deb
# The package's files and folders get their modes from the install rules; the .deb's own
# members (debian-binary and the two archives) CPack writes with the umask it finds, so it gets
# the usual one, whatever the caller's (a group-writable 0002 included).
(cd "$build" && umask 022 && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
for deb in "$build"/norvu_*.deb; do
  name=$deb
  case $name in "$src"/*) name=./${name#"$src"/} ;; esac
  echo "Built $name; install it with: sudo apt install $name"
  # Debian's package checker, where it is installed: any error or warning fails the build, and
  # the last line says what it found.
  if command -v lintian >/dev/null 2>&1; then
    said=$(tools/lint-deb.sh "$deb") || { [ -z "$said" ] || printf '%s\n' "$said"; exit 1; }
    if [ -z "$said" ]; then
      echo "lintian --pedantic found nothing in $name"
    else
      printf '%s\n' "$said"
      echo "lintian --pedantic found no error or warning in $name, only the notes above"
    fi
  fi
done
