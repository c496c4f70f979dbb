#include "dos/own_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/host_storage.h"
#include "dos/safe_file.h"

namespace vexilo {

namespace {

constexpr int NameTries = 1000;

int failWith(OwnFileFailure& failure, int code, std::string why = {}) {
    failure.code = code;
    failure.why = why.empty() ? std::strerror(code) : std::move(why);
    return -1;
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

#ifdef __EMSCRIPTEN__
// The browser's file system answers fstat by the name a file was opened
// under, so a file renamed after it was opened could no longer tell its size
// or identity. There the new file is made under its own name once the old
// one is unlinked; the browser has no hard links, so no other name shares
// the old file, and the workspace's lock is held before this is called.
int createUnderItsName(const std::string& hostName, bool exists, struct stat& st, OwnFileFailure& failure,
                       const std::function<int(int)>& beforeNamed) {
    if (exists && storageCalls().unlink(hostName.c_str()) != 0 && errno != ENOENT) return failWith(failure, errno);
    int fd = ::open(hostName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return failWith(failure, errno);
    int code = beforeNamed ? beforeNamed(fd) : 0;
    if (code == 0 && ::fstat(fd, &st) != 0) code = errno;
    if (code != 0) {
        ::close(fd);
        storageCalls().unlink(hostName.c_str());
        return failWith(failure, code);
    }
    return fd;
}
#endif

}  // namespace

int openOwnFile(const std::string& hostName, struct stat& st, OwnFileFailure& failure) {
    // Non-blocking, so that a FIFO is refused below instead of waited on.
    int fd = ::open(hostName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return failWith(failure, errno, errno == ELOOP ? "a symbolic link, not followed" : "");
    if (::fstat(fd, &st) != 0) {
        int code = errno;
        ::close(fd);
        return failWith(failure, code);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failWith(failure, EINVAL, "not a regular file");
    }
    return fd;
}

int createOwnFile(const std::string& hostName, struct stat& st, OwnFileFailure& failure,
                  const std::function<int(int)>& beforeNamed) {
    struct stat old {};
    bool exists = ::lstat(hostName.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return failWith(failure, errno);
    if (exists && S_ISLNK(old.st_mode)) return failWith(failure, ELOOP, "a symbolic link, not followed");
    if (exists && S_ISDIR(old.st_mode)) return failWith(failure, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) return failWith(failure, EINVAL, "not a regular file");

#ifdef __EMSCRIPTEN__
    return createUnderItsName(hostName, exists, st, failure, beforeNamed);
#endif
    const std::string dir = directoryOf(hostName);
    std::string temp;  // the new file's name until it takes hostName, when it has one
    int fd = -1;
#ifndef __EMSCRIPTEN__
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failWith(failure, errno);
#endif
    if (fd < 0) removeStaleTemps(dir);  // what a killed start left on this road
    for (int tries = 0; fd < 0 && tries < NameTries; ++tries) {
        temp = dir + "/" + nextTemporaryName();
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) return failWith(failure, errno);
    }
    if (fd < 0) return failWith(failure, EEXIST);
    auto abandon = [&](int code) {
        ::close(fd);
        if (!temp.empty()) storageCalls().unlink(temp.c_str());
        return failWith(failure, code);
    };
    if (beforeNamed) {
        if (int code = beforeNamed(fd)) return abandon(code);
    }
    if (temp.empty()) {
        // An unnamed file takes a new name directly; an existing one is
        // replaced through a name that lives only until the rename.
        int code = exists ? EEXIST : linkUnnamed(fd, hostName);
        // A file that took the free name meanwhile is another program's.
        if (code == EEXIST && exists) {
            for (int tries = 0; tries < NameTries; ++tries) {
                std::string name = dir + "/" + nextTemporaryName();
                code = linkUnnamed(fd, name);
                if (code != EEXIST) {
                    if (code == 0) temp = name;
                    break;
                }
            }
        }
        if (code != 0) return abandon(code);
    }
    if (!temp.empty()) {
        if (storageCalls().rename(temp.c_str(), hostName.c_str(), 0) != 0) return abandon(errno);
        temp.clear();
    }
    if (::fstat(fd, &st) != 0) {
        int code = errno;
        ::close(fd);
        return failWith(failure, code);
    }
    return fd;
}

}  // namespace vexilo
