# The Debian packages, made by CPack from this build (`cpack --preset debian` after the
# default build, or `cpack -G DEB` in any build folder):
#   quillmoor-tessaly-cli  the command line, its manual page and shell completions; no Qt,
#                          so it installs on servers without a desktop;
#   quillmoor-tessaly      the window program, its desktop entry, icon and AppStream
#                          metadata. It stands alone: the windows do not call the command line.
# Each package is one install component (cli, gui). The dependencies are those that
# dpkg-shlibdeps finds in the programs; the only one written here is the window font, which
# the program asks fontconfig for by name.

set(TESSALY_PACKAGE_MAINTAINER "Quillmoor Workshop <packages@example.com>" CACHE STRING
    "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmoor-tessaly)
set(CPACK_PACKAGE_VENDOR "Quillmoor Workshop")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The programs are built with debug information; the packages carry them stripped.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TESSALY_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TESSALY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TESSALY_MAKER_HOME_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quillmoor-tessaly-cli)
# A program that others call only through its command line and output: a package of any
# architecture answers another architecture's dependency on it. (CPack of CMake 3.25 writes
# no Multi-Arch field; debian_control_fields.cmake adds it after packing.)
set(CPACK_TESSALY_EXTRA_FIELDS_QUILLMOOR_TESSALY_CLI "Multi-Arch: foreign")
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "find files by name, digest or version information (command line)
Searches a folder tree and lists the full paths of the files that match: by
file name, by MD5, SHA-1 or SHA-256 digest, by a list of digests, or by the
publisher or description in a program's version information, each compared
against a wildcard pattern. Prints plain paths, NUL-separated paths or JSON
Lines, for scripts, pipelines and machines without a desktop.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME quillmoor-tessaly)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION utils)
# The window font, and xdg-open, through which the entry actions open files, folders and
# web pages.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "fonts-wine, xdg-utils")
set(CPACK_DEBIAN_GUI_PACKAGE_SUGGESTS quillmoor-tessaly-cli)
set(CPACK_COMPONENT_GUI_DESCRIPTION
    "find files by name, digest, publisher or description
Searches a folder tree and lists the full paths of the files that match: by
file name, by MD5 or SHA-1 digest, or by the publisher or description in a
program's version information, each compared against a wildcard pattern.
The found files can be opened, shown in their folder, copied, deleted or
looked up on the web, and the list exported to a log file.")

# Laid into each package's tree before it is packed: the copyright file, the change log
# and compressed manual pages, as Debian's policy asks of every package.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_package_files.cmake)
set(CPACK_TESSALY_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_control_fields.cmake)

include(CPack)
