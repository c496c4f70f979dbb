// Save and Export: which files, under which names, holding which records.
#include <algorithm>
#include <string>
#include <vector>

#include "files/file_commands.h"
#include "files_fixture.h"
#include "support/storage_recorder.h"

namespace vexilo::test {
namespace {

constexpr int Marker = 999;  // the picture in recordBuffer when Save starts

struct SavedFile {
    std::string path;  // relative to the test directory
    int leading;       // Marker, or the icon whose picture leads the file
    int32_t first, last;  // the live icons first..last follow it
};

enum class Name { Typed, Untouched, DirErased };

struct SaveCase {
    const char* label;
    int32_t icons;
    std::set<int32_t> deleted;
    Name how;
    std::string typed;
    std::vector<SavedFile> files;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.label; }

const SaveCase saveCases[] = {
    {"empty library", 0, {}, Name::Typed, "LIB", {{"ICONS/LIB.ico", Marker, 1, 0}}},
    {"three icons", 3, {}, Name::Typed, "LIB", {{"ICONS/LIB.ico", Marker, 1, 3}}},
    {"59 icons, no digit", 59, {}, Name::Typed, "MYLIB", {{"ICONS/MYLIB.ico", Marker, 1, 59}}},
    {"60 icons", 60, {}, Name::Typed, "MYLIB",
     {{"ICONS/MYLI1.ico", Marker, 1, 59}, {"ICONS/MYLI2.ico", 60, 60, 60}}},
    {"65 records, 10 deleted", 65, {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, Name::Typed, "MYLIB",
     {{"ICONS/MYLI1.ico", Marker, 1, 65}}},
    {"deleted icon at a file boundary", 70, {60}, Name::Typed, "MYLIB",
     {{"ICONS/MYLI1.ico", Marker, 1, 59}, {"ICONS/MYLI2.ico", 61, 61, 70}}},
    {"130 icons", 130, {}, Name::Typed, "MYLIB",
     {{"ICONS/MYLI1.ico", Marker, 1, 59},
      {"ICONS/MYLI2.ico", 60, 60, 119},
      {"ICONS/MYLI3.ico", 120, 120, 130}}},
    {"600 icons, decimal numbers", 600, {}, Name::Typed, "MYLIB",
     {{"ICONS/MYLI1.ico", Marker, 1, 59},
      {"ICONS/MYLI2.ico", 60, 60, 119},
      {"ICONS/MYLI3.ico", 120, 120, 179},
      {"ICONS/MYLI4.ico", 180, 180, 239},
      {"ICONS/MYLI5.ico", 240, 240, 299},
      {"ICONS/MYLI6.ico", 300, 300, 359},
      {"ICONS/MYLI7.ico", 360, 360, 419},
      {"ICONS/MYLI8.ico", 420, 420, 479},
      {"ICONS/MYLI9.ico", 480, 480, 539},
      {"ICONS/MYLI10.ico", 540, 540, 599},
      {"ICONS/MYLI11.ico", 600, 600, 600}}},
    {"own extension", 3, {}, Name::Typed, "LIB.DAT", {{"ICONS/LIB.DAT", Marker, 1, 3}}},
    {"long name kept whole", 3, {}, Name::Typed, std::string(90, 'L'),
     {{"ICONS/" + std::string(90, 'L') + ".ico", Marker, 1, 3}}},
    {"untouched name", 3, {}, Name::Untouched, "", {{"ICONS/Vexilo.ico", Marker, 1, 3}}},
    {"untouched name, numbered", 60, {}, Name::Untouched, "",
     {{"ICONS/Vexil1.ico", Marker, 1, 59}, {"ICONS/Vexil2.ico", 60, 60, 60}}},
    {"name containing backslash-dot-ico", 3, {}, Name::Typed, "SUB\\.icons", {{"ICONS/Vexilo.ico", Marker, 1, 3}}},
    // The digit first: it takes the place of the backslash, so the default
    // name no longer applies.
    {"backslash-dot-ico, numbered first", 60, {}, Name::Typed, "SUB\\.ico",
     {{"ICONS/SUB1.ico", Marker, 1, 59}, {"ICONS/SUB2.ico", 60, 60, 60}}},
    // Still there after the digit: the first file takes the default name,
    // the later ones are numbered in it.
    {"backslash-dot-ico left after numbering", 60, {}, Name::Typed, ".icons\\LIB",
     {{"ICONS/Vexilo.ico", Marker, 1, 59}, {"ICONS/Vexil2.ico", 60, 60, 60}}},
    {"bare extension", 3, {}, Name::DirErased, "", {{".ico", Marker, 1, 3}}},
    {"bare extension, numbered", 60, {}, Name::DirErased, "",
     {{"1.ico", Marker, 1, 59}, {"2.ico", 60, 60, 60}}},
    {"short name, numbered", 61, {}, Name::DirErased, "A.B", {{"A1.B", Marker, 1, 59}, {"A2.B", 60, 60, 61}}},
};

class SaveTest : public FilesTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveTest, WritesTheSeries) {
    const SaveCase& c = GetParam();
    addIcons(c.icons, c.deleted);
    std::string keys;
    if (c.how == Name::DirErased)
        for (std::size_t i = 0; i < iconDir.size(); ++i) keys += "key Backspace\n";
    for (unsigned char ch : c.typed) keys += "key code " + std::to_string(ch) + "\n";
    type(keys + "key Enter\n");
    setBuffer(picture(Marker));
    // Something on the grid area, which Save leaves as it is.
    SetColor(LightGreen);
    Rectangle(10, 10, 200, 300);
    Bytes before = screen();

