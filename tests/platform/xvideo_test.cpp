// Video modes and banked screen access: mode set with and without VBE and
// its failures, the banked row loop at bank boundaries, clipping, window
// choice, reading back, the DAC upload, the changed-bytes show and a
// captured test pattern.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lib/platform/xbm.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "pc/capture.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tests/platform/xmem_fixture.h"
#include "tests/support/programstate.h"

namespace {

XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 251); }

struct Switches {
    bool vbe = true;
    bool refuseSetMode = false;
    bool failModeInfo = false;
    bool windowAReadOnly = false;
    uint16_t granularityKb = 64;
    uint16_t refusalAx = 0x0100;
};

class XVideoTest : public XMemFixture {
protected:
    void SetUp() override {
        XMemFixture::SetUp();
        if (HasFatalFailure()) return;
        XMemLockCount = 0;
        // Room for a full 640x480 image with its shadow.
        UseBlocks({0x100000}, XMEM_TYPE_POOL1, 256);
    }

    // A new machine and memory manager for the next row of a table.
    void Fresh() {
        XMemFixture::TearDown();
        machine.reset();
        SetUp();
    }

    pc::Vga& Vga() { return machine->vga(); }

    void Configure(const Switches& s) {
        Vga().options.vbe = s.vbe;
        Vga().options.refuseSetMode = s.refuseSetMode;
        Vga().options.failModeInfo = s.failModeInfo;
        Vga().options.windowAReadOnly = s.windowAReadOnly;
        Vga().options.granularityKb = s.granularityKb;
        Vga().options.refusalAx = s.refusalAx;
    }

    // Runs `body` as the program; its exit code (1 when it returned).
    int Run(const std::function<void()>& body) {
        return machine->run([&] {
            body();
            return 1;
        });
    }

    XBitmap Make(int16_t width, int16_t height, const std::function<uint8_t(int, int)>& pixel,
                 bool transparent = false) {
        XBitmap bm;
        EXPECT_EQ(transparent ? XBmCreateTransparent(&bm, width, height) : XBmCreate(&bm, width, height), 1);
        uint8_t* p = XBmLock(&bm);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) p[y * width + x] = pixel(x, y);
        XBmUnlock(&bm);
        return bm;
    }

    std::vector<uint8_t> Pixels(const XBitmap& bm) {
        const uint8_t* p = XBmLock(&bm);
        std::vector<uint8_t> v(p, p + bm.width * bm.height);
        XBmUnlock(&bm);
        return v;
    }

    // The displayed screen as rows without padding, read from video memory.
    std::vector<uint8_t> Screen() {
        Vga().syncWindows();
        const int w = Vga().width(), h = Vga().height();
        std::vector<uint8_t> v(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y) std::memcpy(&v[static_cast<size_t>(y * w)], Vga().memory() + y * Vga().pitch(), w);
        return v;
    }

    // Fills the displayed screen in video memory directly.
    void FillScreen(uint8_t value) {
        Vga().syncWindows();
        std::memset(Vga().memory(), value, Vga().pitch() * static_cast<uint32_t>(Vga().height()));
        Vga().syncWindows();
    }

    // What a show of `rect` of the bitmap at (x, y) leaves on a screen that
    // held `screen`: every pixel of the rectangle inside the bitmap's clip
    // moves by (x - rect left, y - rect top) and lands where the screen is.
    static std::vector<uint8_t> Expected(std::vector<uint8_t> screen, int width, int height, const XBitmap& bm,
                                         const std::vector<uint8_t>& pixels, const XRect& rect, int x, int y) {
        for (int by = rect.top; by < rect.bottom; ++by) {
            for (int bx = rect.left; bx < rect.right; ++bx) {
                if (bx < bm.clip.left || bx >= bm.clip.right || by < bm.clip.top || by >= bm.clip.bottom) continue;
                const int sx = bx - rect.left + x, sy = by - rect.top + y;
                if (sx < 0 || sx >= width || sy < 0 || sy >= height) continue;
                const uint8_t v = pixels[static_cast<size_t>(by * bm.width + bx)];
                if (bm.transparent != 0 && v == 0) continue;
                screen[static_cast<size_t>(sy * width + sx)] = v;
            }
        }
        return screen;
    }
};

