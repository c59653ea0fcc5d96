# windows-exe.cmake -- what norvu.exe carries beside its code (included through
# cmake/platforms/windows.cmake once the norvu target exists): the program icon and the
# version record, no exports and no import library, and the link map from which
# tools/windows.sh picks the notices the zip must hold.

# A program, not a library: CMake's MinGW rule writes an import library for every program.
string(REPLACE " -Wl,--out-implib,<TARGET_IMPLIB>" "" CMAKE_CXX_LINK_EXECUTABLE
       "${CMAKE_CXX_LINK_EXECUTABLE}")

# Every object the link takes, with the archive it came from.
set(NORVU_LINK_MAP ${CMAKE_BINARY_DIR}/norvu.map)
target_link_options(norvu PRIVATE "LINKER:-Map=${NORVU_LINK_MAP}")

# The icon: assets/paint.cpp's desktop icon drawn at the sizes Windows shows, by a build of
# that program for this machine (its compiler and libpng, not the cross build's), then packed
# by icotool: 16, 32 and 48 as bitmaps, 256 as PNG, as Windows' own icons are.
find_program(NORVU_HOST_CXX NAMES g++ c++ REQUIRED)
find_program(NORVU_ICOTOOL icotool REQUIRED)  # Debian's icoutils
execute_process(
  COMMAND env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u PKG_CONFIG_SYSROOT_DIR
          pkg-config --cflags --libs libpng
  OUTPUT_VARIABLE host_png OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE host_png_result)
if(NOT host_png_result EQUAL 0)
  message(FATAL_ERROR "no libpng for this machine (Debian's libpng-dev): the icon is drawn by "
    "assets/paint.cpp, built here")
endif()
separate_arguments(host_png UNIX_COMMAND "${host_png}")
set(icon_dir ${CMAKE_BINARY_DIR}/icon)
set(paint ${icon_dir}/paint)
set(norvu_ico ${icon_dir}/norvu.ico)
add_custom_command(OUTPUT ${paint}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
  COMMAND ${NORVU_HOST_CXX} -std=c++20 -O2 ${PROJECT_SOURCE_DIR}/assets/paint.cpp ${host_png}
          -o ${paint}
  DEPENDS ${PROJECT_SOURCE_DIR}/assets/paint.cpp VERBATIM)
add_custom_command(OUTPUT ${norvu_ico}
  COMMAND ${paint} --icons ${icon_dir} 16 32 48 256
  COMMAND ${NORVU_ICOTOOL} -c -o ${norvu_ico} icon-16.png icon-32.png icon-48.png
          -r icon-256.png
  WORKING_DIRECTORY ${icon_dir} DEPENDS ${paint} VERBATIM)

# The version record: the project's version, and the copyright line of LICENSE.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE norvu_copyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT norvu_copyright)
  message(FATAL_ERROR "no copyright line in LICENSE, which the version record quotes")
endif()
set(norvu_version_words "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(word "${PROJECT_VERSION_${part}}")
  if(word STREQUAL "")
    set(word 0)
  endif()
  list(APPEND norvu_version_words ${word})
endforeach()
list(JOIN norvu_version_words "," norvu_version_words)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(${PROJECT_SOURCE_DIR}/dist/windows/norvu.rc.in ${CMAKE_BINARY_DIR}/norvu.rc @ONLY)

enable_language(RC)
target_sources(norvu PRIVATE ${CMAKE_BINARY_DIR}/norvu.rc ${norvu_ico})
set_source_files_properties(${CMAKE_BINARY_DIR}/norvu.rc PROPERTIES OBJECT_DEPENDS ${norvu_ico})
