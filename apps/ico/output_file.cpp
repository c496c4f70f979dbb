/*
 * Wraps the safe-write classes so that their errno results become ToolFailure with a readable
 * reason. Each output follows the same order: begin, write or add, then commit. The write()
 * methods return false instead of throwing, and the caller then calls fail(), which reads the
 * errno kept by the file object.
 */
#include "ico/output_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "ico/failure.h"

namespace vexilo {

std::string outputFailure(const std::string& path, int error) {
    // The safe write tells a refusal by its errno alone; the name shows which
    // refusal it was, for a message that names it.
    struct stat st {};
    // lstat() looks at the link itself, where stat() would fail on its missing target.
    if (error == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "symbolic link to a missing file";
    if (error == EINVAL && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return "not a regular file";
    // A failure without an errno is reported as EIO, not as success.
    return errorText(error ? error : EIO);
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    if (!file_.begin(path_)) fail();
}

bool OutputFile::write(const void* data, std::size_t size) { return file_.write(data, size); }

void OutputFile::commit() {
    if (!file_.commit()) fail();
}

void OutputFile::fail() { throw ToolFailure{path_, outputFailure(path_, file_.error())}; }

void OutputSeries::check(const std::string& path) {
    WriteTarget target;
    if (int error = resolveWriteTarget(path, target)) throw ToolFailure{path, outputFailure(path, error)};
}

namespace {
constexpr std::size_t SeriesBufferBytes = 64 * 1024;
}

void OutputSeries::begin(const std::string& path) {
    // The buffered bytes belong to the file before, so they go out before another one is added.
    if (!flush()) fail();
    if (files_.size() == GroupFiles) commitGroup();
    current_ = path;
    if (!files_.add(path) || !files_.begin()) fail();
}

bool OutputSeries::write(const void* data, std::size_t size) {
    // Flushing before a large direct write keeps the bytes in order: with 10 bytes waiting, a
    // piece of 65536 first sends those 10, then goes straight to the file.
    if (buffer_.size() + size > SeriesBufferBytes && !flush()) return false;
    if (size >= SeriesBufferBytes) return files_.write(data, size);
    auto* p = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
    return true;
}

bool OutputSeries::flush() {
    if (buffer_.empty()) return true;
    bool ok = files_.write(buffer_.data(), buffer_.size());
    // Emptied after a failed write too, so the same bytes are not sent twice.
    buffer_.clear();
    return ok;
}

void OutputSeries::commit() {
    if (!flush()) fail();
    if (files_.size() > 0) commitGroup();
}

void OutputSeries::commitGroup() {
    // Read before reset(), and added to done_ only once the commit has succeeded, so fail() counts
    // just the files in place.
    std::size_t group = files_.size();
    if (!files_.commit()) fail();
    files_.reset();
    done_ += group;
}

void OutputSeries::fail() {
    std::string reason = outputFailure(current_, files_.error());
    if (done_ > 0) reason += "; the first " + std::to_string(done_) + " files are in place";
    throw ToolFailure{current_, reason};
}

IconOutput::IconOutput(std::string path) : path_(std::move(path)) {
    if (!file_.plan(path_) || !file_.start()) fail();
}

void IconOutput::add(IconBytesSpan icon) {
    if (!file_.add(icon)) fail();
}

void IconOutput::commit() {
    if (!file_.commit()) fail();
}

void IconOutput::fail() { throw ToolFailure{path_, outputFailure(path_, file_.error())}; }

}  // namespace vexilo
