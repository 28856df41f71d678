// The file-information operations of this system, as the front ends hand them to the match
// evaluation with each request.
#pragma once

#include "scan/file_info_port.h"

namespace tessaly {

FileInfoOperations SystemFileInfoOperations();

}  // namespace tessaly
