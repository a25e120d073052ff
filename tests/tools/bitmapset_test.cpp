// The bitmap-set writer and the demo bitmap sets: the frame counts the
// animation sequences need, sets the renderer accepts, images that read back
// as they were written, both resolutions, and every run format and code kind
// in use.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/render/sprite.h"
#include "game/sim/types.h"
#include "tests/support/programstate.h"
#include "tools/lib/bitmapset.h"
#include "tools/lib/demo_bitmaps.h"
#include "tools/lib/lebytes.h"

namespace {

// The empty fixture inherits the program-state reset, so the type tables read through
// GetBaseObjectType start out as ResetTypeTables leaves them.
class DemoBitmapsTest : public ProgramStateTest {};

// The set as the loader leaves it: the palette-index area after the entry.
std::vector<uint8_t> Loaded(std::vector<uint8_t> entry) {
    // The entry's first word is its size and its second its total colour count (see the test
    // below), so the entry grows by one byte per colour, each filled with 64: 5 bytes for an entry
    // with 2 and 3 colours.
    entry.resize(tools::GetU32(&entry[0]) + tools::GetU32(&entry[4]), 64);
    return entry;
}

TEST_F(DemoBitmapsTest, EveryBitmapTypeHasTheFramesItsSequencesShow) {
    // Bitmap types not listed here expect one frame.
    const std::map<uint16_t, int> counts = {{82, 4},   {87, 1},   {110, 6},  {111, 8}, {112, 8}, {113, 6},
                                            {127, 9},  {128, 10}, {129, 13}, {130, 12}, {131, 4}, {132, 5},
                                            {133, 1},  {134, 1},  {135, 10}, {136, 6}};
    std::set<uint32_t> formats;
    std::set<uint8_t> codes;
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const ObjectTypeRow& row = *GetBaseObjectType(t);
        if ((row.flags & TypeBitmapFrames) == 0) continue;
        const int want = counts.count(t) != 0 ? counts.at(t) : 1;  // the backdrop images: one
        EXPECT_EQ(tools::DemoBitmapFrameCount(t), want) << t;
        // Planets are checked in every colour variant; every other type only in variant 0.
        for (uint8_t v = 0; v < (t == PlanetObjectType ? PlanetColourVariants : 1); ++v) {
            const std::vector<tools::BitmapImage> small = tools::DemoBitmapFrames(t, v, false);
            const std::vector<tools::BitmapImage> large = tools::DemoBitmapFrames(t, v, true);
            ASSERT_EQ(int(small.size()), want) << t;
            const std::vector<uint8_t> set = Loaded(tools::DemoBitmapSetEntry(t, v, false));
            ASSERT_EQ(CheckBitmapSet(set.data(), int32_t(set.size())), nullptr) << t;
            // The large set is checked only by CheckBitmapSet; its frames are compared with the
            // small ones by size alone.
            ASSERT_EQ(CheckBitmapSet(Loaded(tools::DemoBitmapSetEntry(t, v, true)).data(),
                                     int32_t(Loaded(tools::DemoBitmapSetEntry(t, v, true)).size())),
                      nullptr)
                << t;
            for (size_t f = 0; f < small.size(); ++f) {
                const tools::BitmapImage& image = small[f];
                // Large frames are twice the small size within 2 pixels: a small width of 5 allows
                // a large width of 8 to 12.
                EXPECT_NEAR(large[f].width, 2 * image.width, 2) << t << " frame " << f;
                EXPECT_NEAR(large[f].height, 2 * image.height, 2) << t << " frame " << f;
                EXPECT_LE(image.colours.size(), 64u) << t;
                const tools::DecodedBitmap back = tools::DecodeBitmapFrame(set, uint32_t(f));
                ASSERT_EQ(back.error, "") << t << " frame " << f;
                EXPECT_EQ(back.originX, image.originX);
                EXPECT_EQ(back.originY, image.originY);
                ASSERT_EQ(int(back.rows.size()), image.height) << t;
                for (int32_t y = 0; y < image.height; ++y)
                    for (int32_t x = 0; x < image.width; ++x) {
                        const auto& r = back.rows[size_t(y)];
                        // A decoded row may stop short of the image width; the pixels past its end
                        // must be transparent, so trailing transparent pixels need not be stored.
                        const int16_t got = size_t(x) < r.size() ? r[size_t(x)] : tools::kTransparent;
                        ASSERT_EQ(got, image.pixels[size_t(y) * size_t(image.width) + size_t(x)])
                            << t << " frame " << f << " at " << x << ", " << y;
                    }
                formats.insert(back.runFormat);
            }
            // Every byte of the loaded set counts, the header and the added 64s included; only
            // whether the three codes appear anywhere is checked.
            for (uint8_t b : set) codes.insert(b);
        }
    }
    // Across all types and variants, the decoded frames must use 9 different run formats.
    EXPECT_EQ(formats.size(), 9u);
    for (uint8_t code : {0xFB, 0xFC, 0xFD}) EXPECT_EQ(codes.count(code), 1u) << int(code);
}

