// The program's own picture for the window and the desktop menu: the star of
// the demo workspace (icon 4 of FACES.ico), drawn twice its size in the
// colours the program shows, clear pixels transparent, centred in 64x64.
#pragma once

#include <array>
#include <cstdint>

namespace vexilo {

struct WindowIcon {
    static constexpr int Size = 64;
    static constexpr int Scale = 2;
    std::array<uint32_t, Size * Size> pixels;  // 0xAARRGGBB, row by row
};

WindowIcon windowIcon();

}  // namespace vexilo
