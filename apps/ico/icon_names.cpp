/*
 * Builds the per-icon PNG names from an icon file's path, a digit count fixed for the run and the
 * icon's number.
 */
#include "ico/icon_names.h"

#include <algorithm>
#include <cctype>

namespace vexilo {

std::string iconFileBase(const std::string& iconFilePath) {
    std::size_t slash = iconFilePath.rfind('/');
    std::string name = slash == std::string::npos ? iconFilePath : iconFilePath.substr(slash + 1);
    constexpr std::string_view Extension = ".ico";
    // "a/FLAGS.ICO" gives "FLAGS"; a name of just ".ico" becomes empty.
    if (name.size() >= Extension.size() &&
        std::equal(Extension.begin(), Extension.end(), name.end() - std::ptrdiff_t(Extension.size()),
                   [](char e, char c) { return e == std::tolower(static_cast<unsigned char>(c)); }))
        name.resize(name.size() - Extension.size());
    return name;
}

int iconNumberDigits(int64_t count) {
    int digits = 1;
    // One digit more for each division: 12345 gives 5, while 42 gives 2 and is raised to 3.
    for (int64_t n = count; n >= 10; n /= 10) ++digits;
    return std::max(3, digits);
}

std::string eachIconName(const std::string& base, int64_t number, int digits) {
    std::string n = std::to_string(number);
    // 7 with three digits becomes "007"; a longer number is never cut.
    if (n.size() < std::size_t(digits)) n.insert(0, std::size_t(digits) - n.size(), '0');
    return base + "-" + n + ".png";
}

}  // namespace vexilo
