// The one icon-file handle: a SafeFile for writing, a read-only descriptor
// for reading. Records move through one block of memory, so a file costs one
// write() and a large file is read a block of records per system call.
#include "files/icon_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "dos/paths.h"
#include "dos/runtime_error.h"
#include "dos/safe_file.h"
#include "library/icon_record.h"
#include "library/work_file.h"

namespace vexilo {
namespace {

// The largest file Save writes is a leading record and 60 icons. Never used
// for reading and writing at once: one command at a time has the file.
constexpr std::size_t BlockRecords = 61;
std::array<uint8_t, BlockRecords * IconFileRecordBytes> block;

std::optional<SafeFile> writer;  // engaged from a good start to finish/abandon
std::size_t bufferedBytes = 0;   // written to block, not yet to the file

int readFd = -1;
std::string readName;  // the host name, for the error report
// The size at opening: a file that grows while it is read (the work file
// itself, named on the prompt) must still come to an end.
int64_t readBytes = 0;
int32_t blockFirst = 0;    // block holds records blockFirst ..
int32_t blockRecords = 0;  // .. blockFirst + blockRecords - 1

// Whether the host file `target` is the work file. Only an existing target
// can be; the work file normally has its exact name in the current directory,
// so the directory search of hostPath is needed only when it has not.
bool isWorkFile(const std::string& target) {
    struct stat t, w;
    if (stat(target.c_str(), &t) != 0) return false;
    if (stat(workFileName, &w) != 0 && stat(hostPath(workFileName).c_str(), &w) != 0) return false;
    return t.st_dev == w.st_dev && t.st_ino == w.st_ino;
}

bool flushBlock() {
    bool ok = writer->write(block.data(), bufferedBytes);
    bufferedBytes = 0;
    return ok;
}

bool failWrite() {
    abandonIconFile();
    return false;
}

[[noreturn]] void failRead(const char* operation, int code) {
    const char* text = code == ShortReadError ? "fewer bytes than one record" : std::strerror(code);
    throw RuntimeError{code, std::string(operation) + " of " + readName + ": " + text};
}

// As many whole records from k on as the block holds and the file has; at
// least record k itself, or the read fails as a record read would.
void fillBlock(int32_t k) {
    const int64_t start = static_cast<int64_t>(k) * IconFileRecordBytes;
    std::size_t got = 0;
    while (got < IconFileRecordBytes) {
        ssize_t n = ::pread(readFd, block.data() + got, block.size() - got, static_cast<off_t>(start + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failRead("read", errno);
        if (n == 0) failRead("read", ShortReadError);
        got += static_cast<std::size_t>(n);
    }
    blockFirst = k;
    blockRecords = static_cast<int32_t>(got / IconFileRecordBytes);
}

}  // namespace

bool startIconFile() {
    abandonIconFile();
    std::string target = hostPath(fileName);
    // Replacing the work file's name would hand the saved icons to the
    // erase at Quit (and the next Clear); refuse it like any unwritable name.
    if (isWorkFile(target)) return false;
    writer.emplace();
    if (!writer->begin(target)) return failWrite();
    return appendToIconFile();
}

bool appendToIconFile() {
    if (!writer) return false;
    if (bufferedBytes == block.size() && !flushBlock()) return failWrite();
    std::memcpy(block.data() + bufferedBytes, recordBuffer.pixels.bytes.data(), IconFileRecordBytes);
    bufferedBytes += IconFileRecordBytes;
    return true;
}

bool finishIconFile() {
    if (!writer) return false;
    if (!flushBlock() || !writer->commit()) return failWrite();
    writer.reset();
    return true;
}

void abandonIconFile() {
    if (writer) writer->abandon();
    writer.reset();
    bufferedBytes = 0;
}

bool openIconFileForReading() {
    closeIconFile();
    readName = hostPath(fileName);
    // Only regular files: a directory opens read-only on the host, and a
    // FIFO or device would block or never end. A NUL would cut the name.
    struct stat st;
    if (readName.find('\0') != std::string::npos || stat(readName.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    int fd = ::open(readName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    readFd = fd;
    readBytes = st.st_size;
    blockRecords = 0;
    return true;
}

int32_t iconFileSize() {
    if (readFd < 0) return 0;
    int64_t records = readBytes / IconFileRecordBytes;
    return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

void readIconFileRecord(int32_t k) {
    if (readFd < 0) failRead("read", EBADF);
    if (k < 0) failRead("seek", EINVAL);
    if (k < blockFirst || k >= blockFirst + blockRecords) fillBlock(k);
    std::memcpy(recordBuffer.pixels.bytes.data(),
                block.data() + static_cast<std::size_t>(k - blockFirst) * IconFileRecordBytes, IconFileRecordBytes);
}

void closeIconFile() {
    if (readFd < 0) return;
    int fd = readFd;
    readFd = -1;  // released even when close reports an error
    blockRecords = 0;
    if (::close(fd) != 0) failRead("close", errno);
}

void releaseIconFile() noexcept {
    writer.reset();  // its destructor abandons the unfinished file
    bufferedBytes = 0;
    if (readFd >= 0) ::close(readFd);  // without reporting
    readFd = -1;
    blockRecords = 0;
}

}  // namespace vexilo
