// Bitmaps in handle memory: creation, locking, clips, clipped and
// transparent blits, self-blits, erase limits and malformed bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lib/platform/xbm.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "tests/platform/xmem_fixture.h"
#include "tests/support/programstate.h"

namespace {

// Takes the corners in left, top, right, bottom order, while the braces fill XRect as top, left,
// bottom, right. Every R call below therefore reads as left, top, right, bottom: R(10, 5, 20, 10)
// has left 10, top 5, right 20, bottom 10.
XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// Only an XRectEqual result of exactly 1 counts as equal.
bool Same(const XRect& a, const XRect& b) { return XRectEqual(&a, &b) == 1; }

// Values run from 1 to 250 and are never 0, so the only zeros a transparent source holds are the
// ones a test writes itself. Neighbours differ by 7 across and 13 down, so a shifted copy shows.
// For example, Pattern(0, 0) is 1 and Pattern(5, 4) is 1 + 87 = 88.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250); }

// Each test gets a heap from XMemFixture with one 256 KB pool block. The bitmaps made here live in
// that block's handles.
class XBmTest : public XMemFixture {
protected:
    void SetUp() override {
        XMemFixture::SetUp();
        // A fatal failure in the base setup leaves no heap to configure, so the block setup is
        // skipped.
        if (HasFatalFailure()) return;
        // One block of 256 KB: room for bitmaps of more than 64 KB.
        UseBlocks({0x40000}, XMEM_TYPE_POOL1, 256);
    }

    // A new bitmap filled with Pattern (or one byte value).
    XBitmap Make(int16_t width, int16_t height, bool transparent = false) {
        // The create result is only expected, not asserted. Paint then overwrites whatever bytes
        // the fresh handle held with Pattern.
        XBitmap bm;
        EXPECT_EQ(transparent ? XBmCreateTransparent(&bm, width, height) : XBmCreate(&bm, width, height), 1);
        Paint(bm, -1);
        return bm;
    }
    // Treats the pixels as rows exactly width bytes apart, starting at the locked address. Each
    // lock is balanced by one unlock, so Paint never changes the lock count.
    void Paint(const XBitmap& bm, int value) {
        uint8_t* p = XBmLock(&bm);
        for (int y = 0; y < bm.height; ++y)
            for (int x = 0; x < bm.width; ++x)
                p[y * bm.width + x] = value < 0 ? Pattern(x, y) : static_cast<uint8_t>(value);
        XBmUnlock(&bm);
    }
    // Copies width * height bytes from the locked address, which already includes the bitmap's
    // offset, then unlocks.
    std::vector<uint8_t> Pixels(const XBitmap& bm) {
        const uint8_t* p = XBmLock(&bm);
        std::vector<uint8_t> v(p, p + bm.width * bm.height);
        XBmUnlock(&bm);
        return v;
    }

