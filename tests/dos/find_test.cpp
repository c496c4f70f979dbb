/*
 * Checks DOS-style file searching: first the wildcard matcher alone, from a table of patterns and
 * names, then whole searches over real files in a temporary directory. A search starts with
 * FindFirst, which fills a SearchRec, and goes on with FindNext on that same record; 0 means a
 * match was stored, another code says why there is none. Relative patterns start at the temporary
 * directory, and directory names are found in any letter case.
 */
#include "dos/find.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/temp_dir.h"

namespace vexilo {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// A star takes any run of characters, even none, a question mark exactly one, and case is ignored.
// A closing .* also accepts a name without a dot, so README.* takes readme but not readme2. For
// L*B.ICO against lxxbxxb.ico the star must try again past the first b.
TEST(DosWildcard, MatchesLikeDos) {
    const WildcardCase cases[] = {
        {"*.*", "README", true},  // names without a dot too
        {"*.**", "README", true},  // a run of stars is one star
        {"*.*", "a.ico", true},
        {"*.*", "archive.tar.gz", true},
        {"*", "README", true},
        {"*.ICO", "a.ico", true},
        {"*.ICO", "x.Ico", true},
        {"*.ICO", "LIB.ICO", true},
        {"*.ICO", "a.icon", false},
        {"*.ICO", "ico", false},
        {"*.ICO", "aico", false},
        {"*.ICO", ".ico", true},
        {"README.*", "readme", true},
        {"README.*", "readme.txt", true},
        {"README.*", "readme2", false},
        {"?.ico", "a.ico", true},
        {"?.ico", ".ico", false},
        {"?.ico", "ab.ico", false},
        {"L??.ICO", "lib.ico", true},
        {"L??.ICO", "li.ico", false},
        {"L*B.ICO", "lb.ico", true},
        {"L*B.ICO", "library.c.ico", false},
        {"L*B.ICO", "lxxbxxb.ico", true},
        {"*B*", "abc", true},
        {"*B*", "acd", false},
        {"ABC*", "abc", true},  // a star at the end matches nothing too
        {"LIB.ICO", "lib.ico", true},
        {"LIB.ICO", "lib.ic", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const WildcardCase& c : cases)
        EXPECT_EQ(dosWildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

class FindTest : public testing::TempDirTest {
protected:
    // The loop stops at any nonzero code, so a missing directory gives an empty list just as no
    // match does; tests that care about the code call FindFirst themselves.
    std::vector<std::string> all(const std::string& pattern, uint8_t attributes = AnyFile) {
        std::vector<std::string> names;
        SearchRec rec;
        for (int r = FindFirst(pattern, attributes, rec); r == 0; r = FindNext(rec)) names.push_back(rec.name);
        return names;
    }
};

TEST_F(FindTest, MissingDirectoryIsPathNotFound) {
    makeFile("plain");
    SearchRec rec;
    EXPECT_EQ(FindFirst("NOWHERE\\*.*", AnyFile, rec), DosPathNotFound);
    EXPECT_EQ(FindFirst("C:" + dosDir() + "\\NOWHERE\\*.ICO", AnyFile, rec), DosPathNotFound);
    EXPECT_EQ(FindFirst("plain\\*.*", AnyFile, rec), DosPathNotFound);  // a file is no directory
    // A NUL byte would cut the name short on the host, to a directory that
    // exists; no directory has such a name.
    makeDir("Icons");
    // The length 11 keeps the NUL and what follows it; without it the string would end after
    // Icons.
    EXPECT_EQ(FindFirst(std::string("Icons\0X\\*.*", 11), AnyFile, rec), DosPathNotFound);
    EXPECT_EQ(FindFirst(std::string("Icons\\\0\\*.*", 11), AnyFile, rec), DosPathNotFound);
}

TEST_F(FindTest, EmptyDirectoryHasNoMoreFiles) {
    makeDir("empty");
    SearchRec rec;
    // With *.* an empty directory yields nothing, so no dot entries are reported.
    EXPECT_EQ(FindFirst("EMPTY\\*.*", AnyFile, rec), DosNoMoreFiles);
    EXPECT_EQ(FindNext(rec), DosNoMoreFiles);
}

TEST_F(FindTest, ListsMatchesSortedWithDirectoriesAndWholeNames) {
    makeDir("Icons");
    const std::string longName = "a-rather-long-icon-file-name.ico";
    for (const char* n : {"b.ico", "A.ICO", "c.Ico", "notes.txt", "x.icon", "README"}) makeFile(std::string("Icons/") + n);
    makeFile("Icons/" + longName);
    makeDir("Icons/sub.ico");
    makeDir("Icons/Folder");

    // The order is bytewise, capitals before small letters, and the directory sub.ico counts as a
    // match because AnyFile includes directories.
    EXPECT_EQ(all("icons\\*.ICO"),
              (std::vector<std::string>{"A.ICO", longName, "b.ico", "c.Ico", "sub.ico"}));
    EXPECT_EQ(all("C:" + dosDir() + "\\ICONS\\*.*"),
              (std::vector<std::string>{"A.ICO", "Folder", "README", longName, "b.ico", "c.Ico", "notes.txt",
                                        "sub.ico", "x.icon"}));
    // Without the directory bit only files are found.
    EXPECT_EQ(all("icons/*.ico", ArchiveAttr), (std::vector<std::string>{"A.ICO", longName, "b.ico", "c.Ico"}));
}

TEST_F(FindTest, ReportsAttributesAndCurrentDirectory) {
    makeDir("Folder");
    makeFile("file.ico");
    SearchRec rec;
    // Folder comes first because F sorts before f, which lets the test expect a fixed order.
    ASSERT_EQ(FindFirst("*.*", AnyFile, rec), 0);
    EXPECT_EQ(rec.name, "Folder");
    EXPECT_EQ(rec.attr, DirectoryAttr);
    ASSERT_EQ(FindNext(rec), 0);
    EXPECT_EQ(rec.name, "file.ico");
    EXPECT_EQ(rec.attr, ArchiveAttr);
    EXPECT_EQ(FindNext(rec), DosNoMoreFiles);
    EXPECT_EQ(all("C:*.ICO"), std::vector<std::string>{"file.ico"});
}

TEST_F(FindTest, ANewSearchForgetsTheLastOne) {
    makeDir("one");
    makeDir("two");
    makeFile("one/a.ico");
    makeFile("one/b.ico");
    makeFile("two/z.ico");
    SearchRec rec;
    // This leaves b.ico still to be found, so the next FindFirst must drop it for FindNext to
    // report the end.
    ASSERT_EQ(FindFirst("one\\*.ico", AnyFile, rec), 0);
    ASSERT_EQ(FindFirst("two\\*.ico", AnyFile, rec), 0);
    EXPECT_EQ(rec.name, "z.ico");
    EXPECT_EQ(FindNext(rec), DosNoMoreFiles);
    // A search that fails to start also clears the record, so FindNext finds no leftovers.
    EXPECT_EQ(FindFirst("missing\\*.ico", AnyFile, rec), DosPathNotFound);
    EXPECT_EQ(FindNext(rec), DosNoMoreFiles);
}

}  // namespace
}  // namespace vexilo
