/*
 * Judges the includes of a source tree by two tables kept in a Markdown document. check() loads
 * the tables through readRules(), gathers the sources and takes each include line through a fixed
 * series of tests: spelling, where the name is found, links, the layer's row and private headers.
 * Paths are compared as text with forward slashes from the top of the tree, so the early tests
 * must first refuse spellings that would make that text misleading.
 */
#include "layer_rules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace layer_rules {
namespace {

namespace fs = std::filesystem;

// Only names between backticks count, so a cell may hold other prose around them.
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

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// "src/ui/graph/x.cpp" → "ui"; "apps/vexilo.cpp" → "apps/vexilo.cpp";
// a program's own directory as a whole: "apps/ico/x.cpp" → "apps/ico/".
std::string layerOf(const std::string& file) {
    if (startsWith(file, "apps/")) {
        const auto slash = file.find('/', 5);
        return slash == std::string::npos ? file : file.substr(0, slash + 1);
    }
    // For a file directly in src/ no second slash is found, and the file name itself becomes the
    // layer.
    const auto start = file.find('/') + 1;
    return file.substr(start, file.find('/', start) - start);
}

struct Include {
    int line;
    bool quoted;
    std::string target;
};

std::vector<Include> includesOf(const fs::path& file) {
    std::vector<Include> found;
    // The target may be empty here, so that badSpelling() gets to report it.
    static const std::regex include{R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])"};
    std::ifstream in{file};
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::smatch m;
        if (std::regex_search(text, m, include)) found.push_back({number, m[1] == "\"", m[2]});
    }
    return found;
}

// What is wrong with the way the path is written, or "".
std::string badSpelling(const std::string& target) {
    // Must come first: front() below needs a non-empty string.
    if (target.empty()) return "names no file";
    if (target.find('\\') != std::string::npos) return "uses a backslash";
    if (target.front() == '/') return "is an absolute path";
    std::istringstream parts{target};
    for (std::string part; std::getline(parts, part, '/');) {
        // layerOf() only cuts the text, so "ui/../host/x.h" would count as ui although it lands in
        // host.
        if (part == "..") return "climbs out of its directory with \"..\"";
        if (part == "." || part.empty()) return "has an empty or \".\" component";
    }
    return "";
}

bool isDirectory(const fs::path& p) {
    // With an error code, a path that does not exist answers false instead of throwing.
    std::error_code ec;
    return fs::is_directory(p, ec);
}
bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// From the include roots: a layer's files as "layer/...", the tool's own
// directories of apps/ as "dir/...". Empty when neither holds the file (a
// system header).
std::string fromRoots(const fs::path& root, const std::string& target) {
    const std::string first = target.substr(0, target.find('/'));
    // A name without a slash, such as <vector>, has no layer part and is never looked up from the
    // roots.
    if (first == target) return "";
    for (const char* top : {"src", "apps"})
        if (isDirectory(root / top / first) && isFile(root / top / target)) return std::string(top) + "/" + target;
    return "";
}

}  // namespace

Rules readRules(const fs::path& architectureMd) {
    std::ifstream in{architectureMd};
    Rules rules;
    std::string line, table;
    while (std::getline(in, line)) {
        if (startsWith(line, "| layer |")) table = "layers";
        else if (startsWith(line, "| private header |")) table = "private";
        else if (!startsWith(line, "|")) table.clear();
        if (table.empty() || startsWith(line, "|---") || startsWith(line, "| layer |") ||
            startsWith(line, "| private header |"))
            continue;
        // In "| `ui` | `host`, `files` |" the bar found is the second one: `ui` is the left side,
        // and all names after it, in whatever column, are the right side.
        const auto bar = line.find('|', 1);
        const auto left = backticked(line.substr(1, bar - 1));
        const auto right = backticked(line.substr(bar + 1));
        if (left.size() != 1) continue;
        // A repeated layer replaces its earlier row, while private header rows add up. An empty
        // right side leaves a layer only its own files.
        if (table == "layers") rules.mayInclude[left[0]] = Layers(right.begin(), right.end());
        else rules.privateHeaders.emplace_back(globRegex(left[0]), right);
    }
    return rules;
}

std::vector<Violation> check(const fs::path& root) {
    const Rules rules = readRules(root / "docs/ARCHITECTURE.md");
    std::vector<Violation> violations;
    // A document that cannot be opened also ends here, so a lost table fails the check instead of
    // passing it.
    if (rules.mayInclude.empty()) {
        violations.push_back({"docs/ARCHITECTURE.md", 0, "", "has no layer table"});
        return violations;
    }
    std::vector<fs::path> files;
    for (const char* top : {"src", "apps"})
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
        }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    for (const fs::path& path : files) {
        // generic_string() gives forward slashes on every platform, which layerOf() and the prefix
        // tests rely on.
        const std::string file = fs::relative(path, root).generic_string();
        const std::string from = layerOf(file);
        const auto row = rules.mayInclude.find(from);
        for (const Include& inc : includesOf(path)) {
            auto fail = [&](const std::string& why) { violations.push_back({file, inc.line, inc.target, why}); };
            if (const std::string bad = badSpelling(inc.target); !bad.empty()) {
                fail(bad);
                continue;
            }
            const std::string resolved = fromRoots(root, inc.target);
            // Quotes look beside the including file first: a name found
            // there must be the one the include roots give.
            if (inc.quoted && isFile(path.parent_path() / inc.target) &&
                (resolved.empty() ||
                 fs::canonical(path.parent_path() / inc.target) != fs::canonical(root / resolved))) {
                fail("is found beside the including file; write it from its layer, as \"layer/file.h\"");
                continue;
            }
            if (resolved.empty()) continue;  // a system header
            // Links in the path to the root itself are resolved on both sides, so only a link
            // below the root makes them differ.
            if (fs::canonical(root / resolved) != fs::weakly_canonical(root) / resolved) {
                fail("reaches its file through a link");
                continue;
            }
            if (row == rules.mayInclude.end()) {
                fail(from + " has no row in the layer table");
                continue;
            }
            const std::string to = layerOf(resolved);
            // A layer may include itself without its row saying so. No continue follows, so the
            // same include can also be reported as private.
            if (to != from && !row->second.count(to)) fail("lands in " + to + ", which " + from + " may not include");
            // Patterns name src/ headers as includes do, without "src/"; headers of apps/ keep
            // their full path.
            const std::string header = startsWith(resolved, "src/") ? resolved.substr(4) : resolved;
            for (const auto& [pattern, allowed] : rules.privateHeaders) {
                if (!std::regex_match(header, pattern)) continue;
                // The prefixes are compared with the including file's path from the top of the
                // tree, "src/" included. A header matching several patterns needs permission from
                // each.
                const bool permitted = std::any_of(allowed.begin(), allowed.end(),
                                                   [&](const std::string& prefix) { return startsWith(file, prefix); });
                if (!permitted) fail("is the private header " + header);
            }
        }
    }
    return violations;
}

std::string describe(const Violation& v) {
    std::string text = v.file + ":" + std::to_string(v.line) + ": ";
    // Each reason is worded to complete this sentence, and to stand alone when there is no
    // include, as in "docs/ARCHITECTURE.md:0: has no layer table".
    if (!v.include.empty()) text += "the include of \"" + v.include + "\" ";
    return text + v.why;
}

}  // namespace layer_rules