    // What XBmBlitRect should leave in the destination, pixel by pixel:
    // every source pixel of the rectangle inside the source's clip moves by
    // (x - rect left, y - rect top) and lands where the destination's clip
    // allows; a transparent source skips its zeros.
    static std::vector<uint8_t> Expected(const std::vector<uint8_t>& destination, const XBitmap& dbm,
                                         const std::vector<uint8_t>& source, const XBitmap& sbm, const XRect& rect,
                                         int x, int y) {
        // Works on copies taken before the blit. A self-blit is therefore modelled as reading
        // every source pixel before writing any.
        std::vector<uint8_t> out = destination;
        for (int sy = rect.top; sy < rect.bottom; ++sy) {
            for (int sx = rect.left; sx < rect.right; ++sx) {
                // Source pixels outside the source's clip are never read, even when the rectangle
                // covers them.
                if (sx < sbm.clip.left || sx >= sbm.clip.right || sy < sbm.clip.top || sy >= sbm.clip.bottom)
                    continue;
                // For example, with rect left 2, top 3 and x = y = 0, source pixel (2, 3) lands at
                // destination (0, 0).
                const int dx = sx - rect.left + x, dy = sy - rect.top + y;
                if (dx < dbm.clip.left || dx >= dbm.clip.right || dy < dbm.clip.top || dy >= dbm.clip.bottom)
                    continue;
                const uint8_t v = source[static_cast<size_t>(sy * sbm.width + sx)];
                // Only a transparent source skips zeros; an opaque one copies them like any other
                // value.
                if (sbm.transparent != 0 && v == 0) continue;
                out[static_cast<size_t>(dy * dbm.width + dx)] = v;
            }
        }
        return out;
    }
};

// Each create form is checked for the same record shape. In each row, extra is the room asked for
// beyond width * height, and scratch says whether the handle should carry the scratch memory flag.
TEST_F(XBmTest, CreateFormsSetSizeClipFlagsAndMemoryType) {
    struct Row {
        const char* name;
        std::function<int16_t(XBitmap*)> create;
        int32_t extra;
        bool transparent, scratch;
    };
    const Row rows[] = {
        {"Create", [](XBitmap* b) { return XBmCreate(b, 30, 7); }, 0, false, false},
        {"CreateTransparent", [](XBitmap* b) { return XBmCreateTransparent(b, 30, 7); }, 0, true, false},
        {"CreateTransparentEx", [](XBitmap* b) { return XBmCreateTransparentEx(b, 30, 7, 100); }, 100, true, false},
        {"CreateScratch", [](XBitmap* b) { return XBmCreateScratch(b, 30, 7); }, 0, false, true},
        {"CreateScratchTransparent", [](XBitmap* b) { return XBmCreateScratchTransparent(b, 30, 7); }, 0, true,
         true},
        {"CreateScratchTransparentEx", [](XBitmap* b) { return XBmCreateScratchTransparentEx(b, 30, 7, 33); }, 33,
         true, true},
        {"Alloc", [](XBitmap* b) { return XBmAlloc(b, 30, 7, 5); }, 5, false, false},
        {"AllocScratch", [](XBitmap* b) { return XBmAllocScratch(b, 30, 7, 5); }, 5, false, true},
    };
    for (const Row& row : rows) {
        XBitmap bm;
        // Filling the record with 0x5A first shows any field that the create leaves unset.
        std::memset(&bm, 0x5A, sizeof bm);
        ASSERT_EQ(row.create(&bm), 1) << row.name;
        EXPECT_NE(bm.data, 0) << row.name;
        EXPECT_EQ(bm.offset, 0) << row.name;
        EXPECT_EQ(bm.width, 30) << row.name;
        EXPECT_EQ(bm.height, 7) << row.name;
        EXPECT_TRUE(Same(bm.clip, R(0, 0, 30, 7))) << row.name;
        EXPECT_EQ(bm.lockHeld, 0) << row.name;
        EXPECT_EQ(bm.transparent, row.transparent ? 1 : 0) << row.name;
        // The handle holds at least the 30 * 7 = 210 pixels plus the extra, and less than 16 bytes
        // more than that.
        EXPECT_GE(XMemHdlSize(bm.data), 210 + row.extra) << row.name;
        EXPECT_LT(XMemHdlSize(bm.data), 210 + row.extra + 16) << row.name;
        const uint16_t flags = LinkOf(bm.data).flags;
        // The link flag with value 2 is expected set for the scratch forms and clear for all the
        // others.
        EXPECT_EQ((flags & 2) != 0, row.scratch) << row.name;
        // Creation does not clear the pixels: every byte still reads 0xA3, the value fresh handle
        // memory shows under this fixture.
        for (uint8_t b : Pixels(bm)) ASSERT_EQ(b, 0xA3) << row.name;
        const int16_t handles = XMemHandleCount;
        XBmFree(&bm);
        // Freeing a bitmap releases exactly one handle.
        EXPECT_EQ(XMemHandleCount, handles - 1) << row.name;
        // After the free the record holds no handle, no width and an empty clip, the state
        // XBmClear gives.
        EXPECT_EQ(bm.data, 0) << row.name;
        EXPECT_EQ(bm.width, 0) << row.name;
        EXPECT_EQ(XRectIsEmpty(&bm.clip), 1) << row.name;
    }
}

TEST_F(XBmTest, CreateTooLargeReturnsZeroWithRecordCleared) {
    XBitmap bm;
    std::memset(&bm, 0x5A, sizeof bm);
    // Two million bytes: no block holds it; the size needs 32 bits.
    const int16_t handles = XMemHandleCount;
    // 2000 * 1000 bytes exceeds the 256 KB block, so the create fails.
    EXPECT_EQ(XBmCreateTransparent(&bm, 2000, 1000), 0);
    const XBitmap cleared{};
    // On failure the record is compared byte for byte with a value-initialised XBitmap, so no 0x5A
    // byte may survive.
    EXPECT_EQ(std::memcmp(&bm, &cleared, sizeof bm), 0);
    EXPECT_EQ(XMemHandleCount, handles);

    // A negative size is out of range.
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XBmCreate(&bm, -4, 10); }));
    // With checks off, a negative extra of -200 makes 10 * 10 - 200 a negative size. The alloc
    // then returns 0 and leaves no handle in the record.
    XLibSetCheckLevel(0);
    std::memset(&bm, 0x5A, sizeof bm);
    EXPECT_EQ(XBmAlloc(&bm, 10, 10, -200), 0);
    EXPECT_EQ(bm.data, 0);
}

