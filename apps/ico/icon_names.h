// The names of the files that `to-png --each` writes, one per icon:
// BASE-NNN.png, BASE the icon file's name without ".ico", NNN the icon's
// number (1-based, as the program counts) zero-padded to at least three
// digits and to the digits of the count, so that the names sort in order.
// The web page names its downloads by the same rule.
#pragma once

#include <cstdint>
#include <string>

namespace vexilo {

// The last part of a path, less a final ".ico" in any letter case.
std::string iconFileBase(const std::string& iconFilePath);
int iconNumberDigits(int64_t count);
std::string eachIconName(const std::string& base, int64_t number, int digits);

}  // namespace vexilo
