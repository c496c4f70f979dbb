// The editor driven in-process by scripts: entry, layout, dispatch
// geometry, save and abort, held buttons, both buttons, the readout.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <string>
#include <vector>

#include "editor/dot_random.h"
#include "editor/editing_ops.h"
#include "editor_session.h"
#include "ui/crt.h"
#include "editor_test_steps.h"
#include "support/stroke_reference.h"

namespace vexilo {
namespace {

using testing::clickAt;
using testing::editorCellsOf;
using testing::idealLinePixels;

using testing::EditorSession;
using testing::HookedHost;

class EditorLoop : public EditorSession {};

// Runs body in a child process; its exit code, or -1 when it had not ended
// after timeoutMs (it is then killed). Guards a test whose fault is a hang.
int exitCodeInChild(const std::function<int()>& body, int timeoutMs) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}


TEST_F(EditorLoop, MissingIconOnlyMovesTheCursor) {
    appendPicture(blankPicture());
    for (int32_t n : {0, 2, -1}) {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        PutPixel(600, 450, Yellow);
        recordBuffer.pixels.at(3, 3) = 9;
        const std::string before = workFileBytes();
        // No script step is needed: nothing may wait for input.
        EXPECT_TRUE(runEditor("", n)) << n;
        EXPECT_EQ(host_->input().position(), (PointerPosition{35, 65}));
        EXPECT_EQ(pixel(600, 450), Yellow) << "screen untouched";
        EXPECT_EQ(pixel(35, 65), Black);
        EXPECT_EQ(recordBuffer.pixels.at(3, 3), 9) << "nothing read";
        EXPECT_EQ(workFileBytes(), before);
    }
}

TEST_F(EditorLoop, LayoutAtExactPixels) {
    IconImage p = blankPicture();
    p.at(1, 1) = 2;
    appendPicture(p);
    PutPixel(600, 450, Yellow);
    EXPECT_FALSE(runEditor(""));
    EXPECT_EQ(pixel(600, 450), Black) << "the screen was cleared";

    // Heading underline: 410 .. 410 + TextWidth("Icon Editor Commands") = 527.
    for (int x = 410; x <= 527; ++x) ASSERT_EQ(pixel(x, 55), colourMap[5]) << x;
    EXPECT_EQ(pixel(528, 55), Black);
    EXPECT_EQ(pixel(409, 55), Black);

    struct Spot {
        int x, y, colour;
        const char* what;
    };
    const Spot spots[] = {
        {400, 67, White, "save button edge"},
        {410, 75, DarkGray, "save button shadow"},
        {405, 71, colourMap[7], "save button face"},
        {405, 131, colourMap[7], "random dot button face"},
        {405, 76, Black, "gap between buttons"},
        {10, 385, colourMap[0], "swatch 0 face"},
        {35, 385, colourMap[1], "swatch 1 face"},
        {385, 385, colourMap[15], "swatch 15 face"},
        {380, 375, LightGray, "swatch 15 edge"},
        {27, 385, Black, "gap after swatch 0"},
        {407, 377, White, "clear swatch X"},
        {421, 393, White, "clear swatch X"},
        {407, 393, White, "clear swatch X"},
        {421, 377, White, "clear swatch X"},
        {414, 378, Black, "clear swatch face"},
        {510, 200, White, "left box outline"},
        {535, 225, colourMap[1], "left box fill"},
        {560, 350, White, "right box outline"},
        {535, 325, colourMap[6], "right box fill"},
        {21, 21, colourMap[2], "preview pixel (1, 1)"},
        {22, 21, Black, "preview pixel (2, 1), clear"},
        {35, 65, colourMap[2], "magnified cell (1, 1)"},
        {30, 60, White, "grid corner"},
        {330, 360, White, "grid corner"},
    };
    for (const Spot& s : spots) EXPECT_EQ(pixel(s.x, s.y), s.colour) << s.what << " at " << s.x << "," << s.y;

    // The texts, each in its colour, within its line.
    struct TextBox {
        int x1, y1, x2, y2, colour;
        const char* what;
    };
    const TextBox texts[] = {
        {410, 45, 530, 53, colourMap[5], "heading"},
        {420, 65, 639, 73, colourMap[15], "save label"},
        {420, 125, 639, 133, colourMap[15], "random dot label"},
        {400, 200, 509, 208, colourMap[4], "left label"},
        {400, 300, 509, 308, colourMap[4], "right label"},
    };
    for (const TextBox& t : texts) {
        int inColour = 0, other = 0;
        for (int y = t.y1; y <= t.y2; ++y)
            for (int x = t.x1; x <= t.x2; ++x) {
                const int c = pixel(x, y);
                if (c == t.colour)
                    ++inColour;
                else if (c != Black)
                    ++other;
            }
        EXPECT_GT(inColour, 20) << t.what;
        EXPECT_EQ(other, 0) << t.what;
    }
    // Nothing between the labels and the buttons, nor where the readout goes.
    for (int y = 60; y <= 140; ++y)
        for (int x = 411; x <= 419; ++x) ASSERT_EQ(pixel(x, y), Black) << x << "," << y;
    for (int y = 1; y <= 20; ++y)
        for (int x = 100; x <= 500; ++x) ASSERT_EQ(pixel(x, y), Black) << x << "," << y;
}

// What one click changed: the cells painted, the colour boxes, the exit.
struct ClickCase {
    int x, y;
    const char* button;
    bool returns;
    int cellX, cellY, cellSlot;  // cellX 0: no pixel changes
    int leftBox, rightBox;       // the slots the boxes show afterwards
};

TEST_F(EditorLoop, ClickGeometry) {
    const int C = ClearPixel;
    const ClickCase cases[] = {
        // grid (30, 60)-(329, 359): column (mx - 20) div 10, row (my - 50) div 10
        {30, 100, "left", false, 1, 5, 1, 1, 6},
        {39, 100, "left", false, 1, 5, 1, 1, 6},
        {40, 100, "left", false, 2, 5, 1, 1, 6},
        {329, 359, "left", false, 30, 30, 1, 1, 6},
        {30, 60, "right", false, 1, 1, 6, 1, 6},
        {329, 60, "right", false, 30, 1, 6, 1, 6},
        {330, 100, "left", false, 0, 0, 0, 1, 6},
        {100, 360, "left", false, 0, 0, 0, 1, 6},
        {29, 100, "left", false, 0, 0, 0, 1, 6},
        {100, 59, "right", false, 0, 0, 0, 1, 6},
        // palette (5, 375)-(423, 395): slot (mx - 5) div 25
        {24, 385, "left", false, 0, 0, 0, 0, 6},
        {5, 375, "left", false, 0, 0, 0, 0, 6},
        {29, 395, "right", false, 0, 0, 0, 1, 0},
        {30, 395, "right", false, 0, 0, 0, 1, 1},
        {404, 385, "left", false, 0, 0, 0, 15, 6},
        {405, 385, "left", false, 0, 0, 0, C, 6},
        {423, 375, "right", false, 0, 0, 0, 1, C},
        {424, 385, "left", false, 0, 0, 0, 1, 6},
        {4, 385, "left", false, 0, 0, 0, 1, 6},
        {100, 374, "left", false, 0, 0, 0, 1, 6},
        {100, 396, "right", false, 0, 0, 0, 1, 6},
        // save and abort: the left button only, the small buttons only
        {405, 71, "left", true, 0, 0, 0, 1, 6},
        {400, 67, "left", true, 0, 0, 0, 1, 6},
        {410, 85, "left", true, 0, 0, 0, 1, 6},
        {405, 71, "right", false, 0, 0, 0, 1, 6},
        {405, 81, "right", false, 0, 0, 0, 1, 6},
        {405, 76, "left", false, 0, 0, 0, 1, 6},
        {420, 71, "left", false, 0, 0, 0, 1, 6},
        {411, 81, "left", false, 0, 0, 0, 1, 6},
        {399, 71, "left", false, 0, 0, 0, 1, 6},
        {405, 136, "left", false, 0, 0, 0, 1, 6},
        // a third button matches neither handling
        {100, 100, "middle", false, 0, 0, 0, 1, 6},
    };
    appendPicture(blankPicture());
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + c.button);
        EXPECT_EQ(runEditor(clickAt(c.x, c.y, c.button)), c.returns);
        IconImage want = blankPicture();
        if (c.cellX) want.at(c.cellX, c.cellY) = static_cast<uint8_t>(c.cellSlot);
        EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
        if (!c.returns) {
            EXPECT_EQ(boxSlot(200), c.leftBox);
            EXPECT_EQ(boxSlot(300), c.rightBox);
            if (c.cellX) {
                EXPECT_EQ(cellColour(c.cellX, c.cellY), colourMap[c.cellSlot]);
            }
        }
    }
}