TEST_F(XBmTest, LockCountsInTheOneLockCountAndALockHeldBitmapLeavesItAlone) {
    XBitmap bm = Make(16, 8);
    const int16_t locks = XMemLockCount;
    // An offset of 32 moves the pixels 32 bytes into the handle. The lock must return base + 32.
    XBmSetOffset(&bm, 32);
    EXPECT_EQ(XBmGetOffset(&bm), 32);
    uint8_t* pixels = XBmLock(&bm);
    EXPECT_EQ(XMemLockCount, locks + 1);
    // Locking the handle directly adds a lock that is released at once, so only the bitmap's own
    // lock remains counted.
    uint8_t* base = static_cast<uint8_t*>(XMemHdlLock(bm.data));
    EXPECT_EQ(pixels, base + 32);
    XMemHdlUnlock(bm.data);
    // XBmRowAddress is row 7 times width 16 past the pixels, and it takes a lock of its own. That
    // is why the count rises to two and two unlocks are needed.
    EXPECT_EQ(XBmRowAddress(&bm, 7), pixels + 7 * 16);
    EXPECT_EQ(XMemLockCount, locks + 2);
    XBmUnlock(&bm);
    XBmUnlock(&bm);
    EXPECT_EQ(XMemLockCount, locks);

    // The owner of a lock-held bitmap holds the handle's one lock itself:
    // locking and unlocking the bitmap leave the count alone, so that any
    // number of shows balance.
    bm.lockHeld = 1;
    // This lock stands for the owner's hold. The loop below must neither add to it nor release it.
    XMemHdlLock(bm.data);
    for (int show = 0; show < 3; ++show) {
        EXPECT_EQ(XBmLock(&bm), pixels);
        EXPECT_EQ(XBmRowAddress(&bm, 7), pixels + 7 * 16);
        XBmUnlock(&bm);
        XBmUnlock(&bm);
    }
    // After three rounds of bitmap locks and unlocks, only the owner's lock is counted.
    EXPECT_EQ(XMemLockCount, locks + 1);
    XMemHdlUnlock(bm.data);
    EXPECT_EQ(XMemLockCount, locks);
    // The heap must still allocate and free normally after the lock traffic above.
    EXPECT_TRUE(Completes([] {
        const XHandle h = XMemHdlAlloc(16, XMEM_TYPE_ANY);
        EXPECT_NE(h, 0);
        XMemHdlFree(h);
    }));
}

// Valid rows are 0 to height - 1. Both 8 and -1 fail the bounds check.
TEST_F(XBmTest, RowAddressOutsideTheRowsFailsCheck) {
    XBitmap bm = Make(16, 8);
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XBmRowAddress(&bm, 8); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XBmRowAddress(&bm, -1); }));
    // With checks off, an out-of-range row gives nullptr and takes no lock.
    XLibSetCheckLevel(0);
    const int16_t locks = XMemLockCount;
    EXPECT_EQ(XBmRowAddress(&bm, 8), nullptr);
    EXPECT_EQ(XMemLockCount, locks);
}

