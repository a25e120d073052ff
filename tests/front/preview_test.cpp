// The craft preview: MTRX paths and their refusals, the row mask, SHIP
// models and their refusals, the views' ticks, a model view drawn through
// the flight renderer inside its rectangle only, and the renderer put back
// as it was when the preview closes.
#include "game/front/preview.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/render/model.h"
#include "game/render/spanedge.h"
#include "game/render/viddrv.h"
#include "game/render/orient.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xpal.h"
#include "tests/front/library_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/mtrx.h"
#include "tools/lib/pqd.h"

namespace {

using fronttest::LibraryFixture;

// ------------------------------------------------------------------ paths

TEST(PreviewPath, UsesAPathOnlyWhenItsHeadAndFramesFit) {
    // The bytes of one frame as the check works them out: a fixed 12, 6 per position and 24 per
    // object, so 12 + 6 + 48 = 66 here.
    const int32_t frame = 12 + 6 * 1 + 24 * 2;  // P 1, M 2
    // Each case builds a head with frame, position and object counts f, p and m and a zero body of
    // bodyBytes, and says whether the check must accept it.
    struct Case {
        const char* what;
        int16_t f, p, m;
        int32_t bodyBytes;
        bool usable;
    };
    // A body may run past its last frame (3 * 66 + 7 bytes passes) but not stop short of it (3 *
    // 66 - 1 fails); zero or negative counts fail, and so do counts of 32767, whose products with
    // 6 and 24 pass 16 bits, with only 64 body bytes behind them.
    const Case cases[] = {
        {"whole", 3, 1, 2, 3 * frame, true},
        {"longer than its frames", 3, 1, 2, 3 * frame + 7, true},
        {"no frames", 0, 1, 2, 3 * frame, false},
        {"negative frame count", -3, 1, 2, 3 * frame, false},
        {"negative position count", 3, -1, 2, 3 * frame, false},
        {"negative object count", 3, 1, -2, 3 * frame, false},
        {"last frame past the end", 3, 1, 2, 3 * frame - 1, false},
        {"counts that overflow 16-bit products", 32767, 32767, 32767, 64, false},
    };
    for (const Case& c : cases) {
        // MtrxHeadBytes puts the three counts before the body; the layout is only compared when
        // the case is usable.
        const std::vector<uint8_t> bytes =
            tools::MtrxHeadBytes(c.f, c.p, c.m, std::vector<uint8_t>(static_cast<size_t>(c.bodyBytes), 0));
        PreviewPathLayout layout;
        EXPECT_EQ(CheckPreviewPath(bytes.data(), static_cast<int32_t>(bytes.size()), &layout), c.usable) << c.what;
        if (c.usable) {
            EXPECT_EQ(layout.frameBytes, frame) << c.what;
        }
    }
    // Four bytes, fewer than the six a head of three counts takes, are refused; no layout is
    // passed to be filled.
    const uint8_t head[4] = {1, 0, 0, 0};
    EXPECT_FALSE(CheckPreviewPath(head, 4, nullptr)) << "a head cut short";
}

// Two equal frames, each with three positions and five objects; reading the second frame checks
// the offset 6 + frameBytes as well as the fields.
TEST(PreviewPath, TheLastPositionCountsAndAtMostFourObjectsAreRead) {
    tools::MtrxFrame f;
    f.camera = {10, -20, 30};
    f.angles = {0x1000, 0x2000, 0x3000};  // heading, roll, pitch
    f.positions = {{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}};
    // Object o is made with 100 * o, so object 3 reads back 300 as its second position value.
    for (int16_t o = 0; o < 5; ++o) f.objects.push_back(tools::LevelObject(0, o, int16_t(100 * o), -o));
    const std::vector<uint8_t> bytes = tools::MtrxBytes({f, f});
    PreviewPathLayout layout;
    ASSERT_TRUE(CheckPreviewPath(bytes.data(), static_cast<int32_t>(bytes.size()), &layout));
    // The layout keeps the full count of five, while a frame is read with four objects at most.
    EXPECT_EQ(layout.objects, 5);
    const PreviewPathFrame read = ReadPreviewPathFrame(bytes.data() + 6 + layout.frameBytes, layout);
    EXPECT_EQ(read.camera[1], -20);
    // The angles are written heading, roll, pitch and read back reversed, so 0x3000 comes first
    // and 0x1000 last.
    EXPECT_EQ(read.angles[0], 0x3000);  // pitch first
    EXPECT_EQ(read.angles[2], 0x1000);
    // Only the last of the three positions, {7, 8, 9}, is kept.
    EXPECT_EQ(read.lastPosition[0], 7);
    EXPECT_EQ(read.lastPosition[2], 9);
    ASSERT_EQ(read.objectCount, 4);
    EXPECT_EQ(read.position[3][1], 300);
    EXPECT_EQ(read.matrix[3][1], 32767);  // forward along +y
}

// Rows 10 to 12 (bottom 13 excluded) at width 194 take two bytes a row, 1 and 194, so three rows
// fill 6 bytes; with room for only 5 bytes, two whole rows fit and 4 is returned.
TEST(PreviewRowMask, OneEntryPerRowWithTheWidthInOneOrTwoBytes) {
    std::array<uint8_t, 32> mask{};
    EXPECT_EQ(FillPreviewRowMask(mask.data(), 32, 10, 13, 194), 6);
    EXPECT_EQ(std::vector<uint8_t>(mask.begin(), mask.begin() + 6), (std::vector<uint8_t>{1, 194, 1, 194, 1, 194}));
    // Filling with 0xEE shows where writing stops: at width 300 each row takes three bytes, 1, 0
    // and 44 (300 minus 256), and the seventh byte keeps 0xEE.
    mask.fill(0xEE);
    EXPECT_EQ(FillPreviewRowMask(mask.data(), 32, 0, 2, 300), 6);
    EXPECT_EQ(std::vector<uint8_t>(mask.begin(), mask.begin() + 7), (std::vector<uint8_t>{1, 0, 44, 1, 0, 44, 0xEE}));
    // Bounded by the room given.
    EXPECT_EQ(FillPreviewRowMask(mask.data(), 5, 0, 100, 194), 4);
}

// The band table holds 16 entries per band; with the mode's offset added, all 16 entries of a band
// must share one value of e / 16 and fall strictly from first to last.
TEST(PreviewBands, EveryBandWithItsModesOffsetLiesOnOneRampOfSixteen) {
    const uint8_t* table = PreviewBandTable();
    for (int16_t mode : {kPreviewTraining, kPreviewCombat}) {
        for (int16_t b = 0; b < kPreviewBandCount; ++b) {
            const int32_t offset = PreviewBandOffset(mode, b);
            // The ramp the band's first entry falls in, which every later entry must match.
            const int32_t ramp = (table[b * 16] + offset) / 16;
            for (int i = 0; i < 16; ++i) {
                const int32_t e = table[b * 16 + i] + offset;
                EXPECT_EQ(e / 16, ramp) << "mode " << mode << " band " << b;
                if (i > 0) {
                    EXPECT_LT(e, table[b * 16 + i - 1] + offset) << "brightest first";
                }
            }
        }
    }
    // Combat band 3 is moved by 48, three ramps of 16; training band 39 and blueprint bands are
    // not moved.
    EXPECT_EQ(PreviewBandOffset(kPreviewCombat, 3), 48);
    EXPECT_EQ(PreviewBandOffset(kPreviewTraining, 39), 0);
    EXPECT_EQ(PreviewBandOffset(kPreviewBlueprint, 3), 0);
}

// ------------------------------------------------------------------ on the machine

class PreviewTest : public LibraryFixture {
protected:
    // Each test starts from the demo MATRIX.PQD with one extra path and a TESTSHIP.PQD of three
    // ships, written before Start so the game finds them.
    void SetUp() override {
        LibraryFixture::SetUp();
        tools::PqdContainer matrix = tools::DemoMatrixContainer();
        // Counts that promise more frames than the resource holds.
        PqdAdd(matrix, "MTRX", "short", tools::MtrxHeadBytes(2, 0, 1, std::vector<uint8_t>(36 + 35, 0)));
        // The short path: with no positions and one object a frame is 12 + 24 = 36 bytes, so two
        // frames need 72, but the body holds 71.
        WritePqd("MATRIX.PQD", matrix);
        tools::PqdContainer ships;
        PqdAdd(ships, "SHIP", "LANCE", tools::DemoShipModel(4));
        // TOOLONG: a 16-bit little-endian length of 15001 followed by that many zero bytes, too
        // long for the model slot.
        std::vector<uint8_t> tooLong(2 + 15001, 0);
        tooLong[0] = static_cast<uint8_t>(15001 & 0xFF);
        tooLong[1] = static_cast<uint8_t>(15001 >> 8);
        PqdAdd(ships, "SHIP", "TOOLONG", tooLong);
        // REFUSED is the demo model with one byte changed, so only the shape checks can reject it.
        std::vector<uint8_t> refused = tools::DemoShipModel(4);
        refused[2 + 2 + 28] = 200;  // a part count past the parts
        PqdAdd(ships, "SHIP", "REFUSED", refused);
        WritePqd("TESTSHIP.PQD", ships);
        Start();
    }