// Each command button with each mouse button, on a picture whose pixels
// all differ from their mirror images.
TEST_F(EditorLoop, CommandButtonsTransformAndRedraw) {
    const IconImage start = pictureOf([](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 17); });
    auto transformed = [&](void (*op)()) {
        recordBuffer.pixels = start;
        op();
        return recordBuffer.pixels;
    };
    auto filled = [](uint8_t slot) {
        IconImage p;
        p.bytes.fill(slot);
        return p;
    };
    struct Case {
        int y;
        const char* button;
        IconImage want;
    };
    const Case cases[] = {
        {91, "left", filled(1)},
        {91, "right", filled(6)},
        {101, "left", transformed(flipVertical)},
        {101, "right", transformed(flipVertical)},
        {111, "left", transformed(flipHorizontal)},
        {111, "right", transformed(flipHorizontal)},
        {121, "left", transformed(rotatePicture)},
        {121, "right", transformed(rotatePicture)},
    };
    appendPicture(start);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + " " + c.button);
        EXPECT_FALSE(runEditor(clickAt(405, c.y, c.button)));
        EXPECT_EQ(recordBuffer.pixels.bytes, c.want.bytes);
        // The grid was redrawn from the changed picture.
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 30; ++y) {
                const uint8_t v = c.want.at(x, y);
                ASSERT_EQ(cellColour(x, y), v == ClearPixel ? int{Black} : int{colourMap[v]}) << x << "," << y;
                ASSERT_EQ(pixel(x + 20, y + 20), v == ClearPixel ? int{Black} : int{colourMap[v]}) << x << "," << y;
            }
    }
}

