# install.cmake -- where an installed Norvu lives, and the .deb that carries it.
#
# The layout follows Debian's games conventions, under any prefix:
#   games/norvu                 the launcher, on the PATH: enters the data folder, runs the game
#                               (bin/norvu under a prefix other than /usr and /usr/local)
#   lib/games/norvu/norvu       the game itself, a private program that expects its data beside it
#   share/games/norvu/          blocks.png, back.png, pakenham.ttf
#   share/doc/norvu/            copyright (both licences), the font's own licence, changelog.gz
#   share/applications/, share/icons/hicolor/NxN/apps/, share/metainfo/, share/man/man6/
# The game reads its files from the working directory, so the name on the PATH has to be the
# launcher; the real binary goes into the game's private lib/games folder, not beside it.
#
# Where a player installs for themselves (make install PREFIX=$HOME/.local) the games folder is
# on nobody's PATH, while Debian's login shell puts ~/.local/bin on it once it exists: the
# launcher goes there, and the desktop entry names it by its full path, since a menu started
# before that folder existed does not search it.

include(GNUInstallDirs)
# Every folder an install makes gets 0755, whatever the umask of the one who installs: a
# group-writable umask (0002) would otherwise reach the .deb's folders and a system install.
# The files get fixed modes from install() itself (0644, 0755 for programs).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(NORVU_INSTALL_LAUNCHERDIR "" CACHE STRING
    "Launcher folder, relative to the prefix; empty: games under /usr and /usr/local, else bin")
set(NORVU_INSTALL_LIBDIR "lib/games/norvu" CACHE STRING "Game binary folder, relative to the prefix")
set(NORVU_INSTALL_DATADIR "share/games/norvu" CACHE STRING "Data folder, relative to the prefix")
set(NORVU_APPSTREAM_ID "org.norvu.norvu" CACHE STRING "AppStream component id")
# Build folders configured by earlier versions keep made-up defaults in their cache: drop those.
foreach(var NORVU_HOMEPAGE NORVU_SCREENSHOT_URL NORVU_MAINTAINER)
  if("${${var}}" MATCHES "norvu\\.example")
    unset(${var} CACHE)
  endif()
endforeach()
# Values only a packager knows. Nothing is made up in their place: without a home page the
# metainfo and the package simply have none, and without a web address for the screenshot the
# metainfo shows none (AppStream takes a screenshot only as a web address, never a local file).
set(NORVU_HOMEPAGE "" CACHE STRING "Project home page (metainfo and .deb); empty: none")
set(NORVU_SCREENSHOT_URL "" CACHE STRING
    "Web address where docs/screenshot.png is published, for the metainfo; empty: none")
set(NORVU_MAINTAINER "Norvu local build <nobody@localhost.invalid>" CACHE STRING
    "Maintainer of the .deb and its changelog, as Name <address>")

# The launcher finds the game and its data from its own folder, so a staged tree (a package
# root, DESTDIR, cmake --install --prefix chosen after configuring) works without rebuilding.
# games and bin lie equally deep, so one launcher serves both.
if(NORVU_INSTALL_LAUNCHERDIR)
  set(norvu_launcher_dir ${NORVU_INSTALL_LAUNCHERDIR})
else()
  set(norvu_launcher_dir games)
