# Cross build for Windows (32-bit) with Debian's MinGW-w64 compilers; see mingw-w64-common.cmake.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TESSALY_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
