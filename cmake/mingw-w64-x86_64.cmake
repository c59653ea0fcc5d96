# mingw-w64-x86_64.cmake -- cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers.
# The libraries come from the prefix tools/win-libs.sh builds (NORVU_WIN_PREFIX) and from the
# MinGW sysroot (zlib and Windows' own import libraries), never from the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The target's name, stated once in tools/facts.sh for the scripts and this file alike.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tools/facts.sh triplet REGEX "^win_host=")
string(REPLACE "win_host=" "" triplet "${triplet}")
# The posix thread model: std::atomic and the libstdc++ thread support the game's code may use.
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

# The prefix is NORVU_WIN_BUILD's (the Windows presets), unless given on its own.
if(NOT NORVU_WIN_PREFIX AND NORVU_WIN_BUILD)
  set(NORVU_WIN_PREFIX "${NORVU_WIN_BUILD}/prefix")
elseif(NOT NORVU_WIN_PREFIX)
  set(NORVU_WIN_PREFIX "$ENV{NORVU_WIN_PREFIX}")
endif()
# CMake's compiler checks read this file again in projects of their own: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORVU_WIN_PREFIX NORVU_WIN_BUILD)
set(CMAKE_FIND_ROOT_PATH ${NORVU_WIN_PREFIX} /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config for the target")
set(ENV{PKG_CONFIG_LIBDIR} "${NORVU_WIN_PREFIX}/lib/pkgconfig:/usr/${triplet}/lib/pkgconfig")
# Everything a static link needs: libpng, FreeType and zlib behind SDL_image and SDL_ttf.
set(PKG_CONFIG_ARGN --static)

# The C and C++ runtimes and the thread library go into the program, which then needs only
# Windows' own DLLs and SDL.dll. No link time stamp in the PE header: the same sources give the
# same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
