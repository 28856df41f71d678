# The version is written in one place only, project(VERSION) in the top CMakeLists.txt. Made
# from it here: the header the programs read it from (target tessaly_version), the Windows
# resource scripts and manifests, and the manual pages.
set(TESSALY_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

configure_file(${PROJECT_SOURCE_DIR}/cmake/tessaly_version.h.in
               ${TESSALY_GENERATED_DIR}/version/tessaly_version.h @ONLY)
add_library(tessaly_version INTERFACE)
target_include_directories(tessaly_version INTERFACE ${TESSALY_GENERATED_DIR}/version)

# A version resource takes the four numbers apart.
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    set(PROJECT_VERSION_${part} 0)
  endif()
endforeach()
set(TESSALY_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")

# The scripts name their manifests and each other by file name alone, so they are made side by
# side.
set(TESSALY_WINDOWS_RESOURCES_DIR ${TESSALY_GENERATED_DIR}/windows)
foreach(file quillmoor-tessaly.rc quillmoor-tessaly.manifest quillmoor-tessaly-cli.rc
             quillmoor-tessaly-cli.manifest version_info.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/${file}.in
                 ${TESSALY_WINDOWS_RESOURCES_DIR}/${file} @ONLY)
endforeach()

set(TESSALY_MAN_DIR ${TESSALY_GENERATED_DIR}/man)
configure_file(${PROJECT_SOURCE_DIR}/resources/quillmoor-tessaly.1.in
               ${TESSALY_MAN_DIR}/quillmoor-tessaly.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cli/doc/quillmoor-tessaly-cli.1.in
               ${TESSALY_MAN_DIR}/quillmoor-tessaly-cli.1 @ONLY)
