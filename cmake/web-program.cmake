# web-program.cmake -- how norvu is linked into the page (cmake/platforms/web.cmake).
# The event loop blocks in SDL_WaitEvent, which sleeps in the page's own event loop through
# ASYNCIFY; the sleep is reached by direct calls only, so indirect calls are left as they are.
# The page gives the module its data files before main runs (sys/web/index.html), and reads its
# end through onExit: EXIT_RUNTIME runs the exit handlers, as at a desktop exit.
target_link_options(norvu PRIVATE
  -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT "-sASYNCIFY_IMPORTS=['web_sleep']"
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']")
