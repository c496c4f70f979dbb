// Icons out of Vexilo in the formats other programs read: one PNG per icon,
// a Windows icon, an SVG image, the palette; checked by our own readers and
// by real consumers (ImageMagick, GIMP, chromium).
#include <sys/stat.h>

#include <algorithm>
#include <regex>

#include <cstring>

#include "chromium_page.h"
#include "ico/icon_picture.h"
#include "ico/output_file.h"
#include "shell/run_program.h"
#include "tool_fixture.h"
#include "win_icon_reader.h"

namespace vexilo::test {
namespace {

using ExportTest = ToolTest;
using Rgba = std::array<uint8_t, 4>;

// An icon with every value 0..16, no two neighbours in a line alike too
// often, and strays of a damaged file (clear wherever they are shown).
Picture patterned() {
    // A Picture is stored column by column: (x, y) is at x * 30 + y. The remainder by 17 yields 0
    // to 16; for example (1, 2) gets 3 + 10 + 0 = 13.
    Picture p;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) p[std::size_t(x) * 30 + std::size_t(y)] = uint8_t((x * 3 + y * 5 + x * y / 4) % 17);
    // Columns 4 to 11 become one run of eight. Their neighbours on the row are 15 at column 3 and
    // 7 at column 12, so the run is neither longer nor shorter.
    for (int x = 4; x < 12; ++x) p[std::size_t(x) * 30 + 7] = 2;  // a long run on row 7
    // Strays at the bottom left, inside, and at the top right: 17 is the smallest value out of
    // range, 255 the largest a byte holds.
    p[0 * 30 + 29] = 17;
    p[13 * 30 + 2] = 200;
    p[29 * 30 + 0] = 255;
    return p;
}

// The value shown at (x, y), 0-based from the top left: strays are clear.
uint8_t valueAt(const Picture& p, int x, int y) { return std::min<uint8_t>(p[std::size_t(x) * 30 + std::size_t(y)], 16); }

// The comparison is >= so that a stray that was not passed through valueAt is clear too, and
// shown() is asked only about values below ClearPixel.
Rgba rgbaOf(uint8_t value) { return value >= ClearPixel ? Transparent : shown(value); }

// The 32-pixel picture: the icon on a one-pixel clear border.
std::vector<uint8_t> framed(const Picture& p) {
    // Starts all clear, so the border needs no code of its own. The result is stored row by row,
    // unlike a Picture: the icon's (0, 0) lands at 1 * 32 + 1 = 33.
    std::vector<uint8_t> f(32 * 32, ClearPixel);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) f[std::size_t(y + 1) * 32 + std::size_t(x + 1)] = valueAt(p, x, y);
    return f;
}

// What an entry of `side` pixels must show, row by row.
std::vector<Rgba> expectedEntry(const Picture& p, int side) {
    // `side` must be 16 or a multiple of 32: the smallest size is reduced from the framed picture,
    // the others enlarge it by whole pixels.
    const std::vector<uint8_t> f = framed(p);
    std::vector<Rgba> out(std::size_t(side) * std::size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t v;
            if (side == 16) {
                // Picks from the 2 x 2 block under (x, y): pixel (3, 1) covers columns 6 and 7 of
                // rows 2 and 3. The four go to reducedBlock as top left, top right, bottom left,
                // bottom right, an order that matters because a tie goes to the first.
                auto at = [&](int dx, int dy) { return f[std::size_t(2 * y + dy) * 32 + std::size_t(2 * x + dx)]; };
                v = reducedBlock(at(0, 0), at(1, 0), at(0, 1), at(1, 1));
            } else {
                // side / 32 is the enlargement, 1, 2, 4 or 8 for the sizes used here. At 64
                // pixels, (5, 7) shows the framed picture's (2, 3).
                v = f[std::size_t(y / (side / 32)) * 32 + std::size_t(x / (side / 32))];
            }
            out[std::size_t(y) * std::size_t(side) + std::size_t(x)] = rgbaOf(v);
        }
    return out;
}

// Where two pictures first differ, for a message.
std::string firstDifference(const std::vector<Rgba>& got, const std::vector<Rgba>& want, int side) {
    // Must come before the loop, which indexes both lists by the length of `got`.
    if (got.size() != want.size()) return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    // All four channels are compared, so the colour stored under a clear pixel counts as well.
    // Equal pictures give an empty string, which the tests compare with "" so that a failure
    // prints the place.
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "pixel (" + std::to_string(i % std::size_t(side)) + ", " + std::to_string(i / std::size_t(side)) +
                   ") is " + ::testing::PrintToString(got[i]) + ", not " + ::testing::PrintToString(want[i]);
    return "";
}

// ---- one PNG per icon ----------------------------------------------------------------

