// The flight display: set-up per mode and card, the VESA window cache, the
// screen clear of the reset, the star field and the in-flight screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/front/pcx.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "pc/dos.h"
#include "tests/front/pcx_testkit.h"
#include "tests/render/flightvid_fixture.h"
#include "tests/tools/toolstest.h"
#include "tests/support/programstate.h"

namespace {

// ------------------------------------------------------------------ display set-up

TEST_F(FlightVideoTest, TheDisplayIsSetUpPerModeAndCard) {
    struct Case {
        const char* name;
        uint16_t requested;
        uint16_t granularityKb;
        bool refused;
        bool windowAReadOnly;
        uint16_t mode;  // what the flight runs in
        int32_t multiplier;
    };
    const Case cases[] = {
        {"13h", 0x13, 64, false, false, 0x13, 1},
        {"13h on a 4 KB card", 0x13, 4, false, false, 0x13, 1},
        {"101h, 64 KB windows", 0x101, 64, false, false, 0x101, 1},
        {"101h, 4 KB granularity", 0x101, 4, false, false, 0x101, 16},
        {"101h, 16 KB granularity", 0x101, 16, false, false, 0x101, 4},
        {"101h, 48 KB granularity", 0x101, 48, false, false, 0x13, 1},
        {"101h refused", 0x101, 64, true, false, 0x13, 1},
        {"101h, read-only window A", 0x101, 64, false, true, 0x13, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        machine->vga().options.refuseSetMode = c.refused;
        machine->vga().options.windowAReadOnly = c.windowAReadOnly;
        Display(c.requested, c.granularityKb);
        const bool large = c.mode == 0x101;
        EXPECT_EQ(FlightDisplay.currentMode, c.mode) << c.name;
        EXPECT_EQ(machine->vga().mode(), c.mode) << c.name;
        EXPECT_EQ(FlightDisplay.bankStep, 0x10000) << c.name;
        EXPECT_EQ(FlightDisplay.windowMultiplier, c.multiplier) << c.name;
        EXPECT_EQ(FlightScreen.width, large ? 640 : 320) << c.name;
        EXPECT_EQ(FlightScreen.height, large ? 480 : 200) << c.name;
        EXPECT_EQ(FlightScreen.pitch, large ? 1024 : 320) << c.name;
        EXPECT_EQ(FlightScreen.viewHeight, large ? 455 : 189) << c.name;
        EXPECT_EQ(machine->vga().pitch(), large ? 1024u : 320u) << c.name;
        EXPECT_EQ(FlightProjection.focalShift, large ? 9 : 8) << c.name;
        EXPECT_EQ(FlightProjection.rounding, large ? 256 : 128) << c.name;
        EXPECT_EQ(FlightProjection.aspect, large ? 0 : 0xE8BA) << c.name;
        EXPECT_EQ(FlightProjection.nearMargin, large ? 512 : 256) << c.name;
        EXPECT_EQ(FlightProjection.pixelScale, large ? 2 : 1) << c.name;
        EXPECT_STREQ(CockpitFolder, large ? "CP640\\" : "CP320\\") << c.name;
        EXPECT_EQ(FlightScreen.markerPoints, large ? 12 : 10) << c.name;
        EXPECT_TRUE(ActiveVideoDriver.glyph == (large ? DrvGlyph32 : DrvGlyph8)) << c.name;
    }
}

TEST_F(FlightVideoTest, AFlightAfterTheFrontEndLeftMode101hSetsItAgain) {
    Display(kFlightMode640);
    Run([] { XVideoSetMode(0x13); });  // the front end between two flights
    Run([] { SetupFlightDisplay(); });
    EXPECT_EQ(machine->vga().mode(), 0x101);
    EXPECT_EQ(machine->vga().pitch(), 1024u);
}

TEST_F(FlightVideoTest, EqualBankRequestsMakeOneBiosCall) {
    Display(kFlightMode640, 4);
    const pc::VgaCounters& counters = machine->vga().counters;
    Run([&] {
        ResetVesaBanks();
        const uint64_t start = counters.bankCalls;
        SetVesaBank(0, 3);
        SetVesaBank(0, 3);
        EXPECT_EQ(counters.bankCalls - start, 1u);
        EXPECT_EQ(machine->vga().windowPosition(0), 3u * 0x10000);  // 3 x 16 units of 4 KB
        SetVesaBank(1, 3);                                          // the other window has its own cache slot
        SetVesaBank(7, 3);                                          // any window but 1 is window A's slot
        EXPECT_EQ(counters.bankCalls - start, 2u);
        ResetVesaBanks();
        SetVesaBank(0, 3);
        EXPECT_EQ(counters.bankCalls - start, 3u);
        EXPECT_EQ(VesaWindowCache[0], 3);
        EXPECT_EQ(VesaWindowCache[1], -1);
    });
}

TEST_F(FlightVideoTest, TheResetClearsEveryBankOfTheScreen) {
    for (uint16_t mode : {kFlightMode640, kFlightMode320}) {
        Display(mode, 4);
        uint8_t* memory = machine->vga().memory();
        std::fill(memory, memory + pc::Vga::kMemorySize, uint8_t(0x5A));
        machine->vga().syncWindows();
        Run([] { ActiveVideoDriver.reset(); });
        machine->vga().syncWindows();
        const size_t cleared = mode == kFlightMode640 ? 480 * 1024 : 320 * 200;
        EXPECT_TRUE(std::all_of(memory, memory + cleared, [](uint8_t v) { return v == 0; })) << mode;
        EXPECT_EQ(memory[cleared], 0x5A) << mode;
    }
}

// ------------------------------------------------------------------ star field

// The direction tables of the current camera, as the backdrop builds them.
void BuildDirectionTables() {
    const int32_t* m = CameraMatrix;
    const int32_t axes[3][3] = {{m[0], m[1], m[2]}, {m[6], m[7], m[8]}, {m[3], m[4], m[5]}};
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 16; ++k)
            for (int j = 0; j < 3; ++j) AxisStepTables[a][k][j] = (k * axes[a][j]) >> 5;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            for (int k = -2; k <= 2; ++k)
                for (int c = 0; c < 3; ++c)
                    StarGrid[25 * (i + 2) + 5 * (j + 2) + (k + 2)][c] = (i * m[c] + j * m[6 + c] + k * m[3 + c]) >> 7;
}

struct ModelStar {
    int32_t x, y;  // screen position
    uint8_t colour;
};

int64_t ModelProject(int64_t v, int64_t depth, int shift, int64_t rounding) {
    const uint64_t n = (uint64_t(v < 0 ? -v : v) << shift) + uint64_t(rounding);
    const int64_t q = (n >> 32) >= uint64_t(depth) ? 0x7FFFFF00 : int64_t(n / uint64_t(depth));
    return v < 0 ? -q : q;
}

// This frame's star points in visiting order.
std::vector<ModelStar> ModelStars(int step) {
    const int32_t* m = CameraMatrix;
    const int64_t s[3] = {-(int64_t(m[0]) + m[6] + m[3]) >> 2, -(int64_t(m[1]) + m[7] + m[4]) >> 2,
                          -(int64_t(m[2]) + m[8] + m[5]) >> 2};
    const int layers[3][2] = {{1, 0}, {2, 0}, {2, 1}};
    const FlightViewportRecord& v = FlightViewport;
    std::vector<ModelStar> stars;
    for (const auto& layer : layers) {
        int entry = 0;
        std::vector<int> rows;
        for (int r = 0; r < 16; r += step) rows.push_back(r);
        for (size_t ri = 0; ri < rows.size(); ++ri) {
            const int rowIndex = ri == 0 ? 0 : rows[ri - 1];
            for (int c = 0; c < 16; c += step) {
                const uint8_t* star = StarFieldTable[entry++];
                int64_t p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = s[k] + AxisStepTables[layer[0]][rowIndex][k] + AxisStepTables[layer[1]][c][k] +
                           StarGrid[star[0]][k];
                if (p[2] < 0)
                    for (int64_t& q : p) q = -q;
                if (std::abs(p[0]) > p[2] || std::abs(p[1]) > p[2]) continue;
                const int64_t x =
                    ModelProject(p[0], p[2], FlightProjection.focalShift, FlightProjection.rounding) + v.halfWidth;
                const int64_t y = ModelProject(p[1], p[2], FlightProjection.focalShift, FlightProjection.rounding) +
                                  v.halfHeight + VerticalViewOffset;
                if (x < 0 || x >= v.width || y < 0 || y >= v.height) continue;
                stars.push_back({int32_t(v.column + x), int32_t(v.row + y),
                                 uint8_t(252 + std::min(star[1] + StarColourOffset, 3))});
            }
        }
    }
    return stars;
}

// One frame of the star field on the model screen; `previous` holds last
// frame's drawn points and becomes this frame's.
void ModelStarFrame(ScreenModel& screen, std::vector<std::pair<int32_t, int32_t>>& previous, int step) {
    std::set<std::pair<int32_t, int32_t>> drawn;
    std::vector<std::pair<int32_t, int32_t>> now;
    for (const ModelStar& star : ModelStars(step)) {
        if (screen.At(star.x, star.y) < 251) continue;
        screen.Set(star.x, star.y, star.colour);
        drawn.insert({star.x, star.y});
        now.push_back({star.x, star.y});
    }
    for (auto [x, y] : previous)
        if (screen.At(x, y) > 251 && drawn.count({x, y}) == 0) screen.Set(x, y, 251);
    previous = now;
}

class StarFieldTest : public FlightVideoTest, public ::testing::WithParamInterface<std::pair<uint16_t, int>> {};

TEST_P(StarFieldTest, StarsAreDrawnOverBackgroundAndLastFramesPointsErased) {
    const auto [mode, step] = GetParam();
    Display(mode);
    const bool large = mode == kFlightMode640;
    const int32_t width = FlightScreen.width, height = FlightScreen.height;
    for (int e = 0; e < 256; ++e) {
        StarFieldTable[e][0] = uint8_t((e * 37 + 11) % 125);
        StarFieldTable[e][1] = uint8_t(e % 4);
    }
    StarPointStep = uint8_t(step);
    ScreenModel want(width, height, 251);
    Run([&] {
        FlightText.background = 251;
        ActiveVideoDriver.clearWindow();
        FlightText.background = 100;  // an object on the view
        ActiveVideoDriver.fillRect(50, 40, 90, 70);
        SetViewport(width, FlightScreen.viewHeight - 4, 4 * FlightScreen.pitch);
        VerticalViewOffset = large ? -6 : 3;
        SetupCamera(0, 0x4000, 0x1000, 0, 0, 0, nullptr);
        BuildDirectionTables();
        DrawStarfield();
    });
    for (int y = 40; y < 70; ++y)
        for (int x = 50; x < 90; ++x) want.Set(x, y, 100);
    std::vector<std::pair<int32_t, int32_t>> previous;
    ModelStarFrame(want, previous, step);
    std::vector<uint8_t> got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    EXPECT_GT(previous.size(), 10u);
    EXPECT_EQ(std::count(want.px.begin(), want.px.end(), uint8_t(100)), 40 * 30);  // no star on the object

    // An object now covers the first star; the camera turns.
    const auto [coveredX, coveredY] = previous.front();
    Run([&] {
        FlightText.background = 100;
        ActiveVideoDriver.fillRect(coveredX, coveredY, coveredX + 1, coveredY + 1);
        SetupCamera(0, 0x3800, 0x1400, 0, 0, 0, nullptr);
        BuildDirectionTables();
        DrawStarfield();
    });
    want.Set(coveredX, coveredY, 100);
    ModelStarFrame(want, previous, step);
    got = Screen();
    EXPECT_EQ(got, want.px) << FirstDifference(got, want);
    EXPECT_EQ(want.At(coveredX, coveredY), 100);
}

INSTANTIATE_TEST_SUITE_P(ModesAndSteps, StarFieldTest,
                         ::testing::Values(std::pair<uint16_t, int>{kFlightMode320, 1},
                                           std::pair<uint16_t, int>{kFlightMode320, 2},
                                           std::pair<uint16_t, int>{kFlightMode640, 1},
                                           std::pair<uint16_t, int>{kFlightMode640, 2}));

// One point worked by hand, so that the model above cannot agree with a
// wrong reading of the tables. Camera matrix: world x = (0, 0, 0), world z =
// (0, 64, 0), world y = (320, 0, 3200) in camera space, so the start vector
// is S = (-320 >> 2, -64 >> 2, -3200 >> 2) = (-80, -16, -800). The last point
// visited with grid step 2 is layer 3 (rows from the z table, columns from
// the y table), row 14 (its row table index is the row visited before, 12),
// column 14, table entry 63:
//   z[12] = (0, 12 * 64 >> 5, 0) = (0, 24, 0)
//   y[14] = (14 * 320 >> 5, 0, 14 * 3200 >> 5) = (140, 0, 1400)
//   grid 62 (i = j = k = 0) = (0, 0, 0)
//   point = (60, 8, 600): x = ((60 << 8) + 128) / 600 = 25, y = ((8 << 8) + 128) / 600 = 3
// In a 320 x 189 view at the screen's top left (half sizes 160 and 94) it
// lands on (185, 97), brightness 2: colour 254.
TEST_F(FlightVideoTest, AHandWorkedStarLandsWhereTheTablesPutIt) {
    Display(kFlightMode320);
    std::memset(AxisStepTables, 0, sizeof AxisStepTables);
    std::memset(StarGrid, 0, sizeof StarGrid);
    const int32_t matrix[9] = {0, 0, 0, 0, 64, 0, 320, 0, 3200};
    std::copy(std::begin(matrix), std::end(matrix), CameraMatrix);
    AxisStepTables[2][12][1] = 24;
    AxisStepTables[1][14][0] = 140;
    AxisStepTables[1][14][2] = 1400;
    for (auto& entry : StarFieldTable) {
        entry[0] = 62;
        entry[1] = 0;
    }
    StarFieldTable[63][1] = 2;
    StarPointStep = 2;
    Run([&] {
        FlightText.background = 251;
        ActiveVideoDriver.clearWindow();
        SetViewport(320, 189, 0);
        DrawStarfield();
    });
    const std::vector<uint8_t> screen = Screen();
    EXPECT_EQ(screen[97 * 320 + 185], 254);
    // The other points, colour 252 (mirrored where their depth is negative):
    //   S alone: (80, 16, 800): x = 20608 / 800 = 25, y = 4224 / 800 = 5
    //   S + z[12] (row 14 of layers 2 and 3): (80, -8, 800): y = -(2176 / 800) = -2
    //   S + y[14] (column 14 of layer 3's other rows): (60, -16, 600): y = -(4224 / 600) = -7
    EXPECT_EQ(screen[99 * 320 + 185], 252);
    EXPECT_EQ(screen[92 * 320 + 185], 252);
    EXPECT_EQ(screen[87 * 320 + 185], 252);
    EXPECT_EQ(std::count_if(screen.begin(), screen.end(), [](uint8_t v) { return v > 251; }), 4);
}

TEST_F(FlightVideoTest, AfterARedrawLastFramesStarsAreNotErased) {
    Display(kFlightMode320);
    for (int e = 0; e < 256; ++e) {
        StarFieldTable[e][0] = uint8_t(e % 125);
        StarFieldTable[e][1] = 3;
    }
    StarPointStep = 1;
    std::vector<uint8_t> first;
    Run([&] {
        FlightText.background = 251;
        ActiveVideoDriver.clearWindow();
        SetViewport(320, 189, 0);
        SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
        BuildDirectionTables();
        DrawStarfield();
    });
    first = Screen();
    Run([&] {
        ViewRedrawFlag = 1;
        SetupCamera(0, 0x4000, 0x2000, 0, 0, 0, nullptr);
        BuildDirectionTables();
        DrawStarfield();
    });
    const std::vector<uint8_t> second = Screen();
    size_t kept = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] != 255) continue;
        EXPECT_EQ(second[i], 255) << "pixel " << i;
        ++kept;
    }
    EXPECT_GT(kept, 10u);
}

