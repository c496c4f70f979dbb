// Icon files icon by icon, for the program and the file tool alike:
// 900-byte pictures (IconBytes) with no header, the first of them a leading
// record that is not one of the icons; icon n (from 1) follows it. These two
// classes are the only code that knows the leading record and where the
// icons start. No globals and no DOS names: paths are host paths.
//
// IconFileWriter writes one file or a series through the safe write
// (dos/safe_file.h): every name is planned (checked) first, the files are
// written one after another, and commit puts them all in place at the end.
// IconFileReader reads an existing regular file, a block of records per
// system call. Both hold one block of records, whatever the file's size.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "dos/record_file.h"
#include "dos/safe_file.h"
#include "library/icon_record.h"

namespace vexilo {

using IconBytesSpan = std::span<const uint8_t, IconBytes>;

class IconFileWriter {
public:
    // Each returns false on a failure of the file system (error() says
    // which); the unfinished files are then already gone and no target was
    // touched. After a failure, reset() before the next file.

    // Checks the name of the next file; nothing is created yet.
    bool plan(const std::string& hostTarget);
    // Starts the next planned file with the given picture as its leading
    // record, or a blank one (every pixel clear).
    bool start(IconBytesSpan leading);
    bool start();
    // The file's next icon: 1, 2, ...
    bool add(IconBytesSpan icon);
    // Puts every planned file, all written, in its place.
    bool commit();
    // For a single file instead of commit: under the first free name of
    // nameOf(first), nameOf(first + 1), ... (see SafeFileSet::commitAsNew).
    bool commitAsNew(const std::function<std::string(uint32_t)>& nameOf, uint32_t first, std::string& claimed);
    void abandon();
    void reset();

    int error() const { return files_.error(); }
    std::size_t planned() const { return files_.size(); }
    std::size_t started() const { return files_.begun(); }
    const WriteTarget& target(std::size_t i) const { return files_.target(i); }

private:
    bool flush();

    SafeFileSet files_;
    static constexpr std::size_t BlockRecords = 61;  // a whole file of a Save series
    std::array<uint8_t, BlockRecords * IconBytes> block_{};
    std::size_t buffered_ = 0;
};

class IconFileReader {
public:
    // Opens an existing regular file for reading only; false when it cannot
    // be (missing, a directory, a FIFO or device, ...), nothing thrown.
    bool open(const std::string& hostPath);
    bool isOpen() const { return file_.isOpen(); }
    // The icons as found at opening, 1 .. icons(): a file that grows while
    // it is read (the work file itself) still comes to an end. A file of no
    // or one whole record holds none.
    int32_t icons();
    // Whether the file holds its leading record (a whole first record).
    bool hasLeading();
    // The size in bytes as found at opening: what icons() does not count, a
    // partial record at the end or records beyond the largest int32_t.
    uint64_t bytes() const { return isOpen() ? static_cast<uint64_t>(file_.sizeInBytes()) : 0; }
    // Icon n (1 .. icons()), or the leading record, into out. A failure of
    // the file system throws RuntimeError.
    void readIcon(int32_t n, std::span<uint8_t, IconBytes> out) { readRecord(n, out); }
    void readLeading(std::span<uint8_t, IconBytes> out) { readRecord(0, out); }
    void close();
    void closeQuietly() noexcept;

    // What a file of this many bytes holds: whole records, icons among them.
    static int64_t recordsInSize(uint64_t fileBytes) { return static_cast<int64_t>(fileBytes / IconBytes); }
    static int64_t iconsInSize(uint64_t fileBytes) {
        return recordsInSize(fileBytes) > 0 ? recordsInSize(fileBytes) - 1 : 0;
    }

private:
    // Record 0 is the leading record, icon n record n.
    void readRecord(int32_t k, std::span<uint8_t, IconBytes> out);

    static constexpr int32_t BlockRecords = 61;
    RecordFile file_;
    std::array<uint8_t, BlockRecords * IconBytes> block_{};
    int32_t first_ = 0;  // block_ holds records first_ .. first_ + count_ - 1
    int32_t count_ = 0;
};

}  // namespace vexilo
