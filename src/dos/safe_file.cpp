#include "dos/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "dos/descriptor_limit.h"
#include "dos/host_storage.h"
#include "dos/process_identity.h"

namespace vexilo {

namespace {

constexpr std::string_view TempPrefix = ".vexilo-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr int NameTries = 1000;
constexpr uint32_t ClaimTries = 1000000;

#ifdef __EMSCRIPTEN__
bool namedTempsOnly = true;  // the browser's in-memory files have no unnamed ones
#else
bool namedTempsOnly = false;
#endif
uint64_t tempSerial = 0;
// Sets of this process that may have named temporary files right now; while
// there are any, a temporary file with our own pid is not stale.
int setsHoldingTemps = 0;

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nextTempName() {
    return std::string(TempPrefix) + std::to_string(getpid()) + "-" + std::to_string(++tempSerial) + "-" +
           thisHostName() + std::string(TempSuffix);
}

// The pid in a temporary name of this host, or 0 when the name is not one.
pid_t tempOwner(std::string_view name) {
    if (name.size() <= TempPrefix.size() + TempSuffix.size() || !name.starts_with(TempPrefix) ||
        !name.ends_with(TempSuffix))
        return 0;
    name.remove_prefix(TempPrefix.size());
    name.remove_suffix(TempSuffix.size());
    std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0) return 0;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 4194304) return 0;
        pid = pid * 10 + (c - '0');
    }
    std::string_view rest = name.substr(dash + 1);
    std::size_t dash2 = rest.find('-');
    if (dash2 == std::string_view::npos || rest.substr(dash2 + 1) != thisHostName()) return 0;
    return static_cast<pid_t>(pid);
}

bool tempOwnerGone(pid_t pid) {
    if (pid == getpid()) return setsHoldingTemps == 0;
    return processGone(pid);
}

bool writeAll(int fd, const void* data, std::size_t size, int& error) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        errno = 0;
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = errno ? errno : ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the unnamed file fd the name dir/name; errno on failure.
int linkUnnamed(int fd, const std::string& path) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int e = errno;
    if (e != ENOENT) return e;
    // Without /proc: the direct way, which needs a privilege.
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}

// Gives the file at temp the new name `name` unless that exists: 0, EEXIST,
// or another errno.
int claimName(const std::string& temp, const std::string& name) {
    // link() never replaces: a name taken meanwhile by anyone is EEXIST.
    if (::link(temp.c_str(), name.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    int e = errno;
    if (e != EPERM && e != ENOSYS && e != EOPNOTSUPP && e != EMLINK) return e;
    // A file system without hard links.
#ifndef __EMSCRIPTEN__
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    e = errno;
    if (e != EINVAL && e != ENOSYS) return e;
#endif
    // Nor an exclusive rename: the check and the rename are two steps there.
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) return EEXIST;
    return ::rename(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
}

}  // namespace

int resolveWriteTarget(const std::string& hostName, WriteTarget& target) {
    target = WriteTarget{};
    if (hostName.empty()) return ENOENT;
    if (hostName.find('\0') != std::string::npos) return EINVAL;
    if (hostName.back() == '/') return EISDIR;  // "dir/" names a directory, never a file
    std::string path = hostName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return errno;
    } else {
        if (S_ISLNK(st.st_mode)) {
            if (::stat(path.c_str(), &st) != 0) return errno;  // ENOENT: dangling
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) return errno;
            path = real;
            std::free(real);
        }
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISREG(st.st_mode)) return EINVAL;
        // Root may write anything; a file without any write bit is still
        // meant to stay as it is.
        if ((st.st_mode & 0222) == 0) return EACCES;
        if (::access(path.c_str(), W_OK) != 0) return errno;
        target.exists = true;
        target.device = st.st_dev;
        target.inode = st.st_ino;
        target.mode = st.st_mode;
        target.owner = st.st_uid;
        target.group = st.st_gid;
    }
    std::string dir = directoryOf(path);
    struct stat ds {};
    if (::stat(dir.c_str(), &ds) != 0) return errno;
    if (!S_ISDIR(ds.st_mode)) return ENOTDIR;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return errno;
    target.path = path;
    return 0;
}

