/*
 * Builds the window's picture by scaling up the embedded icon, taking each pixel's colour from its
 * slot.
 */
#include "shell/window_icon.h"

#include "files/icon_format.h"
#include "library/icon_record.h"

namespace vexilo {

// Cut from the demo icon file at build time (src/shell/CMakeLists.txt).
extern const uint8_t windowIconPicture[IconBytes];

WindowIcon windowIcon() {
    WindowIcon icon{};
    const SlotColours slots = shownSlotColours();
    constexpr int Margin = (WindowIcon::Size - IconSize * WindowIcon::Scale) / 2;
    for (int y = 0; y < WindowIcon::Size; ++y)
        for (int x = 0; x < WindowIcon::Size; ++x) {
            int px = (x - Margin) / WindowIcon::Scale, py = (y - Margin) / WindowIcon::Scale;
            // The tests on x and y can't be left to px and py: division truncates towards zero, so
            // (Margin - 1 - Margin) / 2 is 0 and would pass as column 0.
            if (x < Margin || y < Margin || px >= IconSize || py >= IconSize) continue;
            uint8_t v = windowIconPicture[px * IconSize + py];  // column by column
            // Skipped pixels keep the zero from icon{}, whose alpha of 0 makes them transparent.
            if (v >= ClearPixel) continue;
            const Rgb& c = slots[v];
            icon.pixels[static_cast<std::size_t>(y * WindowIcon::Size + x)] =
                0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
        }
    return icon;
}

}  // namespace vexilo
