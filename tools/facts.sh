# facts.sh -- the build facts that the Makefile and the scripts share, each stated once here.
# Sourced (". tools/facts.sh"); sets:
#   jobs        parallel jobs for builds and ctest: $JOBS when given, else one per core
#   triplet     the machine's multiarch triplet, as Debian names its library folders
#   compat_dir  the folder of sdl12-compat's libSDL-1.2.so.0, loaded first with LD_LIBRARY_PATH
# cmake/install.cmake derives the same folder from CMAKE_LIBRARY_ARCHITECTURE, CMake's name for
# the triplet.
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch 2>/dev/null || true)
compat_dir=/usr/lib${triplet:+/$triplet}/sdl12-compat
#   win_sources the folder of the Windows build's pinned tarballs: $NORVU_WIN_SOURCES, else
#               ../shared/win-sources beside the checkout (read from the top of the checkout)
#   sdl_system  which SDL 1.2 the system's libSDL-1.2.so.0 is: classic, sdl12-compat, or none
#   sdl_side    compat_dir when it holds an sdl12-compat other than the system library, else
#               empty (where the system library is sdl12-compat, the folder, if any, only
#               links to it)
# The two SDL 1.2s are told apart by what is installed: sdl12-compat reads its SDL12COMPAT_*
# settings, whose names the classic library does not contain.
win_sources=${NORVU_WIN_SOURCES:-../shared/win-sources}
sdl_kind() {  # library-file: prints classic or sdl12-compat
  if grep -q SDL12COMPAT_ "$1"; then echo sdl12-compat; else echo classic; fi
}
sdl_lib=/usr/lib${triplet:+/$triplet}/libSDL-1.2.so.0
sdl_system=none
[ -e "$sdl_lib" ] && sdl_system=$(sdl_kind "$sdl_lib")
sdl_side=""
if [ -e "$compat_dir/libSDL-1.2.so.0" ] &&
   [ "$(readlink -f "$compat_dir/libSDL-1.2.so.0")" != "$(readlink -f "$sdl_lib")" ] &&
   [ "$(sdl_kind "$compat_dir/libSDL-1.2.so.0")" = sdl12-compat ]; then
  sdl_side=$compat_dir
fi
