# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 toolchain (posix thread model, which
# std::thread and std::mutex need), against the libraries scripts/windows builds into its cache.
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The libraries are looked for in ORVANE_WINDOWS_PREFIX: a -D value, else the environment's
# ORVANE_WINDOWS_PREFIX, else the prefix inside the cache folder (ORVANE_WINDOWS_CACHE, by default
# ~/.cache/orvane-windows). Nothing from the Linux system is ever found for the Windows build:
# only the prefix and the toolchain's own sysroot are searched.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVANE_WINDOWS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_WINDOWS_TRIPLET}-windres)

if(NOT ORVANE_WINDOWS_PREFIX)
  if(DEFINED ENV{ORVANE_WINDOWS_PREFIX})
    set(ORVANE_WINDOWS_PREFIX "$ENV{ORVANE_WINDOWS_PREFIX}")
  elseif(DEFINED ENV{ORVANE_WINDOWS_CACHE})
    set(ORVANE_WINDOWS_PREFIX "$ENV{ORVANE_WINDOWS_CACHE}/prefix")
  else()
    set(ORVANE_WINDOWS_PREFIX "$ENV{HOME}/.cache/orvane-windows/prefix")
  endif()
endif()
# try_compile() projects read this file again without the -D values: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVANE_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${ORVANE_WINDOWS_PREFIX}" /usr/${ORVANE_WINDOWS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see the Windows .pc files only, never the host's.
set(ENV{PKG_CONFIG_LIBDIR}
    "${ORVANE_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${ORVANE_WINDOWS_TRIPLET}/lib/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# moc, rcc and uic run on the build machine: Debian's own Qt supplies them, which is why the
# Windows Qt is built from the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# Windows programs run at build time (tests, tools) go through Wine, with the prefix's DLLs found.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/wine-run")
