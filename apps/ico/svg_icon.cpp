/*
 * Writes an icon as SVG text, merging equal neighbours of a row into one rectangle to keep the
 * file small.
 */
#include "ico/svg_icon.h"

#include <cstdio>

namespace vexilo {

std::string hexColour(Rgb c) {
    // Exactly "#", six digits and the final null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

std::string svgOfIcon(IconPixels icon, const SlotColours& colours) {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"30\" height=\"30\" viewBox=\"0 0 30 30\" "
        "shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < IconSize; ++y)
        for (int x = 0; x < IconSize;) {
            uint8_t v = iconValue(icon, x, y);
            // A row starting 4, 4, 4, 16 gives one rectangle of width 3; the clear run from x = 3
            // draws nothing, but x still moves past it.
            int end = x + 1;
            while (end < IconSize && iconValue(icon, end, y) == v) ++end;
            if (v != ClearPixel)
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(end - x) + "\" height=\"1\" fill=\"" + hexColour(colours[v]) + "\"/>\n";
            x = end;
        }
    svg += "</svg>\n";
    return svg;
}

}  // namespace vexilo