    std::vector<vexilo::testing::StorageEvent> events;
    {
        vexilo::testing::StorageRecorder recorder;
        saveLibrary();
        events = recorder.events();
    }

    EXPECT_EQ(commandKey, 255);
    EXPECT_EQ(beeps(), 0u);
    EXPECT_EQ(viewportOrigin(), std::make_pair(0, 0));
    Bytes after = screen();
    std::size_t panel = static_cast<std::size_t>(421) * ScreenWidth;
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + panel, after.begin())) << "grid area changed";
    EXPECT_TRUE(std::all_of(after.begin() + panel, after.end(), [](uint8_t p) { return p == 0; }))
        << "bottom panel not cleared";

    // A whole Save leaves the saved mark beside the work file.
    std::set<std::string> expectedRoot = {"ICONS", workFileName, savedMarkFileName}, expectedIcons;
    for (const SavedFile& f : c.files) {
        (f.path.rfind("ICONS/", 0) == 0 ? expectedIcons : expectedRoot).insert(fs::path(f.path).filename());
        std::vector<Picture> records = {picture(f.leading)};
        for (int32_t n = f.first; n <= f.last; ++n)
            if (!c.deleted.count(n)) records.push_back(picture(n));
        Bytes bytes = readBytes(root / f.path);
        EXPECT_EQ(bytes.size(), records.size() * IconBytes) << f.path;
        EXPECT_TRUE(bytes == concat(records)) << f.path << " holds other records";
    }
    // The order that makes the series safe, up to the saved mark, which
    // comes after it.
    std::vector<std::string> names;
    for (const SavedFile& f : c.files) names.push_back(fs::path(f.path).filename());
    std::size_t markAt = events.size();
    for (const auto& e : events)
        if ((e.kind == vexilo::testing::StorageEvent::Link || e.kind == vexilo::testing::StorageEvent::Rename) &&
            e.name.ends_with(savedMarkFileName))
            for (std::size_t i = 0; i < events.size(); ++i)
                if (events[i].file == e.file) markAt = std::min(markAt, i);
    EXPECT_LT(markAt, events.size()) << "no saved mark";
    EXPECT_EQ(vexilo::testing::commitOrderProblem({events.begin(), events.begin() + static_cast<std::ptrdiff_t>(markAt)}, names), "");
    // Nothing else: no temporary file left over, no stray name.
    EXPECT_EQ(entries(root), expectedRoot);
    EXPECT_EQ(entries(icons), expectedIcons);
    if (c.icons > 0) {
        EXPECT_TRUE(bufferPicture() == picture(c.icons)) << "the buffer holds the last record read";
    }
}

INSTANTIATE_TEST_SUITE_P(Names, SaveTest, ::testing::ValuesIn(saveCases), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.label)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// Saving again replaces the old file completely, a longer one included.
TEST_F(SaveTest, ReplacesAnExistingFile) {
    writeBytes(icons / "LIB.ico", Bytes(50 * IconBytes, 7));
    addIcons(2);
    typeName("LIB");
    setBuffer(picture(Marker));
    saveLibrary();
    EXPECT_TRUE(readBytes(icons / "LIB.ico") == concat({picture(Marker), picture(1), picture(2)}));
    EXPECT_EQ(entries(icons), (std::set<std::string>{"LIB.ico"}));
}

