// Random sequences of graphics calls with wild arguments, decoded from the
// input. Whatever the calls, only the framebuffer and the palette change
// (AddressSanitizer catches a write beside them), every pixel stays a colour
// number 0..15, every palette component 0..63, and the content version moves
// whenever the pixels do: the host's waiting points rely on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "ui/graph/graph.h"

namespace {

using namespace vexilo;

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int16_t word() { return static_cast<int16_t>(byte() | byte() << 8); }
    // Mostly near the screen, sometimes far off or at the ends of int.
    int wild() {
        switch (byte() % 8) {
        case 0: return std::numeric_limits<int>::min() + byte();
        case 1: return std::numeric_limits<int>::max() - byte();
        case 2: return word();
        default: return word() % 720 - 40;
        }
    }
    // Small values for colours, fonts and sizes, with an odd wild one.
    int small() { return byte() % 4 == 0 ? wild() : byte() % 20 - 2; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The pixels as of the last content version seen.
uint8_t shadow[ScreenHeight * ScreenWidth];

void check(bool ok) {
    if (!ok) std::abort();
}

void checkScreen() {
    // Eight pixels at a time: a colour number above 15 has a high bit set.
    const uint8_t* p = graph::pixels();
    uint64_t high = 0;
    for (int i = 0; i < ScreenWidth * ScreenHeight; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, p + i, sizeof eight);
        high |= eight;
    }
    check((high & 0xF0F0F0F0F0F0F0F0u) == 0);
    const Rgb6* palette = graph::palette();
    for (int i = 0; i < 16; ++i) check(palette[i].r <= 63 && palette[i].g <= 63 && palette[i].b <= 63);
    check(GetMaxX() == ScreenWidth - 1 && GetMaxY() == ScreenHeight - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input in(data, size);
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");

    std::memcpy(shadow, graph::pixels(), sizeof shadow);
    uint64_t version = graph::contentVersion();
    for (int op = 0; op < 48 && !in.empty(); ++op) {
        switch (in.byte() % 17) {
        case 0: {
            int x1 = in.wild(), y1 = in.wild(), x2 = in.wild(), y2 = in.wild();
            SetViewPort(x1, y1, x2, y2, in.byte() & 1);
            break;
        }
        case 1: ClearViewPort(); break;
        case 2: SetColor(in.small()); break;
        case 3: {
            int x = in.wild(), y = in.wild();
            PutPixel(x, y, in.small());
            break;
        }
        case 4: {
            int x1 = in.wild(), y1 = in.wild(), x2 = in.wild(), y2 = in.wild();
            Line(x1, y1, x2, y2);
            break;
        }
        case 5: {
            int x1 = in.wild(), y1 = in.wild(), x2 = in.wild(), y2 = in.wild();
            Rectangle(x1, y1, x2, y2);
            break;
        }
        case 6: {
            FillPattern pattern;
            for (uint8_t& row : pattern) row = in.byte();
            SetFillPattern(pattern, in.small());
            break;
        }
        case 7: {
            int x = in.wild(), y = in.wild();
            FloodFill(x, y, in.small());
            break;
        }
        case 8: {
            int c = in.small(), r = in.small(), g = in.wild(), b = in.small();
            SetRGBPalette(c, r, g, b);
            break;
        }
        case 9: {
            int font = in.small(), direction = in.small();
            SetTextStyle(font, direction, in.small());
            break;
        }
        case 10: {
            int x = in.wild(), y = in.wild();
            std::string text;
            for (int n = in.byte() % 48; n > 0; --n) text.push_back(static_cast<char>(in.byte()));
            OutTextXY(x, y, text);
            check(TextWidth(text) >= 0 && TextHeight(text) >= 0);
            break;
        }
        case 11: {
            int x = in.wild(), y = in.wild();
            int c = GetPixel(x, y);
            check(c >= 0 && c <= 15);
            break;
        }
        case 12: (void)GraphResult(); break;
        case 13: CloseGraph(); break;
        case 14: InitGraph(driver, mode, ""); break;
        case 15: {
            // A picture of up to 40 x 40 bytes from the input, slots and
            // others, anywhere.
            int x = in.wild(), y = in.wild(), w = in.byte() % 41, h = in.byte() % 41;
            static uint8_t picture[40 * 40];
            for (int i = 0; i < w * h; ++i) picture[i] = in.byte();
            SlotMap slots;
            for (uint8_t& s : slots) s = static_cast<uint8_t>(in.small());
            PutPixelBlock(x, y, w, h, picture, slots);
            break;
        }
        default: (void)GetColor(); break;
        }
        if (graph::contentVersion() == version) {
            check(std::memcmp(shadow, graph::pixels(), sizeof shadow) == 0);
        } else {
            version = graph::contentVersion();
            std::memcpy(shadow, graph::pixels(), sizeof shadow);
        }
    }
    checkScreen();
    return 0;
}
