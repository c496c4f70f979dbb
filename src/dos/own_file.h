// Opening a file that the program keeps for itself in the current directory
// (the work file and its lock): never through a symbolic link, and only a
// regular file, so that nothing else is emptied, created or read in its place.
#pragma once

#include <sys/stat.h>

#include <string>

namespace vexilo {

struct OwnFileFailure {
    int code = 0;     // errno for the report
    std::string why;  // the report's text
};

// Opens the host file for reading and writing, creating it when missing and
// leaving its content as it is; its identity goes to st. Returns the
// descriptor, or -1 with failure filled in and nothing touched.
int openOwnFile(const std::string& hostName, struct stat& st, OwnFileFailure& failure);

}  // namespace vexilo