    // Writes a container into the install's RESOURCE directory in directory form, failing the test
    // with the writer's message.
    void WritePqd(const std::string& name, const tools::PqdContainer& container) {
        std::string error;
        ASSERT_TRUE(tools::PqdWriteFile(tree.install / "RESOURCE" / name, container, tools::PqdForm::Directory, error))
            << error;
    }

    // The canvas filled with a pattern; the view drawn once.
    static void PatternCanvas() {
        // Every pixel gets 0x50 to 0x57 by (x + y) & 7, a pattern Look recomputes, so any pixel a
        // draw writes with another colour shows as changed.
        uint8_t* pixels = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 320; ++x) pixels[y * pitch + x] = static_cast<uint8_t>(0x50 + ((x + y) & 7));
    }
    // Draws a view at its own left and top through its actor; a view without an actor fails here
    // before any drawing.
    static void Draw(int16_t kind) {
        const PreviewViewRecord& v = GetPreviewView(kind);
        ASSERT_NE(v.actor, nullptr);
        DrawPreviewView(v.actor, nullptr, nullptr, v.left, v.top, 1);
    }
    // Counts over the 320 by 200 canvas: pattern pixels changed outside and inside the view's
    // rectangle, inside pixels of colour 0, and all inside pixels.
    struct Picture {
        int32_t outsideChanged = 0;
        int32_t insideChanged = 0;
        int32_t insideZero = 0;
        int32_t inside = 0;
    };
    static Picture Look(int16_t kind) {
        const PreviewViewRecord& v = GetPreviewView(kind);
        const uint8_t* pixels = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        Picture p;
        for (int32_t y = 0; y < 200; ++y) {
            for (int32_t x = 0; x < 320; ++x) {
                const bool changed = pixels[y * pitch + x] != static_cast<uint8_t>(0x50 + ((x + y) & 7));
                // right and bottom are exclusive bounds.
                if (x >= v.left && x < v.right && y >= v.top && y < v.bottom) {
                    ++p.inside;
                    p.insideChanged += changed;
                    p.insideZero += pixels[y * pitch + x] == 0;
                } else {
                    p.outsideChanged += changed;
                }
            }
        }
        return p;
    }
};

