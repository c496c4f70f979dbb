// A step of a script comes only when the program has acted on every step
// before it: a snapshot right after a step shows the same screen as one
// taken after a further idle waiting point.
#include <gtest/gtest.h>

#include <string>

#include "replay_run.h"

namespace vexilo::testing {
namespace {

struct RaceCase {
    const char* name;
    const char* setup;
    const char* step;
    bool changesScreen;  // so that a case cannot pass by showing nothing
};

// Main screen: three blank icons, the third selected.
constexpr const char* ThreeIcons = "key a\nkey a\nkey a\n";
// The editor on a blank icon 1.
constexpr const char* Editor = "key a\nkey e\n";

const RaceCase Cases[] = {
    {"main: command key", ThreeIcons, "key d", true},
    {"main: key that is no command", ThreeIcons, "key F1", false},
    {"main: click on a cell", ThreeIcons, "click 15 15", true},
    {"main: right click on a cell", ThreeIcons, "click 45 15 right", true},
    {"main: press held on a cell", ThreeIcons, "move 45 15\npress left", true},
    {"main: drag to another cell", "key a\nkey a\nkey a\nmove 15 15\npress left\n", "move 45 15", true},
    {"main: release after a drag", "key a\nkey a\nkey a\nmove 15 15\npress left\nmove 45 15\n", "release left",
     false},
    {"main: move with no button", ThreeIcons, "move 15 15", false},
    {"main: click on Delete", ThreeIcons, "click 320 430", true},
    {"main: click on Add blank", ThreeIcons, "click 470 430", true},
    {"main: Redraw", ThreeIcons, "key r", false},
    {"prompt: a typed name", "key s\n", "key AB", true},
    {"prompt: Enter ends Save", "key a\nkey s\nkey AB\n", "key Enter", true},
    {"editor: click on a cell", Editor, "click 95 205", true},
    {"editor: right press held on a cell", Editor, "move 95 205\npress right", true},
    {"editor: left pressed while the right is held", "key a\nkey e\nmove 95 205\npress right\n", "press left", true},
    {"editor: drag", "key a\nkey e\nmove 95 205\npress left\n", "move 125 205", true},
    {"editor: release", "key a\nkey e\nmove 95 205\npress left\n", "release left", false},
    {"editor: palette", Editor, "click 264 385", true},
    {"editor: palette, right button", Editor, "click 264 385 right", true},
    {"editor: fill", Editor, "click 405 91", true},
    {"editor: flip", "key a\nkey e\nclick 35 65\n", "click 405 101", true},
    {"editor: rotate", "key a\nkey e\nclick 35 65\n", "click 405 121", true},
    {"editor: random dot", Editor, "click 405 131", true},
    {"editor: a key, which it leaves queued", Editor, "key x", false},
    {"editor: Save changes and exit", "key a\nkey e\nclick 95 205\n", "click 405 71", true},
    {"editor: Abort changes and exit", "key a\nkey e\nclick 95 205\n", "click 405 81", true},
};

TEST(ReplayRace, ASnapshotAfterAStepShowsEverythingItCaused) {
    for (const RaceCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ReplayWorkspace ws;
        std::string script = std::string(c.setup) + "snap before.png\n" + c.step +
                             "\nsnap after.png\nhold 0\nsnap idle.png\nkey q\n";
        ASSERT_EQ(ws.run(script), 0);
        const Picture before = ws.picture("before.png"), after = ws.picture("after.png"),
                      idle = ws.picture("idle.png");
        ASSERT_FALSE(after.rgb.empty());
        EXPECT_TRUE(after == idle);
        EXPECT_EQ(before != after, c.changesScreen);
    }
}

// The two cases the audits found, with what the screen must show.
TEST(ReplayRace, TheLeftColourAndReadoutShowAtOnceWhileTheRightButtonIsHeld) {
    ReplayWorkspace ws;
    ASSERT_EQ(ws.run("key a\nkey e\nmove 95 205\npress right\nsnap right.png\npress left\nsnap both.png\n"
                     "key q\n"),
              0);
    const Picture right = ws.picture("right.png"), both = ws.picture("both.png");
    ASSERT_FALSE(both.rgb.empty());
    // Cell (7, 15) takes the colour of each button's box as it is painted.
    EXPECT_EQ(right.at(95, 205), right.at(530, 325));
    EXPECT_EQ(both.at(95, 205), both.at(530, 225));
    EXPECT_NE(both.at(530, 225), both.at(530, 325));
    int readout = 0;
    for (int y = 2; y <= 20; ++y)
        for (int x = 101; x <= 200; ++x) readout += both.at(x, y) != 0;
    EXPECT_GT(readout, 0) << "no X=7, Y=15 readout";
}

TEST(ReplayRace, TheSelectionFollowsPressMoveAndReleaseAtOnce) {
    ReplayWorkspace ws;
    ASSERT_EQ(ws.run(std::string(ThreeIcons) +
                     "move 15 15\npress left\nsnap pressed.png\nmove 45 15\nsnap moved.png\nrelease left\n"
                     "snap released.png\nkey q\n"),
              0);
    // The frame's outer ring is light green one pixel inside the cell.
    const uint32_t frameColour = ws.picture("pressed.png").at(2, 2);
    for (const char* name : {"pressed.png", "moved.png", "released.png"}) {
        const Picture p = ws.picture(name);
        ASSERT_FALSE(p.rgb.empty()) << name;
        const bool onFirst = std::string(name) == "pressed.png";
        EXPECT_EQ(p.at(2, 2) == frameColour, onFirst) << name;
        EXPECT_EQ(p.at(32, 2) == frameColour, !onFirst) << name;
    }
    EXPECT_NE(frameColour, 0u);
}

}  // namespace
}  // namespace vexilo::testing
