// The rectangle copiers: opaque, transparent and changed-bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "lib/platform/xblit.h"
#include "tests/platform/xmem_fixture.h"
#include "tests/support/programstate.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

// A byte pattern without zeros, different in every row and column.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250); }

// Buffers laid out as rows of `stride` bytes.
std::vector<uint8_t> Patterned(int stride, int rows) {
    std::vector<uint8_t> b(static_cast<size_t>(stride * rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < stride; ++x) b[static_cast<size_t>(y * stride + x)] = Pattern(x, y);
    return b;
}

class XBlit : public ProgramStateTest {};

TEST_F(XBlit, CopyMovesExactlyTheRectangleForEveryWidth) {
    constexpr int kSourceStride = 23, kDestinationStride = 31, kRows = 5;
    const std::vector<uint8_t> source = Patterned(kSourceStride, kRows);
    for (int width : {1, 2, 3, 4, 5, 7, 8, 13, 20}) {
        std::vector<uint8_t> destination(static_cast<size_t>(kDestinationStride * (kRows + 1)), kUntouched);
        // Start at odd places so that neither side is word aligned.
        XBlitCopy(width, kRows - 1, kSourceStride, kDestinationStride, source.data() + kSourceStride + 1,
                  destination.data() + kDestinationStride + 3);
        for (int y = 0; y <= kRows; ++y) {
            for (int x = 0; x < kDestinationStride; ++x) {
                const bool inside = y >= 1 && y < kRows && x >= 3 && x < 3 + width;
                const uint8_t expected = inside ? Pattern(x - 3 + 1, y) : kUntouched;
                ASSERT_EQ(destination[static_cast<size_t>(y * kDestinationStride + x)], expected)
                    << "width " << width << " at " << x << ", " << y;
            }
        }
    }
}

TEST_F(XBlit, CopyWithNoRowsOrColumnsWritesNothing) {
    const std::vector<uint8_t> source = Patterned(8, 2);
    std::vector<uint8_t> destination(16, kUntouched);
    XBlitCopy(0, 2, 8, 8, source.data(), destination.data());
    XBlitCopy(8, 0, 8, 8, source.data(), destination.data());
    XBlitCopyTransparent(-1, 2, 8, 8, source.data(), destination.data());
    for (uint8_t b : destination) EXPECT_EQ(b, kUntouched);
}

TEST_F(XBlit, TransparentCopyKeepsDestinationUnderZeros) {
    constexpr int kStride = 9, kRows = 3;
    std::vector<uint8_t> source = Patterned(kStride, kRows);
    for (int i = 0; i < kStride * kRows; i += 4) source[static_cast<size_t>(i)] = 0;
    std::vector<uint8_t> destination(static_cast<size_t>(kStride * kRows), kUntouched);
    XBlitCopyTransparent(7, kRows, kStride, kStride, source.data() + 1, destination.data() + 1);
    for (int i = 0; i < kStride * kRows; ++i) {
        const int x = i % kStride;
        const bool inside = x >= 1 && x < 8;
        const uint8_t expected = (inside && source[static_cast<size_t>(i)] != 0) ? source[static_cast<size_t>(i)]
                                                                                 : kUntouched;
        EXPECT_EQ(destination[static_cast<size_t>(i)], expected) << i;
    }
}

class XBlitChanged : public XMemFixture {
protected:
    static constexpr int kStride = 24;
    static constexpr int kRows = 3;
    static constexpr int kPitch = 40;

    XBlitChanged() : image(kStride * kRows + 8), shadow(kStride * kRows + 8), screen(kPitch * kRows, kUntouched) {}

    // The image starts `misalign` bytes past a multiple of 4; the shadow
    // holds a copy of it.
    uint8_t* Image(int misalign) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(image.data());
        return image.data() + ((4 - base % 4) % 4) + misalign;
    }
    void Fill(uint8_t* img, uint8_t* shd) {
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kStride; ++x) img[y * kStride + x] = shd[y * kStride + x] = Pattern(x, y);
    }

    std::vector<uint8_t> image, shadow, screen;
};

TEST_F(XBlitChanged, IdenticalImageAndShadowWriteNothing) {
    uint8_t* img = Image(1);
    Fill(img, shadow.data());
    XBlitSetChangedScreen(screen.data(), kPitch);
    XBlitCopyChanged(kRows, kStride, 20, img, shadow.data());
    for (uint8_t b : screen) EXPECT_EQ(b, kUntouched);
}

TEST_F(XBlitChanged, WritesChangedBytesAndWordsToScreenAndShadow) {
    // With the image 1 past a multiple of 4 and a width of 14, each row is
    // compared as 3 single bytes, 2 words and 3 single bytes.
    struct Row {
        const char* name;
        int x, y;            // the changed image byte
        int first, written;  // the screen bytes of that row that get written
    };
    const Row rows[] = {
        {"lead byte", 1, 0, 1, 1},      {"first byte of a word", 3, 1, 3, 4}, {"last byte of a word", 10, 2, 7, 4},
        {"tail byte", 12, 0, 12, 1},    {"last byte", 13, 2, 13, 1},
    };
    for (const Row& row : rows) {
        std::fill(screen.begin(), screen.end(), kUntouched);
        uint8_t* img = Image(1);
        Fill(img, shadow.data());
        img[row.y * kStride + row.x] = 0;
        XBlitSetChangedScreen(screen.data(), kPitch);
        XBlitCopyChanged(kRows, kStride, 14, img, shadow.data());
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kPitch; ++x) {
                const bool written = y == row.y && x >= row.first && x < row.first + row.written;
                const uint8_t expected = written ? img[y * kStride + x] : kUntouched;
                ASSERT_EQ(screen[static_cast<size_t>(y * kPitch + x)], expected) << row.name << " at " << x << ", " << y;
            }
        }
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kStride; ++x)
                ASSERT_EQ(shadow[static_cast<size_t>(y * kStride + x)], img[y * kStride + x]) << row.name;
    }
}

TEST_F(XBlitChanged, NarrowRowsAreComparedByteByByte) {
    // Width 2 from an address 1 past a multiple of 4: all lead bytes.
    uint8_t* img = Image(1);
    Fill(img, shadow.data());
    for (int y = 0; y < kRows; ++y) img[y * kStride + 1] = 0;
    XBlitSetChangedScreen(screen.data(), kPitch);
    XBlitCopyChanged(kRows, kStride, 2, img, shadow.data());
    for (int y = 0; y < kRows; ++y) {
        EXPECT_EQ(screen[static_cast<size_t>(y * kPitch)], kUntouched);
        EXPECT_EQ(screen[static_cast<size_t>(y * kPitch + 1)], 0);
        EXPECT_EQ(screen[static_cast<size_t>(y * kPitch + 2)], kUntouched);
        EXPECT_EQ(shadow[static_cast<size_t>(y * kStride + 1)], 0);
    }
}

TEST_F(XBlitChanged, WithoutScreenFailsCheck) {
    uint8_t* img = Image(0);
    Fill(img, shadow.data());
    img[0] = 0;
    XBlitSetChangedScreen(nullptr, kPitch);
    EXPECT_TRUE(FailsCheck(XERR_POINTER, [&] { XBlitCopyChanged(kRows, kStride, 8, img, shadow.data()); }));
    EXPECT_NE(shadow[0], 0) << "nothing may be copied";
}

}  // namespace
