#include "host/dom_keys.h"

#include "host/cp437.h"

namespace vexilo {
namespace {

struct DomName {
    std::string_view code;
    PcKey key;
};

constexpr DomName Names[] = {
    {"Enter", PcKey::Enter},          {"NumpadEnter", PcKey::KeypadEnter}, {"Escape", PcKey::Escape},
    {"Backspace", PcKey::Backspace},  {"Tab", PcKey::Tab},                 {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},       {"ArrowLeft", PcKey::Left},          {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},            {"End", PcKey::End},                 {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},    {"Insert", PcKey::Insert},           {"Delete", PcKey::Delete},
    {"F1", PcKey::F1},                {"F2", PcKey::F2},                   {"F3", PcKey::F3},
    {"F4", PcKey::F4},                {"F5", PcKey::F5},                   {"F6", PcKey::F6},
    {"F7", PcKey::F7},                {"F8", PcKey::F8},                   {"F9", PcKey::F9},
    {"F10", PcKey::F10},              {"Numpad0", PcKey::Keypad0},         {"Numpad1", PcKey::Keypad1},
    {"Numpad2", PcKey::Keypad2},      {"Numpad3", PcKey::Keypad3},         {"Numpad4", PcKey::Keypad4},
    {"Numpad5", PcKey::Keypad5},      {"Numpad6", PcKey::Keypad6},         {"Numpad7", PcKey::Keypad7},
    {"Numpad8", PcKey::Keypad8},      {"Numpad9", PcKey::Keypad9},         {"NumpadDecimal", PcKey::KeypadPeriod},
};

// Folds A..Z to lower case, as dosKeyDown expects, and gives 0 for longer names and for letters
// outside a..z.
char asciiLetter(std::string_view s) {
    if (s.size() != 1) return 0;
    char c = s[0];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? c : 0;
}

// One Unicode character in UTF-8; "Enter", "Dead" and the like name keys.
bool oneCharacter(std::string_view s) {
    if (s.empty()) return false;
    auto lead = static_cast<unsigned char>(s[0]);
    // The lead byte tells the length: é starts with 0xC3 and needs 2 bytes. Enter starts with an
    // ASCII byte, so 1 is expected and 5 found. A continuation byte gives 0, which matches no
    // string here.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length == s.size();
}

// The keys the page leaves to the browser: see dom_keys.h.
bool browsersKey(PcKey pc, char letter, std::string_view code, DomModifiers m) {
    if (m.meta || code == "Tab") return true;
    if (code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') return true;  // F1..F24
    if (m.altGraph) return false;  // AltGr types; it may come with Ctrl and Alt set
    if (pc == PcKey::Enter || pc == PcKey::KeypadEnter) return m.ctrl;  // Alt+Enter is the host's
    if (!m.ctrl && !m.alt) return false;
    return m.alt || pc != PcKey::Letter || (letter != 'z' && letter != 'y');
}

}  // namespace

DomKeyDown mapDomKeyDown(std::string_view code, std::string_view key, DomModifiers m) {
    PcKey pc = PcKey::None;
    char letter = 0;
    for (const DomName& n : Names)
        if (n.code == code) pc = n.key;
    if (pc == PcKey::None && code.size() == 4 && code.starts_with("Key")) {
        // The layout's letter when it has one, else the key's place.
        letter = asciiLetter(key);
        if (!letter) letter = asciiLetter(code.substr(3));
        if (letter) pc = PcKey::Letter;
    }
    DomKeyDown result;
    if (browsersKey(pc, letter, code, m)) return result;
    result.key = dosKeyDown(pc, letter, {m.alt, m.ctrl, m.numLock, m.shift});
    if (result.key.kind != DosKey::None) return result;
    // Ctrl and Alt combinations are commands of their own, not text.
    if (oneCharacter(key) && (m.altGraph || (!m.ctrl && !m.alt))) result.text = utf8ToCp437(key);
    return result;
}

}  // namespace vexilo
