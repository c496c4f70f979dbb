// The program's one icon-file handle over IconFileWriter/IconFileReader, the
// current file name and the icon directory. Names are DOS texts, resolved
// once per command: every directory a command looks names up in is read once,
// and the work file is identified once.
#pragma once

#include <cstdint>
#include <string>

#include "dos/short_string.h"

namespace vexilo {

extern ShortString iconDir;   // set once at start-up: capitals, ends in '\'
extern ShortString fileName;  // the name typed on the prompt line

// Starts a command that names files: forgets the names resolved before, so
// that what changed on disk since is seen. releaseIconFile ends it.
void beginIconFileCommand();

// Writing. Each returns false on a failure of the file system; the
// unfinished files are then already gone and no target was touched.
// planIconFile checks fileName as the next file of the command (the work
// file itself cannot be written); startIconFile begins the next planned
// file, or plans and begins fileName when none is left, with the leading
// record from recordBuffer.pixels; commitIconFiles puts every file of the
// command in its place once all of them are on disk.
bool planIconFile();
bool startIconFile();
bool appendToIconFile();  // recordBuffer.pixels as a new record
bool commitIconFiles();

// Why the last write or open of this command failed: the file, as the host
// name of what was typed, and an errno (WorkFileNameError or
// SavedMarkNameError from ui/not_done.h for the names of the program's own
// files). A failure of a whole
// series' last steps names its first file and how many follow it.
struct IconFileFailure {
    std::string file;
    int error = 0;
};
const IconFileFailure& lastIconFileFailure();

// Reading, never writing: opens the existing regular file named by fileName.
// Its icons are 1 .. iconFileIcons(); the leading record before them is
// never read.
bool openIconFileForReading();     // false when it cannot be opened
int32_t iconFileIcons();           // 0 when nothing is open
void readIconFileIcon(int32_t n);  // into recordBuffer.pixels only
void closeIconFile();              // harmless when nothing is open

// Ends the command: drops whatever is open, unfinished files included, and
// reports nothing (also when an exception cuts the command short).
void releaseIconFile() noexcept;

// As at program start: no command, a writer made afresh (nothing it learnt
// of the descriptors is kept), no icon directory and no file name.
void resetIconFiles() noexcept;

}  // namespace vexilo
