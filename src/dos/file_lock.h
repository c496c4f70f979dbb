// An advisory lock on a file, held for as long as the object lives: two
// programs in one directory must not share a work file.
#pragma once

#include <string_view>

namespace vexilo {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens (creating it if missing, never emptying it) the file named by
    // the DOS path and locks it. Throws RuntimeError when it cannot be
    // opened or another process holds the lock (EWOULDBLOCK).
    void acquire(std::string_view dosName);
    void release();
    bool held() const { return fd_ >= 0; }
    // The locked file, open for reading and writing; -1 when none is held.
    int descriptor() const { return fd_; }
    // Locks the open file fd, which takes the place of the locked one, and
    // lets the old one go: 0, or an errno with the lock where it was.
    int moveTo(int fd);

private:
    int fd_ = -1;
};

}  // namespace vexilo
