/*
 * Checks the replay script language from both ends: text is parsed into steps by parseScriptLine
 * or a ScriptReader, and steps are turned back into text by scriptLine. Refusals are tested by
 * running a whole script through checkScript and comparing the line number and message of the
 * ScriptError it throws. The round trip tests go through the helper parsed, which reads one line
 * by itself, so writer and reader are held to the same forms. The last tests cover script files:
 * readScriptFile gives the whole text at once, a reader is built on it, and checkScript comes
 * first, leaving the reader at the start for the calls of next.
 */
#include "host/script_language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

namespace vexilo {
namespace {

// Goes into the ScriptRules as the one name a snapshot may not have. The table of malformed lines
// expects it refused beneath a directory and in lower case too, as in dir/tempsprt.a#$, while the
// message keeps the spelling given here.
constexpr const char* WorkFile = "TempSprt.A#$";

// The error a whole script gives, as a run checks it first.
ScriptError errorOf(const std::string& script) {
    ScriptReader reader(script, ScriptRules{WorkFile});
    try {
        checkScript(reader);
    } catch (const ScriptError& e) {
        return e;
    }
    // No real error has line -1: an accepted script therefore fails the comparison in the table of
    // malformed lines, and the test of recordings looks for just this value.
    return ScriptError(-1, "accepted");
}

// Parses one line that must be a step. The false tells the parser that it is not at the start of a
// script, so a line beginning with '+' finds a step before it; the tests of 'mouse absent' pass
// true instead. If the line is no step, the expectation records a failure and the test goes on
// with whatever step then holds.
ScriptStep parsed(const std::string& line, int number = 7) {
    ScriptStep step;
    EXPECT_EQ(parseScriptLine(line, number, false, ScriptRules{WorkFile}, step), ScriptLineKind::Step) << line;
    return step;
}

TEST(ScriptLanguageTest, MalformedLinesGiveTheirLineAndTheirText) {
    struct Case {
        // A std::string and not a C string, since one case carries a NUL byte within a snapshot's
        // name and must reach the parser at its full length.
        std::string script;
        int line;
        const char* message;
    };
    // Numbers are read wide and then checked against their range. 4294967296 is 2 to the 32nd: cut
    // to 32 bits it would become 0, which hold would accept, so the message must show it in full.
    // Nineteen digits still give a range error, but 99999999999999999999 does not fit 64 bits and
    // counts as a bad number. For wheel one minus sign is taken off first, so '--1' complains of
    // '-1' and -1000001 of 1000001. The last case is 4 + 4093 = 4097 bytes, one above the limit.
    const Case cases[] = {
        {"jump 1 2", 1, "unknown step 'jump'"},
        {"# comment\n\nkey a\nfrobnicate", 4, "unknown step 'frobnicate'"},
        {"Key a", 1, "unknown step 'Key'"},
        {"key a\nWheel 1", 2, "unknown step 'Wheel'"},
        {"key", 1, "usage: key TEXT | key NAME | key code N [M]"},
        {"key\ta", 1, "usage: key TEXT | key NAME | key code N [M]"},
        {"key code\nbogus", 2, "unknown step 'bogus'"},  // "key code" alone types the text "code"
        {"key code 256", 1, "key code 256 out of range 0..255"},
        {"hold 3600001", 1, "hold time 3600001 out of range 0..3600000"},
        {"hold 1000000000", 1, "hold time 1000000000 out of range 0..3600000"},
        {"idle 10000001", 1, "idle count 10000001 out of range 0..10000000"},
        {"idle 4000000000", 1, "idle count 4000000000 out of range 0..10000000"},
        {"key code 12 x", 1, "bad key code 'x'"},
        {"key code 1 2 3", 1, "usage: key code N [M]"},
        {"key code -1", 1, "bad key code '-1'"},
        {"key \xE2\x82\xAC", 1, "key text has a character without a code page 437 code"},
        {"key a\xE2\x82\xAC", 1, "key text has a character without a code page 437 code"},
        {"move 640 0", 1, "x 640 out of range 0..639"},
        {"move 0 480", 1, "y 480 out of range 0..479"},
        {"move 10", 1, "usage: move X Y"},
        {"move 1 2 3", 1, "usage: move X Y"},
        {"move 1x 2", 1, "bad x '1x'"},
        {"move +1 2", 1, "bad x '+1'"},
        {"move 99999999999999999999 2", 1, "bad x '99999999999999999999'"},
        {"move 1234567890123456789 2", 1, "x 1234567890123456789 out of range 0..639"},
        {"press", 1, "usage: press left|right|middle"},
        {"press up", 1, "unknown button 'up' (left, right or middle)"},
        {"release left right", 1, "usage: release left|right|middle"},
        {"click 1 2 sideways", 1, "unknown button 'sideways' (left, right or middle)"},
        {"click 700 2", 1, "x 700 out of range 0..639"},
        {"click 1 2 left x", 1, "usage: click X Y [left|right|middle]"},
        {"hold", 1, "usage: hold MS"},
        {"hold 1.5", 1, "bad hold time '1.5'"},
        {"hold 1:", 1, "bad hold time '1:'"},  // the character after '9'
        {"hold 4294967296", 1, "hold time 4294967296 out of range 0..3600000"},
        {"idle 0", 1, "idle count 0"},
        {"idle", 1, "usage: idle N"},
        {"idle 4294967296", 1, "idle count 4294967296 out of range 0..10000000"},
        {"clock soon", 1, "bad clock 'soon'"},
        {"clock 281474976710656", 1, "clock 281474976710656 out of range 0..281474976710655"},
        {"snap", 1, "usage: snap FILE.png"},
        {"snap\tx.png", 1, "usage: snap FILE.png"},
        {"snap TempSprt.A#$", 1, "a snapshot may not be called TempSprt.A#$, the program's work file"},
        {"key a\nsnap dir/tempsprt.a#$", 2, "a snapshot may not be called TempSprt.A#$, the program's work file"},
        // A snapshot stays beneath the directory the replay runs in, as a PNG.
        {"key a\nsnap /abs.png", 2,
         "snapshot /abs.png: an absolute name; a snapshot stays in the directory the replay runs in"},
        {"snap //x.png", 1, "snapshot //x.png: an absolute name; a snapshot stays in the directory the replay runs in"},
        {"snap ../x.png", 1, "snapshot ../x.png: '..' would leave the directory the replay runs in"},
        {"snap sub/../../x.png", 1, "snapshot sub/../../x.png: '..' would leave the directory the replay runs in"},
        {"snap sub/..", 1, "snapshot sub/..: '..' would leave the directory the replay runs in"},
        {"snap a/b/../c.png", 1, "snapshot a/b/../c.png: '..' would leave the directory the replay runs in"},
        {"snap x.txt", 1, "snapshot x.txt: a snapshot is a .png file"},
        {"snap x.png.txt", 1, "snapshot x.png.txt: a snapshot is a .png file"},
        {"snap shots/", 1, "snapshot shots/: a snapshot is a .png file"},
        {"snap png", 1, "snapshot png: a snapshot is a .png file"},
        {"key a\n\nsnap a" + std::string(1, '\0') + "/../../b.png", 3, "a snapshot's name holds a NUL byte"},
        {"close now", 1, "usage: close"},
        {"mouse present", 1, "usage: mouse absent"},
        {"key a\nmouse absent", 2, "'mouse absent' must come before any other step"},
        {"key a\nwheel", 2, "usage: wheel N"},
        {"key a\nwheel 1 2", 2, "usage: wheel N"},
        {"key a\nwheel x", 2, "bad notches 'x'"},
        {"key a\nwheel +1", 2, "bad notches '+1'"},
        {"key a\nwheel --1", 2, "bad notches '-1'"},
        {"key a\nwheel 1000001", 2, "notches 1000001 out of range 0..1000000"},
        {"key a\nwheel -1000001", 2, "notches 1000001 out of range 0..1000000"},
        {"key a\ntitle", 2, "usage: title TEXT"},
        {"key a\ntitle   ", 2, "usage: title TEXT"},
        {"poll 0 key a", 1, "poll count 0: the first busy poll is 1"},
        {"poll key a", 1, "bad poll count 'key'"},
        {"poll 2", 1, "usage: poll N STEP"},
        {"poll 4294967296 key a", 1, "poll count 4294967296 out of range 0..4294967295"},
        {"poll 1 poll 2 key a", 1, "unknown step 'poll'"},
        {"poll 1 + key a", 1, "unknown step '+'"},
        {"+ key a", 1, "'+' needs a step before it"},
        {"key a\n+", 2, "a step must follow"},
        {"key a\n+ hold 3", 2, "'hold' comes at a waiting point of its own"},
        {"key a\n+ idle 2", 2, "'idle' comes at a waiting point of its own"},
        {"key a\npoll 1 click 1 2", 2, "'click' comes at a waiting point of its own"},
        // The point is checked before the step's own form.
        {"key a\n+ click 1 2 3 4", 2, "'click' comes at a waiting point of its own"},
        {"key a\n+ snap x.png", 2, "'snap' comes at a waiting point of its own"},
        {"key a\n+ title x", 2, "'title' comes at a waiting point of its own"},
        {"key a\n+ mouse absent", 2, "'mouse' comes at a waiting point of its own"},
        {"key a\n+ mouse", 2, "usage: mouse absent"},  // mouse's form comes first
        {"key a\r\nmove 1 2\r\nfrob\r\n", 3, "unknown step 'frob'"},
        {"version", 1, "usage: version N"},
        {"version two", 1, "bad version 'two'"},
        {"version 3", 1, "made by a later Vexilo (version 3); this one replays version 2"},
        {"version 1", 1, "version 1 out of range 2..2"},
        {"key a\nversion 2", 2, "'version' must come before any step"},
        {"key a\n+ version 2", 2, "'version' comes at a waiting point of its own"},
        {"key a\n" + std::string("key ") + std::string(4093, 'x'), 2, "line longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptError e = errorOf(c.script);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.message, c.message);
    }
}

// Each kind of step, as the writer writes it, and read back.
TEST(ScriptLanguageTest, EveryStepWrittenReadsBackAsItself) {
    struct Case {
        ScriptStep step;
        const char* line;
    };
    // Key codes are bytes of code page 437. A key without a character is a 0 followed by a second
    // code, so the cases that hold one give the string's length; without it the string would end
    // at the 0.
    const auto keys = [](std::string codes) { return ScriptStep{.op = StepOp::Keys, .bytes = std::move(codes)}; };
    // A keys step has three written forms: text, a key's name, or 'key code' with one or two
    // numbers. Text is out where reading would change it: 'a ' would lose its blank at the line's
    // end and becomes 'key code 97 32', while ' x' keeps its leading blank because only the one
    // after 'key' separates. Byte 0x82 is written as UTF-8 within a longer text, but alone as 130.
    // For a click, button 1 is left out, being what a click without a button means.
    const Case cases[] = {
        {keys("a b  c"), "key a b  c"},
        {keys(" x"), "key  x"},
        {keys("code"), "key code"},
        {keys("h\x82llo"), "key h\xC3\xA9llo"},  // a text with the upper half: as UTF-8
        {keys("\r"), "key Enter"},
        {keys(std::string("\0;", 2)), "key F1"},
        {keys(std::string("\0S", 2)), "key Del"},
        {keys("\x19"), "key ctrl+y"},
        {keys("\x07"), "key code 7"},
        {keys(" "), "key code 32"},
        {keys("a "), "key code 97 32"},
        {keys("\x82"), "key code 130"},  // one upper-half code: its number
        {keys(std::string("\0", 1)), "key code 0"},
        {keys(std::string("\0\x99", 2)), "key code 0 153"},
        {{.op = StepOp::Move, .x = 639, .y = 479}, "move 639 479"},
        {{.op = StepOp::Click, .x = 10, .y = 20, .button = 1}, "click 10 20"},
        {{.op = StepOp::Click, .x = 10, .y = 20, .button = 2}, "click 10 20 right"},
        {{.op = StepOp::Click, .x = 0, .y = 0, .button = 4}, "click 0 0 middle"},
        {{.op = StepOp::Press, .button = 4}, "press middle"},
        {{.op = StepOp::Release, .button = 2}, "release right"},
        {{.op = StepOp::Hold, .ms = 0}, "hold 0"},
        {{.op = StepOp::Idle, .ms = 10000000u}, "idle 10000000"},
        {{.op = StepOp::Clock, .ms = 281474976710655ull}, "clock 281474976710655"},
        {{.op = StepOp::Wheel, .notches = -5}, "wheel -5"},
        {{.op = StepOp::Wheel, .notches = 1000000}, "wheel 1000000"},
        {{.op = StepOp::Snap, .bytes = "out dir/shot.png"}, "snap out dir/shot.png"},
        {{.op = StepOp::Title, .bytes = "Vexilo - icons 1-273 of 300"}, "title Vexilo - icons 1-273 of 300"},
        {{.op = StepOp::Close}, "close"},
        {{.op = StepOp::Move, .x = 1, .y = 1, .poll = 4}, "poll 4 move 1 1"},
        {{.op = StepOp::Keys, .bytes = std::string("\0;", 2), .together = true}, "+ key F1"},
        {{.op = StepOp::Press, .button = 2, .together = true}, "+ press right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(scriptLine(c.step), c.line);
        ScriptStep expected = c.step;
        // parsed passes 7 as the line number unless told otherwise, and the steps in the table
        // have none, so the expected step takes it before the two are compared.
        expected.line = 7;
        EXPECT_TRUE(parsed(c.line) == expected);
    }
}

// Lines in a form the writer does not choose read back as the same step
// once written.
TEST(ScriptLanguageTest, AnyStepReadIsWrittenAsALineThatReadsTheSame) {
    // Here the steps are compared and not the texts, since the writer may choose another form:
    // 'click 1 2 left' comes back as 'click 1 2', and 'poll 1 key code 0 59' names F1 by its
    // codes. What must hold is that reading, writing and reading again ends at the same step.
    for (const char* line : {"click 1 2 left", "key code 0 72", "key code 65 66", "key code 32 97", "\tpress left  ",
                             "key \xC3\xA9", "key \xC3\xA9t\xC3\xA9", "key a\xC2\xA0", "key code 0 0",
                             "key   spaced out", "poll 1 key code 0 59", "wheel -0", "key code 255", "key Enter",
                             "key ctrl+shift+z", "snap  a b.png ", "title  Vexilo ", "poll 9 clock 40"}) {
        SCOPED_TRACE(line);
        const ScriptStep step = parsed(line);
        EXPECT_TRUE(parsed(scriptLine(step)) == step) << scriptLine(step);
    }
}

TEST(ScriptLanguageTest, StepsNoLineCanHoldAreRefused) {
    const auto keys = [](std::string codes) { return ScriptStep{.op = StepOp::Keys, .bytes = std::move(codes)}; };
    // The code form takes two codes at most, so longer keys have only text to fall back on. 'ab '
    // is three codes and its last blank would be lost; the five letters of 'Enter' would read back
    // as the one key. Buttons are the single bits 1, 2 and 4 for left, right and middle, so 3 has
    // no name. Throwing keeps a writer from putting down a line that replays as something else.
    const ScriptStep steps[] = {
        keys(""),
        keys("Enter"),   // would be the key's name
        keys("code 1"),  // would be the code form
        keys(" code 1"),
        keys("ab "),     // the line's end would lose the blank
        keys("\x01\x02\x03"),
        {.op = StepOp::Snap, .bytes = " x.png"},
        {.op = StepOp::Snap, .bytes = ""},
        {.op = StepOp::Title, .bytes = "a\nb"},
        {.op = StepOp::Press, .button = 3},
    };
    for (const ScriptStep& step : steps) EXPECT_THROW(scriptLine(step), std::invalid_argument) << step.bytes;
}

TEST(ScriptLanguageTest, LinesThatAreNoStep) {
    ScriptStep step;
    // These rules name no work file, as none of the lines here is a snapshot.
    const ScriptRules rules;
    for (const char* line : {"", "   \t", "# a comment", "  #key a"})
        EXPECT_EQ(parseScriptLine(line, 1, true, rules, step), ScriptLineKind::Nothing) << line;
    // Blanks around and between the two words do not matter. The line has a kind of its own and is
    // not a step, so a caller must look at the result before using step.
    EXPECT_EQ(parseScriptLine(" mouse  absent ", 1, true, rules, step), ScriptLineKind::MouseAbsent);
    EXPECT_EQ(scriptMouseAbsentLine(), "mouse absent");
    EXPECT_EQ(parseScriptLine(std::string(scriptMouseAbsentLine()), 1, true, rules, step), ScriptLineKind::MouseAbsent);
    EXPECT_EQ(scriptCommentLine("workspace /tmp"), "# workspace /tmp");
    // Behind the comment mark even the text of a good step is nothing, so a recorder can put any
    // one line of notes in a script.
    EXPECT_EQ(parseScriptLine(scriptCommentLine("key a"), 1, true, rules, step), ScriptLineKind::Nothing);
}

// A recording says which rules of input it was made by. One made before
// there was a version line (the recorder's mark on its first line, none
// below) is refused where a step would replay otherwise: a press, a click,
// a step for a busy poll. Keys, moves and the rest replay as they did, and
// a script without the mark is no recording.
TEST(ScriptLanguageTest, RecordingsOfEarlierRulesAreRefusedWhereTheyWouldReplayOtherwise) {
    // The text after RecordingMark shows that the first line need only begin with the mark, not
    // equal it.
    const std::string mark = scriptCommentLine(std::string(RecordingMark) + ": replay it with 'vexilo-replay --check FILE'");
    struct Case {
        std::string script;
        int line;  // 0: accepted
    };
    const Case cases[] = {
        {mark + "\n# workspace /tmp\nkey a\nmove 5 6\nwheel 1\nhold 30\nkey q", 0},
        {mark + "\nkey a\npress left\nrelease left", 3},
        {mark + "\n# more\nclick 5 6", 3},
        {mark + "\nkey a\npoll 2 key b", 3},
        {mark + "\n" + scriptVersionLine() + "\npress left\n+ release left\npoll 2 key b", 0},
        {mark + "\nmouse absent\n" + scriptVersionLine() + "\nclick 5 6", 0},
        {"# a script written by hand\npress left\n+ release left\npoll 1 key b", 0},
        {"key a\n" + mark + "\npress left", 0},  // the mark counts on the first line only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptError e = errorOf(c.script);
        if (c.line == 0) {
            // The table's 0 stands for acceptance, which errorOf reports as -1; an accepted case
            // has no message to compare, so the loop moves on.
            EXPECT_EQ(e.line, -1) << e.message;
            continue;
        }
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.message,
                  "recorded by an earlier Vexilo, which took mouse buttons otherwise: it would not replay the same "
                  "(record the session again)");
    }
    ScriptReader reader(mark + "\n" + scriptVersionLine() + "\nkey a", {});
    ScriptStep step;
    // The mark and the version line are no steps: one call of next passes over both to reach 'key
    // a', and the version is known from then on.
    ASSERT_TRUE(reader.next(step));
    EXPECT_EQ(reader.version(), ScriptVersion);
    EXPECT_EQ(scriptVersionLine(), "version 2");
}

// A file is read whole, once, and then read as a text: each line bounded,
// the whole read again after the check from what was read, not from the file.
TEST(ScriptLanguageTest, AFileIsReadOnceThenCheckedAndReadAgainFromItsStart) {
    testing::TempDir dir;
    // With the four bytes of 'key ' the third line is exactly MaxScriptLineBytes long, the longest
    // that is accepted. The last line has no line end and must still count.
    std::string text = "mouse absent\n# c\nkey " + std::string(MaxScriptLineBytes - 4, 'x') + "\nclose";
    dir.write("a.replay", text);
    ScriptReader reader(readScriptFile(dir.file("a.replay")), {});
    dir.write("a.replay", "frobnicate\n");  // what was read stays
    EXPECT_EQ(checkScript(reader), 2u);
    EXPECT_TRUE(reader.mouseAbsent());
    ScriptStep step;
    ASSERT_TRUE(reader.next(step));
    EXPECT_EQ(step.line, 3);
    EXPECT_EQ(step.bytes, std::string(MaxScriptLineBytes - 4, 'x'));
    ASSERT_TRUE(reader.next(step));
    EXPECT_EQ(step.op, StepOp::Close);
    EXPECT_FALSE(reader.next(step));

    dir.write("long.replay", "key a\n\n#" + std::string(MaxScriptLineBytes, '#'));
    ScriptReader longReader(readScriptFile(dir.file("long.replay")), {});
    try {
        checkScript(longReader);
        // Reached only if nothing was thrown; without it a reader that accepts the long line would
        // pass the test unnoticed.
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 3);
        EXPECT_EQ(e.message, "line longer than 4096 bytes");
    }
}

// Up to MaxScriptBytes the whole file, one byte more none of it.
TEST(ScriptLanguageTest, AScriptFileIsReadUpToItsLimit) {
    testing::TempDir dir;
    // Comment lines of 4096 bytes with their line end, a step at each end.
    std::string atLimit;
    // Room for the one byte pushed on later, so that the large text need not be moved to grow.
    atLimit.reserve(MaxScriptBytes + 1);
    atLimit = "key a\n";
    // The # and the line end take two of the 4096 bytes, so the line itself has 4095 and stays
    // within the bound for lines.
    const std::string comment = "#" + std::string(MaxScriptLineBytes - 2, ' ') + "\n";
    while (atLimit.size() + comment.size() <= MaxScriptBytes - 6) atLimit += comment;
    // Fills up to the limit exactly. Of 67108864 bytes the first step takes 6 and 16383 comments
    // take 67104768; 4084 empty lines then leave just the 6 bytes of the last step.
    atLimit += std::string(MaxScriptBytes - 6 - atLimit.size(), '\n') + "key b\n";
    ASSERT_EQ(atLimit.size(), MaxScriptBytes);
    dir.write("limit.replay", atLimit);
    const std::string read = readScriptFile(dir.file("limit.replay"));
    // Compared as a bool, since EXPECT_EQ would print both texts of 64 MiB on a failure.
    EXPECT_TRUE(read == atLimit);
    ScriptReader reader(read, {});
    // The steps stand at the two ends, so a read that stopped early would lose the second and
    // count 1.
    EXPECT_EQ(checkScript(reader), 2u);
    atLimit.push_back('\n');
    dir.write("over.replay", atLimit);
    try {
        readScriptFile(dir.file("over.replay"));
        ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
        // The file is refused as a whole by readScriptFile, before any reader splits it into
        // lines, so the error carries 0 in place of a line number.
        EXPECT_EQ(e.line, 0);
        EXPECT_EQ(e.message, "larger than 64 MiB");
    }
}

}  // namespace
}  // namespace vexilo
