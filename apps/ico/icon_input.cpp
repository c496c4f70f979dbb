#include "ico/icon_input.h"

#include <climits>

#include "dos/runtime_error.h"
#include "ico/failure.h"
#include "ico/input_file.h"

namespace vexilo {

IconInput::IconInput(std::string path, Leading leading) : path_(std::move(path)) {
    if (!reader_.open(path_)) {
        // The reader only says that it cannot; opening the name as the
        // tool's other inputs are opened says why.
        InputFile why(path_);
        throw ToolFailure{path_, "cannot be opened"};
    }
    // Records are numbered in 32 bits, as the program's icons are.
    if (IconFileReader::recordsInSize(reader_.bytes()) > INT32_MAX)
        throw ToolFailure{path_, "more than " + std::to_string(INT32_MAX) + " records"};
    icons_ = reader_.icons();
    withLeading_ = leading == Leading::First && reader_.hasLeading();
    next_ = withLeading_ ? 0 : 1;
}

bool IconInput::next(std::span<uint8_t, IconBytes> out) {
    if (next_ > icons_) return false;
    read(next_++, out);
    return true;
}

bool IconInput::icon(int64_t number, std::span<uint8_t, IconBytes> out) {
    if (number < 1 || number > icons_) return false;
    read(static_cast<int32_t>(number), out);
    return true;
}

void IconInput::read(int32_t n, std::span<uint8_t, IconBytes> out) {
    try {
        if (n == 0)
            reader_.readLeading(out);
        else
            reader_.readIcon(n, out);
    } catch (const RuntimeError& e) {
        // Shorter than when it was opened: cut by someone else meanwhile.
        throw ToolFailure{path_, e.code == ShortReadError ? "file shrank while being read" : errorText(e.code)};
    }
}

}  // namespace vexilo
