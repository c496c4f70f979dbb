// A browser's key-down event (KeyboardEvent.code, .key and modifiers) to
// what the program types: a DOS key through the hosts' shared table, or
// text in code page 437. Plain C++, so it is tested without a browser.
// The page takes only the keys the program reads; the browser keeps its
// own (function keys, Tab, and Ctrl, Alt or Meta with any key but the
// editor's Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and the host's Alt+Enter), so
// reload, new tab, close tab, the address bar, full screen and the
// developer tools work over the canvas as on any page.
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
    bool meta = false;  // Cmd on a Mac, the Windows key elsewhere
};

struct DomKeyDown {
    DosKey key{DosKey::None, 0};
    std::string text;  // code page 437 bytes, when the key types a character
};

DomKeyDown mapDomKeyDown(std::string_view code, std::string_view key, DomModifiers modifiers);

}  // namespace vexilo
