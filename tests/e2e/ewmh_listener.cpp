// e2e_ewmh_listener CLIENT: stands in for a window manager that follows the
// desktop conventions, as far as a request to raise a window goes: names
// itself on the root window (_NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED with
// _NET_ACTIVE_WINDOW), lists CLIENT as the one managed window
// (_NET_CLIENT_LIST), prints "ready", and then prints the window of the first
// _NET_ACTIVE_WINDOW request sent to the root and exits 0; 1 when none comes
// within 10 s. It only listens: it manages nothing, so windows still map as
// they do without a window manager.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: e2e_ewmh_listener CLIENT\n", stderr);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fputs("e2e_ewmh_listener: cannot open the display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(d);
    Window client = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    const Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
    for (Window w : {root, check})
        XChangeProperty(d, w, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check), 1);
    XChangeProperty(d, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&active), 1);
    XChangeProperty(d, root, clientList, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&client), 1);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);
    std::puts("ready");
    std::fflush(stdout);
    const int fd = ConnectionNumber(d);
    for (int waited = 0; waited < 100;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == active) {
                std::printf("%lu\n", e.xclient.window);
                XCloseDisplay(d);
                return 0;
            }
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval tick{0, 100000};
        if (select(fd + 1, &in, nullptr, nullptr, &tick) == 0) ++waited;
    }
    XCloseDisplay(d);
    return 1;
}