// ------------------------------------------------------------------ modes

TEST_F(XVideoTest, ModeSetWithAndWithoutVbe) {
    struct Row {
        const char* name;
        Switches switches;
        bool dosMemoryAfterInit;  // DOS memory still there when the mode is set
        uint16_t mode;
        int16_t linear;
        int16_t result;
        int16_t vbePresent;
        int16_t width, height, pitch;
        uint16_t biosMode;  // what the card shows afterwards
    };
    const Row rows[] = {
        {"13h with VBE", {}, true, 0x13, 0, 0, 1, 320, 200, 320, 0x13},
        {"101h with VBE", {}, true, 0x101, 0, 1, 1, 640, 480, 640, 0x101},
        {"103h with VBE", {}, true, 0x103, 0, 1, 1, 800, 600, 800, 0x103},
        {"101h without VBE sets 13h", {.vbe = false}, true, 0x101, 0, 0, 0, 320, 200, 320, 0x13},
        {"101h refused changes no mode", {.refuseSetMode = true}, true, 0x101, 0, 0, 1, 320, 200, 320, 0x03},
        {"101h with a linear buffer the card lacks", {}, true, 0x101, 1, 0, 1, 320, 200, 320, 0x03},
        // Only AL is looked at after the mode set and the mode information:
        // a refusal that keeps AL = 4Fh passes for a mode that was set.
        {"101h refused with AL = 4Fh counts as set", {.refuseSetMode = true, .refusalAx = 0x014F}, true, 0x101, 0, 1,
         1, 640, 480, 640, 0x03},
        {"101h whose information fails sets 13h again", {.failModeInfo = true}, true, 0x101, 0, 0, 1, 320, 200, 320,
         0x13},
        {"101h without DOS memory for its information", {}, false, 0x101, 0, 0, 1, 320, 200, 320, 0x13},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        Configure(row.switches);
        Run([&] {
            EXPECT_EQ(XVideoInit(0x13), 0);
            EXPECT_EQ(Vga().mode(), 0x13);
            Vga().syncWindows();
            machine->dos().failMemory(!row.dosMemoryAfterInit);
            // Start from the text mode, as a program does.
            pc::Regs text;
            text.setAx(0x0003);
            pc::int86(0x10, text);
            EXPECT_EQ(XVideoSetModeEx(row.mode, row.linear), row.result);
            const XVideoScreen* s = XVideoGetScreen();
            EXPECT_EQ(s->vbePresent, row.vbePresent);
            EXPECT_EQ(s->vbeModeActive, row.result);
            EXPECT_EQ(s->width, row.width);
            EXPECT_EQ(s->height, row.height);
            EXPECT_EQ(s->bytesPerLine, row.pitch);
            XRect expected = R(0, 0, row.width, row.height);
            EXPECT_EQ(XRectEqual(&s->rect, &expected), 1);
            XRect bounds{};
            XIoGetBounds(&bounds);
            EXPECT_EQ(XRectEqual(&bounds, &expected), 1) << "the pointer bounds follow the mode";
            EXPECT_EQ(Vga().mode(), row.biosMode);
            machine->dos().failMemory(false);
            EXPECT_EQ(machine->dos().memory().blocks(), 0u) << "every DOS block is given back";
        });
    }
}

TEST_F(XVideoTest, InitSavesTheModeAndRestoreSetsItAgain) {
    Run([&] {
        EXPECT_EQ(XVideoInit(0x101), 1);
        EXPECT_EQ(XVideoGetScreen()->savedMode, 0x03);
        const XVideoModeInfo* info = XVideoGetModeInfo();
        EXPECT_EQ(info->xResolution, 640);
        EXPECT_EQ(info->yResolution, 480);
        EXPECT_EQ(info->bytesPerScanLine, 640);
        EXPECT_EQ(info->winGranularity, 64);
        EXPECT_EQ(info->winASegment, 0xA000);
        EXPECT_EQ(info->raw[18] | info->raw[19] << 8, 640) << "the block is kept as the BIOS gave it";
        XVideoRestoreMode();
        EXPECT_EQ(Vga().mode(), 0x03);
    });
}

