#include "dos/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif
#include <vector>

#include "dos/descriptor_limit.h"
#include "dos/host_storage.h"
#include "dos/process_identity.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)  // where the C library does not name it
#endif

namespace vexilo {

namespace {

constexpr std::string_view TempPrefix = ".vexilo-";
constexpr std::string_view TempSuffix = ".tmp";
constexpr int NameTries = 1000;
constexpr uint32_t ClaimTries = 1000000;
// Descriptors a set leaves free beside the complete files it holds: the file
// it writes next, and one for a directory or a file opened for its flush.
constexpr std::size_t WritingDescriptors = 2;

#ifdef __EMSCRIPTEN__
bool namedTempsOnly = true;  // the browser's in-memory files have no unnamed ones
unsigned flushThreadLimit = 1;  // and the page has no threads
unsigned writeThreadLimit = 0;
#else
bool namedTempsOnly = false;
// Measured on ext4 (bench/files_bench.cpp, BM_SaveThreads): a flush of a
// file whose data is written mostly waits for the device to empty its cache,
// and flushes that wait together are served together, so a 1 667-file
// series flushes fastest from the most threads tried, 64; on tmpfs, where a
// flush costs nothing, their number changes nothing measurable.
unsigned flushThreadLimit = 64;
// Measured like the flushes: a thread or two writing the files handed over
// take the writes and their write-back off the caller, while more contend
// for the same locks in the kernel.
unsigned writeThreadLimit = 2;
#endif
// Files a thread flushes at least, so that a small series is not worth one.
constexpr std::size_t FilesPerFlushThread = 4;
#ifdef __EMSCRIPTEN__
constexpr bool WritesBehind = false;  // so the page's build leaves that code out
#else
constexpr bool WritesBehind = true;
#endif
// A series of at least this many files is written from threads; a file
// larger than this is written by the caller as it comes.
constexpr std::size_t FilesWrittenBehind = 8;
constexpr std::size_t LargestFileHandedOver = std::size_t{1} << 20;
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

std::string leafOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A temporary name's pid and host; false when the name is not one.
bool parseTempName(std::string_view name, pid_t& pid, std::string_view& host) {
    if (name.size() <= TempPrefix.size() + TempSuffix.size() || !name.starts_with(TempPrefix) ||
        !name.ends_with(TempSuffix))
        return false;
    name.remove_prefix(TempPrefix.size());
    name.remove_suffix(TempSuffix.size());
    std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) return false;
    std::string_view pidText = name.substr(0, dash);
    std::string_view rest = name.substr(dash + 1);
    std::size_t dash2 = rest.find('-');
    if (dash2 == std::string_view::npos || !allDigits(pidText) || !allDigits(rest.substr(0, dash2))) return false;
    host = rest.substr(dash2 + 1);
    if (host.empty()) return false;
    long value = 0;
    for (char c : pidText) value = value * 10 + (c - '0');
    if (value <= 0 || value > 4194304) return false;
    pid = static_cast<pid_t>(value);
    return true;
}

// The pid in a temporary name of this host, or 0 when the name is not one.
pid_t tempOwner(std::string_view name) {
    pid_t pid = 0;
    std::string_view host;
    if (!parseTempName(name, pid, host) || host != thisHostName()) return 0;
    return pid;
}

bool tempOwnerGone(pid_t pid) {
    if (pid == getpid()) return setsHoldingTemps == 0;
    return processGone(pid);
}

// Gives the file at temp the new name `name` unless that exists: 0, EEXIST,
// or another errno.
int claimName(const std::string& temp, const std::string& name) {
    // link() never replaces: a name taken meanwhile by anyone is EEXIST.
    if (storageCalls().link(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), 0) == 0) {
        storageCalls().unlink(temp.c_str());
        return 0;
    }
    int e = errno;
    if (e != EPERM && e != ENOSYS && e != EOPNOTSUPP && e != EMLINK) return e;
    // A file system without hard links.
    if (storageCalls().rename(temp.c_str(), name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    e = errno;
    if (e != EINVAL && e != ENOSYS) return e;
    // Nor an exclusive rename: the check and the rename are two steps there.
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0) return EEXIST;
    return storageCalls().rename(temp.c_str(), name.c_str(), 0) == 0 ? 0 : errno;
}

// 0 when files can be created in dir, else why not.
int checkDirectory(const std::string& dir) {
    struct stat ds {};
    if (::stat(dir.c_str(), &ds) != 0) return errno;
    if (!S_ISDIR(ds.st_mode)) return ENOTDIR;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

// resolveWriteTarget; knownMissing skips looking the name up (a scan of its
// directory did not list it), dirCheck tells whether a directory takes files.
template <class DirCheck>
int resolveTarget(const std::string& hostName, WriteTarget& target, bool knownMissing, DirCheck dirCheck) {
    target = WriteTarget{};
    if (hostName.empty()) return ENOENT;
    if (hostName.find('\0') != std::string::npos) return EINVAL;
    if (hostName.back() == '/') return EISDIR;  // "dir/" names a directory, never a file
    std::string path = hostName;
    struct stat st {};
    if (knownMissing || ::lstat(path.c_str(), &st) != 0) {
        if (!knownMissing && errno != ENOENT) return errno;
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
    if (int code = dirCheck(directoryOf(path))) return code;
    target.path = path;
    return 0;
}

}  // namespace

int resolveWriteTarget(const std::string& hostName, WriteTarget& target) {
    return resolveTarget(hostName, target, false, checkDirectory);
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

std::string nextTemporaryName() {
    return std::string(TempPrefix) + std::to_string(getpid()) + "-" + std::to_string(++tempSerial) + "-" +
           thisHostName() + std::string(TempSuffix);
}

bool isTemporaryName(std::string_view leaf) {
    pid_t pid = 0;
    std::string_view host;
    return parseTempName(leaf, pid, host);
}

void setFlushThreads(unsigned threads) {
#ifndef __EMSCRIPTEN__
    flushThreadLimit = threads > 0 ? threads : 1;
#else
    (void)threads;
#endif
}

unsigned flushThreads() { return flushThreadLimit; }

void setWriteThreads(unsigned threads) {
#ifndef __EMSCRIPTEN__
    writeThreadLimit = threads;
#else
    (void)threads;
#endif
}

unsigned writeThreads() { return writeThreadLimit; }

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

// One scan per directory and set: the names it holds, so that the names of
// the set that are not there need no look-up each, and the temporary files
// that killed runs left there go at the same time.
SafeFileSet::Directory& SafeFileSet::directory(const std::string& dir) {
    auto [it, added] = dirs_.try_emplace(dir);
    Directory& d = it->second;
    if (!added) return d;
    d.check = checkDirectory(dir);
    if (d.check != 0) return d;
    DIR* listing = opendir(dir.c_str());
    if (!listing) {
        d.check = -1;  // unknown: each name is looked up
        return d;
    }
    int dfd = dirfd(listing);
    while (const dirent* e = readdir(listing)) {
        pid_t owner = tempOwner(e->d_name);
        if (owner > 0 && tempOwnerGone(owner) && ::unlinkat(dfd, e->d_name, 0) == 0) continue;
        if (!lookUpEachName_) d.names.emplace(e->d_name);
    }
    closedir(listing);
    if (lookUpEachName_) d.check = -1;  // known good, but each name is looked up
    return d;
}

bool SafeFileSet::add(const std::string& hostName) {
    if (failed_) return false;
    Entry e;
    bool knownMissing = false;
    if (!hostName.empty() && hostName.back() != '/' && hostName.find('\0') == std::string::npos) {
        const Directory& d = directory(directoryOf(hostName));
        knownMissing = d.check == 0 && d.names.count(leafOf(hostName)) == 0;
    }
    auto dirCheck = [this](const std::string& dir) {
        int check = directory(dir).check;
        return check > 0 ? check : check < 0 ? checkDirectory(dir) : 0;
    };
    if (int code = resolveTarget(hostName, e.target, knownMissing, dirCheck)) return fail(code);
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
    holdTemps();
    int fd = -1;
    if (!namedTempsOnly) {
        fd = ::open(e.dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        // Unnamed files unknown to the kernel (EISDIR) or the file system.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
    }
    for (int tries = 0; fd < 0 && tries < NameTries; ++tries) {
        std::string temp = e.dir + "/" + nextTemporaryName();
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
    if (WritesBehind && !behindAsked_ && e.temp.empty() && writeThreadLimit > 0 && entries_.size() >= FilesWrittenBehind) {
        behindAsked_ = true;
        behind_ = writeBehind_.start(writeThreadLimit, 2 * std::size_t{writeThreadLimit} + 2);
    }
    if (WritesBehind && behind_ && e.temp.empty()) {
        if (int code = writeBehind_.error()) return fail(code);
        pending_ = writeBehind_.take();
        buffering_ = true;
    }
    return true;
}

bool SafeFileSet::writeNow(int fd, const void* data, std::size_t size) {
    int code = 0;
    if (!writeAll(fd, data, size, code)) return fail(code);
    return true;
}

void SafeFileSet::dropPending() {
    if (!WritesBehind || !buffering_) return;
    buffering_ = false;
    writeBehind_.giveBack(std::move(pending_));
    pending_ = {};
}

bool SafeFileSet::write(const void* data, std::size_t size) {
    if (failed_) return false;
    if (fd_ < 0) return fail(EBADF);
    if (WritesBehind && buffering_) {
        if (pending_.size() + size <= LargestFileHandedOver) {
            const auto* p = static_cast<const uint8_t*>(data);
            pending_.insert(pending_.end(), p, p + size);
            return true;
        }
        // Too large to hold: written here, what came before first.
        std::vector<uint8_t> before = std::move(pending_);
        dropPending();
        if (!writeNow(fd_, before.data(), before.size())) return false;
    }
    return writeNow(fd_, data, size);
}

bool SafeFileSet::finishCurrent() {
    Entry& e = entries_[next_ - 1];
    int fd = fd_;
    fd_ = -1;
    const bool handOver = WritesBehind && buffering_;
    // Starts the write-back now, so that it overlaps with the next files and
    // the flush at the end mostly waits for what is already under way (a
    // file handed over: its writer does).
    auto startWriteBack = [fd] {
#ifndef __EMSCRIPTEN__
        (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
        (void)fd;
#endif
    };
    if (!handOver) startWriteBack();
    if (e.temp.empty()) {
        // An unnamed file is kept open, so that a killed run still leaves
        // nothing, while descriptors last: those free when the set's first
        // file was complete, less what the writing itself needs.
        if (!budgetCounted_) {
            budgetCounted_ = true;
            const std::size_t limit = raiseDescriptorLimit();
            const std::size_t inUse = descriptorsInUse();  // this file among them
            heldBudget_ = limit > inUse + WritingDescriptors ? limit - inUse - WritingDescriptors + 1 : 0;
        }
        if (held_ < heldBudget_) {
            e.fd = fd;
            ++held_;
            if (handOver) {
                buffering_ = false;
                writeBehind_.hand(fd, std::move(pending_));
                pending_ = {};
            }
            return true;
        }
        if (handOver) {
            // Beyond the descriptors: named and closed now, so written now.
            std::vector<uint8_t> bytes = std::move(pending_);
            dropPending();
            int code = 0;
            if (!writeAll(fd, bytes.data(), bytes.size(), code)) {
                ::close(fd);
                return fail(code);
            }
            startWriteBack();
        }
        int code = EEXIST;
        for (int tries = 0; code == EEXIST && tries < NameTries; ++tries) {
            std::string temp = e.dir + "/" + nextTemporaryName();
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

// Every file's content on disk before any takes its name. A named file is
// flushed through a descriptor opened again for it; with many files the
// flushes run from a few threads, each holding at most one such descriptor.
bool SafeFileSet::flushAll() {
    if (WritesBehind && behind_) {
        behind_ = false;
        if (int code = writeBehind_.finish()) return fail(code);
    }
    std::atomic<std::size_t> next{0};
    std::atomic<int> failure{0};
    auto flushSome = [&] {
        for (std::size_t i; failure.load() == 0 && (i = next.fetch_add(1)) < entries_.size();) {
            const Entry& e = entries_[i];
            int fd = e.fd >= 0 ? e.fd : ::open(e.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            int code = 0;
            if (fd < 0)
                code = errno;
            else if (storageCalls().flushData(fd) != 0)
                code = errno ? errno : EIO;
            if (fd >= 0 && fd != e.fd) ::close(fd);
            if (code != 0) {
                int none = 0;
                failure.compare_exchange_strong(none, code);
            }
        }
    };
    std::size_t helpers = std::min<std::size_t>(flushThreadLimit, entries_.size() / FilesPerFlushThread);
    helpers = helpers > 0 ? helpers - 1 : 0;  // the calling thread flushes too
#ifndef __EMSCRIPTEN__
    if (helpers > 0 && held_ < entries_.size()) {
        // Named files are opened again: one descriptor per thread.
        const std::size_t limit = raiseDescriptorLimit(), inUse = descriptorsInUse();
        const std::size_t free = limit > inUse + 1 ? limit - inUse - 1 : 0;
        helpers = std::min(helpers, free > 0 ? free - 1 : 0);
    }
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            pool.emplace_back(flushSome);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work
        }
    }
    flushSome();
    for (std::thread& t : pool) t.join();
#else
    (void)helpers;
    flushSome();
#endif
    if (int code = failure.load()) return fail(code);
    return true;
}

// Gives a finished file its target's name, replacing what is there.
int SafeFileSet::putInPlace(Entry& e) {
    if (e.fd >= 0) {
        // A new name is taken directly; an existing one is replaced through
        // a temporary name that lives only until the rename.
        int code = e.target.exists ? EEXIST : linkUnnamed(e.fd, e.target.path);
        for (int tries = 0; code == EEXIST && tries < NameTries; ++tries) {
            std::string temp = e.dir + "/" + nextTemporaryName();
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
    if (storageCalls().rename(e.temp.c_str(), e.target.path.c_str(), 0) != 0) return errno;
    e.temp.clear();
    return 0;
}

// Before the first rename, so that no descriptor is missing afterwards.
bool SafeFileSet::openDirectories() {
    for (const Entry& e : entries_) {
        Directory& d = dirs_[e.dir];
        if (d.fd >= 0) continue;
        d.fd = ::open(e.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (d.fd < 0) return fail(errno);
    }
    return true;
}

bool SafeFileSet::flushDirectories() {
    for (auto& [name, d] : dirs_) {
        if (d.fd < 0) continue;
        int rc = syncDirectory(d.fd);
        int code = errno;
        ::close(d.fd);
        d.fd = -1;
        // Some file systems cannot flush a directory; the rename is done there.
        if (rc != 0 && code != EINVAL) {
            error_ = code;
            closeDirectories();
            return false;
        }
    }
    return true;
}

void SafeFileSet::closeDirectories() {
    for (auto& [name, d] : dirs_) {
        if (d.fd >= 0) ::close(d.fd);
        d.fd = -1;
    }
}

bool SafeFileSet::commit() {
    if (failed_) return false;
    if (fd_ >= 0 && !finishCurrent()) return false;
    if (entries_.empty() || next_ != entries_.size()) return fail(EINVAL);
    if (!openDirectories() || !flushAll()) return false;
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
    return claim(nameOf, first, ClaimTries, claimed);
}

bool SafeFileSet::commitNew() {
    const std::string name = entries_.size() == 1 ? entries_[0].target.path : std::string();
    std::string claimed;
    return claim([&name](uint32_t) { return name; }, 0, 1, claimed);
}

bool SafeFileSet::claim(const std::function<std::string(uint32_t)>& nameOf, uint32_t first, uint32_t tries,
                        std::string& claimed) {
    if (failed_) return false;
    if (fd_ >= 0 && !finishCurrent()) return false;
    if (entries_.size() != 1 || next_ != 1) return fail(EINVAL);
    if (!openDirectories() || !flushAll()) return false;
    Entry& e = entries_[0];
    for (uint32_t n = first; n - first < tries; ++n) {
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
    // No writer may still use a descriptor that is closed here.
    dropPending();
    writeBehind_.stop();
    behind_ = false;
    behindAsked_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    for (Entry& e : entries_) {
        if (e.fd >= 0) ::close(e.fd);  // an unnamed file is gone with it
        if (!e.temp.empty()) storageCalls().unlink(e.temp.c_str());
    }
    closeDirectories();
    held_ = 0;
    heldBudget_ = 0;
    budgetCounted_ = false;
    entries_.clear();
    paths_.clear();
    files_.clear();
    dirs_.clear();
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

int linkUnnamed(int fd, const std::string& path) {
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (storageCalls().link(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    int e = errno;
    if (e != ENOENT) return e;
    // Without /proc: the direct way, which needs a privilege.
    if (storageCalls().link(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return errno;
}

}  // namespace vexilo
