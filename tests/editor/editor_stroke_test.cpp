// Fast drags in the editor through the replay host: a button held and the
// pointer jumping far in one move paints exactly the cells of the straight
// line, in each of the eight directions, with either button. The cases are
// tests/host/stroke_cases.txt, which the window's and the web page's tests
// read too.
#include <gtest/gtest.h>

#include <string>

#include "editor_session.h"
#include "support/stroke_reference.h"

namespace vexilo {
namespace {

using testing::EditorSession;
using testing::StrokeCase;

class EditorStroke : public EditorSession {};

const std::vector<StrokeCase>& strokeCases() {
    static const std::vector<StrokeCase> cases =
        testing::readStrokeCases(VEXILO_SOURCE_DIR "/tests/host/stroke_cases.txt");
    return cases;
}

// The table is what the rule gives: a table that drifted from it would
// test nothing.
TEST_F(EditorStroke, TheCasesAreTheCellsOfTheIdealLine) {
    ASSERT_EQ(strokeCases().size(), 8u);
    for (const StrokeCase& c : strokeCases())
        EXPECT_EQ(c.cells, testing::editorCellsOf(testing::idealLinePixels(c.fromX, c.fromY, c.toX, c.toY)))
            << c.toX << "," << c.toY;
}

TEST_F(EditorStroke, AJumpWithAButtonHeldPaintsTheCellsOfTheLine) {
    for (const char* button : {"left", "right"}) {
        const uint8_t colour = std::string(button) == "left" ? 1 : 6;
        for (const StrokeCase& c : strokeCases()) {
            SCOPED_TRACE(::testing::Message() << button << " to " << c.toX << "," << c.toY);
            closeWorkFile();
            createWorkFile();
            appendPicture(blankPicture());
            const std::string script = "move " + std::to_string(c.fromX) + " " + std::to_string(c.fromY) +
                                       "\npress " + button + "\nmove " + std::to_string(c.toX) + " " +
                                       std::to_string(c.toY) + "\nrelease " + button + "\n";
            EXPECT_FALSE(runEditor(script));
            IconImage want = blankPicture();
            for (auto [x, y] : c.cells) want.at(x, y) = colour;
            EXPECT_EQ(recordBuffer.pixels.bytes, want.bytes);
        }
    }
}

}  // namespace
}  // namespace vexilo
