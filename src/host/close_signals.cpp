/*
 * Turns termination signals into a flag that closeRequested reports, so the handler does nothing
 * but one store.
 */
#include "host/close_signals.h"

#include <csignal>

namespace vexilo {
namespace {
volatile std::sig_atomic_t closeFlag = 0;

extern "C" void onCloseSignal(int) { closeFlag = 1; }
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
void requestClose() { closeFlag = 1; }
void clearCloseRequest() { closeFlag = 0; }

}  // namespace vexilo
