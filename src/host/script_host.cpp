/*
 * Replays a text script as mouse, keyboard, clock and snapshot actions for a program that calls
 * the host. Construction parses each line once to count the steps and reject errors, then rewinds
 * the reader. After that, wait, pump and delay fetch steps through peek and take, and apply
 * changes the shared mouse, keys, inputSerial and clockMs_. Steps that span several waiting
 * points, such as a hold or a long text, leave their progress in members that wait works off
 * before it looks at the next step. Once closed_ is set, each later pump, wait or delay throws
 * HostClosed.
 */
#include "host/script_host.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/close_signals.h"
#include "host/cp437.h"
#include "host/dos_key_codes.h"
#include "host/png_snapshot.h"

namespace vexilo {
namespace {

// One spelling of a key. When extended is set, the step carries a zero byte before the code, which
// pushKeys recognises as a pair.
struct NamedKey {
    std::string_view name;
    bool extended;
    uint8_t code;
};

// Searched from the top by text and by code, so order matters where two entries share a code:
// "ctrl+y" stands before "ctrl+shift+z" and is therefore the name scriptKeyName gives for CtrlY.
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

// Includes the carriage return, so a script with CRLF line ends parses like one with plain
// newlines.
constexpr std::string_view Blanks = " \t\r\n\v\f";

// More notches in one step than any library has rows to turn through.
constexpr uint64_t MaxWheelNotches = 1000000;

// The result is a view into the argument and lives only as long as the text behind it; a text of
// blanks alone gives an empty view.
std::string_view trim(std::string_view s) {
    size_t start = s.find_first_not_of(Blanks);
    if (start == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(Blanks);
    return s.substr(start, end - start + 1);
}

// Runs of blanks count as one separator, so no word is ever empty. The words point into s, which
// must outlive them.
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

// Checks the arguments of one line; each failure becomes a ScriptError carrying that line's
// number.
class LineParser {
public:
    explicit LineParser(int line) : line_(line) {}

    [[noreturn]] void fail(const std::string& message) const { throw ScriptError(line_, message); }

    // Accepts decimal digits only, no sign or blank. The limit of 19 digits keeps the sum from
    // overflowing: the largest such value, 10^19 - 1, is below 2^64, so the comparison with max
    // sees the true number.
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

    // Returns the bit used in mouse.buttons. No return is needed after the last test, because fail
    // never returns.
    uint16_t button(std::string_view word) const {
        if (word == "left") return 1;
        if (word == "right") return 2;
        if (word == "middle") return 4;
        fail("unknown button '" + std::string(word) + "' (left, right or middle)");
    }

    // w includes the verb, so the argument count is w.size() - 1; w must not be empty, or that
    // subtraction would wrap.
    void arity(const std::vector<std::string_view>& w, size_t min, size_t max, const char* usage) const {
        if (w.size() - 1 < min || w.size() - 1 > max) fail(std::string("usage: ") + usage);
    }

private:
    int line_;
};


std::string_view baseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The sizes are compared first because strncasecmp looks at no more than a.size() bytes and would
// otherwise accept a mere prefix.
bool sameNameAnyCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One line of the script into a step; false for a line that is no step
// (blank, a comment, "mouse absent", which sets the flag).
bool parseLine(std::string_view raw, int lineNumber, bool first, ScriptHost::Step& step, bool& mouseAbsent,
               const ScriptHost::Options& options) {
    using Op = ScriptHost::Op;
    std::string_view line = trim(raw);
    if (line.empty() || line[0] == '#') return false;
    LineParser p(lineNumber);
    // Callers reuse one Step for many lines, so it is reset whole here; otherwise a poll count or
    // a '+' from an earlier line would carry over.
    step = ScriptHost::Step{Op::Keys, lineNumber, {}};

    // The point a step is applied at, when not the next waiting point.
    bool positioned = false;
    // The sign counts as a prefix only when it stands alone or a blank follows. The two prefixes
    // exclude each other: "+ poll 3 key a" leaves "poll" as the verb and fails as an unknown step.
    if (line[0] == '+' && (line.size() == 1 || Blanks.find(line[1]) != std::string_view::npos)) {
        if (first) p.fail("'+' needs a step before it");
        step.together = true;
        positioned = true;
        line = trim(line.substr(1));
    } else if (line.starts_with("poll") && line.size() > 4 && Blanks.find(line[4]) != std::string_view::npos) {
        std::string_view rest = trim(line.substr(4));
        size_t end = rest.find_first_of(Blanks);
        if (end == std::string_view::npos) p.fail("usage: poll N STEP");
        // For "poll 3 key a", rest is "3 key a": the count becomes 3 and "key a" is left to be
        // parsed as the step.
        step.poll = static_cast<uint32_t>(p.number(rest.substr(0, end), 0xFFFFFFFFu, "poll count"));
        if (step.poll == 0) p.fail("poll count 0: the first busy poll is 1");
        positioned = true;
        line = trim(rest.substr(end));
    }
    if (line.empty()) p.fail("a step must follow");

    std::vector<std::string_view> w = words(line);
    std::string_view verb = w[0];
    // Used by steps that cannot share a point or come at a busy poll: hold and idle span waiting
    // points, a click needs a later one for its release, and pump has no frame for a snapshot.
    auto notPositioned = [&] {
        if (positioned) p.fail("'" + std::string(verb) + "' comes at a waiting point of its own");
    };

    if (verb == "mouse") {
        if (w.size() != 2 || w[1] != "absent") p.fail("usage: mouse absent");
        notPositioned();
        if (!first) p.fail("'mouse absent' must come before any other step");
        mouseAbsent = true;
        // Not counted as a step, so the line after it is still parsed with first set.
        return false;
    }
    if (verb == "key") {
        // The text starts right after one space, and further spaces belong to it: "key  a" types a
        // space and an a. Trailing blanks are already trimmed, so a lone space has to be written
        // as "key code 32".
        if (line.size() < 5 || line[3] != ' ') p.fail("usage: key TEXT | key NAME | key code N [M]");
        std::string_view text = line.substr(4);
        // With fewer than three words this is ordinary text: "key code" types the word itself.
        // "key code 0 59" gives the bytes 0 and 59, which pushKeys treats as an extended pair.
        if (w.size() >= 3 && w[1] == "code") {
            p.arity(w, 2, 3, "key code N [M]");
            for (size_t k = 2; k < w.size(); ++k)
                step.bytes.push_back(static_cast<char>(p.number(w[k], 255, "key code")));
        } else {
            bool named = false;
            for (const NamedKey& k : NamedKeys) {
                if (text != k.name) continue;
                if (k.extended) step.bytes.push_back('\0');
                step.bytes.push_back(static_cast<char>(k.code));
                named = true;
                break;
            }
            if (!named) {
                step.bytes = utf8ToCp437(text);
                // Every character must reach the program, or the run would
                // differ silently from what the script says.
                size_t characters = 0;
                // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9,
                // of which only C3 counts, so one code is expected for it.
                for (char c : text)
                    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++characters;
                if (step.bytes.size() != characters) p.fail("key text has a character without a code page 437 code");
            }
        }
    } else if (verb == "move" || verb == "click") {
        bool click = verb == "click";
        if (click) notPositioned();
        p.arity(w, 2, click ? 3 : 2, click ? "click X Y [left|right|middle]" : "move X Y");
        step.op = click ? Op::Click : Op::Move;
        step.x = static_cast<uint16_t>(p.number(w[1], ScreenWidth - 1, "x"));
        step.y = static_cast<uint16_t>(p.number(w[2], ScreenHeight - 1, "y"));
        // Four words means the button was named; without it a click uses bit 1, the left button. A
        // move carries no button.
        step.button = click ? (w.size() == 4 ? p.button(w[3]) : 1) : 0;
    } else if (verb == "press" || verb == "release") {
        p.arity(w, 1, 1, verb == "press" ? "press left|right|middle" : "release left|right|middle");
        step.op = verb == "press" ? Op::Press : Op::Release;
        step.button = p.button(w[1]);
    } else if (verb == "hold" || verb == "idle") {
        notPositioned();
        bool hold = verb == "hold";
        p.arity(w, 1, 1, hold ? "hold MS" : "idle N");
        step.op = hold ? Op::Hold : Op::Idle;
        step.ms = p.number(w[1], 0xFFFFFFFFu, hold ? "hold time" : "idle count");
        // A zero count must not get through: wait would find nothing left to idle, meet the same
        // step again and recurse without end.
        if (!hold && step.ms == 0) p.fail("idle count 0");
    } else if (verb == "clock") {
        p.arity(w, 1, 1, "clock MS");
        step.op = Op::Clock;
        step.ms = p.number(w[1], 0xFFFFFFFFFFFFull, "clock");
    } else if (verb == "snap") {
        notPositioned();
        if (line.size() < 6 || line[4] != ' ') p.fail("usage: snap FILE.png");
        step.op = Op::Snap;
        // Taken from the line and not from the words, so a path may contain blanks.
        step.bytes = std::string(trim(line.substr(5)));
        // Compares the last path component only, so the name is refused in any directory before
        // the run begins. A link under another name is caught later, in snap.
        if (!options.refusedSnapName.empty() && sameNameAnyCase(baseName(step.bytes), options.refusedSnapName))
            p.fail("a snapshot may not be called " + options.refusedSnapName + ", the program's work file");
    } else if (verb == "wheel") {
        p.arity(w, 1, 1, "wheel N");
        step.op = Op::Wheel;
        const bool away = w[1].starts_with("-");
        // The minus is cut off first because number accepts digits only; the limit of
        // MaxWheelNotches keeps the value within int32_t. "wheel -3" gives 3 here and -3 in the
        // step.
        const auto notches = static_cast<int32_t>(p.number(away ? w[1].substr(1) : w[1], MaxWheelNotches, "notches"));
        step.notches = away ? -notches : notches;
    } else if (verb == "title") {
        notPositioned();
        if (line.size() < 7 || line[5] != ' ') p.fail("usage: title TEXT");
        step.op = Op::Title;
        step.bytes = std::string(trim(line.substr(6)));
    } else if (verb == "close") {
        p.arity(w, 0, 0, "close");
        step.op = Op::Close;
    } else {
        p.fail("unknown step '" + std::string(verb) + "'");
    }
    return true;
}

}  // namespace

// The script's lines, from a file or a text, read again from the start on
// rewind(); each line bounded, the whole not.
class ScriptHost::Reader {
public:
    explicit Reader(std::string text) : text_(std::move(text)) {}
    explicit Reader(std::FILE* file) : file_(file) {}
    ~Reader() {
        if (file_) std::fclose(file_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next line without its line end; false at the end.
    bool line(std::string& out) {
        out.clear();
        if (!file_) {
            // The test is > and not >=, so a text that ends in a newline yields one more, empty
            // line: for "a\n" pos_ is 2 after the first line, equal to the size. parseLine skips
            // that line.
            if (pos_ > text_.size()) return false;
            size_t end = text_.find('\n', pos_);
            if (end == std::string::npos) end = text_.size();
            // Counted before the length check, so that tooLong names the line being read.
            ++lineNumber_;
            if (end - pos_ > MaxLineBytes) tooLong();
            out.assign(text_, pos_, end - pos_);
            pos_ = end + 1;
            return true;
        }
        int c = std::getc(file_);
        if (c == EOF) {
            // getc returns EOF for a read error as well as at the end; without this check a failed
            // read would pass for a shorter script.
            if (std::ferror(file_)) throw ScriptError(0, std::string("cannot read: ") + std::strerror(errno));
            return false;
        }
        ++lineNumber_;
        while (c != EOF && c != '\n') {
            // Checked before each byte is stored, so a file without newlines cannot fill memory. A
            // line of exactly MaxLineBytes still passes.
            if (out.size() == MaxLineBytes) tooLong();
            out.push_back(static_cast<char>(c));
            c = std::getc(file_);
        }
        if (c == EOF && std::ferror(file_)) throw ScriptError(0, std::string("cannot read: ") + std::strerror(errno));
        return true;
    }
    int lineNumber() const { return lineNumber_; }

    // Line numbers restart too, so steps read during the run report the same lines as the first
    // check did.
    void rewind() {
        lineNumber_ = 0;
        pos_ = 0;
        if (file_ && std::fseek(file_, 0, SEEK_SET) != 0)
            throw ScriptError(0, std::string("cannot read: ") + std::strerror(errno));
    }

private:
    [[noreturn]] void tooLong() const {
        throw ScriptError(lineNumber_, "line longer than " + std::to_string(MaxLineBytes) + " bytes");
    }

    std::FILE* file_ = nullptr;
    std::string text_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
};

std::string_view scriptKeyName(bool extended, uint8_t code) {
    for (const NamedKey& k : NamedKeys)
        if (k.extended == extended && k.code == code) return k.name;
    return {};
}

// The match is exact, including letter case: "Enter" is a key name, while "enter" is text to be
// typed.
bool isScriptKeyName(std::string_view text) {
    for (const NamedKey& k : NamedKeys)
        if (k.name == text) return true;
    return false;
}

ScriptError::ScriptError(int l, std::string m) : line(l), message(std::move(m)) {}

ScriptHost::ScriptHost(const std::string& path, Options options) : options_(std::move(options)) {
    // Opened without blocking, so that a FIFO is refused rather than waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ScriptError(0, std::strerror(errno));
    struct stat st {};
    // Examines the open descriptor, not the path, so the answer holds for the very file that will
    // be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved before close, which may overwrite errno.
        int e = errno;
        ::close(fd);
        // st starts out zeroed, so a mode of 0 means that fstat itself failed and e holds the
        // reason.
        throw ScriptError(0, S_ISDIR(st.st_mode) ? "is a directory" : st.st_mode ? "not a regular file" : std::strerror(e));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    // Only a successful fdopen takes over the descriptor; on failure it must still be closed here.
    // Afterwards the Reader owns the file and closes it, even when start throws.
    if (!file) {
        int e = errno;
        ::close(fd);
        throw ScriptError(0, std::strerror(e));
    }
    reader_ = std::make_unique<Reader>(file);
    start();
}

// The text is copied into the Reader, so the caller's view need not outlive this call. Both
// members are set before start, which reads options_.
ScriptHost::ScriptHost(Text text, Options options)
    : reader_(std::make_unique<Reader>(std::string(text.script))), options_(std::move(options)) {
    start();
}

// Defined here because Reader is only declared in the header, and unique_ptr needs the complete
// type to delete it.
ScriptHost::~ScriptHost() = default;

// Every line is checked before the program takes the first step.
void ScriptHost::start() {
    std::string line;
    Step step;
    while (reader_->line(line)) {
        bool absent = false;
        // A stepCount_ of 0 means no step has been seen yet, which is what '+' and "mouse absent"
        // are checked against.
        if (parseLine(line, reader_->lineNumber(), stepCount_ == 0, step, absent, options_)) ++stepCount_;
        if (absent) mouseAbsent_ = true;
    }
    reader_->rewind();
}

// Returns the next step without consuming it, parsing lines until one holds a step. The pointer
// refers to peeked_ and is valid until take; null means the script has ended. The absent flag is
// dropped because start has already recorded it.
const ScriptHost::Step* ScriptHost::peek() {
    if (peeked_) return &*peeked_;
    std::string line;
    Step step;
    bool absent = false;
    while (reader_->line(line)) {
        if (parseLine(line, reader_->lineNumber(), stepsTaken_ == 0, step, absent, options_)) {
            peeked_ = std::move(step);
            return &*peeked_;
        }
    }
    return nullptr;
}

void ScriptHost::take() {
    peeked_.reset();
    ++stepsTaken_;
}

void ScriptHost::checkClosed() {
    if (closeRequested()) closed_ = true;
    if (closed_) throw HostClosed{};
}

// A busy poll or the end of a Delay: steps meant for this one come now.
void ScriptHost::atBusyPoll(const Frame* frame) {
    ++busyPolls_;
    const Step* step = peek();
    if (step && step->poll == busyPolls_) applyGroup(frame);
}

void ScriptHost::pump() {
    checkClosed();
    atBusyPoll(nullptr);
}

// Works through a fixed order: button release, leftover keys, a running hold or idle, then the
// next step. Each of the first four normally uses up the whole call, which gives the program a
// chance to see every state. maxMs is ignored, since no real time passes.
void ScriptHost::wait(const Frame& frame, int) {
    checkClosed();
    busyPolls_ = 0;
    if (pendingRelease_ != 0) {
        mouse.buttons = static_cast<uint16_t>(mouse.buttons & ~pendingRelease_);
        pendingRelease_ = 0;
        ++inputSerial;
        return;
    }
    if (!pendingKeys_.empty()) {
        // A program that read nothing since would lose them on a real
        // keyboard too: then the rest is dropped and the script goes on.
        size_t pushed = pushKeys(pendingKeys_);
        // Say 20 codes were typed and the buffer took 15: the other 5 are offered here. If some
        // fit, this waiting point is spent on them; if none do, they are discarded and the call
        // moves on to the script.
        std::string rest = pushed == 0 ? std::string() : pendingKeys_.substr(pushed);
        pendingKeys_ = std::move(rest);
        if (pushed > 0) {
            ++inputSerial;
            return;
        }
    }
    if (holding_) {
        // The clock moves 1 ms per waiting point: "hold 3" begun at 100 sees 101, 102 and 103, and
        // is taken at the third. If a delay has already carried the clock past the end, the hold
        // finishes without a further tick.
        if (clockMs_ < holdEndMs_) ++clockMs_;
        if (clockMs_ >= holdEndMs_) {
            holding_ = false;
            take();
        }
        return;
    }
    if (idleLeft_ > 0) {
        // "idle 3" covers three waiting points and is taken at the last, with the clock unmoved.
        if (--idleLeft_ == 0) take();
        return;
    }
    const Step* step = peek();
    if (!step) {
        closed_ = true;
        throw HostClosed{};
    }
    if (step->poll > 0) {
        // The run this script was made from looked again before it waited;
        // this one did not, so from here on it would be another run.
        strayLine_ = step->line;
        closed_ = true;
        throw HostClosed{};
    }
    if (step->op == Op::Hold) {
        // The step stays untaken until the hold is over, so stepsLeft still counts it and no later
        // step can match a busy poll meanwhile. The nested wait makes this call the first waiting
        // point of the hold.
        holding_ = true;
        holdEndMs_ = clockMs_ + step->ms;
        wait(frame, 0);
        return;
    }
    if (step->op == Op::Idle) {
        idleLeft_ = step->ms;
        wait(frame, 0);
        return;
    }
    applyGroup(&frame);
}

void ScriptHost::applyGroup(const Frame* frame) {
    // Copied because take destroys the step that peek points to. Taking comes before applying, so
    // a close step, which throws from apply, is no longer counted as left.
    Step step = *peek();
    take();
    apply(step, frame);
    // Stops at the first step without '+', which stays in peeked_ for a later point.
    for (const Step* next = peek(); next && next->together; next = peek()) {
        step = *next;
        take();
        apply(step, frame);
    }
}

void ScriptHost::apply(const Step& step, const Frame* frame) {
    switch (step.op) {
    case Op::Keys: {
        size_t pushed = pushKeys(step.bytes);
        // Whatever did not fit is kept for the following waiting points.
        pendingKeys_ = step.bytes.substr(pushed);
        ++inputSerial;
        break;
    }
    case Op::Move:
        mouse.x = step.x;
        mouse.y = step.y;
        ++inputSerial;
        break;
    case Op::Click:
        mouse.x = step.x;
        mouse.y = step.y;
        mouse.buttons |= step.button;
        // The button stays down until the next wait clears it, so the program can see it pressed
        // in between.
        pendingRelease_ = step.button;
        // Advances by two, as a move step and a press step would together.
        inputSerial += 2;
        break;
    case Op::Press:
        mouse.buttons |= step.button;
        ++inputSerial;
        break;
    case Op::Release:
        mouse.buttons = static_cast<uint16_t>(mouse.buttons & ~step.button);
        ++inputSerial;
        break;
    case Op::Clock:
        // Never back: the tone log's durations count on it.
        if (step.ms > clockMs_) clockMs_ = step.ms;
        break;
    case Op::Snap:
        if (frame) snap(step.bytes, *frame);
        break;
    case Op::Wheel:
        // Added in 64 bits and clamped, since a signed 32-bit sum could overflow after many wheel
        // steps.
        mouse.wheel = static_cast<int32_t>(std::clamp<int64_t>(int64_t{mouse.wheel} + step.notches, INT32_MIN, INT32_MAX));
        ++inputSerial;
        break;
    case Op::Title:
        // A differing title is only recorded; the run goes on.
        if (title_ != step.bytes) titleMismatches_.push_back({step.line, step.bytes, title_});
        break;
    case Op::Close:
        closed_ = true;
        throw HostClosed{};
    // Handled in wait. The parser refuses a prefix on these two, so they cannot arrive here as
    // part of a group or at a busy poll.
    case Op::Hold:
    case Op::Idle:
        break;
    }
}

// Never over the work file, not even through a link to it.
void ScriptHost::snap(const std::string& path, const Frame& frame) {
    struct stat target {}, refused {};
    // stat follows links, and an equal device and inode mean the same file under whatever name. A
    // path that does not exist yet cannot be the work file, so it is allowed.
    bool isRefused = !options_.refusedSnapName.empty() && ::stat(path.c_str(), &target) == 0 &&
                     ::stat(options_.refusedSnapName.c_str(), &refused) == 0 && target.st_dev == refused.st_dev &&
                     target.st_ino == refused.st_ino;
    // A refused path and a failed write are recorded alike, and neither stops the run.
    if (isRefused || !writePngSnapshot(path, frame)) failedSnapshots_.push_back(path);
}

// As many codes as the keyboard buffer takes; an extended pair (a step of
// its own) goes in whole or not at all.
size_t ScriptHost::pushKeys(std::string_view codes) {
    // Sending the pair as two plain codes could leave half of it in a full buffer; returning 0
    // keeps both bytes for another try.
    if (codes.size() == 2 && codes[0] == '\0') return keys.pushExtended(static_cast<uint8_t>(codes[1])) ? 2 : 0;
    size_t pushed = 0;
    while (pushed < codes.size() && keys.push(static_cast<uint8_t>(codes[pushed]))) ++pushed;
    return pushed;
}

void ScriptHost::delay(const Frame& frame, int ms) {
    checkClosed();
    // The clock moves before the poll is counted, so steps applied at this delay see the time at
    // its end. A delay of 0 or less leaves the clock alone but still counts as a busy poll.
    if (ms > 0) clockMs_ += static_cast<uint64_t>(ms);
    atBusyPoll(&frame);
}

// Positions beyond the screen are clamped to its last column or row. inputSerial stays as it is.
void ScriptHost::warpPointer(uint16_t x, uint16_t y) {
    mouse.x = x < ScreenWidth ? x : ScreenWidth - 1;
    mouse.y = y < ScreenHeight ? y : ScreenHeight - 1;
}

void ScriptHost::tone(unsigned hz) {
    // Ends the tone before it, so entries never overlap: 440 Hz at 100 ms followed by 880 Hz at
    // 150 ms logs the first with a duration of 50. A frequency of 0 only silences.
    silence();
    if (hz == 0) return;
    tones_.push_back({clockMs_, hz, 0});
    sounding_ = true;
}

void ScriptHost::silence() {
    if (!sounding_) return;
    // sounding_ is set only after an entry is pushed, so back() is valid here and is the tone
    // still open.
    tones_.back().durationMs = clockMs_ - tones_.back().startMs;
    sounding_ = false;
}

std::vector<ToneEntry> ScriptHost::tones() const {
    std::vector<ToneEntry> out = tones_;
    // Only the copy gets a duration; the tone itself goes on sounding.
    if (sounding_) out.back().durationMs = clockMs_ - out.back().startMs;
    return out;
}

bool ScriptHost::writeToneLog(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    bool ok = true;
    for (const ToneEntry& t : tones())
        if (std::fprintf(file, "%llu %u %llu\n", static_cast<unsigned long long>(t.startMs), t.hz,
                         static_cast<unsigned long long>(t.durationMs)) < 0)
            ok = false;
    // Output is buffered, so a full disk may show only at the flush or the close; both are
    // checked, and the file is closed even after an earlier failure.
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace vexilo
