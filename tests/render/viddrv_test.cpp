// The flight video drivers: panel pictures (RLE sprites and silhouettes),
// the palette with its brightness, the view blits through the banked
// window, view lines, the viewport, blocks, radar dots and the image remap.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/render/camera.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "tests/render/flightvid_fixture.h"
#include "tools/lib/flightpal.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

namespace {

// ------------------------------------------------------------------ RLE pictures

// Independent reading of the sprite codes.
void ModelRle(ScreenModel& s, const std::vector<uint8_t>& d, int32_t x, int32_t y, uint8_t transparent, bool mirror,
              bool silhouette = false, uint8_t silhouetteColour = 0) {
    int64_t px = x, py = y;
    // px and py are the next pixel to paint; base is added to codes 0..250 and stays 0 until a 251
    // code sets it, so a stream without 251 draws colour code / 4.
    const int dir = mirror ? -1 : 1;
    uint8_t base = 0;
    size_t i = 0;
    // put paints without checking the transparent colour, so alternating runs (252) always show.
    // In a silhouette every painted pixel takes silhouetteColour instead.
    auto put = [&](uint8_t c) {
        s.Set(px, py, silhouette ? silhouetteColour : c);
        px += dir;
    };
    // run skips pixels whose colour equals transparent but still advances px. In silhouette mode
    // it compares the colour before replacement, so code 80 (colour 20) stays see-through in a
    // silhouette drawn with transparent 20.
    auto run = [&](int n, uint8_t c) {
        for (int k = 0; k < n; ++k) {
            if (c == transparent) {
                px += dir;
            } else {
                put(c);
            }
        }
    };
    while (i < d.size()) {
        const uint8_t code = d[i++];
        // Codes 0..250 pack a count and a colour: (code & 3) + 1 pixels of base + code / 4,
        // wrapping in 8 bits. Code 7 with base 100 gives four pixels of 101; code 250 with base
        // 200 gives three pixels of 6 (200 + 62 = 262 wraps to 6).
        if (code <= 250) {
            run((code & 3) + 1, silhouette ? uint8_t(code / 4) : uint8_t(base + code / 4));
        } else if (code == 251) {
            // A silhouette ignores the new base but still consumes the operand byte, so the rest
            // of the stream is read in step.
            if (!silhouette) base = d[i];
            ++i;
        } else if (code == 252) {
            // The operands are colour then count, the reverse of 253's count then colour. k runs
            // 0..n, so the run is n + 1 pixels of c, c + 1, c, and so on.
            const uint8_t c = d[i], n = d[i + 1];
            i += 2;
            for (int k = 0; k <= n; ++k) put(uint8_t(c + (k & 1)));
        } else if (code == 253) {
            const uint8_t n = d[i], c = d[i + 1];
            i += 2;
            // With n up to 255, one such run covers up to 256 pixels.
            run(n + 1, c);
        } else if (code == 254) {
            // A new row starts again at x in both directions, so a mirrored picture keeps its
            // right edge at x.
            ++py;
            px = x;
        } else {
            // Only code 255 reaches here; it ends the stream, and any bytes after it are never
            // read.
            break;
        }
    }
}

// Every code 0..250 in rows of 16, the colour base 100 and then 200 (so that
// colours wrap past 255), codes 160..163 giving colour 140, then the other
// codes: alternating and single-colour runs (one of them in colour 140, one
// 256 pixels long), rows, the end, and bytes after the end.
std::vector<uint8_t> EveryCodePicture() {
    // Base 100 gives codes 0..199 the colours 100..149.
    std::vector<uint8_t> d = {251, 100};
    for (int code = 0; code <= 250; ++code) {
        // From code 200 on the base is 200, so code 200 gives 250 and codes 224..250 wrap past 255
        // to 0..6.
        if (code == 200) d.insert(d.end(), {251, 200});
        d.push_back(uint8_t(code));
        // Each full row of 16 codes is 40 pixels wide, four codes of each count 1..4. The last
        // row, codes 240..250, is closed by the first 254 of the tail.
        if (code % 16 == 15) d.push_back(254);
    }
    // Traced: 252 30 6 gives seven pixels 30, 31, ..., 30; 253 9 77 gives ten of 77; 253 4 140
    // gives five of the transparent 140, skipped; 252 140 3 gives 140, 141, 140, 141, drawn
    // anyway; 254; 253 255 5 gives 256 pixels of 5; codes 0 and 1 give three pixels of 200; 255
    // ends the stream before 99 99.
    d.insert(d.end(), {254, 252, 30, 6, 253, 9, 77, 253, 4, 140, 252, 140, 3, 254, 253, 255, 5, 0, 1, 255, 99, 99});
    return d;
}

// One placement of the test picture. mirror is used only for normal draws; silhouettes are always
// drawn unmirrored.
struct RleDraw {
    int32_t x, y;
    bool mirror, silhouette;
};

// Runs every draw on the machine, then applies the same draws to want in the same order, so where
// placements overlap the later one wins in both. Normal draws use transparent 140; silhouettes use
// transparent 20 and are painted in 9.
void DrawPictures(FlightVideoTest& t, ScreenModel& want, const std::vector<RleDraw>& draws) {
    const std::vector<uint8_t> picture = EveryCodePicture();
    t.Run([&] {
        for (const RleDraw& d : draws) {
            if (d.silhouette) {
                DrawRleSilhouette(picture.data(), int32_t(picture.size()), d.x, d.y, 20, 9);
            } else {
                ActiveVideoDriver.drawRle(picture.data(), int32_t(picture.size()), d.x, d.y, 140, d.mirror ? 1 : 0);
            }
        }
    });
    for (const RleDraw& d : draws) {
        if (d.silhouette) {
            ModelRle(want, picture, d.x, d.y, 20, false, true, 9);
        } else {
            ModelRle(want, picture, d.x, d.y, 140, d.mirror);
        }
    }
}

TEST_F(FlightVideoTest, APanelPictureWithEveryCodeIsDrawnByteExactAt320x200) {
    Display(kFlightMode320);
    ScreenModel want(320, 200);
    // Plain, mirrored, silhouette, and clipped at the left, bottom and right.
    DrawPictures(*this, want,
                 {{4, 2, false, false},
                  {315, 30, true, false},
                  {60, 60, false, true},
                  {-10, 190, false, false},
                  {290, 120, false, false}});
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    // Spot checks of the codes' meaning at the plain picture's top left: code
    // 0 one pixel of the base 100, code 1 two, code 2 three, code 3 four.
    EXPECT_EQ(want.At(4, 2), 100);
    EXPECT_EQ(want.At(13, 2), 100);
    EXPECT_EQ(want.At(14, 2), 101);  // code 4: base + 1
    // Code 5 draws two pixels of 101, the first at x = 15 right after code 4's single pixel.
    EXPECT_EQ(want.At(15, 2), 101);
}

TEST_F(FlightVideoTest, APanelPictureIsDrawnThroughTheBanksAt640x480) {
    Display(kFlightMode640, 4);
    ScreenModel want(640, 480);
    // Rows 55.. cross the first bank boundary (row 64).
    DrawPictures(*this, want,
                 {{600, 55, false, false}, {635, 120, true, false}, {100, 250, false, true}, {-5, 470, false, false}});
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
}

TEST_F(FlightVideoTest, ARunEndingInsideItsOperandsStopsTheSprite) {
    Display(kFlightMode320);
    // Each stream is cut inside the operands of its last code; the heap
    // vector holds exactly those bytes, so a read past them would be seen.
    for (const std::vector<uint8_t>& cut :
         {std::vector<uint8_t>{3, 253, 9}, std::vector<uint8_t>{3, 252}, std::vector<uint8_t>{3, 251}}) {
        ScreenModel want(320, 200, 7);
        FillScreen(7);
        // Transparent 255 matches nothing drawn here, and with no 251 the base is 0, so code 3
        // paints four pixels of colour 0 before the cut code.
        Run([&] { ActiveVideoDriver.drawRle(cut.data(), int32_t(cut.size()), 10, 10, 255, 0); });
        for (int x = 10; x < 14; ++x) want.Set(x, 10, 0);  // code 3: four pixels of colour 0
        const std::vector<uint8_t> got = Screen();
        EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    }
}

TEST_F(FlightVideoTest, AnAlternatingRunOfCountNDrawsNPlusOnePixels) {
    Display(kFlightMode320);
    FillScreen(7);
    // Transparent is 40, the run's own first colour, to show that alternating runs ignore it.
    // Count 4 paints five pixels, so x = 5 keeps the fill.
    const std::vector<uint8_t> d = {252, 40, 4, 255};
    Run([&] { ActiveVideoDriver.drawRle(d.data(), int32_t(d.size()), 0, 0, 40, 0); });
    const std::vector<uint8_t> got = Screen();
    const uint8_t want[6] = {40, 41, 40, 41, 40, 7};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(got[size_t(x)], want[x]) << "x " << x;
}

// ------------------------------------------------------------------ palette

TEST_F(FlightVideoTest, BrightnessStepsTransformThePaletteAsUploaded) {
    Display(kFlightMode320);
    struct Case {
        uint8_t rgb[3];
        uint16_t brightness;
        uint8_t want[3];
    };
    // Worked by hand, one per hue sector, and greys.
    const Case cases[] = {
        {{40, 20, 10}, 320, {50, 25, 12}}, {{20, 40, 10}, 320, {25, 50, 12}}, {{10, 40, 20}, 384, {15, 60, 30}},
        {{10, 20, 40}, 320, {12, 25, 50}}, {{20, 10, 40}, 448, {32, 16, 63}}, {{40, 10, 20}, 320, {50, 12, 25}},
        {{30, 30, 30}, 704, {63, 63, 63}}, {{30, 30, 30}, 320, {37, 37, 37}}, {{63, 0, 0}, 320, {63, 0, 0}},
        {{0, 0, 0}, 704, {0, 0, 0}},       {{40, 20, 10}, 256, {40, 20, 10}},
    };
    // Brightness 256 is the identity and each step of 64 adds a quarter: at 320, 40, 20, 10 become
    // 50, 25, 12 (12.5 truncates). When the largest component would pass 63 the others shrink with
    // it: at 448, 40, 20, 10 become 63, 32, 16 rather than 63, 35, 17. Greys saturate, so 30 at
    // 704 gives 63.
    for (const Case& c : cases) {
        uint8_t out[3];
        BrightnessTransform(c.rgb, c.brightness, out);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(c.want, c.want + 3))
            << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]) << " at " << c.brightness;
    }

    // The flight palette (and a worked colour at entry 1) through every
    // step: at 256 the DAC holds the palette; greys scale and saturate.
    const std::vector<uint8_t> flight = tools::FlightPaletteFile();
    // Eight levels: 256, 320, ..., 704.
    for (uint16_t w = 256; w <= 704; w = uint16_t(w + 64)) {
        Run([&] {
            const uint8_t worked[3] = {40, 20, 10};
            // The flight palette is loaded first, then entry 1 is overwritten with the worked
            // colour, and only then are the brightness set and the palette refreshed.
            ActiveVideoDriver.setPaletteRange(flight.data(), tools::kFlightPaletteFirst, tools::kFlightPaletteCount);
            ActiveVideoDriver.setPaletteRange(worked, 1, 1);
            FlightPalette.brightness = w;
            RefreshPalette();
        });
        const uint8_t* dac = machine->vga().dac();
        if (w == 256) {
            EXPECT_EQ(std::memcmp(dac + 64 * 3, flight.data(), flight.size()), 0);
        }
        // Only the red component of entries 64..79 is checked, against min(value * w >> 8, 63);
        // for example, 40 at 448 gives 70, which is shown as 63.
        for (int i = 64; i < 80; ++i) {
            const int grey = flight[size_t(i - 64) * 3];
            EXPECT_EQ(dac[i * 3], std::min(grey * w >> 8, 63)) << "entry " << i << " at " << w;
        }
        // At 320, entry 1 holds the first hand-worked case's 50, 25, 12.
        if (w == 320) {
            EXPECT_EQ(dac[3], 50);
            EXPECT_EQ(dac[4], 25);
            EXPECT_EQ(dac[5], 12);
        }
        EXPECT_EQ(FlightPalette.shown, 1);
        EXPECT_EQ(FlightPalette.blackOut, 0);
    }

    // The black-out zeroes all 256 DAC entries and flips the shown and blackOut flags.
    Run([] { BlackOutPalette(); });
    const uint8_t* dac = machine->vga().dac();
    EXPECT_TRUE(std::all_of(dac, dac + 768, [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(FlightPalette.shown, 0);
    EXPECT_EQ(FlightPalette.blackOut, 1);
    // The software palette is kept through the black-out.
    uint8_t kept[768];
    Run([&] { ActiveVideoDriver.getPalette(kept); });
    EXPECT_EQ(std::memcmp(kept + 64 * 3, flight.data(), flight.size()), 0);
}

// ------------------------------------------------------------------ view blits

std::vector<uint8_t> ViewPattern(int32_t width, int32_t height, int salt) {
    // Each pixel is x * 7 + y * 13 + salt, so a shifted row or column shows up as a different
    // byte. Salts 3 and 200 give views that differ at every pixel, by 197.
    std::vector<uint8_t> v(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) v[size_t(y) * width + x] = uint8_t(x * 7 + y * 13 + salt);
    return v;
}

TEST_F(FlightVideoTest, BlitViewToScreenCopiesThroughTheBanksAtBothGranularities) {
    // The same blit runs at 64 KB and at 4 KB window granularity. Using the granularity as the
    // salt gives the two runs different views.
    for (uint16_t granularity : {uint16_t(64), uint16_t(4)}) {
        Display(kFlightMode640, granularity);
        const std::vector<uint8_t> view = ViewPattern(640, 455, granularity);
        const uint64_t callsBefore = machine->vga().counters.bankCalls;
        Run([&] {
            // Offsets here are row * 1024 + column, the reading the viewport test confirms with 30
            // * 1024 + 100, so this view starts at row 12, column 0.
            SetViewport(640, 455, 12 * 1024);
            ResetVesaBanks();
            BlitViewToScreen(view.data());
        });
        // Rows 12..466 lie in banks 0..7: one BIOS call each.
        EXPECT_EQ(machine->vga().counters.bankCalls - callsBefore, 8u) << granularity << " KB";
        // At 1024 bytes per row a 64 KB bank spans 64 rows, so row 466 lies in bank 7. The window
        // is left at bank 7's start at either granularity.
        EXPECT_EQ(machine->vga().windowPosition(0), 7u * 0x10000) << granularity << " KB";
        ScreenModel want(640, 480);
        for (int32_t y = 0; y < 455; ++y)
            for (int32_t x = 0; x < 640; ++x) want.Set(x, y + 12, view[size_t(y) * 640 + x]);
        const std::vector<uint8_t> got = Screen();
        EXPECT_EQ(got, want.px) << granularity << " KB: " << FirstDifference(got, want);
    }
}

TEST_F(FlightVideoTest, BlitViewToScreenInMode13h) {
    Display(kFlightMode320);
    const std::vector<uint8_t> view = ViewPattern(300, 189, 1);
    Run([&] {
        // In mode 13h the offset is row * 320 + column, here row 5, column 7.
        SetViewport(300, 189, 5 * 320 + 7);
        BlitViewToScreen(view.data());
    });
    ScreenModel want(320, 200);
    for (int32_t y = 0; y < 189; ++y)
        for (int32_t x = 0; x < 300; ++x) want.Set(x + 7, y + 5, view[size_t(y) * 300 + x]);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    EXPECT_EQ(machine->vga().counters.bankCalls, 0u);
}

// A 38-pixel view at column 3 of mode 13h: per row one unaligned byte (column
// 3), nine whole words (columns 4..39) and one byte after them (column 40).
TEST_F(FlightVideoTest, BlitViewDeltaWritesTheChangedWordsTheEndsAndTheLastWord) {
    Display(kFlightMode320);
    constexpr int32_t kWidth = 38, kHeight = 4, kColumn = 3, kRow = 10;
    // shown is blitted first, filling the view area with 200, so any byte the delta skips keeps
    // 200.
    const std::vector<uint8_t> shown(size_t(kWidth) * kHeight, 200);  // the screen before
    const std::vector<uint8_t> same = ViewPattern(kWidth, kHeight, 0);
    // View column 1 + 12 + k is screen column 16 + k: the fourth whole word counted from column 4.
    std::vector<uint8_t> oneWord = same;  // word 3 (columns 16..19) differs on every row
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t k = 0; k < 4; ++k) oneWord[size_t(y) * kWidth + 1 + 12 + k] ^= 0x55;

    struct Case {
        const char* name;
        const std::vector<uint8_t>* next;
        std::vector<int32_t> writtenColumns;  // screen columns that get the new bytes
    };
    // Even with equal buffers, the unaligned first byte, the last whole word (36..39) and the
    // trailing byte are written. A changed word is written together with the word after it
    // (20..23).
    const Case cases[] = {
        {"equal buffers", &same, {3, 36, 37, 38, 39, 40}},
        {"one word differs", &oneWord, {3, 16, 17, 18, 19, 20, 21, 22, 23, 36, 37, 38, 39, 40}},
    };
    for (const Case& c : cases) {
        // The screen shows 200 everywhere, which the delta blit does not know:
        // only the bytes it writes change.
        Run([&] {
            SetViewport(kWidth, kHeight, kRow * 320 + kColumn);
            BlitViewToScreen(shown.data());
            // The delta is told the screen holds same while it really holds 200s, so the columns
            // still at 200 afterwards are exactly the ones it skipped.
            BlitViewDelta(same.data(), c.next->data());
        });
        const std::vector<uint8_t> got = Screen();
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const int32_t column = x + kColumn;
                const bool written =
                    std::find(c.writtenColumns.begin(), c.writtenColumns.end(), column) != c.writtenColumns.end();
                const uint8_t want = written ? (*c.next)[size_t(y) * kWidth + x] : 200;
                ASSERT_EQ(got[size_t(y + kRow) * 320 + column], want) << c.name << " column " << column;
            }
        }
    }
}