TEST_F(XBmTest, ClipStaysInsideTheBitmap) {
    XBitmap bm = Make(40, 30);
    // The clip is cut to the bitmap: R(-10, 5, 20, 100) on 40 x 30 becomes (0, 5, 20, 30).
    XRect r = R(-10, 5, 20, 100);
    XBmSetClip(&bm, &r);
    XRect clip;
    XBmGetClip(&bm, &clip);
    EXPECT_TRUE(Same(clip, R(0, 5, 20, 30)));

    XRect probe = R(10, 0, 50, 10);
    // XBmClipRect intersects the probe with the clip in place and returns 1 when something is
    // left. Here (10, 0, 50, 10) becomes (10, 5, 20, 10).
    EXPECT_EQ(XBmClipRect(&bm, &probe), 1);
    EXPECT_TRUE(Same(probe, R(10, 5, 20, 10)));
    probe = R(25, 0, 30, 10);
    // Left 25 lies beyond the clip's right edge of 20, so nothing is left and the result is 0.
    EXPECT_EQ(XBmClipRect(&bm, &probe), 0);

    // Resetting restores the clip to the whole 40 x 30 bitmap.
    XBmResetClip(&bm);
    XBmGetClip(&bm, &clip);
    EXPECT_TRUE(Same(clip, R(0, 0, 40, 30)));
}

TEST_F(XBmTest, BlitRectClipsToBothClips) {
    struct Row {
        const char* name;
        XRect rect;           // source rectangle
        int16_t x, y;         // destination of its top-left corner
        XRect sourceClip;     // of the 10 x 10 source
        XRect destinationClip;  // of the 100 x 100 destination
        // copied is 1 when clipping leaves at least one pixel to move and 0 when it leaves none.
        int16_t copied;
    };
    const XRect all = R(0, 0, 100, 100);
    const XRect whole = R(0, 0, 10, 10);
    const Row rows[] = {
        {"inside", whole, 40, 50, whole, all, 1},
        {"off the top-left corner", whole, -5, -5, whole, all, 1},
        {"off the bottom-right corner", whole, 95, 97, whole, all, 1},
        {"wholly left", whole, -10, 20, whole, all, 0},
        {"wholly below", whole, 20, 100, whole, all, 0},
        {"rectangle larger than the source", R(-4, -4, 30, 30), 10, 10, whole, all, 1},
        {"part of the source", R(2, 3, 7, 9), 0, 0, whole, all, 1},
        {"source clip", whole, 60, 60, R(3, 2, 8, 6), all, 1},
        {"rectangle outside the source clip", R(0, 0, 3, 3), 60, 60, R(3, 3, 8, 8), all, 0},
        {"destination clip", whole, 15, 25, whole, R(20, 20, 50, 30), 1},
        {"both clips, rectangle at an offset", R(1, 1, 9, 9), 18, 18, R(2, 0, 10, 7), R(20, 20, 50, 30), 1},
        {"far off the 16-bit range", whole, 32767, 32767, whole, all, 0},
        {"far off the other way", R(5, 5, 10, 10), -32768, 0, whole, all, 0},
    };
    for (const Row& row : rows) {
        XBitmap source = Make(10, 10);
        XBitmap destination = Make(100, 100);
        // The destination gets a flat background, so Expected starts from known bytes.
        Paint(destination, 0x11);
        XBmSetClip(&source, &row.sourceClip);
        XBmSetClip(&destination, &row.destinationClip);
        const std::vector<uint8_t> expected =
            Expected(Pixels(destination), destination, Pixels(source), source, row.rect, row.x, row.y);
        const int16_t locks = XMemLockCount;
        // The return value must match copied for every row.
        EXPECT_EQ(XBmBlitRect(&destination, &source, &row.rect, row.x, row.y), row.copied) << row.name;
        // A blit must leave the lock count as it found it, whether or not it copied anything.
        EXPECT_EQ(XMemLockCount, locks) << row.name;
        EXPECT_TRUE(Pixels(destination) == expected) << row.name;
        XBmFree(&source);
        XBmFree(&destination);
    }
}

TEST_F(XBmTest, BlitToMinusFiveCopiesTheBottomRightCorner) {
    XBitmap source = Make(10, 10);
    XBitmap destination = Make(100, 100);
    Paint(destination, 0);
    // Placing the source at -5, -5 puts source pixel (5, 5) at destination (0, 0). Only the 5 x 5
    // bottom-right quarter lands; column 5 and row 5 stay 0.
    EXPECT_EQ(XBmBlit(&destination, &source, -5, -5), 1);
    const std::vector<uint8_t> d = Pixels(destination);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const uint8_t expected = (x < 5 && y < 5) ? Pattern(x + 5, y + 5) : 0;
            EXPECT_EQ(d[static_cast<size_t>(y * 100 + x)], expected) << x << ", " << y;
        }
    }
}

