#include "dos/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dos/host_storage.h"
#include "dos/paths.h"
#include "dos/runtime_error.h"

namespace vexilo {

void FileLock::acquire(std::string_view dosName) {
    release();
    const std::string name = hostPath(dosName);
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        int code = errno;
        throw RuntimeError{code, "lock of " + name + ": " + std::strerror(code)};
    }
    if (lockExclusive(fd) != 0) {
        int code = errno;
        ::close(fd);
        std::string why = code == EWOULDBLOCK ? "in use by another Vexilo in this directory" : std::strerror(code);
        throw RuntimeError{code, "lock of " + name + ": " + why};
    }
    fd_ = fd;
}

void FileLock::release() {
    if (fd_ < 0) return;
    unlockExclusive(fd_);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace vexilo
