# debian-cross.cmake -- cross-builds for another Debian architecture (arm64: NORVU_DEB_ARCH) with
# Debian's cross compilers (crossbuild-essential-ARCH) against that architecture's multiarch
# libraries (the :ARCH -dev packages), which sit beside the machine's own in /usr/lib/TRIPLET.
# Nothing comes from the build machine's own library folders.
set(NORVU_DEB_ARCH arm64 CACHE STRING "Debian architecture to build for")
# CMake's compiler checks read this file again in projects of their own: hand them the name.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORVU_DEB_ARCH)

# The GNU triplet and CPU as dpkg names them for that architecture.
foreach(what GNU_TYPE GNU_CPU MULTIARCH)
  execute_process(COMMAND dpkg-architecture -a${NORVU_DEB_ARCH} -qDEB_HOST_${what}
                  OUTPUT_VARIABLE norvu_host_${what} OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE norvu_status)
  if(norvu_status OR NOT norvu_host_${what})
    message(FATAL_ERROR "dpkg-architecture does not know the architecture '${NORVU_DEB_ARCH}' "
      "(Debian package dpkg-dev)")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${norvu_host_GNU_CPU})
set(CMAKE_C_COMPILER ${norvu_host_GNU_TYPE}-gcc)
set(CMAKE_CXX_COMPILER ${norvu_host_GNU_TYPE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${norvu_host_MULTIARCH})

# pkg-config reads the target's .pc files alone: without this it would hand back the build
# machine's SDL, whose headers differ in the configuration they record.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${norvu_host_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
