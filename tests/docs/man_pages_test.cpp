// The three man pages: each renders without a warning of groff's (an
// unknown glyph is dropped with one), they share one footer, and the
// example script vexilo-replay(1) prints is the shipped docs/save.replay.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Pages[] = {"vexilo.1", "vexilo-replay.1", "vexilo-ico.1"};

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string manPath(const char* page) { return std::string(VEXILO_SOURCE_DIR) + "/docs/man/" + page; }

// The words of a request line such as .TH, quoted ones whole.
std::vector<std::string> requestWords(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            word = line.substr(i + 1, end - i - 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            const std::size_t end = line.find(' ', i);
            word = line.substr(i, end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return words;
}

TEST(ManPages, RenderWithoutAWarning) {
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
    for (const char* page : Pages) {
        const std::string command = "groff -t -man -ww -z -Tutf8 '" + manPath(page) + "' 2>&1";
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        std::string said;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, out)) said += buffer;
        EXPECT_EQ(pclose(out), 0) << page;
        EXPECT_EQ(said, "") << page;
    }
}

TEST(ManPages, ShareOneFooter) {
    std::vector<std::string> first;
    for (const char* page : Pages) {
        std::istringstream text(readText(manPath(page)));
        std::string line;
        while (std::getline(text, line) && line.rfind(".TH ", 0) != 0) {}
        const std::vector<std::string> words = requestWords(line);
        ASSERT_EQ(words.size(), 6u) << page << ": " << line;
        // .TH NAME SECTION DATE SOURCE MANUAL: the footer is the date and the source.
        const std::vector<std::string> footer(words.begin() + 3, words.end());
        if (first.empty()) first = footer;
        EXPECT_EQ(footer, first) << page;
    }
}

TEST(ManPages, TheReplayExampleIsTheShippedScript) {
    const std::string page = readText(manPath("vexilo-replay.1"));
    const std::size_t named = page.find(".B docs/save.replay");
    ASSERT_NE(named, std::string::npos);
    const std::size_t begin = page.find(".nf\n", named) + 4;
    const std::size_t end = page.find(".fi\n", begin);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(page.substr(begin, end - begin), readText(std::string(VEXILO_SOURCE_DIR) + "/docs/save.replay"));
}

}  // namespace
