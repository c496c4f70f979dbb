// An icon as an SVG image, 30x30 user units: one rectangle per run of equal
// pixels along each row, clear pixels none, drawn with crisp edges so that
// it scales to any size without blurring.
#pragma once

#include <string>

#include "ico/icon_picture.h"

namespace vexilo {

std::string svgOfIcon(IconPixels icon, const SlotColours& colours);

// "#rrggbb", lower case.
std::string hexColour(Rgb c);

}  // namespace vexilo
