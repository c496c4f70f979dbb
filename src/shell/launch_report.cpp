/*
 * Gathers console lines and the caller's own in one process-wide string, both through the same
 * filter.
 */
#include "shell/launch_report.h"

#include "dos/console.h"

namespace vexilo {

namespace {

std::string kept;

// Banner lines are dropped only on an exact match.
void keep(std::string_view text, bool) {
    if (text.empty() || text == "Vexilo, version 1.1" || text == "Icon Manager/Editor") return;
    kept += text;
    kept += '\n';
}

}  // namespace

void keepConsoleLines() { listenToConsole(keep); }

const std::string& keptConsoleLines() { return kept; }

void keepLine(std::string_view line) { keep(line, true); }

}  // namespace vexilo
