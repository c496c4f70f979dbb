// The mark "saved since the last change": a small file beside a file that
// the program keeps for itself (the work file), never inside it, saying that
// everything the file holds is also in files a whole Save wrote. A run that
// ends without Quit leaves the file behind; the next start keeps its content
// (recovers it) only when no mark vouches for it.
//
// The rule that makes the mark safe: it is written only once a whole Save is
// complete and on disk, and removed, the removal on disk too, before the
// first change after it reaches the file; so a process killed at any moment
// never leaves a mark beside unsaved changes. The mark also names the file's
// size and modification time as they were when it was written: a mark that
// does not match the file as it is (the file changed by a program that knew
// nothing of it, or the mark left without its file) vouches for nothing.
//
// Used alike by the desktop program and the web page. Both durability steps
// end in syncDirectory (host_storage.h): natively an fsync of the directory,
// in a web page the flush of the workspace to the browser's storage.
#pragma once

#include <sys/stat.h>

#include <string>

namespace vexilo {

// The mark's one line: "VEXILO SAVED size mtime-seconds mtime-nanoseconds",
// each number in fixed width, and a line feed.
std::string savedMarkText(const struct stat& file);

// Writes the mark at markPath for the file described by file (its fstat),
// through the safe write: 0, or an errno with no mark written.
int writeSavedMark(const std::string& markPath, const struct stat& file);

// Removes the mark and flushes its directory, so that the removal is on disk
// before the caller changes the file: 0 (also when there was no mark), or an
// errno.
int removeSavedMark(const std::string& markPath);

// Whether a well-formed mark at markPath vouches for the file as file
// describes it now.
bool savedMarkVouchesFor(const std::string& markPath, const struct stat& file);

}  // namespace vexilo
