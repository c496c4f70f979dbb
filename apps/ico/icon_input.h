// An icon file read record by record: its icons in blocks, so that memory
// does not grow with the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/icon_format.h"
#include "ico/input_file.h"

namespace vexilo {

class IconInput {
public:
    // firstRecord 1 skips the leading record, 0 takes it as the first icon.
    explicit IconInput(const std::string& path, int64_t firstRecord = 1);

    const std::string& path() const { return file_.path(); }
    IconFileSummary summary() const { return summaryOfSize(file_.size()); }
    // Icons from the first record on.
    int64_t count() const { return count_; }

    // The next icons, whole records, at most a block; empty at the end.
    std::span<const uint8_t> next();

private:
    InputFile file_;
    int64_t count_ = 0, done_ = 0;
    std::vector<uint8_t> block_;
};

}  // namespace vexilo
