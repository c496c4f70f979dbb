// The one icon-file handle: a SafeFile with a record buffer for writing,
// a read-only RecordFile for reading.
#include "files/icon_file.h"

#include <sys/stat.h>

#include <array>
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

// The largest file Save writes is a leading record and 60 icons, so one
// write() normally carries a whole file.
constexpr std::size_t BufferedRecords = 61;
std::array<uint8_t, BufferedRecords * IconFileRecordBytes> writeBuffer;
std::size_t bufferedBytes = 0;
std::optional<SafeFile> writer;  // engaged from a good start to finish/abandon

std::optional<RecordFile> reader;  // engaged while a file is open for reading
int32_t readPosition = -1;  // the record the next read gets without a seek

// Whether the host file `target` is the work file. Only an existing target
// can be; the work file normally has its exact name in the current directory,
// so the directory search of hostPath is needed only when it has not.
bool isWorkFile(const std::string& target) {
    struct stat t, w;
    if (stat(target.c_str(), &t) != 0) return false;
    if (stat(workFileName, &w) != 0 && stat(hostPath(workFileName).c_str(), &w) != 0) return false;
    return t.st_dev == w.st_dev && t.st_ino == w.st_ino;
}

bool flushWriteBuffer() {
    bool ok = writer->write(writeBuffer.data(), bufferedBytes);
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
    if (bufferedBytes == writeBuffer.size() && !flushWriteBuffer()) return failWrite();
    std::memcpy(writeBuffer.data() + bufferedBytes, recordBuffer.pixels.bytes.data(),
                IconFileRecordBytes);
    bufferedBytes += IconFileRecordBytes;
    return true;
}

bool finishIconFile() {
    if (!writer) return false;
    if (!flushWriteBuffer() || !writer->commit()) return failWrite();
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
    // Only regular files: a directory opens read-only on the host, and a
    // FIFO or device would block or never end.
    struct stat st;
    if (stat(hostPath(fileName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    reader.emplace();
    if (!reader->tryOpen(fileName, IconFileRecordBytes, false)) {
        reader.reset();
        return false;
    }
    readPosition = 0;
    return true;
}

int32_t iconFileSize() { return reader ? reader->size() : 0; }

void readIconFileRecord(int32_t k) {
    if (k != readPosition) reader->seek(k);
    reader->read(recordBuffer.pixels.bytes.data());
    readPosition = k + 1;
}

void closeIconFile() {
    if (reader) {
        reader->close();
        reader.reset();
    }
    readPosition = -1;
}

void releaseIconFile() noexcept {
    writer.reset();  // its destructor abandons the unfinished file
    bufferedBytes = 0;
    reader.reset();  // closes without reporting
    readPosition = -1;
}

}  // namespace vexilo
