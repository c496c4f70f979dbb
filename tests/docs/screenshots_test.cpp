// The README's screenshots are made by the replay scripts in docs/: each one
// runs here in a fresh copy of the demo workspace, and every snapshot it
// takes must equal, byte for byte, the checked-in docs/screenshots/NAME.png.
// A difference means the program's screens changed: look at the new images,
// then run scripts/update-screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path SourceDir = VEXILO_SOURCE_DIR;
const fs::path DocsDir = SourceDir / "docs";
const fs::path ShotsDir = DocsDir / "screenshots";

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> replayScripts() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(DocsDir))
        if (e.is_regular_file() && e.path().extension() == ".replay") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files a script snaps, read the way the replay host reads its lines:
// blanks around a line and around the file name do not count.
std::vector<std::string> snapsOf(const std::string& script) {
    std::vector<std::string> snaps;
    std::istringstream in(script);
    std::string line;
    const std::regex snap(R"(^\s*snap\s+(.*\S)\s*$)");
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_match(line, m, snap)) snaps.push_back(m[1].str());
    return snaps;
}

std::set<std::string> allSnaps() {
    std::set<std::string> all;
    for (const std::string& name : replayScripts())
        for (const std::string& s : snapsOf(contentOf(DocsDir / (name + ".replay")))) all.insert(s);
    return all;
}

class Screenshot : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        temp_.emplace("docs");
        root_ = temp_->path();
        work_ = root_ / "demo";
        fs::copy(SourceDir / "demo", work_, fs::copy_options::recursive);
    }
    void TearDown() override { temp_.reset(); }

    // vexilo-replay SCRIPT in the workspace copy, its output kept in a log
    // beside it; the exit status, or -1 when it did not exit.
    int replay(const fs::path& script) {
        const fs::path log = root_ / "replay.log";
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || chdir(work_.c_str()) != 0) _exit(127);
            dup2(fd, 1);
            dup2(fd, 2);
            execl(VEXILO_REPLAY_BIN, VEXILO_REPLAY_BIN, script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        output_ = contentOf(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::optional<vexilo::testing::TempDir> temp_;
    fs::path root_, work_;
    std::string output_;
};

TEST_P(Screenshot, MatchesTheCheckedInImage) {
    const fs::path script = DocsDir / (GetParam() + ".replay");
    const std::vector<std::string> snaps = snapsOf(contentOf(script));
    ASSERT_FALSE(snaps.empty()) << script << " takes no snapshot";

    ASSERT_EQ(replay(script), 0) << output_;
    for (const std::string& snap : snaps) {
        SCOPED_TRACE(snap);
        ASSERT_EQ(fs::path(snap).filename(), fs::path(snap)) << "a screenshot is a plain file name";
        const fs::path made = work_ / snap;
        const fs::path kept = ShotsDir / snap;
        ASSERT_TRUE(fs::is_regular_file(made)) << "not written by the script";
        ASSERT_TRUE(fs::is_regular_file(kept)) << "no checked-in " << kept << "; run scripts/update-screenshots";
        EXPECT_TRUE(contentOf(made) == contentOf(kept))
            << made << " differs from " << kept << " (" << fs::file_size(made) << " and " << fs::file_size(kept)
            << " bytes); if the change is meant, run scripts/update-screenshots";
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, Screenshot, ::testing::ValuesIn(replayScripts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// No checked-in image is left over from a script that is gone, and the
// README shows only images that exist.
TEST(Screenshots, EveryImageHasItsScriptAndEveryReadmeImageExists) {
    const std::set<std::string> snaps = allSnaps();
    ASSERT_FALSE(snaps.empty());
    for (const fs::directory_entry& e : fs::directory_iterator(ShotsDir))
        EXPECT_TRUE(snaps.count(e.path().filename().string())) << e.path() << " is snapped by no docs/*.replay";

    const std::string readme = contentOf(SourceDir / "README.md");
    ASSERT_FALSE(readme.empty());
    const std::regex image(R"(!\[[^\]]*\]\(([^)\s]+)\))");
    int shown = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), image); it != std::sregex_iterator(); ++it) {
        const fs::path target = SourceDir / (*it)[1].str();
        EXPECT_TRUE(fs::is_regular_file(target)) << "README shows missing " << (*it)[1].str();
        ++shown;
    }
    EXPECT_GT(shown, 0) << "the README shows no screenshot";
}

}  // namespace
