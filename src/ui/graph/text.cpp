// Text drawing: the stroke fonts of ui/fonts, scaled by the BGI size
// factors and drawn with the library's line routine in the current colour, so
// text clips to the viewport like any line.
//
// Choices where the BGI behaviour is not needed here:
// - Small and Gothic have designs of their own; Triplex, SansSerif and any
//   unknown font number are drawn with the Small design.
// - DefaultFont stands for the 8x8 bitmap font: size n draws the Small
//   design at n times its 8-pixel size. The style before any SetTextStyle
//   is DefaultFont, horizontal, size 1, so it looks like Small at size 4.
// - VertDir is accepted and kept, but text is always drawn horizontally.
// - Every character's advance is scaled on its own (rounded down), and
//   TextWidth adds the same scaled advances, so TextWidth is exactly how
//   far OutTextXY moves the pen.
#include <cstdint>
#include <string_view>

#include "ui/fonts/stroke_font.h"
#include "ui/graph/graph.h"
#include "ui/graph/graph_state.h"

namespace vexilo {
namespace {

struct Ratio {
    int32_t num, den;
};

// Size 1..10 relative to the design size (size 4).
constexpr Ratio SizeFactors[10] = {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                   {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

// Everything OutTextXY needs, worked out once per SetTextStyle: design
// coordinate c (an int8_t) lands at pixel offset toPixel[c + 128].
struct Layout {
    const fonts::StrokeFont* font;
    int16_t toPixel[256];
    int16_t advance[fonts::GlyphCount];
    int16_t height;
};

struct Style {
    int font = DefaultFont;
    int direction = HorizDir;
    int size = 1;
};

Style style;
Layout layout;
bool layoutReady = false;

// round(c * num / den) with halves going up, for either sign of c.
int32_t scaled(int32_t c, Ratio r) {
    int32_t twice = 2 * c * r.num + r.den;
    int32_t q = twice / (2 * r.den);
    return (twice % (2 * r.den) < 0) ? q - 1 : q;
}

void prepareLayout() {
    const bool gothic = style.font == GothicFont;
    const fonts::StrokeFont& font = gothic ? fonts::gothicFont : fonts::smallFont;
    Ratio size = style.font == DefaultFont ? Ratio{style.size, 1} : SizeFactors[style.size - 1];
    Ratio r{size.num * font.unitNum, size.den * font.unitDen};

    layout.font = &font;
    for (int32_t c = -128; c < 128; ++c) layout.toPixel[c + 128] = static_cast<int16_t>(scaled(c, r));
    for (int g = 0; g < fonts::GlyphCount; ++g)
        layout.advance[g] = static_cast<int16_t>(font.glyphs[g].advance * r.num / r.den);
    layout.height = static_cast<int16_t>(font.height * r.num / r.den);
    layoutReady = true;
}

const Layout& currentLayout() {
    if (!layoutReady) prepareLayout();
    return layout;
}

int16_t px(const Layout& l, int8_t c) { return l.toPixel[c + 128]; }

}  // namespace

namespace fonts {

void resetTextStyle() {
    style = Style{};
    layoutReady = false;
}

}  // namespace fonts

void SetTextStyle(int font, int direction, int size) {
    style.font = font;
    style.direction = direction == VertDir ? VertDir : HorizDir;
    style.size = size < 1 ? 1 : size > 10 ? 10 : size;
    layoutReady = false;
}

void GetTextSettings(TextSettingsType& settings) { settings = {style.font, style.direction, style.size}; }

int TextWidth(std::string_view text) {
    const Layout& l = currentLayout();
    int64_t width = 0;
    for (char ch : text) width += l.advance[fonts::glyphIndex(static_cast<uint8_t>(ch))];
    return static_cast<int>(width);
}

int TextHeight(std::string_view) { return currentLayout().height; }

void OutTextXY(int x, int y, std::string_view text) {
    const Layout& l = currentLayout();
    const fonts::StrokeFont& font = *l.font;
    // In absolute screen coordinates, so that a viewport whose corner lies
    // off the screen still places its text right: glyphs wholly off the
    // screen are skipped, and no strokes start left of the pen.
    const int64_t top = graph_state::originY + y;
    if (top + px(l, font.maxY) < 0 || top + px(l, font.minY) >= ScreenHeight) return;

    int64_t pen = graph_state::originX + x;
    for (char ch : text) {
        if (pen >= ScreenWidth) break;
        const int glyphNo = fonts::glyphIndex(static_cast<uint8_t>(ch));
        const fonts::StrokeGlyph& glyph = font.glyphs[glyphNo];
        if (pen + px(l, glyph.maxX) >= 0) {
            const fonts::StrokeSegment* s = font.segments + glyph.first;
            for (const fonts::StrokeSegment* end = s + glyph.count; s != end; ++s)
                graph_state::drawLine(pen + px(l, s->x1), top + px(l, s->y1), pen + px(l, s->x2), top + px(l, s->y2));
        }
        pen += l.advance[glyphNo];
    }
}

}  // namespace vexilo
