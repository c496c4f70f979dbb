/*
 * Finds the place for a snapshot under the directory that was current when SnapshotRoot was built,
 * without passing through a symbolic link. find checks the name, opens its directory through
 * openBeneath or, failing that call, walkBeneath, and leaves the descriptor in the target, which
 * closes it. look and hostName work from that descriptor and the name's last part. Failures travel
 * as errno values, negative inside the two helpers, and snapshotProblem words them.
 */
#include "host/snapshot_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

namespace vexilo {
namespace {

bool walkOnly = false;

// The name's parts between slashes, "." and empty ones dropped; false for an
// absolute name or one with "..".
bool partsOf(std::string_view name, std::vector<std::string>& parts) {
    // "a//./b/" gives a and b; "a/../b" is refused although it would stay inside.
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.emplace_back(part);
        start = end + 1;
    }
    return true;
}

// The kernel's resolution: a descriptor, or -errno; -ENOSYS where openat2 is
// not to be had (an older kernel, or a sandbox that refuses the call).
int openBeneath(int root, const std::string& dir) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
    if (walkOnly) return -ENOSYS;
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    for (int tries = 0; tries < 8; ++tries) {
        long fd = ::syscall(SYS_openat2, root, dir.c_str(), &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        // A rename elsewhere in the tree during the resolution: try again.
        if (errno == EAGAIN) continue;
        // These are taken to mean that the call is not to be had, not that the directory is bad,
        // so find walks instead. Others, such as ENOENT, are final.
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG) return -ENOSYS;
        return -errno;
    }
    return -EAGAIN;
#else
    (void)root;
    (void)dir;
    return -ENOSYS;
#endif
}

// The same without openat2: one directory at a time, never through a link.
int walkBeneath(int root, const std::vector<std::string>& dirs) {
    // A duplicate, so that the loop can close each descriptor it leaves without closing the root's
    // own. With no dirs it is the result.
    int fd = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -errno;
    for (const std::string& part : dirs) {
        int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept now, because fstatat and close may change errno.
        int code = errno;
        if (next < 0) {
            // O_PATH with O_NOFOLLOW takes a link as a non-directory.
            struct stat st {};
            // A link is told apart from a plain file so that it gives ELOOP, as
            // RESOLVE_NO_SYMLINKS does.
            if (code == ENOTDIR && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                code = ELOOP;
            ::close(fd);
            return -code;
        }
        ::close(fd);
        fd = next;
    }
    return fd;
}

}  // namespace

SnapshotTarget::~SnapshotTarget() {
    if (dirFd_ >= 0) ::close(dirFd_);
}

int SnapshotTarget::look() {
    // Cleared first, so that a failure leaves no earlier file's identity behind. A result of 0
    // means a regular file or a free name, and exists_ tells which.
    exists_ = false;
    device_ = 0;
    inode_ = 0;
    struct stat st {};
    if (::fstatat(dirFd_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    exists_ = true;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return 0;
}

std::string SnapshotTarget::hostName() const {
    // A path through the held descriptor still leads to the directory after a rename, as long as
    // the target keeps it open. It is used only if /proc shows the same device and inode;
    // otherwise the name as given serves.
    const std::string self = "/proc/self/fd/" + std::to_string(dirFd_);
    struct stat held {}, named {};
    if (::fstat(dirFd_, &held) == 0 && ::stat(self.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return self + "/" + leaf_;
    return name_;
}

SnapshotRoot::SnapshotRoot() : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "the current directory");
}

// The constructor throws when it gets no descriptor, so there is one to close here.
SnapshotRoot::~SnapshotRoot() { ::close(fd_); }

int SnapshotRoot::find(std::string_view name, SnapshotTarget& target) const {
    if (target.dirFd_ >= 0) ::close(target.dirFd_);
    target.dirFd_ = -1;
    // c_str() would end at an embedded NUL, and a shorter name would be looked up.
    if (name.find('\0') != std::string_view::npos) return EINVAL;
    std::vector<std::string> parts;
    // partsOf refuses both kinds: an empty name is EINVAL, while "/x" and "../x" are EXDEV.
    if (!partsOf(name, parts)) return name.empty() ? EINVAL : EXDEV;
    if (parts.empty() || name.back() == '/') return EISDIR;
    target.leaf_ = parts.back();
    target.name_ = std::string(name);
    parts.pop_back();
    // Starting from "." gives a bare file name the root itself as its directory; "a/b/x" gives
    // "./a/b".
    std::string dir = ".";
    for (const std::string& part : parts) dir += "/" + part;
    int fd = openBeneath(fd_, dir);
    if (fd == -ENOSYS) fd = walkBeneath(fd_, parts);
    if (fd < 0) return -fd;
    target.dirFd_ = fd;
    return target.look();
}

std::string snapshotProblem(int code) {
    switch (code) {
    case EXDEV:
        return "it would leave the directory the replay runs in";
    case ELOOP:
        return "a symbolic link is on its way or has its name, and a snapshot follows none";
    case ENOENT:
        return "its directory does not exist";
    case ENOTDIR:
        return "a part of its way is not a directory";
    case EISDIR:
        return "a directory has its name";
    case EINVAL:
        return "not a name of a regular file";
    case EEXIST:
        return "a file has its name, and only --overwrite replaces one";
    // Other codes, such as EACCES or the EAGAIN left after eight tries, have no special meaning
    // here and keep the system's text.
    default:
        return std::strerror(code);
    }
}

// While on, each find takes walkBeneath even where the kernel has openat2.
void useSnapshotWalkOnly(bool on) { walkOnly = on; }

}  // namespace vexilo
