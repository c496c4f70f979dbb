// However quick a click is, it counts once: a press and its release that
// reach the program at one waiting point ("press" and "+ release" in one
// step, a tap the window took in with its release) act exactly as a slow
// click there, on every kind of target; two whole clicks at one point act
// as two. Each run ends with a snapshot and the files a close request
// leaves (the library kept in a recovery file), compared as bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "replay_run.h"

namespace vexilo::testing {
namespace {

struct Outcome {
    Picture screen;
    std::map<std::string, std::string> files;  // ICONS/, by name
    bool operator==(const Outcome&) const = default;
};

Outcome runScript(const std::string& script) {
    ReplayWorkspace ws;
    EXPECT_EQ(ws.run(script + "snap end.png\n"), 0);
    Outcome o;
    o.screen = ws.picture("end.png");
    EXPECT_FALSE(o.screen.rgb.empty());
    for (const auto& entry : std::filesystem::directory_iterator(ws.dir / "ICONS"))
        o.files[entry.path().filename().string()] = ws.dir.read("ICONS/" + entry.path().filename().string());
    return o;
}

std::string slowClick(int x, int y, const std::string& button) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
}

// The press and its release at one waiting point, after the pointer got
// there; the move itself at the waiting point before when `withTheStepBefore`.
std::string samePassClick(int x, int y, const std::string& button, bool withTheStepBefore = false) {
    return std::string(withTheStepBefore ? "+ " : "") + "move " + std::to_string(x) + " " + std::to_string(y) +
           "\n+ press " + button + "\n+ release " + button + "\n";
}

struct Case {
    const char* target;
    std::string before;
    int x, y;
    const char* button;
    std::string after;
};

const std::string ThreeIcons = "key a\nkey a\nkey a\n";
const std::string InTheEditor = "key a\nkey e\n";
const std::string SaveAndExit = "click 405 71\n";

TEST(ClickTiming, ASamePassClickActsAsASlowClickOnEveryTarget) {
    const Case cases[] = {
        {"a cell", ThreeIcons, 45, 15, "left", "key d\n"},
        {"a cell, right button", ThreeIcons, 15, 15, "right", "key d\n"},
        {"Add blank (repeats while held)", ThreeIcons, 470, 435, "left", ""},
        {"Delete (repeats while held)", ThreeIcons, 320, 435, "left", ""},
        {"Edit (runs once a press)", ThreeIcons, 220, 435, "left", ""},
        {"List Files (runs once a press)", ThreeIcons, 120, 435, "right", ""},
        {"an editor pixel, left", InTheEditor, 75, 105, "left", SaveAndExit},
        {"an editor pixel, right", InTheEditor, 75, 105, "right", SaveAndExit},
        {"a palette swatch", InTheEditor, 264, 385, "left", slowClick(75, 105, "left") + SaveAndExit},
        {"a right palette swatch", InTheEditor, 264, 385, "right", slowClick(75, 105, "right") + SaveAndExit},
        {"Flip on vertical axis", InTheEditor + slowClick(75, 105, "left"), 405, 101, "left", SaveAndExit},
        {"Save changes and exit", InTheEditor + slowClick(75, 105, "left"), 405, 71, "left", ""},
        {"Abort changes and exit", InTheEditor + slowClick(75, 105, "left"), 405, 81, "left", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Outcome none = runScript(c.before + c.after);
        const Outcome slow = runScript(c.before + slowClick(c.x, c.y, c.button) + c.after);
        const Outcome quick = runScript(c.before + samePassClick(c.x, c.y, c.button) + c.after);
        EXPECT_FALSE(slow == none) << "the click must do something for the case to show anything";
        EXPECT_TRUE(quick.screen == slow.screen);
        EXPECT_EQ(quick.files, slow.files);
    }
}

// Two whole clicks at one point: each acts, in order.
TEST(ClickTiming, TwoWholeClicksAtOnePointBothAct) {
    struct Pair {
        const char* what;
        std::string before;
        int x1, y1, x2, y2;
        std::string after;
    };
    const Pair cases[] = {
        {"two cells selected in turn", ThreeIcons, 45, 15, 75, 15, "key d\n"},
        {"two pixels painted", InTheEditor, 75, 105, 175, 205, SaveAndExit},
        {"two flips", InTheEditor + slowClick(75, 105, "left"), 405, 101, 405, 101, "key ctrl+z\n" + SaveAndExit},
        {"a pixel, then Save", InTheEditor, 75, 105, 405, 71, ""},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome slow =
            runScript(c.before + slowClick(c.x1, c.y1, "left") + slowClick(c.x2, c.y2, "left") + c.after);
        const Outcome quick = runScript(c.before + samePassClick(c.x1, c.y1, "left") +
                                        samePassClick(c.x2, c.y2, "left", true) + c.after);
        const Outcome once = runScript(c.before + slowClick(c.x1, c.y1, "left") + c.after);
        EXPECT_FALSE(slow == once) << "the second click must show";
        EXPECT_TRUE(quick.screen == slow.screen);
        EXPECT_EQ(quick.files, slow.files);
    }
}

// A Load that fails beeps for 600 ms, and nothing reads the mouse then: a
// press on Add blank made during the beep and still down when the main
// screen reads again acts; one released before the beep ends was never
// seen. The beep's two Delays are the first and second busy polls after
// the prompt's Enter.
TEST(ClickTiming, APressDuringABeepCountsOnlyWhenStillDownAfterIt) {
    struct Beep {
        const char* what;
        const char* input;
        size_t iconFileBytes;  // the leading record and the icons Save writes
    };
    const Beep cases[] = {
        {"pressed during the beep, held past it", "poll 1 move 470 435\n+ press left\nhold 50\nrelease left\n",
         1800},
        {"pressed and released during the beep", "poll 1 move 470 435\n+ press left\npoll 2 release left\n", 900},
        {"pressed in the first part, released in the second and pressed again after",
         "poll 1 move 470 435\n+ press left\npoll 2 release left\nhold 20\npress left\nhold 20\nrelease left\n", 1800},
    };
    for (const Beep& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayWorkspace ws;
        ASSERT_EQ(ws.run(std::string("key l\nkey NOPE\nkey Enter\n") + c.input + "hold 5\nkey s\nkey OUT\nkey Enter\n"),
                  0);
        EXPECT_EQ(ws.dir.read("ICONS/OUT.ico").size(), c.iconFileBytes);
    }
}

}  // namespace
}  // namespace vexilo::testing