void removeStaleTemps(const std::string& hostDir) {
    DIR* d = opendir(hostDir.c_str());
    if (!d) return;
    int dfd = dirfd(d);
    while (const dirent* e = readdir(d)) {
        pid_t owner = tempOwner(e->d_name);
        if (owner > 0 && tempOwnerGone(owner)) ::unlinkat(dfd, e->d_name, 0);
    }
    closedir(d);
}

void useNamedTempsOnly(bool on) { namedTempsOnly = on; }

SafeFileSet::~SafeFileSet() { abandon(); }

void SafeFileSet::holdTemps() {
    if (holdsTemps_) return;
    holdsTemps_ = true;
    ++setsHoldingTemps;
}

bool SafeFileSet::fail(int code) {
    abandon();
    error_ = code ? code : EIO;
    failed_ = true;
    return false;
}

bool SafeFileSet::add(const std::string& hostName) {
    if (failed_) return false;
    Entry e;
    if (int code = resolveWriteTarget(hostName, e.target)) return fail(code);
    // Two names for one file would write it twice and lose the first.
    if (!paths_.insert(e.target.path).second) return fail(EINVAL);
    if (e.target.exists && !files_.insert({e.target.device, e.target.inode}).second) return fail(EINVAL);
    e.dir = directoryOf(e.target.path);
    entries_.push_back(std::move(e));
    return true;
}

