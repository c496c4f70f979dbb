// The whole program over an attached host: start-up, command loop, shutdown.
#pragma once

#include "host/host.h"

namespace vexilo {

// Runs Vexilo on the host in the current directory; returns the exit code.
// Catches HostClosed (orderly shutdown, 0) and RuntimeError (report, its code).
int runProgram(Host& host);

// How the last runProgram ended, for a caller that shows it where the
// console is not seen (a start from the desktop menu).
struct ProgramEnding {
    bool windowOpened = false;    // graphics mode had started
    bool workspaceInUse = false;  // another Vexilo held the work file
};
const ProgramEnding& lastProgramEnding();

// Every module's globals as at program start, each module putting back its
// own; for tests that run parts of the program one after another in one
// process. Files on disk are left as they are.
void resetProgramState();

// The name of the work file the program keeps in the current directory, for
// tools that must never write over it.
const char* programWorkFileName();

}  // namespace vexilo
