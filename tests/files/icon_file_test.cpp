// Reading icon files record by record: any record in any order, byte for
// byte, and a file cut short under the reader ends with the report.
#include <unistd.h>

#include <string>

#include "dos/runtime_error.h"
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

TEST_F(IconFileTest, AnyRecordInAnyOrder) {
    ASSERT_TRUE(openIconFileForReading());
    EXPECT_EQ(iconFileSize(), 130);
    recordBuffer.deleted = 7;
    for (int32_t k : {1, 2, 61, 62, 129, 0, 60, 128, 5}) {
        readIconFileRecord(k);
        EXPECT_TRUE(bufferPicture() == picture(k)) << "record " << k;
        EXPECT_EQ(recordBuffer.deleted, 7) << "only the pixels are read";
    }
    closeIconFile();
    EXPECT_EQ(iconFileSize(), 0);
}

// Whatever was taken in before, a record no longer in the file is an error.
TEST_F(IconFileTest, FileCutShortWhileOpen) {
    ASSERT_TRUE(openIconFileForReading());
    readIconFileRecord(1);
    ASSERT_EQ(truncate((icons / "BIG.ICO").c_str(), 70 * IconBytes + 100), 0);
    readIconFileRecord(61);  // still in the file
    try {
        readIconFileRecord(75);
        ADD_FAILURE() << "record 75 read from a file of 70";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, ShortReadError);
        EXPECT_NE(e.place.find((icons / "BIG.ICO").string()), std::string::npos) << e.place;
    }
    try {
        readIconFileRecord(70);  // only 100 of its bytes are left
        ADD_FAILURE() << "a partial record read whole";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, ShortReadError);
    }
}

}  // namespace
}  // namespace vexilo::test
