// The live icons of a library that would otherwise be lost go, in order, to a
// new icon file RECOVERn.ico in the icon directory: at start-up those of a
// work file left by a run that did not reach Quit (unless a whole Save wrote
// all it holds, dos/saved_mark.h), at a close request those of the open
// library with unsaved changes, read through the descriptor the program
// holds, whatever became of the work file's name.
#pragma once

#include <cstdint>
#include <string>

namespace vexilo {

// The DOS name of the first RECOVERn.ico (n = 1, 2, ...) in iconDir that
// does not exist yet, in any letter case.
std::string recoveryFileName();

// Recovers the live icons of a left-over work file (openLeftoverWorkFile,
// library/work_file.h); returns how many (0: no file, nothing unsaved in it,
// no live icon, nothing written) and, when written is given, the DOS name of
// the file. The name is claimed atomically once the file is on disk: two
// recoveries into one icon directory get two names, and an existing file is
// never replaced. A failure to write the recovery file throws RuntimeError
// naming it, with the work file untouched. Temporary files that killed runs
// left in the icon directory are removed first. A line on standard error
// names the file, unless the caller says it in its own words (announce
// false). The work file is closed afterwards and recordBuffer blank.
int32_t recoverLeftoverWorkFile(std::string* written = nullptr, bool announce = true);

// The same for the open work file's live icons, which stays open.
int32_t recoverOpenLibrary(std::string* written);

}  // namespace vexilo