TEST_F(XBmTest, TransparentSourceLeavesDestinationUnderZeros) {
    XBitmap source = Make(12, 6, true);
    uint8_t* p = XBmLock(&source);
    // Every third byte becomes 0, starting with pixel (0, 0).
    for (int i = 0; i < 12 * 6; i += 3) p[i] = 0;
    XBmUnlock(&source);
    XBitmap destination = Make(20, 20);
    Paint(destination, 0x42);
    const std::vector<uint8_t> expected =
        Expected(Pixels(destination), destination, Pixels(source), source, R(0, 0, 12, 6), 5, 7);
    EXPECT_EQ(XBmBlit(&destination, &source, 5, 7), 1);
    EXPECT_TRUE(Pixels(destination) == expected);
    // Source pixel (0, 0) is a zero, so destination (5, 7) keeps its background 0x42.
    EXPECT_EQ(Pixels(destination)[7 * 20 + 5], 0x42);
}

TEST_F(XBmTest, BlitClipAndClipOriginPlaceTheClipArea) {
    struct Row {
        const char* name;
        int16_t (*blit)(XBitmap*, const XBitmap*, int16_t, int16_t);
        int16_t x, y;
        // left and top give where the clip's corner (5, 4) lands for each form. Blit adds the
        // source origin (35, 34); BlitClip puts the clip corner at x, y; BlitClipOrigin puts it at
        // x - 5, y - 4.
        int left, top;  // where source pixel (clip left, clip top) lands
    };
    const Row rows[] = {
        {"Blit", XBmBlit, 30, 30, 35, 34},
        {"BlitClip", XBmBlitClip, 30, 30, 30, 30},
        {"BlitClipOrigin", XBmBlitClipOrigin, 30, 30, 25, 26},
    };
    for (const Row& row : rows) {
        XBitmap source = Make(20, 20);
        XRect clip = R(5, 4, 15, 12);
        XBmSetClip(&source, &clip);
        XBitmap destination = Make(64, 64);
        Paint(destination, 0);
        EXPECT_EQ(row.blit(&destination, &source, row.x, row.y), 1) << row.name;
        const std::vector<uint8_t> d = Pixels(destination);
        int count = 0;
        for (uint8_t b : d) count += b != 0;
        // Pattern has no zeros and the destination starts at 0, so exactly the 10 x 8 clip area
        // becomes nonzero.
        EXPECT_EQ(count, 10 * 8) << row.name;
        EXPECT_EQ(d[static_cast<size_t>(row.top * 64 + row.left)], Pattern(5, 4)) << row.name;
        // The clip's last pixel (14, 11) lands 9 columns right of and 7 rows below its first.
        EXPECT_EQ(d[static_cast<size_t>((row.top + 7) * 64 + row.left + 9)], Pattern(14, 11)) << row.name;
        XBmFree(&source);
        XBmFree(&destination);
    }
}

TEST_F(XBmTest, OverlappingSelfBlitCopiesAsIfReadFirst) {
    for (bool transparent : {false, true}) {
        // The offsets cover moves up, none and down, crossed with left, right, none and larger
        // steps. This exercises every copy direction the overlap can need.
        for (int dy : {-3, 0, 2}) {
            for (int dx : {-5, -1, 0, 1, 6}) {
                XBitmap bm = Make(24, 16, transparent);
                if (transparent) {
                    uint8_t* p = XBmLock(&bm);
                    // The transparent case gets a zero at every fifth byte, so skipped pixels
                    // show.
                    for (int i = 0; i < 24 * 16; i += 5) p[i] = 0;
                    XBmUnlock(&bm);
                }
                const std::vector<uint8_t> before = Pixels(bm);
                const XRect rect = R(4, 4, 18, 12);
                const std::vector<uint8_t> expected =
                    Expected(before, bm, before, bm, rect, rect.left + dx, rect.top + dy);
                EXPECT_EQ(XBmBlitRect(&bm, &bm, &rect, static_cast<int16_t>(rect.left + dx),
                                      static_cast<int16_t>(rect.top + dy)),
                          1);
                EXPECT_TRUE(Pixels(bm) == expected) << "transparent " << transparent << " by " << dx << ", " << dy;
                XBmFree(&bm);
            }
        }
    }
}