TEST_F(ExportTest, EachIconsPngReadsBackAsThatIconByteForByte) {
    // The round trip goes from an icon file to twelve PNGs and back, at three scales. The PNGs are
    // handed to from-png in icon order, and the file that comes back must equal the first one in
    // every byte.
    const std::vector<Picture> icons = mixedIcons(12);
    const Bytes original = iconFile(icons);
    writeBytes(path("in.ico"), original);
    for (int scale : {1, 2, 5}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const std::string out = "out" + std::to_string(scale);
        fs::create_directory(path(out));
        // Each scale writes into a directory of its own, so no file of an earlier round can stand
        // in for a missing one.
        RunResult r = ico({"to-png", "in.ico", "--each", out, "--scale", std::to_string(scale)});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        std::vector<std::string> args = {"from-png"};
        for (int n = 1; n <= 12; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%s/in-%03d.png", out.c_str(), n);
            args.push_back(name);
            DecodedPng d = decodePng(path(name));
            EXPECT_EQ(d.width, 30u * uint32_t(scale));
            EXPECT_EQ(d.height, 30u * uint32_t(scale));
        }
        // Each file alone is one icon, whatever its scale.
        ASSERT_EQ(ico({"from-png", args[5], "-o", "one.ico"}).code, 0);
        // args[0] is the command word, so args[5] is in-005.png, which holds icons[4].
        EXPECT_EQ(readBytes(path("one.ico")), iconFile({icons[4]}));
        args.insert(args.end(), {"-o", "back.ico"});
        r = ico(args);
        ASSERT_EQ(r.code, 0) << r.err;
        // Compared inside EXPECT_TRUE, so a failure does not print both whole files.
        EXPECT_TRUE(readBytes(path("back.ico")) == original);
    }
    // Clear pixels as black, as on a sheet: they read back as slot 0.
    fs::create_directory(path("black"));
    ASSERT_EQ(ico({"to-png", "in.ico", "--each", "black", "--background", "black"}).code, 0);
    ASSERT_EQ(ico({"from-png", "black/in-003.png", "-o", "black.ico"}).code, 0);
    // in-003.png is the third icon, index 2. Painted black, its clear pixels can no longer be told
    // from slot 0, so the expected icon has them replaced.
    Picture blackened = icons[2];
    std::replace(blackened.begin(), blackened.end(), ClearPixel, uint8_t{0});
    EXPECT_EQ(readBytes(path("black.ico")), iconFile({blackened}));
}

// Works out the expected names without the tool's help and compares them with the sorted
// directory, so a missing, extra or wrongly padded file shows up. The cases cover an input in a
// subdirectory, an upper-case extension, a second dot in the name and no extension at all.
TEST_F(ExportTest, EachIconsNameIsTheFilesNameAndItsNumberPaddedToTheCount) {
    struct Case {
        std::string input;  // the icon file as given
        int count;
        std::string base;
        // How wide the number is: at least 3, and more when the count itself has more digits, so
        // 1000 icons start at 0001.
        int digits;
    };
    const Case cases[] = {
        {"ARROWS.ico", 1, "ARROWS", 3},
        {"sub/nine.ico", 9, "nine", 3},
        {"Ten.ICO", 10, "Ten", 3},
        {"lib.v2.ico", 1000, "lib.v2", 4},
        {"no-extension", 2, "no-extension", 3},
        // More than a group of files put in place at once.
        {"big.ico", int(OutputSeries::GroupFiles) + 1, "big", 4},
    };
    fs::create_directory(path("sub"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        std::vector<Picture> icons(std::size_t(c.count));
        // Neighbouring icons differ, so a file numbered one off would hold the wrong icon. The
        // values repeat after 17, so icon 18 equals icon 1.
        for (int k = 0; k < c.count; ++k) icons[std::size_t(k)] = filled(uint8_t(k % 17));
        writeBytes(path(c.input), iconFile(icons));
        // Named by the base, which differs in every case, so each case starts with an empty
        // directory.
        fs::path out = path("out-" + c.base);
        fs::create_directory(out);
        RunResult r = ico({"to-png", c.input, "--each", out.filename().string()});
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<std::string> want, got;
        for (int n = 1; n <= c.count; ++n) {
            std::string number = std::to_string(n);
            // The std::min keeps the unsigned subtraction from wrapping when a number is longer
            // than `digits`. Number 7 at 3 digits gets two zeros, "007".
            want.push_back(c.base + "-" + std::string(std::size_t(c.digits) - std::min(number.size(), std::size_t(c.digits)), '0') +
                           number + ".png");
        }
        for (const auto& e : fs::directory_iterator(out)) got.push_back(e.path().filename().string());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);  // sorted by name is in icon order
        // The first and the last file hold their icons.
        for (int n : {1, c.count}) {
            // With a count of 1 the first and the last are the same file, simply read twice.
            ASSERT_EQ(ico({"from-png", (out / want[std::size_t(n - 1)]).string(), "-o", "one.ico"}).code, 0);
            EXPECT_EQ(readBytes(path("one.ico")), iconFile({icons[std::size_t(n - 1)]})) << "icon " << n;
        }
    }
}

// Each case puts one obstacle in the way, runs the command and expects three things: exit code 1,
// a message that blames the right name, and a directory with the same entries as before. The
// obstacles sit at icon 2 or later, so a tool that wrote icon 1 before looking further would be
// caught.
TEST_F(ExportTest, EachIconsOutputThatCannotBeWrittenIsRefusedBeforeAnyFileIsWritten) {
    writeBytes(path("in.ico"), iconFile(mixedIcons(3)));
    // Beyond the first group of files put in place at once.
    const int many = int(OutputSeries::GroupFiles) + 3;
    // The last case needs more than one group, to show that the names of all groups are checked
    // before the first is put in place.
    writeBytes(path("many.ico"), iconFile(std::vector<Picture>(std::size_t(many), filled(3))));
    writeBytes(path("a-file"), Bytes(3, 1));
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture anything; what they need
        // must come from `out` or from constants.
        void (*prepare)(const fs::path& out);  // out exists and is empty
        std::string dir, file, reason;  // the command's --each, the name blamed
        std::string input = "in.ico";
    };
    const Case cases[] = {
        {"icon 2's name is a directory", [](const fs::path& o) { fs::create_directory(o / "in-002.png"); }, "out",
         "out/in-002.png", "Is a directory"},
        {"icon 3's name is a FIFO", [](const fs::path& o) { ASSERT_EQ(::mkfifo((o / "in-003.png").c_str(), 0644), 0); },
         "out", "out/in-003.png", "not a regular file"},
        {"icon 2's name is a dangling link",
         [](const fs::path& o) { fs::create_symlink("nowhere.png", o / "in-002.png"); }, "out", "out/in-002.png",
         "symbolic link to a missing file"},
        {"icon 3's name may not be written",
         [](const fs::path& o) {
             // Renaming a new file over this one would need rights on the directory only, so the
             // refusal has to come from a check of the file itself.
             writeBytes(o / "in-003.png", Bytes(2, 7));
             fs::permissions(o / "in-003.png", fs::perms(0444));
         },
         "out", "out/in-003.png", "Permission denied"},
        {"no such directory", [](const fs::path&) {}, "missing", "missing", "No such file or directory"},
        {"not a directory", [](const fs::path&) {}, "a-file", "a-file", "Not a directory"},
        {"the name of an icon of the second group is a directory",
         [](const fs::path& o) { fs::create_directory(o / ("many-" + std::to_string(OutputSeries::GroupFiles + 2) + ".png")); },
         "out", "out/many-" + std::to_string(OutputSeries::GroupFiles + 2) + ".png", "Is a directory", "many.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the last case's obstacle, which would otherwise stop this case for the wrong
        // reason.
        fs::remove_all(path("out"));
        fs::create_directory(path("out"));
        c.prepare(path("out"));
        // A case puts at most one entry here, so the two lists can be compared without sorting.
        std::vector<std::string> before;
        for (const auto& e : fs::directory_iterator(path("out"))) before.push_back(e.path().filename().string());
        RunResult r = ico({"to-png", c.input, "--each", c.dir});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "vexilo-ico: " + c.file + ": " + c.reason + "\n");
        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(path("out"))) after.push_back(e.path().filename().string());
        EXPECT_EQ(after, before);
    }
    // This file was given as the output directory in one case and must still hold its three bytes.
    EXPECT_EQ(readBytes(path("a-file")), Bytes(3, 1));
}

