#include "ui/crt.h"

#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {
namespace {

// A keyboard poll: what came needs no mouse reading reaches the buffer in
// its order; with no mouse loop reading, everything does.
void pollKeys() {
    pollInput();
    host().input().advance(watchingMouse());
}

}  // namespace

uint8_t ReadKey() {
    KeyQueue& keys = host().input().keys();
    if (keys.empty()) {
        InputWait wait;
        do {
            wait.pass();
            pollKeys();
        } while (keys.empty());
    }
    return keys.pop();
}

// A key already waiting answers at once, as the keyboard buffer would: no
// poll, so a replay does not apply its next step before the key is read.
bool KeyPressed() {
    KeyQueue& keys = host().input().keys();
    if (!keys.empty()) return true;
    pollKeys();
    return !keys.empty();
}

int takeQueuedKey(bool (*wanted)(uint8_t), unsigned skip) {
    return hostAttached() ? host().input().keys().takeFirst(wanted, skip) : -1;
}

unsigned keyCodesTyped() { return hostAttached() ? host().input().keyCodesTyped() : 0; }

void Sound(unsigned hz) { host().tone(hz); }
void NoSound() { host().silence(); }

// No input loop reads during a Delay (a beep): what comes meanwhile counts
// only by where it ends.
void Delay(unsigned ms) {
    host().input().setWatched(false);
    host().delay(graph::frame(cursorVisible()), static_cast<int>(ms));
    host().input().setWatched(true);
}

}  // namespace vexilo
