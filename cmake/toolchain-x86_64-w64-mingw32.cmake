# Cross build for Windows (64-bit) with Debian's MinGW-w64 compilers; see mingw-w64-common.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TESSALY_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
