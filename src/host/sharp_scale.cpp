/*
 * Scales the screen into a window rectangle from tables worked out ahead. setLayout must come
 * first: it makes the taps of each picture column and row, and the reverse tables affected uses to
 * find what a screen area touches. draw mixes screen rows sideways into two cached lines, then
 * mixes those downwards into the target. Its colours are prepared by screenColours and then
 * compositeCursor.
 */
#include "host/sharp_scale.h"

#include <algorithm>
#include <cstring>

namespace vexilo {

namespace {

// a and b mixed channel by channel, b weighing weight/256, rounded; equal
// colours stay exactly themselves.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    // Two channels share one multiplication, each in a 16-bit lane that reaches at most 255 * 256
    // + 128 = 65408, so nothing carries into the next. Mixing 0 and 255 at weight 64 gives 16448
    // >> 8 = 64.
    const uint32_t low = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8;
    const uint32_t high = ((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u;
    return (low & 0x00FF00FFu) | (high & 0xFF00FF00u);
}

// The taps of n window pixels over `screen` screen pixels upscaled by k:
// window pixel j samples the upscaled picture at (j + 0.5) * K / n - 0.5,
// K = k * screen, between its upscaled pixels p and p + 1, which belong to
// screen pixels p / k and (p + 1) / k. Exact integer arithmetic, so that
// the same layout always gives the same taps.
std::vector<SharpScaler::Tap> makeTaps(int n, int screen, int k) {
    std::vector<SharpScaler::Tap> taps(static_cast<std::size_t>(std::max(n, 0)));
    const int64_t big = int64_t{k} * screen;
    const int64_t den = 2 * int64_t{n};
    for (int j = 0; j < n; ++j) {
        // Scaled by 2n to stay whole. For n = 3, screen = 2, k = 2 and j = 1 this is 3 * 4 - 3 = 9
        // over 6: p = 1, weight 128, tap {0, 1, 128}. Its neighbours become {0, 0, 0} and {1, 1,
        // 0}.
        const int64_t num = (2 * int64_t{j} + 1) * big - n;
        int64_t p = 0, weight = 0;
        if (num > 0) {
            p = num / den;
            weight = (num % den * 256 + den / 2) / den;
        }
        // At the last upscaled pixel (p + 1) / k would be screen, one too far, so that pixel is
        // taken alone.
        if (p >= big - 1) {
            p = big - 1;
            weight = 0;
        }
        auto a = static_cast<uint16_t>(p / k), b = static_cast<uint16_t>((p + 1) / k);
        if (a == b || weight == 0) {
            taps[j] = {a, a, 0};
        } else if (weight == 256) {
            // Rounding can lift the weight to a full 256 once n is 256 or more; then only b
            // counts.
            taps[j] = {b, b, 0};
        } else {
            taps[j] = {a, b, static_cast<uint16_t>(weight)};
        }
    }
    return taps;
}

// For each screen pixel x (and x == screen): the first tap that reaches x or
// beyond, and one past the last that reaches x or before.
void reach(const std::vector<SharpScaler::Tap>& taps, int screen, std::vector<int>& from, std::vector<int>& to) {
    // Each sweep moves j forward only, which works because first and second never decrease from
    // tap to tap. The taps {0, 0}, {0, 1}, {1, 1} give from = 0, 1, 3 and to = 2, 3, 3: screen
    // pixel 0 touches columns 0 and 1, pixel 1 touches 1 and 2.
    const int n = static_cast<int>(taps.size());
    from.assign(static_cast<std::size_t>(screen) + 1, n);
    to.assign(static_cast<std::size_t>(screen) + 1, 0);
    int j = 0;
    for (int x = 0; x <= screen; ++x) {
        while (j < n && taps[j].second < x) ++j;
        from[x] = j;
    }
    j = 0;
    for (int x = 0; x <= screen; ++x) {
        while (j < n && taps[j].first <= x) ++j;
        to[x] = j;
    }
}

}  // namespace

void SharpScaler::setLayout(const WindowLayout& layout) {
    // A new scaler's layout_ can equal the one asked for before there are any taps, so equality
    // alone is not enough.
    if (layout == layout_ && !columns_.empty()) return;
    layout_ = layout;
    columns_ = makeTaps(layout.width, ScreenWidth, layout.upscale);
    rows_ = makeTaps(layout.height, ScreenHeight, layout.upscale);
    reach(columns_, ScreenWidth, columnFrom_, columnTo_);
    reach(rows_, ScreenHeight, rowFrom_, rowTo_);
    for (auto& line : lines_) line.assign(columns_.size(), 0);
    lineRow_[0] = lineRow_[1] = -1;
}

WindowRect SharpScaler::affected(const ScreenRect& r) const {
    // Clamped because r may hang over the screen's edge and these values index the tables. x1 is
    // exclusive, hence the x1 - 1 below.
    const int x0 = std::clamp(r.x, 0, ScreenWidth), x1 = std::clamp(r.x + r.w, 0, ScreenWidth);
    const int y0 = std::clamp(r.y, 0, ScreenHeight), y1 = std::clamp(r.y + r.h, 0, ScreenHeight);
    if (x0 >= x1 || y0 >= y1 || columns_.empty() || rows_.empty()) return {layout_.x, layout_.y, 0, 0};
    const int c0 = columnFrom_[x0], c1 = columnTo_[x1 - 1];
    const int r0 = rowFrom_[y0], r1 = rowTo_[y1 - 1];
    return {layout_.x + c0, layout_.y + r0, std::max(c1 - c0, 0), std::max(r1 - r0, 0)};
}

void SharpScaler::horizontal(const uint32_t* row, int from, int to, uint32_t* out) const {
    const Tap* taps = columns_.data();
    for (int j = from; j < to; ++j) {
        const Tap t = taps[j];
        const uint32_t a = row[t.first], b = row[t.second];
        out[j] = a == b ? a : blend(a, b, t.weight);
    }
}

void SharpScaler::draw(const PixelTarget& target, const uint32_t* colours, const ScreenRect& r) {
    const WindowRect area = affected(r);
    if (area.w <= 0 || area.h <= 0) return;
    const int c0 = area.x - layout_.x, c1 = c0 + area.w;
    const int r0 = area.y - layout_.y, r1 = r0 + area.h;
    lineRow_[0] = lineRow_[1] = -1;  // a line holds this area's columns only
    int next = 0;
    // Gives a screen row mixed sideways, from the cache if it is there. keep is the row whose
    // pointer the caller still uses, so its slot must not be overwritten. When rows 5 and 6 are
    // followed by 6 and 7, 6 is found and 7 takes the slot of 5.
    auto line = [&](int screenRow, int keep) -> const uint32_t* {
        for (int i = 0; i < 2; ++i)
            if (lineRow_[i] == screenRow) return lines_[i].data();
        int slot = lineRow_[next] == keep ? 1 - next : next;
        next = 1 - slot;
        lineRow_[slot] = screenRow;
        horizontal(colours + static_cast<std::ptrdiff_t>(screenRow) * ScreenWidth, c0, c1, lines_[slot].data());
        return lines_[slot].data();
    };
    for (int yy = r0; yy < r1; ++yy) {
        const Tap t = rows_[yy];
        uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(layout_.y + yy) * target.pitch + layout_.x;
        const uint32_t* a = line(t.first, -1);
        if (t.weight == 0) {
            std::memcpy(out + c0, a + c0, sizeof(uint32_t) * static_cast<std::size_t>(c1 - c0));
            continue;
        }
        const uint32_t* b = line(t.second, t.first);
        const uint32_t weight = t.weight;
        for (int j = c0; j < c1; ++j) out[j] = blend(a[j], b[j], weight);
    }
}

void fillOutsidePicture(const PixelTarget& t, const WindowLayout& l, uint32_t colour) {
    auto fill = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, t.width);
        y1 = std::min(y1, t.height);
        for (int y = y0; y < y1 && x0 < x1; ++y)
            std::fill(t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x0,
                      t.pixels + static_cast<std::ptrdiff_t>(y) * t.pitch + x1, colour);
    };
    // The bands above and below take the corners, the side bands only the picture's height. A 640
    // x 480 picture at (80, 60) in an 800 x 600 window leaves two bands of 800 x 60 and two of 80
    // x 480.
    fill(0, 0, t.width, l.y);
    fill(0, l.y + l.height, t.width, t.height);
    fill(0, l.y, l.x, l.y + l.height);
    fill(l.x + l.width, l.y, t.width, l.y + l.height);
}