endif()
file(RELATIVE_PATH NORVU_LAUNCHER_TO_DATA /${norvu_launcher_dir} /${NORVU_INSTALL_DATADIR})
file(RELATIVE_PATH NORVU_LAUNCHER_TO_GAME /${norvu_launcher_dir} /${NORVU_INSTALL_LIBDIR}/norvu)
# Where the system's SDL 1.2 is the classic library, the SDL 2 based one may sit in a side
# folder (libsdl1.2-compat); where the system's is sdl12-compat itself there is no other. The
# launcher preloads the side folder's library only where it is there when the game starts.
# The side folder and the build machine's system library are tools/facts.sh's
# (cmake/facts.cmake).
set(NORVU_SDL12COMPAT "${NORVU_COMPAT_DIR}/libSDL-1.2.so.0")
set(NORVU_DIST ${PROJECT_SOURCE_DIR}/dist)
set(NORVU_DEVELOPER "Norvu developers")
configure_file(${NORVU_DIST}/norvu-launcher.sh.in ${CMAKE_BINARY_DIR}/dist/norvu @ONLY)
# make run starts the game through the same launcher, over the build folder, where the game
# and its data files sit side by side.
block()
  set(NORVU_LAUNCHER_TO_DATA .)
  set(NORVU_LAUNCHER_TO_GAME norvu)
  configure_file(${NORVU_DIST}/norvu-launcher.sh.in ${CMAKE_BINARY_DIR}/run-norvu @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endblock()

# The release date (NORVU_RELEASE_DATE, beside the version in CMakeLists.txt) in the
# changelog's own form, its weekday and month names from date.
execute_process(
  COMMAND env LC_ALL=C date -u -d "${NORVU_RELEASE_DATE} 12:00:00" "+%a, %d %b %Y %H:%M:%S +0000"
  OUTPUT_VARIABLE NORVU_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE norvu_date_status)
if(NOT norvu_date_status EQUAL 0)
  message(FATAL_ERROR "date cannot read the release date ${NORVU_RELEASE_DATE}")
endif()

set(NORVU_METAINFO_WEB "")
if(NORVU_HOMEPAGE)
  string(APPEND NORVU_METAINFO_WEB "  <url type=\"homepage\">${NORVU_HOMEPAGE}</url>\n")
endif()
if(NORVU_SCREENSHOT_URL)
  string(APPEND NORVU_METAINFO_WEB "  <screenshots>
    <screenshot type=\"default\">
      <caption>A game in progress</caption>
      <image type=\"source\" width=\"200\" height=\"450\">${NORVU_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>\n")
endif()
configure_file(${NORVU_DIST}/norvu.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${NORVU_APPSTREAM_ID}.metainfo.xml @ONLY)
if(NORVU_HOMEPAGE)
  set(NORVU_COPYRIGHT_SOURCE "Source: ${NORVU_HOMEPAGE}\n")
else()
  set(NORVU_COPYRIGHT_SOURCE "")
endif()
configure_file(${NORVU_DIST}/copyright.in ${CMAKE_BINARY_DIR}/dist/copyright @ONLY)
configure_file(${NORVU_DIST}/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
configure_file(${NORVU_DIST}/norvu.6.in ${CMAKE_BINARY_DIR}/dist/norvu.6 @ONLY)

# What an install to one prefix wrote, for make uninstall (cmake/uninstall.cmake): one record
# per destination, kept in the build folder. The folders that did not exist before the first
# install there are noted first; the files are noted at the end, from the install's own list.
set(NORVU_INSTALL_RECORDS ${CMAKE_BINARY_DIR}/install-records)
set(norvu_install_dirs ${NORVU_INSTALL_LIBDIR} ${NORVU_INSTALL_DATADIR}
    ${CMAKE_INSTALL_DOCDIR} ${CMAKE_INSTALL_DATAROOTDIR}/applications
    ${CMAKE_INSTALL_DATAROOTDIR}/metainfo ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 64 128 256)
  list(APPEND norvu_install_dirs ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "
  set(NORVU_RECORDS \"${NORVU_INSTALL_RECORDS}\")
  set(NORVU_LAUNCHERDIR \"${NORVU_INSTALL_LAUNCHERDIR}\")
  set(NORVU_DIRS \"${norvu_install_dirs}\")
  set(NORVU_LAUNCHER \"${CMAKE_BINARY_DIR}/dist/norvu\")
  set(NORVU_DESKTOP_IN \"${NORVU_DIST}/norvu.desktop.in\")
  set(NORVU_DESKTOP_STAGE \"${CMAKE_BINARY_DIR}/dist\")
  set(NORVU_APPLICATIONS \"${CMAKE_INSTALL_DATAROOTDIR}/applications\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install-launcher.cmake)

# Debian ships manual pages and changelogs compressed, reproducibly (no name, no time stamp in
# the header). Compressed while installing, so that building the norvu target alone is enough,
# into the build folder and installed from there like any file, with the same fixed mode.
find_program(NORVU_GZIP gzip REQUIRED)
foreach(pair "${CMAKE_BINARY_DIR}/dist/norvu.6|${CMAKE_INSTALL_MANDIR}/man6"
             "${CMAKE_BINARY_DIR}/dist/changelog|${CMAKE_INSTALL_DOCDIR}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  install(CODE "
    execute_process(COMMAND \"${NORVU_GZIP}\" -9nc \"${from}\"
                    OUTPUT_FILE \"${from}.gz\" RESULT_VARIABLE gzip_status)
    if(gzip_status)
      message(FATAL_ERROR \"gzip of ${from} failed: \${gzip_status}\")
    endif()
  ")
  install(FILES "${from}.gz" DESTINATION "${to}")
endforeach()

install(TARGETS norvu RUNTIME DESTINATION ${NORVU_INSTALL_LIBDIR})
# A stripped install (the .deb) also drops the compilers' notes, as Debian's own strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NORVU_INSTALL_LIBDIR}/norvu\")
  endif()
")
list(TRANSFORM NORVU_DATA PREPEND ${NORVU_DATA_DIR}/ OUTPUT_VARIABLE norvu_data_files)
install(FILES ${norvu_data_files} DESTINATION ${NORVU_INSTALL_DATADIR})
# Both licences go with the documentation: copyright names them all (Debian's format), and the
# font's own licence comes beside it as the font's makers wrote it.
install(FILES ${CMAKE_BINARY_DIR}/dist/copyright ${NORVU_FONT_LICENSE}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
foreach(size 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
    RENAME norvu.png)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/dist/${NORVU_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
# Last: the record of this install, for make uninstall.
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)

# The .deb (tools/deb.sh, make deb). dpkg-shlibdeps reads the binary's libraries and gives
# "libsdl1.2debian (>= 1.2.15)", which both the classic SDL 1.2 and libsdl1.2-compat-shim
# (the SDL 2 based one in its place) satisfy; the side-folder libsdl1.2-compat alone does not
# put libSDL-1.2.so.0 on the loader's path, so it is only suggested, for window scaling.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${NORVU_DEVELOPER}")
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
if(NORVU_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NORVU_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is of its target (cmake/debian-cross.cmake), not of the machine
# that built it, which is all CPack would ask dpkg about.
if(NORVU_DEB_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${NORVU_DEB_ARCH})
endif()
# Window scaling needs sdl12-compat: beside a classic system library it is the side folder's
# package; where the system's library is sdl12-compat itself, there is nothing to suggest.
if(NOT NORVU_SDL_SYSTEM STREQUAL sdl12-compat)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsdl1.2-compat")
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_SOURCE_GENERATOR "")
# Lintian's notes on the package go into the .deb only, not into a make install; which notes,
# cmake/install-package.cmake decides when the package is made.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/dist/package-only.cmake CONTENT "\
set(NORVU_OVERRIDES \"${NORVU_DIST}/norvu.lintian-overrides\")
set(NORVU_OVERRIDES_NO_HOMEPAGE \"${NORVU_DIST}/norvu.lintian-overrides.no-homepage\")
set(NORVU_HOMEPAGE \"${NORVU_HOMEPAGE}\")
set(NORVU_METAINFO \"${CMAKE_BINARY_DIR}/dist/${NORVU_APPSTREAM_ID}.metainfo.xml\")
set(NORVU_OVERRIDES_STAGE \"${CMAKE_BINARY_DIR}/dist/lintian-overrides\")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
include(\"${CMAKE_CURRENT_LIST_DIR}/install-package.cmake\")
")
set(CPACK_INSTALL_SCRIPTS ${CMAKE_BINARY_DIR}/dist/package-only.cmake)
include(CPack)