// A shorter series replaces only its own names: the files beyond it, from
// an earlier and longer one, stay as they were.
TEST_F(SaveTest, FilesOfALongerEarlierSeriesStay) {
    const Bytes old = concat({picture(500), picture(501)});
    for (const char* name : {"MYLI1.ico", "MYLI2.ico", "MYLI3.ico"}) writeBytes(icons / name, old);
    addIcons(70);
    typeName("MYLIB");
    setBuffer(picture(Marker));
    saveLibrary();
    EXPECT_EQ(beeps(), 0u);
    std::vector<Picture> first = {picture(Marker)}, second;
    for (int n = 1; n <= 59; ++n) first.push_back(picture(n));
    for (int n = 60; n <= 70; ++n) second.push_back(picture(n));
    second.insert(second.begin(), picture(60));
    EXPECT_TRUE(readBytes(icons / "MYLI1.ico") == concat(first));
    EXPECT_TRUE(readBytes(icons / "MYLI2.ico") == concat(second));
    EXPECT_TRUE(readBytes(icons / "MYLI3.ico") == old);
    EXPECT_EQ(entries(icons), (std::set<std::string>{"MYLI1.ico", "MYLI2.ico", "MYLI3.ico"}));
}

struct NumberCase {
    const char* name;
    int32_t number;
    const char* expected;
};

TEST(NumberedFileName, PlacesTheNumber) {
    const NumberCase cases[] = {
        {"MYLIB.ico", 1, "MYLI1.ico"},  {"MYLIB.ico", 9, "MYLI9.ico"},   {"MYLIB.ico", 10, "MYLI10.ico"},
        {"MYLIB.ico", 11, "MYLI11.ico"}, {"MYLIB.ico", 123, "MYLI123.ico"}, {"C:\\X\\LIB.DAT", 2, "C:\\X\\LI2.DAT"},
        {"ABCDE", 1, "1BCDE"},          {".ico", 1, "1.ico"},             {".ico", 12, "12.ico"},
        {"A.B", 3, "A3.B"},             {"A.B.C", 4, "4.B.C"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(std::string(numberedFileName(ShortString(c.name), c.number).view()), c.expected)
            << c.name << " #" << c.number;
    // A number that lengthens a full name cannot break the limit.
    ShortString full(std::string(251, 'A') + ".ico");
    ShortString numbered = numberedFileName(full, 10);
    EXPECT_EQ(std::string(numbered.view()), std::string(250, 'A') + "10.ic");
}

class ExportTest : public FilesTest {};

// Right after the command loop has drawn icon 7's cell the buffer holds it,
// so both records of the file are icon 7; loading the file adds one copy.
TEST_F(ExportTest, ExportedFileLoadsAsOneIcon) {
    addIcons(8, {3});
    readIcon(7);
    typeName("SEVEN");
    exportIcon(7);
    EXPECT_EQ(beeps(), 0u);
    EXPECT_TRUE(readBytes(icons / "SEVEN.ico") == concat({picture(7), picture(7)}));
    EXPECT_EQ(entries(icons), (std::set<std::string>{"SEVEN.ico"}));
    EXPECT_EQ(viewportOrigin(), std::make_pair(0, 0));
    Bytes after = screen();
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](uint8_t p) { return p == 0; })) << "screen not cleared";

    type("key SEVEN\nkey Enter\n");
    loadIconFile();
    ASSERT_EQ(iconCount(), 9);
    readIcon(9);
    EXPECT_TRUE(bufferPicture() == picture(7));
    EXPECT_EQ(recordBuffer.deleted, 0);
}

// The leading record is whatever the buffer held; a deleted icon is
// exported all the same.
TEST_F(ExportTest, DeletedIconAndOtherLeadingRecord) {
    addIcons(4, {2});
    setBuffer(picture(Marker));
    typeName("TWO");
    exportIcon(2);
    EXPECT_TRUE(readBytes(icons / "TWO.ico") == concat({picture(Marker), picture(2)}));
}

// Names that name no icon: nothing drawn, nothing read, nothing written.
TEST_F(ExportTest, NoIconNoAction) {
    addIcons(3);
    SetColor(LightGreen);
    Rectangle(10, 10, 200, 300);
    Bytes before = screen();
    for (int32_t n : {0, -1, 4, 1000}) {
        type("key X\nkey Enter\n");
        exportIcon(n);
        EXPECT_EQ(script->stepsLeft(), 2u) << n;
        EXPECT_TRUE(screen() == before) << n;
    }
    EXPECT_TRUE(entries(icons).empty());
}

}  // namespace
}  // namespace vexilo::test
