# install-package.cmake -- run by CPack alone, into the .deb's tree: lintian's notes on the
# package (share/lintian/overrides/norvu). A make install writes none of this.
# Set by install.cmake: NORVU_OVERRIDES, NORVU_OVERRIDES_NO_HOMEPAGE, NORVU_HOMEPAGE,
# NORVU_METAINFO, NORVU_OVERRIDES_STAGE (the file the notes are put together in).
#
# The notes that the design itself needs are always there. Those that a package without a home
# page needs are added only where the installed tools say so, since lintian flags a note on a
# tag it does not know (alien-tag) or that nothing raised (unused-override): when no home page
# was configured, the installed lintian knows the tag it would raise, and the installed
# appstreamcli finds nothing wrong with the metainfo but the missing home page.
file(READ "${NORVU_OVERRIDES}" norvu_overrides)

set(norvu_appstream_tag appstream-metadata-validation-failed)
find_program(norvu_lintian_explain lintian-explain-tags)
find_program(norvu_appstreamcli appstreamcli)
if(NOT NORVU_HOMEPAGE AND norvu_lintian_explain AND norvu_appstreamcli)
  execute_process(COMMAND "${norvu_lintian_explain}" ${norvu_appstream_tag}
                  RESULT_VARIABLE norvu_unknown_tag OUTPUT_QUIET ERROR_QUIET)
  # The same check as lintian's, without the network: warnings and errors fail it.
  execute_process(COMMAND "${norvu_appstreamcli}" validate --no-net "${NORVU_METAINFO}"
                  OUTPUT_VARIABLE norvu_report ERROR_VARIABLE norvu_report)
  string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" norvu_problems "${norvu_report}")
  set(norvu_tags "")
  foreach(line ${norvu_problems})
    string(REGEX REPLACE "^\n?[EW]: [^ ]*: ([^ ]+).*" "\\1" tag "${line}")
    list(APPEND norvu_tags "${tag}")
  endforeach()
  list(REMOVE_DUPLICATES norvu_tags)
  if(NOT norvu_unknown_tag AND norvu_tags STREQUAL "url-homepage-missing")
    file(READ "${NORVU_OVERRIDES_NO_HOMEPAGE}" norvu_no_homepage)
    string(APPEND norvu_overrides "${norvu_no_homepage}")
  endif()
endif()

file(WRITE "${NORVU_OVERRIDES_STAGE}" "${norvu_overrides}")
file(INSTALL DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides"
     TYPE FILE RENAME norvu FILES "${NORVU_OVERRIDES_STAGE}")
