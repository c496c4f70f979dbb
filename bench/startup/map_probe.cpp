// map-probe CMD...: starts CMD on $DISPLAY and prints the milliseconds from
// the fork to the first top-level window it maps and to that window's
// first pixel that is not black (its standard output goes to /dev/null),
// then ends it with SIGTERM (its orderly
// shutdown) and waits for it. Prints -1 for what did not come within 10 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double nowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Every fourth row and column: a painted picture shows at once.
bool painted(Display* d, Window w, int width, int height) {
    for (int y = 0; y < height; y += 4) {
        XImage* row = XGetImage(d, w, 0, y, width, 1, AllPlanes, ZPixmap);
        if (!row) return false;
        bool hit = false;
        for (int x = 0; x < width && !hit; x += 4) hit = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
        XDestroyImage(row);
        if (hit) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: map-probe CMD...\n", stderr);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fputs("map-probe: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        // Its console is not the probe's output.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 1);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double mapped = -1, paint = -1;
    Window window = 0;
    int width = 0, height = 0;
    while (nowMs() - start < 10000 && paint < 0) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && mapped < 0 && !e.xmap.override_redirect) {
                mapped = nowMs() - start;
                window = e.xmap.window;
                XWindowAttributes a;
                XGetWindowAttributes(d, window, &a);
                width = a.width;
                height = a.height;
            }
        }
        if (mapped >= 0 && painted(d, window, width, height)) paint = nowMs() - start;
        if (paint < 0) usleep(200);
    }
    std::printf("%.2f %.2f\n", mapped, paint);
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return 0;
}
