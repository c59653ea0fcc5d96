# web.cmake -- the platform files of the browser build (emscripten; included by CMakeLists.txt
# before the core library is defined). The browser's own back-end of SDL (sys/web/) is built
# into SDL itself, so the game has neither an X display to watch nor a message box.
# Its libraries: SDL 1.2 with that back-end, SDL_image, SDL_ttf, libpng, FreeType and zlib, all
# static, from the prefix tools/web-libs.sh builds (NORVU_WEB_PREFIX). SDL is libSDL12.a there:
# emcc reads -lSDL as its own JavaScript SDL, which is another library.
set(NORVU_PLATFORM_SOURCES sys/null/x_watch.cpp sys/null/fail_box.cpp sys/null/x_visual.cpp
  sys/null/event_wait.cpp)
set(NORVU_PLATFORM_LIBS "")
set(NORVU_WEB_PREFIX "" CACHE PATH "The web libraries' prefix (tools/web-libs.sh)")
if(NOT EXISTS ${NORVU_WEB_PREFIX}/lib/libSDL12.a)
  message(FATAL_ERROR "no web libraries in '${NORVU_WEB_PREFIX}' (NORVU_WEB_PREFIX): make web builds them")
endif()
add_library(PkgConfig::SDL INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${NORVU_WEB_PREFIX}/include/SDL;${NORVU_WEB_PREFIX}/include"
  INTERFACE_LINK_LIBRARIES "${NORVU_WEB_PREFIX}/lib/libSDL_ttf.a;${NORVU_WEB_PREFIX}/lib/libSDL_image.a;${NORVU_WEB_PREFIX}/lib/libSDL12.a;${NORVU_WEB_PREFIX}/lib/libfreetype.a;${NORVU_WEB_PREFIX}/lib/libpng16.a;${NORVU_WEB_PREFIX}/lib/libz.a")

# The checkout's folder stays out of the program: two checkouts give the same bytes.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)

# How the program is linked into the page.
set(NORVU_PLATFORM_PROGRAM ${CMAKE_CURRENT_LIST_DIR}/../web-program.cmake)
