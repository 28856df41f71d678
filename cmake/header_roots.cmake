# Each library lets its users include its own folder's headers and no other's: the include
# path of a target holds a folder of the build tree with one link in it, named after the
# source folder (`scan/` ...), so `#include "scan/scan_run.h"` resolves only for targets that
# link the scan library. The layering of engine, platform and windows is then checked by the
# build itself.
function(tessaly_header_root folder out_var)
  set(root ${PROJECT_BINARY_DIR}/header-roots/${folder})
  if(NOT EXISTS ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# `target` exposes the headers of `folder` to itself and to everything that links it.
function(tessaly_own_headers target folder)
  tessaly_header_root(${folder} root)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