// ------------------------------------------------------------------ window hints

// The drivers tell the card which bytes of its window they touch at each
// bank selection (rows for blocks, fills, dots and spans; whole banks for
// the clear; whole rows for the view copy; single bytes for the star field)
// and, when a later caller touches more in the bank already selected, that
// the window may be touched anywhere again. The stand-in card moves only
// those bytes; a card that ignores the hints moves its whole window. Both
// must end with the same video memory, the same bytes read back and the
// same bank calls, through a sequence where every kind of selection meets
// every other in one bank: the star field's last bank filled and dotted,
// the clear's last bank filled, a view copy's last bank read back, rows
// above the promised ones, reads right after whole-row writes.
TEST_F(FlightVideoTest, HintedDrawingEndsAsOnACardWithoutHints) {
    struct Result {
        std::vector<uint8_t> memory;
        std::vector<uint8_t> read;
        std::vector<uint8_t> dots;
        uint64_t bankCalls = 0;
    };
    const auto play = [&](bool hints, uint16_t granularity) {
        SetUp();
        machine->vga().options.ignoreHints = !hints;
        Display(kFlightMode640, granularity);
        for (int e = 0; e < 256; ++e) {
            StarFieldTable[e][0] = uint8_t((e * 37 + 11) % 125);
            StarFieldTable[e][1] = uint8_t(e % 4);
        }
        StarPointStep = 1;
        Result result;
        std::vector<uint8_t> view(size_t(640) * 451), other(size_t(640) * 451);
        for (size_t i = 0; i < view.size(); ++i) {
            view[i] = uint8_t(i % 7 == 0 ? kScopeBackgroundColor : 240 + i % 11);
            other[i] = uint8_t(i % 13 == 0 ? 5 : view[i]);
        }
        std::vector<ScopeDot> dots;
        for (uint16_t k = 0; k < 60; ++k) dots.push_back(ScopeDot{uint16_t(k * 10 + 3), uint16_t(k * 8 + 1), 9, 0});
        const auto fill = [](uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            FlightText.background = colour;
            ActiveVideoDriver.fillRect(x0, y0, x1, y1);
        };
        const auto readBack = [&](int32_t x, int32_t y, int32_t w, int32_t h) {
            std::vector<uint8_t> block(size_t(w) * h);
            ActiveVideoDriver.getBlock(block.data(), x, y, w, h);
            result.read.insert(result.read.end(), block.begin(), block.end());
        };
        Run([&] {
            ActiveVideoDriver.reset();
            fill(17, 10, 470, 300, 478);  // the clear's last bank
            fill(251, 0, 4, 640, 455);
            fill(100, 50, 40, 90, 70);
            SetViewport(640, 451, 4 * 1024);
            VerticalViewOffset = -6;
            for (uint16_t turn = 0; turn < 3; ++turn) {
                SetupCamera(0, uint16_t(0x4000 - turn * 0x400), uint16_t(0x1000 + turn * 0x300), 0, 0, 0, nullptr);
                BuildDirectionTables();
                DrawStarfield();
                // In the star field's last bank, and in others.
                fill(uint8_t(30 + turn), 100, 440 - turn * 60, 180, 452 - turn * 60);
                DrawScopeDots(dots.data(), int32_t(dots.size()));
                readBack(0, 380, 640, 70);
                EraseScopeDots(dots.data(), int32_t(dots.size()));
            }
            fill(60, 0, 120, 640, 127);  // rows below, then above, in one bank
            fill(61, 0, 66, 640, 70);
            BlitViewToScreen(view.data());
            DrawScopeDots(dots.data(), int32_t(dots.size()));  // reads what the copy wrote
            for (const ScopeDot& d : dots) result.dots.push_back(d.state);
            BlitViewDelta(view.data(), other.data());
            readBack(5, 400, 600, 55);
            ActiveVideoDriver.putBlock(other.data(), 20, 60, 600, 10);  // across a bank boundary
            readBack(0, 0, 640, 480);
            ActiveVideoDriver.reset();
            readBack(0, 448, 640, 32);
        });
        machine->vga().syncWindows();
        const uint8_t* memory = machine->vga().memory();
        result.memory.assign(memory, memory + pc::Vga::kMemorySize);
        result.bankCalls = machine->vga().counters.bankCalls;
        return result;
    };
    for (uint16_t granularity : {uint16_t(64), uint16_t(4)}) {
        SCOPED_TRACE(granularity);
        const Result plain = play(false, granularity);
        const Result hinted = play(true, granularity);
        EXPECT_TRUE(hinted.memory == plain.memory) << "video memory";
        EXPECT_TRUE(hinted.read == plain.read) << "bytes read back";
        EXPECT_EQ(hinted.dots, plain.dots);
        EXPECT_EQ(hinted.bankCalls, plain.bankCalls);
        EXPECT_GT(std::count_if(plain.dots.begin(), plain.dots.end(), [](uint8_t v) { return v != 0; }), 10);
    }
}

