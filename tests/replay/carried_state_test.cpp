// What one routine leaves on purpose for the next, as the whole program
// shows it: the texts of List, Load and Save are drawn in the colour in
// effect, which is the red the menu bar leaves, or the white that every
// cell drawing leaves once a cell was drawn after the menu bar. (The
// editor's readout, the menu bar's own red and Clear's bottom panel are
// pinned beside their routines.)
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "replay_run.h"

namespace vexilo::testing {
namespace {

constexpr uint32_t RedRgb = 0xAA0000, WhiteRgb = 0xFFFFFF;

// The colours of the pixels in (x1, y1)-(x2, y2) that are not black.
std::map<uint32_t, int> colours(const Picture& p, int x1, int y1, int x2, int y2) {
    std::map<uint32_t, int> found;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (p.at(x, y) != 0) ++found[p.at(x, y)];
    return found;
}

TEST(CarriedDrawingState, TextsTakeTheColourTheScreenBeforeLeft) {
    struct Case {
        const char* what;
        const char* steps;  // before the snapshot
        int x1, y1, x2, y2;  // where the text is
        uint32_t colour;
    };
    const Case cases[] = {
        {"List's names and closing line after the menu bar", "key F\n", 0, 0, 639, 40, RedRgb},
        {"Load's list and prompt after the menu bar", "key L\n", 0, 0, 639, 479, RedRgb},
        {"Save's prompt after the menu bar", "key S\n", 0, 421, 639, 479, RedRgb},
        {"Save's prompt after Add blank drew its cell", "key a\nkey S\n", 0, 421, 639, 479, WhiteRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayWorkspace ws;
        ws.dir.write("ICONS/ONE.ico", std::string(2 * 900, '\x10'));
        ASSERT_EQ(ws.run(std::string(c.steps) + "snap shown.png\nkey Enter\nkey q\n"), 0);
        const Picture shown = ws.picture("shown.png");
        ASSERT_FALSE(shown.rgb.empty());
        const std::map<uint32_t, int> found = colours(shown, c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(found.size(), 1u) << "one colour of text";
        EXPECT_EQ(found.begin()->first, c.colour);
        EXPECT_GT(found.begin()->second, 40);
    }
}

}  // namespace
}  // namespace vexilo::testing
