// The INPT writer: the stored layout (tags reversed on disk, rects top
// first, class data from offset 25, empty texts of length 0, nested levels)
// and the trees it refuses.
#include "tools/lib/inpt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Inpt, EntriesAreStoredWithTheirRecordTextAndChildLevel) {
    tools::InptEntry button{"ok", {}, "OK", {}};
    tools::InptRecord& r = button.record;
    r.tag = "BUTN";
    r.left = 1;
    r.top = 2;
    r.right = 0x0103;
    r.bottom = -1;
    r.priority = 5;
    r.layout = 0x0112;
    r.state = 0x022B;
    r.id = 7;
    r.mode = 3;
    r.actionFlag = 1;
    r.actionCode = 0x1234;
    r.classData = {0xAA, 0xBB};
    tools::InptEntry root{"panel", {}, "", {button}};
    root.record.tag = "BACK";
    const std::vector<uint8_t> out = tools::InptBytes({{}, {root}});
    // Each entry has an 8-byte name and a 16-bit record length: 25 bytes with no class data and 27
    // with two bytes. The rect is stored top, left, bottom, right, so -1 is stored as FF FF and
    // 0x0103 as 03 01. An empty text is a length of 0. "OK" takes 3 bytes with its terminator. A
    // child count follows each entry's text.
    const std::vector<uint8_t> expected = {
        0, 0, 2, 0,                                          // a word, 2 trees
        0, 0,                                                // tree 0: no entries
        1, 0,                                                // tree 1: one entry
        'p', 'a', 'n', 'e', 'l', 0, 0, 0, 25, 0,             // name, record length
        'K', 'C', 'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    // tag reversed, rect, priority
        0, 0, 0x2B, 0x02, 0, 0, 2, 0, 0, 0, 0,               // layout, state, id, mode, actions
        0, 0,                                                // text length 0
        1, 0,                                                // one child
        'o', 'k', 0, 0, 0, 0, 0, 0, 27, 0,                   //
        'N', 'T', 'U', 'B', 2, 0, 1, 0, 0xFF, 0xFF, 3, 1,    // top, left, bottom, right
        5, 0, 0x12, 0x01, 0x2B, 0x02, 7, 0, 3, 1, 0, 0x34, 0x12, 0xAA, 0xBB,
        3, 0, 'O', 'K', 0,                                   // the text with its terminator
        0, 0,                                                // no children
    };
    EXPECT_EQ(out, expected);
    // 'B' is 0x42 in the top byte, so the tag written little-endian comes out as N, T, U, B.
    EXPECT_EQ(tools::InptTag("BUTN"), 0x4255544Eu);
}

TEST(Inpt, RecordsAreCutOrPaddedToTheirLengthAndClassDataHasItsValuesWord) {
    tools::InptRecord r;
    r.classData = tools::InptSliderData(-2, 300, 4, 5);
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(tools::InptRecordBytes(r, out, error)) << error;
    // The size is 35: 25 fixed bytes plus the slider's 10 bytes of class data, which begin with
    // the 1, 0 word.
    ASSERT_EQ(out.size(), 35u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 25, out.end()),
              (std::vector<uint8_t>{1, 0, 0xFE, 0xFF, 0x2C, 0x01, 0, 0, 4, 5}));
    EXPECT_EQ(tools::InptStringData(3), (std::vector<uint8_t>{1, 0, 3}));
    EXPECT_EQ(tools::InptColourData(26), (std::vector<uint8_t>{1, 0, 26, 0}));
    EXPECT_EQ(tools::InptCheckData(15, 1), (std::vector<uint8_t>{1, 0, 15, 0, 1, 0}));
    // A set length overrides the natural size: 20 cuts the record short, and 256 pads it with zero
    // bytes up to the largest record allowed.
    r.length = 20;
    ASSERT_TRUE(tools::InptRecordBytes(r, out, error));
    EXPECT_EQ(out.size(), 20u);
    r.length = 256;
    ASSERT_TRUE(tools::InptRecordBytes(r, out, error));
    EXPECT_EQ(out.size(), 256u);
    EXPECT_EQ(out[255], 0);
}

TEST(Inpt, TreesTheProgramsWouldRefuseAreRefused) {
    auto entry = [](const std::string& name, const std::string& tag, const std::string& text) {
        tools::InptEntry e{name, {}, text, {}};
        e.record.tag = tag;
        return e;
    };
    tools::InptEntry deep = entry("deep", "INPT", "");
    // The loop wraps the single entry 32 more times, so the tree is 33 levels deep and its first
    // child is 32.
    for (int level = 1; level < 33; ++level) deep = tools::InptEntry{"deep", {}, "", {deep}};
    tools::InptEntry longRecord = entry("long", "INPT", "");
    // This is one byte past the 256-byte limit.
    longRecord.record.length = 257;
    struct Row {
        const char* what;
        tools::InptEntry e;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"a tag of three letters", entry("x", "BTN", ""), "four characters"},
        {"a name of nine characters", entry("ninechars", "INPT", ""), "longer than 8"},
        {"a text of 256 characters", entry("x", "INPT", std::string(256, 'a')), "over 255"},
        {"a text with a 0 byte", entry("x", "INPT", std::string("a\0b", 3)), "0 byte"},
        {"a record of 257 bytes", longRecord, "more than 256"},
        {"entries 33 levels deep", deep, "deeper than 32"},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> out;
        std::string error;
        // Each bad tree is refused both ways: InptEncode returns false with the reason, and
        // InptBytes throws.
        EXPECT_FALSE(tools::InptEncode({{row.e}}, out, error)) << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        EXPECT_THROW(tools::InptBytes({{row.e}}), std::runtime_error) << row.what;
    }
    // 32 levels and a text of 255 characters are written.
    EXPECT_NO_THROW(tools::InptBytes({{deep.children[0]}}));
    EXPECT_NO_THROW(tools::InptBytes({{entry("x", "INPT", std::string(255, 'a'))}}));
}

}  // namespace
