#include "dos/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "dos/host_storage.h"

namespace vexilo {

namespace {

// NAME_MAX of the usual file systems; the temporary name must fit it too.
constexpr std::size_t MaxNameBytes = 255;
constexpr std::string_view TempSuffix = ".XXXXXX";

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

SafeFile::~SafeFile() { abandon(); }

bool SafeFile::begin(const std::string& hostTarget) {
    abandon();
    error_ = 0;
    target_ = hostTarget;
    std::size_t slash = hostTarget.rfind('/');
    std::string base = slash == std::string::npos ? hostTarget : hostTarget.substr(slash + 1);
    if (hostTarget.empty())
        error_ = ENOENT;
    else if (hostTarget.find('\0') != std::string::npos)
        error_ = EINVAL;
    else if (base.empty())
        error_ = EISDIR;  // "dir/" names a directory, never a file
    if (error_) return false;
    std::size_t room = MaxNameBytes - 1 - TempSuffix.size();
    if (base.size() > room) base.resize(room);
    std::string temp = (slash == std::string::npos ? std::string() : hostTarget.substr(0, slash + 1)) + "." +
                       base + std::string(TempSuffix);
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    fd_ = fd;
    temp_ = temp;
    if (::fchmod(fd_, 0644) != 0) {
        error_ = errno;
        abandon();
        return false;
    }
    return true;
}

bool SafeFile::write(const void* data, std::size_t size) {
    if (fd_ < 0) {
        if (!error_) error_ = EBADF;
        return false;
    }
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        errno = 0;
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = errno ? errno : ENOSPC;
            abandon();
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SafeFile::commit() {
    if (fd_ < 0) {
        if (!error_) error_ = EBADF;
        return false;
    }
    if (::fsync(fd_) != 0) {
        error_ = errno;
        abandon();
        return false;
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        error_ = errno;
        abandon();
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = errno;
        abandon();
        return false;
    }
    temp_.clear();
    // The new name is only durable once the directory is flushed as well.
    int dfd = ::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        error_ = errno;
        return false;
    }
    int rc = syncDirectory(dfd);
    int e = errno;
    ::close(dfd);
    // Some file systems cannot flush a directory; the rename is done there.
    if (rc != 0 && e != EINVAL) {
        error_ = e;
        return false;
    }
    return true;
}

void SafeFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace vexilo
