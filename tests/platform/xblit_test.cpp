// The rectangle copiers: opaque, transparent and changed-bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
    constexpr int kSourceStride = 83, kDestinationStride = 91, kRows = 5;
    const std::vector<uint8_t> source = Patterned(kSourceStride, kRows);
    for (int width : {1, 2, 3, 4, 5, 7, 8, 13, 15, 16, 17, 20, 31, 32, 33, 47, 63, 64, 65, 80}) {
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

// Source and destination rows overlapping in one buffer, shifted either
// way by less than the width: each row as the C library's memmove leaves it.
TEST_F(XBlit, OverlappingRowsAreCopiedAsByMemmove) {
    constexpr int kStride = 100, kRows = 3;
    for (int width : {3, 4, 6, 8, 12, 16, 24, 32, 40, 64, 65, 90}) {
        for (int shift : {-9, -3, -1, 1, 2, 5, 17}) {
            if (std::abs(shift) >= width || 10 + shift + width > kStride || 10 + width > kStride) continue;
            std::vector<uint8_t> buffer = Patterned(kStride, kRows);
            std::vector<uint8_t> expected = buffer;
            const int from = 10, to = from + shift;
            for (int y = 0; y < kRows; ++y)
                std::memmove(expected.data() + y * kStride + to, expected.data() + y * kStride + from,
                             static_cast<size_t>(width));
            XBlitCopy(width, kRows, kStride, kStride, buffer.data() + from, buffer.data() + to);
            ASSERT_EQ(buffer, expected) << "width " << width << ", shift " << shift;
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

// Long rows at each alignment, with changes scattered over some words and
// whole stretches without any, and a screen that differs from the shadow:
// the screen takes every word (and lead or tail byte) that differs between
// image and shadow, whole, and keeps every other byte; the shadow ends as
// the image.
TEST_F(XBlitChanged, LongRowsWriteEveryDifferingWordWholeAndNothingElse) {
    constexpr int kWide = 300, kRowsHere = 4, kScreenPitch = 320;
    uint32_t seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int misalign = 0; misalign < 4; ++misalign) {
        for (int width : {63, 64, 65, 130, 257, 299}) {
            std::vector<uint8_t> imageBuffer(kWide * kRowsHere + 8), shadowBuffer(kWide * kRowsHere + 8);
            const uintptr_t base = reinterpret_cast<uintptr_t>(imageBuffer.data());
            uint8_t* img = imageBuffer.data() + ((4 - base % 4) % 4) + misalign;
            uint8_t* shd = shadowBuffer.data();
            std::vector<uint8_t> screenBuffer(kScreenPitch * kRowsHere);
            for (int k = 0; k < kWide * kRowsHere; ++k) img[k] = shd[k] = static_cast<uint8_t>(next());
            for (uint8_t& b : screenBuffer) b = static_cast<uint8_t>(next());
            // Row 0 unchanged, row 1 changed in one byte, rows 2 and 3 in
            // every seventh byte of their second half.
            img[kWide + width / 2] ^= 0x40;
            for (int y = 2; y < kRowsHere; ++y)
                for (int x = width / 2; x < width; x += 7) img[y * kWide + x] ^= 0x81;
            const std::vector<uint8_t> before(shd, shd + kWide * kRowsHere);
            std::vector<uint8_t> expected = screenBuffer;
            const int lead = std::min(int((4 - misalign) % 4), width);
            for (int y = 0; y < kRowsHere; ++y) {
                for (int x = 0; x < width;) {
                    const int piece = x < lead || x + 4 > lead + (width - lead) / 4 * 4 ? 1 : 4;
                    bool differs = false;
                    for (int k = 0; k < piece; ++k) differs |= img[y * kWide + x + k] != before[y * kWide + x + k];
                    if (differs)
                        for (int k = 0; k < piece; ++k) expected[y * kScreenPitch + x + k] = img[y * kWide + x + k];
                    x += piece;
                }
            }
            XBlitSetChangedScreen(screenBuffer.data(), kScreenPitch);
            XBlitCopyChanged(kRowsHere, kWide, width, img, shd);
            ASSERT_EQ(screenBuffer, expected) << "misalign " << misalign << ", width " << width;
            for (int y = 0; y < kRowsHere; ++y)
                for (int x = 0; x < kWide; ++x)
                    ASSERT_EQ(shd[y * kWide + x], x < width ? img[y * kWide + x] : before[y * kWide + x])
                        << "shadow at " << x << ", " << y;
        }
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
