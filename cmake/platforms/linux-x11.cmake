# linux-x11.cmake -- the platform files of the Linux build, whose window is on an X display
# (included by CMakeLists.txt before the core library is defined).
# The display's or the window's loss ends the game through Xlib's own handlers; there is no
# message box, since a fatal line always has a stream to go to.
set(NORVU_PLATFORM_SOURCES sys/x11/x_watch.cpp sys/null/fail_box.cpp sys/x11/x_visual.cpp
  sys/x11/event_wait.cpp)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
set(NORVU_PLATFORM_LIBS PkgConfig::X11)
