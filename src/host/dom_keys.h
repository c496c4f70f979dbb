// A browser's key-down event (KeyboardEvent.code, .key and modifiers) to
// what the program types: a DOS key through the hosts' shared table, or
// text in code page 437. Plain C++, so it is tested without a browser.
#pragma once

#include <string>
#include <string_view>

#include "host/pc_keys.h"

namespace vexilo {

struct DomModifiers {
    bool ctrl = false;
    bool alt = false;
    bool altGraph = false;  // AltGr types characters; it may come with Ctrl and Alt set
    bool numLock = false;
    bool shift = false;
};

struct DomKeyDown {
    DosKey key{DosKey::None, 0};
    std::string text;  // code page 437 bytes, when the key types a character
};

DomKeyDown mapDomKeyDown(std::string_view code, std::string_view key, DomModifiers modifiers);

}  // namespace vexilo
