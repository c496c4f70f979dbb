#include "ico/icon_input.h"

#include <algorithm>

namespace vexilo {

namespace {
constexpr int64_t BlockRecords = 64;
}

IconInput::IconInput(const std::string& path, int64_t firstRecord) : file_(path) {
    int64_t records = static_cast<int64_t>(file_.size() / IconFileRecordSize);
    count_ = std::max<int64_t>(0, records - firstRecord);
    if (firstRecord > 0 && count_ > 0) {
        block_.resize(IconFileRecordSize * std::size_t(firstRecord));
        file_.readExactly(block_.data(), block_.size());
    }
}

std::span<const uint8_t> IconInput::next() {
    int64_t n = std::min(BlockRecords, count_ - done_);
    if (n <= 0) return {};
    block_.resize(std::size_t(n) * IconFileRecordSize);
    file_.readExactly(block_.data(), block_.size());
    done_ += n;
    return block_;
}

}  // namespace vexilo
