// The calls by which files are written durably and put in place, in one seam.
//
// Natively they are plain POSIX calls. In a web page (Emscripten) the files
// live in memory: flock there always succeeds, so the exclusive lock is the
// Web Lock that the page took before the program started, and fsync does
// nothing, so making files durable is storing the changed parts of the
// in-memory files in IndexedDB.
//
// The safe write (safe_file.h), the work file's creation and the saved mark
// reach the file system's writes, flushes, links, renames and removals only
// through storageCalls(), so a test can put calls of its own in their place:
// to record their order (every write of a file before its flush, every flush
// before the first rename, one directory flush after the last) or to make
// one of them fail.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace vexilo {

struct StorageCalls {
    // write(2): bytes written, or -1 with errno.
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    // fdatasync(2) of a file's content. May be called from several threads
    // at once (a Save flushes its files in parallel).
    int (*flushData)(int fd);
    // fsync(2) of an open directory after a name in it changed.
    int (*flushDirectory)(int fd);
    // linkat(2): a new name for a file, never replacing one.
    int (*link)(int fromDir, const char* from, int toDir, const char* to, int flags);
    // renameat2(2) (flags 0 or RENAME_NOREPLACE) between paths.
    int (*rename)(const char* from, const char* to, unsigned flags);
    // unlink(2).
    int (*unlink)(const char* path);
};

// The calls in force: the real ones unless a test put others in place.
const StorageCalls& storageCalls();
const StorageCalls& realStorageCalls();
// Puts calls in place of the real ones until called again; nullptr restores
// the real ones. Not for use while a write is under way.
void useStorageCalls(const StorageCalls* calls);

// flock(fd, LOCK_EX | LOCK_NB): 0, or -1 with errno (EWOULDBLOCK when
// another program holds it).
int lockExclusive(int fd);
// The lock moves to a file that takes the place of the locked one: locks fd
// too. In a web page the lock is the workspace's, already held: nothing to do.
int lockExclusiveAgain(int fd);
// Before the locked file is closed (natively the close itself unlocks it).
void unlockExclusive(int fd);
// storageCalls().flushDirectory: 0, or -1 with errno.
int syncDirectory(int fd);
// storageCalls().write until every byte is written, an interrupted call
// tried again: true, or false with the errno in `error` (ENOSPC for a write
// that wrote nothing).
bool writeAll(int fd, const void* data, std::size_t size, int& error);

}  // namespace vexilo
