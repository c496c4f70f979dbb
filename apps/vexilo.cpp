// vexilo: the program in an SDL2 window.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "host/close_signals.h"
#include "host/sdl_host.h"
#include "shell/program.h"

int main() {
    // Unless asked for one, only drivers that show a window may start: SDL
    // would otherwise fall back to its offscreen driver without a display,
    // and the program would wait, unseen, for a mouse that is not there.
    ::setenv("SDL_VIDEODRIVER", "x11,wayland,KMSDRM", 0);
    try {
        vexilo::SdlHost host;
        vexilo::installCloseSignalHandlers();
        // Without video there is no pointer: the program says so on its
        // console; the reason is for whoever reads the error stream.
        if (!host.pointerAvailable()) std::fputs("vexilo: no video display could be opened\n", stderr);
        return vexilo::runProgram(host);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vexilo: %s\n", e.what());
        return 70;  // EX_SOFTWARE
    }
}
