#include "dos/paths.h"

#include <gtest/gtest.h>

#include "dos/temp_dir.h"

namespace vexilo {
namespace {

class HostPathTest : public testing::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        makeDir("Icons/Sub");
        makeFile("Icons/Lib.ico");
        // Three entries that differ only in case.
        makeDir("data");
        makeDir("DATA");
        makeFile("Data");
    }
};

struct PathCase {
    const char* dos;
    const char* host;  // relative to the temporary directory
};

TEST_F(HostPathTest, RelativePathsResolveCaseAndSeparators) {
    const PathCase cases[] = {
        {"icons\\lib.ico", "Icons/Lib.ico"},
        {"ICONS/LIB.ICO", "Icons/Lib.ico"},
        {"C:icons\\LIB.ico", "Icons/Lib.ico"},    // drive letter dropped, still relative
        {"c:ICONS/sub\\", "Icons/Sub/"},          // mixed separators, trailing one kept
        {"Icons\\\\//Lib.ico", "Icons/Lib.ico"},  // doubled separators collapse
        {"icons\\NEW.ICO", "Icons/NEW.ICO"},      // missing file keeps its spelling
        {"icons\\New\\lib.ico", "Icons/New/lib.ico"},  // and so does all after it
        {"Missing\\ICONS", "Missing/ICONS"},
        {"icons\\.\\..\\ICONS\\lib.ico", "Icons/./../Icons/Lib.ico"},
        {"data", "data"},  // exact spelling wins over other case variants
        {"DATA", "DATA"},
        {"Data", "Data"},
        {"dATA", "DATA"},  // otherwise the first match in bytewise name order
        {"", ""},
        {"C:", ""},
    };
    // One resolver for all of them answers each exactly as a fresh lookup.
    PathResolver resolver;
    for (const PathCase& c : cases) {
        EXPECT_EQ(hostPath(c.dos), c.host) << "for " << c.dos;
        EXPECT_EQ(resolver.hostPath(c.dos), c.host) << "resolver, for " << c.dos;
    }
}

// A resolver reads each directory once: a name that appears afterwards in
// another letter case is not seen by it, while a fresh lookup sees it. (The
// exact spelling is still asked of the file system every time.)
TEST_F(HostPathTest, ResolverListsADirectoryOnce) {
    PathResolver resolver;
    EXPECT_EQ(resolver.hostPath("icons\\LIB1.ICO"), "Icons/LIB1.ICO");
    makeFile("Icons/lib2.ico");
    makeFile("Icons/LIB3.ICO");
    EXPECT_EQ(resolver.hostPath("icons\\LIB2.ICO"), "Icons/LIB2.ICO");
    EXPECT_EQ(resolver.hostPath("icons\\LIB3.ICO"), "Icons/LIB3.ICO");
    EXPECT_EQ(hostPath("icons\\LIB2.ICO"), "Icons/lib2.ico");
    EXPECT_EQ(PathResolver().hostPath("icons\\LIB2.ICO"), "Icons/lib2.ico");
}

TEST_F(HostPathTest, CaseVariantsResolveIndependentlyOfDirectoryOrder) {
    // Enough variants that readdir's order cannot pick the right one by luck.
    for (const char* n : {"mixB", "mIxb", "MixB", "MIXb", "MIXB", "miXB", "mixb.ico"}) makeFile(n);
    EXPECT_EQ(hostPath("mixb"), "MIXB");
    EXPECT_EQ(hostPath("MixB"), "MixB");
}

TEST_F(HostPathTest, LeadingSeparatorStartsAtTheRoot) {
    EXPECT_EQ(hostPath("\\"), "/");
    EXPECT_EQ(hostPath("C:/"), "/");
    EXPECT_EQ(hostPath("C:" + dosDir() + "\\ICONS\\lib.ICO"), at("Icons/Lib.ico"));
    EXPECT_EQ(hostPath(dir_ + "/icons/sub"), at("Icons/Sub"));
    EXPECT_EQ(hostPath(dosDir() + "\\Icons\\none"), at("Icons/none"));
}

TEST_F(HostPathTest, LongNamesAreNeitherCutNorLeftUnmatched) {
    const std::string longName(120, 'x');
    const std::string file = longName + ".iconlibrary";
    makeFile(file);
    std::string upper = file;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(hostPath(upper), file);
    EXPECT_EQ(hostPath("C:" + dosDir() + "\\" + upper), at(file));
    const std::string missing = "icons\\" + std::string(100, 'Q') + ".ICO";
    EXPECT_EQ(hostPath(missing), "Icons/" + std::string(100, 'Q') + ".ICO");
}

}  // namespace
}  // namespace vexilo
