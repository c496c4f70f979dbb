// A frame as a PNG file: 640x480 RGB, the palette applied, the cursor never
// drawn. The same frame always gives the same bytes (fixed compression, no
// time chunk), so snapshots can be compared byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace vexilo {

enum class SnapshotWrite : uint8_t {
    Replace,  // a file of that name is replaced
    NewOnly,  // a file of that name stays, and the snapshot is not written
};

// Through the program's safe write (dos/safe_file.h): 0, or why the file was
// not written completely, as an errno (EEXIST: NewOnly found the name taken;
// EINVAL: a non-regular file has it).
int writePngSnapshot(const std::string& path, const Frame& frame, SnapshotWrite how = SnapshotWrite::Replace);

}  // namespace vexilo
