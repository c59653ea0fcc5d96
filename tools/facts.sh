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
# win_host: the MinGW-w64 target of the Windows build, the prefix of its tools' names
# ($win_host-gcc-posix and so on); cmake/mingw-w64-x86_64.cmake reads it from here too.
win_host=x86_64-w64-mingw32
