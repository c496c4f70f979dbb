#include "dos/saved_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dos/host_storage.h"
#include "dos/safe_file.h"

namespace vexilo {

namespace {

constexpr std::size_t MarkBytes = 65;  // the line, line feed included

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string savedMarkText(const struct stat& file) {
    char line[MarkBytes + 1];
    std::snprintf(line, sizeof line, "VEXILO SAVED %020lld %020lld %09ld\n", static_cast<long long>(file.st_size),
                  static_cast<long long>(file.st_mtim.tv_sec), static_cast<long>(file.st_mtim.tv_nsec));
    return line;
}

int writeSavedMark(const std::string& markPath, const struct stat& file) {
    const std::string text = savedMarkText(file);
    SafeFile mark;
    if (mark.begin(markPath) && mark.write(text.data(), text.size()) && mark.commit()) return 0;
    return mark.error() ? mark.error() : EIO;
}

int removeSavedMark(const std::string& markPath) {
    if (storageCalls().unlink(markPath.c_str()) != 0) return errno == ENOENT ? 0 : errno;
    int dir = ::open(directoryOf(markPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    int rc = syncDirectory(dir);
    int code = errno;
    ::close(dir);
    // A file system that cannot flush a directory has the removal done.
    return rc == 0 || code == EINVAL ? 0 : code;
}

bool savedMarkVouchesFor(const std::string& markPath, const struct stat& file) {
    int fd = ::open(markPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    char bytes[MarkBytes + 1];
    struct stat st {};
    ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(MarkBytes)
                    ? ::pread(fd, bytes, sizeof bytes, 0)
                    : -1;
    ::close(fd);
    return n == static_cast<ssize_t>(MarkBytes) && std::string(bytes, MarkBytes) == savedMarkText(file);
}

}  // namespace vexilo
