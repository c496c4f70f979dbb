/*
 * Chooses a palette format from the output's extension and writes the colours as text, one line
 * per slot in index order.
 */
#include "ico/palette_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vexilo {

std::optional<PaletteFormat> paletteFormatOf(const std::string& path) {
    std::size_t dot = path.rfind('.');
    // A slash after the last dot means the dot is in a directory's name: "icons.d/list" has no
    // extension.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == "gpl") return PaletteFormat::Gimp;
    if (extension == "hex") return PaletteFormat::Hex;
    return std::nullopt;
}

std::string paletteText(PaletteFormat format, const SlotColours& colours) {
    // Only the GIMP format has a header; the hex list starts directly with slot 0.
    std::string text = format == PaletteFormat::Gimp ? "GIMP Palette\nName: Vexilo\nColumns: 16\n#\n" : "";
    for (std::size_t s = 0; s < colours.size(); ++s) {
        const Rgb& c = colours[s];
        // The longest line, "255 255 255", a tab, "slot 15" and a newline, takes 20 characters and
        // the final null.
        char line[40];
        if (format == PaletteFormat::Gimp)
            std::snprintf(line, sizeof line, "%3u %3u %3u\tslot %zu\n", unsigned{c.r}, unsigned{c.g}, unsigned{c.b}, s);
        else
            std::snprintf(line, sizeof line, "%02x%02x%02x\n", unsigned{c.r}, unsigned{c.g}, unsigned{c.b});
        text += line;
    }
    return text;
}

}  // namespace vexilo
