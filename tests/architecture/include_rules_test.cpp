// The layer rule, written once in docs/ARCHITECTURE.md: every include of
// src/ and apps/, resolved as the compiler resolves it, lands in its own
// layer or one its row allows, private headers stay in their part, and the
// build's include roots match the table. The rule itself is checked on
// planted includes of every form, each in a copy of the tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "layer_rules.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using layer_rules::Layers;

const fs::path Source{VEXILO_SOURCE_DIR};

TEST(LayerRule, EveryIncludeOfTheSourcesGoesDownwards) {
    const auto rules = layer_rules::readRules(Source / "docs/ARCHITECTURE.md");
    ASSERT_GE(rules.mayInclude.count("shell"), 1u) << "the layer table of docs/ARCHITECTURE.md was not found";
    for (const auto& v : layer_rules::check(Source)) ADD_FAILURE() << layer_rules::describe(v);
}

// One line planted at the top of one file of a copy of the tree; the check
// must name exactly that line, or nothing for the includes that are right.
TEST(LayerRule, PlantedIncludesOfEveryForm) {
    struct Case {
        const char* file;
        const char* line;
        bool breaks;
    };
    const Case cases[] = {
        {"src/library/grid_cell.cpp", "#include \"../shell/main_screen_layout.h\"", true},
        {"src/library/grid_cell.cpp", "#include <library/../shell/main_screen_layout.h>", true},
        {"src/library/grid_cell.cpp", "#include \"library/../shell/main_screen_layout.h\"", true},
        {"src/library/grid_cell.cpp", "  #  include \"./../shell/main_screen_layout.h\"  // spaced", true},
        {"src/library/grid_cell.cpp", "#include \"../../src/shell/main_screen_layout.h\"", true},
        {"src/library/grid_cell.cpp", "#include \"./grid_cell.h\"", true},
        {"src/library/grid_cell.cpp", "#include \"shell/main_screen_layout.h\"", true},
        {"src/library/grid_cell.cpp", "#include <shell/main_screen_layout.h>", true},
        {"src/library/grid_cell.cpp", "#include \"files\\icon_format.h\"", true},
        {"src/dos/paths.cpp", "#include \"host/host.h\"", true},
        // Beside the file, a subdirectory of its own layer: found by the
        // compiler, but past the private-header rule unless written whole.
        {"src/ui/widgets.cpp", "#include \"graph/graph_state.h\"", true},
        {"src/ui/widgets.cpp", "#include \"ui/graph/graph_state.h\"", true},
        {"src/shell/program.cpp", "#include \"host/sdl_host.h\"", true},
        {"src/files/icon_file.cpp", "#include \"ico/commands.h\"", true},
        {"apps/vexilo_replay.cpp", "#include \"editor/editor.h\"", true},
        // Allowed: down, own layer, the tool's own directory, system headers.
        {"src/library/grid_cell.cpp", "#include \"ui/rect.h\"", false},
        {"src/library/grid_cell.cpp", "#include \"library/grid_view.h\"", false},
        {"src/ui/graph/graph.cpp", "#include \"ui/graph/graph_state.h\"", false},
        {"apps/vexilo_ico.cpp", "#include \"ico/failure.h\"", false},
        {"apps/vexilo.cpp", "#include \"host/sdl_host.h\"", false},
        {"src/library/grid_cell.cpp", "#include <vector>", false},
    };
    vexilo::testing::TempDir tree("layers");
    for (const char* part : {"src", "apps"}) fs::copy(Source / part, tree / part, fs::copy_options::recursive);
    tree.mkdir("docs");
    fs::copy_file(Source / "docs/ARCHITECTURE.md", tree / "docs/ARCHITECTURE.md");
    ASSERT_TRUE(layer_rules::check(tree.path()).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        const std::string before = tree.read(c.file);
        tree.write(c.file, std::string(c.line) + "\n" + before);
        const auto found = layer_rules::check(tree.path());
        tree.write(c.file, before);
        if (!c.breaks) {
            for (const auto& v : found) ADD_FAILURE() << layer_rules::describe(v);
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].file, c.file);
        EXPECT_EQ(found[0].line, 1);
    }
}

TEST(LayerRule, EveryLayerDirectoryHasARow) {
    const auto rules = layer_rules::readRules(Source / "docs/ARCHITECTURE.md");
    for (const auto& entry : fs::directory_iterator(Source / "src")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(rules.mayInclude.count(entry.path().filename().string()))
            << "src/" << entry.path().filename().string() << " has no row in docs/ARCHITECTURE.md";
    }
}

// The build writes each module's visible layers (its own and those of its
// dependencies, as its include root holds them) to a file, one module a line.
TEST(LayerRule, TheBuildsIncludeRootsAreTheTable) {
    const auto rules = layer_rules::readRules(Source / "docs/ARCHITECTURE.md");
    std::ifstream in{VEXILO_BUILD_LAYERS_FILE};
    std::string line;
    int modules = 0;
    while (std::getline(in, line)) {
        std::istringstream words{line};
        std::string module, own, layer;
        words >> module >> own;
        Layers visible;
        while (words >> layer) visible.insert(layer);
        const auto row = rules.mayInclude.find(own);
        ASSERT_NE(row, rules.mayInclude.end()) << module;
        Layers allowedPresent;
        for (const auto& l : row->second)
            if (fs::is_directory(Source / "src" / l)) allowedPresent.insert(l);
        EXPECT_EQ(visible, allowedPresent) << module << " sees other layers than its row allows";
        ++modules;
    }
    EXPECT_GT(modules, 0) << "no module was listed in " << VEXILO_BUILD_LAYERS_FILE;
}

}  // namespace
