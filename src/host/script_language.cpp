/*
 * Turns script text into ScriptStep values and steps back into text. readScriptFile loads a script
 * whole, and ScriptReader::next feeds it line by line to parseScriptLine, which takes off a "+" or
 * "poll N" prefix, looks the first word up in Keywords and lets that entry's function fill the
 * step. Lines that give no step are used up inside next. A line that breaks a rule throws
 * ScriptError with its number. In the other direction scriptLine throws std::invalid_argument for
 * a step that no line can express. Both directions share the key and button tables, which keeps
 * them in agreement.
 */
#include "host/script_language.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "host/cp437.h"
#include "host/dos_key_codes.h"
#include "host/host.h"

namespace vexilo {
namespace {

// An extended key becomes two bytes in a step, a 0 and then the code; the others become the code
// alone.
struct NamedKey {
    std::string_view name;
    bool extended;
    uint8_t code;
};

// Order matters where two names share a code: scriptKeyName returns the first match, so
// DosCode::CtrlY is written as "ctrl+y" although "ctrl+shift+z" reads as the same key. Names match
// by exact case, so "key enter" types five letters.
constexpr NamedKey NamedKeys[] = {
    {"Enter", false, DosCode::Enter},
    {"Esc", false, DosCode::Escape},
    {"Backspace", false, DosCode::Backspace},
    {"Tab", false, DosCode::Tab},
    {"F1", true, ScanCode::function(1)},
    {"F2", true, ScanCode::function(2)},
    {"F3", true, ScanCode::function(3)},
    {"F4", true, ScanCode::function(4)},
    {"F5", true, ScanCode::function(5)},
    {"F6", true, ScanCode::function(6)},
    {"F7", true, ScanCode::function(7)},
    {"F8", true, ScanCode::function(8)},
    {"F9", true, ScanCode::function(9)},
    {"F10", true, ScanCode::function(10)},
    {"Up", true, ScanCode::Up},
    {"Down", true, ScanCode::Down},
    {"Left", true, ScanCode::Left},
    {"Right", true, ScanCode::Right},
    {"Home", true, ScanCode::Home},
    {"End", true, ScanCode::End},
    {"PgUp", true, ScanCode::PageUp},
    {"PgDn", true, ScanCode::PageDown},
    {"Ins", true, ScanCode::Insert},
    {"Del", true, ScanCode::Delete},
    // The editor's undo and redo, queued as the SDL host queues them.
    {"ctrl+z", false, DosCode::CtrlZ},
    {"ctrl+y", false, DosCode::CtrlY},
    {"ctrl+shift+z", false, DosCode::CtrlY},
};

// The reader cuts lines at '\n' only, so '\r' has to count as a blank for a file with CRLF line
// ends to read the same.
constexpr std::string_view Blanks = " \t\r\n\v\f";

// More notches in one step than any library has rows to turn through.
constexpr uint64_t MaxWheelNotches = 1000000;

// The position in this table is the button's bit number: left is 1, right is 2, middle is 4.
constexpr std::string_view ButtonNames[] = {"left", "right", "middle"};

std::string_view trim(std::string_view s) {
    size_t start = s.find_first_not_of(Blanks);
    if (start == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(Blanks);
    return s.substr(start, end - start + 1);
}

// The words are views into s and live no longer than it does. None is empty, and a text with a
// non-blank character gives at least one, so parseScriptLine may read w[0] once it has refused an
// empty text.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (true) {
        i = s.find_first_not_of(Blanks, i);
        if (i == std::string_view::npos) break;
        size_t end = s.find_first_of(Blanks, i);
        if (end == std::string_view::npos) end = s.size();
        out.push_back(s.substr(i, end - i));
        i = end;
    }
    return out;
}

bool isBlank(char c) { return Blanks.find(c) != std::string_view::npos; }

// One line being read: its text after the point it is meant for, its words,
// and the step it becomes.
class Line {
public:
    Line(int number, bool isFirst, const ScriptRules& scriptRules, ScriptStep& into)
        : first(isFirst), rules(scriptRules), step(into), number_(number) {}

