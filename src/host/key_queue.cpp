#include "host/host.h"

namespace vexilo {

bool KeyQueue::push(uint8_t code) {
    unsigned next = (tail_ + 1) % Size;
    if (next == head_) return false;
    codes_[tail_] = code;
    tail_ = next;
    return true;
}

bool KeyQueue::pushExtended(uint8_t scan) {
    unsigned used = (tail_ + Size - head_) % Size;
    if (used + 2 > Size - 1) return false;
    push(0);
    push(scan);
    return true;
}

uint8_t KeyQueue::pop() {
    uint8_t code = codes_[head_];
    head_ = (head_ + 1) % Size;
    return code;
}

}  // namespace vexilo
