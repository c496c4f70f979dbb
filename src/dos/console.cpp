#include "dos/console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace vexilo {

namespace {

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to report a console that cannot be written
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

ConsoleListener listener = nullptr;

}  // namespace

void listenToConsole(ConsoleListener l) { listener = l; }

void consoleLine(std::string_view text) {
    writeAll(1, text);
    writeAll(1, "\r\n");
    if (listener) listener(text, false);
}

void diagnosticLine(std::string_view text) {
    if (listener) listener(text, true);
    std::string line = "vexilo: ";
    line += text;
    line += '\n';
    writeAll(2, line);  // one write, so lines of two processes never mix
}

}  // namespace vexilo