// Replacing a file must not write into the old one: other hard links keep the old bytes, the mode
// carries over, and a symbolic link stays a link while its target gets the new picture.
TEST_F(ExportTest, EachIconsExistingFilesAreReplacedByTheSafeWrite) {
    const std::vector<Picture> icons = mixedIcons(3);
    writeBytes(path("in.ico"), iconFile(icons));
    fs::create_directory(path("out"));
    const Bytes old(5, 9);
    // Icon 1's file: another hard link and a mode of its own; icon 2's: a link.
    writeBytes(path("out/in-001.png"), old);
    // A mode that a newly created file would not normally get, so finding it afterwards shows it
    // was copied from the old file.
    ASSERT_EQ(::chmod(path("out/in-001.png").c_str(), 0604), 0);
    fs::create_hard_link(path("out/in-001.png"), path("kept"));
    writeBytes(path("real.png"), old);
    // The target is relative to the link's own directory, so it names real.png beside `out`, not
    // inside it.
    fs::create_symlink("../real.png", path("out/in-002.png"));
    RunResult r = ico({"to-png", "in.ico", "--each", "out"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Had the tool written in place, this second name of the same file would show the new bytes
    // and the link count below would still be 2.
    EXPECT_EQ(readBytes(path("kept")), old);
    EXPECT_EQ(fs::hard_link_count(path("out/in-001.png")), 1u);
    EXPECT_EQ(fs::status(path("out/in-001.png")).permissions(), fs::perms(0604));
    EXPECT_TRUE(fs::is_symlink(path("out/in-002.png")));
    // Pairs each file with the index of its icon. The second icon is looked for in real.png, where
    // the link leads.
    const std::pair<const char*, std::size_t> written[] = {{"out/in-001.png", 0}, {"real.png", 1}, {"out/in-003.png", 2}};
    for (const auto& [name, icon] : written) {
        ASSERT_EQ(ico({"from-png", name, "-o", "one.ico"}).code, 0) << name;
        EXPECT_EQ(readBytes(path("one.ico")), iconFile({icons[icon]})) << name;
    }
    // Exactly the three names may remain, so a temporary file left behind fails the test.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(path("out"))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"in-001.png", "in-002.png", "in-003.png"}));
}

// Out of room (here: of files, on a small file system): the failing group
// leaves nothing, the groups before stay, and the message says so.
TEST_F(ExportTest, EachIconsOnAFullDiskKeepTheGroupsBeforeAndSaySo) {
    // One full group and a second of 200, which the disk below has room to begin but not to
    // finish.
    const int many = int(OutputSeries::GroupFiles) + 200;
    writeBytes(path("in.ico"), iconFile(mixedIcons(3)));
    writeBytes(path("many.ico"), iconFile(std::vector<Picture>(std::size_t(many), filled(6))));
    struct Case {
        const char* input;
        std::string files;  // the disk's room, as tmpfs options
        // Only the start and the end of the message are fixed, because the number of the icon that
        // fails lies between them.
        std::string errorStart, errorEnd;
        std::size_t left;  // files in place afterwards
    };
    const std::string group = std::to_string(OutputSeries::GroupFiles);
    // The root directory of a tmpfs takes one inode itself, so nr_inodes=1 leaves no room for even
    // one file. GroupFiles + 100 lets the first group through and runs out within the second.
    const Case cases[] = {
        {"in.ico", "nr_inodes=1", "vexilo-ico: disk/in-001.png: ", "No space left on device\n", 0},
        {"many.ico", "nr_inodes=" + std::to_string(OutputSeries::GroupFiles + 100), "vexilo-ico: disk/many-",
         ".png: No space left on device; the first " + group + " files are in place\n", OutputSeries::GroupFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        testing::SmallDisk disk(path("disk"), "64m," + c.files);
        // GTEST_SKIP leaves the whole test, so the second case is not tried either.
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.error());
        RunResult r = ico({"to-png", c.input, "--each", "disk"});
        EXPECT_EQ(r.code, 1);
        // rfind with position 0 matches only at the very start, so this reads as "begins with".
        EXPECT_EQ(r.err.rfind(c.errorStart, 0), 0u) << r.err;
        EXPECT_TRUE(r.err.ends_with(c.errorEnd)) << r.err;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(path("disk"))) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        // Has to stop the test on a wrong count, since front() and back() below need a list that
        // is not empty.
        ASSERT_EQ(left.size(), c.left);
        if (c.left > 0) {
            // The names have four digits here, which holds only while the icon count, GroupFiles +
            // 200, lies between 1000 and 9999.
            EXPECT_EQ(left.front(), "many-0001.png");
            EXPECT_EQ(left.back(), "many-" + group + ".png");
        }
    }
}

// ---- one icon as a Windows icon or an SVG image ------------------------------------------

// An icon file whose leading record and first icon differ from icon 2, the
// one exported: the number counts as the program counts.
void writeTwoIcons(const fs::path& file) { writeBytes(file, iconFile({filled(9), patterned()}, filled(4))); }

// Reads the export back with the tests' own reader and checks three layers: the directory's
// fields, the bitmap headers with their masks, and the pixels of each size against expectedEntry.
// The running `end` ties the entries together, so neither gaps nor trailing bytes get past.
TEST_F(ExportTest, WindowsIconHoldsFiveSizesOf32BitsBitmapsThenPngs) {
    writeTwoIcons(path("in.ico"));
    RunResult r = ico({"to-winico", "in.ico", "2", "out.ico"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Bytes file = readBytes(path("out.ico"));
    WinIcon icon = readWinIcon(file);
    ASSERT_EQ(icon.error, "");
    EXPECT_EQ(icon.reserved, 0);
    EXPECT_EQ(icon.type, 1);
    ASSERT_EQ(icon.entries.size(), 5u);
    // A 6-byte header and five 16-byte entries: the first picture starts at 86.
    uint32_t end = 6 + 16 * 5;  // the entries follow the directory, back to back
    const int sides[] = {16, 32, 64, 128, 256};
    for (std::size_t i = 0; i < 5; ++i) {
        const WinIconEntry& e = icon.entries[i];
        const int side = sides[i];
        SCOPED_TRACE(std::to_string(side) + " px");
        EXPECT_EQ(e.width, side);
        EXPECT_EQ(e.height, side);
        EXPECT_EQ(e.colourCount, 0);
        EXPECT_EQ(e.reserved, 0);
        EXPECT_EQ(e.planes, 1);
        EXPECT_EQ(e.bitCount, 32);
        EXPECT_EQ(e.offset, end);
        end = e.offset + e.bytes;
        // 16, 32 and 64 pixels are bitmaps; 128 and 256 are PNGs, which have no bitmap header or
        // mask to check.
        EXPECT_EQ(e.isPng, side > 64);
        if (!e.isPng) {
            EXPECT_EQ(e.bmpHeaderSize, 40u);
            EXPECT_EQ(e.bmpWidth, side);
            // A bitmap inside an icon declares the height of its colour rows and its mask rows
            // together, so the 32-pixel entry says 64.
            EXPECT_EQ(e.bmpHeight, 2 * side);  // colours and mask
            EXPECT_EQ(e.bmpPlanes, 1);
            EXPECT_EQ(e.bmpCompression, 0u);
            // The mask must say the same as the alpha channel: set exactly where the alpha is 0. A
            // reader that ignores alpha then still shows the right shape.
            for (std::size_t k = 0; k < e.rgba.size(); ++k)
                ASSERT_EQ(e.maskSet[k], e.rgba[k][3] == 0) << "mask at pixel " << k;
        }
        EXPECT_EQ(firstDifference(e.rgba, expectedEntry(patterned(), side), side), "");
    }
    // After the last entry `end` is where its data stops, which must be the end of the file.
    EXPECT_EQ(end, file.size());
    // The 32-pixel picture spelled out: a clear border round the icon.
    const WinIconEntry& e32 = icon.entries[1];
    // Worked out here without framed(), so a mistake in that helper cannot hide the same mistake
    // in the export.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool border = x == 0 || y == 0 || x == 31 || y == 31;
            // The border is decided first, because x - 1 or y - 1 would be -1 there and valueAt
            // does not check its range.
            Rgba want = border ? Transparent : rgbaOf(valueAt(patterned(), x - 1, y - 1));
            ASSERT_EQ(e32.rgba[std::size_t(y) * 32 + std::size_t(x)], want) << x << "," << y;
        }
}

TEST(WindowsIconReduction, EachBlockTakesItsMostFrequentValueTiesToTheFirst) {
    constexpr uint8_t C = ClearPixel;
    struct Case {
        // The order of the first four is also the order in which ties are settled.
        uint8_t topLeft, topRight, bottomLeft, bottomRight, want;
    };
    // A clear pixel votes like any other value. Two clear and two of slot 3 are a tie that the top
    // left decides: {C, 3, 3, C} gives clear, {3, C, 3, C} gives 3. Four different values, as in
    // {1, 2, 3, 4}, leave the first, 1.
    const Case cases[] = {
        {5, 5, 5, 5, 5},  {1, 2, 2, 2, 2},  {2, 1, 2, 3, 2},  {1, 2, 3, 3, 3},  {1, 2, 3, 4, 1},
        {4, 3, 2, 1, 4},  {1, 1, 2, 2, 1},  {2, 1, 1, 2, 2},  {2, 1, 2, 1, 2},  {7, 8, 8, 7, 7},
        {C, C, 3, 4, C},  {3, C, C, 4, C},  {3, 4, C, C, C},  {C, 3, 3, C, C},  {3, C, 3, C, 3},
        {0, C, C, C, C},  {C, 0, 0, 0, 0},  {15, 0, 15, 0, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reducedBlock(c.topLeft, c.topRight, c.bottomLeft, c.bottomRight), c.want)
            << int(c.topLeft) << " " << int(c.topRight) << " " << int(c.bottomLeft) << " " << int(c.bottomRight);
}

// ImageMagick reads the file twice: identify lists size, depth, channels and alpha of each frame,
// then convert writes out the raw pixels. Both must see the five sizes in the order in which they
// were stored.
TEST_F(ExportTest, ImageMagickListsFiveSizesOf32BitsWithAlphaAndDecodesTheirPixels) {
    writeTwoIcons(path("in.ico"));
    ASSERT_EQ(ico({"to-winico", "in.ico", "2", "out.ico"}).code, 0);
    RunResult r = run("/usr/bin/identify", {"-format", "%w %h %z %[channels] %A\\n", "out.ico"});
    ASSERT_EQ(r.code, 0) << "identify (imagemagick) missing or failing: " << r.err;
    EXPECT_EQ(r.out,
              "16 16 8 srgba True\n32 32 8 srgba True\n64 64 8 srgba True\n128 128 8 srgba True\n"
              "256 256 8 srgba True\n");
    // Its pixels, every frame one after the other.
    r = run("/usr/bin/convert", {"out.ico", "-depth", "8", "rgba:-"});
    ASSERT_EQ(r.code, 0) << "convert (imagemagick) missing or failing: " << r.err;
    // The raw output has no headers, only four bytes per pixel, so `at` runs on from frame to
    // frame: 1024 bytes for 16 x 16, then 4096 for 32 x 32, and 349184 for all five.
    std::size_t at = 0;
    for (int side : {16, 32, 64, 128, 256}) {
        std::vector<Rgba> frame(std::size_t(side) * std::size_t(side));
        // Checked before the copy, which would otherwise read past the end of a short output.
        ASSERT_LE(at + frame.size() * 4, r.out.size()) << side;
        for (auto& p : frame)
            for (uint8_t& v : p) v = uint8_t(r.out[at++]);
        EXPECT_EQ(firstDifference(frame, expectedEntry(patterned(), side), side), "") << side << " px";
    }
    // Bytes left over would mean a frame beyond the five expected.
    EXPECT_EQ(at, r.out.size());
}

// GIMP without its window, running one Script-Fu expression in the test's
// directory, its settings in home/ there (made when missing).
class GimpTest : public ExportTest {
protected:
    // The second -b ends GIMP, which would otherwise stay open after the script. Its exit code is
    // the 0 given there, so the callers also check what the script produced instead of relying on
    // the code alone.
    RunResult gimpBatch(const std::string& script) {
        fs::create_directories(path("home"));
        return run("/usr/bin/env", {"HOME=" + path("home").string(), "/usr/bin/gimp-console-2.10", "-i", "-d", "-f",
                                    "--no-shm", "-b", script, "-b", "(gimp-quit 0)"});
    }
};

TEST_F(GimpTest, OpensTheWindowsIconAsFiveLayersWithTheirPixels) {
    writeTwoIcons(path("in.ico"));
    ASSERT_EQ(ico({"to-winico", "in.ico", "2", "out.ico"}).code, 0);
    // GIMP's own reader, in batch mode: each layer as it read it, saved as
    // a PNG named by its size (the colour of a clear pixel not kept).
    const std::string script =
        "(let* ((img (car (file-ico-load 1 \"out.ico\" \"out.ico\")))"
        "       (layers (vector->list (cadr (gimp-image-get-layers img)))))"
        "  (for-each (lambda (l)"
        "    (let ((name (string-append \"gimp-\" (number->string (car (gimp-drawable-width l)))"
        "                               \"x\" (number->string (car (gimp-drawable-height l))) \".png\")))"
        "      (file-png-save2 1 img l name name 0 9 0 0 0 0 0 0 0)))"
        "    layers))";
    RunResult r = gimpBatch(script);
    ASSERT_EQ(r.code, 0) << "gimp-console-2.10 (gimp) missing or failing: " << r.err;
    std::vector<std::string> layers;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("gimp-")) layers.push_back(e.path().filename().string());
    // Sorted as text, not by size: "gimp-128x128.png" comes before "gimp-16x16.png".
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers, (std::vector<std::string>{"gimp-128x128.png", "gimp-16x16.png", "gimp-256x256.png",
                                                "gimp-32x32.png", "gimp-64x64.png"}))
        << r.err;
    for (int side : {16, 32, 64, 128, 256}) {
        const std::string name = "gimp-" + std::to_string(side) + "x" + std::to_string(side) + ".png";
        // A missing layer has already failed the comparison above; skipping it lets the others
        // still be checked.
        if (!fs::exists(path(name))) continue;
        r = run("/usr/bin/convert", {name, "-depth", "8", "rgba:-"});
        ASSERT_EQ(r.code, 0) << "convert (imagemagick) missing or failing: " << r.err;
        std::vector<Rgba> layer(std::size_t(side) * std::size_t(side));
        // Must hold before the copy below, which takes four bytes for each pixel without looking
        // at the length.
        ASSERT_EQ(r.out.size(), layer.size() * 4) << side;
        std::size_t at = 0;
        for (auto& p : layer)
            for (uint8_t& v : p) v = uint8_t(r.out[at++]);
        EXPECT_EQ(firstDifference(layer, expectedEntry(patterned(), side), side), "") << side << " px";
    }
}

// A Windows icon of one of another's entries: its directory entry and data.
Bytes singleEntryIcon(const Bytes& file, std::size_t entry) {
    // The 6-byte header in little-endian pairs: 0, type 1 for an icon, and a count of 1.
    Bytes out = {0, 0, 1, 0, 1, 0};
    // Where the entry starts in the directory: entry 2 is at 6 + 32 = 38. Its data length is 8
    // bytes further on and the data's offset 12. Neither is checked against the file, so the
    // caller must know that the entry exists.
    const std::size_t d = 6 + 16 * entry;
    Bytes header(file.begin() + std::ptrdiff_t(d), file.begin() + std::ptrdiff_t(d + 16));
    const uint32_t bytes = le32(file, d + 8), offset = le32(file, d + 12);
    // 22 is the 6-byte header plus one 16-byte entry. The three higher bytes are cleared as well,
    // because the old offset may have been larger than 255.
    header[12] = 22;  // the data right after this one entry
    header[13] = header[14] = header[15] = 0;
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), file.begin() + offset, file.begin() + offset + bytes);
    return out;
}

