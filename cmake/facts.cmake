# facts.cmake -- the build facts tools/facts.sh detects, read into CMake (included first by
# CMakeLists.txt): the Makefile, the scripts and CMake take each from the one detector.
# Sets NORVU_SDL_SYSTEM (classic, sdl12-compat or none), NORVU_COMPAT_DIR (sdl12-compat's side
# folder), NORVU_SDL_SIDE (that folder where it holds an sdl12-compat of its own, else empty),
# NORVU_WIN_SOURCES_DEFAULT (the Windows tarballs' folder, absolute) and NORVU_REAL_FONTS (the
# font packages the font check runs over), each from the fact of the same name.
# A cross build (cmake/debian-cross.cmake) asks about its target's libraries.
set(norvu_facts_env "")
if(CMAKE_CROSSCOMPILING AND NORVU_DEB_ARCH)
  set(norvu_facts_env NORVU_FACTS_ARCH=${NORVU_DEB_ARCH})
endif()
execute_process(
  COMMAND env ${norvu_facts_env} sh -c ". tools/facts.sh && facts_for_cmake"
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/..
  OUTPUT_VARIABLE norvu_facts RESULT_VARIABLE norvu_facts_status)
if(NOT norvu_facts_status EQUAL 0)
  message(FATAL_ERROR "tools/facts.sh did not run: ${norvu_facts_status}")
endif()
string(REPLACE "\n" ";" norvu_facts "${norvu_facts}")
foreach(line IN LISTS norvu_facts)
  if(line MATCHES "^([a-z_]+)=(.*)$")
    string(TOUPPER "NORVU_${CMAKE_MATCH_1}" name)
    set(${name} "${CMAKE_MATCH_2}")
  endif()
endforeach()
separate_arguments(NORVU_REAL_FONTS UNIX_COMMAND "${NORVU_REAL_FONTS}")
# Relative to the top of the checkout, as the scripts read it.
get_filename_component(NORVU_WIN_SOURCES_DEFAULT "${NORVU_WIN_SOURCES}" ABSOLUTE
                       BASE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
unset(NORVU_WIN_SOURCES)  # the cache variable of that name is the tree's own choice
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/../tools/facts.sh)