    [[noreturn]] void fail(const std::string& message) const { throw ScriptError(number_, message); }

    // Digits only, with no sign. The limit of 19 digits keeps the sum from overflowing: the
    // largest such number, 9999999999999999999, is still below 2^64 (about 1.8e19). Leading zeros
    // count towards the limit.
    uint64_t number(std::string_view word, uint64_t max, const char* what) const {
        if (word.empty() || word.size() > 19) fail(std::string("bad ") + what + " '" + std::string(word) + "'");
        uint64_t value = 0;
        for (char c : word) {
            if (c < '0' || c > '9') fail(std::string("bad ") + what + " '" + std::string(word) + "'");
            value = value * 10 + static_cast<uint64_t>(c - '0');
        }
        if (value > max)
            fail(std::string(what) + " " + std::string(word) + " out of range 0.." + std::to_string(max));
        return value;
    }

    uint16_t button(std::string_view word) const {
        for (size_t b = 0; b < std::size(ButtonNames); ++b)
            if (word == ButtonNames[b]) return static_cast<uint16_t>(1u << b);
        fail("unknown button '" + std::string(word) + "' (left, right or middle)");
    }

    // The keyword itself is w[0] and is not counted. The parse functions index w without further
    // checks, so this call has to come before they do.
    void arity(size_t min, size_t max, const char* usage) const {
        if (w.size() - 1 < min || w.size() - 1 > max) fail(std::string("usage: ") + usage);
    }

    // A step that must have a waiting point to itself.
    void notPositioned() const {
        if (positioned) fail("'" + std::string(w[0]) + "' comes at a waiting point of its own");
    }

