// Colour slot (0..15) to display colour number. Shared by the widgets and
// the icon drawing, so it lives below both.
#pragma once

#include <array>
#include <cstdint>

namespace vexilo {

inline constexpr std::array<uint8_t, 16> colourMap = {0, 5, 10, 2, 1, 9, 11, 3,
                                                      6, 4, 12, 14, 13, 8, 7, 15};

}  // namespace vexilo
