/*
 * Converts 8-bit sRGB colours to L*a*b* and picks the slot at the smallest squared distance.
 * nearestSlot converts the 16 slot colours on each call. SlotMatcher converts them once, in its
 * constructor, and answers from a table, searching when the entry for a colour is empty or holds
 * another one.
 */
#include "png/colour_match.h"

#include <cmath>
#include <cstddef>

namespace vexilo {

namespace {

struct Lab {
    double l, a, b;
};

double linear(uint8_t v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double labF(double t) {
    constexpr double Delta = 6.0 / 29.0;
    // Near black a straight line replaces the cube root and meets it at t = (6/29)^3. At t = 0 it
    // gives 4/29, so that black gets l = 116 * 4/29 - 16 = 0.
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

constexpr uint32_t MemoSize = 1u << 16;
constexpr uint32_t Empty = 0xffffffff;  // no slot is 255

uint8_t nearestOf(Rgb colour, const std::array<Lab, 16>& slots) {
    Lab c = toLab(colour);
    uint8_t best = 0;
    double bestDistance = INFINITY;
    for (uint8_t s = 0; s < 16; ++s) {
        const Lab& t = slots[s];
        double dl = c.l - t.l, da = c.a - t.a, db = c.b - t.b;
        double d = dl * dl + da * da + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

std::array<Lab, 16> labOf(const SlotColours& slots) {
    std::array<Lab, 16> t{};
    for (std::size_t s = 0; s < 16; ++s) t[s] = toLab(slots[s]);
    return t;
}

}  // namespace

uint8_t nearestSlot(Rgb colour, const SlotColours& slots) { return nearestOf(colour, labOf(slots)); }

struct SlotMatcher::LabTable {
    std::array<Lab, 16> slots;
};

SlotMatcher::SlotMatcher(const SlotColours& slots)
    : lab_(std::make_unique<LabTable>(LabTable{labOf(slots)})), memo_(MemoSize, Empty) {}

SlotMatcher::~SlotMatcher() = default;

uint8_t SlotMatcher::slot(Rgb colour) {
    uint32_t rgb = uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
    // The index folds the upper 12 bits into the lower ones: 0x123456 ^ 0x123 is 0x123575, masked
    // to 0x3575. Colours that share an entry replace each other, which costs a new search but not
    // a wrong slot, since the 24 colour bits are compared.
    uint32_t& e = memo_[(rgb ^ rgb >> 12) & (MemoSize - 1)];
    if (e == Empty || (e & 0xffffff) != rgb) e = rgb | uint32_t{nearestOf(colour, lab_->slots)} << 24;
    return static_cast<uint8_t>(e >> 24);
}

}  // namespace vexilo
