// Close requests from outside the window: SIGINT, SIGTERM and SIGHUP set a
// flag that every host checks, so the program shuts down in order instead of
// dying.
#pragma once

namespace vexilo {

void installCloseSignalHandlers();
bool closeRequested();
void requestClose();       // the same flag, raised by a host (window closed)
void clearCloseRequest();  // for tests

}  // namespace vexilo