TEST_F(FlightVideoTest, BlitViewDeltaOfDifferentBuffersShowsTheNewViewThroughTheBanks) {
    Display(kFlightMode640, 64);
    const std::vector<uint8_t> before = ViewPattern(640, 455, 3);
    // The two views differ at every pixel, so every word changes and the whole view must be
    // rewritten across the banks.
    const std::vector<uint8_t> after = ViewPattern(640, 455, 200);
    Run([&] {
        SetViewport(640, 455, 12 * 1024);
        BlitViewToScreen(before.data());
        BlitViewDelta(before.data(), after.data());
    });
    ScreenModel want(640, 480);
    for (int32_t y = 0; y < 455; ++y)
        for (int32_t x = 0; x < 640; ++x) want.Set(x, y + 12, after[size_t(y) * 640 + x]);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
}

// ------------------------------------------------------------------ view lines

TEST_F(FlightVideoTest, ViewLinesAreClippedToTheViewAndStopBeforeTheirEnd) {
    Display(kFlightMode320);
    std::vector<uint8_t> view(size_t(20) * 10, 0);
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    };
    // In every case the endpoint with the larger coordinate along the major axis is left out,
    // whatever the point order: (3,5), (5,2), (4,2) and (0,4) stay 0. Column 20 is one past the
    // view, and the far line, despite its size, paints nothing.
    const Case cases[] = {
        {"vertical, upwards", 3, 5, 3, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"vertical, clipped",
         4,
         -5,
         4,
         30,
         {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}, {4, 8}, {4, 9}}},
        {"vertical, outside", 20, 0, 20, 5, {}},
        {"horizontal, leftwards", 5, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"steep, leftwards", 2, 0, 0, 4, {{2, 0}, {2, 1}, {1, 2}, {1, 3}}},
        {"far outside", -100000, -100000, -90000, 100000, {}},
    };
    for (const Case& c : cases) {
        // Each case clears the view and sets the buffer and the 20 by 10 viewport again.
        std::fill(view.begin(), view.end(), 0);
        Run([&] {
            SetViewBuffer(view.data());
            SetViewport(20, 10, 0);
            DrawViewLine(c.x1, c.y1, c.x2, c.y2, 9);
        });
        std::vector<uint8_t> want(view.size(), 0);
        for (auto [x, y] : c.pixels) want[size_t(y) * 20 + size_t(x)] = 9;
        EXPECT_EQ(view, want) << c.name;
    }
    // A long diagonal through the view stays inside it.
    std::fill(view.begin(), view.end(), 0);
    // This run reuses the buffer and viewport set by the last case.
    Run([&] { DrawViewLine(-50, -40, 70, 60, 5); });
    EXPECT_GT(std::count(view.begin(), view.end(), 5), 5);
}

