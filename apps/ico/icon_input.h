// An icon file that the tool reads, through the files layer's reader: one
// block of records in memory whatever the file's size, and every failure as
// the tool reports it (ToolFailure).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "files/icon_file_io.h"
#include "files/icon_format.h"

namespace vexilo {

class IconInput {
public:
    // firstRecord 1 skips the leading record, 0 takes it as the first icon.
    explicit IconInput(std::string path, int32_t firstRecord = 1);

    const std::string& path() const { return path_; }
    IconFileSummary summary() const { return summaryOfSize(reader_.bytes()); }
    // Icons from the first record on.
    int64_t count() const { return end_ - first_; }

    // The next icon into out; false after the last.
    bool next(std::span<uint8_t, IconBytes> out);
    // Icon `number` into out, counted as the program counts its icons (from
    // 1, the leading record not counted); false when there is no such icon.
    bool icon(int64_t number, std::span<uint8_t, IconBytes> out);

private:
    void read(int32_t record, std::span<uint8_t, IconBytes> out);

    std::string path_;
    IconFileReader reader_;
    int32_t first_ = 0, next_ = 0, end_ = 0;
};

}  // namespace vexilo
