#include "ico/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "ico/failure.h"

namespace vexilo {

namespace {

constexpr std::size_t OutputBuffer = 256 * 1024;

// The file that an output name stands for. The new file is renamed into its
// place, so a device or other special file must never be the target (as root
// that would replace the device node), and a symbolic link is followed so
// that the link itself stays.
std::string hostTarget(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return path;  // a new file
    if (S_ISDIR(st.st_mode)) throw ToolFailure{path, errorText(EISDIR)};
    if (!S_ISREG(st.st_mode)) throw ToolFailure{path, "not a regular file"};
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return path;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (!file_.begin(hostTarget(path_))) fail();
}

bool OutputFile::write(const void* data, std::size_t size) { return file_.write(data, size); }

void OutputFile::writeOrFail(const void* data, std::size_t size) {
    if (!file_.write(data, size)) fail();
}

void OutputFile::commit() {
    if (!file_.commit()) fail();
}

void OutputFile::fail() { throw ToolFailure{path_, errorText(file_.error() ? file_.error() : EIO)}; }

IconOutput::IconOutput(const std::string& path) : out_(path) {
    buffer_.reserve(OutputBuffer + IconFileRecordSize * 64);
    buffer_.assign(IconFileRecordSize, ClearPixel);
}

void IconOutput::add(std::span<const uint8_t> icons) {
    buffer_.insert(buffer_.end(), icons.begin(), icons.end());
    if (buffer_.size() >= OutputBuffer) flush();
}

void IconOutput::commit() {
    flush();
    out_.commit();
}

void IconOutput::flush() {
    if (!buffer_.empty()) out_.writeOrFail(buffer_.data(), buffer_.size());
    buffer_.clear();
}

}  // namespace vexilo
