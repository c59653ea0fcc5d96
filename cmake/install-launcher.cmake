# install-launcher.cmake -- run by cmake --install (and CPack) before the other files: puts
# the launcher where the prefix's PATH has it, writes the desktop entry that runs it, and
# notes which folders the install is about to create, for make uninstall.
# Set by install.cmake: NORVU_RECORDS, NORVU_LAUNCHERDIR, NORVU_DIRS, NORVU_LAUNCHER,
# NORVU_DESKTOP_IN, NORVU_DESKTOP_STAGE, NORVU_APPLICATIONS.

get_filename_component(norvu_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
string(MAKE_C_IDENTIFIER "${norvu_root}" norvu_key)
set(norvu_record "${NORVU_RECORDS}/${norvu_key}")

# /usr/games and /usr/local/games are on Debian's PATH for everyone; a prefix of one's own
# (~/.local) has bin on it instead, once that folder exists.
set(norvu_system_prefix OFF)
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/*$")
  set(norvu_system_prefix ON)
endif()
set(norvu_bindir "${NORVU_LAUNCHERDIR}")
if(NOT norvu_bindir)
  if(norvu_system_prefix)
    set(norvu_bindir games)
  else()
    set(norvu_bindir bin)
  endif()
endif()

# Folders missing now are the install's own; an earlier install's note is kept.
set(norvu_created "")
if(EXISTS "${norvu_record}.dirs")
  file(STRINGS "${norvu_record}.dirs" norvu_created)
endif()
foreach(d ${norvu_bindir} ${NORVU_DIRS})
  set(p "${norvu_root}/${d}")
  while(NOT EXISTS "${p}")
    list(APPEND norvu_created "${p}")
    get_filename_component(p "${p}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES norvu_created)

file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${norvu_bindir}" TYPE PROGRAM
     FILES "${NORVU_LAUNCHER}")

# The menu runs the launcher by name where every PATH has it, else by its full path: a desktop
# session started before ~/.local/bin existed does not search it. A path with characters the
# desktop entry format reserves is quoted and escaped as that format asks.
if(norvu_system_prefix)
  set(NORVU_EXEC norvu)
else()
  set(NORVU_EXEC "${CMAKE_INSTALL_PREFIX}/${norvu_bindir}/norvu")
  if(NOT NORVU_EXEC MATCHES "^[-A-Za-z0-9/._+]+$")
    string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" NORVU_EXEC "${NORVU_EXEC}")
    string(REPLACE "\\" "\\\\" NORVU_EXEC "\"${NORVU_EXEC}\"")
  endif()
  string(REPLACE "%" "%%" NORVU_EXEC "${NORVU_EXEC}")
endif()
# One staging copy per destination: installs to several prefixes may run at once.
configure_file("${NORVU_DESKTOP_IN}" "${NORVU_DESKTOP_STAGE}/desktop-${norvu_key}/norvu.desktop"
               @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${NORVU_APPLICATIONS}" TYPE FILE
     FILES "${NORVU_DESKTOP_STAGE}/desktop-${norvu_key}/norvu.desktop")
