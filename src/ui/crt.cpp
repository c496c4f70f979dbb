#include "ui/crt.h"

#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {

uint8_t ReadKey() {
    while (host().keys.empty()) pollInput();
    return host().keys.pop();
}

bool KeyPressed() {
    pollInput();
    return !host().keys.empty();
}

void Sound(unsigned hz) { host().tone(hz); }
void NoSound() { host().silence(); }
void Delay(unsigned ms) { host().delay(graph::frame(cursorVisible()), static_cast<int>(ms)); }

}  // namespace vexilo
