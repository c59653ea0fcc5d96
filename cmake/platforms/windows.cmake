# windows.cmake -- the platform files of the Windows build, cross-built with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake; included by CMakeLists.txt before the core library is defined).
# A fatal line with no console to go to is shown in a message box; SDL's own events tell of a
# window that goes away, so there is no X display to watch.
set(NORVU_PLATFORM_SOURCES sys/windows/fail_box.cpp sys/null/x_watch.cpp sys/null/x_visual.cpp
  sys/windows/event_wait.cpp)
set(NORVU_PLATFORM_LIBS "")
# A static archive before an import library (set here: the platform files replace a
# toolchain's choice). MinGW's sysroot holds both libz.a and libz.dll.a, and the import
# library would make the program need zlib1.dll; SDL has only SDL.dll's import library.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a)
# What norvu.exe carries beside its code: icon, version record, link map.
set(NORVU_PLATFORM_PROGRAM ${CMAKE_CURRENT_LIST_DIR}/../windows-exe.cmake)