// Known values are put into the renderer's shared state first, copied, and compared after
// CloseCraftPreview; the preview changes some of them while open, as SunVector and the requested
// mode show.
TEST_F(PreviewTest, OpenAndCloseLeaveTheRendererAsTheyFoundIt) {
    ASSERT_TRUE(Runs([&] {
        std::array<uint8_t, kShadeBandCount * 16> bands;
        // ShadeRamps gets i * 7 wrapping in a byte, so a restore of any other content is caught.
        for (size_t i = 0; i < bands.size(); ++i) ShadeRamps[i] = static_cast<uint8_t>(i * 7);
        std::copy(std::begin(ShadeRamps), std::end(ShadeRamps), bands.begin());
        uint8_t stars[256][2];
        for (int i = 0; i < 256; ++i) StarFieldTable[i][0] = StarFieldTable[i][1] = static_cast<uint8_t>(i);
        std::memcpy(stars, StarFieldTable, sizeof stars);
        SunVector[0] = 1;
        VerticalViewOffset = 5;
        DetailBias = 8;
        MarkingsSwitch = 0;
        VertexLightingSwitch = 0;
        // 640 is asked for before opening; the close sets the mode from display choice 0, so 320
        // is expected afterwards, not 640.
        FlightDisplay.requestedMode = kFlightMode640;
        CurrentFrontOptions.displayChoice = 0;
        const XHandle edges = EdgeStoreHandle;
        const FlightViewportRecord viewport = FlightViewport;

        EXPECT_EQ(CraftPreviewOpen, 0);
        OpenCraftPreview(kPreviewCombat);
        EXPECT_EQ(CraftPreviewOpen, 1);
        EXPECT_EQ(GetPreviewMode(), kPreviewCombat);
        EXPECT_TRUE(HasPreviewPath());
        const PreviewViewRecord& path = GetPreviewView(kPreviewPathView);
        const PreviewViewRecord& model = GetPreviewView(kPreviewModelView);
        EXPECT_EQ(path.exists, 1);
        EXPECT_EQ(path.enabled, 1);
        EXPECT_EQ(path.cameraPosition[1], -4096);
        EXPECT_EQ(path.cameraAngles[0], 0x4000);
        EXPECT_EQ(model.style, 1);
        EXPECT_EQ(model.cameraPosition[1], -2048);
        EXPECT_EQ(model.modelAngles[1], 0x4000);
        EXPECT_EQ(model.modelAngles[2], 0x6000);
        EXPECT_EQ(GetPreviewView(kPreviewBlueprintView).exists, 0);
        // Opening puts its own sun vector in place of the 1 set above.
        EXPECT_EQ(SunVector[0], 18918);
        EXPECT_EQ(FlightDisplay.requestedMode, kFlightMode320) << "no mode switch while the preview draws";
        PatternCanvas();
        LoadPreviewModel("testship.pqd", "lance", 0);
        Draw(kPreviewPathView);
        Draw(kPreviewModelView);
        // Hiding disables the path view and resets its frame to 0; EnablePreviewViews turns it
        // back on.
        HidePreviewPath();
        EXPECT_EQ(path.enabled, 0);
        EXPECT_EQ(GetPreviewPathFrame(), 0);
        EnablePreviewViews();
        EXPECT_EQ(path.enabled, 1);
        CloseCraftPreview();

        EXPECT_EQ(CraftPreviewOpen, 0);
        EXPECT_TRUE(std::equal(bands.begin(), bands.end(), std::begin(ShadeRamps)));
        EXPECT_EQ(std::memcmp(stars, StarFieldTable, sizeof stars), 0);
        EXPECT_EQ(SunVector[0], 1);
        EXPECT_EQ(VerticalViewOffset, 5);
        EXPECT_EQ(DetailBias, 8);
        EXPECT_EQ(MarkingsSwitch, 0);
        EXPECT_EQ(VertexLightingSwitch, 0);
        EXPECT_EQ(EdgeStoreHandle, edges);
        EXPECT_EQ(FlightScreen.buffer, nullptr) << "drawing goes to the screen again";
        EXPECT_EQ(FlightViewport.width, viewport.width);
        EXPECT_EQ(FlightViewport.screenOffset, viewport.screenOffset);
        EXPECT_EQ(FlightDisplay.requestedMode, kFlightMode320) << "the display choice's mode (choice 0)";
    }));
}

