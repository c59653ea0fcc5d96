# uninstall.cmake -- make uninstall: removes what make install wrote under one prefix, from
# the record the install left in the build folder (install-record.cmake), then the folders
# that install created, where they are empty now. Files and folders it did not make stay.
#   cmake -DNORVU_BUILD=build -DNORVU_PREFIX=/usr/local -P cmake/uninstall.cmake
# DESTDIR in the environment is honoured as for the install.
get_filename_component(root "$ENV{DESTDIR}${NORVU_PREFIX}" ABSOLUTE)
get_filename_component(build "${NORVU_BUILD}" ABSOLUTE)
string(MAKE_C_IDENTIFIER "${root}" key)
set(record "${build}/install-records/${key}")
if(NOT EXISTS "${record}.files")
  message(FATAL_ERROR "No install to ${root} is recorded in ${build}: nothing removed")
endif()

file(STRINGS "${record}.files" files)
foreach(f ${files})
  set(f "$ENV{DESTDIR}${f}")  # the install's list names them without it
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    message(STATUS "Removing: ${f}")
    file(REMOVE "${f}")
  endif()
endforeach()

# Deepest first, so that a folder is empty once what the install put into it is gone.
set(dirs "")
if(EXISTS "${record}.dirs")
  file(STRINGS "${record}.dirs" dirs)
endif()
set(by_depth "")
foreach(d ${dirs})
  string(REGEX REPLACE "[^/]" "" slashes "${d}")
  string(LENGTH "${slashes}" depth)
  math(EXPR depth "1000 + ${depth}")
  list(APPEND by_depth "${depth}|${d}")
endforeach()
list(SORT by_depth ORDER DESCENDING)
foreach(entry ${by_depth})
  string(REGEX REPLACE "^[0-9]+\\|" "" d "${entry}")
  if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
    file(GLOB left LIST_DIRECTORIES true "${d}/*" "${d}/.*")
    if(NOT left)
      message(STATUS "Removing folder: ${d}")
      file(REMOVE_RECURSE "${d}")  # empty: nothing but the folder goes
    endif()
  endif()
endforeach()
file(REMOVE "${record}.files" "${record}.dirs")
