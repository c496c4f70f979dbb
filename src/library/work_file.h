// The work file: the library as 901-byte records, icon n is record n-1.
// Every failure ends the program through RuntimeError.
//
// Records move in blocks: a read brings the icons after the one asked for
// into a read-ahead block, so that a full redraw or a Save costs a few reads
// instead of one per icon. Every write goes to the file at once and into
// that block, so the block never differs from the file; recordBuffer still
// holds exactly the record each operation below names.
#pragma once

#include <cstdint>

#include "library/icon_record.h"

namespace vexilo {

inline constexpr const char* workFileName = "TempSprt.A#$";
// Beside it while a whole Save holds everything it holds (dos/saved_mark.h);
// this very spelling, never another file's that matches it in letter case.
inline constexpr const char* savedMarkFileName = "TempSprt.SV$";

// Icons a read brings in at most: a whole grid, so that a redraw of it
// is one read.
inline constexpr int32_t ReadAheadIcons = 273;

// Claims the work file for this run before anything reads or empties it: a
// second program started in the same directory ends with a runtime error
// instead of emptying the library of the first. Held until releaseWorkFile.
void claimWorkFile();
void releaseWorkFile();
// Opens the work file found at start-up (the one claimWorkFile locked, read
// through the lock's descriptor; by its name when no claim is held) for its
// icons to be read, unless there is nothing to recover in it: no such file,
// no record, or a saved mark vouches that a whole Save wrote all it holds.
// closeWorkFile ends it.
bool openLeftoverWorkFile();
// A new empty work file, open for reading and writing, in place of the old
// one (never emptied in place: its other hard links keep their content),
// locked by the claim before it takes the name; any saved mark goes.
void createWorkFile();
int32_t iconCount();
bool iconExists(int32_t n);
void readIcon(int32_t n);   // into recordBuffer; only when iconExists(n)
void writeIcon(int32_t n);  // recordBuffer over record n-1
void appendIcon();          // recordBuffer as icon iconCount()+1
void closeWorkFile();
// Erases the closed work file, unless its name no longer names the file this
// run created (deleted and made again by another run): that one stays. The
// saved mark goes after it.
void eraseWorkFile();
// Whether the work file's name still names the file this run created.
bool workFileNameStillOurs();

// Block transfers, recordBuffer untouched. readIcons reads icons first ..
// into records, at most maxRecords and no further than the last icon, in one
// go; first must exist. Returns how many. appendIcons writes count records
// as icons iconCount()+1 .. in one go.
int32_t readIcons(int32_t first, IconRecord* records, int32_t maxRecords);
void appendIcons(const IconRecord* records, int32_t count);

// Whether the library changed since it was created or last saved whole:
// every write to it (Add blank, Delete, Undelete, the editor's save, Load)
// and Clear make it changed; a whole Save that succeeded makes it unchanged
// and leaves the saved mark beside the work file, which the first write
// after it removes (and its removal is on disk) before it changes the file.
bool unsavedChanges();
void markLibraryChanged();
void markLibrarySaved();

// As at program start: closed without a report, not claimed, no read-ahead,
// nothing unsaved, no saved mark of this run. The files stay where they are.
void resetWorkFile() noexcept;

// System calls that moved records of the work file so far (benchmarks).
uint64_t workFileTransfers();

}  // namespace vexilo
