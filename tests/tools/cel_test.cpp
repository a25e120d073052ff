// The cel encoder and the DELT and ANIM writers: packets, span breaks and
// the cels the reader could not read. (Drawing encoded cels back is tested
// with the library in tests/present/xcel_test.cpp.)
#include "tools/lib/cel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programstate.h"

namespace {

class CelTest : public ProgramStateTest {};

// Builds n copies of the byte v, for runs and long rows.
std::vector<uint8_t> Same(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// A packet header is the count shifted left one with the low bit set for a run, e.g. a run of
// three is (3 << 1) | 1 = 7 followed by the pixel, and a literal of three is 3 << 1 = 6 followed
// by the three pixels.
TEST_F(CelTest, PacketsAreRunsOfThreeOrMoreAndLiteralsOfAtMost127) {
    struct Row {
        const char* what;
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> packets;
    };
    // Alternating 0 and 1 never repeats, so no run can form and the 130 bytes split into literals
    // of 127 (header 254) and 3 (header 6, pixels 1 0 1).
    std::vector<uint8_t> literals(130);
    for (size_t i = 0; i < literals.size(); ++i) literals[i] = uint8_t(i % 2);
    std::vector<uint8_t> expectedLiterals = {254};
    expectedLiterals.insert(expectedLiterals.end(), literals.begin(), literals.begin() + 127);
    expectedLiterals.insert(expectedLiterals.end(), {6, 1, 0, 1});
    // A run of 130 splits the same way: 127 as header 255, then the last 3 as header 7.
    const Row rows[] = {
        {"a run of three", {9, 9, 9}, {7, 9}},
        {"two equal pixels stay literal", {4, 4, 5}, {6, 4, 4, 5}},
        {"literals around a run", {1, 2, 3, 3, 3, 3, 4}, {4, 1, 2, 9, 3, 2, 4}},
        {"a run of 130 in two", Same(130, 7), {255, 7, 7, 7}},
        {"130 literals in two", literals, expectedLiterals},
    };
    for (const Row& row : rows) EXPECT_EQ(tools::CelPackPixels(row.pixels), row.packets) << row.what;
}

TEST_F(CelTest, PicturesBreakIntoSpansAtTheKeyAndAfter32767Pixels) {
    tools::CelPicture p;
    p.left = -1;
    p.top = 2;
    p.width = 5;
    p.height = 2;
    // With the default key 0, the zeros end spans: row 2 gives spans at columns -1 and 2, and row
    // 3 a single pixel at column 3; the bounds are left -1, top 2 and right, bottom = 3, 3.
    p.pixels = {1, 1, 0, 2, 2,  //
                0, 0, 0, 0, 3};
    tools::CelOptions options;
    options.packing = tools::CelPacking::Unpacked;
    // Each span is a length word (count << 1, low bit 0 when unpacked), its x and y words, then
    // its pixels; two zero bytes end the cel.
    const std::vector<uint8_t> expected = {0xFF, 0xFF, 2, 0, 3, 0, 3, 0,  // bounds -1, 2, 3, 3
                                           4,    0,    0xFF, 0xFF, 2, 0, 1, 1,   // (-1, 2): 1 1
                                           4,    0,    2, 0, 2, 0, 2, 2,         // (2, 2): 2 2
                                           2,    0,    3, 0, 3, 0, 3,            // (3, 3): 3
                                           0,    0};
    EXPECT_EQ(tools::CelBytes(p, options), expected);
    // Without a key every pixel is covered: one span a row.
    options.transparent = -1;
    // 8 bytes of bounds, two spans of 6 header bytes and 5 pixels, then the 2-byte end.
    EXPECT_EQ(tools::CelBytes(p, options).size(), 8u + 2 * (6 + 5) + 2);

    // A row of 40,000 pixels from column -20,000: spans of 32767 and 7233.
    tools::CelPicture wide;
    wide.left = -20000;
    wide.width = 40000;
    wide.height = 1;
    wide.pixels = Same(40000, 5);
    options.transparent = 0;
    const std::vector<uint8_t> bytes = tools::CelBytes(wide, options);
    // The second span starts at -20000 + 32767 = 12767.
    ASSERT_EQ(bytes.size(), 8u + 6 + 32767 + 6 + 7233 + 2);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 32767 << 1);
    EXPECT_EQ(bytes[8 + 6 + 32767] | bytes[8 + 6 + 32767 + 1] << 8, 7233 << 1);
    EXPECT_EQ(bytes[8 + 6 + 32767 + 2] | bytes[8 + 6 + 32767 + 3] << 8, 12767);  // dx

    // Each span is packed only when that is shorter.
    p.pixels = {7, 7, 7, 7, 7, 1, 2, 0, 3, 4};
    options.packing = tools::CelPacking::Smaller;
    const std::vector<uint8_t> smaller = tools::CelBytes(p, options);
    // Packed, five 7s are 2 bytes ({9, 7}) against 5 raw, so the low bit is set; the next span
    // starts after its 6-byte header and those 2 bytes.
    EXPECT_EQ(smaller[8], (5 << 1) | 1);  // 5 equal pixels: 2 bytes of packets
    // Packed, "1 2" would be 3 bytes against 2 raw, so it stays unpacked.
    EXPECT_EQ(smaller[8 + 6 + 2], 2 << 1);  // 1 2: unpacked
}

TEST_F(CelTest, CelsTheReaderCouldNotReadAreRefused) {
    struct Row {
        const char* what;
        int left, top, right, bottom;
        std::vector<tools::CelSpan> spans;
    };
    const Row rows[] = {
        {"left of the bounds", 0, 0, 9, 9, {{-1, 0, {1}, false}}},
        {"right of the bounds", 0, 0, 9, 9, {{8, 0, {1, 2, 3}, false}}},
        {"below the bounds", 0, 0, 9, 9, {{0, 10, {1}, false}}},
        {"rows going up", 0, 0, 9, 9, {{0, 5, {1}, false}, {0, 4, {1}, false}}},
        {"an empty span", 0, 0, 9, 9, {{0, 0, {}, false}}},
        {"a span of 32768", 0, 0, 32766, 0, {{0, 0, Same(32768, 1), false}}},
        {"a right edge of 32767", 0, 0, 32767, 0, {}},
        {"bounds past 16 bits", -40000, 0, 9, 9, {}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(tools::CelFromSpans(row.left, row.top, row.right, row.bottom, row.spans, out, error))
            << row.what;
        // Each refusal must also give a reason.
        EXPECT_NE(error, "") << row.what;
    }
    tools::CelPicture p;
    p.width = 3;
    p.height = 2;
    // Three pixels for a 3 by 2 picture: the encoder refuses it and CelBytes throws.
    p.pixels = {1, 2, 3};
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(tools::CelEncode(p, {}, out, error));
    EXPECT_THROW(tools::CelBytes(p), std::runtime_error);
    p.pixels.resize(6);
    tools::CelOptions key;
    // A key must be a byte value, so 256 is refused.
    key.transparent = 256;
    EXPECT_FALSE(tools::CelEncode(p, key, out, error));
}

TEST_F(CelTest, AnAnimationIsItsCountThenSizedFrames) {
    const std::vector<uint8_t> empty = tools::CelEmptyBytes();
    EXPECT_EQ(empty, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    const std::vector<uint8_t> anim = tools::AnimBytes({empty, {}});
    // Count 2, then each frame as a 4-byte size followed by its bytes: size 10 with the empty
    // cel's eight 0xFF bounds bytes and its 0, 0 end, then size 0 for the empty frame.
    EXPECT_EQ(anim, (std::vector<uint8_t>{2, 0, 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                          0, 0, 0}));
    EXPECT_EQ(tools::AnimBytes({}), (std::vector<uint8_t>{0, 0}));
}

}  // namespace
