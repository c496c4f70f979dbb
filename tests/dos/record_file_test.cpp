/*
 * Exercises RecordFile, which moves fixed-size records between memory and a file, against real
 * files, links, a FIFO and small tmpfs mounts in a temporary directory. A file is opened by
 * create, which empties it, or by tryOpen, which answers false when it cannot; reads and writes
 * then start at the current record and advance it, and seek moves it. Other failures arrive as a
 * RuntimeError, caught through thrownBy, with a code and a place that names the operation and the
 * file. Erase comes after close and concerns a file that create made.
 */
#include "dos/record_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "dos/runtime_error.h"
#include "support/thrown_by.h"
#include "dos/temp_dir.h"
#include "shell/run_program.h"

namespace vexilo {
namespace {

using test::thrownBy;

// The byte counts in the tests are chosen against this size: 2700 is three records, 1000 is one
// and a partial one.
constexpr uint32_t Rec = 900;

using Record = std::array<char, Rec>;

// A record of one repeated letter shows at once when a transfer lands in the wrong place or is cut
// short.
Record filled(char c) {
    Record r;
    r.fill(c);
    return r;
}

class RecordFileTest : public testing::TempDirTest {};

TEST_F(RecordFileTest, CreateEmptiesAnExistingFileAndMatchesCase) {
    // Three old records, so that the single one left at the end proves the file was emptied and
    // not just overwritten at the front.
    makeFile("Lib.ico", std::string(2700, 'x'));
    RecordFile f;
    f.create("LIB.ICO", Rec);
    EXPECT_TRUE(f.isOpen());
    EXPECT_EQ(f.hostName(), "Lib.ico");
    EXPECT_EQ(f.size(), 0);
    f.write(filled('a').data());
    f.close();
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(contentOf("Lib.ico"), std::string(900, 'a'));
}

TEST_F(RecordFileTest, ReadRecordsTakesWhatTheFileHoldsAndAtLeastOne) {
    // Five whole records and a partial one: blocks of up to three from
    // record 1 give 3, then 1 (the partial record is no record), then the
    // short-read error, and each block holds the records in order.
    std::string bytes;
    for (char c = 'a'; c <= 'e'; ++c) bytes += std::string(Rec, c);
    makeFile("big.ico", bytes + std::string(450, 'z'));
    RecordFile f;
    ASSERT_TRUE(f.tryOpen("big.ico", Rec, false));
    std::array<char, 3 * Rec> block{};
    // From record 1 the first block takes b, c and d, leaving the position at 4. Then only e is
    // whole, and after it the 450 bytes left make no record, so the third call throws.
    f.seek(1);
    ASSERT_EQ(f.readRecords(block.data(), 3), 3);
    EXPECT_EQ(std::string(block.data(), 3 * Rec), bytes.substr(Rec, 3 * Rec));
    ASSERT_EQ(f.readRecords(block.data(), 3), 1);
    EXPECT_EQ(std::string(block.data(), Rec), std::string(Rec, 'e'));
    EXPECT_EQ(thrownBy([&] { f.readRecords(block.data(), 3); }).code, ShortReadError);
}

TEST_F(RecordFileTest, SizeCountsWholeRecordsOnly) {
    const struct {
        std::size_t bytes;
        int32_t records;
    } cases[] = {{0, 0}, {899, 0}, {900, 1}, {1000, 1}, {1800, 2}, {3599, 3}, {3600, 4}};
    // Size rounds down: 3599 bytes are three records with 899 bytes over, and one byte more makes
    // the fourth.
    for (const auto& c : cases) {
        makeFile("f.ico", std::string(c.bytes, 'z'));
        RecordFile f;
        ASSERT_TRUE(f.tryOpen("f.ico", Rec, false));
        EXPECT_EQ(f.size(), c.records) << c.bytes << " bytes";
    }
}

TEST_F(RecordFileTest, WritesAndReadsRecordsByPosition) {
    RecordFile f;
    f.create("f.ico", Rec);
    for (char c : {'a', 'b', 'c'}) f.write(filled(c).data());
    // The three writes left the position at 3. Going back to 1 puts B and C over records 1 and 2,
    // and size, still 3, is then the place to append d.
    f.seek(1);
    f.write(filled('B').data());  // rewrite in place, position advances
    f.write(filled('C').data());
    f.seek(f.size());
    f.write(filled('d').data());  // append at the end
    EXPECT_EQ(f.size(), 4);
    Record r;
    const char expected[] = {'a', 'B', 'C', 'd'};
    f.seek(0);
    for (char c : expected) {
        f.read(r.data());
        EXPECT_EQ(r, filled(c));
    }
}

TEST_F(RecordFileTest, ReadBeyondTheEndIsShortRead) {
    makeFile("f.ico", std::string(1000, 'q'));  // one record and a partial one
    RecordFile f;
    ASSERT_TRUE(f.tryOpen("f.ico", Rec, true));
    Record r;
    // Record 1 has only 100 of its bytes in the file and record 2 starts at 1800, past the end at
    // 1000; both must give the same error.
    for (int32_t record : {1, 2}) {
        f.seek(record);
        RuntimeError e = thrownBy([&] { f.read(r.data()); });
        EXPECT_EQ(e.code, ShortReadError) << "record " << record;
        EXPECT_NE(e.place.find("read of f.ico"), std::string::npos) << e.place;
    }
}

TEST_F(RecordFileTest, SeekOutsideTheFileFailsOnUse) {
    RecordFile f;
    f.create("f.ico", Rec);
    f.write(filled('a').data());
    // A negative position is refused by seek itself, while one past the end is accepted and fails
    // only when written to.
    EXPECT_EQ(thrownBy([&] { f.seek(-1); }).code, EINVAL);
    // Writing past the end would leave a gap of records nobody wrote.
    f.seek(3);
    EXPECT_EQ(thrownBy([&] { f.write(filled('x').data()); }).code, EINVAL);
    // The refused write must not have lengthened the file.
    EXPECT_EQ(f.size(), 1);
}

TEST_F(RecordFileTest, FullDiskGivesTheSystemCodeAndNames) {
    testing::SmallDisk disk(at("FULL"), "4k");
    // Mounting needs privileges the test run may lack, so the test is skipped rather than failed.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
    RecordFile f;
    f.create("FULL\\f.ico", Rec);
    // Ten records are 9000 bytes, more than the 4096 of the disk, so one of the writes has to
    // fail.
    RuntimeError e = thrownBy([&] {
        for (int i = 0; i < 10; ++i) f.write(filled('a').data());
    });
    EXPECT_EQ(e.code, ENOSPC);
    EXPECT_EQ(e.place, std::string("write of FULL/f.ico: ") + std::strerror(ENOSPC));
    EXPECT_EQ(runtimeErrorReport(e),
              "Runtime error 28 at write of FULL/f.ico: " + std::string(std::strerror(ENOSPC)));
}

// The file the program keeps for itself is never reached through a link and
// is only ever a regular file: whatever else has its name is reported and
// left exactly as it was, and nothing is created anywhere.
TEST_F(RecordFileTest, CreateTakesOnlyARegularFileOfItsOwn) {
    makeFile("target.ico", std::string(1800, 't'));
    ASSERT_EQ(symlink("target.ico", "link.ico"), 0);
    ASSERT_EQ(symlink("nowhere.ico", "dangling.ico"), 0);
    ASSERT_EQ(symlink("/dev/zero", "zero.ico"), 0);
    ASSERT_EQ(mkfifo("pipe.ico", 0644), 0);
    makeDir("dir.ico");
    // The code tells the cases apart: ELOOP for a link whatever it points to, EINVAL for a FIFO or
    // device, EISDIR for a directory. The link to /dev/zero shows that being a link is what gets
    // reported, not the kind of its target.
    const struct {
        const char* name;
        int code;
        const char* why;
    } cases[] = {
        {"link.ico", ELOOP, "a symbolic link, not followed"},
        {"dangling.ico", ELOOP, "a symbolic link, not followed"},
        {"zero.ico", ELOOP, "a symbolic link, not followed"},
        {"pipe.ico", EINVAL, "not a regular file"},
        {"/dev/full", EINVAL, "not a regular file"},
        {"dir.ico", EISDIR, std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        RecordFile f;
        RuntimeError e = thrownBy([&] { f.create(c.name, Rec); });
        EXPECT_EQ(e.code, c.code) << c.name;
        EXPECT_EQ(e.place, std::string("create of ") + c.name + ": " + c.why);
        EXPECT_FALSE(f.isOpen());
    }
    // Following link.ico would have emptied this file, and following dangling.ico would have
    // created nowhere.ico.
    EXPECT_EQ(contentOf("target.ico"), std::string(1800, 't'));
    EXPECT_FALSE(std::filesystem::exists("nowhere.ico"));
    EXPECT_TRUE(std::filesystem::is_symlink("link.ico"));
    EXPECT_TRUE(std::filesystem::is_fifo("pipe.ico"));
}

TEST_F(RecordFileTest, WritesABlockOfRecordsInOneCall) {
    RecordFile f;
    f.create("f.ico", Rec);
    std::string block = std::string(Rec, 'a') + std::string(Rec, 'b') + std::string(Rec, 'c');
    // Only the difference is compared, so transfers counted during create do not matter.
    const uint64_t before = f.transfers();
    f.writeRecords(block.data(), 3);
    EXPECT_EQ(f.transfers() - before, 1u);
    EXPECT_EQ(f.size(), 3);
    // A count of zero is an error, not an empty write, and the contents checked below show it
    // added nothing.
    EXPECT_EQ(thrownBy([&] { f.writeRecords(block.data(), 0); }).code, EINVAL);
    f.close();
    EXPECT_EQ(contentOf("f.ico"), block);
}

// Erase deletes the file by its name only while that name still names the
// file created: what another program has put there since stays.
TEST_F(RecordFileTest, EraseOnlyTheFileItCreated) {
    const struct {
        const char* what;
        // Plain function pointers suffice because the lambdas capture nothing. An ASSERT inside
        // one leaves only that lambda, not the test.
        void (*meanwhile)();
        bool leftBehind;
    } cases[] = {
        {"untouched", [] {}, false},
        {"removed", [] { ASSERT_EQ(unlink("work.dat"), 0); }, false},
        {"made anew by another run",
         [] {
             ASSERT_EQ(unlink("work.dat"), 0);
             makeFile("work.dat", "theirs");
         },
         true},
        {"renamed over",
         [] {
             makeFile("other", "theirs");
             ASSERT_EQ(rename("other", "work.dat"), 0);
         },
         true},
        {"a directory now",
         [] {
             ASSERT_EQ(unlink("work.dat"), 0);
             makeDir("work.dat");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have left a file or a directory under this name, and create
        // refuses a directory.
        std::filesystem::remove_all("work.dat");
        RecordFile f;
        f.create("work.dat", Rec);
        f.write(filled('m').data());
        // This runs while f is still open, so the created file's inode stays in use and a new file
        // under the name cannot be given the same number.
        c.meanwhile();
        // Erase refuses an open file, and the refusal must leave f able to be closed and erased
        // afterwards.
        EXPECT_EQ(thrownBy([&] { f.erase(); }).code, EBUSY) << "still open";
        f.close();
        f.erase();
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status("work.dat")), c.leftBehind);
        // The case that leaves a directory has no contents to compare.
        if (c.leftBehind && std::filesystem::is_regular_file("work.dat")) {
            EXPECT_EQ(contentOf("work.dat"), "theirs");
        }
        // This must not throw, unlike erase on an object that never created a file, which gives
        // EBADF.
        f.erase();  // a second time: nothing more to do
    }
}

TEST_F(RecordFileTest, TryOpenRefusesWhatIsNotAnExistingFile) {
    makeDir("dir.ico");
    makeFile("plain");
    RecordFile f;
    // Opening for writing must not create a missing file either, so both modes get the same
    // refusals.
    for (bool writable : {false, true}) {
        EXPECT_FALSE(f.tryOpen("missing.ico", Rec, writable));
        EXPECT_FALSE(f.tryOpen("dir.ico", Rec, writable));
        EXPECT_FALSE(f.tryOpen("plain\\below.ico", Rec, writable));
        EXPECT_FALSE(f.tryOpen("", Rec, writable));
        // The length 7 keeps the NUL in the name; cut off there it would be plain, which exists
        // and could be opened.
        EXPECT_FALSE(f.tryOpen(std::string_view("plain\0x", 7), Rec, writable));
        EXPECT_FALSE(f.isOpen());
    }
}

TEST_F(RecordFileTest, TryOpenOfAFifoReturnsAtOnce) {
    // A FIFO named like an icon or work file must be refused, not waited on:
    // opening one for reading blocks until a writer comes. The alarm turns a
    // wait into a failure of the child.
    ASSERT_EQ(mkfifo("pipe.ico", 0644), 0);
    // The open runs in a child process, as a death test. If it waits, SIGALRM kills the child
    // after five seconds, which is not an exit with code 0; a FIFO wrongly opened gives exit code
    // 1.
    EXPECT_EXIT(
        {
            alarm(5);
            RecordFile f;
            bool opened = f.tryOpen("PIPE.ICO", Rec, false);
            std::_Exit(opened ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RecordFileTest, ReadOnlyFileRefusesWrites) {
    makeFile("f.ico", std::string(900, 'a'));
    RecordFile f;
    ASSERT_TRUE(f.tryOpen("F.ICO", Rec, false));
    // The file opens normally, and the mode shows only at the first write, which must fail without
    // changing the contents.
    RuntimeError e = thrownBy([&] { f.write(filled('b').data()); });
    EXPECT_EQ(e.code, EBADF);
    EXPECT_NE(e.place.find("write of f.ico"), std::string::npos) << e.place;
    f.close();
    EXPECT_EQ(contentOf("f.ico"), std::string(900, 'a'));
}

TEST_F(RecordFileTest, CreateAndEraseFailuresThrow) {
    makeFile("plain");
    makeDir("dir");
    RecordFile f;
    RuntimeError e = thrownBy([&] { f.create("plain\\x.ico", Rec); });
    EXPECT_EQ(e.code, ENOTDIR);
    EXPECT_EQ(e.place, std::string("create of plain/x.ico: ") + std::strerror(ENOTDIR));
    EXPECT_EQ(thrownBy([&] { f.create("dir", Rec); }).code, EISDIR);
    // Both creates above failed, so f has no file of its own to erase.
    EXPECT_EQ(thrownBy([&] { f.erase(); }).code, EBADF) << "nothing created to erase";
    // A directory whose entries cannot change: the unlink itself fails.
    testing::SmallDisk disk(at("RO"), "4k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(disk.error());
    f.create("RO\\f.ico", Rec);
    // The file has to be closed before the remount, since the kernel refuses to make a file system
    // read-only while a file on it is open for writing.
    f.close();
    ASSERT_EQ(::mount(nullptr, at("RO").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    e = thrownBy([&] { f.erase(); });
    EXPECT_EQ(e.code, EROFS);
    EXPECT_EQ(e.place, std::string("erase of RO/f.ico: ") + std::strerror(EROFS));
}

TEST_F(RecordFileTest, OperationsOnAClosedFileThrow) {
    RecordFile f;
    Record r{};
    // A new RecordFile starts closed, and size, seek, read and write must each report that as
    // EBADF instead of touching a descriptor.
    EXPECT_EQ(thrownBy([&] { f.size(); }).code, EBADF);
    EXPECT_EQ(thrownBy([&] { f.seek(0); }).code, EBADF);
    EXPECT_EQ(thrownBy([&] { f.read(r.data()); }).code, EBADF);
    EXPECT_EQ(thrownBy([&] { f.write(r.data()); }).code, EBADF);
    f.close();  // closing a closed file does nothing
}

}  // namespace
}  // namespace vexilo
