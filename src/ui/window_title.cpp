/*
 * Composes the window title from a stored note and icon range and sends it to the attached host.
 * Each setter changes its part of the state, then update rebuilds the whole title. The range is
 * kept while a note hides it, so endTitleNote brings it back.
 */
#include "ui/window_title.h"

#include <charconv>

#include "ui/host_link.h"

namespace vexilo {

namespace {

ShortString note;
bool rangeShown = false;
int32_t rangeFirst = 0, rangeLast = 0, rangeCount = 0;

void update() {
    if (hostAttached()) host().setTitle(windowTitle());
}

}  // namespace

ShortString windowTitle() {
    ShortString title(DefaultWindowTitle);
    if (!note.empty()) {
        title += " - ";
        title += note;
    } else if (rangeShown) {
        // std::to_chars, not snprintf: the web page's program need not carry a printf.
        auto number = [&](int32_t n) {
            // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of
            // room.
            char digits[12];
            title += std::string_view(digits, static_cast<std::size_t>(
                                                  std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
        };
        title += " - icons ";
        number(rangeFirst);
        title += "-";
        number(rangeLast);
        title += " of ";
        number(rangeCount);
    }
    return title;
}

void setTitleRange(int32_t first, int32_t last, int32_t count) {
    // 1 to 273 of 600 shows a range; 1 to 600 of 600 does not, nor does an empty library starting
    // at 1.
    rangeShown = !(first == 1 && last >= count);
    rangeFirst = first;
    rangeLast = last;
    rangeCount = count;
    update();
}

void showTitleNote(std::string_view text) {
    note = ShortString(text);
    update();
}

void endTitleNote() {
    if (note.empty()) return;
    note = ShortString();
    update();
}

}  // namespace vexilo
