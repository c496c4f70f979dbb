// The layer rule, written once in docs/ARCHITECTURE.md: every include of
// src/ and apps/ must name its own layer or one its row allows, private
// headers stay in their part, and the build's include roots match the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Layers = std::set<std::string>;

const fs::path Source{VEXILO_SOURCE_DIR};

// The two tables of the architecture document as data. A layer absent from the map has no row,
// which the tests report as a failure rather than as "nothing allowed".
struct Rules {
    std::map<std::string, Layers> mayInclude;            // layer, apps/x.cpp or apps/dir/ → layers
    std::vector<std::pair<std::regex, std::vector<std::string>>> privateHeaders;  // header → allowed prefixes
};

// Text outside the backticks is ignored, so a cell may mix names with prose: "`dos` and `host`"
// gives dos and host.
std::vector<std::string> backticked(const std::string& cell) {
    std::vector<std::string> names;
    static const std::regex name{"`([^`]+)`"};
    for (std::sregex_iterator it{cell.begin(), cell.end(), name}, end; it != end; ++it) names.push_back((*it)[1]);
    return names;
}

std::regex globRegex(const std::string& glob) {
    std::string pattern;
    for (char c : glob) {
        if (c == '*') pattern += "[^/]*";
        else if (std::string{".+?()[]{}|^$\\"}.find(c) != std::string::npos) pattern += std::string{'\\', c};
        else pattern += c;
    }
    return std::regex{pattern};
}

// Goes through the document line by line and remembers which table it is in. The header texts are
// matched exactly from the start of the line, so rewording a column title there makes the table
// invisible here.
Rules readRules() {
    std::ifstream in{Source / "docs/ARCHITECTURE.md"};
    Rules rules;
    std::string line, table;
    while (std::getline(in, line)) {
        // A line that does not begin with a bar ends the current table, which keeps rows of later,
        // unrelated tables out of the rules.
        if (line.rfind("| layer |", 0) == 0) table = "layers";
        else if (line.rfind("| private header |", 0) == 0) table = "private";
        else if (line.rfind("|", 0) != 0) table.clear();
        if (table.empty() || line.rfind("|---", 0) == 0 || line.rfind("| layer |", 0) == 0 ||
            line.rfind("| private header |", 0) == 0)
            continue;
        // The second bar splits the row. For "| `ui` | `dos`, `host` |" the left part yields ui
        // and the right part dos and host; the right part runs to the end of the line, so names in
        // further columns would count too.
        const auto bar = line.find('|', 1);
        const auto left = backticked(line.substr(1, bar - 1));
        const auto right = backticked(line.substr(bar + 1));
        // A row is a rule only if its first cell names exactly one thing.
        if (left.size() != 1) continue;
        // A second row for the same layer replaces the first, while private header rows add up.
        if (table == "layers") rules.mayInclude[left[0]] = Layers(right.begin(), right.end());
        else rules.privateHeaders.emplace_back(globRegex(left[0]), right);
    }
    return rules;
}

struct Include {
    std::string file;  // relative to the source tree
    int line;
    std::string target;
};