    // True until a step has been read. Comments, "version" and "mouse absent" do not count, so
    // those two may come in either order.
    const bool first;
    const ScriptRules& rules;
    ScriptStep& step;
    bool positioned = false;  // "+" or "poll N" before the step
    std::string_view text;    // from the step's keyword on
    std::vector<std::string_view> w;

private:
    int number_;
};

// "+ " or "poll N " before a step: the point it is applied at, when not the
// next waiting point. The rest of the line.
std::string_view readPosition(Line& p, std::string_view line) {
    // A sign with no blank after it is not a prefix: "+5" goes on to the keyword lookup and fails
    // there. A lone "+" leaves an empty text, which parseScriptLine refuses.
    if (line[0] == '+' && (line.size() == 1 || isBlank(line[1]))) {
        if (p.first) p.fail("'+' needs a step before it");
        p.step.together = true;
        p.positioned = true;
        return trim(line.substr(1));
    }
    // For "poll 3 key a" this stores 3 and returns "key a". A line gets one prefix at most: after
    // "+ " the rest is not looked at again, so "+ poll 2 key a" ends as an unknown step.
    if (line.starts_with("poll") && line.size() > 4 && isBlank(line[4])) {
        std::string_view rest = trim(line.substr(4));
        size_t end = rest.find_first_of(Blanks);
        if (end == std::string_view::npos) p.fail("usage: poll N STEP");
        p.step.poll = static_cast<uint32_t>(p.number(rest.substr(0, end), 0xFFFFFFFFu, "poll count"));
        // A poll of 0 is how scriptLine and ScriptHost know a step without this prefix, so it
        // cannot be a count as well.
        if (p.step.poll == 0) p.fail("poll count 0: the first busy poll is 1");
        p.positioned = true;
        return trim(rest.substr(end));
    }
    return line;
}

// The number travels in step.ms, from where ScriptReader::next copies it to version_. Only a
// number equal to ScriptVersion gets through; the two comparisons differ just in their messages.
ScriptLineKind parseVersion(Line& p) {
    p.arity(1, 1, "version N");
    p.notPositioned();
    if (!p.first) p.fail("'version' must come before any step");
    p.step.ms = p.number(p.w[1], 0xFFFFFFFFu, "version");
    if (p.step.ms > ScriptVersion)
        p.fail("made by a later Vexilo (version " + std::to_string(p.step.ms) + "); this one replays version " +
               std::to_string(ScriptVersion));
    if (p.step.ms < ScriptVersion) p.fail("version " + std::to_string(p.step.ms) + " out of range " +
                                          std::to_string(ScriptVersion) + ".." + std::to_string(ScriptVersion));
    return ScriptLineKind::Version;
}

ScriptLineKind parseMouse(Line& p) {
    if (p.w.size() != 2 || p.w[1] != "absent") p.fail("usage: mouse absent");
    p.notPositioned();
    if (!p.first) p.fail("'mouse absent' must come before any other step");
    return ScriptLineKind::MouseAbsent;
}

// The whole text has to be a key's name: "Enter" gives one code, while "Enter x" is typed as seven
// characters.
void namedOrTextKeys(Line& p, std::string_view text) {
    for (const NamedKey& k : NamedKeys) {
        if (text != k.name) continue;
        if (k.extended) p.step.bytes.push_back('\0');
        p.step.bytes.push_back(static_cast<char>(k.code));
        return;
    }
    p.step.bytes = utf8ToCp437(text);
    // Every character must reach the program, or the run would differ
    // silently from what the script says.
    size_t characters = 0;
    // Counts the bytes that start a UTF-8 character, since the others have the form 10xxxxxx. An
    // "é" is the bytes C3 A9 and counts once, which matches its single code in code page 437.
    for (char c : text)
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++characters;
    if (p.step.bytes.size() != characters) p.fail("key text has a character without a code page 437 code");
}

// Sets no op, relying on parseScriptLine having preset StepOp::Keys. "key code 65" gives the byte
// 65, but "key code" has only two words and types the word "code".
ScriptLineKind parseKey(Line& p) {
    if (p.text.size() < 5 || p.text[3] != ' ') p.fail("usage: key TEXT | key NAME | key code N [M]");
    if (p.w.size() >= 3 && p.w[1] == "code") {
        p.arity(2, 3, "key code N [M]");
        for (size_t k = 2; k < p.w.size(); ++k)
            p.step.bytes.push_back(static_cast<char>(p.number(p.w[k], 255, "key code")));
    } else {
        // Cut from the text rather than put together from the words, so blanks inside it are typed
        // as they stand: "key  a" with two spaces types a space and an a. Blanks at the end are
        // already gone.
        namedOrTextKeys(p, p.text.substr(4));
    }
    return ScriptLineKind::Step;
}

// Needs w[1] and w[2], so the caller checks arity first.
void readPoint(Line& p) {
    p.step.x = static_cast<uint16_t>(p.number(p.w[1], ScreenWidth - 1, "x"));
    p.step.y = static_cast<uint16_t>(p.number(p.w[2], ScreenHeight - 1, "y"));
}

ScriptLineKind parseMove(Line& p) {
    p.arity(2, 2, "move X Y");
    p.step.op = StepOp::Move;
    readPoint(p);
    return ScriptLineKind::Step;
}

ScriptLineKind parseClick(Line& p) {
    p.arity(2, 3, "click X Y [left|right|middle]");
    p.step.op = StepOp::Click;
    readPoint(p);
    // Four words are the keyword, the two coordinates and a button; with three, the button is the
    // left one.
    p.step.button = p.w.size() == 4 ? p.button(p.w[3]) : 1;
    return ScriptLineKind::Step;
}

ScriptLineKind parsePress(Line& p) {
    p.arity(1, 1, "press left|right|middle");
    p.step.op = StepOp::Press;
    p.step.button = p.button(p.w[1]);
    return ScriptLineKind::Step;
}

ScriptLineKind parseRelease(Line& p) {
    p.arity(1, 1, "release left|right|middle");
    p.step.op = StepOp::Release;
    p.step.button = p.button(p.w[1]);
    return ScriptLineKind::Step;
}

ScriptLineKind parseHold(Line& p) {
    p.arity(1, 1, "hold MS");
    p.step.op = StepOp::Hold;
    p.step.ms = p.number(p.w[1], MaxHoldMs, "hold time");
    return ScriptLineKind::Step;
}

ScriptLineKind parseIdle(Line& p) {
    p.arity(1, 1, "idle N");
    p.step.op = StepOp::Idle;
    // Here ms holds a number of waiting points, not a time.
    p.step.ms = p.number(p.w[1], MaxIdleWaits, "idle count");
    // ScriptHost::wait takes an idleLeft_ of 0 to mean that no idle is running, so a count of 0
    // would make it start the same step again without end.
    if (p.step.ms == 0) p.fail("idle count 0");
    return ScriptLineKind::Step;
}

ScriptLineKind parseClock(Line& p) {
    p.arity(1, 1, "clock MS");
    p.step.op = StepOp::Clock;
    // The limit is 2^48 - 1, far below what the host's 64-bit clock holds, which leaves room for
    // the holds and delays added to it afterwards.
    p.step.ms = p.number(p.w[1], 0xFFFFFFFFFFFFull, "clock");
    return ScriptLineKind::Step;
}

ScriptLineKind parseSnap(Line& p) {
    if (p.text.size() < 6 || p.text[4] != ' ') p.fail("usage: snap FILE.png");
    p.step.op = StepOp::Snap;
    // The rest of the line is the name, so it may hold spaces. It cannot be empty: the line is
    // already trimmed and at least six characters long, so its last character belongs to the name.
    p.step.bytes = std::string(trim(p.text.substr(5)));
    return ScriptLineKind::Step;
}

ScriptLineKind parseWheel(Line& p) {
    p.arity(1, 1, "wheel N");
    p.step.op = StepOp::Wheel;
    const bool away = p.w[1].starts_with("-");
    // number takes no sign, so the minus is cut off first and put back below: "-3" is read as 3
    // and stored as -3. A lone "-" leaves an empty word, which number refuses.
    const auto notches = static_cast<int32_t>(p.number(away ? p.w[1].substr(1) : p.w[1], MaxWheelNotches, "notches"));
    p.step.notches = away ? -notches : notches;
    return ScriptLineKind::Step;
}

ScriptLineKind parseTitle(Line& p) {
    if (p.text.size() < 7 || p.text[5] != ' ') p.fail("usage: title TEXT");
    p.step.op = StepOp::Title;
    p.step.bytes = std::string(trim(p.text.substr(6)));
    return ScriptLineKind::Step;
}

ScriptLineKind parseClose(Line& p) {
    p.arity(0, 0, "close");
    p.step.op = StepOp::Close;
    return ScriptLineKind::Step;
}

struct Keyword {
    std::string_view word;
    bool ownPoint;  // never with "+" or "poll N"
    ScriptLineKind (*parse)(Line&);
};

// The steps with ownPoint need a waiting point in ScriptHost: hold and idle are carried out by
// wait itself and do nothing in apply, a click leaves its release to the next wait, and a snapshot
// needs a frame, which pump does not have.
constexpr Keyword Keywords[] = {
    {"mouse", false, parseMouse},  // checks its point after its own form
    {"key", false, parseKey},      {"move", false, parseMove},   {"click", true, parseClick},
    {"press", false, parsePress},  {"release", false, parseRelease},
    {"hold", true, parseHold},     {"idle", true, parseIdle},    {"clock", false, parseClock},
    {"snap", true, parseSnap},     {"wheel", false, parseWheel}, {"title", true, parseTitle},
    {"close", false, parseClose},   {"version", false, parseVersion},  // checks its point itself
};

std::string_view baseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool sameNameAnyCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because a view need not end in a NUL; strncasecmp then stays
    // within both.
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool endsWithAnyCase(std::string_view s, std::string_view end) {
    // Without the size test the subtraction would wrap round for a name shorter than the ending.
    return s.size() >= end.size() && sameNameAnyCase(s.substr(s.size() - end.size()), end);
}

// A snapshot's name by its letters: a PNG file beneath the directory the
// replay runs in. What the file system holds is the host's to check.
void checkSnapName(const Line& p, const std::string& name) {
    const std::string what = "snapshot " + name + ": ";
    // A NUL would end the name early in the C calls that take it as a path.
    if (name.find('\0') != std::string::npos) p.fail("a snapshot's name holds a NUL byte");
    if (name.front() == '/') p.fail(what + "an absolute name; a snapshot stays in the directory the replay runs in");
    // Goes through the parts between slashes. Only a part that is exactly ".." is refused, so
    // "a/../b.png" fails and "a..b.png" passes. After the last part start becomes size + 1, which
    // ends the loop.
    for (size_t start = 0; start <= name.size();) {
        size_t end = std::min(name.find('/', start), name.size());
        if (std::string_view(name).substr(start, end - start) == "..")
            p.fail(what + "'..' would leave the directory the replay runs in");
        start = end + 1;
    }
    if (!endsWithAnyCase(name, ".png")) p.fail(what + "a snapshot is a .png file");
}

// What the rules say of a step well formed.
void checkStep(const Line& p) {
    const ScriptStep& step = p.step;
    if (step.op != StepOp::Snap) return;
    const std::string& refused = p.rules.refusedSnapName;
    // Only the last part of the path is compared, so the refused name is caught in a subdirectory
    // too, and in any mix of upper and lower case.
    if (!refused.empty() && sameNameAnyCase(baseName(step.bytes), refused))
        p.fail("a snapshot may not be called " + refused + ", the program's work file");
    checkSnapName(p, step.bytes);
}

// The UTF-8 of the code page 437 character c (32..126, 128..255).
void appendUtf8(std::string& out, uint8_t c) {
    // Three bytes are enough, as no character of code page 437 lies above U+FFFF. Code 130 is
    // U+00E9 and gives C3 A9; code 196 is U+2500 and gives E2 94 80.
    const char32_t u = cp437ToUnicode(c);
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

bool printableAscii(uint8_t c) { return c >= 32 && c <= 126; }

// A key step's words after "key ". Named keys first, then a plain text,
// then the numbers: a code of the upper half is written as its number
// unless it is part of a longer text.
std::string keysText(const std::string& codes) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(codes[i]); };
    if (codes.size() == 2 && codes[0] == '\0') {
        if (std::string_view name = scriptKeyName(true, byte(1)); !name.empty()) return std::string(name);
    } else if (codes.size() == 1) {
        if (std::string_view name = scriptKeyName(false, byte(0)); !name.empty()) return std::string(name);
    }
    if (keysReadAsText(codes)) {
        bool ascii = true;
        for (size_t i = 0; i < codes.size(); ++i) ascii = ascii && printableAscii(byte(i));
        // One or two codes can always be given as numbers, so 130 alone becomes "code 130". Three
        // or more have no such form and have to be written as text, even with characters outside
        // ASCII.
        if (ascii || codes.size() > 2) {
            std::string text;
            for (size_t i = 0; i < codes.size(); ++i) appendUtf8(text, byte(i));
            return text;
        }
    }
    // Reached with more than two codes when they do not read back as text, for example when the
    // last one is a space. A single space passes and becomes "code 32".
    if (codes.empty() || codes.size() > 2) throw std::invalid_argument("no key step types these codes");
    // Appended rather than concatenated: GCC 12 at -O3 wrongly warns of an
    // overlapping copy (-Wrestrict) for a literal plus a temporary string.
    std::string out = "code ";
    out += std::to_string(byte(0));
    if (codes.size() == 2) {
        out += ' ';
        out += std::to_string(byte(1));
    }
    return out;
}

