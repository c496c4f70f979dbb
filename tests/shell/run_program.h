// Helpers for tests that run a program in a fresh temporary directory: the
// directory itself (removed at the end), and a child process started there
// with its own environment, its standard output and error captured as bytes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace vexilo::testing {

// Standard output (fd 1), or another descriptor, redirected into a file for
// a scope, for code that writes the console in-process.
class CaptureStdout {
public:
    explicit CaptureStdout(int fd = 1) : path_((dir_.path() / "stdout").string()), fd_(fd) {
        std::fflush(stdout);
        std::fflush(stderr);
        saved_ = ::dup(fd_);
        int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (saved_ < 0 || file < 0) throw std::runtime_error("cannot capture stdout");
        ::dup2(file, fd_);
        ::close(file);
    }
    ~CaptureStdout() { restore(); }
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    // What was written so far (the capture goes on).
    std::string text() const {
        std::fflush(stdout);
        return readFileBytes(path_);
    }
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(saved_, fd_);
        ::close(saved_);
        saved_ = -1;
    }

private:
    TempDir dir_;
    std::string path_;
    int fd_;
    int saved_ = -1;
};

// A tmpfs of the given size ("4k") mounted at a new directory for a scope and
// unmounted whatever happens; needs the right to mount, so tests skip without.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& at, const std::string& size) : at_(at) {
        std::filesystem::create_directory(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        error_ = mounted_ ? 0 : errno;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    int error() const { return error_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
    int error_ = 0;
};

struct RunOptions {
    std::vector<std::string> args;
    std::filesystem::path cwd;
    // Variables to set (a value) or to remove (nullopt) in the child.
    std::vector<std::pair<std::string, std::optional<std::string>>> env;
};

struct RunResult {
    bool exited = false;   // ended by exit (not by a signal, not still running)
    int exitCode = -1;
    int signal = 0;        // the signal that ended it, if any
    bool timedOut = false;
    std::string out, err;  // standard output and error, as bytes
};

// A program started in its own directory; stdout and stderr go to files
// outside that directory so that they never show in its listings.
class Child {
public:
    Child(const std::string& binary, const RunOptions& options) {
        std::string outPath = (capture_.path() / "stdout").string();
        std::string errPath = (capture_.path() / "stderr").string();
        std::vector<std::string> argvStore;
        argvStore.push_back(binary);
        for (const auto& a : options.args) argvStore.push_back(a);
        std::vector<char*> argv;
        for (auto& a : argvStore) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // In the child: only async-signal-safe-ish steps before exec.
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) ::_exit(127);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(127);
            for (const auto& [name, value] : options.env) {
                if (value)
                    ::setenv(name.c_str(), value->c_str(), 1);
                else
                    ::unsetenv(name.c_str());
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            int status;
            ::waitpid(pid_, &status, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it is still running (its end not yet collected or seen).
    bool running() const {
        if (reaped_) return false;
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    void signal(int sig) const { ::kill(pid_, sig); }

    // Waits up to timeoutMs for the end; on timeout the child is killed.
    RunResult wait(int timeoutMs = 30000) {
        RunResult r;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        for (;;) {
            pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) break;
            if (std::chrono::steady_clock::now() > deadline) {
                r.timedOut = true;
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reaped_ = true;
        if (WIFEXITED(status) && !r.timedOut) {
            r.exited = true;
            r.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            r.signal = WTERMSIG(status);
        }
        r.out = readFileBytes(capture_.path() / "stdout");
        r.err = readFileBytes(capture_.path() / "stderr");
        return r;
    }

private:
    TempDir capture_;
    pid_t pid_ = -1;
    bool reaped_ = false;
};

inline RunResult runBinary(const std::string& binary, const RunOptions& options, int timeoutMs = 30000) {
    Child child(binary, options);
    return child.wait(timeoutMs);
}

// vexilo-replay on a script written into the directory as "test.replay".
inline RunResult runReplay(const TempDir& dir, const std::string& script, std::vector<std::string> extraArgs = {}) {
    dir.write("test.replay", script);
    RunOptions options;
    options.cwd = dir.path();
    options.args = std::move(extraArgs);
    options.args.push_back("test.replay");
    return runBinary(VEXILO_REPLAY_BIN, options);
}

// The console lines every start writes first.
inline const std::string bannerLines = "\r\n\r\n\r\nVexilo, version 1.1\r\nIcon Manager/Editor\r\n\r\n";

}  // namespace vexilo::testing
