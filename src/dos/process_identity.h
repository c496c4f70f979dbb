// Who made a file: this host's name and whether a process of this host is
// gone, for names that carry their maker (temporary files, directories
// built aside), so that a later run can tell what a killed one left.
#pragma once

#include <sys/types.h>

#include <string>

namespace vexilo {

// The host's name, usable inside a file name ('/' replaced by '_');
// "localhost" when it has none.
const std::string& thisHostName();

// True when no process of this host has that pid any more.
bool processGone(pid_t pid);

}  // namespace vexilo
