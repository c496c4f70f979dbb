// The editor's hit areas against what its drawing puts there: every point
// that selects a cell or a swatch lies on what it selects.
#include "editor/editor_layout.h"

#include <gtest/gtest.h>

namespace vexilo {
namespace {

TEST(EditorLayout, EveryGridPointSelectsTheCellDrawnUnderIt) {
    for (int y = EditorGridArea.y1; y <= EditorGridArea.y2; ++y)
        for (int x = EditorGridArea.x1; x <= EditorGridArea.x2; ++x) {
            const MousePoint p{static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
            const EditorCell c = editorCellAt(p);
            ASSERT_TRUE(c.x >= 1 && c.x <= 30 && c.y >= 1 && c.y <= 30) << x << "," << y;
            // The cell's own outline at its top and left; the right and
            // bottom ones belong to the neighbours.
            const Rect drawn = editorCellRect(c.x, c.y);
            ASSERT_TRUE(drawn.x1 <= x && x < drawn.x2 && drawn.y1 <= y && y < drawn.y2) << x << "," << y;
        }
    // The grid's last border lines select nothing.
    EXPECT_FALSE(pointInRect(MousePoint{330, 100}, EditorGridArea));
    EXPECT_FALSE(pointInRect(MousePoint{100, 360}, EditorGridArea));
}

TEST(EditorLayout, EveryPalettePointSelectsTheSwatchOnItsLeft) {
    for (int x = PaletteArea.x1; x <= PaletteArea.x2; ++x) {
        const int k = swatchAt(MousePoint{static_cast<uint16_t>(x), static_cast<uint16_t>(PaletteArea.y1)});
        ASSERT_TRUE(k >= 0 && k < Swatches) << x;
        // On the swatch, or in the gap before the next one.
        EXPECT_GE(x, swatchRect(k).x1) << x;
        if (k + 1 < Swatches) {
            EXPECT_LT(x, swatchRect(k + 1).x1) << x;
        }
    }
    // The clear swatch is the palette's end.
    EXPECT_EQ(swatchAt(MousePoint{static_cast<uint16_t>(PaletteArea.x2), 380}), Swatches - 1);
}

}  // namespace
}  // namespace vexilo
