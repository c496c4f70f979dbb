#include "dos/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/temp_dir.h"
#include "support/storage_recorder.h"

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


// ---- what a name may stand for --------------------------------------------

namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

bool writeFile(const std::string& target, const std::string& content) {
    SafeFile f;
    return f.begin(target) && f.write(content.data(), content.size()) && f.commit();
}

// The umask in force for one scope.
struct ScopedUmask {
    explicit ScopedUmask(mode_t m) : old(::umask(m)) {}
    ~ScopedUmask() { ::umask(old); }
    mode_t old;
};

}  // namespace

TEST_F(SafeFileTest, NewFileTakesTheUmask) {
    const struct {
        mode_t umask, mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    for (const auto& c : cases) {
        ScopedUmask scoped(c.umask);
        const std::string name = "new" + std::to_string(c.umask);
        ASSERT_TRUE(writeFile(at(name), "x"));
        EXPECT_EQ(modeOf(name), c.mode) << "umask " << std::oct << c.umask;
    }
}

TEST_F(SafeFileTest, ReplacedFileKeepsItsModeAndOwner) {
    ScopedUmask scoped(022);
    // Set-id and sticky bits too: a mode mask of 0777 would lose them.
    for (mode_t mode : {0600, 0640, 0664, 0620, 0200, 02640, 04755, 01777}) {
        const std::string name = "m" + std::to_string(mode);
        makeFile(name, "old");
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        ASSERT_TRUE(writeFile(at(name), "new"));
        EXPECT_EQ(contentOf(name), "new");
        EXPECT_EQ(modeOf(name), mode) << std::oct << mode;
    }
    makeFile("owned", "old");
    if (::chown("owned", 1234, 5678) != 0) GTEST_SKIP() << "cannot give a file away: " << std::strerror(errno);
    ASSERT_TRUE(writeFile(at("owned"), "new"));
    struct stat st {};
    ASSERT_EQ(::stat("owned", &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
}

// Names that cannot be written are refused at begin, and whatever they
// stand for stays exactly as it was.
TEST_F(SafeFileTest, RefusedTargetsStayAsTheyWere) {
    makeFile("locked", "old");
    ASSERT_EQ(::chmod("locked", 0444), 0);
    makeDir("dir");
    ASSERT_EQ(::symlink("nowhere/lib.ico", "dangling"), 0);
    ASSERT_EQ(::symlink("missing.ico", "dangling2"), 0);
    ASSERT_EQ(::symlink("loop2", "loop1"), 0);
    ASSERT_EQ(::symlink("loop1", "loop2"), 0);
    ASSERT_EQ(::symlink("dir", "todir"), 0);
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", "tonull"), 0);
    const std::vector<std::string> before = entriesOf(dir_);
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"locked", EACCES},  {"dangling", ENOENT}, {"dangling2", ENOENT}, {"loop1", ELOOP},
        {"todir", EISDIR},   {"fifo", EINVAL},     {"tonull", EINVAL},    {"dir", EISDIR},
        {"locked/x", ENOTDIR},
    };
    for (const auto& c : cases) {
        SafeFile f;
        EXPECT_FALSE(f.begin(at(c.name))) << c.name;
        EXPECT_EQ(f.error(), c.error) << c.name;
        EXPECT_FALSE(f.write("x", 1));
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(entriesOf(dir_), before);
    EXPECT_EQ(contentOf("locked"), "old");
    EXPECT_EQ(modeOf("locked"), 0444u);
    EXPECT_FALSE(std::filesystem::exists("missing.ico"));
    EXPECT_TRUE(std::filesystem::is_symlink("dangling2"));
}

// A link is written through: its target gets the content, the link stays.
TEST_F(SafeFileTest, LinksAreWrittenThrough) {
    makeDir("real/deeper");
    makeFile("real/deeper/lib.ico", "old");
    ASSERT_EQ(::chmod("real/deeper/lib.ico", 0600), 0);
    ASSERT_EQ(::symlink("deeper/lib.ico", "real/rel"), 0);  // relative to its own directory
    ASSERT_EQ(::symlink("real/rel", "chain"), 0);
    ASSERT_EQ(::symlink(at("real/deeper/lib.ico").c_str(), "abs"), 0);
    const struct {
        const char* name;
        const char* linkTarget;
    } cases[] = {{"real/rel", "deeper/lib.ico"}, {"chain", "real/rel"}, {"abs", nullptr}};
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFile(at(c.name), std::string("via ") + c.name)) << c.name;
        EXPECT_EQ(contentOf("real/deeper/lib.ico"), std::string("via ") + c.name);
        EXPECT_TRUE(std::filesystem::is_symlink(c.name)) << c.name;
        if (c.linkTarget) {
            EXPECT_EQ(std::filesystem::read_symlink(c.name), c.linkTarget);
        }
        EXPECT_EQ(modeOf("real/deeper/lib.ico"), 0600u);
    }
    EXPECT_EQ(entriesOf(at("real/deeper")), std::vector<std::string>{"lib.ico"});
}

