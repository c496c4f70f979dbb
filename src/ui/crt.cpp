#include "ui/crt.h"

#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {

uint8_t ReadKey() {
    if (host().keys.empty()) {
        InputWait wait;
        do {
            wait.pass();
            pollInput();
        } while (host().keys.empty());
    }
    return host().keys.pop();
}

// A key already waiting answers at once, as the keyboard buffer would: no
// poll, so a replay does not apply its next step before the key is read.
bool KeyPressed() {
    if (!host().keys.empty()) return true;
    pollInput();
    return !host().keys.empty();
}

int takeQueuedKey(bool (*wanted)(uint8_t)) { return hostAttached() ? host().keys.takeFirst(wanted) : -1; }

void Sound(unsigned hz) { host().tone(hz); }
void NoSound() { host().silence(); }
void Delay(unsigned ms) {
    const uint16_t buttons = host().mouse.buttons;
    host().delay(graph::frame(cursorVisible()), static_cast<int>(ms));
    // A button the host took in meanwhile must be read before the next
    // events are taken: a release behind it would hide the press for good.
    if (host().mouse.buttons != buttons) readBeforeNextPump();
}

}  // namespace vexilo