// The draw is checked pixel by pixel against the pattern: nothing outside the rectangle moves,
// every pixel inside is written, and not all of them with colour 0.
TEST_F(PreviewTest, AModelViewDrawsItsCraftInsideItsRectangleOnly) {
    ASSERT_TRUE(Runs([&] {
        OpenCraftPreview(kPreviewCombat);
        LoadPreviewModel("testship.pqd", "lance", 0);
        EXPECT_GT(GetPreviewModelSize(0), 0);
        PatternCanvas();
        Draw(kPreviewModelView);
        const Picture model = Look(kPreviewModelView);
        EXPECT_EQ(model.outsideChanged, 0);
        EXPECT_EQ(model.insideChanged, model.inside) << "the whole view is drawn";
        EXPECT_GT(model.inside - model.insideZero, 0);
        // Some pixels are the craft's, on the preview's ramps.
        int32_t craft = 0;
        const uint8_t* pixels = XCanvasActivePixels();
        const PreviewViewRecord& v = GetPreviewView(kPreviewModelView);
        // Colours 64 to 127 are taken as the craft's; more than 20 such pixels must appear inside
        // the view.
        for (int32_t y = v.top; y < v.bottom; ++y)
            for (int32_t x = v.left; x < v.right; ++x) craft += pixels[y * 320 + x] >= 64 && pixels[y * 320 + x] < 128;
        EXPECT_GT(craft, 20);

        // The path view, drawn on a fresh pattern, must also fill its whole rectangle and nothing
        // else.
        PatternCanvas();
        Draw(kPreviewPathView);
        const Picture path = Look(kPreviewPathView);
        EXPECT_EQ(path.outsideChanged, 0);
        EXPECT_EQ(path.insideChanged, path.inside);
        CloseCraftPreview();
    }));
}

