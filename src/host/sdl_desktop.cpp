/*
 * Answers questions about the X desktop by reading window properties through Xlib functions looked
 * up at run time, and shows SDL's message box. Both X11 entry points first test the shared
 * function table, then use the same property reader and the same window manager check. One works
 * on the connection SDL already holds; the other opens a connection of its own and closes it
 * before returning. A build of SDL without X11 gets stubs that return false.
 */
#include "host/sdl_desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <type_traits>

namespace vexilo {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct Xlib {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*defaultRootWindow)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    bool loaded = false;
};

// Filled once, on the first call; a failed load is kept too and not tried again. Callers test
// loaded before using a pointer, since one missing function leaves it false.
const Xlib& xlib() {
    static Xlib x = [] {
        Xlib l;
        void* so = SDL_LoadObject("libX11.so.6");  // stays loaded: SDL holds it too
        if (!so) return l;
        auto get = [&](auto& f, const char* name) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(SDL_LoadFunction(so, name)); };
        get(l.openDisplay, "XOpenDisplay");
        get(l.closeDisplay, "XCloseDisplay");
        get(l.defaultRootWindow, "XDefaultRootWindow");
        get(l.internAtom, "XInternAtom");
        get(l.getWindowProperty, "XGetWindowProperty");
        get(l.free, "XFree");
        get(l.sendEvent, "XSendEvent");
        get(l.flush, "XFlush");
        l.loaded = l.openDisplay && l.closeDisplay && l.defaultRootWindow && l.internAtom && l.getWindowProperty &&
                   l.free && l.sendEvent && l.flush;
        return l;
    }();
    return x;
}

constexpr Atom AtomWindow = 33;    // XA_WINDOW
constexpr Atom AtomCardinal = 6;   // XA_CARDINAL

// The values of a 32-bit property (longs, as Xlib hands them out).
struct Property {
    unsigned long count = 0;
    unsigned char* data = nullptr;
    // Xlib allocated the data, so it goes back through XFree, also when readProperty turned it
    // down for its type or format.
    ~Property() {
        if (data) xlib().free(data);
    }
    // Xlib stores format 32 values as longs even where a long has 64 bits, so the index steps by
    // long. Valid only after readProperty returned true, and for i below count.
    long at(unsigned long i) const { return reinterpret_cast<const long*>(data)[i]; }
};

bool readProperty(Display* d, Window w, const char* name, Atom type, long max, Property& out) {
    // True asks for an existing atom only: a name nobody has interned cannot be set on a window.
    const Atom atom = xlib().internAtom(d, name, True);
    if (atom == None) return false;
    Atom actual = None;
    int format = 0;
    unsigned long after = 0;
    if (xlib().getWindowProperty(d, w, atom, 0, max, False, type, &actual, &format, &out.count, &after, &out.data) !=
        Success)
        return false;
    return actual == type && format == 32 && out.count > 0;
}

// The desktop conventions' check: the root names a window that names itself.
bool managerRuns(Display* d) {
    const Window root = xlib().defaultRootWindow(d);
    Property check;
    if (!readProperty(d, root, "_NET_SUPPORTING_WM_CHECK", AtomWindow, 1, check)) return false;
    // The root's property can outlast the manager that set it. If the root names window 0x200001,
    // that window must carry 0x200001 as well.
    const auto child = static_cast<Window>(check.at(0));
    Property again;
    return readProperty(d, child, "_NET_SUPPORTING_WM_CHECK", AtomWindow, 1, again) &&
           static_cast<Window>(again.at(0)) == child;
}

}  // namespace

bool x11LacksWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // The subsystem is tested before info.x11 is read, because info is a union.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (!xlib().loaded || !info.info.x11.display) return false;
    return !managerRuns(info.info.x11.display);
}

bool x11ActivateWindowOf(const std::function<bool(long pid)>& ours) {
    if (!xlib().loaded) return false;
    Display* d = xlib().openDisplay(nullptr);
    if (!d) return false;
    bool sent = false;
    const Window root = xlib().defaultRootWindow(d);
    Property clients;
    const Atom active = xlib().internAtom(d, "_NET_ACTIVE_WINDOW", True);
    if (active != None && managerRuns(d) && readProperty(d, root, "_NET_CLIENT_LIST", AtomWindow, 4096, clients)) {
        for (unsigned long i = 0; i < clients.count && !sent; ++i) {
            const auto w = static_cast<Window>(clients.at(i));
            Property pid;
            if (!readProperty(d, w, "_NET_WM_PID", AtomCardinal, 1, pid) || !ours(pid.at(0))) continue;
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = active;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;  // asked for by the user (who started the program again)
            e.xclient.data.l[1] = CurrentTime;
            // Sent to the root with these masks, the message reaches the window manager. A nonzero
            // result means it was sent, not that the window was raised.
            sent = xlib().sendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e) != 0;
        }
    }
    xlib().flush(d);
    xlib().closeDisplay(d);
    return sent;
}

#else

bool x11LacksWindowManager(SDL_Window*) { return false; }
bool x11ActivateWindowOf(const std::function<bool(long)>&) { return false; }

#endif

bool showErrorBox(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace vexilo
