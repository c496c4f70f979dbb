// The one icon-file handle: a SafeFile for writing, a read-only record file
// for reading. Records move through one block of memory, so a file costs one
// write() and a large file is read a block of records per system call.
#include "files/icon_file.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "dos/paths.h"
#include "dos/record_file.h"
#include "dos/safe_file.h"
#include "library/icon_record.h"
#include "library/work_file.h"

namespace vexilo {
namespace {

// The largest file Save writes is a leading record and 60 icons. Never used
// for reading and writing at once: one command at a time has the file.
constexpr std::size_t BlockRecords = 61;
std::array<uint8_t, BlockRecords * IconFileRecordBytes> block;

std::optional<SafeFile> writer;  // engaged from a good start to finish/abandon
std::size_t bufferedBytes = 0;   // written to block, not yet to the file

// Its size is the one found at opening, so a file that grows while it is
// read (the work file itself, named on the prompt) still comes to an end.
RecordFile reader;
int32_t blockFirst = 0;    // block holds records blockFirst ..
int32_t blockRecords = 0;  // .. blockFirst + blockRecords - 1

// Whether the host file `target` is the work file. Only an existing target
// can be; the work file normally has its exact name in the current directory,
// so the directory search of hostPath is needed only when it has not.
bool isWorkFile(const std::string& target) {
    struct stat t, w;
    if (stat(target.c_str(), &t) != 0) return false;
    if (stat(workFileName, &w) != 0 && stat(hostPath(workFileName).c_str(), &w) != 0) return false;
    return t.st_dev == w.st_dev && t.st_ino == w.st_ino;
}

bool flushBlock() {
    bool ok = writer->write(block.data(), bufferedBytes);
    bufferedBytes = 0;
    return ok;
}

bool failWrite() {
    abandonIconFile();
    return false;
}

}  // namespace

bool startIconFile() {
    abandonIconFile();
    std::string target = hostPath(fileName);
    // Replacing the work file's name would hand the saved icons to the
    // erase at Quit (and the next Clear); refuse it like any unwritable name.
    if (isWorkFile(target)) return false;
    writer.emplace();
    if (!writer->begin(target)) return failWrite();
    return appendToIconFile();
}

bool appendToIconFile() {
    if (!writer) return false;
    if (bufferedBytes == block.size() && !flushBlock()) return failWrite();
    std::memcpy(block.data() + bufferedBytes, recordBuffer.pixels.bytes.data(), IconFileRecordBytes);
    bufferedBytes += IconFileRecordBytes;
    return true;
}

bool finishIconFile() {
    if (!writer) return false;
    if (!flushBlock() || !writer->commit()) return failWrite();
    writer.reset();
    return true;
}

void abandonIconFile() {
    if (writer) writer->abandon();
    writer.reset();
    bufferedBytes = 0;
}

bool openIconFileForReading() {
    closeIconFile();
    // Refuses what is not a regular file: a directory opens read-only on the
    // host, and a FIFO or device would block or never end.
    return reader.tryOpen(fileName, IconFileRecordBytes, false);
}

int32_t iconFileSize() { return reader.isOpen() ? reader.size() : 0; }

void readIconFileRecord(int32_t k) {
    if (k < blockFirst || k >= blockFirst + blockRecords) {
        blockRecords = 0;
        reader.seek(k);
        blockRecords = reader.readRecords(block.data(), BlockRecords);
        blockFirst = k;
    }
    std::memcpy(recordBuffer.pixels.bytes.data(),
                block.data() + static_cast<std::size_t>(k - blockFirst) * IconFileRecordBytes, IconFileRecordBytes);
}

void closeIconFile() {
    blockRecords = 0;
    reader.close();
}

void releaseIconFile() noexcept {
    writer.reset();  // its destructor abandons the unfinished file
    bufferedBytes = 0;
    reader.closeQuietly();
    blockRecords = 0;
}

}  // namespace vexilo