TEST_F(PreviewTest, TheModelStandsWhereTheChosenCraftsTextPutsIt) {
    // The demo craft texts: combat numbers "0 -1150 20" for craft 0 and
    // "0 -1250 20" for craft 1; a step between frames moves the model.
    WritePqd("SHIP1.PQD", tools::DemoShipContainer(1));
    WritePqd("SHIP2.PQD", tools::DemoShipContainer(2));
    ASSERT_TRUE(Runs([&] {
        LoadCraftTexts();
        OpenCraftPreview(kPreviewCombat);
        LoadPreviewModel("testship.pqd", "lance", 0);
        // The position is read at draw time from the career's craft, so switching playerCraft
        // between draws moves the model without reloading it.
        Career.playerCraft = 0;
        Draw(kPreviewModelView);
        EXPECT_EQ(GetPreviewModelPosition(), (std::array<int16_t, 3>{0, -1150, 20}));
        Career.playerCraft = 1;
        Draw(kPreviewModelView);
        EXPECT_EQ(GetPreviewModelPosition(), (std::array<int16_t, 3>{0, -1250, 20}));
        CloseCraftPreview();
        FreeCraftTexts();
    }));
}

TEST_F(PreviewTest, ClosingAfterTheScreensViewFreedItsActors) {
    // A screen closes the preview after its loop, whose view has freed
    // every actor, the preview's views among them.
    ASSERT_TRUE(Runs([&] {
        OpenCraftPreview(kPreviewTraining);
        ASSERT_NE(GetPreviewView(kPreviewPathView).actor, nullptr);
        // Freeing the whole actor chain takes the preview's view actors with it, so the close that
        // follows must not free them again; it leaves the chain empty and the preview shut.
        XActorFreeChain(XActorFirst());
        CloseCraftPreview();
        EXPECT_EQ(XActorFirst(), nullptr);
        EXPECT_EQ(CraftPreviewOpen, 0);
        // Still open as a screen's loop runs: closing frees the views.
        OpenCraftPreview(kPreviewTraining);
        // With the actors still alive the close frees them itself, again leaving no actor.
        CloseCraftPreview();
        EXPECT_EQ(XActorFirst(), nullptr);
    }));
    // Neither close writes anything to the program's output.
    EXPECT_EQ(machine->stdoutText(), "");
}

TEST_F(PreviewTest, WithoutAModelTheViewsShowColourZero) {
    struct Case {
        const char* file;
        const char* model;
    };
    // Four ways a load fails: a model too long, one the shape checks refuse, a missing entry and a
    // missing file.
    const Case cases[] = {
        {"testship.pqd", "toolong"},   // longer than its slot
        {"testship.pqd", "refused"},   // refused by the shape checks
        {"testship.pqd", "nosuch"},    // not in the file
        {"nosuch.pqd", "lance"},       // no such file
    };
    ASSERT_TRUE(Runs([&] {
        OpenCraftPreview(kPreviewCombat);
        for (const Case& c : cases) {
            // Lance is loaded first each time, so a failed load must clear a model that was there,
            // not just find none; its size then reads 0.
            LoadPreviewModel("testship.pqd", "lance", 0);
            LoadPreviewModel(c.file, c.model, 0);
            EXPECT_EQ(GetPreviewModelSize(0), 0) << c.model;
            for (int16_t kind : {kPreviewPathView, kPreviewModelView}) {
                PatternCanvas();
                Draw(kind);
                const Picture p = Look(kind);
                EXPECT_EQ(p.outsideChanged, 0) << c.model;
                // Both views are drawn all in colour 0 inside and leave the outside as it was.
                EXPECT_EQ(p.insideZero, p.inside) << c.model;
            }
        }
        CloseCraftPreview();
    }));
    machine->clearStdout();  // the missing file is named
}

// short fails the frame-length check set up in SetUp and nosuch names no path; either way
// HasPreviewPath turns false and the view still fills its rectangle.
TEST_F(PreviewTest, APathThatCannotBeUsedLeavesBackdropAndStars) {
    ASSERT_TRUE(Runs([&] {
        OpenCraftPreview(kPreviewTraining);
        EXPECT_TRUE(HasPreviewPath());
        LoadPreviewModel("testship.pqd", "lance", 0);
        for (const char* name : {"short", "nosuch"}) {
            SetPreviewPath(name);
            EXPECT_FALSE(HasPreviewPath()) << name;
            PatternCanvas();
            Draw(kPreviewPathView);
            const Picture p = Look(kPreviewPathView);
            EXPECT_EQ(p.outsideChanged, 0) << name;
            EXPECT_EQ(p.insideChanged, p.inside) << name;
            // Only the background and the star points: no craft colours.
            const PreviewViewRecord& v = GetPreviewView(kPreviewPathView);
            const uint8_t* pixels = XCanvasActivePixels();
            int32_t craft = 0;
            for (int32_t y = v.top; y < v.bottom; ++y)
                for (int32_t x = v.left; x < v.right; ++x) craft += pixels[y * 320 + x] < 128;
            EXPECT_EQ(craft, 0) << name;
        }
        // A usable demo path name brings the path back.
        SetPreviewPath("trnfly1");
        EXPECT_TRUE(HasPreviewPath());
        CloseCraftPreview();
    }));
}

