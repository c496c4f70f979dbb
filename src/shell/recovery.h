// A work file left by a run that did not reach Quit holds the only copy of
// its icons. Before start-up empties it, its live icons are written, in
// order, to a new icon file RECOVERn.ico in the icon directory.
#pragma once

#include <cstdint>
#include <string>

namespace vexilo {

// The DOS name of the first RECOVERn.ico (n = 1, 2, ...) in iconDir that
// does not exist yet, in any letter case.
std::string recoveryFileName();

// Recovers the live icons of a left-over work file; returns how many (0: no
// file, no live icon, nothing written) and, when written is given, the DOS
// name of the file. The name is claimed atomically once the file is on disk:
// two recoveries into one icon directory get two names, and an existing file
// is never replaced. A failure to write the recovery file throws RuntimeError
// naming it, with the work file untouched. Temporary files that killed runs
// left in the icon directory are removed first. A line on standard error
// names the file, unless the caller says it in its own words (announce
// false).
int32_t recoverLeftoverWorkFile(std::string* written = nullptr, bool announce = true);

}  // namespace vexilo
