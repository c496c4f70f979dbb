#include "ico/icon_input.h"

#include <algorithm>
#include <climits>

#include "dos/runtime_error.h"
#include "ico/failure.h"
#include "ico/input_file.h"

namespace vexilo {

IconInput::IconInput(std::string path, int32_t firstRecord) : path_(std::move(path)) {
    if (!reader_.open(path_)) {
        // The reader only says that it cannot; opening the name as the
        // tool's other inputs are opened says why.
        InputFile why(path_);
        throw ToolFailure{path_, "cannot be opened"};
    }
    // Records are numbered in 32 bits, as the program's icons are.
    if (reader_.bytes() / IconBytes > uint64_t{INT32_MAX})
        throw ToolFailure{path_, "more than " + std::to_string(INT32_MAX) + " records"};
    end_ = reader_.records();
    first_ = next_ = std::min(firstRecord, end_);
}

bool IconInput::next(std::span<uint8_t, IconBytes> out) {
    if (next_ >= end_) return false;
    read(next_++, out);
    return true;
}

bool IconInput::icon(int64_t number, std::span<uint8_t, IconBytes> out) {
    // Icon n is record n: record 0 is the leading one.
    if (number < 1 || number >= end_) return false;
    read(static_cast<int32_t>(number), out);
    return true;
}

void IconInput::read(int32_t record, std::span<uint8_t, IconBytes> out) {
    try {
        reader_.read(record, out);
    } catch (const RuntimeError& e) {
        // Shorter than when it was opened: cut by someone else meanwhile.
        throw ToolFailure{path_, e.code == ShortReadError ? "file shrank while being read" : errorText(e.code)};
    }
}

}  // namespace vexilo