TEST_F(PreviewTest, ViewsTurnNodAndBlinkByTheirStyleAndFrame) {
    ASSERT_TRUE(Runs([&] {
        OpenCraftPreview(kPreviewCombat);
        const PreviewViewRecord& model = GetPreviewView(kPreviewModelView);
        XActor* actor = model.actor;
        uint16_t heading = model.modelAngles[2];
        for (int32_t f = 0; f < 64; ++f) {
            TickPreviewView(actor, f);
            // The model view turns 1024 per tick on frames 0 to 15 only, 16 * 1024 = 0x4000, a
            // quarter turn, then stands still for the other 48.
            if (f < 16) heading = static_cast<uint16_t>(heading + 1024);
        }
        EXPECT_EQ(model.modelAngles[2], heading) << "a quarter of the time";
        // The path view steps its frames and wraps.
        const PreviewViewRecord& path = GetPreviewView(kPreviewPathView);
        // The path frame counts ticks, not the argument: 70 ticks from frame 0 leave 70 % 64 = 6,
        // where the last argument, 71, would give 7.
        for (int32_t f = 0; f < 70; ++f) TickPreviewView(path.actor, 2 + f);
        EXPECT_EQ(GetPreviewPathFrame(), 70 % 64);
        // Entries 252..255 on the first frame, in all three palettes.
        TickPreviewView(path.actor, 1);
        for (XPalette* palette : {XPalGetCurrent(), XPalGetSource(), XPalGetTarget()}) {
            uint8_t r = 0, g = 0, b = 0;
            XPalGetEntry(palette, &r, &g, &b, 252);
            EXPECT_EQ(r, 11);
            EXPECT_EQ(b, 23);
            XPalGetEntry(palette, &r, &g, &b, 255);
            EXPECT_EQ(r, 37);
            EXPECT_EQ(b, 44);
        }
        // A disabled view stands still.
        HidePreviewPath();
        // A tick on the hidden path leaves its frame at 0.
        TickPreviewView(path.actor, 5);
        EXPECT_EQ(GetPreviewPathFrame(), 0);
        // The selected part blinks: 8 frames on, 8 off.
        SetPreviewSelectedPart(3);
        // Frame 7 is the last of the eight lit frames 0 to 7 and frame 8 the first unlit one, when
        // GetPreviewHighlightedPart gives -1.
        TickPreviewView(actor, 7);
        EXPECT_EQ(GetPreviewHighlightedPart(), 3);
        TickPreviewView(actor, 8);
        EXPECT_EQ(GetPreviewHighlightedPart(), -1);
        CloseCraftPreview();

        OpenCraftPreview(kPreviewBlueprint);
        const PreviewViewRecord& spin = GetPreviewView(kPreviewBlueprintView);
        // The blueprint view starts nodded to 0x4C00.
        EXPECT_EQ(spin.modelAngles[1], 0x4C00);
        uint16_t turn = spin.modelAngles[2];
        uint16_t nod = spin.modelAngles[1];
        for (int32_t f = 0; f < 128; ++f) {
            TickPreviewView(spin.actor, f);
            turn = static_cast<uint16_t>(turn + 496);
            // Each tick turns 496; the nod goes -64 on frames 0 to 63 (bit 64 clear) and +64 on 64
            // to 127, 64 * 64 = 4096 down and back, so after 128 ticks it is at 0x4C00 again and
            // the turn has gone 128 * 496 = 63488.
            nod = static_cast<uint16_t>(nod + ((f & 64) != 0 ? 64 : -64));
        }
        EXPECT_EQ(spin.modelAngles[2], turn);
        EXPECT_EQ(spin.modelAngles[1], nod);
        EXPECT_EQ(spin.modelAngles[1], 0x4C00) << "nods down and back up";
        HidePreviewPath();
        EXPECT_EQ(spin.enabled, 1) << "mode 3 keeps its only view";
        CloseCraftPreview();
    }));
}

}  // namespace