TEST_F(XBmTest, BitmapsSharingAHandleCopyAsIfReadFirst) {
    // Two views of one handle, the second 3 rows and 2 bytes further on.
    XBitmap whole = Make(32, 20);
    // The copy shares the handle, so both records describe the same bytes.
    XBitmap view = whole;
    // The view starts 98 bytes in. Its 16 rows of 32 end at 98 + 512 = 610, inside the 640-byte
    // image.
    XBmSetOffset(&view, 3 * 32 + 2);
    view.height = 16;
    // The clip is reset to match the view's new 32 x 16 size.
    XBmResetClip(&view);
    const std::vector<uint8_t> before = Pixels(whole);
    // The view's clip allows 16 rows, so the first 512 bytes of whole are copied 98 bytes further
    // on, onto an overlapping region.
    EXPECT_EQ(XBmBlit(&view, &whole, 0, 0), 1);
    const std::vector<uint8_t> after = Pixels(whole);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int i = y * 32 + x;
            const int shifted = i - (3 * 32 + 2);
            const bool inView = shifted >= 0 && shifted < 32 * 16;
            // Inside the view, byte i must hold the byte that was 98 places earlier before the
            // blit. Outside the view it stays unchanged.
            const uint8_t expected = before[static_cast<size_t>(inView ? shifted : i)];
            ASSERT_EQ(after[static_cast<size_t>(i)], expected) << x << ", " << y;
        }
    }
}

TEST_F(XBmTest, AreaBeyondSixtyFourKilobytes) {
    // 300 x 250 = 75000 pixels: the area and row offsets need 32 bits.
    XBitmap source = Make(300, 250);
    XBitmap destination = Make(300, 250);
    Paint(destination, 0);
    EXPECT_EQ(XBmBlit(&destination, &source, 0, 0), 1);
    EXPECT_TRUE(Pixels(destination) == Pixels(source));
    // 249 * 300 + 299 = 74999 is the last pixel, well beyond 65535. XBmRowAddress takes a lock,
    // and the next line releases it.
    EXPECT_EQ(XBmRowAddress(&destination, 249)[299], Pattern(299, 249));
    XBmUnlock(&destination);
    XBmErase(&destination);
    for (uint8_t b : Pixels(destination)) ASSERT_EQ(b, 0);
}

TEST_F(XBmTest, EraseClearsThePixelsAndNeverPassesTheHandle) {
    XBitmap bm;
    ASSERT_EQ(XBmCreateTransparentEx(&bm, 10, 10, 16), 1);
    const XHandle neighbour = XMemHdlAlloc(64, XMEM_TYPE_ANY);
    const int32_t size = XMemHdlSize(bm.data);

    // Only the 10 * 10 = 100 pixel bytes are cleared; the extra bytes keep 0xA3.
    XBmErase(&bm);
    uint8_t* base = static_cast<uint8_t*>(XMemHdlLock(bm.data));
    for (int i = 0; i < size; ++i) ASSERT_EQ(base[i], i < 100 ? 0 : 0xA3) << i;
    XMemHdlUnlock(bm.data);

    // Moved towards the end of the handle, the erase stops at the handle's
    // end; at check level 2 the short handle fails check 7.
    XBmSetOffset(&bm, size - 40);
    // Filling the whole handle with 0x77 shows exactly which bytes the erase touched.
    std::memset(XMemHdlLock(bm.data), 0x77, static_cast<size_t>(size));
    XMemHdlUnlock(bm.data);
    XBmErase(&bm);
    base = static_cast<uint8_t*>(XMemHdlLock(bm.data));
    for (int i = 0; i < size; ++i) ASSERT_EQ(base[i], i < size - 40 ? 0x77 : 0) << i;
    XMemHdlUnlock(bm.data);
    const uint8_t* next = static_cast<const uint8_t*>(XMemHdlLock(neighbour));
    // The handle allocated after the bitmap keeps every one of its 64 bytes.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(next[i], 0xA3) << i;
    XMemHdlUnlock(neighbour);

    XLibSetCheckLevel(2);
    // At check level 2 the erase of a bitmap overrunning its handle fails the bounds check instead
    // of clipping.
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XBmErase(&bm); }));
    XBmSetOffset(&bm, 0);
    // At offset 0 the pixels fit, so even level 2 lets the erase complete.
    EXPECT_TRUE(Completes([&] { XBmErase(&bm); }));

    // Without a handle there is nothing to erase and nothing to check.
    XBitmap empty;
    // A cleared record has no handle, and erasing it neither writes nor fails a check.
    XBmClear(&empty);
    EXPECT_TRUE(Completes([&] { XBmErase(&empty); }));
}

