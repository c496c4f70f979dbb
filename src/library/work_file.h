// The work file: the library as 901-byte records, icon n is record n-1.
// Every failure ends the program through RuntimeError.
#pragma once

#include <cstdint>

namespace vexilo {

inline constexpr const char* workFileName = "TempSprt.A#$";

// Claims the work file for this run before anything reads or empties it: a
// second program started in the same directory ends with a runtime error
// instead of emptying the library of the first. Held until releaseWorkFile.
void claimWorkFile();
void releaseWorkFile();
void createWorkFile();  // creates or empties it, open for reading and writing
int32_t iconCount();
bool iconExists(int32_t n);
void readIcon(int32_t n);   // into recordBuffer; only when iconExists(n)
void writeIcon(int32_t n);  // recordBuffer over record n-1
void appendIcon();          // recordBuffer as icon iconCount()+1
void closeWorkFile();
void eraseWorkFile();       // the file must be closed

}  // namespace vexilo
