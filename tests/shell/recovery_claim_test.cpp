// Recoveries that share one icon directory: each gets a name of its own, at
// the same moment too, and none replaces a file that is there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "files/icon_file.h"
#include "library/icon_record.h"
#include "shell/recovery.h"
#include "shell/run_program.h"

namespace vexilo {
namespace {

using testing::ScopedChdir;
using testing::TempDir;

constexpr const char* WorkFile = "TempSprt.A#$";

// A work file of `count` live icons, every byte of them `tag`.
std::string library(char tag, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += std::string(900, tag) + '\0';
    return bytes;
}

// What recovering that library writes: a blank leading record, then the icons.
std::string recovered(char tag, int count) { return std::string(900, '\x10') + std::string(900 * count, tag); }

std::string dosForm(const std::filesystem::path& p) {
    std::string s = p.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s + "\\";
}

class RecoveryClaim : public ::testing::Test {
protected:
    void TearDown() override {
        iconDir.assign({});
        makeBlank(recordBuffer);
    }
};

// Two workspaces recover into one icon directory at once, ten times over:
// both libraries are there afterwards, under RECOVER1.ico and RECOVER2.ico.
TEST_F(RecoveryClaim, ConcurrentRecoveriesGetTwoNames) {
    constexpr int Icons = 200;  // enough bytes that the two writes overlap
    for (int round = 0; round < 10; ++round) {
        TempDir dir;
        dir.mkdir("ICONS");
        const char tags[2] = {'\x03', '\x0c'};
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (char tag : tags) {
            const std::string space = std::string("W") + static_cast<char>('0' + tag % 10);
            dir.mkdir(space);
            dir.write(space + "/" + WorkFile, library(tag, Icons));
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char c;
                if (::read(go[0], &c, 1) != 1) ::_exit(2);
                if (::chdir((dir / space).c_str()) != 0) ::_exit(3);
                iconDir.assign(dosForm(dir / "ICONS"));
                try {
                    ::_exit(recoverLeftoverWorkFile() == Icons ? 0 : 4);
                } catch (...) {
                    ::_exit(5);
                }
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ASSERT_EQ(::write(go[1], "gg", 2), 2);  // both start at once
        ::close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        ASSERT_EQ(dir.list("ICONS"), (std::vector<std::string>{"RECOVER1.ico", "RECOVER2.ico"})) << "round " << round;
        std::set<std::string> contents = {dir.read("ICONS/RECOVER1.ico"), dir.read("ICONS/RECOVER2.ico")};
        EXPECT_EQ(contents, (std::set<std::string>{recovered(tags[0], Icons), recovered(tags[1], Icons)}))
            << "round " << round;
    }
}

// The name is taken when the file is complete; one that appeared meanwhile
// in any letter case, as a file or a link that leads nowhere, is passed by,
// and the stale temporary files of killed runs go at the same time.
TEST_F(RecoveryClaim, TakesTheNextFreeNameAndTellsIt) {
    TempDir dir;
    ScopedChdir cd{dir.path()};
    dir.mkdir("ICONS");
    dir.write("ICONS/recover1.ICO", "mine");
    std::filesystem::create_symlink("nowhere", dir / "ICONS/RECOVER2.ico");
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".vexilo-" + std::to_string(gone) + "-1-" + host + ".tmp";
    dir.write("ICONS/" + stale, "left by a killed run");
    iconDir.assign("ICONS\\");
    dir.write(WorkFile, library('\x07', 3));
    std::string name;
    EXPECT_EQ(recoverLeftoverWorkFile(&name), 3);
    EXPECT_EQ(name, "ICONS\\RECOVER3.ico");
    EXPECT_EQ(dir.read("ICONS/RECOVER3.ico"), recovered('\x07', 3));
    EXPECT_EQ(dir.read("ICONS/recover1.ICO"), "mine");
    EXPECT_EQ(dir.list("ICONS"), (std::vector<std::string>{"RECOVER2.ico", "RECOVER3.ico", "recover1.ICO"}));
}

}  // namespace
}  // namespace vexilo