TEST_F(ExportTest, ChromiumShowsTheWindowsIconAndEachOfItsEntriesAsAnImage) {
    writeTwoIcons(path("in.ico"));
    ASSERT_EQ(ico({"to-winico", "in.ico", "2", "out.ico"}).code, 0);
    const Bytes file = readBytes(path("out.ico"));
    // singleEntryIcon below trusts the directory, so the five entries have to be confirmed first.
    ASSERT_EQ(readWinIcon(file).entries.size(), 5u);
    // The whole file goes first and the single entries after it, so entry i comes back as image i
    // + 1.
    std::vector<PageImage> images = {{"whole", "image/x-icon", file}};
    for (std::size_t i = 0; i < 5; ++i) images.push_back({"entry" + std::to_string(i), "image/x-icon", singleEntryIcon(file, i)});
    fs::create_directory(path("browser"));
    PageResult shown = showInChromium(images, path("browser"));
    // An empty error also means that as many images came back as were sent, which makes the
    // indexing below valid.
    ASSERT_EQ(shown.error, "");
    // The whole file: the browser takes its largest picture.
    EXPECT_EQ(shown.images[0].naturalWidth, 256);
    // A file with one entry leaves the browser no choice, so the single-entry files are what makes
    // it decode the four smaller pictures as well.
    EXPECT_EQ(shown.images[0].naturalHeight, 256);
    EXPECT_EQ(firstDifference(shown.images[0].rgba, expectedEntry(patterned(), 256), 256), "");
    const int sides[] = {16, 32, 64, 128, 256};
    for (std::size_t i = 0; i < 5; ++i) {
        const ShownImage& s = shown.images[i + 1];
        EXPECT_EQ(s.naturalWidth, sides[i]);
        EXPECT_EQ(s.naturalHeight, sides[i]);
        EXPECT_EQ(firstDifference(s.rgba, expectedEntry(patterned(), sides[i]), sides[i]), "") << sides[i] << " px";
    }
}