// ------------------------------------------------------------------ viewport

TEST_F(FlightVideoTest, TheViewportIsClampedToTheScreenAndOnePushIsKept) {
    Display(kFlightMode640);
    std::vector<uint8_t> view(size_t(640) * 455, 0);
    Run([&] {
        SetViewBuffer(view.data());
        // A width of 700 from column 100 is cut to 640 - 100 = 540, and a height of 500 from row
        // 30 to 480 - 30 = 450. halfWidth and heightMinusOne follow the clamped sizes.
        SetViewport(700, 500, 30 * 1024 + 100);
    });
    EXPECT_EQ(FlightViewport.row, 30);
    EXPECT_EQ(FlightViewport.column, 100);
    EXPECT_EQ(FlightViewport.width, 540);
    EXPECT_EQ(FlightViewport.height, 450);
    EXPECT_EQ(FlightViewport.halfWidth, 270);
    EXPECT_EQ(FlightViewport.heightMinusOne, 449);

    Run([&] {
        SetViewport(640, 455, 0);
        // Setting CameraMatrix[4] before the push and changing it after shows that the push saves
        // it and the pop brings back 1234.
        CameraMatrix[4] = 1234;
        // Marking the main view's right extents -1 makes it visible when the pop restores them.
        for (int32_t row = 0; row < 455; ++row) FlightViewport.rightExtent[row] = -1;
        // The sub-view is 100 by 80 at row 300, column 500. Its extents are reset to 0..100 on
        // each row, and its rowMaskOffset is 0xE000, against the main view's 0xC000.
        PushViewport(100, 80, 1, 300 * 1024 + 500);
        CameraMatrix[4] = -7;
    });
    EXPECT_EQ(FlightViewport.width, 100);
    EXPECT_EQ(FlightViewport.row, 300);
    EXPECT_EQ(FlightViewport.column, 500);
    EXPECT_EQ(FlightViewport.rowMaskOffset, 0xE000u);
    EXPECT_EQ(FlightViewport.rightExtent[0], 100);  // the sub-view's extents, reset
    EXPECT_EQ(FlightViewport.leftExtent[79], 0);

    Run([] { PopViewport(); });
    EXPECT_EQ(FlightViewport.width, 640);
    EXPECT_EQ(FlightViewport.height, 455);
    EXPECT_EQ(FlightViewport.screenOffset, 0);
    EXPECT_EQ(FlightViewport.rowMaskOffset, 0xC000u);
    EXPECT_EQ(FlightViewport.rightExtent[0], -1);  // the main view's extents again
    EXPECT_EQ(CameraMatrix[4], 1234);

    // An offset past 65535 comes back whole.
    Run([] {
        // 400 * 1024 + 8 = 409608 does not fit in 16 bits, so the push must save the whole offset.
        SetViewport(200, 100, 400 * 1024 + 8);
        PushViewport(10, 10, 0, 0);
        PopViewport();
    });
    EXPECT_EQ(FlightViewport.screenOffset, 400 * 1024 + 8);
}

