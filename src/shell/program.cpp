#include "shell/program.h"

#include "dos/console.h"
#include "dos/runtime_error.h"
#include "library/command_state.h"
#include "library/work_file.h"
#include "shell/main_screen.h"
#include "shell/recovery.h"
#include "shell/startup.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {

namespace {

// How far the run got, so that a close request or a file error undoes
// exactly what was set up.
bool workFileOpen = false;
bool graphicsOn = false;

void leaveGraphics() {
    if (!graphicsOn) return;
    graphicsOn = false;
    CloseGraph();
}

// Quit, or a close request from the host: the work file goes, then the screen.
void shutDown() {
    if (workFileOpen) {
        workFileOpen = false;
        closeWorkFile();
        eraseWorkFile();
    }
    releaseWorkFile();
    leaveGraphics();
}

void startAndRun() {
    writeBanner();
    requireMouse();
    // commandKeys is the fixed text "LSFXERDUCAQ" (library/command_state.h).
    registerDriversAndFonts();
    readConfiguration();
    requireIconDir();
    claimWorkFile();
    recoverLeftoverWorkFile();
    createWorkFile();
    workFileOpen = true;
    enterGraphicsMode();
    graphicsOn = true;
    selectedIcon = 1;
    commandLoop();
    shutDown();
}

// The exit code of a runtime error: its number, unless that cannot be told
// from success by the parent.
int runtimeErrorExitCode(int code) { return (code & 0xFF) != 0 ? code & 0xFF : 1; }

}  // namespace

int runProgram(Host& h) {
    attachHost(h);
    resetInputPoll();  // nothing seen of this host yet
    workFileOpen = false;
    graphicsOn = false;
    int code = 0;
    try {
        try {
            startAndRun();
        } catch (const HostClosed&) {
            shutDown();
        }
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const RuntimeError& e) {
        // The report belongs on the text console, so the window goes first;
        // the work file stays on disk.
        workFileOpen = false;
        leaveGraphics();
        consoleLine(runtimeErrorReport(e));
        code = runtimeErrorExitCode(e.code);
    }
    releaseWorkFile();
    detachHost();
    return code;
}

const char* programWorkFileName() { return workFileName; }

}  // namespace vexilo