TEST_F(EditorLoop, RandomDotsRepeatFromTheStartState) {
    appendPicture(blankPicture());
    resetRandom();
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(static_cast<int>(randomBelow(30)) + 1);

    const std::string script = clickAt(405, 131) + clickAt(405, 131, "right") + clickAt(405, 131);
    std::vector<IconImage> runs;
    for (int run = 0; run < 2; ++run) {
        resetRandom();
        EXPECT_FALSE(runEditor(script));
        runs.push_back(recordBuffer.pixels);
    }
    EXPECT_EQ(runs[0].bytes, runs[1].bytes);
    IconImage want = blankPicture();
    want.at(expected[0], expected[1]) = 1;
    want.at(expected[2], expected[3]) = 6;
    want.at(expected[4], expected[5]) = 1;
    EXPECT_EQ(runs[0].bytes, want.bytes) << "x first, then y; one dot per click";
    EXPECT_EQ(cellColour(expected[2], expected[3]), colourMap[6]);
}

TEST_F(EditorLoop, SaveRevivesADeletedIconAbortLeavesIt) {
    const IconImage first = pictureOf([](int x, int) { return static_cast<uint8_t>(x % 16); });
    const IconImage second = pictureOf([](int, int y) { return static_cast<uint8_t>(y % 17); });
    appendPicture(first);
    appendPicture(second, 1);
    const std::string original = workFileBytes();
    ASSERT_EQ(original.size(), 2u * 901);

    // Abort: the file stays byte for byte; the buffer keeps the abandoned picture.
    EXPECT_TRUE(runEditor(clickAt(100, 100) + clickAt(405, 81), 2));
    EXPECT_EQ(workFileBytes(), original);
    EXPECT_EQ(recordBuffer.pixels.at(8, 5), 1);
    EXPECT_EQ(recordBuffer.deleted, 0);
    EXPECT_FALSE(cursorVisible());

    // Save: record 2 gets the edited picture and is live; record 1 untouched.
    EXPECT_TRUE(runEditor(clickAt(100, 100) + clickAt(405, 71), 2));
    IconImage edited = second;
    edited.at(8, 5) = 1;
    std::string want = original.substr(0, 901);
    want.append(reinterpret_cast<const char*>(edited.bytes.data()), 900);
    want.push_back('\0');
    EXPECT_EQ(workFileBytes(), want);

    // Both exits leave a black screen and the full-screen viewport.
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3) ASSERT_EQ(pixel(x, y), Black) << x << "," << y;
    EXPECT_FALSE(cursorVisible());
    PutPixel(0, 0, Red);
    EXPECT_EQ(pixel(0, 0), Red);
}

