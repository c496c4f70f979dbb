#include "files/icon_format.h"

#include <cmath>

#include "ui/colour_map.h"

namespace vexilo {

namespace {

// The palette the program runs with: the default EGA/VGA palette on the
// 0..63 scale, with colours 3 and 5 reprogrammed at start-up as the main
// program does. Kept here so that the file tool needs no graphics layer.
constexpr std::array<std::array<uint8_t, 3>, 16> ShownPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {63, 43, 19},  // 3 reprogrammed
    {42, 0, 0},   {18, 30, 18},                              // 5 reprogrammed
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63},
    {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63},
    {63, 63, 21}, {63, 63, 63},
}};

constexpr uint8_t widen(uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

struct Lab {
    double l, a, b;
};

double linear(uint8_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double labF(double t) {
    constexpr double Delta = 6.0 / 29.0;
    return t > Delta * Delta * Delta ? std::cbrt(t) : t / (3 * Delta * Delta) + 4.0 / 29.0;
}

// sRGB to CIE L*a*b* with the D65 white point.
Lab toLab(Rgb c) {
    double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

}  // namespace

IconFileSummary summariseIconFile(std::span<const uint8_t> file) {
    IconFileSummary s;
    s.records = static_cast<int64_t>(file.size() / IconFileRecordSize);
    s.icons = iconCountOf(file.size());
    s.trailingBytes = static_cast<int64_t>(file.size() % IconFileRecordSize);
    for (int64_t k = 1; k <= s.icons; ++k)
        for (uint8_t v : iconBytes(file, k))
            if (v > ClearPixel) ++s.outOfRangePixels;
    return s;
}

int64_t iconCountOf(std::size_t fileBytes) {
    std::size_t records = fileBytes / IconFileRecordSize;
    return records > 0 ? static_cast<int64_t>(records - 1) : 0;
}

std::span<const uint8_t, IconFileRecordSize> iconBytes(std::span<const uint8_t> file, int64_t icon) {
    return file.subspan(static_cast<std::size_t>(icon) * IconFileRecordSize).first<IconFileRecordSize>();
}

Rgb displayColour(uint8_t colour) {
    const auto& c = ShownPalette[colour & 15];
    return {widen(c[0]), widen(c[1]), widen(c[2])};
}

Rgb slotColour(uint8_t slot) { return displayColour(colourMap[slot & 15]); }

uint8_t slotOfDisplayColour(uint8_t colour) {
    for (uint8_t slot = 0; slot < 16; ++slot)
        if (colourMap[slot] == (colour & 15)) return slot;
    return 0;  // colourMap is a permutation of 0..15, so never reached
}

uint8_t nearestSlot(Rgb colour) {
    static const std::array<Lab, 16> slotLab = [] {
        std::array<Lab, 16> t{};
        for (uint8_t s = 0; s < 16; ++s) t[s] = toLab(slotColour(s));
        return t;
    }();
    Lab c = toLab(colour);
    uint8_t best = 0;
    double bestDistance = INFINITY;
    for (uint8_t s = 0; s < 16; ++s) {
        double dl = c.l - slotLab[s].l, da = c.a - slotLab[s].a, db = c.b - slotLab[s].b;
        double d = dl * dl + da * da + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

}  // namespace vexilo
