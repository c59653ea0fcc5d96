# install-record.cmake -- run last by cmake --install: writes what this install put where, so
# that make uninstall (cmake/uninstall.cmake) removes exactly that. A package build records
# nothing: its tree is the package's, and apt removes it.
# Uses norvu_record and norvu_created from install-launcher.cmake.
if("$ENV{DESTDIR}" MATCHES "/_CPack_Packages/")
  return()
endif()
set(norvu_files "")
if(EXISTS "${norvu_record}.files")
  file(STRINGS "${norvu_record}.files" norvu_files)
endif()
list(APPEND norvu_files ${CMAKE_INSTALL_MANIFEST_FILES})
list(REMOVE_DUPLICATES norvu_files)
list(JOIN norvu_files "\n" norvu_files)
list(JOIN norvu_created "\n" norvu_created)
file(WRITE "${norvu_record}.files" "${norvu_files}\n")
file(WRITE "${norvu_record}.dirs" "${norvu_created}\n")
