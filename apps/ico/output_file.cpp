/*
 * Puts the safe write behind two outputs, a byte sink for PNG data and a writer of icon records,
 * and turns its errno into a ToolFailure. OutputFile::write only returns false, and the command
 * calls fail() afterwards.
 */
#include "ico/output_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "ico/failure.h"

namespace vexilo {

std::string outputFailure(const std::string& path, int error) {
    // The safe write tells a refusal by its errno alone; the name shows which
    // refusal it was, for a message that names it.
    struct stat st {};
    // lstat sees the link itself, so success together with ENOENT means that the target is
    // missing.
    if (error == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "symbolic link to a missing file";
    if (error == EINVAL && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return "not a regular file";
    // Error 0 would read as a success, so it is reported as EIO.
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

IconOutput::IconOutput(std::string path) : path_(std::move(path)) {
    std::array<uint8_t, IconBytes> blank;
    blank.fill(ClearPixel);
    // plan has to succeed before start writes the leading record.
    if (!file_.plan(path_) || !file_.start(blank)) fail();
}

void IconOutput::add(IconBytesSpan icon) {
    if (!file_.add(icon)) fail();
}

void IconOutput::commit() {
    if (!file_.commit()) fail();
}

void IconOutput::fail() { throw ToolFailure{path_, outputFailure(path_, file_.error())}; }

}  // namespace vexilo