TEST_F(XVideoTest, DosMemoryThroughDpmi) {
    Run([&] {
        const uint32_t a = XVideoDosAlloc(256);
        ASSERT_NE(a, 0u);
        EXPECT_EQ(a % 16, 0u);
        EXPECT_NE(pc::linear(a, 256), nullptr);
        EXPECT_EQ(machine->dos().memory().blocks(), 1u);
        uint32_t copy = a;
        XVideoDosFree(&copy);
        EXPECT_EQ(copy, a) << "the caller's variable is kept";
        EXPECT_EQ(machine->dos().memory().blocks(), 0u);
        uint32_t none = 0;
        XVideoDosFree(&none);

        struct Row {
            int32_t bytes;
            bool failing;
        };
        for (Row row : {Row{0, false}, Row{-16, false}, Row{0x100000, false}, Row{16, true}}) {
            machine->dos().failMemory(row.failing);
            EXPECT_EQ(XVideoDosAlloc(row.bytes), 0u) << row.bytes;
        }
        EXPECT_EQ(machine->dos().memory().blocks(), 0u);
    });
}

// ------------------------------------------------------------------ banked copies

// A full-screen copy in every window arrangement the card offers: the
// pixels land in video memory, and with 64 KB banks the copy selects bank
// 0, switches only where it crosses into banks 1 to 4, and ends on bank 0.
TEST_F(XVideoTest, FullScreenCopyThroughBanks) {
    struct Row {
        const char* name;
        Switches switches;
        uint64_t bankCalls;
    };
    const Row rows[] = {
        {"window A, 64 KB", {}, 6},
        {"window B when A is read-only", {.windowAReadOnly = true}, 6},
        {"window A, 4 KB granularity", {.granularityKb = 4}, 76},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        Configure(row.switches);
        Run([&] {
            ASSERT_EQ(XVideoInit(0x101), 1);
            XBitmap bm = Make(640, 480, Pattern);
            const uint64_t before = Vga().counters.bankCalls;
            const XRect all = R(0, 0, 640, 480);
            EXPECT_EQ(XVideoShowRect(&bm, &all, 0, 0), 1);
            EXPECT_EQ(Vga().counters.bankCalls - before, row.bankCalls);
            EXPECT_EQ(Vga().windowPosition(row.switches.windowAReadOnly ? 1 : 0), 0u) << "ends on bank 0";
            EXPECT_TRUE(Screen() == Pixels(bm));

            // And back through the readable window.
            XBitmap back = Make(640, 480, [](int, int) { return uint8_t{0}; });
            EXPECT_EQ(XVideoGrabRect(&back, &all, 0, 0), 1);
            EXPECT_TRUE(Pixels(back) == Pixels(bm));
            XBmFree(&back);
            XBmFree(&bm);
            EXPECT_EQ(XMemLockCount, 0);
        });
    }
}

// Rows 102, 204 and 307 of a 640-wide screen cross a 64 KB bank boundary:
// each is split into the end of one bank and the start of the next.
TEST_F(XVideoTest, RowsThatCrossABankAreSplit) {
    struct Row {
        int row;
        uint32_t start;   // offset of the row in video memory
        uint32_t before;  // its bytes before the boundary
    };
    const Row rows[] = {{102, 65280, 256}, {204, 130560, 512}, {307, 196480, 128}};
    Run([&] {
        ASSERT_EQ(XVideoInit(0x101), 1);
        XBitmap bm = Make(640, 480, Pattern);
        const XRect all = R(0, 0, 640, 480);
        XVideoShowRect(&bm, &all, 0, 0);
        Vga().syncWindows();
        const uint8_t* vram = Vga().memory();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.row);
            EXPECT_EQ(static_cast<uint32_t>(row.row) * 640, row.start);
            EXPECT_EQ(0x10000 - row.start % 0x10000, row.before);
            for (uint32_t x = 0; x < 640; ++x) {
                ASSERT_EQ(vram[row.start + x], Pattern(static_cast<int>(x), row.row)) << "byte " << x;
            }
        }
        XBmFree(&bm);
    });
}

