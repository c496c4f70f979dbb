// The number of files the process may hold open. A Save series keeps every
// file it writes open until the whole series is in place, and a series of
// 100 000 icons is 1 667 files, more than the usual soft limit of 1 024.
#pragma once

#include <cstddef>

namespace vexilo {

// Raises the soft limit on open descriptors to the hard one (once is
// enough; harmless again) and returns the soft limit then in force.
std::size_t raiseDescriptorLimit();

// The descriptors open in this process now: the entries of /proc/self/fd,
// or where that cannot be read, the descriptors below the limit that are
// open.
std::size_t descriptorsInUse();

}  // namespace vexilo