bool SafeFileSet::begin() {
    if (failed_) return false;
    if (fd_ >= 0 && !finishCurrent()) return false;
    if (next_ >= entries_.size()) return fail(EINVAL);
    Entry& e = entries_[next_++];
    if (std::find(cleanedDirs_.begin(), cleanedDirs_.end(), e.dir) == cleanedDirs_.end()) {
        removeStaleTemps(e.dir);
        cleanedDirs_.push_back(e.dir);
    }
    holdTemps();
    int fd = -1;
    if (!namedTempsOnly) {
        fd = ::open(e.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Unnamed files unknown to the kernel (EISDIR) or the file system.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
    }
    for (int tries = 0; fd < 0 && tries < NameTries; ++tries) {
        std::string temp = e.dir + "/" + nextTempName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            e.temp = temp;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    fd_ = fd;
    if (e.target.exists) {
        struct stat st {};
        // The owner first: changing it clears set-id bits that the mode restores.
        if (::fstat(fd_, &st) == 0 && (st.st_uid != e.target.owner || st.st_gid != e.target.group) &&
            ::fchown(fd_, e.target.owner, e.target.group) != 0) {
            // Not permitted: the file becomes the writer's, as any new file would.
        }
        if (::fchmod(fd_, e.target.mode & 07777) != 0) return fail(errno);
    }
    return true;
}

bool SafeFileSet::write(const void* data, std::size_t size) {
    if (failed_) return false;
    if (fd_ < 0) return fail(EBADF);
    int code = 0;
    if (!writeAll(fd_, data, size, code)) return fail(code);
    return true;
}

bool SafeFileSet::finishCurrent() {
    Entry& e = entries_[next_ - 1];
    int fd = fd_;
    fd_ = -1;
    // Starts the write-back now, so that it overlaps with the next files and
    // the flush at the end mostly waits for what is already under way.
#ifndef __EMSCRIPTEN__
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (e.temp.empty()) {
        // An unnamed file is kept open, so that a killed run still leaves
        // nothing, while descriptors last; half the limit is left to the rest
        // of the program.
        if (heldBudget_ == 0) heldBudget_ = raiseDescriptorLimit() / 2;
        if (held_ < heldBudget_) {
            e.fd = fd;
            ++held_;
            return true;
        }
        int code = EEXIST;
        for (int tries = 0; code == EEXIST && tries < NameTries; ++tries) {
            std::string temp = e.dir + "/" + nextTempName();
            code = linkUnnamed(fd, temp);
            if (code == 0) e.temp = temp;
        }
        if (code != 0) {
            ::close(fd);
            return fail(code);
        }
    }
    if (::close(fd) != 0) return fail(errno);
    return true;
}

// A named file is flushed through a descriptor opened again for it.
bool SafeFileSet::flushAll() {
    for (const Entry& e : entries_) {
        int fd = e.fd >= 0 ? e.fd : ::open(e.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return fail(errno);
        int rc = ::fdatasync(fd);
        int code = errno;
        if (fd != e.fd) ::close(fd);
        if (rc != 0) return fail(code);
    }
    return true;
}

// Gives a finished file its target's name, replacing what is there.
int SafeFileSet::putInPlace(Entry& e) {
    if (e.fd >= 0) {
        // A new name is taken directly; an existing one is replaced through
        // a temporary name that lives only until the rename.
        int code = e.target.exists ? EEXIST : linkUnnamed(e.fd, e.target.path);
        for (int tries = 0; code == EEXIST && tries < NameTries; ++tries) {
            std::string temp = e.dir + "/" + nextTempName();
            code = linkUnnamed(e.fd, temp);
            if (code == 0) {
                e.temp = temp;
                code = -1;
            }
        }
        if (code > 0) return code;
        ::close(e.fd);
        e.fd = -1;
        --held_;
        if (code == 0) return 0;
    }
    if (::rename(e.temp.c_str(), e.target.path.c_str()) != 0) return errno;
    e.temp.clear();
    return 0;
}

bool SafeFileSet::flushDirectories() {
    std::vector<std::string> done;
    for (const Entry& e : entries_) {
        if (std::find(done.begin(), done.end(), e.dir) != done.end()) continue;
        done.push_back(e.dir);
        int dfd = ::open(e.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd < 0) {
            error_ = errno;
            return false;
        }
        int rc = syncDirectory(dfd);
        int code = errno;
        ::close(dfd);
        // Some file systems cannot flush a directory; the rename is done there.
        if (rc != 0 && code != EINVAL) {
            error_ = code;
            return false;
        }
    }
    return true;
}

bool SafeFileSet::commit() {
    if (failed_) return false;
    if (fd_ >= 0 && !finishCurrent()) return false;
    if (entries_.empty() || next_ != entries_.size()) return fail(EINVAL);
    if (!flushAll()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (int code = putInPlace(entries_[i])) {
            // The files before stay in place; the rest keep their old content.
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return fail(code);
        }
    }
    bool ok = flushDirectories();
    int code = error_;
    reset();
    error_ = code;
    return ok;
}

bool SafeFileSet::commitAsNew(const std::function<std::string(uint32_t)>& nameOf, uint32_t first,
                              std::string& claimed) {
    if (failed_) return false;
    if (fd_ >= 0 && !finishCurrent()) return false;
    if (entries_.size() != 1 || next_ != 1) return fail(EINVAL);
    if (!flushAll()) return false;
    Entry& e = entries_[0];
    for (uint32_t n = first; n - first < ClaimTries; ++n) {
        std::string name = nameOf(n);
        int code = e.fd >= 0 ? linkUnnamed(e.fd, name) : claimName(e.temp, name);
        if (code == 0) {
            e.temp.clear();
            claimed = name;
            bool ok = flushDirectories();
            int code = error_;
            reset();
            error_ = code;
            return ok;
        }
        if (code != EEXIST) return fail(code);
    }
    return fail(EEXIST);
}

void SafeFileSet::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    for (Entry& e : entries_) {
        if (e.fd >= 0) ::close(e.fd);  // an unnamed file is gone with it
        if (!e.temp.empty()) ::unlink(e.temp.c_str());
    }
    held_ = 0;
    entries_.clear();
    paths_.clear();
    files_.clear();
    cleanedDirs_.clear();
    next_ = 0;
    failed_ = true;
    if (holdsTemps_) {
        holdsTemps_ = false;
        --setsHoldingTemps;
    }
}

void SafeFileSet::reset() {
    abandon();
    failed_ = false;
    error_ = 0;
}

bool SafeFile::begin(const std::string& hostTarget) {
    set_.reset();
    target_ = hostTarget;
    return set_.add(hostTarget) && set_.begin();
}

}  // namespace vexilo
