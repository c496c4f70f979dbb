// The per-user workspace of a start from the desktop launcher.
#include "shell/desktop_workspace.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "shell/run_program.h"

namespace vexilo::testing {
namespace {

class DesktopWorkspace : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("demo");
        dir.write("demo/ARROWS.ico", std::string(1800, '\x03'));
        dir.write("demo/FACES.ico", std::string(2700, '\x05'));
        dir.mkdir("demo/not-a-file");
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    WorkspaceResult prepare(const char* xdg, const char* home) {
        ScopedChdir stay(dir.path());  // the function may enter the workspace
        return prepareDesktopWorkspace(xdg, home, path("demo"));
    }
    // Names below the data directory, hidden ones included.
    std::vector<std::string> under(const std::string& sub) const { return dir.list(sub); }

    TempDir dir;
};

TEST_F(DesktopWorkspace, FirstUseMakesConfigAndIconsFromTheDemo) {
    struct Case {
        const char* what;
        bool xdgSet;
        const char* xdg;  // relative to the temp dir; "rel" stays relative
        std::string expectedDir;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", true, "data", "data/vexilo"},
        {"default under HOME", false, nullptr, "home/.local/share/vexilo"},
        {"empty XDG_DATA_HOME", true, "", "home/.local/share/vexilo"},
        {"relative XDG_DATA_HOME is ignored", true, "rel", "home/.local/share/vexilo"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(dir / "home");
        std::string home = path("home");
        std::string xdg = !c.xdgSet ? "" : std::strcmp(c.xdg, "data") == 0 ? path("data") : c.xdg;
        WorkspaceResult r = prepare(c.xdgSet ? xdg.c_str() : nullptr, home.c_str());
        ASSERT_EQ(r.error, "") << c.what;
        EXPECT_EQ(r.directory, path(c.expectedDir)) << c.what;
        EXPECT_EQ(readFileBytes(r.directory + "/VEXILO.CFG"), "PATH=ICONS\r\n") << c.what;
        EXPECT_EQ(dir.list(c.expectedDir + "/ICONS"), (std::vector<std::string>{"ARROWS.ico", "FACES.ico"}));
        EXPECT_EQ(readFileBytes(r.directory + "/ICONS/FACES.ico"), std::string(2700, '\x05')) << c.what;
        // Nothing else beside it: the temporary directory became the workspace.
        std::string parent = c.expectedDir.substr(0, c.expectedDir.rfind('/'));
        EXPECT_EQ(dir.list(parent), (std::vector<std::string>{"vexilo"})) << c.what;
    }
}

TEST_F(DesktopWorkspace, AnExistingWorkspaceKeepsWhatItHasAndGetsWhatItLacks) {
    const std::string data = path("data");
    dir.mkdir("data/vexilo/ICONS");
    dir.write("data/vexilo/VEXILO.CFG", "PATH=ICONS\r\n;mine\r\n");
    dir.write("data/vexilo/ICONS/MINE.ico", "x");
    ASSERT_EQ(prepare(data.c_str(), nullptr).error, "");
    EXPECT_EQ(dir.read("data/vexilo/VEXILO.CFG"), "PATH=ICONS\r\n;mine\r\n");
    EXPECT_EQ(dir.list("data/vexilo/ICONS"), (std::vector<std::string>{"MINE.ico"}));

    // No VEXILO.CFG: it is written; the icon directory there stays as it is.
    std::filesystem::remove(dir / "data/vexilo/VEXILO.CFG");
    ASSERT_EQ(prepare(data.c_str(), nullptr).error, "");
    EXPECT_EQ(dir.read("data/vexilo/VEXILO.CFG"), "PATH=ICONS\r\n");
    EXPECT_EQ(dir.list("data/vexilo"), (std::vector<std::string>{"ICONS", "VEXILO.CFG"}));
    EXPECT_EQ(dir.list("data/vexilo/ICONS"), (std::vector<std::string>{"MINE.ico"}));

    // The icon directory it names is missing: made, with the demo files.
    dir.write("data/vexilo/VEXILO.CFG", "path = art\r\n");
    ASSERT_EQ(prepare(data.c_str(), nullptr).error, "");
    EXPECT_EQ(dir.list("data/vexilo/ART"), (std::vector<std::string>{"ARROWS.ico", "FACES.ico"}));

    // One found without regard to case is there already; one outside the
    // workspace is not ours to make.
    for (const char* config : {"PATH=icons\r\n", "PATH=..\\OUTSIDE\r\n", "PATH=\\NOWHERE\r\n"}) {
        dir.write("data/vexilo/VEXILO.CFG", config);
        ASSERT_EQ(prepare(data.c_str(), nullptr).error, "") << config;
        EXPECT_EQ(dir.list("data/vexilo"), (std::vector<std::string>{"ART", "ICONS", "VEXILO.CFG"})) << config;
        EXPECT_FALSE(dir.exists("data/OUTSIDE")) << config;
    }
}

// A first start killed while it built the workspace aside leaves that
// directory; the next start on the same host removes it once its process
// is gone, and leaves one still being built and other hosts' alone.
TEST_F(DesktopWorkspace, ADirectoryLeftByAKilledFirstStartIsRemovedNextTime) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string dead = ".vexilo-new-" + std::to_string(child) + "-" + host + "-a1b2c3";
    const std::string live = ".vexilo-new-" + std::to_string(::getpid()) + "-" + host + "-d4e5f6";
    const std::string elsewhere = ".vexilo-new-" + std::to_string(child) + "-another.host-g7h8i9";
    for (const std::string& name : {dead, live, elsewhere}) {
        dir.mkdir("data/" + name);
        dir.write("data/" + name + "/VEXILO.CFG", "PATH=ICONS\r\n");
    }
    const std::string data = path("data");
    std::vector<std::string> kept{live, elsewhere, "vexilo"};
    std::sort(kept.begin(), kept.end());

    ASSERT_EQ(prepare(data.c_str(), nullptr).error, "");
    EXPECT_EQ(under("data"), kept);

    // Once the workspace exists, a start still clears what a killed one left.
    dir.mkdir("data/" + dead + "/ICONS");
    dir.write("data/" + dead + "/ICONS/X.ico", "x");
    ASSERT_EQ(prepare(data.c_str(), nullptr).error, "");
    EXPECT_EQ(under("data"), kept);
}

TEST_F(DesktopWorkspace, FailuresSayWhyAndLeaveNothingHalfMade) {
    // No place for it at all.
    WorkspaceResult r = prepare(nullptr, nullptr);
    EXPECT_TRUE(r.directory.empty());
    EXPECT_NE(r.error.find("HOME"), std::string::npos) << r.error;

    // The workspace's name is taken by a file: it is not replaced.
    dir.mkdir("taken");
    dir.write("taken/vexilo", "a file");
    std::string taken = path("taken");
    r = prepare(taken.c_str(), nullptr);
    EXPECT_NE(r.error.find(path("taken/vexilo")), std::string::npos) << r.error;
    EXPECT_EQ(dir.read("taken/vexilo"), "a file");

    // The disk fills while the demo files are copied: no workspace, and no
    // temporary directory left behind.
    SmallDisk disk(dir / "small", "8k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
    dir.write("demo/BIG.ico", std::string(64 * 1024, '\x01'));
    std::string small = path("small");
    r = prepare(small.c_str(), nullptr);
    EXPECT_TRUE(r.directory.empty());
    EXPECT_NE(r.error.find(std::strerror(ENOSPC)), std::string::npos) << r.error;
    EXPECT_EQ(dir.list("small"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexilo::testing
