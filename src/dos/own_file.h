// Opening a file that the program keeps for itself in the current directory
// (the work file and its lock): never through a symbolic link, and only a
// regular file, so that nothing else is emptied, created or read in its place.
#pragma once

#include <sys/stat.h>

#include <functional>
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

// Makes a new empty file for the host name, open for reading and writing, in
// place of the regular file of that name if there is one. That file is never
// written nor emptied: its other hard links keep their content. Before the
// new file takes the name, beforeNamed (when given) gets its descriptor and
// may refuse with an errno, which leaves everything as it was. A symbolic
// link, a directory or anything but a regular file of that name is refused
// and left alone. Returns the descriptor (identity in st), or -1 with
// failure filled in.
int createOwnFile(const std::string& hostName, struct stat& st, OwnFileFailure& failure,
                  const std::function<int(int)>& beforeNamed = {});

}  // namespace vexilo
