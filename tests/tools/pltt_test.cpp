// The PLTT writer: the stored layout and the palettes it refuses.
#include "tools/lib/pltt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The encoder lays the palette out as the first index, the last index, and three components per
// colour each multiplied by four. A cycle count and four bytes per cycle follow: a little-endian
// 16-bit rate, then two bytes. Here the last index is 250 + 6 - 1 = 255, and component 63 becomes
// 252.
TEST(Pltt, ColoursAreStoredTimesFourAfterTheRangeThenTheCycles) {
    tools::Pltt p;
    p.first = 250;
    p.colours = {{63, 0, 1}, {2, 3, 4}, {5, 6, 7}, {8, 9, 10}, {11, 12, 13}, {14, 15, 16}};
    p.cycles = {{4915, 255, 250}, {0xFB33, 1, 2}};
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(tools::PlttEncode(p, out, error)) << error;
    // The first cycle's rate 4915 is 0x1333, stored low byte first as 0x33, 0x13. 0xFB33 likewise
    // becomes 0x33, 0xFB.
    const std::vector<uint8_t> expected = {250, 255, 252, 0,  4,  8, 12,   16,   20,  24,  28,   32,   36, 40, 44,
                                           48,  52,  56,  60, 64, 2, 0x33, 0x13, 255, 250, 0x33, 0xFB, 1,  2};
    EXPECT_EQ(out, expected);
}

TEST(Pltt, PalettesTheProgramsCouldNotReadAreRefused) {
    auto colours = [](size_t n) { return std::vector<tools::PlttColour>(n, tools::PlttColour{1, 2, 3}); };
    struct Row {
        const char* what;
        tools::Pltt palette;
        const char* reason;
    };
    // The second row fails because 256 colours starting at index 1 would end at entry 256. Each
    // reason is a fragment searched for in the error text.
    const std::vector<Row> rows = {
        {"no colours", {0, {}, {}}, "do not fit"},
        {"past entry 255", {1, colours(256), {}}, "do not fit"},
        {"component 64", {0, {{0, 64, 0}}, {}}, "above 63"},
        {"five cycles", {0, colours(1), std::vector<tools::PlttCycle>(5, {1, 0, 0})}, "at most 4"},
        {"rate 0", {0, colours(1), {{4915, 0, 0}, {0, 0, 0}}}, "rate of 0"},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(tools::PlttEncode(row.palette, out, error)) << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        // PlttBytes refuses the same palettes by throwing instead of returning false.
        EXPECT_THROW(tools::PlttBytes(row.palette), std::runtime_error) << row.what;
    }
    // The largest palette fits.
    EXPECT_EQ(tools::PlttBytes({0, colours(256), std::vector<tools::PlttCycle>(4, {1, 0, 255})}).size(),
              2u + 768 + 1 + 16);
}

}  // namespace