// Crash safety first: a file with several names is replaced like any other,
// and its other names keep the old content.
TEST_F(SafeFileTest, HardLinkedFileIsReplacedAndTheOtherNameKeepsTheOld) {
    makeFile("a.ico", "old");
    ASSERT_EQ(::link("a.ico", "b.ico"), 0);
    ASSERT_TRUE(writeFile(at("a.ico"), "new"));
    EXPECT_EQ(contentOf("a.ico"), "new");
    EXPECT_EQ(contentOf("b.ico"), "old");
    struct stat st {};
    ASSERT_EQ(::stat("a.ico", &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// ---- sets of files ----------------------------------------------------------

namespace {

// A set of 100 files written and committed with the descriptor limits given
// (soft, hard); "" when all is well, else what went wrong.
std::string writeSetUnderLimit(const std::string& dir, rlim_t soft, rlim_t hard) {
    struct rlimit low = {soft, hard};
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return std::string("setrlimit: ") + std::strerror(errno);
    constexpr int Files = 100;
    SafeFileSet set;
    for (int i = 0; i < Files; ++i)
        if (!set.add(dir + "/f" + std::to_string(i))) return "add " + std::to_string(i);
    for (int i = 0; i < Files; ++i) {
        const std::string content = "file " + std::to_string(i);
        if (!set.begin() || !set.write(content.data(), content.size()))
            return "file " + std::to_string(i) + ": " + std::strerror(set.error());
    }
    if (!set.commit()) return std::string("commit: ") + std::strerror(set.error());
    auto names = std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
    if (names != Files) return std::to_string(names) + " names";
    for (int i = 0; i < Files; ++i) {
        std::ifstream in(dir + "/f" + std::to_string(i));
        std::string content((std::istreambuf_iterator<char>(in)), {});
        if (content != "file " + std::to_string(i)) return "content of f" + std::to_string(i);
    }
    return "";
}

}  // namespace

// More files than descriptors: the soft limit is raised to the hard one,
// and beyond the descriptors free the files complete so far are named and closed.
// A hard limit cannot be raised again, so that case runs in a child.
TEST_F(SafeFileTest, SetLargerThanTheDescriptorLimit) {
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    makeDir("soft");
    EXPECT_EQ(writeSetUnderLimit(at("soft"), 32, old.rlim_max), "");
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);

    makeDir("hard");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::string problem = writeSetUnderLimit(at("hard"), 32, 32);
        if (::write(report[1], problem.data(), problem.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string problem;
    char buf[256];
    for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) problem.append(buf, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(problem, "") << "hard limit 32";
}

// One name that cannot be written refuses the whole set before anything is
// created, and two names for one file are refused too (the second would
// overwrite the first).
TEST_F(SafeFileTest, SetIsCheckedNameByName) {
    makeFile("one", "old");
    makeDir("two");
    ASSERT_EQ(::symlink("one", "alias"), 0);
    SafeFileSet set;
    EXPECT_TRUE(set.add(at("one")));
    EXPECT_FALSE(set.add(at("two")));
    EXPECT_EQ(set.error(), EISDIR);
    EXPECT_FALSE(set.begin());
    set.reset();
    EXPECT_TRUE(set.add(at("one")));
    EXPECT_FALSE(set.add(at("alias")));
    EXPECT_EQ(set.error(), EINVAL);
    EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"alias", "one", "two"}));
    EXPECT_EQ(contentOf("one"), "old");
}

// A set that looks each name up at its add (for directories of very many
// files) refuses, replaces and writes as one that keeps the listing; and a
// file made after the set's first name keeps its mode when it is replaced.
TEST_F(SafeFileTest, SetLookingUpEachNameWritesAsOneKeepingTheListing) {
    for (bool lookUp : {false, true}) {
        SCOPED_TRACE(lookUp ? "each name looked up" : "listing kept");
        const std::string d = at(lookUp ? "look" : "list");
        makeDir(d);
        makeFile(d + "/old", "old");
        ASSERT_EQ(::chmod((d + "/old").c_str(), 0604), 0);
        makeDir(d + "/dir");
        SafeFileSet set;
        if (lookUp) set.lookUpEachName();
        EXPECT_FALSE(set.add(d + "/dir"));
        EXPECT_EQ(set.error(), EISDIR);
        set.reset();
        ASSERT_TRUE(set.add(d + "/old"));
        makeFile(d + "/late", "late");  // made after the directory was first looked at
        ASSERT_EQ(::chmod((d + "/late").c_str(), 0600), 0);
        ASSERT_TRUE(set.add(d + "/new"));
        ASSERT_TRUE(set.add(d + "/late"));
        for (const char* content : {"1", "2", "3"}) ASSERT_TRUE(set.begin() && set.write(content, 1));
        ASSERT_TRUE(set.commit()) << std::strerror(set.error());
        EXPECT_EQ(contentOf(d + "/old"), "1");
        EXPECT_EQ(contentOf(d + "/new"), "2");
        EXPECT_EQ(contentOf(d + "/late"), "3");
        EXPECT_EQ(modeOf(d + "/old"), 0604u);
        if (lookUp) {
            EXPECT_EQ(modeOf(d + "/late"), 0600u);
        }
        EXPECT_EQ(entriesOf(d), (std::vector<std::string>{"dir", "late", "new", "old"}));
    }
}

// Files already complete are not put in place when a later one fails: in a
// short set, written by the caller, and in a long one, whose files are
// written from threads and whose failure is told at a later call.
TEST_F(SafeFileTest, SetFailingLateReplacesNothing) {
    makeDir("small");
    if (mount("tmpfs", at("small").c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string dir;
        ~Unmount() { umount(dir.c_str()); }
    } unmount{at("small")};
    makeFile("small/a", "old a");
    makeFile("small/b", "old b");
    const std::string page(4096, 'p');
    for (int files : {3, 12}) {
        SCOPED_TRACE(std::to_string(files) + " files");
        SafeFileSet set;
        bool ok = set.add(at("small/a")) && set.add(at("small/b"));
        for (int i = 2; ok && i < files; ++i) ok = set.add(at("small/c" + std::to_string(i)));
        ASSERT_TRUE(ok);
        // A page each, and eight for the last: more than the 16k hold.
        for (int i = 0; ok && i < files; ++i) {
            ok = set.begin() && set.write(page.data(), page.size());
            for (int more = 0; ok && i == files - 1 && more < 7; ++more) ok = set.write(page.data(), page.size());
        }
        if (ok) ok = set.commit();
        EXPECT_FALSE(ok);
        EXPECT_EQ(set.error(), ENOSPC);
        EXPECT_EQ(contentOf("small/a"), "old a");
        EXPECT_EQ(contentOf("small/b"), "old b");
        EXPECT_EQ(entriesOf(at("small")), (std::vector<std::string>{"a", "b"}));
    }
}

namespace {

// Writes that fail with EIO from the failAt-th on (counted from 1).
std::atomic<int> writesSeen{0};
int failAt = 0;
ssize_t failingWrite(int fd, const void* data, std::size_t size) {
    if (++writesSeen >= failAt) {
        errno = EIO;
        return -1;
    }
    return realStorageCalls().write(fd, data, size);
}

}  // namespace

// A write that fails, whichever file of a long series it is and whichever
// thread makes it, fails the set with its errno before anything is put in
// place, and leaves no file behind.
TEST_F(SafeFileTest, FailedWriteOfASeriesPutsNothingInPlace) {
    StorageCalls calls = realStorageCalls();
    calls.write = failingWrite;
    const unsigned writersBefore = writeThreads();
    const int files = 40;
    for (unsigned writers : {0u, 2u}) {
        for (int failing : {1, 20, files}) {
            SCOPED_TRACE(std::to_string(writers) + " writing threads, write " + std::to_string(failing) + " fails");
            const std::string sub = "w" + std::to_string(writers) + "-" + std::to_string(failing);
            makeDir(sub);
            makeFile(sub + "/f0", "old");
            setWriteThreads(writers);
            writesSeen = 0;
            failAt = failing;
            useStorageCalls(&calls);
            SafeFileSet set;
            bool ok = true;
            for (int i = 0; ok && i < files; ++i) ok = set.add(at(sub + "/f" + std::to_string(i)));
            for (int i = 0; ok && i < files; ++i) ok = set.begin() && set.write("new", 3);
            if (ok) ok = set.commit();
            useStorageCalls(nullptr);
            setWriteThreads(writersBefore);
            EXPECT_FALSE(ok);
            EXPECT_EQ(set.error(), EIO);
            EXPECT_EQ(contentOf(sub + "/f0"), "old");
            EXPECT_EQ(entriesOf(at(sub)), std::vector<std::string>{"f0"});
        }
    }
}

// The first free name of a family, taken with link(): never a file that
// exists, whatever it is.
TEST_F(SafeFileTest, CommitAsNewNeverReplaces) {
    makeFile("R1", "one");
    makeDir("R2");
    ASSERT_EQ(::symlink("nowhere", "R3"), 0);
    SafeFileSet set;
    ASSERT_TRUE(set.add(at("R1")) && set.begin() && set.write("new", 3));
    std::string claimed;
    ASSERT_TRUE(set.commitAsNew([&](uint32_t n) { return at("R" + std::to_string(n)); }, 1, claimed));
    EXPECT_EQ(claimed, at("R4"));
    EXPECT_EQ(contentOf("R4"), "new");
    EXPECT_EQ(contentOf("R1"), "one");
    EXPECT_TRUE(std::filesystem::is_symlink("R3"));
    EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"R1", "R2", "R3", "R4"}));
}

