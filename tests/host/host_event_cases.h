// One table of input cases for every host that takes events from a queue
// (the SDL window's, the web page's): the events arrive together, the host
// takes them in at one wait, and the program's readings (a waiting loop's
// buttonState, one after another) find what each row says. Each host's
// test turns the events into its own (SDL events, the page's queue
// entries) and checks the same expectations, so the hosts agree on what a
// press, a release, a drag, the wheel and keys between them look like to
// the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host_input.h"

namespace vexilo::test {

struct HostEvent {
    enum Kind { Text, Motion, Press, Release, Wheel } kind;
    int a = 0, b = 0, c = 0;  // Text: a the character; Motion: a, b; Press/Release: a the bit, b, c; Wheel: a
};

struct HostReading {
    uint16_t x, y, buttons;
    int32_t wheel;
    std::string keys;  // every key that reached the keyboard buffer so far, in order
};

struct HostEventCase {
    const char* label;
    std::vector<HostEvent> events;
    std::vector<HostReading> readings;  // after the first, second, ... reading
};

inline const std::vector<HostEventCase>& hostEventCases() {
    using E = HostEvent;
    static const std::vector<HostEventCase> cases = {
        {"a click is seen down, then up",
         {{E::Motion, 100, 80}, {E::Press, 1, 100, 80}, {E::Release, 1, 100, 80}},
         {{100, 80, 1, 0, ""}, {100, 80, 0, 0, ""}}},
        {"two buttons that went down together are read together, a release on its own",
         {{E::Press, 4, 200, 100}, {E::Press, 2, 200, 100}, {E::Release, 4, 200, 100}},
         {{200, 100, 6, 0, ""}, {200, 100, 2, 0, ""}}},
        {"two clicks taken in at once are two clicks",
         {{E::Press, 1, 30, 40}, {E::Release, 1, 30, 40}, {E::Press, 1, 300, 40}, {E::Release, 1, 300, 40}},
         {{30, 40, 1, 0, ""}, {30, 40, 0, 0, ""}, {300, 40, 1, 0, ""}, {300, 40, 0, 0, ""}}},
        {"a move without a button goes there at once",
         {{E::Motion, 10, 10}, {E::Motion, 600, 400}},
         {{600, 400, 0, 0, ""}}},
        {"a drag steps along its straight line, a pixel a reading",
         {{E::Motion, 10, 20}, {E::Press, 1, 10, 20}, {E::Motion, 14, 20}, {E::Motion, 17, 23}},
         {{10, 20, 1, 0, ""}, {11, 20, 1, 0, ""}, {12, 20, 1, 0, ""}, {13, 20, 1, 0, ""}, {14, 20, 1, 0, ""},
          {15, 21, 1, 0, ""}, {16, 22, 1, 0, ""}, {17, 23, 1, 0, ""}}},
        {"wheel notches add up",
         {{E::Wheel, 1}, {E::Wheel, 2}, {E::Wheel, -1}},
         {{0, 0, 0, 2, ""}}},
        {"keys keep their order around a press",
         {{E::Text, 'a'}, {E::Press, 1, 50, 60}, {E::Text, 'b'}, {E::Release, 1, 50, 60}},
         {{50, 60, 1, 0, "a"}, {50, 60, 0, 0, "ab"}}},
    };
    return cases;
}

// The program's readings one after another find what the case says, and
// nothing is left over.
inline void expectReadings(HostInput& in, const HostEventCase& c) {
    std::string keys;
    for (const HostReading& want : c.readings) {
        EXPECT_EQ(in.read(), want.buttons);
        while (!in.keys().empty()) keys += static_cast<char>(in.keys().pop());
        EXPECT_EQ(in.position(), (PointerPosition{want.x, want.y}));
        EXPECT_EQ(in.wheel(), want.wheel);
        EXPECT_EQ(keys, want.keys);
    }
    EXPECT_FALSE(in.pending());
}

}  // namespace vexilo::test
