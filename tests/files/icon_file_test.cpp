// Reading icon files icon by icon: any icon in any order, byte for byte,
// the leading record apart, and a file cut short under the reader ends with
// the report.
#include <unistd.h>

#include <string>

#include "dos/runtime_error.h"
#include "files/icon_file_io.h"
#include "files_fixture.h"

namespace vexilo::test {
namespace {

class IconFileTest : public FilesTest {
protected:
    // 130 whole records, record r being picture(r), and half a record more.
    void SetUp() override {
        FilesTest::SetUp();
        std::vector<Picture> records;
        for (int r = 0; r < 130; ++r) records.push_back(picture(r));
        Bytes bytes = concat(records);
        bytes.resize(bytes.size() + IconBytes / 2, 1);
        writeBytes(icons / "BIG.ICO", bytes);
        fileName = iconDir + "big.ico";
    }
};

// Icon n is the record after n others: the leading record is none of them.
TEST_F(IconFileTest, AnyIconInAnyOrder) {
    ASSERT_TRUE(openIconFileForReading());
    EXPECT_EQ(iconFileIcons(), 129);
    recordBuffer.deleted = 7;
    for (int32_t n : {1, 2, 61, 62, 129, 60, 128, 5}) {
        readIconFileIcon(n);
        EXPECT_TRUE(bufferPicture() == picture(n)) << "icon " << n;
        EXPECT_EQ(recordBuffer.deleted, 7) << "only the pixels are read";
    }
    closeIconFile();
    EXPECT_EQ(iconFileIcons(), 0);
}

// The reader and writer of the file tool and the program alike: what a file
// of each size holds, and what the writer puts before the first icon.
TEST_F(IconFileTest, TheLeadingRecordComesBeforeIconOne) {
    struct Case {
        std::size_t bytes;
        bool leading;
        int32_t icons;
    };
    const Case cases[] = {{0, false, 0}, {899, false, 0}, {900, true, 0}, {1000, true, 0}, {1800, true, 1},
                          {2799, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Bytes bytes = concat({picture(0), picture(1), picture(2), picture(3)});
        bytes.resize(c.bytes);
        writeBytes(icons / "CUT.ICO", bytes);
        IconFileReader reader;
        ASSERT_TRUE(reader.open((icons / "CUT.ICO").string()));
        EXPECT_EQ(reader.hasLeading(), c.leading);
        EXPECT_EQ(reader.icons(), c.icons);
        EXPECT_EQ(IconFileReader::iconsInSize(c.bytes), c.icons);
        Picture p;
        if (c.leading) {
            reader.readLeading(p);
            EXPECT_TRUE(p == picture(0));
        }
        if (c.icons > 0) {
            reader.readIcon(c.icons, p);
            EXPECT_TRUE(p == picture(c.icons));
        }
    }

    Picture blank;
    blank.fill(ClearPixel);
    for (bool given : {true, false}) {
        IconFileWriter writer;
        const std::string name = (icons / "NEW.ICO").string();
        ASSERT_TRUE(writer.plan(name));
        ASSERT_TRUE(given ? writer.start(picture(9)) : writer.start());
        ASSERT_TRUE(writer.add(picture(1)) && writer.add(picture(2)) && writer.commit());
        EXPECT_EQ(readBytes(name), concat({given ? picture(9) : blank, picture(1), picture(2)}));
    }
}

// Whatever was taken in before, a record no longer in the file is an error.
TEST_F(IconFileTest, FileCutShortWhileOpen) {
    ASSERT_TRUE(openIconFileForReading());
    readIconFileIcon(1);
    ASSERT_EQ(truncate((icons / "BIG.ICO").c_str(), 70 * IconBytes + 100), 0);
    readIconFileIcon(61);  // still in the file
    try {
        readIconFileIcon(75);
        ADD_FAILURE() << "icon 75 read from a file of 69";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, ShortReadError);
        EXPECT_NE(e.place.find((icons / "BIG.ICO").string()), std::string::npos) << e.place;
    }
    try {
        readIconFileIcon(70);  // only 100 of its bytes are left
        ADD_FAILURE() << "a partial record read whole";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, ShortReadError);
    }
}

}  // namespace
}  // namespace vexilo::test
