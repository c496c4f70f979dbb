#include "dos/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dos/host_storage.h"
#include "dos/own_file.h"
#include "dos/paths.h"
#include "dos/runtime_error.h"

namespace vexilo {

void FileLock::acquire(std::string_view dosName) {
    // A second acquire drops the earlier lock first, even if it then throws.
    release();
    const std::string name = hostPath(dosName);
    struct stat st {};
    OwnFileFailure failure;
    int fd = openOwnFile(name, st, failure);
    if (fd < 0) throw RuntimeError{failure.code, "lock of " + name + ": " + failure.why};
    if (lockExclusive(fd) != 0) {
        // Saved first, since close may overwrite errno.
        int code = errno;
        ::close(fd);
        std::string why = code == EWOULDBLOCK ? "in use by another Vexilo in this directory" : std::strerror(code);
        throw RuntimeError{code, "lock of " + name + ": " + why};
    }
    fd_ = fd;
}

int FileLock::moveTo(int fd) {
    // Locked through fd first, the old one let go, and only then a
    // descriptor of the lock's own: a run at its descriptor limit needs no
    // more than it had.
    if (lockExclusiveAgain(fd) != 0) return errno;
    // Not unlocked: in a web page the lock is the workspace's and stays.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return fd_ >= 0 ? 0 : errno;
}

void FileLock::release() {
    if (fd_ < 0) return;
    unlockExclusive(fd_);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace vexilo