// ---- the order of a commit ---------------------------------------------------

// All writes, then their flushes, then the links and renames, then one flush
// of the directory: on every road a file can take (unnamed or named, new or
// replacing one, flushed from one thread or several). Without the flush of a
// file before its rename, or of the directory after, a power cut could leave
// a name to an empty file or lose the new names.
TEST_F(SafeFileTest, CommitKeepsItsOrder) {
    const struct {
        const char* label;
        bool named;
        unsigned threads;
        int files;
        unsigned writers = 2;
    } cases[] = {
        {"one file", false, 16, 1},
        {"a series, written and flushed from threads", false, 16, 40},
        {"a series, flushed one after the other", false, 1, 40},
        {"a series, written by the caller", false, 16, 40, 0},
        {"named temporary files", true, 16, 40},
    };
    const unsigned threadsBefore = flushThreads(), writersBefore = writeThreads();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string sub = std::string("d") + std::to_string(&c - cases);
        makeDir(sub);
        std::vector<std::string> names;
        for (int i = 0; i < c.files; ++i) {
            names.push_back("f" + std::to_string(i));
            if (i % 2 == 1) makeFile(sub + "/" + names.back(), "old");  // half of them replace a file
        }
        useNamedTempsOnly(c.named);
        setFlushThreads(c.threads);
        setWriteThreads(c.writers);
        std::vector<testing::StorageEvent> events;
        {
            testing::StorageRecorder recorder;
            SafeFileSet set;
            for (const std::string& name : names) ASSERT_TRUE(set.add(at(sub + "/" + name)));
            const std::string page(4096, 'p');
            for (std::size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(set.begin() && set.write(page.data(), page.size()) && set.write("x", 1));
            ASSERT_TRUE(set.commit()) << std::strerror(set.error());
            events = recorder.events();
        }
        useNamedTempsOnly(false);
        setFlushThreads(threadsBefore);
        setWriteThreads(writersBefore);
        EXPECT_EQ(testing::commitOrderProblem(events, names), "");
        for (const std::string& name : names) EXPECT_EQ(contentOf(sub + "/" + name), std::string(4096, 'p') + "x");
    }
}

