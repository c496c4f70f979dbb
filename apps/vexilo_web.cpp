// vexilo in a web page: the program over the web host, in the workspace
// the page keeps in IndexedDB (web/vexilo_page.js).
#include <emscripten.h>

#include <exception>

#include "host/web_host.h"
#include "shell/program.h"

// Mounts the workspace, fills it with the demo on a first visit and makes
// it the current directory.
EM_ASYNC_JS(void, web_open_workspace, (), { await vexiloPage.workspace.open(); });
EM_JS(void, web_program_ended, (int code, const char* failure), {
    vexiloPage.ended(code, failure ? UTF8ToString(failure) : "");
});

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