TEST_F(EditorLoop, HeldCommandRepeatsAtTheTypematicPace) {
    const IconImage start = pictureOf([](int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 17); });
    auto rotated = [&](int times) {
        recordBuffer.pixels = start;
        for (int i = 0; i < times % 4; ++i) rotatePicture();
        return recordBuffer.pixels;
    };
    struct Case {
        int holdMs, rotations;
    };
    // Due at the press, at 500 ms, then every 100 ms.
    const Case cases[] = {{1, 1}, {450, 1}, {550, 2}, {650, 3}, {950, 6}};
    appendPicture(start);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdMs);
        const std::string script = "move 405 121\npress left\nhold " + std::to_string(c.holdMs) +
                                   "\nrelease left\nhold 50\n";
        EXPECT_FALSE(runEditor(script));
        EXPECT_EQ(recordBuffer.pixels.bytes, rotated(c.rotations).bytes);
    }
}

// Rotations repeat every four, so their count is seen only modulo 4; dots
// pin it exactly: the left click after the hold takes the next position of
// the generator, which shows how many draws the held right button made.
TEST_F(EditorLoop, HeldRandomDotCountsEveryRepeat) {
    struct Case {
        int holdMs, dots;
    };
    const Case cases[] = {{1, 1}, {450, 1}, {550, 2}, {650, 3}, {950, 6}, {1250, 9}};
    appendPicture(blankPicture());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdMs);
        resetRandom();
        IconImage want = blankPicture();
        for (int i = 0; i <= c.dots; ++i) {
            const int x = static_cast<int>(randomBelow(30)) + 1;
            const int y = static_cast<int>(randomBelow(30)) + 1;
            want.at(x, y) = i < c.dots ? 6 : 1;
        }
        resetRandom();
        const std::string script = "move 405 131\npress right\nhold " + std::to_string(c.holdMs) +
                                   "\nrelease right\nhold 50\n" + clickAt(405, 131);
        EXPECT_FALSE(runEditor(script));
        EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
    }
}

// A written move with a button held goes along the line, as a window's
// pointer between two samples: every cell on the way is painted.
TEST_F(EditorLoop, DragPaintsATrailAndPicksColours) {
    appendPicture(blankPicture());
    const std::string script =
        "move 35 65\npress left\nmove 65 65\nmove 95 65\nmove 95 95\nrelease left\n"
        "move 60 385\npress right\nmove 85 385\nrelease right\n"
        "move 300 300\npress right\nmove 310 300\nrelease right\n";
    EXPECT_FALSE(runEditor(script));
    IconImage want = blankPicture();
    for (int x = 1; x <= 7; ++x) want.at(x, 1) = 1;
    for (int y = 1; y <= 4; ++y) want.at(7, y) = 1;
    want.at(28, 25) = 3;
    want.at(29, 25) = 3;
    EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
    EXPECT_EQ(boxSlot(300), 3);
    EXPECT_EQ(cellColour(7, 4), colourMap[1]);
    EXPECT_EQ(cellColour(29, 25), colourMap[3]);
}

