# install.cmake -- where an installed Norvu lives, and the .deb that carries it.
#
# The layout follows Debian's games conventions, under any prefix:
#   games/norvu                 the launcher, on the PATH: enters the data folder, runs the game
#   lib/games/norvu/norvu       the game itself, a private program that expects its data beside it
#   share/games/norvu/          blocks.png, back.png, pakenham.ttf and the font's licence
#   share/applications/, share/icons/hicolor/NxN/apps/, share/metainfo/, share/man/man6/
# The game reads its files from the working directory, so the name on the PATH has to be the
# launcher; the real binary goes into the game's private lib/games folder, not beside it.

include(GNUInstallDirs)

set(NORVU_INSTALL_GAMESDIR "games" CACHE STRING "Launcher folder, relative to the prefix")
set(NORVU_INSTALL_LIBDIR "lib/games/norvu" CACHE STRING "Game binary folder, relative to the prefix")
set(NORVU_INSTALL_DATADIR "share/games/norvu" CACHE STRING "Data folder, relative to the prefix")
set(NORVU_APPSTREAM_ID "org.norvu.norvu" CACHE STRING "AppStream component id")
set(NORVU_HOMEPAGE "https://norvu.example/" CACHE STRING "Project home page, for the metainfo")
set(NORVU_SCREENSHOT_URL "${NORVU_HOMEPAGE}screenshot.png" CACHE STRING
    "Where docs/screenshot.png is published, for the metainfo")
set(NORVU_MAINTAINER "Norvu developers <norvu@norvu.example>" CACHE STRING
    "Maintainer field of the .deb")

# The launcher finds the game and its data from its own folder, so a staged tree (a package
# root, DESTDIR, cmake --install --prefix chosen after configuring) works without rebuilding.
file(RELATIVE_PATH NORVU_LAUNCHER_TO_DATA /${NORVU_INSTALL_GAMESDIR} /${NORVU_INSTALL_DATADIR})
file(RELATIVE_PATH NORVU_LAUNCHER_TO_GAME /${NORVU_INSTALL_GAMESDIR} /${NORVU_INSTALL_LIBDIR}/norvu)
# Debian 12's own SDL 1.2 is the classic library; the SDL 2 based one sits in a side folder.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(NORVU_SDL12COMPAT "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/sdl12-compat/libSDL-1.2.so.0")
else()
  set(NORVU_SDL12COMPAT "/usr/lib/sdl12-compat/libSDL-1.2.so.0")
endif()
set(NORVU_DIST ${PROJECT_SOURCE_DIR}/dist)
configure_file(${NORVU_DIST}/norvu-launcher.sh.in ${CMAKE_BINARY_DIR}/dist/norvu @ONLY)
configure_file(${NORVU_DIST}/norvu.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${NORVU_APPSTREAM_ID}.metainfo.xml @ONLY)

# Debian ships manual pages compressed, reproducibly (no name, no time stamp in the header).
# Compressed while installing, so that building the norvu target alone is enough to install.
find_program(NORVU_GZIP gzip REQUIRED)
install(CODE "
  set(man6 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6\")
  message(STATUS \"Installing: \${man6}/norvu.6.gz\")
  file(MAKE_DIRECTORY \"\${man6}\")
  execute_process(COMMAND \"${NORVU_GZIP}\" -9nc \"${NORVU_DIST}/norvu.6\"
                  OUTPUT_FILE \"\${man6}/norvu.6.gz\" RESULT_VARIABLE gzip_status)
  if(gzip_status)
    message(FATAL_ERROR \"gzip of norvu.6 failed: \${gzip_status}\")
  endif()
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${man6}/norvu.6.gz\")
")

install(TARGETS norvu RUNTIME DESTINATION ${NORVU_INSTALL_LIBDIR})
install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/norvu DESTINATION ${NORVU_INSTALL_GAMESDIR})
list(TRANSFORM NORVU_DATA PREPEND ${NORVU_DATA_DIR}/ OUTPUT_VARIABLE norvu_data_files)
install(FILES ${norvu_data_files} ${NORVU_FONT_LICENSE}
  DESTINATION ${NORVU_INSTALL_DATADIR})
install(FILES ${NORVU_DIST}/norvu.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
foreach(size 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
    RENAME norvu.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/dist/${NORVU_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The .deb (tools/deb.sh, make deb). dpkg-shlibdeps reads the binary's libraries and gives
# "libsdl1.2debian (>= 1.2.15)", which both the classic SDL 1.2 and libsdl1.2-compat-shim
# (the SDL 2 based one in its place) satisfy; the side-folder libsdl1.2-compat alone does not
# put libSDL-1.2.so.0 on the loader's path, so it is only suggested, for window scaling.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Norvu developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-blocks puzzle game with a wrap-around well")
set(CPACK_PACKAGE_DESCRIPTION
"Norvu is a small falling-blocks puzzle game. Pieces of four cells fall
into a well ten cells wide; steer and turn them to fill whole rows, which
vanish. Every tenth row raises the level and makes the pieces fall faster.
In wrap mode a piece passes through one side wall of the well and comes
out at the other.")
set(CPACK_PACKAGE_CONTACT "${NORVU_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NORVU_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsdl1.2-compat")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