// ---- temporary files ----------------------------------------------------------

namespace {

// Runs body in a child process, which body ends with die(); returns its pid.
void die() { ::raise(SIGKILL); }

template <class Body>
pid_t killedChild(Body body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return pid;
}

}  // namespace

// A run killed while it writes leaves nothing where unnamed files exist.
// Named temporary files are left where they do not, and beyond the
// descriptors a set may hold; the next write into the directory recognises
// them as stale and removes them.
TEST_F(SafeFileTest, KilledRunsLeaveNothingOrWhatTheNextWriteRemoves) {
    const std::string page(4096, 'k');
    const struct {
        const char* label;
        bool named;
        rlim_t limit;  // soft and hard in the child; 0 keeps them
        std::size_t left;
        bool atLeast;  // left is the least: how many depends on the descriptors open
    } cases[] = {
        {"unnamed temporary files", false, 0, 0, false},
        {"named temporary files", true, 0, 1 + 20, false},
        // Of 24 descriptors the test's own take some: of the 19 complete
        // files those beyond the rest are named.
        {"more files than descriptors", false, 24, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        makeFile("old.ico", "old");
        killedChild([&] {
            useNamedTempsOnly(c.named);
            if (c.limit) {
                struct rlimit low = {c.limit, c.limit};
                if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(1);
            }
            SafeFile f;
            if (!f.begin(at("old.ico")) || !f.write(page.data(), page.size())) ::_exit(1);
            SafeFileSet set;  // twenty files, all but the last complete
            for (int i = 0; i < 20; ++i)
                if (!set.add(at(std::string(1, 'f') += std::to_string(i)))) ::_exit(1);
            for (int i = 0; i < 20; ++i)
                if (!set.begin() || !set.write("x", 1)) ::_exit(1);
            die();
        });
        if (c.atLeast)
            EXPECT_GE(entriesOf(dir_).size(), 1 + c.left);
        else
            EXPECT_EQ(entriesOf(dir_).size(), 1 + c.left);
        ASSERT_TRUE(writeFile(at("other.ico"), "x"));
        EXPECT_EQ(entriesOf(dir_), (std::vector<std::string>{"old.ico", "other.ico"}));
        EXPECT_EQ(contentOf("old.ico"), "old");
        std::filesystem::remove("other.ico");
    }
}

// Only what is certainly stale goes: names of live processes, of other
// hosts, and anything else stay.
TEST_F(SafeFileTest, StaleTemporaryFilesAreRecognisedByPidAndHost) {
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    pid_t gone = killedChild(die);
    const std::string live = ".vexilo-" + std::to_string(::getppid()) + "-1-" + host + ".tmp";
    const std::string stale = ".vexilo-" + std::to_string(gone) + "-7-" + host + ".tmp";
    const std::string elsewhere = ".vexilo-" + std::to_string(gone) + "-7-another-host.tmp";
    for (const std::string& name : {live, stale, elsewhere, std::string(".vexilo-x-1-") + host + ".tmp",
                                    std::string("lib.ico"), std::string(".vexilo-") + std::to_string(gone) + ".tmp"})
        makeFile(name);
    removeStaleTemps(dir_);
    std::vector<std::string> expected = {live, elsewhere, std::string(".vexilo-x-1-") + host + ".tmp",
                                         std::string(".vexilo-") + std::to_string(gone) + ".tmp", "lib.ico"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(dir_), expected);
}

}  // namespace
}  // namespace vexilo
