// vexilo in a web page: the program over the web host, in the workspace
// the page keeps in IndexedDB (web/vexilo_page.js), and the few facts of
// the program that the page's own controls show.
#include <emscripten.h>

#include <cstdint>
#include <exception>

#include "editor/editor_layout.h"
#include "files/icon_format.h"
#include "host/web_host.h"
#include "library/command_state.h"
#include "shell/program.h"

// Puts the stored workspace in place (the demo on a first visit) once the
// page holds its lock, and makes it the current directory.
EM_ASYNC_JS(void, web_open_workspace, (), { await vexiloPage.workspace.open(); });
EM_JS(void, web_program_ended, (int code, const char* failure), {
    vexiloPage.ended(code, failure ? UTF8ToString(failure) : "");
});

extern "C" {

// The colours the program shows for slots 0..15, R, G, B each: the page's
// PNG and Windows icon downloads draw with them.
EMSCRIPTEN_KEEPALIVE const uint8_t* vexilo_shown_colours() {
    static uint8_t rgb[48];
    const vexilo::SlotColours colours = vexilo::shownSlotColours();
    for (int i = 0; i < 16; ++i) {
        rgb[3 * i] = colours[i].r;
        rgb[3 * i + 1] = colours[i].g;
        rgb[3 * i + 2] = colours[i].b;
    }
    return rgb;
}

// The icon with the selection frame, 0 for none: the page offers it as a
// Windows icon.
EMSCRIPTEN_KEEPALIVE int32_t vexilo_selected_icon() { return vexilo::selectedIcon; }

// Where the editor's screen shows what the page's touch control needs: the
// middles of swatches 0..15 (x, y each), then of the left and the right
// button's colour box. The page tells the editor by its swatches.
EMSCRIPTEN_KEEPALIVE const int32_t* vexilo_editor_marks() {
    static int32_t marks[36];
    auto middle = [](const vexilo::Rect& r, int32_t* out) {
        out[0] = (r.x1 + r.x2) / 2;
        out[1] = (r.y1 + r.y2) / 2;
    };
    for (int k = 0; k < 16; ++k) middle(vexilo::swatchRect(k), marks + 2 * k);
    middle(vexilo::colourBoxRect(vexilo::LeftBoxTop), marks + 32);
    middle(vexilo::colourBoxRect(vexilo::RightBoxTop), marks + 34);
    return marks;
}

}

int main() {
    int code;
    try {
        web_open_workspace();
        vexilo::WebHost host;
        code = vexilo::runProgram(host);
        web_program_ended(code, nullptr);
    } catch (const std::exception& e) {
        code = 70;  // EX_SOFTWARE, as the desktop program
        web_program_ended(code, e.what());
    }
    return code;
}
