#include "shell/program.h"

#include <cerrno>
#include <string>

#include "dos/console.h"
#include "dos/paths.h"
#include "dos/runtime_error.h"
#include "editor/editor.h"
#include "files/icon_file.h"
#include "host/close_signals.h"
#include "library/command_state.h"
#include "library/grid_view.h"
#include "library/icon_record.h"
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
ProgramEnding ending;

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

// A close request (window closed, a signal, the end of a script) is a Quit,
// except that a library with unsaved changes must not go with the work file:
// its live icons are written to a recovery file first, read through the
// descriptor the program holds, so that a work file removed or replaced
// under the running program loses nothing either. Returns the exit code.
int closeDown() {
    if (!workFileOpen || !unsavedChanges()) {
        shutDown();
        return 0;
    }
    std::string written;
    int32_t recovered = 0;
    try {
        recovered = recoverOpenLibrary(&written);
    } catch (const RuntimeError& e) {
        // The work file stays, while it is still ours: the next start in
        // this directory recovers it.
        const bool kept = workFileNameStillOurs();
        workFileOpen = false;
        closeWorkFile();
        releaseWorkFile();
        leaveGraphics();
        diagnosticLine("unsaved icons could not be written (" + e.place + ")" +
                       (kept ? std::string("; they stay in ") + workFileName + " for the next start"
                             : std::string("; ") + workFileName + " was removed or replaced while the program ran"));
        return 1;
    }
    workFileOpen = false;
    closeWorkFile();
    eraseWorkFile();  // while the lock still keeps other runs away; only our own file
    releaseWorkFile();
    leaveGraphics();
    if (recovered > 0) diagnosticLine("unsaved icons kept in " + hostPath(written));
    return 0;
}

void startAndRun() {
    writeBanner();
    requireMouse();
    // commandKeys is the fixed text "LSFXERDUCAQ" (shell/main_screen_layout.h).
    registerDriversAndFonts();
    readConfiguration();
    requireIconDir();
    try {
        claimWorkFile();
    } catch (const RuntimeError& e) {
        ending.workspaceInUse = e.code == EWOULDBLOCK;
        throw;
    }
    recoverLeftoverWorkFile();
    createWorkFile();
    workFileOpen = true;
    enterGraphicsMode();
    graphicsOn = true;
    ending.windowOpened = true;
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
    ending = {};
    int code = 0;
    try {
        try {
            startAndRun();
        } catch (const HostClosed&) {
            code = closeDown();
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

void resetProgramState() {
    workFileOpen = false;
    graphicsOn = false;
    resetMainScreen();
    resetEditor();
    resetIconFiles();
    resetCommandState();
    resetGridView();
    resetWorkFile();
    makeBlank(recordBuffer);
    detachHost();
    resetInputPoll();
    setCursorVisible(false);
    graph::reset();
    clearCloseRequest();
}

const char* programWorkFileName() { return workFileName; }

const ProgramEnding& lastProgramEnding() { return ending; }

}  // namespace vexilo
