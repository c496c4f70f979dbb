// The language of replay scripts, apart from any host: one step a line,
//   key TEXT | key NAME | key code N [M] | move X Y | press B | release B |
//   click X Y [B] | wheel N | hold MS | idle N | clock MS | snap FILE.png |
//   title TEXT | close
// (B is left, right or middle; '#' starts a comment line; a key text that
// begins with "code " is always the code form). "mouse absent", before any
// step, says the run has no pointer. "poll N STEP" is meant for the N-th
// busy poll after the last waiting point, "+ STEP" for the same point as
// the step before it: "press B" and "+ release B" are a click, as quick as
// a click can be. A "move" while a button is held goes along the straight
// line, as the pointer between two points a window sampled. A line holds at
// most MaxScriptLineBytes bytes.
//
// "version N", before any step, says which rules of input a recording was
// made by; a recording says so from version 2 on. One made before (its
// first line the recorder's mark, no version line) is refused when it
// holds a press, a click or a poll step: presses are taken otherwise now,
// and it would not replay the same.
//
// Reading a line gives a step or a ScriptError with the line's number;
// writing a step gives the line that reads back as it. The scripted host
// runs what is read, the session recorder writes what it saw: the grammar
// is here alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vexilo {

inline constexpr size_t MaxScriptLineBytes = 4096;

// The rules of input this program replays by, as "version N" names them.
inline constexpr uint64_t ScriptVersion = 2;
// The words a recording's first line (a comment) begins with.
inline constexpr std::string_view RecordingMark = "Vexilo session recording";

// A script that cannot run; line 0 means the file itself.
struct ScriptError : std::exception {
    ScriptError(int line, std::string message);
    const char* what() const noexcept override { return message.c_str(); }
    int line;
    std::string message;
};

// The most a step may wait: an hour of the clock for hold, ten million
// waiting points for idle; more is a script error, and a recording splits a
// longer wait into several steps.
inline constexpr uint64_t MaxHoldMs = 3600000;
inline constexpr uint64_t MaxIdleWaits = 10000000;

enum class StepOp : uint8_t { Keys, Move, Press, Release, Click, Hold, Idle, Clock, Snap, Close, Wheel, Title };

struct ScriptStep {
    StepOp op = StepOp::Keys;
    int line = 0;
    std::string bytes = {};  // Keys: the codes; Snap: the path; Title: the text
    uint16_t x = 0, y = 0;
    uint16_t button = 0;  // button bit
    uint64_t ms = 0;      // Hold, Clock: ms; Idle: waiting points
    uint32_t poll = 0;    // 0: at a waiting point; N: at the N-th busy poll after one
    bool together = false;  // "+": at the same point as the step before
    int32_t notches = 0;    // Wheel
    bool operator==(const ScriptStep&) const = default;
};

// What a script may hold beyond its grammar, checked on every step as it is
// read.
struct ScriptRules {
    // A file name no snapshot may have, whatever its letter case and
    // directory: the program's work file.
    std::string refusedSnapName;
};

// The name a script gives a key ("Enter", "F1"), or empty when it has none.
std::string_view scriptKeyName(bool extended, uint8_t code);
// Whether a key text would be read as a key's name instead.
bool isScriptKeyName(std::string_view text);
// Whether "key CODES" types exactly these printable codes as a text: not a
// key's name, not the code form, no blank that the line's end would lose.
bool keysReadAsText(std::string_view codes);

enum class ScriptLineKind : uint8_t {
    Nothing,      // blank or a comment
    MouseAbsent,  // "mouse absent"
    Version,      // "version N": N in the step's ms
    Step,
};

// One line of a script, numbered lineNumber; first: no step came before it.
// Throws ScriptError.
ScriptLineKind parseScriptLine(std::string_view line, int lineNumber, bool first, const ScriptRules& rules,
                               ScriptStep& step);

// The line that reads back as the step, without its line end; the step is
// one a line can hold (as every step read is). Throws std::invalid_argument
// for one that is not.
std::string scriptLine(const ScriptStep& step);
std::string scriptCommentLine(std::string_view text);
std::string_view scriptMouseAbsentLine();
// "version N" of this program's rules.
std::string scriptVersionLine();

// The most a script file may hold.
inline constexpr size_t MaxScriptBytes = size_t{64} << 20;

// The whole of a script file, read once, so that a run takes exactly the
// steps its check read, whatever happens to the file meanwhile: a regular
// file only (not a directory, a device or a FIFO), of at most MaxScriptBytes.
// Throws ScriptError (line 0).
std::string readScriptFile(const std::string& path);

// A script's steps, from its text, line by line: each line bounded.
class ScriptReader {
public:
    ScriptReader(std::string text, ScriptRules rules);
    ScriptReader(const ScriptReader&) = delete;
    ScriptReader& operator=(const ScriptReader&) = delete;

    // The next step; false at the end. Throws ScriptError.
    bool next(ScriptStep& step);
    // Whether a line read so far said "mouse absent".
    bool mouseAbsent() const { return mouseAbsent_; }
    // The version line's N; 0 when none was read.
    uint64_t version() const { return version_; }
    void rewind();

private:
    bool line(std::string& out);
    void noteFirstLine(std::string_view text);
    [[noreturn]] void tooLong() const;
    // A step of a recording made by earlier rules that would replay otherwise.
    void checkEarlierRecording(const ScriptStep& step) const;

    std::string text_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
    size_t stepsRead_ = 0;
    bool mouseAbsent_ = false;
    uint64_t version_ = 0;
    bool recording_ = false;  // its first line is the recorder's mark
    ScriptRules rules_;
};

// Every line of the script checked, as before a run, then rewound: the
// number of its steps. Throws ScriptError for the first bad line.
size_t checkScript(ScriptReader& reader);

}  // namespace vexilo
