// A large library for paging tests: icon n's picture carries n in binary
// along its top row, clear pixels on a diagonal lattice (so whatever lies
// beneath shows through) and a colour of its own elsewhere, so a cell can
// be told to show exactly icon n and nothing of another page.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/main_screen.h"
#include "shell/screen_fixture.h"

namespace vexilo::testing {

class PagingFixture : public ScreenFixture {
protected:
    static uint8_t paint(int32_t n, int x, int y) {
        if (y == 1 && x <= 16) return (n >> (x - 1)) & 1 ? 14 : 1;
        if ((x + y) % 5 == 0) return ClearPixel;
        return static_cast<uint8_t>(2 + n % 11);
    }

    static void makeLibrary(int32_t count) {
        for (int32_t n = iconCount() + 1; n <= count; ++n) appendPicture([n](int x, int y) { return paint(n, x, y); });
    }

    // Runs the command loop from start-up's state on a black screen.
    bool runLoop(std::string_view script) {
        paintScreen(0, 0, 639, 479, Black);
        attachScript(script);
        selectedIcon = 1;
        return runsToScriptEnd(commandLoop);
    }

    // The screen origin of grid position p (1..273), counted from the top left.
    static int positionX(int p) { return ((p - 1) % 21) * 30 + 1; }
    static int positionY(int p) { return ((p - 1) / 21) * 30 + 1; }

    // How many of the 900 pixels of grid position p differ from icon n as a
    // freshly drawn page shows it (clear pixels black; the frame if n is
    // selected), or from a black square when n is beyond the last icon.
    static int cellDifferences(int p, int32_t n) {
        const int x0 = positionX(p), y0 = positionY(p);
        int differ = 0;
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 30; ++y) {
                int want = Black;
                if (n <= iconCount()) {
                    const uint8_t v = paint(n, x, y);
                    want = v == ClearPixel ? int{Black} : int{colourMap[v]};
                    if (n == selectedIcon) {
                        if (x == 1 || x == 30 || y == 1 || y == 30) want = LightGreen;
                        else if (x == 2 || x == 29 || y == 2 || y == 29) want = Yellow;
                    }
                }
                differ += pixel(x0 + x, y0 + y) != want;
            }
        return differ;
    }

    // Every grid position shows its icon of the page from `first` on.
    static void expectPage(int32_t first) {
        for (int p = 1; p <= GridCells; ++p) ASSERT_EQ(cellDifferences(p, first + p - 1), 0) << "position " << p;
    }

    static std::string titleFor(int32_t first, int32_t last, int32_t count) {
        char text[96];
        std::snprintf(text, sizeof text, "Vexilo - icons %d-%d of %d", static_cast<int>(first),
                      static_cast<int>(last), static_cast<int>(count));
        return text;
    }
};

}  // namespace vexilo::testing
