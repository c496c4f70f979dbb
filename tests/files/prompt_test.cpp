// The prompt line: editing the name, the extension rule, the line as shown.
#include <string>

#include "files/prompt.h"
#include "files_fixture.h"

namespace vexilo::test {
namespace {

struct PromptCase {
    const char* label;
    const char* dir;
    std::string script;  // without the final Enter
    std::string expected;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.label; }

std::string repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

const PromptCase promptCases[] = {
    {"typed name gets the extension", "C:\\ICONS\\", "key LIB\n", "C:\\ICONS\\LIB.ico"},
    {"untouched text", "C:\\ICONS\\", "", "C:\\ICONS\\.ico"},
    {"everything backspaced", "C:\\ICONS\\", repeat("key Backspace\n", 9), ".ico"},
    {"backspace on empty text", "C:\\ICONS\\", repeat("key Backspace\n", 12) + "key X\n", "X.ico"},
    {"own extension kept", "C:\\ICONS\\", "key LIB.DAT\n", "C:\\ICONS\\LIB.DAT"},
    {"dot in the directory", "C:\\MY.DIR\\", "key LIB\n", "C:\\MY.DIR\\LIB"},
    {"backspace reaches into iconDir", "C:\\ICONS\\", "key AB\n" + repeat("key Backspace\n", 4) + "key X\n",
     "C:\\ICONX.ico"},
    // Extended keys (one whose scan code is Enter's code among them), Escape,
    // Tab, DEL, 255 and control codes change nothing.
    {"keys that change nothing", "C:\\ICONS\\",
     "key A\nkey Left\nkey F1\nkey Del\nkey code 0 13\nkey Esc\nkey Tab\nkey code 127\nkey code 255\n"
     "key code 31\nkey code 10\nkey B\n",
     "C:\\ICONS\\AB.ico"},
    {"edges of the accepted range", "C:\\ICONS\\", "key code 32\nkey code 126\n", "C:\\ICONS\\ ~.ico"},
    {"text kept as typed", "C:\\ICONS\\", "key a b\n", "C:\\ICONS\\a b.ico"},
    // 255 characters at most: the excess and then the extension are dropped.
    {"full text", "C:\\ICONS\\", "key " + std::string(300, 'A') + "\n", "C:\\ICONS\\" + std::string(246, 'A')},
    {"full text, then backspace", "C:\\ICONS\\", "key " + std::string(300, 'A') + "\nkey Backspace\nkey Z\n",
     "C:\\ICONS\\" + std::string(245, 'A') + "Z"},
    {"extension cut at the limit", "C:\\ICONS\\", "key " + std::string(244, 'A') + "\n",
     "C:\\ICONS\\" + std::string(244, 'A') + ".i"},
};

class PromptTest : public FilesTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, EditsTheName) {
    const PromptCase& c = GetParam();
    iconDir = ShortString(c.dir);
    type(c.script + "key Enter\n");
    promptFileName("Load what icon file? ");
    EXPECT_EQ(std::string(fileName.view()), c.expected);
    EXPECT_EQ(commandKey, 13);
    EXPECT_EQ(script->stepsLeft(), 0u);
    EXPECT_EQ(viewportOrigin(), std::make_pair(0, 421)) << "the bottom panel stays the viewport";
}

INSTANTIATE_TEST_SUITE_P(Keys, PromptTest, ::testing::ValuesIn(promptCases),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.label))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(PromptTest, ExtendedKeySetsExtendedKey) {
    iconDir = ShortString("C:\\ICONS\\");
    type("key F5\nkey Enter\n");
    promptFileName("Load what icon file? ");
    EXPECT_EQ(extendedKey, 63);
    EXPECT_EQ(std::string(fileName.view()), "C:\\ICONS\\.ico");
}

// The line is redrawn on a cleared panel for every key: what shows at each
// waiting point is the prompt text and the name so far, nothing else.
TEST_F(PromptTest, ShowsPromptAndNameAtEveryKey) {
    iconDir = ShortString("C:\\ICONS\\");
    SetViewPort(0, 421, GetMaxX(), GetMaxY(), true);
    SetColor(Yellow);
    OutTextXY(1, 1, "some earlier message that must go away");
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    type("key L\nkey I\nkey B\nkey Backspace\nkey Enter\n");
    script->capture = true;
    promptFileName("Load what icon file? ");
    std::vector<Bytes> frames = script->frames;
    ASSERT_EQ(frames.size(), 5u);
    const char* shown[] = {"", "L", "LI", "LIB", "LI"};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Bytes expected = drawnAlone(0, 421, {{1, 1, std::string("Load what icon file? C:\\ICONS\\") + shown[i]}});
        EXPECT_TRUE(frames[i] == expected) << "frame " << i;
    }
}

// The host hears that text is wanted for as long as the prompt waits, so a
// touch screen's keyboard comes and goes with it, also when a close request
// ends the prompt half-way.
TEST_F(PromptTest, TellsTheHostWhileItWaitsForText) {
    iconDir = ShortString("C:\\ICONS\\");
    type("key A\nkey B\nkey Enter\n");
    promptFileName("Load what icon file? ");
    EXPECT_EQ(script->typedTextCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(script->typedTextAtWaits, (std::vector<bool>(script->typedTextAtWaits.size(), true)));
    EXPECT_GE(script->typedTextAtWaits.size(), 3u);

    type("key A\n");  // the script ends before Enter: a close request
    EXPECT_THROW(promptFileName("Load what icon file? "), HostClosed);
    EXPECT_EQ(script->typedTextCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(script->typedTextExpected);
}

}  // namespace
}  // namespace vexilo::test
