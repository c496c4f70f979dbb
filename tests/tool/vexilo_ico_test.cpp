// The tool as users run it: arguments, exit codes, messages, files.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <cstring>
#include <iostream>

#include "shell/run_program.h"
#include "tool_fixture.h"

namespace vexilo::test {
namespace {

using ToolRun = ToolTest;

// The round trip can be exact only because mixedIcons stays within 0..16 and its leading record is
// blank. A stray value would come back as clear, and from-png writes a blank leading record
// whatever the source file had.
TEST_F(ToolRun, SheetsReadBackAsTheSameIconFile) {
    Bytes original = iconFile(mixedIcons(25));
    writeBytes(path("in.ico"), original);
    struct Case {
        std::vector<std::string> options;
    };
    // With no options the 25 icons take two rows of 21 columns and leave 17 cells empty; seven
    // columns leave 3 of 28 empty. These cells must not come back as icons. The last two cases ask
    // for exactly as many columns as there are icons, and for more than that. Both spellings of an
    // option, "--scale 3" and "--scale=2", are covered.
    const Case cases[] = {{{}}, {{"--columns", "5"}}, {{"--columns", "1"}}, {{"--scale", "3"}},
                          {{"--scale=2", "--columns=7"}}, {{"--columns", "25"}}, {{"--columns", "40"}}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"to-png", "in.ico", "sheet.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = ico(args);
        ASSERT_EQ(r.code, 0) << r.err;
        // No scale or column count is passed back here, so from-png has to learn the layout from
        // the sheet itself.
        r = ico({"from-png", "sheet.png", "-o", "out.ico"});
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readBytes(path("out.ico")), original) << ::testing::PrintToString(c.options);
    }
}

// Two coordinate systems meet here. IconImage::at counts x and y from 1 and stores column by
// column, so at(x, y) is byte (x - 1) * 30 + (y - 1). DecodedPng::at counts from 0, so the icon's
// at(2, 1) is looked up as d.at(1, 0).
TEST_F(ToolRun, SheetShowsDisplayedColoursColumnByColumnWithClearTransparent) {
    Picture a = blankPicture(), b = blankPicture();
    IconImage ia, ib;
    ia.bytes = a;
    ia.at(2, 1) = 9;     // byte 30: second column, top row
    ia.at(1, 2) = 7;     // byte 1: first column, second row
    ia.at(30, 30) = 3;
    ia.at(5, 5) = 17;    // stray values are clear
    ia.at(6, 5) = 255;
    ib.bytes = b;
    ib.at(1, 1) = 15;
    ib.at(3, 4) = 1;
    // The leading record is filled with slot 4 so that it would be noticed in the sheet: without
    // --leading, pixel (0, 0) must be the clear pixel of icon 1.
    writeBytes(path("in.ico"), iconFile({ia.bytes, ib.bytes}, filled(4)));
    ASSERT_EQ(ico({"to-png", "in.ico", "out.png"}).code, 0);
    DecodedPng d = decodePng(path("out.png"));
    ASSERT_EQ(d.width, 60u);  // two icons: the sheet is as wide as it needs
    ASSERT_EQ(d.height, 30u);
    EXPECT_EQ(d.at(1, 0), shown(9));
    EXPECT_EQ(d.at(0, 1), shown(7));
    EXPECT_EQ(d.at(29, 29), shown(3));
    EXPECT_EQ(d.at(0, 0), Transparent);
    EXPECT_EQ(d.at(4, 4), Transparent);
    EXPECT_EQ(d.at(5, 4), Transparent);
    // The second icon starts at x = 30, so its at(1, 1) shows at (30, 0) and its at(3, 4) at (30 +
    // 2, 3).
    EXPECT_EQ(d.at(30, 0), shown(15));
    EXPECT_EQ(d.at(32, 3), shown(1));

    // Three tiles of 30 pixels at scale 2 make the sheet 180 pixels wide, because --leading adds a
    // tile in front of the two icons.
    ASSERT_EQ(ico({"to-png", "in.ico", "black.png", "--background", "black", "--scale", "2", "--leading"}).code, 0);
    d = decodePng(path("black.png"));
    ASSERT_EQ(d.width, 3u * 60);
    ASSERT_EQ(d.height, 60u);
    EXPECT_EQ(d.at(0, 0), shown(4));  // the leading record comes first
    EXPECT_EQ(d.at(59, 59), shown(4));
    // With a black background a clear pixel is opaque black, alpha 255, where the first sheet had
    // alpha 0.
    EXPECT_EQ(d.at(60, 0), (std::array<uint8_t, 4>{0, 0, 0, 255}));
    // Icon 1 now starts at x = 60, and its pixel (1, 0) covers x 62..63 and y 0..1. The two
    // lookups are opposite corners of that 2x2 block.
    EXPECT_EQ(d.at(62, 0), shown(9));
    EXPECT_EQ(d.at(63, 1), shown(9));
}

// 43 icons fill two rows of 21 and put one icon in a third row, so the height is 3 * 30 and 20
// cells of the last row stay empty.
TEST_F(ToolRun, SheetHasTwentyOneColumnsAndRowsAsNeeded) {
    writeBytes(path("in.ico"), iconFile(mixedIcons(43)));
    ASSERT_EQ(ico({"to-png", "in.ico", "out.png"}).code, 0);
    DecodedPng d = decodePng(path("out.png"));
    EXPECT_EQ(d.width, 21u * 30);
    EXPECT_EQ(d.height, 3u * 30);
    // x = 30 * 20 + 29 lies in the last column and y = 60 in the third row, where only the first
    // cell holds an icon.
    EXPECT_EQ(d.at(30 * 20 + 29, 60), Transparent);  // past the 43rd icon
}

TEST_F(ToolRun, FileWithoutIconsGivesNoSheet) {
    // The sizes lie on both sides of one whole record. 1799 bytes are a leading record and 899
    // trailing bytes, still one byte short of the first icon.
    for (std::size_t size : {0, 899, 900, 1799}) {
        writeBytes(path("in.ico"), Bytes(size, 3));
        RunResult r = ico({"to-png", "in.ico", "out.png"});
        EXPECT_EQ(r.code, 1) << size;
        EXPECT_EQ(r.err, "vexilo-ico: in.ico: holds no icons\n") << size;
        EXPECT_FALSE(fs::exists(path("out.png"))) << size;
        // Without a whole first record there is no leading record to draw.
        if (size < 900) {
            // --leading changes what counts as drawable, and the message with it: "no records"
            // here, "no icons" above.
            r = ico({"to-png", "in.ico", "out.png", "--leading"});
            EXPECT_EQ(r.code, 1) << size;
            EXPECT_EQ(r.err, "vexilo-ico: in.ico: holds no records\n") << size;
        }
    }
    // Exactly one record is enough with --leading: the sheet is that single tile, 30 pixels wide.
    writeBytes(path("in.ico"), Bytes(900, 3));
    EXPECT_EQ(ico({"to-png", "in.ico", "out.png", "--leading"}).code, 0);
    EXPECT_EQ(decodePng(path("out.png")).width, 30u);
}

// Alpha is cut at one half: 128 keeps the colour and 127 makes the pixel clear. Alpha is not
// blended into the colour, so {9, 9, 9, 200} is simply matched to black, slot 0.
TEST_F(ToolRun, FromPngQuantisesAndClearsBelowHalfAlpha) {
    // Column x of the picture: its own colour, alpha 127 in the top rows.
    const std::array<std::array<uint8_t, 4>, 6> colours = {{
        {250, 250, 250, 255}, {0, 0, 140, 255}, {255, 174, 77, 128}, {9, 9, 9, 200}, {170, 0, 0, 127}, {0, 0, 0, 0}}};
    PngForm s = rgbaImage(30, 30, [&](uint32_t x, uint32_t) { return colours[x % 6]; });
    writeBytes(path("in.png"), encodePng(s));
    RunResult r = ico({"from-png", "in.png", "-o", "out.ico"});
    ASSERT_EQ(r.code, 0) << r.err;
    Bytes out = readBytes(path("out.ico"));
    ASSERT_EQ(out.size(), 1800u);
    // The first 900 bytes are the leading record, which from-png fills with clear pixels; the icon
    // follows at offset 900.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 900), Bytes(900, ClearPixel));
    const uint8_t expected[6] = {15, 4, 7, 0, ClearPixel, ClearPixel};
    // Icon bytes run down the columns, so pixel (x, y) is byte x * 30 + y. Swapping the two would
    // still give a file of the right size.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 30; ++y) ASSERT_EQ(out[900 + x * 30 + y], expected[x % 6]) << x << "," << y;
}

// The expected slots come from calling nearestSlot directly on each colour, so any shortcut the
// tool takes has to agree with the plain search for all 1800 pixels.
TEST_F(ToolRun, FromPngGivesEveryPixelItsNearestSlot) {
    // Many distinct colours, some sharing a place in any memo of answers.
    auto colourAt = [](uint32_t x, uint32_t y) {
        // i numbers the pixels row by row within a tile, with 900 added for the second tile, so
        // every pixel has its own i from 0 to 1799.
        uint32_t i = (y % 30) * 30 + x % 30 + 900 * (x / 30);
        // The casts wrap modulo 256 and so scatter the colours. Pixel (31, 2) has i = 961 and
        // becomes red 229, green 77, blue 93.
        return std::array<uint8_t, 4>{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 11 + y),
                                      static_cast<uint8_t>(i / 7 * 53), 255};
    };
    writeBytes(path("in.png"), encodePng(rgbaImage(60, 30, colourAt)));
    ASSERT_EQ(ico({"from-png", "in.png", "-o", "out.ico"}).code, 0);
    Bytes out = readBytes(path("out.ico"));
    ASSERT_EQ(out.size(), 2700u);
    for (uint32_t x = 0; x < 60; ++x)
        for (uint32_t y = 0; y < 30; ++y) {
            std::array<uint8_t, 4> c = colourAt(x, y);
            // 1 + x / 30 skips the leading record and picks the tile. Pixel (31, 2) is found at
            // 900 * 2 + 1 * 30 + 2 = 1832.
            ASSERT_EQ(out[900 * (1 + x / 30) + (x % 30) * 30 + y], nearestSlot({c[0], c[1], c[2]})) << x << "," << y;
        }
}

