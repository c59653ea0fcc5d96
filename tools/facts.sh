# facts.sh -- the build facts that the Makefile and the scripts share, each stated once here.
# Sourced from the top of the source tree (". tools/facts.sh"); sets:
#   jobs        parallel jobs for builds and ctest: $JOBS when given, else one per core
#   version     the project's version, as project() in CMakeLists.txt states it (CMake reads
#               the same line as PROJECT_VERSION: the configured files take it from there)
#   triplet     the machine's multiarch triplet, as Debian names its library folders
#   system_sdl  the libSDL-1.2.so.0 the loader finds by default
#   system_sdl_kind
#               what that library is: sdl12-compat (the SDL 2 based one, which exports its own
#               SDL12COMPAT_ calls) or classic
#   compat_dir  the folder of sdl12-compat's libSDL-1.2.so.0 beside a classic system library,
#               loaded first with LD_LIBRARY_PATH
#   compat_side compat_dir where it holds a library other than the system's, else empty: where
#               the system library is sdl12-compat itself, that folder (if any) only links to it
# cmake/install.cmake derives the same folders from CMAKE_LIBRARY_ARCHITECTURE, CMake's name for
# the triplet.
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
version=$(sed -n 's/^project(norvu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt 2>/dev/null)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch 2>/dev/null || true)
system_sdl=/usr/lib${triplet:+/$triplet}/libSDL-1.2.so.0
compat_dir=/usr/lib${triplet:+/$triplet}/sdl12-compat
system_sdl_kind=classic
if grep -q SDL12COMPAT_ "$system_sdl" 2>/dev/null; then
  system_sdl_kind=sdl12-compat
fi
compat_side=""
if [ -r "$compat_dir/libSDL-1.2.so.0" ] &&
   [ "$(readlink -f "$compat_dir/libSDL-1.2.so.0")" != "$(readlink -f "$system_sdl")" ]; then
  compat_side=$compat_dir
fi
# win_host: the MinGW-w64 target of the Windows build, the prefix of its tools' names
# ($win_host-gcc-posix and so on); cmake/mingw-w64-x86_64.cmake reads it from here too.
win_host=x86_64-w64-mingw32
