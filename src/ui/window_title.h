// The title of the program's window, made in this one place from what it
// has to say, in this order of precedence:
//  1. a note that something was not done ("Vexilo - not saved: BAD.ico is a
//     directory"), from the moment it is told until the program takes its
//     next command (endTitleNote);
//  2. which icons the main screen shows, once that is not simply all of them
//     from the first ("Vexilo - icons 274-546 of 600");
//  3. "Vexilo".
// Nothing times a note out: an idle window does not wake for its title. The
// host passes the title on only when it differs from the one shown, so the
// screens may set their part on every pass. ASCII only: the program sets no
// locale, and X11 then garbles any other character of a title.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/short_string.h"

namespace vexilo {

inline constexpr std::string_view DefaultWindowTitle = "Vexilo";

// The main screen shows icons first..last of count (all of them from the
// first: no range in the title).
void setTitleRange(int32_t first, int32_t last, int32_t count);

void showTitleNote(std::string_view note);
void endTitleNote();

// The title as it is now composed.
ShortString windowTitle();

}  // namespace vexilo
