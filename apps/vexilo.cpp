// vexilo: the program in an SDL2 window.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <strings.h>
#include <vector>

#include "host/close_signals.h"
#include "host/sdl_desktop.h"
#include "host/sdl_host.h"
#include "host/session_recorder.h"
#include "shell/command_line.h"
#include "shell/desktop_workspace.h"
#include "shell/launch_report.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/window_icon.h"
#include "shell/workspace_manifest.h"

namespace {

constexpr int ExitCantCreate = 73;  // EX_CANTCREAT
constexpr int ExitIoError = 74;     // EX_IOERR: the recording was lost

// One line on standard error, as the program's own diagnostics are; kept
// for the desktop's message box too.
void say(const std::string& text) {
    std::fprintf(stderr, "vexilo: %s\n", text.c_str());
    vexilo::keepLine(text);
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string executableDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// The installed demo icon files, found from where this program lies, so an
// installation works under any prefix; the build tree uses the sources'.
std::string demoDirectory() {
    std::string bin = executableDirectory();
    std::string installed = bin + "/" VEXILO_DEMO_FROM_BINDIR;
    if (isDirectory(installed)) return installed;
    if (bin == VEXILO_BUILD_APPS_DIR) return VEXILO_SOURCE_DEMO_ICONS;
    return installed;
}

bool sameFile(const char* a, const char* b) {
    struct stat sa {}, sb {};
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The program over the window, recorded into path: the workspace as it is
// now first, then everything the program takes in.
int runRecorded(vexilo::Host& window, const std::string& path) {
    const char* workFile = vexilo::programWorkFileName();
    std::string base = std::filesystem::path(path).filename().string();
    if (::strcasecmp(base.c_str(), workFile) == 0 || sameFile(path.c_str(), workFile)) {
        say(path + ": the work file cannot be a recording");
        return vexilo::ExitUsage;
    }
    std::vector<std::string> header = {"Vexilo session recording: replay it with 'vexilo-replay --check FILE'",
                                       "in a copy of this workspace as it was at the start:",
                                       "workspace " + std::filesystem::current_path().string()};
    for (const std::string& line : vexilo::workspaceManifest(path)) header.push_back(line);
    header.push_back("end of workspace");
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        say(path + ": " + std::strerror(errno));
        return ExitCantCreate;
    }
    int code;
    int lost;
    {
        vexilo::SessionRecorder recorder(window, out, header);
        code = vexilo::runProgram(recorder);
        recorder.finish();
        lost = recorder.writeError();
    }
    if (std::fclose(out) != 0 && !lost) lost = errno ? errno : EIO;
    if (lost) {
        say("recording " + path + ": " + std::strerror(lost));
        if (code == 0) code = ExitIoError;
    }
    return code;
}

int runInWindow(const std::string& recordPath) {
    // Unless asked for one, only drivers that show a window may start: SDL
    // would otherwise fall back to its offscreen driver without a display,
    // and the program would run unseen.
    // Wayland only where a compositor can be: without XDG_RUNTIME_DIR its
    // library prints an error of its own before it fails.
    const bool wayland = std::getenv("WAYLAND_DISPLAY") || std::getenv("XDG_RUNTIME_DIR");
    ::setenv("SDL_VIDEODRIVER", wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM", 0);
    try {
        vexilo::SdlHost host;
        vexilo::installCloseSignalHandlers();
        vexilo::WindowIcon icon = vexilo::windowIcon();
        host.setWindowIcon(icon.pixels.data(), vexilo::WindowIcon::Size, vexilo::WindowIcon::Size);
        // Without video the start fails at the display driver, on the
        // console; the reason is for whoever reads the error stream.
        if (!host.displayAvailable()) say("no video display could be opened: " + host.videoFailure());
        if (!recordPath.empty()) return runRecorded(host, recordPath);
        return vexilo::runProgram(host);
    } catch (const std::exception& e) {
        say(e.what());
        return 70;  // EX_SOFTWARE
    }
}

// Whether process pid runs in directory dir (the same user's, alive).
bool runsIn(long pid, const std::string& dir) {
    char buffer[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/cwd";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 && std::string(buffer, static_cast<std::size_t>(n)) == dir;
}

// Started from the desktop menu nobody reads the console: a run that ended
// in a failure says so in a message box too. A second start while Vexilo
// runs in the workspace brings that one's window to the front where a
// window manager can, and says in a box that it is open where none can.
void tellTheDesktop(const std::string& workspace) {
    using namespace vexilo;
    const ProgramEnding& ending = lastProgramEnding();
    if (ending.workspaceInUse) {
        char real[PATH_MAX];
        const std::string dir = ::realpath(workspace.c_str(), real) ? std::string(real) : workspace;
        if (x11ActivateWindowOf([&](long pid) { return pid != ::getpid() && runsIn(pid, dir); })) {
            say("Vexilo is already open in " + dir + ": its window was brought to the front");
            return;
        }
        say("Vexilo is already open in " + dir);
        showErrorBox("Vexilo is already open",
                     "Vexilo already runs in " + dir +
                         ", and only one may use that workspace at a time: its window is open on this desktop.\n\n" +
                         keptConsoleLines());
        return;
    }
    showErrorBox(ending.windowOpened ? "Vexilo has stopped" : "Vexilo could not start", keptConsoleLines());
}

int runOptions(const vexilo::CommandLine& options) {
    using namespace vexilo;
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) {
        say("cannot enter " + options.directory + ": " + std::strerror(errno));
        return ExitUsage;
    }
    if (options.desktop) {
        WorkspaceResult ws = prepareDesktopWorkspace(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), demoDirectory());
        if (!ws.error.empty()) {
            say(ws.error);
            return ExitCantCreate;
        }
        if (::chdir(ws.directory.c_str()) != 0) {
            say("cannot enter " + ws.directory + ": " + std::strerror(errno));
            return ExitCantCreate;
        }
    }
    return runInWindow(options.record);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexilo;
    // A write beyond the file-size limit (ulimit -f) fails with EFBIG and
    // ends as the runtime error it is, instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    std::span<const char* const> args;
    if (argc > 1) args = {argv + 1, static_cast<std::size_t>(argc - 1)};
    ParsedCommandLine parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        say(parsed.error);
        std::fputs(usageText().c_str(), stderr);
        return ExitUsage;
    }
    const CommandLine& options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(VersionText, stdout);
        return 0;
    }
    if (options.desktop) keepConsoleLines();
    setMissingConfigHint("run 'vexilo --desktop' for your own workspace, or 'vexilo -C DIR'");
    const int code = runOptions(options);
    if (options.desktop && code != 0) {
        char where[PATH_MAX];
        tellTheDesktop(::getcwd(where, sizeof where) ? where : "");
    }
    return code;
}
