#include "host/close_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vexilo {
namespace {
volatile std::sig_atomic_t closeFlag = 0;
// The self-pipe: a close request makes its read end readable, so that a
// wait that blocks with no time limit still ends at once. Made by the first
// wait that needs it, so that a run that never blocks (a replay) keeps its
// two descriptors.
int wakePipe[2] = {-1, -1};

void wake() {
    if (wakePipe[1] < 0) return;
    const char byte = 1;
    // Full or interrupted: either way the read end is readable already or
    // the flag alone will be seen by the next wait.
    [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
}

extern "C" void onCloseSignal(int) {
    const int saved = errno;
    closeFlag = 1;
    wake();
    errno = saved;
}

void makeWakePipe() {
    if (wakePipe[0] >= 0) return;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
}

}  // namespace

void installCloseSignalHandlers() {
    // Zeroed flags leave out SA_RESTART, so a signal can interrupt a blocking call.
    struct sigaction action = {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the terminal or the session went
}

bool closeRequested() { return closeFlag != 0; }

void requestClose() {
    closeFlag = 1;
    wake();
}

void clearCloseRequest() {
    closeFlag = 0;
    if (wakePipe[0] < 0) return;
    char drain[64];
    while (::read(wakePipe[0], drain, sizeof drain) > 0) {
    }
}

int closeWakeFd() {
    makeWakePipe();
    return wakePipe[0];
}

bool waitForCloseRequest(int timeoutMs) {
    const int fd = closeWakeFd();
    // Asked after the pipe is there: a request from now on makes it readable.
    if (closeRequested()) return true;
    if (fd < 0) {
        ::poll(nullptr, 0, timeoutMs < 0 ? 250 : timeoutMs);
        return closeRequested();
    }
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
    return closeRequested();
}

}  // namespace vexilo