TEST_F(FlightVideoTest, ASecondPushFailsALibraryCheck) {
    Display(kFlightMode320);
    // Only one pushed level is kept; the second push ends in the library's bounds check.
    EXPECT_TRUE(checktest::EndsWithCheck(*machine, XERR_BOUNDS, [] {
        PushViewport(10, 10, 0, 0);
        PushViewport(20, 20, 0, 0);
    }));
}

TEST_F(FlightVideoTest, ClearViewBufferFillsTheViewWithTheBackgroundColour) {
    Display(kFlightMode320);
    // The extra byte past 320 * 189, holding 3, would catch a fill that runs past width * height.
    std::vector<uint8_t> view(size_t(320) * 189 + 1, 3);
    Run([&] {
        SetViewBuffer(view.data());
        SetViewport(320, 189, 0);
        ViewBackgroundColor = 251;
        ClearViewBuffer();
    });
    EXPECT_EQ(std::count(view.begin(), view.end(), 251), 320 * 189);
    EXPECT_EQ(view.back(), 3);
}

// ------------------------------------------------------------------ buffers and blocks

TEST_F(FlightVideoTest, ScrollBufferRowsMovesRowsAndClamps) {
    Display(kFlightMode320);
    auto rowsOf = [](const std::vector<uint8_t>& b) {
        std::vector<uint8_t> first;
        for (int y = 0; y < 200; ++y) first.push_back(b[size_t(y) * 320]);
        return first;
    };
    std::vector<uint8_t> buffer(size_t(320) * 200);
    auto reset = [&] {
        // Each row is filled with its own index, so a row's first byte tells which old row it now
        // holds.
        for (int y = 0; y < 200; ++y) std::fill_n(buffer.begin() + y * 320, 320, uint8_t(y));
    };
    struct Case {
        int32_t rows, up;
        int shift;  // row y afterwards holds old row y + shift (kept when outside)
    };
    // Up by 3: row y takes old y + 3, and the last three rows keep their values. Down by 5: row y
    // takes old y - 5, and the first five are kept. Counts of 500, -4 and 0 leave the buffer as it
    // was.
    for (const Case c : {Case{3, 1, 3}, Case{5, 0, -5}, Case{500, 1, 0}, Case{-4, 0, 0}, Case{0, 1, 0}}) {
        reset();
        Run([&] { ScrollBufferRows(buffer.data(), c.rows, c.up); });
        std::vector<uint8_t> want;
        for (int y = 0; y < 200; ++y) {
            const int from = y + c.shift;
            want.push_back(uint8_t(from >= 0 && from < 200 ? from : y));
        }
        EXPECT_EQ(rowsOf(buffer), want) << c.rows << " rows, up " << c.up;
    }
}