// Narrow copies onto row 102, whose bank boundary lies 256 bytes in: left
// of it, right of it and across it. Only the copied bytes change, each in
// its place.
TEST_F(XVideoTest, NarrowCopiesBesideASplit) {
    struct Row {
        const char* name;
        int16_t x, width, rows;
    };
    const Row rows[] = {
        {"wholly left", 10, 90, 1},
        {"ends at the boundary", 200, 56, 1},
        {"starts at the boundary", 256, 40, 1},
        {"wholly right", 300, 40, 1},
        {"across", 200, 100, 1},
        {"down past the split", 250, 20, 3},
        {"right edge", 600, 40, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        Run([&] {
            ASSERT_EQ(XVideoInit(0x101), 1);
            FillScreen(0xEE);
            XBitmap bm = Make(row.width, row.rows, [](int x, int y) { return static_cast<uint8_t>(x + 16 * y + 1); });
            const XRect r = R(0, 0, row.width, row.rows);
            EXPECT_EQ(XVideoShowRect(&bm, &r, row.x, 102), 1);
            const std::vector<uint8_t> expected =
                Expected(std::vector<uint8_t>(640 * 480, 0xEE), 640, 480, bm, Pixels(bm), r, row.x, 102);
            EXPECT_TRUE(Screen() == expected);
            XBmFree(&bm);
        });
    }
}

// Clipping to the bitmap's clip and to the screen, in both kinds of mode,
// opaque and transparent; ShowBitmap puts the clip's top-left corner at
// (x - clip left, y - clip top).
TEST_F(XVideoTest, ClippedShows) {
    struct Row {
        const char* name;
        uint16_t mode;
        XRect clip;
        XRect rect;
        int16_t x, y;
        bool transparent;
        bool whole;  // through XVideoShowBitmap
    };
    const Row rows[] = {
        {"half off the top-left", 0x13, R(0, 0, 100, 80), R(0, 0, 100, 80), -50, -30, false, false},
        {"half off the bottom-right", 0x101, R(0, 0, 100, 80), R(0, 0, 100, 80), 600, 440, false, false},
        {"rectangle beyond the clip", 0x101, R(10, 5, 60, 50), R(0, 0, 100, 80), 20, 90, false, false},
        {"wholly off screen", 0x13, R(0, 0, 100, 80), R(0, 0, 100, 80), 320, 0, false, false},
        {"far off in 16 bits", 0x13, R(0, 0, 100, 80), R(0, 0, 100, 80), -32768, 32767, false, false},
        {"transparent over the screen", 0x101, R(0, 0, 100, 80), R(0, 0, 100, 80), 270, 100, true, false},
        {"bitmap at its clip origin", 0x101, R(10, 20, 60, 70), R(10, 20, 60, 70), 5, 7, false, true},
        {"bitmap clipped by the screen", 0x13, R(10, 20, 60, 70), R(10, 20, 60, 70), 300, 190, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        Run([&] {
            XVideoInit(row.mode);
            FillScreen(0x55);
            XBitmap bm = Make(100, 80, [](int x, int y) { return static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : x + y); },
                              row.transparent);
            XBmSetClip(&bm, &row.clip);
            const std::vector<uint8_t> before = Screen();
            const int width = Vga().width(), height = Vga().height();
            int x = row.x, y = row.y;
            if (row.whole) {
                XVideoShowBitmap(&bm, row.x, row.y);
                x = row.x - row.clip.left;
                y = row.y - row.clip.top;
            } else {
                XVideoShowRect(&bm, &row.rect, row.x, row.y);
            }
            EXPECT_TRUE(Screen() == Expected(before, width, height, bm, Pixels(bm), row.rect, x, y));
            XBmFree(&bm);
        });
    }
}

TEST_F(XVideoTest, GrabOfARectangleHalfOffTheScreen) {
    Run([&] {
        XVideoInit(0x13);
        XBitmap screen = Make(320, 200, Pattern);
        const XRect all = R(0, 0, 320, 200);
        XVideoShowRect(&screen, &all, 0, 0);
        XBitmap bm = Make(50, 40, [](int, int) { return uint8_t{0xAA}; });
        // Screen (300..339, 190..219) into the bitmap at (5, 5): only
        // (300..319, 190..199) exists, landing at (5..24, 5..14).
        const XRect from = R(300, 190, 340, 220);
        EXPECT_EQ(XVideoGrabRect(&bm, &from, 5, 5), 1);
        const std::vector<uint8_t> got = Pixels(bm);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                const bool inside = x >= 5 && x < 25 && y >= 5 && y < 15;
                const uint8_t want = inside ? Pattern(x - 5 + 300, y - 5 + 190) : uint8_t{0xAA};
                ASSERT_EQ(got[static_cast<size_t>(y * 50 + x)], want) << x << "," << y;
            }
        XBmFree(&bm);
        XBmFree(&screen);
    });
}

