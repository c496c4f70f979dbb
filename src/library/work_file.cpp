#include "library/work_file.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "dos/file_lock.h"
#include "dos/paths.h"
#include "dos/record_file.h"
#include "dos/runtime_error.h"
#include "dos/saved_mark.h"

namespace vexilo {

namespace {

RecordFile workFile;
FileLock workFileLock;
bool changed = false;
bool markBeside = false;  // a saved mark of this run is beside the work file

// The read-ahead block: icons readAheadFirst .. readAheadFirst + readAheadCount - 1.
std::array<IconRecord, ReadAheadIcons> readAhead;
int32_t readAheadFirst = 0;
int32_t readAheadCount = 0;

// With first 43 and count 21 it holds 43 to 63; count 0 holds nothing, which is how the block is
// emptied.
bool readAheadHolds(int32_t n) { return n >= readAheadFirst && n - readAheadFirst < readAheadCount; }

// No icon has a number below 1; seek refuses -1 instead of overflowing.
int32_t recordOf(int32_t n) { return n >= 1 ? n - 1 : -1; }

[[noreturn]] void markFailed(const char* operation, int code) {
    throw RuntimeError{code, std::string(operation) + " of " + std::string(savedMarkFileName) + ": " + std::strerror(code)};
}

// Before anything changes the work file: the mark must not outlive the
// state it vouches for, not even when the process is killed right after.
void beforeChange() {
    if (!markBeside) return;
    if (int code = removeSavedMark(std::string(savedMarkFileName))) markFailed("erase", code);
    markBeside = false;
}

}  // namespace

void resetWorkFile() noexcept {
    readAheadCount = 0;
    workFile.closeQuietly();
    workFileLock.release();
    changed = false;
    markBeside = false;  // the mark itself, on disk, stays where it is
}

void claimWorkFile() { workFileLock.acquire(workFileName); }
void releaseWorkFile() { workFileLock.release(); }

bool openLeftoverWorkFile() {
    readAheadCount = 0;
    bool open = workFileLock.held() ? workFile.adopt(workFileLock.descriptor(), hostPath(workFileName), IconRecordBytes)
                                    : workFile.tryOpen(workFileName, IconRecordBytes, false);
    if (!open) return false;
    struct stat st {};
    if (workFile.size() > 0 && workFile.status(st) && !savedMarkVouchesFor(std::string(savedMarkFileName), st))
        return true;
    workFile.closeQuietly();
    return false;
}

void createWorkFile() {
    readAheadCount = 0;
    workFile.create(workFileName, IconRecordBytes, &workFileLock);
    changed = false;  // an empty library has nothing to lose
    // A mark beside the new file would vouch for what is gone; one left by
    // an earlier run goes too.
    markBeside = true;
    beforeChange();
}

int32_t iconCount() { return workFile.size(); }

bool iconExists(int32_t n) { return n >= 1 && n <= iconCount(); }

void readIcon(int32_t n) {
    if (!readAheadHolds(n)) {
        // Emptied first, so a read that throws cannot leave half-replaced icons counted as held.
        readAheadCount = 0;
        readAheadCount = readIcons(n, readAhead.data(), ReadAheadIcons);
        readAheadFirst = n;
    }
    recordBuffer = readAhead[static_cast<std::size_t>(n - readAheadFirst)];
}

int32_t readIcons(int32_t first, IconRecord* records, int32_t maxRecords) {
    workFile.seek(recordOf(first));
    return workFile.readRecords(records, maxRecords);
}

void writeIcon(int32_t n) {
    beforeChange();
    workFile.seek(recordOf(n));
    workFile.write(&recordBuffer);
    if (readAheadHolds(n)) readAhead[static_cast<std::size_t>(n - readAheadFirst)] = recordBuffer;
    changed = true;
}

void appendIcon() { appendIcons(&recordBuffer, 1); }

void appendIcons(const IconRecord* records, int32_t count) {
    if (count <= 0) return;
    // The read-ahead block holds existing icons only, so it stays as it is.
    beforeChange();
    workFile.seek(iconCount());
    workFile.writeRecords(records, count);
    changed = true;
}

void closeWorkFile() {
    // Icons of the closed file must not answer reads of the next one.
    readAheadCount = 0;
    workFile.close();
}

void eraseWorkFile() {
    workFile.erase();
    // After the work file: a kill in between leaves a mark without its file,
    // which vouches for nothing.
    markBeside = true;
    beforeChange();
}

bool workFileNameStillOurs() { return workFile.nameStillOurs(); }

bool unsavedChanges() { return changed; }
void markLibraryChanged() { changed = true; }

void markLibrarySaved() {
    changed = false;
    // Without the mark a later start recovers what is saved already: one
    // needless recovery file, nothing lost; so a mark that cannot be
    // written is let go.
    struct stat st {};
    if (workFile.status(st) && writeSavedMark(std::string(savedMarkFileName), st) == 0) markBeside = true;
}

uint64_t workFileTransfers() { return workFile.transfers(); }

}  // namespace vexilo
