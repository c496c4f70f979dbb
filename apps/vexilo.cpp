// vexilo: the program in an SDL2 window.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <sys/stat.h>

#include "host/close_signals.h"
#include "host/sdl_host.h"
#include "shell/command_line.h"
#include "shell/desktop_workspace.h"
#include "shell/program.h"
#include "shell/window_icon.h"

namespace {

constexpr int ExitCantCreate = 73;  // EX_CANTCREAT

// One line on standard error, as the program's own diagnostics are.
void say(const std::string& text) { std::fprintf(stderr, "vexilo: %s\n", text.c_str()); }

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

int runInWindow() {
    // Unless asked for one, only drivers that show a window may start: SDL
    // would otherwise fall back to its offscreen driver without a display,
    // and the program would wait, unseen, for a mouse that is not there.
    ::setenv("SDL_VIDEODRIVER", "x11,wayland,KMSDRM", 0);
    try {
        vexilo::SdlHost host;
        vexilo::installCloseSignalHandlers();
        vexilo::WindowIcon icon = vexilo::windowIcon();
        host.setWindowIcon(icon.pixels.data(), vexilo::WindowIcon::Size, vexilo::WindowIcon::Size);
        // Without video there is no pointer: the program says so on its
        // console; the reason is for whoever reads the error stream.
        if (!host.pointerAvailable()) say("no video display could be opened");
        return vexilo::runProgram(host);
    } catch (const std::exception& e) {
        say(e.what());
        return 70;  // EX_SOFTWARE
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexilo;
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
    return runInWindow();
}