TEST_F(XVideoTest, RowLoopRefusesWhatDoesNotFit) {
    struct Row {
        const char* name;
        XRect rect;
        int16_t x, y;
        int16_t handleHeight;  // the bitmap claims 80 rows
    };
    const Row rows[] = {
        {"rectangle outside the bitmap", R(90, 0, 110, 10), 0, 0, 80},
        {"rows below the screen", R(0, 0, 10, 10), 0, 195, 80},
        {"pixels beyond the handle", R(0, 0, 10, 10), 0, 0, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fresh();
        XBitmap bm{};
        EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] {
            XVideoInit(0x13);
            EXPECT_EQ(XBmCreate(&bm, 100, row.handleHeight), 1);
            bm.height = 80;
            XVideoTransferRows(&bm, &row.rect, row.x, row.y, XVIDEO_WRITE);
        }));
    }
}

// ------------------------------------------------------------------ DAC

TEST_F(XVideoTest, DacUploadWaitsForTheRetrace) {
    Run([&] {
        const uint8_t colours[] = {1, 2, 3, 63, 62, 61, 10, 20, 30};
        const pc::Counters ports = machine->counters;
        const pc::VgaCounters vga = Vga().counters;
        const int64_t t = machine->now();
        XVideoSetDac(0, 10, 0, colours);
        XVideoSetDac(0, 10, -1, colours);
        EXPECT_EQ(machine->counters.portReads, ports.portReads) << "a count of 0 touches no port";
        EXPECT_EQ(machine->counters.portWrites, ports.portWrites);
        EXPECT_EQ(Vga().counters.statusReads, vga.statusReads);
        EXPECT_EQ(Vga().counters.dacWrites, vga.dacWrites);
        EXPECT_LT(machine->now() - t, pc::Vga::kRetraceNanos) << "and does not wait";

        XVideoSetDac(0, 10, 3, colours);
        EXPECT_TRUE(pc::Vga::inRetrace(machine->now())) << "the upload happens inside a retrace";
        EXPECT_EQ(Vga().counters.retraceWaits - vga.retraceWaits, 1u);
        EXPECT_EQ(Vga().counters.dacWrites - vga.dacWrites, 9u);
        EXPECT_EQ(std::memcmp(Vga().dac() + 30, colours, 9), 0);
    });
}

// ------------------------------------------------------------------ changed bytes

TEST_F(XVideoTest, ChangedShowWritesOnlyDifferences) {
    Run([&] {
        ASSERT_EQ(XVideoInit(0x101), 1);
        XBitmap image = Make(640, 480, Pattern);
        XBitmap shadow = Make(640, 480, [](int, int) { return uint8_t{0}; });
        const XRect all = R(0, 0, 640, 480);
        EXPECT_EQ(XVideoShowChanged(&image, &shadow, &all, 0, 0), 1);
        EXPECT_TRUE(Screen() == Pixels(image));
        EXPECT_TRUE(Pixels(shadow) == Pixels(image));

        // Marks on the screen where nothing changes must survive; the
        // changed pixels (some on row 102, left and right of its split) are
        // written.
        struct Point {
            int x, y;
        };
        const Point changed[] = {{0, 0}, {10, 102}, {255, 102}, {256, 102}, {300, 102}, {639, 479}, {3, 307}};
        // Marks stay 4 bytes or more away from changes: a changed word is written whole.
        const Point marked[] = {{8, 0}, {20, 102}, {264, 102}, {630, 479}, {320, 240}};
        uint8_t* pixels = XBmLock(&image);
        for (Point p : changed) pixels[p.y * 640 + p.x] ^= 0xFF;
        XBmUnlock(&image);
        Vga().syncWindows();
        for (Point p : marked) Vga().memory()[p.y * 640 + p.x] = 0xCC;
        Vga().syncWindows();

        EXPECT_EQ(XVideoShowChanged(&image, &shadow, &all, 0, 0), 1);
        std::vector<uint8_t> expected = Pixels(image);
        for (Point p : marked) expected[static_cast<size_t>(p.y * 640 + p.x)] = 0xCC;
        EXPECT_TRUE(Screen() == expected);
        EXPECT_TRUE(Pixels(shadow) == Pixels(image));
        XBmFree(&shadow);
        XBmFree(&image);
        EXPECT_EQ(XMemLockCount, 0);
    });
}

