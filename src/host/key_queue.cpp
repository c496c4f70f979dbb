/*
 * A ring of key codes from head_ up to tail_, where an extended key is a 0 followed by its scan
 * code, and takeFirst can pull a plain code out of the middle.
 */
#include "host/host_input.h"

namespace vexilo {

bool KeyQueue::push(uint8_t code) {
    unsigned next = (tail_ + 1) % Size;
    // One slot stays empty, because head_ == tail_ has to mean an empty queue, not a full one.
    if (next == head_) return false;
    codes_[tail_] = code;
    tail_ = next;
    return true;
}

bool KeyQueue::pushExtended(uint8_t scan) {
    if (size() + 2 > Capacity) return false;
    push(0);
    push(scan);
    return true;
}

uint8_t KeyQueue::pop() {
    uint8_t code = codes_[head_];
    head_ = (head_ + 1) % Size;
    return code;
}

int KeyQueue::takeFirst(bool (*wanted)(uint8_t), unsigned skip) {
    unsigned passed = 0;
    for (unsigned i = head_; i != tail_; i = (i + 1) % Size) {
        if (codes_[i] == 0) {
            i = (i + 1) % Size;
            // Both bytes of a pair count towards skip.
            passed += 2;
            if (i == tail_) break;  // a pair cut short cannot be queued, but never run past the end
            continue;
        }
        if (passed++ < skip || !wanted(codes_[i])) continue;
        const uint8_t code = codes_[i];
        for (unsigned j = i, next = (i + 1) % Size; next != tail_; j = next, next = (next + 1) % Size)
            codes_[j] = codes_[next];
        tail_ = (tail_ + Size - 1) % Size;
        return code;
    }
    return -1;
}

}  // namespace vexilo
