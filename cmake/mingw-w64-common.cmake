# What both MinGW-w64 toolchain files share; they set CMAKE_SYSTEM_PROCESSOR and
# TESSALY_MINGW_TRIPLE, then include this file.
# Cross build for Windows with Debian's MinGW-w64 compilers (posix thread model, so that
# std::thread and std::mutex work). The runtime libraries are linked in statically, so the
# .exe files run under Wine or on Windows without any MinGW DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TESSALY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALY_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSALY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and the command line run under Wine when they are run here. The 64-bit programs go
# through Wine's 64-bit loader by name: Debian's `wine` starts the 32-bit loader whenever
# wine32 is installed, and that one cannot start on a kernel without 32-bit support.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  find_program(TESSALY_WINE_LOADER NAMES wine64 wine PATHS /usr/lib/wine)
else()
  find_program(TESSALY_WINE_LOADER NAMES wine)
endif()
if(TESSALY_WINE_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSALY_WINE_LOADER})
endif()