struct SvgRect {
    int x, y, width, height;
    std::string fill;
};

// Collects only rectangles written in exactly this form: these attributes in this order, whole
// numbers and a lower-case colour. Anything else is passed over silently, which is why the test
// also counts the bare tags.
std::vector<SvgRect> rectsOf(const std::string& svg) {
    std::vector<SvgRect> rects;
    const std::regex rect(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9a-f]{6})"/>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
        rects.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4]), (*it)[5]});
    return rects;
}

std::string hexOf(uint8_t slot) {
    Rgb c = slotColour(slot);
    // Room for '#', six digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Checks the rectangles from both sides. Painted onto an empty grid they must give the icon, and
// their number must equal the runs counted in the icon itself, so a run split in two fails even
// though it would look the same.
TEST_F(ExportTest, SvgHasOneCrispRectanglePerRunOfEqualPixels) {
    writeTwoIcons(path("in.ico"));
    ASSERT_EQ(ico({"to-svg", "in.ico", "2", "out.svg"}).code, 0);
    const std::string svg = readText(path("out.svg"));
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos) << svg.substr(0, 300);
    EXPECT_NE(svg.find("viewBox=\"0 0 30 30\""), std::string::npos);
    EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
    const std::vector<SvgRect> rects = rectsOf(svg);
    std::size_t tags = 0;
    // Counts each "<rect" whatever follows it; a higher number than rectsOf found means one was
    // written in another form.
    for (std::size_t at = svg.find("<rect"); at != std::string::npos; at = svg.find("<rect", at + 1)) ++tags;
    EXPECT_EQ(rects.size(), tags) << "every rectangle in the one form";
    // Painted, they give the icon; each is a run no longer to be had.
    std::vector<std::string> painted(900);
    const Picture icon = patterned();
    for (const SvgRect& r : rects) {
        ASSERT_EQ(r.height, 1);
        ASSERT_GE(r.width, 1);
        ASSERT_LE(r.x + r.width, 30);
        for (int x = r.x; x < r.x + r.width; ++x) {
            ASSERT_EQ(painted[std::size_t(r.y) * 30 + std::size_t(x)], "") << "painted twice at " << x << "," << r.y;
            painted[std::size_t(r.y) * 30 + std::size_t(x)] = r.fill;
        }
        // The pixel to the left must have another colour, or this rectangle should have been part
        // of the one before. The run of slot 2 on row 7 must therefore be a single rectangle at x
        // = 4 of width 8.
        if (r.x > 0) {
            EXPECT_NE(hexOf(valueAt(icon, r.x - 1, r.y)), r.fill) << "a run cut at " << r.x << "," << r.y;
        }
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // Strays come out of valueAt as clear, so they too must have been left unpainted.
            uint8_t v = valueAt(icon, x, y);
            ASSERT_EQ(painted[std::size_t(y) * 30 + std::size_t(x)], v == ClearPixel ? "" : hexOf(v)) << x << "," << y;
        }
    std::size_t runs = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (valueAt(icon, x, y) != ClearPixel && (x == 0 || valueAt(icon, x - 1, y) != valueAt(icon, x, y))) ++runs;
    EXPECT_EQ(rects.size(), runs);
}

