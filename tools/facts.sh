# facts.sh -- the build facts that the Makefile and the scripts share, each stated once here.
# Sourced from the top of the source tree (". tools/facts.sh"); sets:
#   jobs        parallel jobs for builds and ctest: $JOBS when given, else one per core;
#               exported as CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL, which
#               cmake --build and ctest read
#   triplet     the machine's multiarch triplet, as Debian names its library folders; a cross
#               build's (NORVU_FACTS_ARCH=arm64, from cmake/facts.cmake) is its target's, and so
#               are the facts of its libraries below
#   compat_dir  the folder of sdl12-compat's libSDL-1.2.so.0 beside a classic system library,
#               loaded first with LD_LIBRARY_PATH
#   win_sources the folder of the Windows build's pinned tarballs: $NORVU_WIN_SOURCES, else
#               ../shared/win-sources beside the checkout (read from the top of the checkout)
#   win_phase   1 where the windows phase runs (tools/run-tests.sh) and make test installs its
#               packages (tools/deps.sh): the tarballs are there, or CI=true, which then fails
#               without them; else 0
#   win_host    the MinGW-w64 target of the Windows build, the prefix of its tools' names
#               ($win_host-gcc-posix and so on); cmake/mingw-w64-x86_64.cmake reads it here too
#   sdl_lib     the libSDL-1.2.so.0 the loader finds by default
#   sdl_system  which SDL 1.2 that library is: classic, sdl12-compat, or none
#   compat_phase 1 where the sdl12-compat phase tests a library of its own, for which make test
#               installs sdl12-compat's side package: the system library is the classic one
#   real_fonts  the Debian font packages whose every font the font check must pass
#               (tests/unit/font_check_test.cpp), installed for the tests
#   sdl_side    compat_dir when it holds an sdl12-compat other than the system library, else
#               empty (where the system library is sdl12-compat, the folder, if any, only
#               links to it)
# And one function, project_version, which prints the version project() in CMakeLists.txt gives,
# as CMake reads it. The two SDL 1.2s are told apart by what is installed: sdl12-compat reads
# its SDL12COMPAT_* settings, whose names the classic library does not contain. CMake reads these
# facts from here (cmake/facts.cmake, facts_for_cmake below).
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs" CTEST_PARALLEL_LEVEL="$jobs"
triplet=$(dpkg-architecture ${NORVU_FACTS_ARCH:+-a"$NORVU_FACTS_ARCH"} -qDEB_HOST_MULTIARCH 2>/dev/null ||
          gcc -print-multiarch 2>/dev/null || true)
compat_dir=/usr/lib${triplet:+/$triplet}/sdl12-compat
win_sources=${NORVU_WIN_SOURCES:-../shared/win-sources}
win_phase=0
if [ -d "$win_sources" ] || [ "${CI:-}" = true ]; then win_phase=1; fi
win_host=x86_64-w64-mingw32
real_fonts="fonts-dejavu-core fonts-liberation fonts-urw-base35 fonts-noto-core fonts-roadgeek"
sdl_kind() {  # library-file: prints classic or sdl12-compat
  if grep -q SDL12COMPAT_ "$1"; then echo sdl12-compat; else echo classic; fi
}
sdl_lib=/usr/lib${triplet:+/$triplet}/libSDL-1.2.so.0
sdl_system=none
[ -e "$sdl_lib" ] && sdl_system=$(sdl_kind "$sdl_lib")
compat_phase=0
[ "$sdl_system" != classic ] || compat_phase=1
sdl_side=""
if [ -e "$compat_dir/libSDL-1.2.so.0" ] &&
   [ "$(readlink -f "$compat_dir/libSDL-1.2.so.0")" != "$(readlink -f "$sdl_lib")" ] &&
   [ "$(sdl_kind "$compat_dir/libSDL-1.2.so.0")" = sdl12-compat ]; then
  sdl_side=$compat_dir
fi
# The facts CMake reads (cmake/facts.cmake), one NAME=value a line.
facts_for_cmake() {
  for fact in sdl_system compat_dir sdl_side win_sources real_fonts; do
    eval "printf '%s=%s\\n' $fact \"\$$fact\""
  done
}
project_version() {
  (dir=$(mktemp -d) && trap 'rm -rf "$dir"' EXIT &&
   cmake -S . -B "$dir" -DNORVU_VERSION_FILE="$dir/version" >/dev/null && cat "$dir/version")
}
