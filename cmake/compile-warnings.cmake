# The warnings the project's own code is held to, set on each of its targets rather than on
# the whole directory tree: code built here from elsewhere (GoogleTest's sources in the cross
# build) keeps its own options. With CMAKE_COMPILE_WARNING_AS_ERROR (on in every preset) a
# warning fails the build.
#
# Called once at the end of the top-level CMakeLists.txt, it reaches every target that the
# project's folders define, so that a new target or folder needs no line of its own.
set(TESSALY_WARNING_OPTIONS
    $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-Wall -Wextra -Wpedantic>)

function(tessaly_add_warnings_below directory)
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${TESSALY_WARNING_OPTIONS})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdirectory}" NORMALIZE inside_project)
    if(inside_project)
      tessaly_add_warnings_below("${subdirectory}")
    endif()
  endforeach()
endfunction()