// A text that the line's ends and blanks keep as it is.
void requireKept(std::string_view text) {
    // The parser cuts lines at '\n' and trims them, so any other text would read back changed, and
    // an empty one would be refused as a usage error.
    if (text.empty() || trim(text) != text || text.find('\n') != std::string_view::npos)
        throw std::invalid_argument("a line cannot hold this text");
}

std::string_view buttonName(uint16_t bit) {
    for (size_t b = 0; b < std::size(ButtonNames); ++b)
        if (bit == 1u << b) return ButtonNames[b];
    throw std::invalid_argument("no such button");
}

}  // namespace

ScriptError::ScriptError(int l, std::string m) : line(l), message(std::move(m)) {}

// The kind has to match as well as the code, because one number can be both a scan code and a
// character: 72 after a 0 is the Up key, while 72 alone is the letter H. The result is empty when
// no key fits.
std::string_view scriptKeyName(bool extended, uint8_t code) {
    for (const NamedKey& k : NamedKeys)
        if (k.extended == extended && k.code == code) return k.name;
    return {};
}

bool isScriptKeyName(std::string_view text) {
    for (const NamedKey& k : NamedKeys)
        if (k.name == text) return true;
    return false;
}

bool keysReadAsText(std::string_view codes) {
    // Tells whether "key " followed by these codes as text would be parsed back into the same
    // codes. A space at the end fails because the parser trims it.
    if (codes.empty() || codes.back() == ' ') return false;
    for (char c : codes)
        if (cp437ToUnicode(static_cast<uint8_t>(c)) == 0) return false;
    if (isScriptKeyName(codes)) return false;
    const std::vector<std::string_view> w = words(codes);
    // Mirrors the test in parseKey, where the word "key" comes in front and makes it three words:
    // "code 5" would be read as a number, while "code" alone is plain text.
    return !(w.size() >= 2 && w[0] == "code");
}

