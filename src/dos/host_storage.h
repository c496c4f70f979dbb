// The two promises of the file system that a browser keeps in its own way.
// Natively they are plain POSIX calls. In a web page (Emscripten) the files
// live in memory: flock there always succeeds, so the exclusive lock is a
// Web Lock held for the page's lifetime, and fsync does nothing, so making
// files durable is a flush of the in-memory files to IndexedDB.
#pragma once

namespace vexilo {

// flock(fd, LOCK_EX | LOCK_NB): 0, or -1 with errno (EWOULDBLOCK when
// another program holds it).
int lockExclusive(int fd);
// Before the locked file is closed (natively the close itself unlocks it).
void unlockExclusive(int fd);
// fsync of an open directory after a rename into it: 0, or -1 with errno.
int syncDirectory(int fd);

}  // namespace vexilo
