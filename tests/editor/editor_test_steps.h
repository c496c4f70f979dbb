// Pictures and script steps the editor tests share.
#pragma once

#include <cstdint>
#include <string>

#include "library/icon_record.h"

namespace vexilo::testing {

// Every pixel different from its mirror images and rotations, so a pixel
// that lands in the wrong place shows.
inline IconImage patterned() {
    IconImage p;
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) p.at(x, y) = static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 17);
    return p;
}

// A script's click at (x, y): press, released at the next waiting point.
inline std::string clickAt(int x, int y, const char* button = "left") {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
}

}  // namespace vexilo::testing
