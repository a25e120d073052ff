// The FONT and TEXT writers: their stored layouts, what they refuse, and
// the demo fonts made from our glyph art.
#include "tools/lib/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/lib/text.h"

namespace {

TEST(FontWriter, HeaderWidthsThenGlyphRowsMostSignificantBitLeftmost) {
    tools::Font f;
    f.first = 'a';
    f.cellWidth = 16;
    f.height = 2;
    f.glyphs = {{3, {"#.#", ".#"}}, {9, {"#........", "........#"}}};
    // With a 16-pixel cell each row takes two bytes. "#.#" is 1010 0000, which gives 0xA0 0x00. In
    // the 9-wide glyph the ninth pixel is the top bit of the second byte, which gives 0x00 0x80.
    const std::vector<uint8_t> expected = {'a', 0, 2, 0, 16, 0, 2, 0, 0, 0, 0, 0,  // header
                                           3, 9,                                   // widths
                                           0xA0, 0x00, 0x40, 0x00,                 // 'a': two rows of two bytes
                                           0x80, 0x00, 0x00, 0x80};                // 'b'
    EXPECT_EQ(tools::FontBytes(f), expected);
}

TEST(FontWriter, FontsTheLibraryWouldRefuseAreRefused) {
    const auto font = [](int first, int cell, int height, std::vector<tools::FontGlyph> glyphs) {
        tools::Font f;
        f.first = first;
        f.cellWidth = cell;
        f.height = height;
        f.glyphs = std::move(glyphs);
        return f;
    };
    const tools::FontGlyph one{4, {"####"}};
    struct Row {
        const char* what;
        tools::Font font;
        const char* reason;
    };
    // Each row pairs a bad font with a phrase its error must contain. For example, a first code of
    // 255 with two glyphs would reach code 256, and a cell of 12 is not a multiple of 8.
    const std::vector<Row> rows = {
        {"no characters", font(32, 8, 8, {}), "at least one"},
        {"past code 255", font(255, 8, 8, {one, one}), "past code 255"},
        {"a cell width of 12", font(32, 12, 8, {one}), "multiple of 8"},
        {"height 23", font(32, 8, 23, {one}), "1 to 22"},
        {"height 0", font(32, 8, 0, {one}), "1 to 22"},
        {"a width above the cell", font(32, 8, 8, {{9, {"#"}}}), "above the cell"},
        {"more rows than the height", font(32, 8, 1, {{1, {"#", "#"}}}), "more rows"},
        {"a row wider than the cell", font(32, 8, 1, {{8, {"#########"}}}), "wider than the cell"},
        {"ink beyond the width", font(32, 8, 1, {{2, {"#.#"}}}), "beyond its width"},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> out;
        std::string error;
        // FontEncode reports refusal by returning false with a message, rather than by throwing.
        EXPECT_FALSE(tools::FontEncode(row.font, out, error)) << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
    }
    // Ink beyond a width is kept when asked for (the library draws it).
    tools::Font beyond = font(32, 8, 1, {{2, {"#.#"}}});
    beyond.inkBeyondWidth = true;
    // The last byte 0xA0 shows that both pixels of "#.#" are written, including the one at column
    // 2, which lies past the width of 2.
    EXPECT_EQ(tools::FontBytes(beyond).back(), 0xA0);
}

TEST(FontWriter, TheDemoFontsHoldCodes32To126InTheirHeightsWithoutInkBeyondWidths) {
    struct Row {
        tools::Font font;
        int height, spaceWidth;
    };
    for (const Row& row : {Row{tools::DemoFont8(), 8, 3}, Row{tools::DemoFont6(), 6, 2}}) {
        std::vector<uint8_t> out;
        std::string error;
        ASSERT_TRUE(tools::FontEncode(row.font, out, error)) << error;
        // An 8-wide cell takes one byte per row, so the size is 12 header bytes, 95 widths and 95
        // glyphs of height bytes each. Height 8 gives 12 + 95 + 760 = 867, and height 6 gives 677.
        EXPECT_EQ(out.size(), 12u + 95 + 95 * size_t(row.height));
        EXPECT_EQ(row.font.first, 32);
        EXPECT_EQ(row.font.glyphs.size(), 95u);
        // Glyph 0 is code 32, the space, so its width is checked on its own. Every other glyph is
        // 1 to 5 wide.
        EXPECT_EQ(row.font.glyphs[0].width, row.spaceWidth);
        for (size_t c = 1; c < 95; ++c) {
            EXPECT_GT(row.font.glyphs[c].width, 0) << c + 32;
            EXPECT_LE(row.font.glyphs[c].width, 5) << c + 32;
        }
    }
    // The 8-row font keeps descenders in its last row; the 6-row one has an empty last row.
    EXPECT_EQ(tools::DemoFont8().glyphs['g' - 32].rows.size(), 8u);
    for (const tools::FontGlyph& g : tools::DemoFont6().glyphs) EXPECT_LE(g.rows.size(), 5u);
}

TEST(TextWriter, GroupsAreLengthsAndStringsEndedByAnEmptyOne) {
    // In the expected bytes, 2 is the group count. The first group's 6 bytes are "a\0bc\0" plus
    // the empty string that ends it. The second, empty group is just its ending 0, so its length
    // is 1.
    EXPECT_EQ(tools::TextBytes({{"a", "bc"}, {}}),
              (std::vector<uint8_t>{2, 0, 6, 0, 'a', 0, 'b', 'c', 0, 0, 1, 0, 0}));
    // With no groups, only the zero group count is written.
    EXPECT_EQ(tools::TextBytes({}), (std::vector<uint8_t>{0, 0}));
    struct Row {
        const char* what;
        std::vector<tools::TextGroup> groups;
    };
    // Since a lone 0 byte ends a group, neither an empty string nor an embedded 0 can be stored.
    // The third group comes to 70003 bytes, which is past the 16-bit length.
    const std::vector<Row> rows = {
        {"an empty string", {{"a", ""}}},
        {"a 0 byte", {{std::string("a\0b", 3)}}},
        {"a group past 65535 bytes", {{std::string(40000, 'x'), std::string(30000, 'y')}}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(tools::TextEncode(row.groups, out, error)) << row.what;
        // Each bad input is refused both ways: TextEncode returns false and TextBytes throws.
        EXPECT_THROW(tools::TextBytes(row.groups), std::runtime_error) << row.what;
    }
}

}  // namespace
