/*
 * Opens first and inspects the descriptor afterwards, so the checks apply to the very file the
 * caller receives, even if the name changes meanwhile.
 */
#include "dos/own_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexilo {

int openOwnFile(const std::string& hostName, struct stat& st, OwnFileFailure& failure) {
    // Non-blocking, so that a FIFO is refused below instead of waited on.
    int fd = ::open(hostName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        failure.code = errno;
        // O_NOFOLLOW makes open fail with ELOOP when the last component is a link.
        failure.why = failure.code == ELOOP ? "a symbolic link, not followed" : std::strerror(failure.code);
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        failure.code = errno;
        failure.why = std::strerror(failure.code);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // No call failed here, so errno has nothing to report.
        failure.code = EINVAL;
        failure.why = "not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace vexilo