TEST_F(FlightVideoTest, BlocksAreClippedToTheScreenAndToTheCallersBuffer) {
    Display(kFlightMode640, 4);
    std::vector<uint8_t> block(size_t(30) * 20);
    // Values run 1..251 and are never 0, so a 0 left in back is a byte getBlock did not write.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i % 251 + 1);
    std::vector<uint8_t> back(block.size(), 0);
    // Rows 55..74 cross a bank boundary; the block hangs over the right edge.
    Run([&] {
        // At 620 only columns 620..639 are on screen, and at (-10, -5) only the block's
        // lower-right 20 by 15 is. Rows 55..74 cross the bank boundary at row 64.
        ActiveVideoDriver.putBlock(block.data(), 620, 55, 30, 20);
        ActiveVideoDriver.putBlock(block.data(), -10, -5, 30, 20);
        // Only the 20 on-screen columns of each row are read, so columns 20..29 of back keep their
        // 0.
        ActiveVideoDriver.getBlock(back.data(), 620, 55, 30, 20);
    });
    ScreenModel want(640, 480);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
            want.Set(620 + x, 55 + y, block[size_t(y) * 30 + x]);
            want.Set(-10 + x, -5 + y, block[size_t(y) * 30 + x]);
        }
    }
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(back[size_t(y) * 30 + x], x < 20 ? block[size_t(y) * 30 + x] : 0) << x << "," << y;
}