// The 30-pixel drawing is enlarged ten times, where a blurred edge or a seam between rectangles
// would show as a mixed colour. Every one of the 90000 pixels must match its icon pixel exactly.
TEST_F(ExportTest, ChromiumDrawsTheSvgAt300PixelsAsUniformTenByTenBlocks) {
    writeTwoIcons(path("in.ico"));
    ASSERT_EQ(ico({"to-svg", "in.ico", "2", "out.svg"}).code, 0);
    fs::create_directory(path("browser"));
    PageResult shown = showInChromium({{"svg", "image/svg+xml", readBytes(path("out.svg")), 300, 300}}, path("browser"));
    ASSERT_EQ(shown.error, "");
    const ShownImage& s = shown.images[0];
    // The natural size is the drawing's own and stays 30, whatever size it is drawn at.
    EXPECT_EQ(s.naturalWidth, 30);
    EXPECT_EQ(s.naturalHeight, 30);
    // Must hold before the loop, which indexes 300 rows of 300 pixels.
    ASSERT_EQ(s.rgba.size(), 300u * 300);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            // Dividing by 10 drops the place within the block: (47, 123) belongs to icon pixel (4,
            // 12).
            Rgba want = rgbaOf(valueAt(patterned(), x / 10, y / 10));
            Rgba got = s.rgba[std::size_t(y) * 300 + std::size_t(x)];
            // Counts every wrong pixel but describes only the first five; the check after the loop
            // gives the total.
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << ::testing::PrintToString(got) << ", not "
                              << ::testing::PrintToString(want);
        }
    EXPECT_EQ(wrong, 0);
}

