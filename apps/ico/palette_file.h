// The 16 colours as Vexilo shows them (files/icon_format.h), for other
// editors: a GIMP palette (.gpl), or a plain list of hex colours (.hex,
// one "rrggbb" a line), slot 0 first.
#pragma once

#include <optional>
#include <string>

#include "png/colour_match.h"

namespace vexilo {

enum class PaletteFormat { Gimp, Hex };

// The format an output's name asks for, by its extension in any letter case.
std::optional<PaletteFormat> paletteFormatOf(const std::string& path);
std::string paletteText(PaletteFormat format, const SlotColours& colours);

}  // namespace vexilo
