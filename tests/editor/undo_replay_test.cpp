// Undo and redo in the whole program, run as vexilo-replay: each editing
// step undone and redone, compared with the bytes Save writes; keys other
// than undo and redo reach the main screen after the editor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editor/dot_random.h"
#include "editor/editing_ops.h"
#include "library/icon_record.h"
#include "support/temp_dir.h"
#include "editor_test_steps.h"

namespace vexilo {
namespace {

using testing::patterned;

namespace fs = std::filesystem;

std::string bytesOf(const IconImage& p) { return {reinterpret_cast<const char*>(p.bytes.data()), p.bytes.size()}; }

class UndoReplay : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.emplace("undo-replay");
        dir_ = temp_->path();
        fs::create_directories(dir_ / "ICONS");
        std::ofstream(dir_ / "VEXILO.CFG", std::ios::binary) << "PATH=ICONS\r\n";
    }
    void TearDown() override { temp_.reset(); }

    // An icon file of count copies of picture, after its leading record.
    void writeIconFile(const std::string& name, const IconImage& picture, int count) {
        std::ofstream out(dir_ / "ICONS" / name, std::ios::binary);
        out << std::string(900, '\0');
        for (int i = 0; i < count; ++i) out << bytesOf(picture);
    }

    // Runs the script; the exit code. The tone log goes to tones.txt.
    int replay(const std::string& script) {
        std::ofstream(dir_ / "script.replay", std::ios::binary) << script;
        const std::string command = "cd '" + dir_.string() + "' && '" VEXILO_REPLAY_BIN
                                    "' --tones tones.txt script.replay > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string contentOf(const fs::path& path) const {
        std::ifstream in(dir_ / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int beeps() const {
        std::ifstream in(dir_ / "tones.txt");
        int n = 0;
        for (unsigned long long start, hz, ms; in >> start >> hz >> ms;) n += hz == 500;
        return n;
    }

    std::optional<testing::TempDir> temp_;
    fs::path dir_;
};

// The cell of icon n on the main screen (first row).
std::string selectIcon(int n) { return "click " + std::to_string((n - 1) * 30 + 16) + " 16\n"; }

std::string drag(int x1, int y1, int x2, int y2, const char* button) {
    std::string s = "move " + std::to_string(10 * x1 + 25) + " " + std::to_string(10 * y1 + 55) + "\npress " +
                    button + "\n";
    for (int x = x1, y = y1; x != x2 || y != y2;) {
        x += (x2 > x) - (x2 < x);
        y += (y2 > y) - (y2 < y);
        s += "move " + std::to_string(10 * x + 25) + " " + std::to_string(10 * y + 55) + "\n";
    }
    return s + "release " + button + "\n";
}

const std::string Undo = "key ctrl+z\n";
const std::string Redo = "key ctrl+y\n";

// Each step on its own icon of the same picture, once undone and once
// undone and redone, each saved and exited; then the library is saved.
// The saved file must hold exactly the picture before, and after, each.
TEST_F(UndoReplay, EachStepUndoneAndRedoneGivesThePictureBeforeAndAfter) {
    struct Case {
        const char* what;
        std::string step;
        std::function<void(IconImage&)> apply;  // the step's effect on the picture
    };
    auto row = [](int y, uint8_t slot) {
        return [y, slot](IconImage& p) {
            for (int x = 1; x <= 30; ++x) p.at(x, y) = slot;
        };
    };
    auto dot = [](uint8_t slot) {
        return [slot](IconImage& p) {
            const EditorCell c = randomCell();
            p.at(c.x, c.y) = slot;
        };
    };
    const Case cases[] = {
        {"stroke of 30 cells, left", drag(1, 10, 30, 10, "left"), row(10, 1)},
        {"stroke of 30 cells, right", drag(30, 20, 1, 20, "right"), row(20, 6)},
        {"diagonal stroke", drag(1, 1, 30, 30, "left"),
         [](IconImage& p) {
             for (int i = 1; i <= 30; ++i) p.at(i, i) = 1;
         }},
        {"fill, left", "click 405 91\n", [](IconImage& p) { fillPicture(1); p = recordBuffer.pixels; }},
        {"fill, right", "click 405 91 right\n", [](IconImage& p) { fillPicture(6); p = recordBuffer.pixels; }},
        {"flip vertical", "click 405 101\n", [](IconImage& p) { recordBuffer.pixels = p; flipVertical(); p = recordBuffer.pixels; }},
        {"flip horizontal", "click 405 111 right\n",
         [](IconImage& p) { recordBuffer.pixels = p; flipHorizontal(); p = recordBuffer.pixels; }},
        {"rotate", "click 405 121\n", [](IconImage& p) { recordBuffer.pixels = p; rotatePicture(); p = recordBuffer.pixels; }},
        {"random dot, left", "click 405 131\n", dot(1)},
        {"random dot, right", "click 405 131 right\n", dot(6)},
    };
    const IconImage start = patterned();
    const int icons = 2 * static_cast<int>(std::size(cases));
    writeIconFile("START.ico", start, icons);

    std::string script = "key L\nkey START\nkey Enter\n";
    std::string want;
    resetRandom();  // the program's generator starts where a fresh one does
    int n = 0;
    for (const Case& c : cases) {
        for (bool redo : {false, true}) {
            // Made afresh for each session: a dot takes the generator's next place.
            IconImage after = start;
            c.apply(after);
            script += selectIcon(++n) + "key e\n" + c.step + Undo + (redo ? Redo : "") + "click 405 71\n";
            want += bytesOf(redo ? after : start);
        }
    }
    script += "key S\nkey OUT\nkey Enter\nkey q\n";
    ASSERT_EQ(replay(script), 0);
    const std::string saved = contentOf("ICONS/OUT.ico");
    ASSERT_EQ(saved.size(), 900u * (icons + 1));
    for (int k = 0; k < icons; ++k) {
        SCOPED_TRACE(std::string(cases[k / 2].what) + (k % 2 ? ", undone and redone" : ", undone"));
        EXPECT_EQ(saved.substr(900u * (k + 1), 900), want.substr(900u * k, 900));
    }
    EXPECT_EQ(beeps(), 0);
}

// Keys typed in the editor other than undo and redo act on the main screen
// after it: the "c" typed here clears the library once the icon is saved.
// The next Edit has no history: its undo beeps and changes nothing.
TEST_F(UndoReplay, OtherKeysActAfterTheEditorAndTheNextEditHasNoHistory) {
    writeIconFile("START.ico", patterned(), 2);
    const std::string script =
        "key L\nkey START\nkey Enter\n"
        "key e\nclick 100 100\nkey c\n" + Undo + "click 405 71\n"
        "key a\nkey e\n" + Undo + "click 100 100 right\n" + Undo + Redo + "click 405 71\n"
        "key S\nkey OUT\nkey Enter\nkey q\n";
    ASSERT_EQ(replay(script), 0);
    const std::string saved = contentOf("ICONS/OUT.ico");
    IconImage want;
    want.bytes.fill(ClearPixel);
    want.at(8, 5) = 6;
    ASSERT_EQ(saved.size(), 1800u) << "the library was cleared: one icon, the blank one added";
    EXPECT_EQ(saved.substr(900), bytesOf(want));
    EXPECT_EQ(beeps(), 1);
}

}  // namespace
}  // namespace vexilo