ScriptLineKind parseScriptLine(std::string_view raw, int lineNumber, bool first, const ScriptRules& rules,
                               ScriptStep& step) {
    std::string_view line = trim(raw);
    // A '#' starts a comment only as the first character after the blanks; in "key #" it is typed.
    if (line.empty() || line[0] == '#') return ScriptLineKind::Nothing;
    // Callers pass the same step for line after line, and the key functions append to bytes, so
    // without this reset the codes of an earlier step would stay in front of the new ones.
    step = ScriptStep{StepOp::Keys, lineNumber, {}};
    Line p(lineNumber, first, rules, step);
    p.text = readPosition(p, line);
    if (p.text.empty()) p.fail("a step must follow");
    p.w = words(p.text);
    for (const Keyword& k : Keywords) {
        if (p.w[0] != k.word) continue;
        // Checked before the step's own form, so a prefix in the wrong place is reported first.
        if (k.ownPoint) p.notPositioned();
        const ScriptLineKind kind = k.parse(p);
        if (kind == ScriptLineKind::Step) checkStep(p);
        return kind;
    }
    p.fail("unknown step '" + std::string(p.w[0]) + "'");
}

std::string scriptLine(const ScriptStep& step) {
    // "+" wins if both are set; a parsed step has at most one of them.
    std::string out = step.together ? "+ " : step.poll > 0 ? "poll " + std::to_string(step.poll) + " " : "";
    switch (step.op) {
    case StepOp::Keys:
        return out + "key " + keysText(step.bytes);
    case StepOp::Move:
        return out + "move " + std::to_string(step.x) + " " + std::to_string(step.y);
    case StepOp::Click:
        out += "click " + std::to_string(step.x) + " " + std::to_string(step.y);
        // The left button is left out, as parseClick fills it in when none is named.
        return step.button == 1 ? out : out + " " + std::string(buttonName(step.button));
    case StepOp::Press:
        return out + "press " + std::string(buttonName(step.button));
    case StepOp::Release:
        return out + "release " + std::string(buttonName(step.button));
    case StepOp::Hold:
        return out + "hold " + std::to_string(step.ms);
    case StepOp::Idle:
        return out + "idle " + std::to_string(step.ms);
    case StepOp::Clock:
        return out + "clock " + std::to_string(step.ms);
    case StepOp::Snap:
        requireKept(step.bytes);
        return out + "snap " + step.bytes;
    case StepOp::Wheel:
        return out + "wheel " + std::to_string(step.notches);
    case StepOp::Title:
        requireKept(step.bytes);
        return out + "title " + step.bytes;
    case StepOp::Close:
        return out + "close";
    }
    throw std::invalid_argument("no such step");
}