// The number is checked against the icons in the file before the output is touched. Both commands
// are run on every case and must give the same message.
TEST_F(ExportTest, AnIconNumberBeyondTheFileIsRefusedAndWritesNothing) {
    writeTwoIcons(path("in.ico"));
    // 900 bytes are one 30 x 30 picture. The file's leading record takes that place, so the file
    // is valid but holds no icons.
    writeBytes(path("empty.ico"), Bytes(900, 16));
    struct Case {
        std::string input, number, reason;
    };
    // 3 is the first number past the end. 2147483647 is the largest value of a 32-bit int, and it
    // must be refused as too high, not as a malformed number.
    const Case cases[] = {
        {"in.ico", "3", "has no icon 3: it holds 2 icons"},
        {"in.ico", "2147483647", "has no icon 2147483647: it holds 2 icons"},
        {"empty.ico", "1", "has no icon 1: it holds 0 icons"},
    };
    for (const Case& c : cases)
        for (const char* command : {"to-winico", "to-svg"}) {
            RunResult r = ico({command, c.input, c.number, "out"});
            EXPECT_EQ(r.code, 1) << command;
            EXPECT_EQ(r.err, "vexilo-ico: " + c.input + ": " + c.reason + "\n") << command;
        }
    // `out` is missing from the list, so neither command created it.
    EXPECT_EQ(names(), (std::vector<std::string>{"empty.ico", "in.ico"}));
}

// ---- bad inputs, for every new command alike ----------------------------------------------

TEST_F(ExportTest, InputsThatAreNoReadableIconFilesAreRefusedBeforeAnythingIsWritten) {
    writeBytes(path("locked.ico"), iconFile({filled(3)}));
    ASSERT_EQ(::chmod(path("locked.ico").c_str(), 0600), 0);
    // Opening a FIFO to read normally waits for a writer, so a tool that did so would hang here
    // instead of failing.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);  // nobody ever writes to it
    fs::create_directory(path("dir"));
    fs::create_directory(path("out"));
    // Root reads any file: the unreadable one is tried as another user.
    std::optional<uid_t> user;
    // The other user may write to both directories but, with mode 0600 and root as owner, may not
    // read this file. The refusal can then only be about the input, and finding no output means
    // something, since writing would have been possible.
    if (::geteuid() == 0) {
        user = 65534;
        ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(path("out").c_str(), 0777), 0);
        ASSERT_EQ(::chown(path("locked.ico").c_str(), 0, 0), 0);
    } else {
        // Without root the test owns the file, so its mode has to shut out even the owner.
        ASSERT_EQ(::chmod(path("locked.ico").c_str(), 0), 0);
    }
    struct Case {
        std::string input, reason;
    };
    // /dev/zero never ends, so it has to be recognised by its kind and not by reading it through.
    const Case cases[] = {
        {"dir", "Is a directory"},
        {"fifo", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"missing.ico", "No such file or directory"},
        {"locked.ico", "Permission denied"},
    };
    for (const Case& c : cases)
        for (const std::vector<std::string>& args : {
                 // All three commands must word the refusal alike. Their output names differ, so
                 // the listing at the end would show which of them wrote something.
                 std::vector<std::string>{"to-png", c.input, "--each", "out"},
                 std::vector<std::string>{"to-winico", c.input, "1", "w.ico"},
                 std::vector<std::string>{"to-svg", c.input, "1", "s.svg"},
             }) {
            RunResult r = ico(args, user);
            EXPECT_EQ(r.code, 1) << ::testing::PrintToString(args);
            EXPECT_EQ(r.err, "vexilo-ico: " + c.input + ": " + c.reason + "\n") << ::testing::PrintToString(args);
        }
    // Only what the test made itself may be there: no w.ico, no s.svg, and nothing inside `out`.
    EXPECT_EQ(names(), (std::vector<std::string>{"dir", "fifo", "locked.ico", "out"}));
    EXPECT_TRUE(fs::is_empty(path("out")));
}

// ---- the palette ---------------------------------------------------------------------------

