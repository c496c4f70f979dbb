/*
 * Keeps the library as a file of fixed-size records, icon n in record n - 1. readIcon serves from
 * a block read ahead and refills it from n on a miss; writeIcon goes to the file at once and
 * updates the block. Both work through recordBuffer, so reading another icon overwrites an edit
 * not yet written.
 */
#include "library/work_file.h"

#include <array>

#include "dos/file_lock.h"
#include "dos/record_file.h"

namespace vexilo {

namespace {

RecordFile workFile;
FileLock workFileLock;
bool changed = false;

// The read-ahead block: icons readAheadFirst .. readAheadFirst + readAheadCount - 1.
std::array<IconRecord, ReadAheadIcons> readAhead;
int32_t readAheadFirst = 0;
int32_t readAheadCount = 0;

// With first 43 and count 21 it holds 43 to 63; count 0 holds nothing, which is how the block is
// emptied.
bool readAheadHolds(int32_t n) { return n >= readAheadFirst && n - readAheadFirst < readAheadCount; }

// No icon has a number below 1; seek refuses -1 instead of overflowing.
int32_t recordOf(int32_t n) { return n >= 1 ? n - 1 : -1; }

}  // namespace

void claimWorkFile() { workFileLock.acquire(workFileName); }
void releaseWorkFile() { workFileLock.release(); }

void createWorkFile() {
    readAheadCount = 0;
    workFile.create(workFileName, IconRecordBytes);
    changed = false;  // an empty library has nothing to lose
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
    workFile.seek(recordOf(n));
    workFile.write(&recordBuffer);
    // Without this copy the next readIcon(n) could bring back the old record.
    if (readAheadHolds(n)) readAhead[static_cast<std::size_t>(n - readAheadFirst)] = recordBuffer;
    changed = true;
}

void appendIcon() { appendIcons(&recordBuffer, 1); }

void appendIcons(const IconRecord* records, int32_t count) {
    if (count <= 0) return;
    // The read-ahead block holds existing icons only, so it stays as it is.
    workFile.seek(iconCount());
    workFile.writeRecords(records, count);
    changed = true;
}

void closeWorkFile() {
    // Icons of the closed file must not answer reads of the next one.
    readAheadCount = 0;
    workFile.close();
}

void eraseWorkFile() { workFile.erase(); }

bool workFileNameStillOurs() { return workFile.nameStillOurs(); }

bool unsavedChanges() { return changed; }
void markLibraryChanged() { changed = true; }
void markLibrarySaved() { changed = false; }

uint64_t workFileTransfers() { return workFile.transfers(); }

}  // namespace vexilo
