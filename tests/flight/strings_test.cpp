// The string table: binding a STRINGS.DAT image, slots that name no text,
// the built-in texts before binding and while the buffer is unlocked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flight/strings.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/strings.h"

namespace {

class StringsFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetStringsFile(); }
    void TearDown() override { ResetStringsFile(); }

    // A buffer as the flight reads the file into it: the image, then room.
    std::vector<uint8_t> Buffer(const std::vector<uint8_t>& image, size_t capacity) {
        std::vector<uint8_t> buffer(capacity, 0xA3);
        std::copy(image.begin(), image.end(), buffer.begin());
        return buffer;
    }

    // The texts of slots 0..n-1 after binding.
    std::vector<std::string> Slots(uint16_t n) {
        std::vector<std::string> texts;
        for (uint16_t s = 0; s < n; ++s) texts.emplace_back(StringsFileText(s));
        return texts;
    }
};

std::vector<uint8_t> Image(const std::vector<uint32_t>& offsets, const std::string& texts) {
    std::vector<uint8_t> bytes;
    for (uint32_t o : offsets) tools::PutU32(bytes, o);
    bytes.insert(bytes.end(), texts.begin(), texts.end());
    return bytes;
}

TEST_F(StringsFileTest, SlotsThatNameNoTextReadEmpty) {
    // Table of three entries and its 0 (16 bytes), then "ab\0cd\0".
    struct Row {
        const char* what;
        std::vector<uint8_t> image;
        uint16_t count;
        std::vector<std::string> texts;  // slots 0..3
    };
    const std::vector<Row> rows = {
        {"a good table", Image({16, 19, 16, 0}, std::string("ab\0cd\0", 6)), 3, {"ab", "cd", "ab", ""}},
        {"an offset past the end", Image({16, 500, 19, 0}, std::string("ab\0cd\0", 6)), 3, {"ab", "", "cd", ""}},
        {"an offset into the table", Image({16, 4, 19, 0}, std::string("ab\0cd\0", 6)), 3, {"ab", "", "cd", ""}},
        {"a first offset of 0", Image({0, 16, 19, 0}, std::string("ab\0cd\0", 6)), 0, {"", "", "", ""}},
        {"a table without its 0", Image({12, 12, 12}, ""), 3, {"", "", "", ""}},
        {"the last text without its NUL", Image({16, 19, 0, 0}, std::string("ab\0cd", 5)), 2, {"ab", "cd", "", ""}},
        {"an empty file", {}, 0, {"", "", "", ""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> buffer = Buffer(row.image, 64);
        EXPECT_EQ(BindStringsFile(buffer.data(), int32_t(row.image.size()), 64), row.count);
        EXPECT_EQ(Slots(4), row.texts);
        EXPECT_STREQ(StringsFileText(kFatalTextSlot), "");  // no built-in text once bound
    }
}

TEST_F(StringsFileTest, AFullBufferIsCutToItsCapacity) {
    // A file that fills the whole buffer and ends inside a text: the last
    // byte becomes its end, nothing is read beyond the buffer.
    std::vector<uint8_t> image = Image({8, 0}, std::string(24, 'x'));
    std::vector<uint8_t> buffer = image;  // exactly its size
    ASSERT_EQ(BindStringsFile(buffer.data(), int32_t(buffer.size()), int32_t(buffer.size())), 1);
    EXPECT_EQ(std::string(StringsFileText(0)), std::string(23, 'x'));
}

TEST_F(StringsFileTest, BuiltInTextsAnswerUntilBoundAndWhileUnlocked) {
    EXPECT_STREQ(StringsFileText(kFatalTextSlot), "Error! Not Enough Memory!\n");
    EXPECT_STREQ(StringsFileText(kFatalTextSlot + 1), "Error! The following file is missing or inaccessible: ");
    EXPECT_STREQ(StringsFileText(kLoadingTextSlot), "Initializing Combat Sequence...");
    EXPECT_STREQ(StringsFileText(kDiskErrorTextSlot + 1), "Press 'R' to Retry, 'F' to Fail");
    EXPECT_STREQ(StringsFileText(kCraftNameSlot), "");

    std::vector<std::string> texts(20, "mine");
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(tools::StringsFileEncode(texts, image, error)) << error;
    std::vector<uint8_t> buffer = Buffer(image, 16000);
    ASSERT_EQ(BindStringsFile(buffer.data(), int32_t(image.size()), 16000), 20);
    EXPECT_STREQ(StringsFileText(kFatalTextSlot), "mine");
    RebaseStringsFile(nullptr);
    EXPECT_STREQ(StringsFileText(kFatalTextSlot), "Error! Not Enough Memory!\n");
    EXPECT_STREQ(StringsFileText(0), "");
    // Moved: the same texts at the new place.
    std::vector<uint8_t> moved = buffer;
    RebaseStringsFile(moved.data());
    EXPECT_EQ(StringsFileText(19), reinterpret_cast<const char*>(moved.data()) + (image.size() - 5));
    EXPECT_STREQ(StringsFileText(20), "");
}

}  // namespace