TEST_F(ExportTest, PaletteFilesHoldTheSixteenShownColoursInOrder) {
    // The whole file is spelled out, including the padding of each number to three places and the
    // tab before the slot's name.
    const std::string gimp =
        "GIMP Palette\n"
        "Name: Vexilo\n"
        "Columns: 16\n"
        "#\n"
        "  0   0   0\tslot 0\n"
        " 73 121  73\tslot 1\n"
        " 85 255  85\tslot 2\n"
        "  0 170   0\tslot 3\n"
        "  0   0 170\tslot 4\n"
        " 85  85 255\tslot 5\n"
        " 85 255 255\tslot 6\n"
        "255 174  77\tslot 7\n"
        "170  85   0\tslot 8\n"
        "170   0   0\tslot 9\n"
        "255  85  85\tslot 10\n"
        "255 255  85\tslot 11\n"
        "255  85 255\tslot 12\n"
        " 85  85  85\tslot 13\n"
        "170 170 170\tslot 14\n"
        "255 255 255\tslot 15\n";
    // The same sixteen colours as six hex digits a line: slot 7, 255 174 77 above, is ffae4d.
    const std::string hex =
        "000000\n497949\n55ff55\n00aa00\n0000aa\n5555ff\n55ffff\nffae4d\n"
        "aa5500\naa0000\nff5555\nffff55\nff55ff\n555555\naaaaaa\nffffff\n";
    // The extension picks the format in either case of letters, and the one that counts is the
    // file's: "sub.d" has a dot of its own. The name inside the GIMP file stays "Vexilo" even for
    // VEXILO.GPL.
    const std::pair<const char*, const std::string*> cases[] = {
        {"vexilo.gpl", &gimp}, {"VEXILO.GPL", &gimp}, {"colours.hex", &hex}, {"sub.d/x.Hex", &hex}};
    fs::create_directory(path("sub.d"));
    for (const auto& [name, text] : cases) {
        RunResult r = ico({"palette", name});
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out + r.err, "");
        EXPECT_EQ(readText(path(name)), *text) << name;
    }
}

TEST_F(GimpTest, ReadsTheGimpPaletteAsTheSixteenShownColours) {
    // Where GIMP looks for its user's palettes; it lists them by the name
    // inside, and reads each colour of "Vexilo" back in order.
    const fs::path palettes = path("home/.config/GIMP/2.10/palettes");
    // Made before the command runs, so that the palette has a directory to be written into. It
    // lies under the home/ that gimpBatch hands to GIMP.
    fs::create_directories(palettes);
    ASSERT_EQ(ico({"palette", "home/.config/GIMP/2.10/palettes/vexilo.gpl"}).code, 0);
    // GIMP is started with -d, which keeps it from loading palettes, so the script must refresh
    // them before it asks for one. It then reports the count and each colour as a message.
    const std::string script =
        "(begin (gimp-palettes-refresh)"
        "  (gimp-message (string-append \"colours \" (number->string (car (gimp-palette-get-info \"Vexilo\")))))"
        "  (for-each (lambda (c) (gimp-message (string-append \"colour \" (number->string (car c)) \" \""
        "                          (number->string (cadr c)) \" \" (number->string (caddr c)))))"
        "    (vector->list (cadr (gimp-palette-get-colors \"Vexilo\")))))";
    RunResult r = gimpBatch(script);
    ASSERT_EQ(r.code, 0) << "gimp-console-2.10 (gimp) missing or failing: " << r.err;
    // Built from shown(), the same colours the picture tests expect, so palette and pictures
    // cannot drift apart unnoticed.
    std::string want = "colours 16\n";
    for (uint8_t slot = 0; slot < 16; ++slot) {
        const Rgba c = shown(slot);
        want += "colour " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
    }
    std::string got;
    const std::string mark = "script-fu-Warning: ";
    // Without a window the messages arrive on the error output, one line each behind this mark.
    // Moving `at` past the mark keeps the search from finding the same one again, and other lines
    // GIMP prints are left out.
    for (std::size_t at = r.err.find(mark); at != std::string::npos; at = r.err.find(mark, at)) {
        at += mark.size();
        got += r.err.substr(at, r.err.find('\n', at) - at) + "\n";
    }
    EXPECT_EQ(got, want) << r.err;
}

// The palette command must refuse the same kinds of output as the icon export does, with the same
// reasons, and must replace an existing file without writing into it.
TEST_F(ExportTest, PaletteOutputsGoThroughTheSafeWrite) {
    fs::create_directory(path("dir.gpl"));
    ASSERT_EQ(::mkfifo(path("fifo.hex").c_str(), 0644), 0);
    fs::create_symlink("missing.gpl", path("dangling.gpl"));
    writeBytes(path("locked.hex"), Bytes(2, 1));
    fs::permissions(path("locked.hex"), fs::perms(0444));
    const std::pair<const char*, const char*> refused[] = {{"dir.gpl", "Is a directory"},
                                                           {"fifo.hex", "not a regular file"},
                                                           {"dangling.gpl", "symbolic link to a missing file"},
                                                           {"locked.hex", "Permission denied"}};
    for (const auto& [name, reason] : refused) {
        RunResult r = ico({"palette", name});
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_EQ(r.err, std::string("vexilo-ico: ") + name + ": " + reason + "\n");
    }
    // A directory given as the output must not have a file put inside it either.
    EXPECT_TRUE(fs::is_empty(path("dir.gpl")));
    EXPECT_EQ(readBytes(path("locked.hex")), Bytes(2, 1));
    // An existing file is replaced, its other hard link kept as it was.
    writeBytes(path("p.hex"), Bytes(3, 5));
    fs::create_hard_link(path("p.hex"), path("other"));
    ASSERT_EQ(ico({"palette", "p.hex"}).code, 0);
    // Seven characters are the whole first line, slot 0 in black.
    EXPECT_EQ(readText(path("p.hex")).substr(0, 7), "000000\n");
    // The other name still leads to the old bytes, so p.hex became a new file.
    EXPECT_EQ(readBytes(path("other")), Bytes(3, 5));
}

}  // namespace
}  // namespace vexilo::test