TEST_F(FlightVideoTest, RectanglesAreClippedToTheTextWindow) {
    Display(kFlightMode320);
    Run([] {
        // The expected fills read the window and the rectangles as left, top, right, bottom with
        // the right and bottom excluded. The window is columns 10..99 and rows 20..59, so the
        // first fill becomes 10..39 by 50..59.
        SetTextWindow(10, 20, 100, 60);
        FlightText.background = 33;
        ActiveVideoDriver.fillRect(0, 50, 40, 90);
        FlightText.background = 34;
        ActiveVideoDriver.fillRect(90, 10, 300, 25);
        FlightText.background = 35;
        // A right edge of 40 lies left of the left edge 50, so nothing is filled.
        ActiveVideoDriver.fillRect(50, 30, 40, 40);  // empty
        FlightText.lineHeight = 9;
        SetTextPos(70, 56);
        // Erasing from (70, 56) with a line height of 9 would reach row 64 but stops at row 60. It
        // uses the background 35, which is still set.
        EraseToLineEnd();
    });
    ScreenModel want(320, 200);
    for (int y = 50; y < 60; ++y)
        for (int x = 10; x < 40; ++x) want.Set(x, y, 33);
    for (int y = 20; y < 25; ++y)
        for (int x = 90; x < 100; ++x) want.Set(x, y, 34);
    for (int y = 56; y < 60; ++y)
        for (int x = 70; x < 100; ++x) want.Set(x, y, 35);
    const std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
}

// ------------------------------------------------------------------ radar