std::string scriptCommentLine(std::string_view text) { return "# " + std::string(text); }

std::string_view scriptMouseAbsentLine() { return "mouse absent"; }

std::string scriptVersionLine() { return "version " + std::to_string(ScriptVersion); }

std::string readScriptFile(const std::string& path) {
    const auto failure = [](int code) { return ScriptError(0, std::strerror(code)); };
    // Opened without blocking, so that a FIFO is refused rather than waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failure(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved before close, which may change errno. When fstat fails, st is still all zeros, so
        // its mode of 0 leads past the two messages about the kind of file to the system's own
        // error.
        int e = errno;
        ::close(fd);
        if (S_ISDIR(st.st_mode)) throw ScriptError(0, "is a directory");
        if (st.st_mode != 0) throw ScriptError(0, "not a regular file");
        throw failure(e);
    }
    std::string text;
    // The size from fstat is only a first guess, and the loop below grows the buffer if more
    // comes. With the extra byte a file of 100 bytes gets 101, so the read that finds the end
    // needs no growth.
    text.resize(std::min<size_t>(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), MaxScriptBytes) + 1);
    size_t size = 0;
    while (true) {
        // One byte past the limit tells a file that is too large.
        if (size == text.size()) text.resize(std::min(text.size() * 2, MaxScriptBytes + 1));
        // There has to be room for at least one byte here: a read of zero bytes returns 0 and
        // would pass for the end of the file.
        ssize_t n = ::read(fd, text.data() + size, text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            throw ScriptError(0, std::string("cannot read: ") + std::strerror(e));
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
        if (size > MaxScriptBytes) {
            ::close(fd);
            throw ScriptError(0, "larger than " + std::to_string(MaxScriptBytes >> 20) + " MiB");
        }
    }
    ::close(fd);
    text.resize(size);
    return text;
}