void screenColours(uint32_t* colours, const uint8_t* pixels, const TargetColours& palette, const ScreenRect& r) {
    const int x0 = std::clamp(r.x, 0, ScreenWidth), x1 = std::clamp(r.x + r.w, 0, ScreenWidth);
    const int y0 = std::clamp(r.y, 0, ScreenHeight), y1 = std::clamp(r.y + r.h, 0, ScreenHeight);
    uint32_t entries[16];
    std::memcpy(entries, palette.palette, sizeof entries);
    for (int y = y0; y < y1; ++y) {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * ScreenWidth;
        // The mask keeps any byte within the 16 entries.
        for (int x = x0; x < x1; ++x) colours[row + x] = entries[pixels[row + x] & 15];
    }
}

void compositeCursor(uint32_t* colours, const TargetColours& palette, CursorSpot cursor) {
    if (!cursor.visible) return;
    // The arrow is cut off at the right and bottom edges: at x = ScreenWidth - 4 at most four of
    // its columns are drawn. It overwrites the colours, so moving it needs screenColours over its
    // old place first.
    for (int j = 0; j < CursorHeight && cursor.y + j < ScreenHeight; ++j)
        for (int i = 0; i < CursorWidth && cursor.x + i < ScreenWidth; ++i) {
            const char c = ArrowCursor[j][i];
            if (c == '.') continue;
            colours[static_cast<std::ptrdiff_t>(cursor.y + j) * ScreenWidth + cursor.x + i] =
                c == 'B' ? palette.black : palette.white;
        }
}

}  // namespace vexilo