TEST_F(FlightVideoTest, RadarDotsLandOnlyOnScopeBackgroundAndMarkersRestore) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        Display(mode);
        const bool tall = mode == kFlightMode640;
        // The scope background 44 fills 10..29 square. The single pixel (20, 20) in 50 is the one
        // spot that is not background.
        Run([] {
            FlightText.background = 44;
            ActiveVideoDriver.fillRect(10, 10, 30, 30);
            FlightText.background = 50;
            ActiveVideoDriver.fillRect(20, 20, 21, 21);  // not scope background
        });
        // Each dot gives a position, a colour and a state that the draw overwrites (dot 1 starts
        // at 7). The expected states read as bit 0 for the dot's own pixel and bit 1 for the pixel
        // below it, which only the 640 mode draws.
        ScopeDot dots[3] = {{12, 12, 70, 0}, {20, 20, 71, 7}, {20, 19, 72, 0}};
        Run([&] { DrawScopeDots(dots, 3); });
        std::vector<uint8_t> got = Screen();
        const int32_t w = FlightScreen.width;
        EXPECT_EQ(got[size_t(12) * w + 12], 70);
        EXPECT_EQ(dots[0].state, tall ? 3 : 1);
        EXPECT_EQ(got[size_t(20) * w + 20], 50);
        EXPECT_EQ(dots[1].state, tall ? 2 : 0);  // (20, 21) below it is background
        EXPECT_EQ(dots[2].state, 1);             // (20, 20) below it is not
        // In 640 mode the dot at (12, 12) also covers (12, 13).
        EXPECT_EQ(got[size_t(13) * w + 12], tall ? 70 : 44);

        Run([] {
            ScopeMarker.x = 15;
            ScopeMarker.y = 25;
            DrawScopeMarker();
        });
        got = Screen();
        int marked = 0;
        for (uint8_t v : got) marked += v == kScopeMarkerColor;
        // The marker at (15, 25) covers 10 pixels in 320 mode and 12 in 640 mode, and column 14
        // one or two rows below 25 is among them.
        EXPECT_EQ(marked, tall ? 12 : 10);
        EXPECT_EQ(got[size_t(25 + (tall ? 2 : 1)) * w + 14], kScopeMarkerColor);

        // Erasing the marker, then the dots, must bring back exactly the two fills.
        Run([&] {
            EraseScopeMarker();
            EraseScopeDots(dots, 3);
        });
        got = Screen();
        ScreenModel want(w, FlightScreen.height);
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) want.Set(x, y, 44);
        want.Set(20, 20, 50);
        EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    }
}

// ------------------------------------------------------------------ image remap

