// A waiting point of the real window blocks on the X connection: input must
// end the wait at once whether it is still in the socket or was already read
// by Xlib, and a close signal must end it too. Each case runs the host in a
// child process on a private Xvfb; the long wait limit makes a missed
// wake-up show as a wait that ran to its end.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "host/close_signals.h"
#include "host/sdl_host.h"
#include "private_x_server.h"
#include "support/taken_input.h"

namespace vexilo {
namespace {

constexpr int LongWaitMs = 5000;

enum Result { Woken = 0, NoVideo = 3, NotOnConnection = 4, RanToTheLimit = 5, NothingTaken = 6, NoHostClosed = 7 };

struct Window {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(ScreenWidth * ScreenHeight, 1);
    Rgb6 palette[16] = {};
    uint64_t version = 1;
    Frame frame() { return {pixels.data(), palette, true, version}; }
};

// The other tests of this binary choose SDL's offscreen driver.
void useX11() {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Opens the window, lets it settle, and puts the pointer over it once it is
// mapped so that XTest's keys reach it.
int openSettled(SdlHost& host, Window& w) {
    if (!host.displayAvailable() || (host.openDisplay(), !host.displayOpen())) return NoVideo;
    if (!host.waitsOnDisplayConnection()) return NotOnConnection;
    for (int i = 0; i < 20; ++i) host.wait(w.frame(), 10);
    if (!pointerIntoVexiloWindow()) return NoVideo;
    for (int i = 0; i < 20; ++i) host.wait(w.frame(), 10);
    testing::drainKeys(host);
    return Woken;
}

// Waits, with the long limit, until the key typed meanwhile is taken. A
// wait may also end for something else the server sends (a busy machine
// maps and focuses late), so it is waited for again; a missed wake-up still
// shows as a wait that ran to the limit.
int waitForKey(SdlHost& host, Window& w) {
    const uint64_t start = host.nowMs();
    while (testing::taken(host).keys().empty()) {
        const uint64_t waited = host.nowMs() - start;
        if (waited >= LongWaitMs) return RanToTheLimit;
        host.wait(w.frame(), static_cast<int>(LongWaitMs - waited));
    }
    return host.nowMs() - start >= LongWaitMs ? RanToTheLimit : Woken;
}

// The key arrives while the program blocks in the socket.
int keyDuringTheWait() {
    useX11();
    SdlHost host;
    Window w;
    if (int r = openSettled(host, w); r != Woken) return r;
    if (std::system("(sleep 0.3; xdotool key y) >/dev/null 2>&1 &") != 0) return NoVideo;
    return waitForKey(host, w);
}

// The key is in the socket before the wait, and the present that begins
// the wait reads it into Xlib's queue while it waits for the server's
// reply: the socket stays quiet, yet the key must be taken.
int keyReadByThePresentBeforeTheWait() {
    useX11();
    SdlHost host;
    Window w;
    if (int r = openSettled(host, w); r != Woken) return r;
    if (std::system("xdotool key y >/dev/null 2>&1") != 0) return NoVideo;
    w.pixels[1000] = 7;
    ++w.version;
    const uint64_t presents = host.presentCount();
    int r = waitForKey(host, w);
    return r == Woken && host.presentCount() == presents ? NothingTaken : r;
}

// SIGTERM while the program blocks: the wait ends in HostClosed.
int closeSignalDuringTheWait() {
    useX11();
    installCloseSignalHandlers();
    SdlHost host;
    Window w;
    if (int r = openSettled(host, w); r != Woken) return r;
    const pid_t self = getpid();
    if (fork() == 0) {
        usleep(300000);
        kill(self, SIGTERM);
        _exit(0);
    }
    const uint64_t start = host.nowMs();
    try {
        // Other events may end a wait first; the signal must end one.
        while (host.nowMs() - start < LongWaitMs)
            host.wait(w.frame(), static_cast<int>(LongWaitMs - (host.nowMs() - start)));
    } catch (const HostClosed&) {
        return host.nowMs() - start >= LongWaitMs ? RanToTheLimit : Woken;
    }
    return NoHostClosed;
}

// A wait with no limit at all (nothing timed due: the program idles) ends
// for a close signal, whenever it comes and whichever thread takes it (SDL's
// audio thread may): the wait sleeps on the signal's pipe as well as on the
// connection. Here another thread takes it, so the wait is not interrupted;
// a missed one runs into the alarm.
int closeSignalDuringAnEndlessWait() {
    useX11();
    installCloseSignalHandlers();
    SdlHost host;
    Window w;
    if (int r = openSettled(host, w); r != Woken) return r;
    std::thread taker([] {
        for (;;) pause();
    });
    taker.detach();
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    const pid_t self = getpid();
    if (fork() == 0) {
        usleep(300000);
        kill(self, SIGTERM);
        _exit(0);
    }
    signal(SIGALRM, [](int) { _exit(RanToTheLimit); });
    alarm(LongWaitMs / 1000);
    try {
        for (;;) host.wait(w.frame(), -1);
    } catch (const HostClosed&) {
        return Woken;
    }
}

TEST(SdlX11Wait, AKeyDuringTheWaitEndsIt) { expectChildOnPrivateX(keyDuringTheWait, Woken); }

TEST(SdlX11Wait, AKeyXlibReadDuringThePresentEndsTheWait) {
    expectChildOnPrivateX(keyReadByThePresentBeforeTheWait, Woken);
}

TEST(SdlX11Wait, ACloseSignalDuringTheWaitEndsIt) { expectChildOnPrivateX(closeSignalDuringTheWait, Woken); }

TEST(SdlX11Wait, ACloseSignalEndsAWaitWithNoLimit) {
    expectChildOnPrivateX(closeSignalDuringAnEndlessWait, Woken);
}

}  // namespace
}  // namespace vexilo
