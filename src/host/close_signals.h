// Close requests from outside the window: SIGINT, SIGTERM and SIGHUP set a
// flag that every host checks, so the program shuts down in order instead of
// dying. A request also makes closeWakeFd() readable, so that a wait with
// no time limit ends at once.
#pragma once

namespace vexilo {

void installCloseSignalHandlers();
bool closeRequested();
void requestClose();       // the same flag, raised by a host (window closed)
void clearCloseRequest();  // for tests
// Readable once a close request came after this call (until cleared); -1
// when no pipe could be made. A wait asks closeRequested() after it, then
// blocks on it.
int closeWakeFd();
// Blocks until a close request comes or timeoutMs pass (never, when < 0);
// whether one came.
bool waitForCloseRequest(int timeoutMs);

}  // namespace vexilo
