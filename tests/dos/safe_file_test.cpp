#include "dos/safe_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/temp_dir.h"

namespace vexilo {
namespace {

class SafeFileTest : public testing::TempDirTest {
protected:
    // Names in dir apart from the expected ones: leftover temporary files.
    static std::vector<std::string> entriesOf(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(SafeFileTest, CommitReplacesTheTargetOnlyAtTheEnd) {
    makeFile("lib.ico", "old");
    SafeFile f;
    ASSERT_TRUE(f.begin(at("lib.ico")));
    ASSERT_TRUE(f.write("new ", 4));
    ASSERT_TRUE(f.write("content", 7));
    EXPECT_EQ(contentOf("lib.ico"), "old");  // untouched until commit
    // The temporary file has no name while it is written.
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{"lib.ico"});
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(f.error(), 0);
    EXPECT_EQ(contentOf("lib.ico"), "new content");
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{"lib.ico"});
    EXPECT_EQ(std::filesystem::status("lib.ico").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644));
}

TEST_F(SafeFileTest, RelativeTargetAndNewFile) {
    SafeFile f;
    ASSERT_TRUE(f.begin("fresh.ico"));
    ASSERT_TRUE(f.write("abc", 3));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(contentOf("fresh.ico"), "abc");
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{"fresh.ico"});
}

TEST_F(SafeFileTest, AbandonAndDestructorLeaveNoTrace) {
    makeFile("lib.ico", "old");
    {
        SafeFile f;
        ASSERT_TRUE(f.begin(at("lib.ico")));
        ASSERT_TRUE(f.write("xyz", 3));
    }
    SafeFile g;
    ASSERT_TRUE(g.begin(at("other.ico")));
    g.abandon();
    EXPECT_FALSE(g.write("x", 1));
    EXPECT_FALSE(g.commit());
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{"lib.ico"});
    EXPECT_EQ(contentOf("lib.ico"), "old");
}

TEST_F(SafeFileTest, MissingDirectoryFailsAtBegin) {
    makeFile("plain");
    SafeFile f;
    const struct {
        std::string target;
        int error;
    } cases[] = {{at("nowhere/lib.ico"), ENOENT}, {at("plain/lib.ico"), ENOTDIR}, {"", ENOENT}, {at("sub/"), EISDIR}};
    for (const auto& c : cases) {
        EXPECT_FALSE(f.begin(c.target)) << c.target;
        EXPECT_EQ(f.error(), c.error) << c.target;
        EXPECT_FALSE(f.write("x", 1));
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{"plain"});
}

TEST_F(SafeFileTest, DirectoryTargetFailsAtBeginWithoutHarm) {
    makeDir("lib.ico");
    makeFile("lib.ico/inside", "keep");
    SafeFile f;
    EXPECT_FALSE(f.begin(at("lib.ico")));
    EXPECT_EQ(f.error(), EISDIR);
    EXPECT_FALSE(f.write("data", 4));
    EXPECT_FALSE(f.commit());
    EXPECT_TRUE(std::filesystem::is_directory("lib.ico"));
    EXPECT_EQ(contentOf("lib.ico/inside"), "keep");
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{"lib.ico"});
}

TEST_F(SafeFileTest, VeryLongTargetNameStillGetsATemporaryFile) {
    const std::string name(250, 'n');
    SafeFile f;
    ASSERT_TRUE(f.begin(at(name))) << f.error();
    ASSERT_TRUE(f.write("x", 1));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(entriesOf(dir_), std::vector<std::string>{name});
}

TEST_F(SafeFileTest, FullFileSystemFailsAndKeepsTheOldTarget) {
    makeDir("small");
    if (mount("tmpfs", at("small").c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string dir;
        ~Unmount() { umount(dir.c_str()); }
    } unmount{at("small")};

    makeFile("small/lib.ico", "old");
    const std::string chunk(16 * 1024, 'c');
    SafeFile f;
    ASSERT_TRUE(f.begin(at("small/lib.ico")));
    bool failed = false;
    for (int i = 0; i < 16 && !failed; ++i) failed = !f.write(chunk.data(), chunk.size());
    if (!failed) failed = !f.commit();
    EXPECT_TRUE(failed);
    EXPECT_EQ(f.error(), ENOSPC);
    EXPECT_EQ(contentOf("small/lib.ico"), "old");
    EXPECT_EQ(entriesOf(at("small")), std::vector<std::string>{"lib.ico"});
}

}  // namespace
}  // namespace vexilo
