// Colour matching: which of the 16 colour slots an 8-bit colour shows as.
// The slots' colours are the caller's (the program's palette through its
// colour map); nothing here knows them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vexilo {

struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using SlotColours = std::array<Rgb, 16>;

// The slot whose colour is nearest in CIE L*a*b* (1976 distance); the lower
// slot on a tie.
uint8_t nearestSlot(Rgb colour, const SlotColours& slots);

// nearestSlot with a memo: images hold few distinct colours and the L*a*b*
// search is costly per pixel.
class SlotMatcher {
public:
    explicit SlotMatcher(const SlotColours& slots);
    ~SlotMatcher();
    uint8_t slot(Rgb colour);

private:
    struct LabTable;
    std::unique_ptr<LabTable> lab_;
    std::vector<uint32_t> memo_;  // colour | slot << 24, direct-mapped
};

}  // namespace vexilo