TEST_F(EditorLoop, DragOntoCommandButtons) {
    appendPicture(blankPicture());
    // Save and abort need a press that starts on them; the other commands
    // take a held button moved onto them as a press. On the way there the
    // stroke paints the cells of its line.
    struct Case {
        int y;
        bool rotated;
    };
    const Case cases[] = {{71, false}, {81, false}, {121, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        IconImage want = blankPicture();
        for (auto [x, y] : editorCellsOf(idealLinePixels(35, 65, 405, c.y))) want.at(x, y) = 1;
        recordBuffer.pixels = want;
        if (c.rotated) rotatePicture();
        want = recordBuffer.pixels;
        recordBuffer.pixels = blankPicture();
        const std::string script =
            "move 35 65\npress left\nmove 405 " + std::to_string(c.y) + "\nhold 300\nrelease left\n";
        EXPECT_FALSE(runEditor(script)) << "still editing";
        EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
    }
}

TEST_F(EditorLoop, ClickWhileTheOtherButtonIsHeld) {
    appendPicture(blankPicture());
    // The right button rests where it does nothing; the left click may come
    // at any waiting point of that wait, and must still save.
    for (int holdMs : {20, 21, 22}) {
        SCOPED_TRACE(holdMs);
        const std::string script = "move 600 450\npress right\nhold " + std::to_string(holdMs) + "\n" +
                                   clickAt(405, 71) + "hold 5\n";
        EXPECT_TRUE(runEditor(script));
    }
}

TEST_F(EditorLoop, BothButtonsHeldOnOneCellWait) {
    appendPicture(blankPicture());
    // Each pass would paint the right colour, then the left one: nothing
    // changes, so the loop must wait, and the script go on.
    const int code = exitCodeInChild(
        [&] {
            const bool returned = runEditor(
                "move 100 100\npress right\npress left\nhold 200\nrelease left\nhold 5\nrelease right\n"
                "click 405 71\n");
            if (!returned) return 1;
            readIcon(1);
            // Once the left button is up, the held right one paints its colour.
            return recordBuffer.pixels.at(8, 5) == 6 ? 0 : 2;
        },
        10000);
    EXPECT_NE(code, -1) << "the editor spun instead of waiting";
    EXPECT_EQ(code, 0);
}

TEST_F(EditorLoop, ButtonHeldFromTheOpeningClickIsIgnored) {
    appendPicture(blankPicture());
    // The click on the menu button, read by the main screen, is still down
    // when the editor opens; the editor puts the cursor over cell (1, 1).
    auto openingClick = [](HookedHost& h) {
        h.setButtons(1, 400, 430);
        h.input().read();
    };
    EXPECT_FALSE(runEditor("hold 100\nrelease left\n" + clickAt(100, 100), 1, {}, openingClick));
    IconImage want = blankPicture();
    want.at(8, 5) = 1;
    EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
    EXPECT_EQ(cellColour(1, 1), Black);
}

TEST_F(EditorLoop, BothButtonsAtOnceOnTheGrid) {
    appendPicture(blankPicture());
    auto both = [](HookedHost& h, int wait) {
        if (wait == 1) h.setButtons(3, 100, 100);
        if (wait == 5) h.setButtons(0, 100, 100);
    };
    EXPECT_FALSE(runEditor("hold 10\n", 1, both));
    IconImage want = blankPicture();
    want.at(8, 5) = 1;
    EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes) << "the left colour wins";
    EXPECT_EQ(cellColour(8, 5), colourMap[1]);
    // The readout "X=8, Y=5" was drawn.
    int lit = 0;
    for (int y = 1; y <= 20; ++y)
        for (int x = 100; x <= 500; ++x) lit += pixel(x, y) != Black;
    EXPECT_GT(lit, 20);
}