// The palette-index field of each frame points where the load's remap writes
// its colours: after the entry, frame after frame.
TEST_F(DemoBitmapsTest, PaletteIndexesFollowTheEntryFrameAfterFrame) {
    // A 2x1 frame with 2 colours in format 4, then a 1x1 frame with 3 colours in format 8.
    const std::vector<uint8_t> entry = tools::BitmapSetEntry(
        {tools::BitmapImage{2, 1, 0, 0, {{1, 2, 3}, {4, 5, 6}}, {0, 1}, 4},
         tools::BitmapImage{1, 1, 0, 0, {{7, 8, 9}, {1, 1, 1}, {2, 2, 2}}, {2}, 8}});
    EXPECT_EQ(tools::GetU32(&entry[0]), entry.size());
    // 5 colours in all: 2 from the first frame and 3 from the second.
    EXPECT_EQ(tools::GetU32(&entry[4]), 5u);
    // Word 16 is the offset of the frame table (52, read below at 52 and 56), and word 24 the
    // frame count, 2.
    EXPECT_EQ(tools::GetU32(&entry[16]), 52u);
    EXPECT_EQ(tools::GetU32(&entry[24]), 2u);
    const uint32_t frames[2] = {tools::GetU32(&entry[52]), tools::GetU32(&entry[56])};
    // Each frame's word at 12 is measured from the frame's own offset: the first lands at the end
    // of the entry, the second 2 bytes later, past the first frame's 2 colours.
    EXPECT_EQ(frames[0] + tools::GetU32(&entry[frames[0] + 12]), entry.size());
    EXPECT_EQ(frames[1] + tools::GetU32(&entry[frames[1] + 12]), entry.size() + 2);
    // The second frame keeps its format, 8, at 32 and its colour count, 3, at 40.
    EXPECT_EQ(tools::GetU32(&entry[frames[1] + 32]), 8u);
    EXPECT_EQ(tools::GetU32(&entry[frames[1] + 40]), 3u);
}

TEST_F(DemoBitmapsTest, TheWriterRefusesImagesItCannotStore) {
    struct Case {
        const char* name;
        tools::BitmapImage image;
    };
    std::vector<int16_t> busy(1100);
    // Alternating 0 and 1 makes every pixel a run of its own: 1100 runs in one row.
    for (size_t i = 0; i < busy.size(); ++i) busy[i] = int16_t(i % 2);  // 1100 runs in a row
    const Case cases[] = {
        {"colour 64", {1, 1, 0, 0, std::vector<std::array<uint8_t, 3>>(65), {64}, 4}},
        {"a colour without a table entry", {1, 1, 0, 0, {{0, 0, 0}}, {3}, 4}},
        {"format 9", {1, 1, 0, 0, {{0, 0, 0}}, {0}, 9}},
        {"pixels not matching the size", {2, 2, 0, 0, {{0, 0, 0}}, {0}, 4}},
        {"257 colours", {1, 1, 0, 0, std::vector<std::array<uint8_t, 3>>(257), {0}, 4}},
        {"more than 512 runs in a row", {1100, 1, 0, 0, {{0, 0, 0}, {1, 1, 1}}, busy, 4}},
    };
    for (const Case& c : cases) EXPECT_THROW(tools::BitmapSetEntry({c.image}), std::invalid_argument) << c.name;
    // An empty list of images is refused, as is a request for type 1's demo frames.
    EXPECT_THROW(tools::BitmapSetEntry({}), std::invalid_argument);
    EXPECT_THROW(tools::DemoBitmapFrames(1, 0, false), std::invalid_argument);
}

}  // namespace
