// The tool's outputs, written through the program's safe write and its rules
// alone (dos/safe_file.h): a failure never leaves a partial output nor
// damages an existing file, and an output may name one of the inputs. A
// symbolic link is written through and kept; a dangling link, a directory, a
// special file or a file without write permission is refused; a replaced
// file keeps its mode and owner, its other hard links the old content.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/safe_file.h"
#include "files/icon_file_io.h"
#include "png/byte_stream.h"

namespace vexilo {

// Why the safe write refused or failed an output, as the tool says it.
std::string outputFailure(const std::string& path, int error);

// A PNG sheet.
class OutputFile : public ByteSink {
public:
    // Throws ToolFailure when the output cannot be begun.
    explicit OutputFile(std::string path);
    // Never throws (libpng calls it); false keeps the errno for fail().
    bool write(const void* data, std::size_t size) override;
    void commit();
    [[noreturn]] void fail();

private:
    std::string path_;
    SafeFile file_;
};

// Many files, one after another, for `to-png --each`: each through the
// safe write, put in place in groups of GroupFiles, each group all or
// nothing, so that the memory a group takes stays bounded whatever the
// number of files. A failure leaves the groups before it in place.
class OutputSeries : public ByteSink {
public:
    static constexpr std::size_t GroupFiles = 4096;
    OutputSeries() { files_.lookUpEachName(); }

    // Throws ToolFailure when path cannot be written; writes nothing.
    static void check(const std::string& path);
    // Ends the file before (putting its group in place when it is full) and
    // starts path. Throws ToolFailure.
    void begin(const std::string& path);
    // Never throws (libpng calls it); false keeps the errno for fail().
    bool write(const void* data, std::size_t size) override;
    // Puts the last group in place. Throws ToolFailure.
    void commit();
    [[noreturn]] void fail();

private:
    bool flush();
    void commitGroup();

    SafeFileSet files_;
    std::string current_;
    std::size_t done_ = 0;  // files put in place
    // The encoder writes a chunk in several small pieces: one system call
    // per file instead of dozens.
    std::vector<uint8_t> buffer_;
};

// An icon file from pictures, its leading record blank.
class IconOutput {
public:
    // Throws ToolFailure when the output cannot be written.
    explicit IconOutput(std::string path);
    void add(IconBytesSpan icon);
    void commit();

private:
    [[noreturn]] void fail();
    std::string path_;
    IconFileWriter file_;
};

}  // namespace vexilo
