// A private X server for tests of the real window, and a child process to
// run a host on it, so that its X connection and SDL state never meet the
// other tests.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace vexilo {

inline bool onPath(const char* tool) {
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

// The X id of the program's window, once it is mapped; 0 when it does not
// appear within 10 s. Polled, so a slow map is never taken for no window.
inline unsigned long findVexiloWindow() {
    for (int attempt = 0; attempt < 500; ++attempt) {
        FILE* search = popen("xdotool search --onlyvisible --name '^Vexilo$' 2>/dev/null", "r");
        unsigned long id = 0;
        bool found = search && fscanf(search, "%lu", &id) == 1;
        if (search) pclose(search);
        if (found) return id;
        usleep(20000);
    }
    return 0;
}

// Puts the pointer inside the program's window once it is mapped, so that
// keys typed through XTest reach it (no window manager moves the focus; it
// follows the pointer); false when the window does not show within 10 s. A
// busy machine may map the window well after the program asked for it.
inline bool pointerIntoVexiloWindow() {
    const unsigned long id = findVexiloWindow();
    if (id == 0) return false;
    const std::string move = "xdotool mousemove --sync --window " + std::to_string(id) + " 100 100 >/dev/null 2>&1";
    return std::system(move.c_str()) == 0;
}

// Runs body in a child process on a private Xvfb and checks its exit code.
// Skipped only when there is no X server to be had; once one runs, anything
// but the expected end is a failure.
inline void expectChildOnPrivateX(int (*body)(), int expected) {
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
    EXPECT_EQ(WEXITSTATUS(status), expected);
}

}  // namespace vexilo
