#include "dos/console.h"

#include <unistd.h>

#include <cerrno>

namespace vexilo {

namespace {

void writeAll(std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(1, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to report a console that cannot be written
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

void consoleLine(std::string_view text) {
    writeAll(text);
    writeAll("\r\n");
}

}  // namespace vexilo
