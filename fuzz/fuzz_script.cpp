// Replay scripts as bytes: any input is a ScriptError with a line inside the
// text or a parsed script; a parsed one, driven through its waiting points,
// keeps the mouse on the screen and ends in a close request. Scripts that
// write snapshots are only parsed (a fuzzer must not write files anywhere).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/host.h"
#include "host/script_host.h"

namespace {

using namespace vexilo;

uint8_t screen[ScreenHeight * ScreenWidth];
Rgb6 palette[16];

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';

    std::optional<ScriptHost> parsed;
    try {
        parsed.emplace(ScriptHost::Text{text});
    } catch (const ScriptError& e) {
        check(e.line >= 1 && static_cast<std::size_t>(e.line) <= lines);
        check(!e.message.empty());
        return 0;
    }
    ScriptHost& host = *parsed;
    check(host.stepsLeft() <= lines);
    if (text.find("snap") == std::string_view::npos) {
        Frame frame{screen, palette, false, 0};
        host.openDisplay();
        bool closed = false;
        // A hold takes one waiting point per millisecond: bounded here.
        for (int i = 0; i < 4000 && !closed; ++i) {
            try {
                host.pump();
                if (i % 3 == 0) host.delay(frame, i % 50);
                host.wait(frame, 10);
            } catch (const HostClosed&) {
                closed = true;
            }
            HostInput& in = host.input();
            in.advance(false);
            check(in.position().x < ScreenWidth && in.position().y < ScreenHeight);
            check((in.buttons() & ~7u) == 0 && !in.pending());
            while (!in.keys().empty()) in.keys().pop();
            ++frame.version;
        }
        if (closed) {
            // Once closed, it stays closed.
            bool again = false;
            try {
                host.wait(frame, 10);
            } catch (const HostClosed&) {
                again = true;
            }
            check(again);
        }
    }
    return 0;
}
