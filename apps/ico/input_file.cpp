/*
 * Feeds the PNG decoder from one regular file, whose kind and size are settled on opening; later
 * read errors are kept for the caller instead of thrown.
 */
#include "ico/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ico/failure.h"

namespace vexilo {

std::string errorText(int error) { return std::strerror(error); }

InputFile::InputFile(std::string path) : path_(std::move(path)) {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throw ToolFailure{path_, errorText(errno)};
    struct stat st {};
    // Opening a directory for reading succeeds, so it has to be recognised here.
    int e = ::fstat(fd_, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    // The destructor does not run when a constructor throws, so each refusal closes the descriptor
    // itself.
    if (e == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw ToolFailure{path_, "not a regular file"};
    }
    if (e != 0) {
        ::close(fd_);
        fd_ = -1;
        throw ToolFailure{path_, errorText(e)};
    }
    size_ = static_cast<uint64_t>(st.st_size);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t InputFile::read(void* out, std::size_t size) {
    // position_ grows by at most want, so it never passes size_ and the subtraction cannot wrap.
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(size, size_ - position_));
    if (want == 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, out, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = errno;
            return -1;
        }
        position_ += static_cast<uint64_t>(n);
        return n;
    }
}

}  // namespace vexilo