TEST_F(XVideoTest, ChangedShowClipsLikeTheCopy) {
    Run([&] {
        XVideoInit(0x13);
        FillScreen(0x11);
        XBitmap image = Make(100, 80, Pattern);
        XBitmap shadow = Make(100, 80, [](int, int) { return uint8_t{0x11}; });
        const XRect r = R(0, 0, 100, 80);
        EXPECT_EQ(XVideoShowChanged(&image, &shadow, &r, 260, -20), 1);
        const std::vector<uint8_t> expected =
            Expected(std::vector<uint8_t>(320 * 200, 0x11), 320, 200, image, Pixels(image), r, 260, -20);
        EXPECT_TRUE(Screen() == expected);
        // Only the part that reached the screen is taken into the shadow.
        const std::vector<uint8_t> s = Pixels(shadow);
        EXPECT_EQ(s[20 * 100 + 0], Pattern(0, 20));
        EXPECT_EQ(s[19 * 100 + 0], 0x11);
        EXPECT_EQ(s[20 * 100 + 60], 0x11);
        XBmFree(&shadow);
        XBmFree(&image);
    });
}

TEST_F(XVideoTest, ChangedShowNeedsAShadowOfTheImageSize) {
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] {
        XVideoInit(0x13);
        XBitmap image = Make(100, 80, Pattern);
        XBitmap shadow = Make(100, 40, Pattern);
        const XRect r = R(0, 0, 100, 40);
        XVideoShowChanged(&image, &shadow, &r, 0, 0);
    }));
}

// ------------------------------------------------------------------ capture

// A test pattern drawn through the library and captured headless has the
// hash of the same pattern built here, pixel by pixel through the palette.
TEST_F(XVideoTest, CapturedTestPatternMatchesByHash) {
    for (uint16_t mode : {uint16_t{0x13}, uint16_t{0x101}}) {
        SCOPED_TRACE(mode);
        Fresh();
        Run([&] {
            XVideoInit(mode);
            uint8_t palette[768];
            for (int i = 0; i < 256; ++i) {
                palette[i * 3] = static_cast<uint8_t>(i & 63);
                palette[i * 3 + 1] = static_cast<uint8_t>((i * 3) & 63);
                palette[i * 3 + 2] = static_cast<uint8_t>((255 - i) & 63);
            }
            XVideoSetDac(0, 0, 256, palette);
            const int16_t w = XVideoGetScreen()->width, h = XVideoGetScreen()->height;
            auto pattern = [](int x, int y) { return static_cast<uint8_t>((x / 8) ^ (y / 8) ^ (x * y)); };
            XBitmap bm = Make(w, h, pattern);
            const XRect all = R(0, 0, w, h);
            XVideoShowRect(&bm, &all, 0, 0);

            pc::Image expected;
            expected.width = w;
            expected.height = h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* c = palette + pattern(x, y) * 3;
                    for (int k = 0; k < 3; ++k) expected.rgb.push_back(pc::dacTo8(c[k]));
                }
            EXPECT_EQ(pc::imageHash(pc::captureScreen(*machine)), pc::imageHash(expected));
            XBmFree(&bm);
        });
    }
}

}  // namespace
