// A frame as a PNG file: 640x480 RGB, the palette applied, the cursor never
// drawn. The same frame always gives the same bytes (fixed compression, no
// time chunk), so snapshots can be compared byte for byte.
#pragma once

#include <string>

#include "host/host.h"

namespace vexilo {

// Through the program's safe write (dos/safe_file.h); false when the file
// cannot be written completely or a non-regular file has its name.
bool writePngSnapshot(const std::string& path, const Frame& frame);

}  // namespace vexilo