TEST_F(EditorLoop, BothButtonsAtOnceOnAFlipFlipTwiceAndRedrawOnce) {
    IconImage p = blankPicture();
    p.at(1, 1) = 2;
    appendPicture(p);
    bool sawFlipped = false;
    auto both = [&](HookedHost& h, int wait) {
        // A stray pixel inside cell (15, 15) that only a grid redraw removes.
        if (wait == 1) {
            PutPixel(175, 203, Yellow);
            h.setButtons(3, 405, 101);
        }
        if (wait == 8) h.setButtons(0, 405, 101);
        if (cellColour(30, 1) == colourMap[2]) sawFlipped = true;
    };
    EXPECT_FALSE(runEditor("hold 20\n", 1, both));
    EXPECT_EQ(recordBuffer.pixels.bytes, p.bytes);
    EXPECT_FALSE(sawFlipped) << "both flips come before one redraw";
    EXPECT_EQ(pixel(175, 203), Black) << "the grid was redrawn";
    EXPECT_EQ(cellColour(1, 1), colourMap[2]);
}

// The readout is drawn in the current colour: after a full redraw that is
// the colour cell (30, 30) left; after any cell update it is white.
TEST_F(EditorLoop, ReadoutColourAndText) {
    struct Case {
        uint8_t lastPixel;
        int colour;
    };
    const Case cases[] = {{ClearPixel, White}, {0, Black}, {9, colourMap[9]}, {15, White}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lastPixel));
        closeWorkFile();
        createWorkFile();
        IconImage p = blankPicture();
        p.at(30, 30) = c.lastPixel;
        appendPicture(p);
        EXPECT_FALSE(runEditor(clickAt(90, 170)));
        // The readout as it should look: "X=7, Y=12" at (1, 1) of (100, 1)-(500, 20).
        uint8_t shown[20][401];
        for (int y = 1; y <= 20; ++y)
            for (int x = 100; x <= 500; ++x) shown[y - 1][x - 100] = static_cast<uint8_t>(pixel(x, y));
        SetViewPort(100, 1, 500, 20, true);
        ClearViewPort();
        SetColor(c.colour);
        OutTextXY(1, 1, "X=7, Y=12");
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        int lit = 0;
        for (int y = 1; y <= 20; ++y)
            for (int x = 100; x <= 500; ++x) {
                ASSERT_EQ(shown[y - 1][x - 100], pixel(x, y)) << x << "," << y;
                lit += pixel(x, y) != Black;
            }
        if (c.colour != Black) {
            EXPECT_GT(lit, 20);
        }
    }
    // A click after a cell update, or after a colour box was redrawn: white.
    struct Before {
        const char* what;
        std::string click;
    };
    const Before befores[] = {{"cell update", clickAt(35, 65)}, {"colour box", clickAt(60, 385)}};
    for (const Before& b : befores) {
        SCOPED_TRACE(b.what);
        closeWorkFile();
        createWorkFile();
        IconImage p = blankPicture();
        p.at(30, 30) = 0;
        appendPicture(p);
        EXPECT_FALSE(runEditor(b.click + clickAt(90, 170)));
        int white = 0, other = 0;
        for (int y = 1; y <= 20; ++y)
            for (int x = 100; x <= 500; ++x) {
                white += pixel(x, y) == White;
                other += pixel(x, y) != White && pixel(x, y) != Black;
            }
        EXPECT_GT(white, 20);
        EXPECT_EQ(other, 0);
    }
}

TEST_F(EditorLoop, KeysTypedInTheEditorStayQueued) {
    appendPicture(blankPicture());
    // Keys the editor never reads must not stop it from waiting: the clicks
    // after them still have to arrive.
    const int code = exitCodeInChild(
        [&] {
            if (!runEditor("key ab\n" + clickAt(100, 100) + "key F1\n" + clickAt(405, 71))) return 1;
            if (recordBuffer.pixels.at(8, 5) != 1) return 2;
            if (!KeyPressed()) return 3;
            const uint8_t want[] = {'a', 'b', 0, 59};
            for (uint8_t w : want)
                if (ReadKey() != w) return 4;
            if (KeyPressed()) return 5;
            return 0;
        },
        10000);
    EXPECT_NE(code, -1) << "the editor hung with keys queued";
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace vexilo
