#include "library/work_file.h"

#include "dos/file_lock.h"
#include "dos/record_file.h"
#include "library/icon_record.h"

namespace vexilo {

namespace {

RecordFile workFile;
FileLock workFileLock;

// No icon has a number below 1; seek refuses -1 instead of overflowing.
int32_t recordOf(int32_t n) { return n >= 1 ? n - 1 : -1; }

}  // namespace

void claimWorkFile() { workFileLock.acquire(workFileName); }
void releaseWorkFile() { workFileLock.release(); }

void createWorkFile() { workFile.create(workFileName, IconRecordBytes); }

int32_t iconCount() { return workFile.size(); }

bool iconExists(int32_t n) { return n >= 1 && n <= iconCount(); }

void readIcon(int32_t n) {
    workFile.seek(recordOf(n));
    workFile.read(&recordBuffer);
}

void writeIcon(int32_t n) {
    workFile.seek(recordOf(n));
    workFile.write(&recordBuffer);
}

void appendIcon() {
    workFile.seek(iconCount());
    workFile.write(&recordBuffer);
}

void closeWorkFile() { workFile.close(); }

void eraseWorkFile() { eraseFile(workFileName); }

}  // namespace vexilo
