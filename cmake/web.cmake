# web.cmake -- the browser build's libraries and link (emscripten): SDL 1.2 with our browser
# back-end, SDL_image, SDL_ttf, libpng, FreeType and zlib, all static, from the prefix
# tools/web-libs.sh builds (NORVU_WEB_PREFIX). SDL is libSDL12.a there: emcc reads -lSDL as its
# own JavaScript SDL, which is another library.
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

# The event loop blocks in SDL_WaitEvent, which sleeps in the page's own event loop through
# ASYNCIFY; the sleep is reached by direct calls only, so indirect calls are left as they are.
# The page gives the module its data files before main runs (sys/web/index.html), and reads its
# end through onExit: EXIT_RUNTIME runs the exit handlers, as at a desktop exit.
function(norvu_web_link target)
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_IMPORTS=['web_sleep']"
    -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']")
endfunction()
