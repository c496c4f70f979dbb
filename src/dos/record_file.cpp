#include "dos/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dos/file_lock.h"
#include "dos/own_file.h"
#include "dos/paths.h"
#include "dos/runtime_error.h"

namespace vexilo {

namespace {

std::string describe(int code) {
    switch (code) {
        case ShortReadError: return "fewer bytes than one record";
        case ShortWriteError: return "record written only in part";
        default: return std::strerror(code);
    }
}

// A name with a NUL byte would reach the system cut short, i.e. another file.
bool usableName(const std::string& name) { return name.find('\0') == std::string::npos; }

}  // namespace

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordFile::fail(const char* operation, int code) const { fail(operation, code, describe(code)); }

void RecordFile::fail(const char* operation, int code, const std::string& why) const {
    throw RuntimeError{code, std::string(operation) + " of " + hostName_ + ": " + why};
}

void RecordFile::create(std::string_view dosName, uint32_t recordSize, FileLock* lock) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    identified_ = false;
    hostName_ = hostPath(dosName);
    recordSize_ = recordSize;
    if (!usableName(hostName_) || recordSize == 0) fail("create", EINVAL);
    // A new file, never the old one emptied: a hard link would lose its
    // content, a symbolic link would empty its target (or create one), and a
    // device such as /dev/zero would read as records nobody wrote.
    struct stat st {};
    OwnFileFailure failure;
    auto lockIt = [lock](int fd) { return lock && lock->held() ? lock->moveTo(fd) : 0; };
    int fd = createOwnFile(hostName_, st, failure, lockIt);
    if (fd < 0) fail("create", failure.code, failure.why);
    takeOpened(fd, st);
}

bool RecordFile::adopt(int fd, const std::string& hostName, uint32_t recordSize) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    identified_ = false;
    hostName_ = hostName;
    recordSize_ = recordSize;
    if (fd < 0 || recordSize == 0) return false;
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return false;
    return takeRegular(own);
}

bool RecordFile::status(struct stat& st) const { return fd_ >= 0 && ::fstat(fd_, &st) == 0; }

bool RecordFile::tryOpen(std::string_view dosName, uint32_t recordSize, bool writable) {
    return tryOpenHost(hostPath(dosName), recordSize, writable);
}

bool RecordFile::tryOpenHost(const std::string& hostName, uint32_t recordSize, bool writable) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    identified_ = false;
    hostName_ = hostName;
    recordSize_ = recordSize;
    if (!usableName(hostName_) || recordSize == 0) return false;
    // Non-blocking, so that a FIFO of that name is refused below instead of
    // waiting for a writer; it changes nothing for a regular file.
    int fd = ::open(hostName_.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    return fd >= 0 && takeRegular(fd);
}

bool RecordFile::takeRegular(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    takeOpened(fd, st);
    return true;
}

void RecordFile::takeOpened(int fd, const struct stat& st) {
    fd_ = fd;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    identified_ = true;
    position_ = 0;
    sizeBytes_ = st.st_size;
}

void RecordFile::closeQuietly() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RecordFile::close() {
    if (fd_ < 0) return;  // closing twice is harmless, as at shutdown after a failed create
    int fd = fd_;
    fd_ = -1;  // the descriptor is released even when close reports an error
    if (::close(fd) != 0) fail("close", errno);
}

void RecordFile::seek(int32_t record) {
    if (fd_ < 0) fail("seek", EBADF);
    if (record < 0) fail("seek", EINVAL);
    position_ = static_cast<int64_t>(record) * recordSize_;
}

int32_t RecordFile::size() {
    if (fd_ < 0) fail("size", EBADF);
    // The file is ours while it is open: its size is what opening found
    // plus what we wrote, so no system call is needed to tell it.
    int64_t records = sizeBytes_ / recordSize_;
    return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

void RecordFile::read(void* record) { readRecords(record, 1); }

int32_t RecordFile::readRecords(void* records, int32_t maxRecords) {
    if (fd_ < 0) fail("read", EBADF);
    const int64_t available = position_ < sizeBytes_ ? (sizeBytes_ - position_) / recordSize_ : 0;
    const int64_t wanted = std::max<int64_t>(1, std::min<int64_t>(maxRecords, available));
    auto* p = static_cast<char*>(records);
    const std::size_t size = static_cast<std::size_t>(wanted) * recordSize_;
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(fd_, p + got, size - got, position_ + static_cast<int64_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("read", errno);
        }
        ++transfers_;
        if (n == 0) break;  // the file was cut short since it was opened
        got += static_cast<std::size_t>(n);
    }
    const std::size_t whole = got / recordSize_;
    if (whole == 0) fail("read", ShortReadError);
    position_ += static_cast<int64_t>(whole) * recordSize_;
    return static_cast<int32_t>(whole);
}

void RecordFile::write(const void* record) { writeRecords(record, 1); }

void RecordFile::writeRecords(const void* records, int32_t count) {
    if (fd_ < 0) fail("write", EBADF);
    if (count < 1) fail("write", EINVAL);
    // Writing past the end would fill the gap with zero bytes, records that
    // nobody wrote (all-black live icons); only the end itself may grow.
    if (position_ > sizeBytes_) fail("write", EINVAL);
    const auto* p = static_cast<const char*>(records);
    std::size_t left = static_cast<std::size_t>(count) * recordSize_;
    while (left > 0) {
        ssize_t n = ::pwrite(fd_, p, left, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write", errno);
        }
        ++transfers_;
        if (n == 0) fail("write", ShortWriteError);
        p += n;
        position_ += n;
        left -= static_cast<std::size_t>(n);
    }
    if (position_ > sizeBytes_) sizeBytes_ = position_;
}

bool RecordFile::nameStillOurs() const {
    struct stat st {};
    return identified_ && ::lstat(hostName_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

void RecordFile::erase() {
    if (fd_ >= 0) fail("erase", EBUSY);
    if (!identified_) fail("erase", EBADF);
    // The check and the unlink are two steps; between them only a program
    // that ignores the lock on our file could put another one there.
    struct stat st {};
    if (::lstat(hostName_.c_str(), &st) != 0) {
        if (errno == ENOENT) return;  // gone already: nothing of ours to delete
        fail("erase", errno);
    }
    if (st.st_dev != device_ || st.st_ino != inode_) return;  // someone else's now
    if (::unlink(hostName_.c_str()) != 0) fail("erase", errno);
}

}  // namespace vexilo