TEST_F(XBmTest, BitmapOutsideItsHandleIsRefused) {
    struct Row {
        const char* name;
        std::function<void(XBitmap&)> spoil;
    };
    // Each spoil puts part of the pixels or the clip outside the 16 x 16 bitmap's handle or area.
    const Row rows[] = {
        {"taller than its handle", [](XBitmap& b) { b.height = 40; }},
        {"offset past the end", [](XBitmap& b) { b.offset = 64; }},
        {"negative offset", [](XBitmap& b) { b.offset = -1; }},
        {"negative width", [](XBitmap& b) { b.width = -16; }},
        {"clip below the bitmap", [](XBitmap& b) { b.clip = R(0, 20, 16, 36); }},
    };
    // Copies of the clip area, placed so that a clip below the bitmap is
    // what gets read or written.
    for (const Row& row : rows) {
        // The same spoil is tried as source and as destination.
        for (bool spoilSource : {true, false}) {
            XBitmap bad = Make(16, 16);
            XBitmap good = Make(16, 16);
            Paint(good, 0x33);
            Paint(bad, 0x44);
            row.spoil(bad);
            XBitmap* destination = spoilSource ? &good : &bad;
            const XBitmap* source = spoilSource ? &bad : &good;
            const std::string name = std::string(row.name) + (spoilSource ? " (source)" : " (destination)");
            // BlitClip puts the clip corner at (0, y). With y 20, a good source's clip lands on
            // rows 20 to 35 of the spoiled destination, where a spoiled clip points.
            const int16_t y = spoilSource ? 0 : 20;
            EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XBmBlitClip(destination, source, 0, y); })) << name;

            XLibSetCheckLevel(0);
            const int16_t locks = XMemLockCount;
            // With checks off the blit refuses with 0 and takes no lasting lock.
            EXPECT_EQ(XBmBlitClip(destination, source, 0, y), 0) << name;
            EXPECT_EQ(XMemLockCount, locks) << name;
            XLibSetCheckLevel(1);
            const uint8_t* p = static_cast<const uint8_t*>(XMemHdlLock(destination->data));
            // The destination's 256 pixel bytes must be untouched in either role.
            for (int i = 0; i < 256; ++i) ASSERT_EQ(p[i], spoilSource ? 0x33 : 0x44) << name;
            XMemHdlUnlock(destination->data);
            // The spoiled record's handle is freed directly rather than through XBmFree.
            XMemHdlFree(bad.data);
            XBmFree(&good);
        }
    }
}

TEST_F(XBmTest, CopyRowsTakesOnlyMatchingRectanglesInsideTheBitmaps) {
    XBitmap source = Make(16, 16);
    XBitmap destination = Make(16, 16);
    struct Row {
        const char* name;
        XRect to, from;
    };
    const Row bad[] = {
        {"sizes differ", R(0, 0, 4, 4), R(0, 0, 5, 4)},
        {"past the right edge", R(14, 0, 18, 4), R(0, 0, 4, 4)},
        {"above the top", R(0, 0, 4, 4), R(0, -1, 4, 3)},
    };
    for (const Row& row : bad) {
        EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XBmCopyRows(&destination, &source, &row.to, &row.from); }))
            << row.name;
    }
    // A zero-width rectangle copies nothing, returns 0 and fails no check.
    const XRect empty = R(3, 3, 3, 8);
    EXPECT_EQ(XBmCopyRows(&destination, &source, &empty, &empty), 0);
    // Both rectangles are 4 x 2: source (1..4, 2..3) goes to destination (8..11, 8..9).
    const XRect to = R(8, 8, 12, 10), from = R(1, 2, 5, 4);
    Paint(destination, 0);
    EXPECT_EQ(XBmCopyRows(&destination, &source, &to, &from), 1);
    const std::vector<uint8_t> d = Pixels(destination);
    EXPECT_EQ(d[8 * 16 + 8], Pattern(1, 2));
    // The last copied pixel is source (4, 3) at destination (11, 9).
    EXPECT_EQ(d[9 * 16 + 11], Pattern(4, 3));
    // Row 10 is the bottom edge, which is exclusive, so it stays 0.
    EXPECT_EQ(d[10 * 16 + 8], 0);
}

