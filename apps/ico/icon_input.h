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

// Whether the pictures read start with the file's leading record.
enum class Leading : uint8_t { Skipped, First };

class IconInput {
public:
    explicit IconInput(std::string path, Leading leading = Leading::Skipped);

    const std::string& path() const { return path_; }
    IconFileSummary summary() const { return summaryOfSize(reader_.bytes()); }
    // The pictures next() gives: the icons, and the leading record first
    // when asked for.
    int64_t count() const { return int64_t{withLeading_} + icons_; }

    // The next picture into out; false after the last.
    bool next(std::span<uint8_t, IconBytes> out);
    // Icon `number` into out, counted as the program counts its icons (from
    // 1, the leading record not counted); false when there is no such icon.
    bool icon(int64_t number, std::span<uint8_t, IconBytes> out);

private:
    // Icon n, or the leading record for 0.
    void read(int32_t n, std::span<uint8_t, IconBytes> out);

    std::string path_;
    IconFileReader reader_;
    bool withLeading_ = false;
    int32_t icons_ = 0;
    int32_t next_ = 0;  // 0: the leading record, when it comes first; n: icon n
};

}  // namespace vexilo
