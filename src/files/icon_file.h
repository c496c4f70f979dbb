// Icon files: 900-byte pictures, record 0 a leading record never loaded.
// The one icon-file handle, the current file name and the icon directory.
// A file being written goes to a temporary file that replaces the target
// only when it is complete, so a failed write never costs an existing file.
#pragma once

#include <cstdint>

#include "dos/short_string.h"

namespace vexilo {

inline constexpr int IconFileRecordBytes = 900;

extern ShortString iconDir;   // set once at start-up: capitals, ends in '\'
extern ShortString fileName;  // the name typed on the prompt line

// Writing. Each returns false on a failure of the file system; the
// unfinished file is then already gone and the target is untouched.
// startIconFile begins the file named by fileName with the leading record
// from recordBuffer.pixels; finishIconFile puts it in the target's place.
bool startIconFile();
bool appendToIconFile();  // recordBuffer.pixels as a new record
bool finishIconFile();
void abandonIconFile();   // drops an unfinished file; harmless when none

// Reading, never writing: opens the existing regular file named by fileName.
bool openIconFileForReading();       // false when it cannot be opened
int32_t iconFileSize();              // whole records
void readIconFileRecord(int32_t k);  // into recordBuffer.pixels only
void closeIconFile();                // harmless when nothing is open

// For a command cut short by an exception: drops whatever is open, the
// unfinished file included, and reports nothing.
void releaseIconFile() noexcept;

}  // namespace vexilo
