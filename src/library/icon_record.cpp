/*
 * Makes blank live icons; the pixels need filling because a zeroed byte is colour 0, not
 * ClearPixel.
 */
#include "library/icon_record.h"

namespace vexilo {

namespace {

constexpr IconRecord blankRecord() {
    IconRecord r{};
    r.pixels.bytes.fill(ClearPixel);
    r.deleted = 0;
    return r;
}

}  // namespace

IconRecord recordBuffer = blankRecord();

void makeBlank(IconRecord& record) { record = blankRecord(); }

}  // namespace vexilo
