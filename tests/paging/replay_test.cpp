// Paging through vexilo-replay: an icon file of 1 000 icons loaded as a
// user would, the view moved, the title checked by the script itself, and
// the first page snapped against the same steps without any paging.
#include <gtest/gtest.h>

#include <string>

#include "shell/run_program.h"

namespace vexilo::testing {
namespace {

class PagingReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("VEXILO.CFG", "PATH=ICONS\r\n");
        dir_.mkdir("ICONS");
        dir_.write("ICONS/BIG.ico", iconFile(1000, 0));
        dir_.write("ICONS/MORE.ico", iconFile(30, 7));
    }
    // A leading record and `icons` pictures, each with clear pixels and a
    // pattern of its own.
    static std::string iconFile(int icons, int seed) {
        std::string bytes(900, '\0');
        for (int n = 1; n <= icons; ++n)
            for (int i = 0; i < 900; ++i)
                bytes.push_back(static_cast<char>(i % 7 == 0 ? 16 : (n * 5 + i / 30 + seed) % 16));
        return bytes;
    }
    RunResult replay(const std::string& script) { return runReplay(dir_, script); }
    std::string snap(const std::string& name) const { return dir_.read(name); }

    TempDir dir_;
};

constexpr const char* LoadBig = "key L\nkey BIG\nkey Enter\n";

TEST_F(PagingReplayTest, TheFirstPageAfterPagingIsTheFirstPageWithout) {
    // Icon 23 deleted, then the view moved away and back by every means.
    const std::string steps = std::string(LoadBig) + "click 40 40\nkey d\n";
    const RunResult plain = replay(steps + "snap plain.png\nclick 70 10\nsnap plain2.png\nkey q\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const RunResult paged = replay(steps +
                                   "key PgDn\nkey Down\nwheel 3\nkey End\nkey PgUp\nwheel -2\nkey Home\n"
                                   "snap paged.png\nclick 70 10\nkey PgDn\nkey PgUp\nsnap paged2.png\nkey q\n");
    ASSERT_EQ(paged.exitCode, 0) << paged.err;
    EXPECT_TRUE(snap("plain.png") == snap("paged.png"));
    EXPECT_TRUE(snap("plain2.png") == snap("paged2.png"));
    EXPECT_FALSE(snap("plain.png") == snap("plain2.png"));  // the selection moved
}

TEST_F(PagingReplayTest, TheScriptChecksTheTitleAsTheViewAndTheLibraryChange) {
    const RunResult r = replay(std::string("title Vexilo\n") + LoadBig +
                               "title Vexilo - icons 1-273 of 1000\n"
                               "key PgDn\n"
                               "title Vexilo - icons 274-546 of 1000\n"
                               // Load keeps the view; the count grows.
                               "key L\nkey MORE\nkey Enter\n"
                               "title Vexilo - icons 274-546 of 1030\n"
                               "key End\n"
                               "title Vexilo - icons 778-1030 of 1030\n"
                               // A notch is taken before the next step comes.
                               "wheel -2\n"
                               "title Vexilo - icons 736-1008 of 1030\n"
                               "key C\n"
                               "title Vexilo\n"
                               "key q\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(PagingReplayTest, AMismatchedTitleFailsTheReplayWithItsLine) {
    const RunResult r = replay(std::string(LoadBig) + "key PgDn\ntitle Vexilo\nkey q\n");
    EXPECT_EQ(r.exitCode, 65);
    EXPECT_EQ(r.err, "vexilo-replay: test.replay:5: the title is \"Vexilo - icons 274-546 of 1000\", not \"Vexilo\"\n");
}

}  // namespace
}  // namespace vexilo::testing