// ------------------------------------------------------------------ screenshot

TEST_F(FlightVideoTest, TheInFlightScreenshotHoldsTheScreenAndTheSoftwarePalette) {
    ScratchDir dir;
    machine->dos().mount('C', dir.path.string(), pc::DriveKind::HardDisk);
    Display(kFlightMode640, 4);
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7 % 64);
    int16_t result = 0;
    Run([&] {
        SetScreenshotDirectory("C:\\");
        ActiveVideoDriver.setPalette(palette.data());
        for (int32_t y = 0; y < 480; y += 8) {
            FlightText.background = uint8_t(y / 2);
            ActiveVideoDriver.fillRect(y, y, y + 100, y + 8);
        }
        result = SaveFlightScreenshot();
    });
    ASSERT_EQ(result, 1);
    const DecodedPcx pcx = DecodePcx(ReadFileAnyCase(dir.path, "screen0.pcx"));
    ASSERT_EQ(pcx.error, "");
    EXPECT_EQ(pcx.width, 640);
    EXPECT_EQ(pcx.height, 480);
    EXPECT_EQ(pcx.pixels, Screen());
    for (size_t i = 0; i < 768; ++i) ASSERT_EQ(pcx.palette[i], uint8_t(palette[i] * 4)) << i;
}

}  // namespace