// Tiles are taken left to right and then down, while the pixels inside each icon are stored column
// by column. The 2x2 sheet holds slots 1 and 2 above 3 and 4, so a sheet read down its columns
// would give 1, 3, 2, 4.
TEST_F(ToolRun, FromPngTakesTilesRowByRowAndImagesInOrder) {
    // Tile (tx, ty) of a 60x60 sheet is filled with slot 1 + tx + 2 ty.
    PngForm sheet = rgbaImage(60, 60, [](uint32_t x, uint32_t y) {
        Rgb c = slotColour(static_cast<uint8_t>(1 + x / 30 + 2 * (y / 30)));
        return std::array<uint8_t, 4>{c.r, c.g, c.b, 255};
    });
    PngForm single = rgbaImage(30, 30, [](uint32_t, uint32_t) { return shown(12); });
    writeBytes(path("sheet.png"), encodePng(sheet));
    writeBytes(path("one.png"), encodePng(single));
    // The single image stands before and after the sheet, which shows that arguments are neither
    // sorted nor merged when they repeat.
    RunResult r = ico({"from-png", "one.png", "sheet.png", "one.png", "-o", "out.ico"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(path("out.ico")),
              iconFile({filled(12), filled(1), filled(2), filled(3), filled(4), filled(12)}));

    // Without the count of a sheet made here, empty tiles are icons too.
    writeBytes(path("empty.png"), encodePng(rgbaImage(60, 30, [](uint32_t, uint32_t) { return Transparent; })));
    // This image carries no icon count, so nothing marks its transparent tiles as padding and both
    // become blank icons.
    ASSERT_EQ(ico({"from-png", "empty.png", "-o", "out.ico"}).code, 0);
    EXPECT_EQ(readBytes(path("out.ico")), iconFile({blankPicture(), blankPicture()}));
}

// At scale 32 a tile is 960 pixels wide, so 1100 icons in one line measure 1,056,000 pixels. One
// column makes the sheet that tall and 2000 columns make it that wide, so both dimensions are
// checked. Either is above libpng's default limit of 1,000,000.
TEST_F(ToolRun, SheetTooLargeForPngIsRefused) {
    writeBytes(path("in.ico"), iconFile(std::vector<Picture>(1100, filled(2))));
    for (const char* columns : {"1", "2000"}) {
        RunResult r = ico({"to-png", "in.ico", "out.png", "--scale", "32", "--columns", columns});
        EXPECT_EQ(r.code, 1) << columns;
        EXPECT_NE(r.err.find("vexilo-ico: out.png: a sheet of "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("out.png")));
    }
    // The same icons in one column at scale 1 are only 33,000 pixels tall, so it is the size in
    // pixels that is refused and not the number of icons.
    EXPECT_EQ(ico({"to-png", "in.ico", "out.png", "--columns", "1"}).code, 0);
}

TEST_F(ToolRun, FromPngAcceptsGreyPaletteAndSixteenBitImages) {
    struct Case {
        const char* name;
        PngForm form;
        uint8_t left, right;  // slots of the left and right halves
    };
    // Builds raw samples for an image whose columns 0..14 hold one pixel value and columns 15..29
    // another. Each Bytes argument is one whole pixel in the given format, two bytes per sample at
    // 16 bits with the high byte first. Width and height are left as PngForm sets them, so the 900
    // pixels must match that size.
    auto halves = [](int colourType, int bitDepth, Bytes left, Bytes right) {
        PngForm s;
        s.colourType = colourType;
        s.bitDepth = bitDepth;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const Bytes& b = x < 15 ? left : right;
                s.pixels.insert(s.pixels.end(), b.begin(), b.end());
            }
        return s;
    };
    // Grey 90 is nearest to 85 (slot 13) and grey 165 to 170 (slot 14). In the 16-bit RGB case,
    // blue 0xaa10 is close to 170 and gives slot 4. The alpha 0x7fff in the last case lies just
    // below half of 0xffff, so that half must be clear.
    std::vector<Case> cases = {
        {"grey", halves(PNG_COLOR_TYPE_GRAY, 8, {255}, {0}), 15, 0},
        {"grey mid", halves(PNG_COLOR_TYPE_GRAY, 8, {90}, {165}), 13, 14},
        {"grey+alpha", halves(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {255, 255}, {255, 100}), 15, ClearPixel},
        {"rgb", halves(PNG_COLOR_TYPE_RGB, 8, {170, 85, 0}, {85, 255, 255}), 8, 6},
        {"rgb 16-bit", halves(PNG_COLOR_TYPE_RGB, 16, {0, 0, 0, 0, 0xaa, 0x10}, {0xff, 0xff, 0x55, 0, 0x55, 0x55}), 4,
         10},
        {"rgba 16-bit", halves(PNG_COLOR_TYPE_RGBA, 16, {0, 0, 0xaa, 0xaa, 0, 0, 0xff, 0xff}, {0, 0, 0, 0, 0, 0, 0x7f, 0xff}),
         3, ClearPixel},
    };
    Case interlaced{"rgb interlaced", halves(PNG_COLOR_TYPE_RGB, 8, {255, 85, 255}, {0, 0, 170}), 12, 4};
    interlaced.form.interlaced = true;
    cases.push_back(interlaced);
    // Index 1 is the opaque light yellow, slot 11. Index 2 is white with alpha 0, so it must come
    // out as clear and not as slot 15.
    Case palette{"palette", halves(PNG_COLOR_TYPE_PALETTE, 8, {1}, {2}), 11, ClearPixel};
    palette.form.palette = {{0, 0, 0}, {255, 255, 85}, {255, 255, 255}};
    palette.form.paletteAlpha = {255, 255, 0};
    cases.push_back(palette);
    for (const Case& c : cases) {
        writeBytes(path("in.png"), encodePng(c.form));
        RunResult r = ico({"from-png", "in.png", "-o", "out.ico"});
        ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
        Bytes out = readBytes(path("out.ico"));
        ASSERT_EQ(out.size(), 1800u) << c.name;
        // The four bytes looked at are pixels (0, 0), (14, 29), (15, 0) and (29, 29): the first
        // and last of each half. A boundary off by one column would show in the middle two.
        EXPECT_EQ(out[900], c.left) << c.name;
        EXPECT_EQ(out[900 + 14 * 30 + 29], c.left) << c.name;
        EXPECT_EQ(out[900 + 15 * 30], c.right) << c.name;
        EXPECT_EQ(out[1799], c.right) << c.name;
    }
}

