# The programs run as root over files that others wrote, so every build for Linux carries
# the hardening Debian gives its own packages (dpkg-buildflags with hardening=+all): a
# checked libc (_FORTIFY_SOURCE), a protected stack, stack-clash probes, position
# independence and a read-only relocation table bound at start (RELRO, BIND_NOW).
#
# _FORTIFY_SOURCE needs an optimising build, so the Debug configurations go without it; so
# do the sanitizer builds, whose own interceptors do that checking and more. The Windows
# cross build keeps MinGW's defaults: its stack protector needs a library of its own, and
# RELRO and BIND_NOW are ELF's.
include(CheckPIESupported)

if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection
                      -Wformat -Werror=format-security)
  if(NOT "${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS}" MATCHES "-fsanitize=")
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