// A machine and a memory manager for the images.
class RemapImage : public ProgramStateTest {
protected:
    // Each test gets a fresh machine and fresh pools. XMemStartup and XMemInit must both return 1
    // before any handle is allocated, and TearDown releases the pools.
    void SetUp() override {
        ProgramStateTest::SetUp();
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        ASSERT_EQ(XMemStartup(&pools, 4096, 4096, 0x40000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
    }
    void TearDown() override { XMemRelease(&pools); }
    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
};

TEST_F(RemapImage, ColourTablesBecomeTheNearestFlightColours) {
    FlightPalette = FlightPaletteRecord{};
    // Entries 64..255 become white (63, 63, 63). Then five entries are marked: 100 and 180 are
    // twins at (63, 31, 0), and 40 lies below the searched range.
    for (int i = 64; i < 256; ++i) std::fill_n(FlightPalette.entries + i * 3, 3, uint8_t(63));
    const uint8_t marked[5][4] = {{100, 63, 31, 0}, {180, 63, 31, 0}, {150, 0, 0, 63}, {90, 2, 4, 0}, {40, 1, 2, 3}};
    for (const auto& e : marked) std::memcpy(FlightPalette.entries + e[0] * 3, e + 1, 3);

    // Block: header, block colour table at 60 (2 colours), frame list at 80
    // (2 frames), frame 0 at 100 (24-bit, 3 colours at +48), frame 1 at 200
    // (8-bit: left alone), index area at 300.
    std::vector<uint8_t> block(400, 0);
    // Fields are 32-bit little-endian. In the header, offset 0 is the index area, 12 the block
    // table, 16 the frame list and 24 the frame count, while 44 and 48 take 24 and the colour
    // count. A frame holds its table offset from the frame start at +4, its depth at +36 and its
    // count at +40.
    auto put = [&](size_t at, int32_t v) { LePutU32(block.data() + at, uint32_t(v)); };
    put(0, 300);
    put(12, 60);
    put(16, 80);
    put(24, 2);
    put(44, 24);
    put(48, 2);
    put(80, 100);
    put(84, 200);
    put(100 + 4, 48);
    put(100 + 36, 24);
    put(100 + 40, 3);
    put(200 + 36, 8);
    put(200 + 40, 3);
    // Components in 8 bits; entry 40 lies below 64 and never matches.
    const uint8_t colours[5][4] = {{252, 124, 0, 0}, {0, 0, 252, 0}, {8, 16, 0, 0}, {255, 255, 255, 0}, {4, 8, 12, 0}};
    std::memcpy(&block[60], colours[0], 8);
    std::memcpy(&block[148], colours[2], 12);
    const XHandle good = XMemHdlAllocCopy(block.data(), int32_t(block.size()), XMEM_TYPE_ANY);
    // Every field far out of its block.
    std::vector<uint8_t> bad(64, 0x7F);
    // The 0x7F bytes put every offset and count far outside the 64-byte block, and the remap must
    // leave them untouched.
    const XHandle wild = XMemHdlAllocCopy(bad.data(), int32_t(bad.size()), XMEM_TYPE_ANY);
    ASSERT_NE(good, 0);
    ASSERT_NE(wild, 0);
    machine->run([&] {
        RemapImageToPalette(good);
        RemapImageToPalette(wild);
        return 0;
    });
    const uint8_t* out = static_cast<const uint8_t*>(XMemHdlLock(good));
    auto get = [&](size_t at) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(out[at + size_t(k)]) << (8 * k);
        return v;
    };
    // The index area holds the block table's 2 entries, then frame 0's 3; frame 1 is 8-bit, so the
    // sixth byte stays 0. 255 white maps to 64, the first white entry. 4, 8, 12 shifts to 1, 2, 3,
    // equal to entry 40, but that is below 64, so 90 wins at distance 1 + 4 + 9 = 14.
    const std::vector<uint8_t> indexes(out + 300, out + 306);
    EXPECT_EQ(indexes, (std::vector<uint8_t>{100, 150, 90, 64, 90, 0}));  // 100 before its twin 180
    // Offset 20 receives the start of the block table's indexes, 300. A frame's +12 receives its
    // own indexes' start counted from the frame: 302 - 100 = 202.
    EXPECT_EQ(get(20), 300u);
    EXPECT_EQ(get(100 + 12), 202u);  // from the frame's start
    EXPECT_EQ(get(200 + 12), 0u);
    XMemHdlUnlock(good);
    const uint8_t* untouched = static_cast<const uint8_t*>(XMemHdlLock(wild));
    EXPECT_TRUE(std::all_of(untouched, untouched + 64, [](uint8_t v) { return v == 0x7F; }));
    XMemHdlUnlock(wild);
}

// Many colours over three tables, repeated between them (also with other
// low bits, which the 6-bit components drop), against a plain search of
// entries 64..255 over a palette with twin entries.
TEST_F(RemapImage, RepeatedColoursGetTheSameNearestEntry) {
    uint32_t seed = 99;
    // A fixed linear congruential sequence makes every run draw the same colours.
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    FlightPalette = FlightPaletteRecord{};
    // Every palette component falls in 0..63, the DAC range.
    for (int i = 0; i < 768; ++i) FlightPalette.entries[i] = uint8_t(next() % 64);
    // Entries 200, 205, ..., 255 copy entries 80, 85, ..., 135, so the searched range holds twins.
    for (int i = 200; i < 256; i += 5) std::memcpy(FlightPalette.entries + i * 3, FlightPalette.entries + (i - 120) * 3, 3);
    // The reference search compares squared distances of the 6-bit components over entries
    // 64..255. Its strict < keeps the first minimum, so the lower twin wins.
    const auto nearest = [](const uint8_t* rgb) {
        int best = 64, bestDistance = INT32_MAX;
        for (int i = 64; i < 256; ++i) {
            const uint8_t* e = FlightPalette.entries + i * 3;
            const int dr = (rgb[0] >> 2) - e[0], dg = (rgb[1] >> 2) - e[1], db = (rgb[2] >> 2) - e[2];
            if (dr * dr + dg * dg + db * db < bestDistance) {
                bestDistance = dr * dr + dg * dg + db * db;
                best = i;
            }
        }
        return uint8_t(best);
    };

    // Block table of 256 colours at 100; frames at 1200 and 2400, 256
    // colours each at +48; indexes from 3600.
    std::vector<uint8_t> block(3600 + 3 * 256, 0);
    auto put = [&](size_t at, int32_t v) { LePutU32(block.data() + at, uint32_t(v)); };
    put(0, 3600);
    put(12, 100);
    // The frame list is at 60, so the frame offsets 1200 and 2400 go to 60 and 64.
    put(16, 60);
    put(24, 2);
    put(44, 24);
    put(48, 256);
    put(60, 1200);
    put(64, 2400);
    for (size_t frame : {size_t{1200}, size_t{2400}}) {
        put(frame + 4, 48);
        put(frame + 36, 24);
        put(frame + 40, 256);
    }
    std::vector<uint8_t> colours;
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) colours.push_back(uint8_t(next()));
        colours.push_back(0);
    }
    for (int i = 0; i < 256; ++i) {
        // Each frame colour is a random block colour. The second frame's copy gets random low two
        // bits, which the shift by 2 drops, so both frames must map alike.
        const uint8_t* from = &colours[size_t(next() % 256) * 4];
        uint8_t* first = &block[1248 + size_t(i) * 4];
        uint8_t* second = &block[2448 + size_t(i) * 4];
        for (int c = 0; c < 3; ++c) {
            first[c] = from[c];
            second[c] = uint8_t((from[c] & 0xFC) | (next() & 3));
        }
    }
    // The block table's 1024 bytes fill 100..1123, ending before the first frame at 1200.
    std::memcpy(&block[100], colours.data(), colours.size());
    std::vector<uint8_t> want;
    for (size_t table : {size_t{100}, size_t{1248}, size_t{2448}})
        for (size_t i = 0; i < 256; ++i) want.push_back(nearest(&block[table + i * 4]));
    const XHandle image = XMemHdlAllocCopy(block.data(), int32_t(block.size()), XMEM_TYPE_ANY);
    ASSERT_NE(image, 0);
    machine->run([&] {
        RemapImageToPalette(image);
        return 0;
    });
    const uint8_t* out = static_cast<const uint8_t*>(XMemHdlLock(image));
    // The index area holds the three tables in order: the block table, the first frame's, then the
    // second frame's.
    EXPECT_EQ(std::vector<uint8_t>(out + 3600, out + 3600 + 3 * 256), want);
    EXPECT_TRUE(std::equal(out + 3600 + 256, out + 3600 + 512, out + 3600 + 512));  // the twins' tables agree
    XMemHdlUnlock(image);
}

}  // namespace
