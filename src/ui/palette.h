// The display's palette: the standard EGA/VGA registers the graphics mode
// starts with, and the two the program reprograms right after it starts.
// Everything that shows or converts the program's colours reads them here.
#pragma once

#include <array>

#include "host/host.h"

namespace vexilo {

inline constexpr std::array<Rgb6, 16> DefaultPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};

struct PaletteChange {
    int colour;
    Rgb6 value;
};

// In the order start-up makes them.
inline constexpr std::array<PaletteChange, 2> StartupPaletteChanges = {{{3, {63, 43, 19}}, {5, {18, 30, 18}}}};

// The palette the program runs with.
constexpr std::array<Rgb6, 16> runningPalette() {
    std::array<Rgb6, 16> p = DefaultPalette;
    for (const PaletteChange& c : StartupPaletteChanges) p[c.colour] = c.value;
    return p;
}

}  // namespace vexilo
