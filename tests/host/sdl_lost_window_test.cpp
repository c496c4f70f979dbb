// A window destroyed by another X client must end in a close request, not in
// Xlib's default error handler ending the process. Runs on a private Xvfb;
// the host runs in a child process, so that its X connection and SDL state
// never meet the other tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <X11/Xlib.h>

#include "host/close_signals.h"
#include "host/sdl_host.h"
#include "host/sdl_x11_guard.h"

extern char** environ;

namespace vexilo {
namespace {

bool onPath(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Xvfb on a display it picks itself; stopped by its PID.
class PrivateXServer {
public:
    PrivateXServer() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;  // only the dup on fd 3 is inherited
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24", "-nolisten", "tcp", nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char buffer[16] = {};
        ssize_t n = pid_ > 0 ? read(fds[0], buffer, sizeof buffer - 1) : 0;
        close(fds[0]);
        if (n <= 0) return;
        // The number is written as the server starts listening; a client may
        // still be refused for a moment. Only a server that answers counts.
        std::string display = std::string(":") + std::to_string(std::atoi(buffer));
        std::string probe = "DISPLAY=" + display + " xdotool getdisplaygeometry >/dev/null 2>&1";
        for (int attempt = 0; attempt < 250; ++attempt) {
            if (std::system(probe.c_str()) == 0) {
                display_ = display;
                return;
            }
            usleep(20000);
        }
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

enum ChildResult { Closed = 0, NoVideo = 3, NoHostClosed = 4, NotSeenAsLost = 5, WindowNotFound = 6 };

// The X id of the program's window, once it is mapped; 0 when it does not
// appear within 10 s. Polled, so a slow map is never taken for no window.
unsigned long findVexiloWindow() {
    for (int attempt = 0; attempt < 500; ++attempt) {
        FILE* search = popen("xdotool search --name '^Vexilo$' 2>/dev/null", "r");
        unsigned long id = 0;
        bool found = search && fscanf(search, "%lu", &id) == 1;
        if (search) pclose(search);
        if (found) return id;
        usleep(20000);
    }
    return 0;
}

int runHostWhoseWindowIsDestroyed() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clearCloseRequest();
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16] = {};
    Frame frame{pixels.data(), palette, true, 1};
    bool closed = false;
    {
        SdlHost host;
        if (!host.pointerAvailable() || (host.openDisplay(), !host.displayOpen())) {
            std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return NoVideo;
        }
        for (int i = 0; i < 10; ++i) host.wait(frame, 10);
        unsigned long id = findVexiloWindow();
        if (id == 0) return WindowNotFound;
        std::string close = "xdotool windowclose " + std::to_string(id) + " >/dev/null 2>&1";
        if (std::system(close.c_str()) != 0) return WindowNotFound;
        try {
            for (int i = 0; i < 500; ++i) {
                ++frame.version;  // keep presenting into the window that is gone
                host.wait(frame, 10);
            }
        } catch (const HostClosed&) {
            closed = true;
        }
        host.closeDisplay();
    }
    if (!closed) return NoHostClosed;
    return x11WindowLost() ? Closed : NotSeenAsLost;
}

// After the program closed its own window, a request still queued for it
// (SDL's wake-up event) fails with BadWindow; that must not end the process.
int runHostThatSendsToItsClosedWindow() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clearCloseRequest();
    void* xlib = SDL_LoadObject("libX11.so.6");
    auto openDisplay = reinterpret_cast<Display* (*)(const char*)>(SDL_LoadFunction(xlib, "XOpenDisplay"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(SDL_LoadFunction(xlib, "XSendEvent"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(SDL_LoadFunction(xlib, "XSync"));
    if (!openDisplay || !sendEvent || !sync) return NoVideo;
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16] = {};
    Frame frame{pixels.data(), palette, false, 1};
    SdlHost host;
    if (!host.pointerAvailable()) return NoVideo;
    host.openDisplay();
    if (!host.displayOpen()) return NoVideo;
    host.wait(frame, 10);
    unsigned long id = findVexiloWindow();
    if (id == 0) return WindowNotFound;
    host.closeDisplay();
    Display* other = openDisplay(nullptr);
    if (!other) return NoVideo;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.format = 32;
    sendEvent(other, id, False, 0, &event);
    sync(other, False);  // the BadWindow arrives here
    return closeRequested() ? NoHostClosed : Closed;
}

// Runs body in a child process on a private Xvfb and checks how it ended.
// Skipped only when there is no X server to be had; once one runs, anything
// but the expected end is a failure.
void expectChildClosesCleanly(int (*body)()) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    std::unique_ptr<PrivateXServer> server;
    for (int attempt = 0; attempt < 3 && (!server || server->display().empty()); ++attempt)
        server = std::make_unique<PrivateXServer>();
    if (server->display().empty()) GTEST_SKIP() << "Xvfb could not start in three attempts";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("DISPLAY", server->display().c_str(), 1);
        _exit(body());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the host process died of signal " << WTERMSIG(status);
    // 1 is Xlib's default error handler ending the process; 3 SDL failing
    // on a server that runs; 6 the window never found by its title.
    EXPECT_EQ(WEXITSTATUS(status), Closed);
}

TEST(SdlLostWindow, ARequestForTheWindowClosedAtQuitIsHarmless) {
    expectChildClosesCleanly(runHostThatSendsToItsClosedWindow);
}

TEST(SdlLostWindow, AWindowDestroyedFromOutsideIsACloseRequest) {
    expectChildClosesCleanly(runHostWhoseWindowIsDestroyed);
}

}  // namespace
}  // namespace vexilo
