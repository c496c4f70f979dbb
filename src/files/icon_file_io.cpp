/*
 * Moves fixed-size icon records to and from files in blocks. The writer gathers records in block_
 * and passes them to files_, flushing before a new file begins and before a commit, so that
 * records stay with their own file. The reader holds one run of consecutive records and reads
 * again only when asked for one outside it.
 */
#include "files/icon_file_io.h"

#include <cstring>

namespace vexilo {

bool IconFileWriter::plan(const std::string& hostTarget) { return files_.add(hostTarget); }

bool IconFileWriter::flush() {
    bool ok = buffered_ == 0 || files_.write(block_.data(), buffered_);
    // Emptied even after a failed write, so the same bytes are not offered twice.
    buffered_ = 0;
    return ok;
}

bool IconFileWriter::start(IconBytesSpan leading) {
    if (!flush() || !files_.begin()) return false;
    return add(leading);
}

bool IconFileWriter::start() {
    std::array<uint8_t, IconBytes> blank;
    blank.fill(ClearPixel);
    return start(blank);
}

// Writing directly needs an empty buffer, or this icon would overtake those still waiting there.
bool IconFileWriter::add(IconBytesSpan icon) {
    // Gathered by the set itself: one copy of the bytes fewer.
    if (buffered_ == 0 && files_.gathersWrites()) return files_.write(icon.data(), IconBytes);
    // Testing for equality relies on block_ holding a whole number of records.
    if (buffered_ == block_.size() && !flush()) return false;
    std::memcpy(block_.data() + buffered_, icon.data(), IconBytes);
    buffered_ += IconBytes;
    return true;
}

bool IconFileWriter::commit() { return flush() && files_.commit(); }

bool IconFileWriter::commitAsNew(const std::function<std::string(uint32_t)>& nameOf, uint32_t first,
                                 std::string& claimed) {
    return flush() && files_.commitAsNew(nameOf, first, claimed);
}

void IconFileWriter::abandon() {
    buffered_ = 0;
    files_.abandon();
}

void IconFileWriter::reset() {
    buffered_ = 0;
    files_.reset();
}

bool IconFileReader::open(const std::string& hostPath) {
    count_ = 0;
    // Read-only and regular files only: a directory opens read-only on the
    // host, and a FIFO or device would block or never end.
    return file_.tryOpenHost(hostPath, IconBytes, false);
}

int32_t IconFileReader::icons() {
    // The leading record is no icon: 61 records give 60 icons, and 1 or 0 give none.
    const int32_t records = file_.isOpen() ? file_.size() : 0;
    return records > 0 ? records - 1 : 0;
}

bool IconFileReader::hasLeading() { return file_.isOpen() && file_.size() > 0; }

void IconFileReader::readRecord(int32_t k, std::span<uint8_t, IconBytes> out) {
    if (k < first_ || k >= first_ + count_) {
        // Cleared first, so that an exception during the read leaves no range claiming
        // half-replaced bytes.
        count_ = 0;
        file_.seek(k);
        count_ = file_.readRecords(block_.data(), BlockRecords);
        first_ = k;
    }
    // With first_ at 64, record 66 starts at byte 2 * IconBytes.
    std::memcpy(out.data(), block_.data() + static_cast<std::size_t>(k - first_) * IconBytes, IconBytes);
}

void IconFileReader::close() {
    count_ = 0;
    file_.close();
}

void IconFileReader::closeQuietly() noexcept {
    count_ = 0;
    file_.closeQuietly();
}

}  // namespace vexilo