ScriptReader::ScriptReader(std::string text, ScriptRules rules) : text_(std::move(text)), rules_(std::move(rules)) {}

bool ScriptReader::next(ScriptStep& step) {
    std::string text;
    while (line(text)) {
        // line has already moved lineNumber_ on to this line, so errors name the right one.
        switch (parseScriptLine(text, lineNumber_, stepsRead_ == 0, rules_, step)) {
        case ScriptLineKind::Nothing:
            break;
        case ScriptLineKind::MouseAbsent:
            mouseAbsent_ = true;
            break;
        case ScriptLineKind::Version:
            version_ = step.ms;
            break;
        case ScriptLineKind::Step:
            // "version" is refused after the first step, so version_ is settled by the time any
            // step gets here.
            checkEarlierRecording(step);
            ++stepsRead_;
            return true;
        }
    }
    return false;
}

// The next line without its line end; false at the end.
bool ScriptReader::line(std::string& out) {
    out.clear();
    // A pos_ equal to the size still gives a line: a text that ends in '\n' has one last empty
    // line, which parses to nothing. The following call finds pos_ one past the size and stops.
    if (pos_ > text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    ++lineNumber_;
    // Tested before the copy, but after the line was counted, so tooLong names this line.
    if (end - pos_ > MaxScriptLineBytes) tooLong();
    out.assign(text_, pos_, end - pos_);
    pos_ = end + 1;
    noteFirstLine(out);
    return true;
}

void ScriptReader::noteFirstLine(std::string_view text) {
    if (lineNumber_ == 1) recording_ = text.starts_with(scriptCommentLine(RecordingMark));
}

void ScriptReader::checkEarlierRecording(const ScriptStep& step) const {
    // Only a script whose first line carries the recording mark is held to this; without a version
    // line version_ is still 0. Its other steps, such as keys and moves, are let through.
    if (!recording_ || version_ != 0) return;
    if (step.op == StepOp::Press || step.op == StepOp::Click || step.poll > 0)
        throw ScriptError(step.line,
                          "recorded by an earlier Vexilo, which took mouse buttons otherwise: it would not replay "
                          "the same (record the session again)");
}

void ScriptReader::rewind() {
    lineNumber_ = 0;
    pos_ = 0;
    stepsRead_ = 0;
    version_ = 0;
}

void ScriptReader::tooLong() const {
    throw ScriptError(lineNumber_, "line longer than " + std::to_string(MaxScriptLineBytes) + " bytes");
}

// Reads to the end, so the first bad line throws before a step is used, and then rewinds so that
// the same reader can supply the run.
size_t checkScript(ScriptReader& reader) {
    size_t steps = 0;
    ScriptStep step;
    while (reader.next(step)) ++steps;
    reader.rewind();
    return steps;
}

}  // namespace vexilo
