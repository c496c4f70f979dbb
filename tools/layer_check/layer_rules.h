// The layer rule of docs/ARCHITECTURE.md, checked on a source tree: every
// include of src/ and apps/ is resolved the way the compiler would find it
// (beside the including file for quotes, then from the include roots) and
// must land in the including layer or in one its row allows. The build
// runs it before compiling any module (layer-check), and the architecture
// test runs it on the tree and on planted faults.
#pragma once

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace layer_rules {

using Layers = std::set<std::string>;

struct Rules {
    std::map<std::string, Layers> mayInclude;  // layer, apps/x.cpp or apps/dir/ → what it may include
    std::vector<std::pair<std::regex, std::vector<std::string>>> privateHeaders;  // header → allowed prefixes
};

// The two tables of ARCHITECTURE.md ("| layer |" and "| private header |").
Rules readRules(const std::filesystem::path& architectureMd);

struct Violation {
    std::string file;  // relative to the tree, e.g. "src/library/grid_cell.cpp"
    int line;
    std::string include;  // as written, e.g. "../shell/main_screen_layout.h"
    std::string why;
};

// Every violation in the tree whose top is `root` (src/, apps/ and
// docs/ARCHITECTURE.md below it), in file and line order.
std::vector<Violation> check(const std::filesystem::path& root);

std::string describe(const Violation& v);

}  // namespace layer_rules