// Each bad image follows a good one and the output name already exists. Failing on the second
// input must therefore discard the work done on the first and leave the old file as it was.
TEST_F(ToolRun, BadImagesAreRefusedAndLeaveNoOutput) {
    Bytes good = encodePng(rgbaImage(30, 30, [](uint32_t, uint32_t) { return shown(2); }));
    PngForm wide = rgbaImage(31, 30, [](uint32_t, uint32_t) { return shown(2); });
    PngForm beyond;
    beyond.colourType = PNG_COLOR_TYPE_PALETTE;
    beyond.palette = {{0, 0, 0}, {255, 255, 255}};
    beyond.pixels.assign(900, 1);
    // At one byte per pixel, index 457 is 15 * 30 + 7. The palette has only the indices 0 and 1,
    // so 2 is the first one beyond it.
    beyond.pixels[457] = 2;  // pixel (7, 15)
    PngForm fourBit = beyond;
    fourBit.bitDepth = 4;
    // Two pixels share a byte at 4 bits, so a row of 30 takes 15 bytes, and 0x11 is two pixels of
    // index 1.
    fourBit.pixels.assign(30 * 15, 0x11);
    // Byte 3 of row 20 holds pixels 6 and 7, the left one in the high half. 0x1f therefore keeps
    // index 1 at pixel 6 and puts 15 at pixel 7.
    fourBit.pixels[15 * 20 + 3] = 0x1f;  // pixel (7, 20): index 15 of 2
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    // The last 12 bytes of a PNG are its IEND chunk: length, type and CRC with no data. The second
    // case thus has all its pixels and is refused only because the end marker is gone.
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + good.size() / 2), "bad PNG image"},
        {"cut before its end", Bytes(good.begin(), good.end() - 12), "bad PNG image"},
        {"not a PNG", Bytes(900, 16), "not a PNG image"},
        {"empty", Bytes(), "not a PNG image"},
        {"31x30", encodePng(wide), "size 31x30 is not a multiple of 30x30"},
        {"index beyond", encodePng(beyond), "pixel (7, 15) has palette index 2 beyond the 2 colours"},
        {"4-bit index beyond", encodePng(fourBit), "pixel (7, 20) has palette index 15 beyond the 2 colours"},
    };
    for (const Case& c : cases) {
        // All three files are written anew for each case, so one failure cannot change the
        // starting point of the next.
        writeBytes(path("good.png"), good);
        writeBytes(path("bad.png"), c.file);
        writeBytes(path("old.ico"), Bytes(1800, 1));
        RunResult r = ico({"from-png", "good.png", "bad.png", "-o", "old.ico"});
        EXPECT_EQ(r.code, 1) << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix check: the
        // message must name bad.png and not good.png.
        EXPECT_EQ(r.err.rfind("vexilo-ico: bad.png: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(readBytes(path("old.ico")), Bytes(1800, 1)) << c.name;
        // The exact listing also shows that no partly written or temporary file stays behind.
        EXPECT_EQ(names(), (std::vector<std::string>{"bad.png", "good.png", "old.ico"})) << c.name;
    }
}

TEST_F(ToolRun, InfoDescribesEachFile) {
    // The leading record is full of the stray value 200 and the second icon full of 16, yet
    // neither counts. Only the 17 and the 255 set below do, which gives the "2 pixels outside
    // 0..16".
    Bytes crafted = iconFile({filled(3), filled(16)}, filled(200));
    crafted[900 + 4] = 17;
    crafted[1800 + 899] = 255;
    crafted.insert(crafted.end(), 123, 0);
    writeBytes(path("crafted.ico"), crafted);
    writeBytes(path("one.ico"), iconFile({filled(0)}));
    writeBytes(path("short.ico"), Bytes(1, 0));
    // The missing file stands in the middle: files after it must still be described, and the exit
    // code must be 1 all the same.
    RunResult r = ico({"info", "crafted.ico", "missing.ico", "one.ico", "short.ico"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "crafted.ico: 3 records, 2 icons, 123 trailing bytes, 2 pixels outside 0..16\n"
              "one.ico: 2 records, 1 icon, 0 trailing bytes, 0 pixels outside 0..16\n"
              "short.ico: 0 records, 0 icons, 1 trailing byte, 0 pixels outside 0..16\n");
    EXPECT_EQ(r.err, "vexilo-ico: missing.ico: No such file or directory\n");
    fs::create_directory(path("sub"));
    r = ico({"info", "sub"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "vexilo-ico: sub: Is a directory\n");
}

TEST_F(ToolRun, MergeKeepsTheOrderAndDropsLeadingRecordsAndPartialOnes) {
    Bytes a = iconFile({filled(1), filled(2)}, filled(9));
    // 500 bytes are less than a record. If merge copied them, the icon that follows from b.ico
    // would be shifted.
    a.insert(a.end(), 500, 7);
    Bytes b = iconFile({filled(3)}, filled(10));
    writeBytes(path("a.ico"), a);
    writeBytes(path("b.ico"), b);
    writeBytes(path("empty.ico"), Bytes(900, 5));
    // a.ico is both an input and the output, so its icons must have been read before the name is
    // replaced. b.ico is given twice and contributes its icon both times, and empty.ico has only a
    // leading record and adds nothing.
    RunResult r = ico({"merge", "b.ico", "empty.ico", "a.ico", "b.ico", "-o", "a.ico"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(path("a.ico")), iconFile({filled(3), filled(1), filled(2), filled(3)}));
    EXPECT_EQ(readBytes(path("b.ico")), b);
    EXPECT_EQ(names(), (std::vector<std::string>{"a.ico", "b.ico", "empty.ico"}));
}

TEST_F(ToolRun, LargeJobsWriteNoProgressWhenStderrIsNoTerminal) {
    writeBytes(path("big.ico"), iconFile(std::vector<Picture>(1500, filled(6))));
    // The fixture sends stderr to a file, so the tool does not see a terminal there. The result
    // has one leading record and 2 * 1500 icons, 3001 records in all.
    RunResult r = ico({"merge", "big.ico", "big.ico", "-o", "out.ico"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fs::file_size(path("out.ico")), 900u * 3001);
}

// The commands that write a file, each with its output name: all of them go
// through the same safe write and so treat a name alike.
struct Writing {
    const char* command;
    // A plain function pointer is enough because the lambdas in the table capture nothing; the
    // output name is passed in and placed where each command expects it.
    std::vector<std::string> (*args)(const std::string& output);
};
const Writing writers[] = {
    {"merge", [](const std::string& o) { return std::vector<std::string>{"merge", "in.ico", "in.ico", "-o", o}; }},
    {"from-png", [](const std::string& o) { return std::vector<std::string>{"from-png", "in.png", "-o", o}; }},
    {"to-png", [](const std::string& o) { return std::vector<std::string>{"to-png", "in.ico", o}; }},
    {"to-winico", [](const std::string& o) { return std::vector<std::string>{"to-winico", "in.ico", "1", o}; }},
    {"to-svg", [](const std::string& o) { return std::vector<std::string>{"to-svg", "in.ico", "1", o}; }},
};

// Inputs for every command of `writers`.
void writeInputs(const fs::path& dir) {
    // to-winico and to-svg ask for icon 1, so the file needs an icon after its leading record.
    writeBytes(dir / "in.ico", iconFile({filled(5), filled(16)}));
    writeBytes(dir / "in.png", encodePng(rgbaImage(30, 30, [](uint32_t x, uint32_t) { return shown(x % 16); })));
}

std::string linkTarget(const fs::path& link) {
    // The error_code overload does not throw when the name is no longer a link. It yields an empty
    // string, so a link that was replaced shows up as a failed comparison.
    std::error_code ec;
    return fs::read_symlink(link, ec).string();
}

TEST_F(ToolRun, OutputThatCannotBeWrittenFailsAndKeepsWhatWasThere) {
    writeInputs(dir);
    writeBytes(path("plain"), Bytes(3, 1));
    writeBytes(path("locked"), Bytes(3, 2));
    fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(path("dir"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
    // The links are set up for distinct outcomes: one whose target does not exist, two that point
    // at each other, one to a read-only file and one to a directory. The last two must give the
    // same message as the target itself would, but under the name the user typed.
    fs::create_symlink("missing.ico", path("dangling"));
    fs::create_symlink("loop2", path("loop1"));
    fs::create_symlink("loop1", path("loop2"));
    fs::create_symlink("locked", path("to-locked"));
    fs::create_symlink("dir", path("to-dir"));
    struct Case {
        std::string output, reason;
    };
    std::vector<Case> cases = {
        {"plain/out.ico", "Not a directory"},
        {"dir", "Is a directory"},
        {"fifo", "not a regular file"},
        {"nowhere/out.ico", "No such file or directory"},
        {"dangling", "symbolic link to a missing file"},
        {"loop1", "Too many levels of symbolic links"},
        {"locked", "Permission denied"},  // no write bit: refused even to root
        {"to-locked", "Permission denied"},
        {"to-dir", "Is a directory"},
    };
    // A device node of our own (what /dev/null is): replacing it would harm
    // nothing else if the refusal ever failed.
    const bool device = ::mknod(path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (device)
        cases.push_back({"device", "not a regular file"});
    else
        std::cout << "no device node case: mknod: " << std::strerror(errno) << "\n";
    // Every command runs against every obstacle and nothing is set up again in between. Each
    // refusal must therefore leave its obstacle in place for the next command, and the checks
    // after the loop see the sum of all runs.
    for (const Case& c : cases)
        for (const Writing& w : writers) {
            RunResult r = ico(w.args(c.output));
            EXPECT_EQ(r.code, 1) << w.command << " " << c.output;
            EXPECT_EQ(r.err, "vexilo-ico: " + c.output + ": " + c.reason + "\n") << w.command;
        }
    struct stat st {};
    // lstat looks at the name itself, so this shows that the fifo was not replaced by a regular
    // file.
    ASSERT_EQ(::lstat(path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (device) {
        ASSERT_EQ(::lstat(path("device").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(readBytes(path("plain")), Bytes(3, 1));
    EXPECT_EQ(readBytes(path("locked")), Bytes(3, 2));
    EXPECT_EQ(fs::status(path("locked")).permissions(), fs::perms(0444));
    EXPECT_TRUE(fs::is_empty(path("dir")));
    EXPECT_EQ(linkTarget(path("dangling")), "missing.ico");
    EXPECT_EQ(linkTarget(path("loop1")), "loop2");
    EXPECT_EQ(linkTarget(path("to-locked")), "locked");
    // names() returns a sorted list, so this one has to be kept in byte order.
    std::vector<std::string> expected = {"dangling", "dir",   "fifo",  "in.ico",    "in.png", "locked",
                                         "loop1",    "loop2", "plain", "to-dir", "to-locked"};
    // "device" sorts between "dangling" and "dir", hence position 1.
    if (device) expected.insert(expected.begin() + 1, "device");
    EXPECT_EQ(names(), expected);
}

// What an output name stands for before, and what the name and the files
// around it must be after the command, given the bytes a plain new output
// gets.
TEST_F(ToolRun, OutputsKeepLinksModesOwnersAndOtherHardLinks) {
    writeInputs(dir);
    const Bytes old(7, 9);
    struct Case {
        const char* name;
        mode_t umask;
        // before prepares the output name in a directory of its own and after checks it. Both are
        // capture-free lambdas, so everything they need comes in as arguments, and they return
        // void, as gtest's ASSERT_ macros require.
        void (*before)(const fs::path& dir, const Bytes& old);
        void (*after)(const fs::path& dir, const Bytes& old, const Bytes& made);
    };
    const Case cases[] = {
        {"a symbolic link is written through and kept", 022,
         [](const fs::path& d, const Bytes& old) {
             fs::create_directory(d / "sub");
             writeBytes(d / "sub" / "real", old);
             // The link target is relative to the directory of the link, while the tool runs one
             // level above it. Resolving "sub/real" against the working directory would miss the
             // file.
             fs::create_symlink("sub/real", d / "out");
         },
         [](const fs::path& d, const Bytes&, const Bytes& made) {
             EXPECT_EQ(linkTarget(d / "out"), "sub/real");
             EXPECT_EQ(readBytes(d / "sub" / "real"), made);
             EXPECT_EQ(fs::directory_iterator(d / "sub")->path().filename(), "real");
         }},
        {"a replaced file keeps its mode and owner", 022,
         [](const fs::path& d, const Bytes& old) {
             writeBytes(d / "out", old);
             // 0604 differs from the 0644 that a new file would get under umask 022, so a mode
             // that was not carried over is noticed.
             ASSERT_EQ(::chmod((d / "out").c_str(), 0604), 0);
             // Giving a file to another user needs root or the matching capability; without it
             // this assertion fails.
             ASSERT_EQ(::chown((d / "out").c_str(), 1234, 5678), 0);
         },
         [](const fs::path& d, const Bytes&, const Bytes& made) {
             EXPECT_EQ(readBytes(d / "out"), made);
             struct stat st {};
             ASSERT_EQ(::stat((d / "out").c_str(), &st), 0);
             // The mask drops the file type bits and keeps the permissions together with the
             // setuid, setgid and sticky bits.
             EXPECT_EQ(st.st_mode & 07777, 0604u);
             EXPECT_EQ(st.st_uid, 1234u);
             EXPECT_EQ(st.st_gid, 5678u);
         }},
        {"a new file gets 0666 less the umask", 027, [](const fs::path&, const Bytes&) {},
         [](const fs::path& d, const Bytes&, const Bytes& made) {
             EXPECT_EQ(readBytes(d / "out"), made);
             // 0666 with the bits of 027 removed is 0640: the group loses write and others lose
             // everything.
             EXPECT_EQ(fs::status(d / "out").permissions(), fs::perms(0640));
         }},
        {"a new file under umask 0", 0, [](const fs::path&, const Bytes&) {},
         [](const fs::path& d, const Bytes&, const Bytes&) {
             EXPECT_EQ(fs::status(d / "out").permissions(), fs::perms(0666));
         }},
        {"a hard link keeps the old content", 022,
         [](const fs::path& d, const Bytes& old) {
             writeBytes(d / "out", old);
             fs::create_hard_link(d / "out", d / "other");
         },
         [](const fs::path& d, const Bytes& old, const Bytes& made) {
             // Both names shared one inode before. New content under one, old content under the
             // other and a link count of 1 for each mean that the name was replaced and the old
             // file was not overwritten in place.
             EXPECT_EQ(readBytes(d / "out"), made);
             EXPECT_EQ(readBytes(d / "other"), old);
             EXPECT_EQ(fs::hard_link_count(d / "out"), 1u);
             EXPECT_EQ(fs::hard_link_count(d / "other"), 1u);
         }},
    };
    for (const Writing& w : writers) {
        // A run to a fresh name supplies the reference bytes. Comparing later outputs with them
        // relies on each command giving the same bytes for the same input.
        ASSERT_EQ(ico(w.args("plain-new")).code, 0) << w.command;
        const Bytes made = readBytes(path("plain-new"));
        ASSERT_FALSE(made.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.command) + ": " + c.name);
            // c refers to an element of the array, so &c - cases is its index. Directories are
            // named like "merge-0", which keeps the cases of all commands apart.
            fs::path d = path(std::string(w.command) + "-" + std::to_string(&c - cases));
            fs::create_directory(d);
            c.before(d, old);
            // The child inherits the umask through fork and exec. It is set only after before()
            // has made its files, and is put back as soon as the run ends so that it does not leak
            // into other cases.
            mode_t saved = ::umask(c.umask);
            RunResult r = ico(w.args(d.filename().string() + "/out"));
            ::umask(saved);
            ASSERT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.err, "");
            c.after(d, old, made);
        }
    }
}

// A full disk fails the command, keeps the file that was there and leaves
// nothing of the new one.
TEST_F(ToolRun, OutputOnAFullDiskFailsAndKeepsTheOldFile) {
    writeInputs(dir);
    // Only the output lives on the small disk. The inputs and the captured stdout and stderr stay
    // in the directory above, so they are not affected when it fills up.
    testing::SmallDisk disk(path("disk"), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(disk.error());
    // The old file has to be written while there is still room.
    writeBytes(path("disk/old"), Bytes(5, 3));
    {
        std::ofstream fill(path("disk/filler"), std::ios::binary);
        const std::string block(4096, 'f');
        // Flushing after each block makes the stream report a full disk at the write that hits it,
        // which ends the loop.
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {
        }
        // The failed write left the stream in an error state, in which further writes are refused
        // at once. Clearing it lets the next loop fill what is left, byte by byte.
        fill.clear();
        while (fill.write("f", 1) && fill.flush()) {
        }
    }
    for (const Writing& w : writers) {
        RunResult r = ico(w.args("disk/old"));
        EXPECT_EQ(r.code, 1) << w.command;
        EXPECT_EQ(r.err, "vexilo-ico: disk/old: No space left on device\n") << w.command;
        EXPECT_EQ(readBytes(path("disk/old")), Bytes(5, 3)) << w.command;
        // The disk is listed directly because names() covers only the top directory. Nothing but
        // the filler and the old file may remain, or an abandoned partial output would go on
        // taking up space.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(path("disk"))) left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"filler", "old"})) << w.command;
    }
}

TEST_F(ToolRun, UsageErrorsExitWithTwo) {
    writeBytes(path("in.ico"), iconFile({filled(5)}));
    // Values just outside a range are included: --scale 0 and 33, where 32 is accepted elsewhere,
    // and icon 2147483648, one more than a signed 32-bit number holds. --each takes the place of
    // the output name, so giving both or neither is an error, and it excludes --columns and
    // --leading. A number with trailing letters, a repeated -o and an empty output name are
    // refused too.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"info"},
        {"to-png", "in.ico"},
        {"to-png", "in.ico", "a.png", "b.png"},
        {"to-png", "in.ico", "a.png", "--scale", "0"},
        {"to-png", "in.ico", "a.png", "--scale", "33"},
        {"to-png", "in.ico", "a.png", "--scale", "2x"},
        {"to-png", "in.ico", "a.png", "--scale"},
        {"to-png", "in.ico", "a.png", "--columns", "0"},
        {"to-png", "in.ico", "a.png", "--background", "red"},
        {"to-png", "in.ico", "a.png", "--leading=yes"},
        {"to-png", "in.ico", "a.png", "--sideways"},
        {"from-png", "a.png"},
        {"from-png", "-o", "out.ico"},
        {"merge", "in.ico", "-o", "x.ico", "-o", "y.ico"},
        {"merge", "in.ico", "-o", ""},
        {"merge", "-x", "in.ico", "-o", "out.ico"},
        {"to-png", "in.ico", "--each"},
        {"to-png", "in.ico", "a.png", "--each", "d"},
        {"to-png", "--each", "d"},
        {"to-png", "in.ico", "--each", "d", "--columns", "3"},
        {"to-png", "in.ico", "--each", "d", "--leading"},
        {"to-png", "in.ico", "--each", "d", "--each", "e"},
        {"to-png", "in.ico", "--each", ""},
        {"to-png", "in.ico", "--each", "d", "--scale", "33"},
        {"to-winico", "in.ico", "1"},
        {"to-winico", "in.ico", "0", "a.ico"},
        {"to-winico", "in.ico", "1x", "a.ico"},
        {"to-winico", "in.ico", "1", ""},
        {"to-svg", "in.ico", "-1", "a.svg"},
        {"to-svg", "in.ico", "2147483648", "a.svg"},
        {"to-svg", "in.ico", "1", "a.svg", "b.svg"},
        {"palette"},
        {"palette", "p.txt"},
        {"palette", "gpl"},
        {"palette", "p.gpl", "q.hex"},
    };
    for (const auto& args : cases) {
        RunResult r = ico(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << ::testing::PrintToString(args);
        // The message must start with the program name and point to --help, and stdout stays empty
        // so that a pipeline receives nothing.
        EXPECT_EQ(r.err.rfind("vexilo-ico: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
    // in.ico is valid and several cases name a usable output, so this shows that the arguments are
    // checked before anything is created.
    EXPECT_EQ(names(), (std::vector<std::string>{"in.ico"}));
}

TEST_F(ToolRun, HelpAndVersion) {
    RunResult r = ico({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.rfind("Usage: vexilo-ico info FILE...\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    // --help wins even after a command that lacks its arguments, and the text covers the other
    // commands as well.
    r = ico({"to-png", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("from-png"), std::string::npos);
    r = ico({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "vexilo-ico 1.1\n");
}

TEST_F(ToolRun, DoubleDashEndsTheOptions) {
    writeBytes(path("-odd.ico"), iconFile({filled(5)}));
    // The file name begins with a dash, so without the "--" it would be taken for an option.
    RunResult r = ico({"merge", "-o", "out.ico", "--", "-odd.ico"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(path("out.ico")), iconFile({filled(5)}));
}


TEST_F(ToolRun, InputsMustBeRegularFilesAndAreNeverWaitedFor) {
    writeBytes(path("in.ico"), iconFile({filled(5)}));
    writeBytes(path("in.png"), encodePng(rgbaImage(30, 30, [](uint32_t, uint32_t) { return shown(2); })));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);  // nobody ever writes to it
    fs::create_directory(path("dir"));
    struct Case {
        std::string input, reason;
    };
    const Case cases[] = {
        {"/dev/zero", "not a regular file"},  // endless
        {"fifo", "not a regular file"},
        {"dir", "Is a directory"},
    };
    // In from-png and merge a good input comes first, so the refusal arrives with work already
    // begun, and still no output may appear. Opening a fifo normally waits for a writer; if the
    // tool did so, the alarm set in run would kill it and the code would stay -1.
    for (const Case& c : cases)
        for (const std::vector<std::string>& args : {
                 std::vector<std::string>{"info", c.input},
                 std::vector<std::string>{"to-png", c.input, "out.png"},
                 std::vector<std::string>{"from-png", "in.png", c.input, "-o", "out.ico"},
                 std::vector<std::string>{"merge", "in.ico", c.input, "-o", "out.ico"},
             }) {
            RunResult r = ico(args);
            EXPECT_EQ(r.code, 1) << ::testing::PrintToString(args);
            EXPECT_EQ(r.err, "vexilo-ico: " + c.input + ": " + c.reason + "\n") << ::testing::PrintToString(args);
        }
    EXPECT_EQ(names(), (std::vector<std::string>{"dir", "fifo", "in.ico", "in.png"}));
}

// Records are numbered in 32 bits: a larger file (sparse here) is refused
// before it is read, not counted wrong nor read for ever.
TEST_F(ToolRun, IconFilesOfMoreRecordsThanCanBeNumberedAreRefused) {
    // resize_file needs an existing file, so an empty one is made first.
    std::ofstream(path("huge.ico")).close();
    // 900 * 2^31 bytes are 2147483648 records, exactly one more than the limit in the message. The
    // shift is done in 64 bits because the product does not fit in 32.
    fs::resize_file(path("huge.ico"), uint64_t{900} << 31);
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"info", "huge.ico"},
             std::vector<std::string>{"to-png", "huge.ico", "out.png"},
             std::vector<std::string>{"merge", "huge.ico", "-o", "out.ico"},
         }) {
        RunResult r = ico(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_EQ(r.err, "vexilo-ico: huge.ico: more than 2147483647 records\n") << args[0];
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"huge.ico"}));
}

// Sets the size in a PNG's header and mends the header's CRC.
Bytes withDeclaredSize(Bytes file, uint32_t width, uint32_t height) {
    // The first chunk follows the 8-byte PNG signature. From here the length is at 0, the type at
    // 4, the width at 8, the height at 12 and the CRC at 21.
    uint8_t* ihdr = file.data() + 8;
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the high byte first: 250030 is written as 00 03 d0 ae.
        ihdr[8 + i] = uint8_t(width >> (24 - 8 * i));
        ihdr[12 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes for IHDR. With
    // the old CRC the header would be rejected as damaged before its size mattered.
    uLong crc = crc32(0, ihdr + 4, 17);
    for (int i = 0; i < 4; ++i) ihdr[21 + i] = uint8_t(crc >> (24 - 8 * i));
    return file;
}

TEST_F(ToolRun, ImagesBeyondTheMemoryBoundsAreRefusedBeforeTheyAreRead) {
    PngForm small = rgbaImage(30, 30, [](uint32_t, uint32_t) { return shown(2); });
    PngForm interlaced = small;
    interlaced.interlaced = true;
    struct Case {
        const char* name;
        Bytes file;
        std::string reason;
    };
    // Only the header claims these sizes; the data is still that of a 30x30 image. 250030 is not a
    // multiple of 30, so the width limit must be checked before the tile size. 249990 is within
    // that limit, and 8333 * 9 tiles make the 74997 in the message.
    const Case cases[] = {
        {"too wide", withDeclaredSize(encodePng(small), 250030, 30), "image wider than 250000 pixels"},
        {"interlaced, too many tiles", withDeclaredSize(encodePng(interlaced), 249990, 270),
         "interlaced image of 74997 tiles is too large; save it without interlacing"},
        // Tall is fine: it is read a row at a time and fails where its data ends.
        {"tall, cut short", withDeclaredSize(encodePng(small), 30, 16380 * 30), "bad PNG image: "},
    };
    for (const Case& c : cases) {
        writeBytes(path("in.png"), c.file);
        RunResult r = ico({"from-png", "in.png", "-o", "out.ico"});
        EXPECT_EQ(r.code, 1) << c.name;
        // Only the beginning is compared, because the reason after "bad PNG image: " is left open.
        EXPECT_EQ(r.err.rfind("vexilo-ico: in.png: " + c.reason, 0), 0u) << c.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(path("out.ico"))) << c.name;
    }
}

TEST_F(ToolRun, InterlacedSheetsReadBackAsTheirIcons) {
    Bytes original = iconFile(mixedIcons(8));
    writeBytes(path("in.ico"), original);
    // Eight icons in three columns give three rows with one empty cell, and at scale 2 a sheet of
    // 180x180 pixels.
    ASSERT_EQ(ico({"to-png", "in.ico", "sheet.png", "--scale", "2", "--columns", "3"}).code, 0);
    DecodedPng d = decodePng(path("sheet.png"));
    PngForm form;
    form.width = d.width;
    form.height = d.height;
    form.pixels = d.rgba;
    form.interlaced = true;
    // The sheet is rebuilt from its pixels alone, so the two texts that describe its layout must
    // be added again. Without the scale, 180x180 pixels would divide into 36 tiles of 30x30, and
    // without the count the empty ninth cell would become a blank icon.
    form.texts = {{"Vexilo icons", "8"}, {"Vexilo scale", "2"}};
    writeBytes(path("interlaced.png"), encodePng(form));
    RunResult r = ico({"from-png", "interlaced.png", "-o", "out.ico"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readBytes(path("out.ico")), original);
}

TEST_F(ToolRun, AHundredThousandIconSheetConvertsAtScaleOneAndTwo) {
    // 630 x 142 860 pixels at scale 1: tall, but narrow enough to stream.
    std::vector<Picture> many(100000);
    for (std::size_t k = 0; k < many.size(); ++k) {
        // The fill repeats every 17 icons, so one pixel is changed as well, at a place and to a
        // value that depend on k. Icon 17 is filled with 0 and has a 1 at byte 17, which tells it
        // from icon 0.
        many[k].fill(uint8_t(k % 17));
        many[k][k % 900] = uint8_t((k / 17) % 16);
    }
    Bytes original = iconFile(many);
    writeBytes(path("in.ico"), original);
    for (const char* scale : {"1", "2"}) {
        // Each run also has to finish within the 60 seconds that the fixture allows a program.
        RunResult r = ico({"to-png", "in.ico", "sheet.png", "--scale", scale});
        ASSERT_EQ(r.code, 0) << r.err;
        png_image image{};
        // libpng's simplified interface requires the version to be set before the call. Beginning
        // the read fetches only the header, which is all the size check needs, and png_image_free
        // then releases the reader without decoding any pixels.
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path("sheet.png").c_str()));
        png_image_free(&image);
        uint32_t s = scale[0] == '1' ? 1 : 2;
        EXPECT_EQ(image.width, 630u * s);
        // 100000 icons in 21 columns need 4762 rows, the last one partly empty, and 4762 * 30 is
        // 142860.
        EXPECT_EQ(image.height, 142860u * s);
        r = ico({"from-png", "sheet.png", "-o", "out.ico"});
        ASSERT_EQ(r.code, 0) << r.err;
        // The files are about 90 MB each. Comparing them inside EXPECT_TRUE makes a mismatch
        // report the scale and not the contents.
        EXPECT_TRUE(readBytes(path("out.ico")) == original) << "scale " << scale;
    }
}

}  // namespace
}  // namespace vexilo::test
