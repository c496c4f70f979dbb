/*
 * Writes, checks and removes a one-line, fixed-width record of a file's size and modification
 * time. Writing and checking both build the line with savedMarkText, so a check is a plain byte
 * comparison with the line the file would get now, with no parsing. Removal unlinks the record,
 * then flushes its directory.
 */
#include "dos/saved_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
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

namespace {

// As printf's %0*lld: the sign, then zeros to the width, then the digits.
void zeroPadded(std::string& out, long long value, int width) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* first = digits;
    if (value < 0) {
        out += '-';
        ++first;
        // The sign takes one place of the width: -5 in width 9 gives a minus, seven zeros and the
        // 5.
        --width;
    }
    out.append(static_cast<std::size_t>(std::max<long>(0, width - (end - first))), '0');
    out.append(first, end);
}

}  // namespace

// std::to_chars, not snprintf: the web page's program need not carry a printf.
std::string savedMarkText(const struct stat& file) {
    std::string line = "VEXILO SAVED ";
    zeroPadded(line, static_cast<long long>(file.st_size), 20);
    line += ' ';
    zeroPadded(line, static_cast<long long>(file.st_mtim.tv_sec), 20);
    line += ' ';
    zeroPadded(line, static_cast<long long>(file.st_mtim.tv_nsec), 9);
    line += '\n';
    return line;
}

int writeSavedMark(const std::string& markPath, const struct stat& file) {
    const std::string text = savedMarkText(file);
    SafeFile mark;
    if (mark.begin(markPath) && mark.write(text.data(), text.size()) && mark.commit()) return 0;
    // EIO stands in when a step failed without leaving an errno, since 0 would tell the caller
    // that the mark was written.
    return mark.error() ? mark.error() : EIO;
}

int removeSavedMark(const std::string& markPath) {
    if (storageCalls().unlink(markPath.c_str()) != 0) return errno == ENOENT ? 0 : errno;
    int dir = ::open(directoryOf(markPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    int rc = syncDirectory(dir);
    // Kept before close, which may overwrite errno.
    int code = errno;
    ::close(dir);
    // A file system that cannot flush a directory has the removal done.
    return rc == 0 || code == EINVAL ? 0 : code;
}

bool savedMarkVouchesFor(const std::string& markPath, const struct stat& file) {
    // A symbolic link fails to open, and a FIFO opens without waiting for a writer, to be refused
    // by S_ISREG.
    int fd = ::open(markPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // One byte more than a mark, so that a file that grew after the fstat reads as 66 bytes and is
    // refused.
    char bytes[MarkBytes + 1];
    struct stat st {};
    ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(MarkBytes)
                    ? ::pread(fd, bytes, sizeof bytes, 0)
                    : -1;
    ::close(fd);
    return n == static_cast<ssize_t>(MarkBytes) && std::string(bytes, MarkBytes) == savedMarkText(file);
}

}  // namespace vexilo