TEST_F(XBmTest, NullPointersAndHandlesFailCheck) {
    XBitmap bm = Make(8, 8);
    XBitmap none;
    XBmClear(&none);
    // This record has a size but no handle, so XBmRowAddress passes its row bound and meets the
    // missing handle.
    XBitmap rowsWithoutPixels = none;
    rowsWithoutPixels.width = 4;
    rowsWithoutPixels.height = 4;
    XRect r = R(0, 0, 4, 4);
    struct Row {
        const char* name;
        int16_t code;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"Clear", XERR_POINTER, [] { XBmClear(nullptr); }},
        {"Create", XERR_POINTER, [] { XBmCreate(nullptr, 4, 4); }},
        {"Free", XERR_POINTER, [] { XBmFree(nullptr); }},
        {"Lock", XERR_POINTER, [] { XBmLock(nullptr); }},
        {"Lock without handle", XERR_HANDLE, [&] { XBmLock(&none); }},
        {"RowAddress without handle", XERR_HANDLE, [&] { XBmRowAddress(&rowsWithoutPixels, 0); }},
        {"Unlock without handle", XERR_HANDLE, [&] { XBmUnlock(&none); }},
        {"ClipRect", XERR_POINTER, [&] { XBmClipRect(&bm, nullptr); }},
        {"GetClip", XERR_POINTER, [&] { XBmGetClip(nullptr, &r); }},
        {"SetClip", XERR_POINTER, [&] { XBmSetClip(&bm, nullptr); }},
        {"ResetClip", XERR_POINTER, [] { XBmResetClip(nullptr); }},
        {"SetOffset", XERR_POINTER, [] { XBmSetOffset(nullptr, 0); }},
        {"GetOffset", XERR_POINTER, [] { XBmGetOffset(nullptr); }},
        {"Erase", XERR_POINTER, [] { XBmErase(nullptr); }},
        {"BlitRect rectangle", XERR_POINTER, [&] { XBmBlitRect(&bm, &bm, nullptr, 0, 0); }},
        {"Blit destination", XERR_POINTER, [&] { XBmBlit(nullptr, &bm, 0, 0); }},
        {"BlitClip source", XERR_POINTER, [&] { XBmBlitClip(&bm, nullptr, 0, 0); }},
        {"BlitClipOrigin source", XERR_POINTER, [&] { XBmBlitClipOrigin(&bm, nullptr, 0, 0); }},
        {"Blit from no handle", XERR_HANDLE, [&] { XBmBlit(&bm, &none, 0, 0); }},
        {"Blit to no handle", XERR_HANDLE, [&] { XBmBlit(&none, &bm, 0, 0); }},
        {"CopyRows rectangle", XERR_POINTER, [&] { XBmCopyRows(&bm, &bm, &r, nullptr); }},
    };
    // Each call must fail with the code of its row: XERR_POINTER for a null argument, XERR_HANDLE
    // for a record without a handle.
    for (const Row& row : rows) EXPECT_TRUE(FailsCheck(row.code, row.call)) << row.name;

    XLibSetCheckLevel(0);
    // With checks off, every one of these calls returns instead of ending the program.
    for (const Row& row : rows) EXPECT_TRUE(Completes(row.call)) << row.name;
    EXPECT_EQ(XBmLock(&none), nullptr);
    // Blitting from a bitmap without a handle reports 0.
    EXPECT_EQ(XBmBlit(&bm, &none, 0, 0), 0);
}

}  // namespace
