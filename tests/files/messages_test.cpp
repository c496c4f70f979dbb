// What each command shows on the bottom panel: its prompt above what it
// leaves on the screen, and the progress line naming the file it works on.
#include <cstring>
#include <string>

#include "dos/runtime_error.h"
#include "files/file_commands.h"
#include "files/file_list.h"
#include "files_fixture.h"
#include "shell/run_program.h"

namespace vexilo::test {
namespace {

enum class Command { Save, Export, Load };

void run(Command command) {
    switch (command) {
        case Command::Save: saveLibrary(); break;
        case Command::Export: exportIcon(1); break;
        case Command::Load: loadIconFile(); break;
    }
}

struct PromptCase {
    const char* label;
    Command command;
    const char* text;
    bool listed;  // the file list above the prompt; else the screen as it was
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

class CommandPromptTest : public FilesTest, public ::testing::WithParamInterface<PromptCase> {};

// The first line the user sees. The name typed then cannot be written or
// read, so nothing lands in the icon directory and the list stays as it was.
TEST_P(CommandPromptTest, AsksWithItsOwnText) {
    const PromptCase& c = GetParam();
    writeBytes(icons / "OLD.ICO", Bytes(1800, 1));
    writeBytes(icons / "OTHER.ico", Bytes(900, 2));
    addIcons(1);
    SetColor(LightGreen);
    Rectangle(10, 10, 200, 300);
    SetColor(Red);
    const Bytes before = screen();
    typeName("NODIR\\X");
    script->capture = true;

    run(c.command);

    ASSERT_FALSE(script->frames.empty());
    const Bytes shown = script->frames[0];
    if (c.listed) {
        drawFileList(1);
    } else {
        const uint8_t* p = before.data();
        for (int y = 0; y <= GetMaxY(); ++y)
            for (int x = 0; x <= GetMaxX(); ++x) PutPixel(x, y, p[y * ScreenWidth + x]);
    }
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    ClearViewPort();
    OutTextXY(1, 1, std::string(c.text) + std::string(iconDir.view()));
    EXPECT_TRUE(shown == screen());
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandPromptTest,
                         ::testing::Values(PromptCase{"Save", Command::Save, "Save what icon file? ", false},
                                           PromptCase{"Export", Command::Export, "Save icon under what name? ", true},
                                           PromptCase{"Load", Command::Load, "Load what icon file? ", true}),
                         [](const auto& info) { return std::string(info.param.label); });

struct ProgressCase {
    const char* label;
    Command command;
    int32_t icons;
    std::string typed;  // "" leaves the prompt's text untouched
    std::string shown;  // after iconDir
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.label; }

class ProgressTest : public FilesTest, public ::testing::WithParamInterface<ProgressCase> {};

// The line stays up while the command beeps for the file it could not
// write, so it can be seen at the beep: the icon directory is a full disk.
TEST_P(ProgressTest, NamesTheFileBeingWritten) {
    const ProgressCase& c = GetParam();
    addIcons(c.icons);
    testing::SmallDisk disk(icons, "4k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
    writeBytes(icons / "FILLER", Bytes(4096, 1));
    typeName(c.typed);
    script->capture = true;

    run(c.command);

    EXPECT_EQ(beeps(), 1u);
    ASSERT_FALSE(script->delayFrames.empty());
    const Bytes shown = script->delayFrames[0];
    const Bytes panel = drawnAlone(0, 421, {{1, 1, "SAVING " + std::string(iconDir.view()) + c.shown + "..."}});
    const std::size_t top = static_cast<std::size_t>(421) * ScreenWidth;
    EXPECT_TRUE(std::equal(shown.begin() + top, shown.end(), panel.begin() + top));
    EXPECT_EQ(entries(icons), (std::set<std::string>{"FILLER"}));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ProgressTest,
    ::testing::Values(ProgressCase{"Save_typed", Command::Save, 3, "LIB", "LIB.ico"},
                      ProgressCase{"Save_default_numbered", Command::Save, 60, "", "Vexil1.ico"},
                      ProgressCase{"Export", Command::Export, 2, "ONE", "ONE.ico"}),
    [](const auto& info) { return std::string(info.param.label); });

// Load's line, seen when the work file fails at the first icon it takes:
// that ends the command at once, with the line still on the panel.
TEST_F(FilesTest, LoadNamesTheFileBeingRead) {
    writeBytes(icons / "SOME.ICO", Bytes(3 * IconBytes, 4));
    typeName("some.ico");
    closeWorkFile();
    EXPECT_THROW(loadIconFile(), RuntimeError);
    const Bytes shown = screen();
    const Bytes panel = drawnAlone(0, 421, {{1, 1, "READING " + std::string(iconDir.view()) + "some.ico..."}});
    const std::size_t top = static_cast<std::size_t>(421) * ScreenWidth;
    EXPECT_TRUE(std::equal(shown.begin() + top, shown.end(), panel.begin() + top));
}

}  // namespace
}  // namespace vexilo::test
