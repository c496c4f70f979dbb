// A start from the desktop menu has no console that anybody sees: what the
// program says there (a failure's lines on standard output, its causes on
// standard error) is kept, to be shown in a message box when the run ends
// in a failure.
#pragma once

#include <string>
#include <string_view>

namespace vexilo {

// From now on, every line but the banner's and the empty ones.
void keepConsoleLines();
// What was kept, a line each (standard error's without "vexilo: ").
const std::string& keptConsoleLines();
// Adds a line of the caller's own, as if said on standard error.
void keepLine(std::string_view line);

}  // namespace vexilo
