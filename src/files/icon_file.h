// Icon files: 900-byte pictures, record 0 a leading record never loaded.
// The one icon-file handle, the current file name and the icon directory.
#pragma once

#include <cstdint>

#include "dos/short_string.h"

namespace vexilo {

inline constexpr int IconFileRecordBytes = 900;

extern ShortString iconDir;   // set once at start-up: capitals, ends in '\'
extern ShortString fileName;  // the name typed on the prompt line

// Creates the file named by fileName (written safely: see the command code)
// and appends the leading record from recordBuffer.pixels.
void startIconFile();
void appendToIconFile();       // recordBuffer.pixels as a new record
bool openIconFileForReading(); // false when it cannot be opened
int32_t iconFileSize();        // whole records
void readIconFileRecord(int32_t k);  // into recordBuffer.pixels only
void closeIconFile();

}  // namespace vexilo