// Collects quoted includes only; those in angle brackets never reach the rules. The scan knows
// nothing of the preprocessor, so an include inside a disabled #if block counts as well.
std::vector<Include> includesUnder(const std::string& dir) {
    std::vector<Include> found;
    // Anchored at the start of the line, so a directive behind // is not taken.
    static const std::regex include{R"(^\s*#\s*include\s*"([^"]+)\")"};
    for (const auto& entry : fs::recursive_directory_iterator(Source / dir)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in{entry.path()};
        std::string text;
        int number = 0;
        while (std::getline(in, text)) {
            ++number;
            std::smatch m;
            if (std::regex_search(text, m, include))
                found.push_back({fs::relative(entry.path(), Source).generic_string(), number, m[1]});
        }
    }
    return found;
}

// "src/ui/graph/x.cpp" → "ui"; "apps/vexilo.cpp" → "apps/vexilo.cpp";
// a program's own directory as a whole: "apps/ico/x.cpp" → "apps/ico/".
std::string layerOf(const std::string& file) {
    if (file.rfind("apps/", 0) == 0) {
        // The search starts at 5, just past "apps/", so a slash found there closes a program's own
        // directory name.
        const auto slash = file.find('/', 5);
        return slash == std::string::npos ? file : file.substr(0, slash + 1);
    }
    // For "src/ui/graph/x.cpp" start is 4 and the next slash is at 6, which leaves "ui".
    const auto start = file.find('/') + 1;
    return file.substr(start, file.find('/', start) - start);
}

// A path without a slash comes back whole; the caller recognises a sibling file by that.
std::string firstComponent(const std::string& path) { return path.substr(0, path.find('/')); }

TEST(LayerRule, EveryIncludeOfTheSourcesGoesDownwards) {
    const Rules rules = readRules();
    // The shell row serves as proof that the table was read at all.
    ASSERT_GE(rules.mayInclude.count("shell"), 1u) << "the layer table of docs/ARCHITECTURE.md was not found";
    // Taken from the disk, not from the table, so that a layer directory without a row is still
    // checked and fails below.
    std::set<std::string> layerDirs;
    for (const auto& entry : fs::directory_iterator(Source / "src"))
        if (entry.is_directory()) layerDirs.insert(entry.path().filename().string());

    auto includes = includesUnder("src");
    const auto apps = includesUnder("apps");
    includes.insert(includes.end(), apps.begin(), apps.end());
    ASSERT_FALSE(includes.empty());
    for (const auto& inc : includes) {
        const std::string from = layerOf(inc.file);
        const std::string to = firstComponent(inc.target);
        if (to == inc.target || !layerDirs.count(to)) continue;  // a sibling file or a system header
        const auto row = rules.mayInclude.find(from);
        // A missing row ends the test at once, whereas forbidden includes are only recorded, so
        // one run lists them all.
        ASSERT_NE(row, rules.mayInclude.end()) << from << " has no row in the layer table";
        if (from != to) {
            EXPECT_TRUE(row->second.count(to)) << inc.file << ":" << inc.line << " includes \"" << inc.target
                                               << "\", but " << from << " may not include " << to;
        }
        // Checked for includes within a layer too, since a private header may be closed to other
        // parts of its own layer.
        for (const auto& [header, allowed] : rules.privateHeaders) {
            if (!std::regex_match(inc.target, header)) continue;
            // The allowed names are path prefixes of the including file. With an empty list
            // nothing matches, so nobody may include the header.
            const bool permitted = std::any_of(allowed.begin(), allowed.end(), [&](const std::string& prefix) {
                return inc.file.rfind(prefix, 0) == 0;
            });
            EXPECT_TRUE(permitted) << inc.file << ":" << inc.line << " includes the private header \"" << inc.target
                                   << "\"";
        }
    }
}

TEST(LayerRule, EveryLayerDirectoryHasARow) {
    const Rules rules = readRules();
    for (const auto& entry : fs::directory_iterator(Source / "src")) {
        // Files lying directly in src/ belong to no layer and need no row.
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(rules.mayInclude.count(entry.path().filename().string()))
            << "src/" << entry.path().filename().string() << " has no row in docs/ARCHITECTURE.md";
    }
}

// The build writes each module's visible layers (its own and those of its
// dependencies, as its include root holds them) to a file, one module a line.
TEST(LayerRule, TheBuildsIncludeRootsAreTheTable) {
    const Rules rules = readRules();
    std::ifstream in{VEXILO_BUILD_LAYERS_FILE};
    std::string line;
    int modules = 0;
    while (std::getline(in, line)) {
        std::istringstream words{line};
        std::string module, own, layer;
        // The first two words of a line are the module and its own layer; the rest are the layers
        // it sees. In "m ui dos ui" the own layer is ui and the visible set is dos and ui.
        words >> module >> own;
        Layers visible;
        while (words >> layer) visible.insert(layer);
        const auto row = rules.mayInclude.find(own);
        ASSERT_NE(row, rules.mayInclude.end()) << module;
        // A row may name layers that have no directory under src/. These are left out before the
        // comparison, which fails on a missing layer as well as on a surplus one.
        Layers allowedPresent;
        for (const auto& l : row->second)
            if (fs::is_directory(Source / "src" / l)) allowedPresent.insert(l);
        EXPECT_EQ(visible, allowedPresent) << module << " sees other layers than its row allows";
        ++modules;
    }
    // A file that cannot be opened yields no lines, and without this check the test would then
    // pass having compared nothing.
    EXPECT_GT(modules, 0) << "no module was listed in " << VEXILO_BUILD_LAYERS_FILE;
}

}  // namespace
