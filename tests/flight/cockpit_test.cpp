// The cockpit: row masks from window mask images (plain and mirrored) and
// full masks, the number printer and the coordinate scale, layouts refused
// when they do not fit, and view switching in a started flight on the demo
// cockpits, counted in draw operations; damaged cockpit files end the
// flight through the missing-file text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/flightglobals.h"
#include "game/flight/instruments.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/support/programstate.h"
#include "tools/lib/cockpit.h"
#include "tools/lib/demo_cockpit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Open flags of a row mask (the span renderer's coding), `rows` x `width`;
// rows the bytes do not give stay covered.
std::vector<uint8_t> OpenFlags(const uint8_t* mask, size_t bytes, int32_t width, int32_t rows) {
    // Every flag starts at 0, so a row whose bytes run out before its width, or a row the bytes
    // never reach, reads as covered.
    std::vector<uint8_t> open(size_t(width) * rows, 0);
    size_t i = 0;
    for (int32_t y = 0; y < rows && i < bytes; ++y) {
        // The row's first byte gives only the first run's state. 1 (non-negative) opens it and
        // 0xFF (negative as int8) covers it; the runs after it alternate.
        bool state = static_cast<int8_t>(mask[i++]) >= 0;
        int32_t x = 0;
        while (x < width && i < bytes) {
            int32_t run = mask[i++];
            // A zero byte escapes to a longer run. A zero that is the last of the bytes stays a
            // run of 0 and only flips the state.
            if (run == 0 && i < bytes) {
                run = mask[i++];
                if (run == 0 && i < bytes) {
                    // 0, 0, m is 511 + m, so 0, 0, 129 is a run of 640.
                    run = 511 + mask[i++];
                } else {
                    // 0, m is 255 + m, so 0, 65 is a run of 320, a whole 320 row.
                    run += 255;
                }
            }
            // Pixels past the width are dropped and the while loop ends the row, so the next byte
            // is read as the next row's start byte.
            for (int32_t k = 0; k < run && x < width; ++k) open[size_t(y) * width + x++] = state ? 1 : 0;
            state = !state;
        }
    }
    return open;
}

// Fixture for the cases that call the mask, number and layout code directly, with no flight
// started.
class CockpitMaskTest : public ProgramStateTest {};

TEST_F(CockpitMaskTest, MaskRowsAreRecodedForTheRowMask) {
    struct Row {
        const char* what;
        uint16_t mode;
        Bytes image;
        int32_t width;
        bool mirrored;
        Bytes want;
    };
    // Each image is one row in the mode's image coding, where 0, m is 256 + m and, in 640, 0, 0, m
    // is 512 + m. want is in the renderer's coding that OpenFlags reads. Mirroring reverses the
    // runs. With two runs the first becomes the last, so the start flag flips; with three the
    // first and last share a state, so it stays.
    const Row rows[] = {
        {"320: 0, 64 is one run of 320", kFlightMode320, {1, 0, 64}, 320, false, {1, 0, 65}},
        {"mirrored: runs reversed, start negated", kFlightMode320, {1, 100, 220}, 320, true, {0xFF, 220, 100}},
        {"mirrored, odd run count keeps the start", kFlightMode320, {0xFF, 10, 20, 30}, 60, true, {0xFF, 30, 20, 10}},
        {"640: 0, 255 is 511", kFlightMode640, {1, 0, 255, 129}, 640, false, {1, 0, 0, 0, 129}},
        {"640: 0, 0, m is 512 + m", kFlightMode640, {0xFF, 0, 0, 128}, 640, false, {0xFF, 0, 0, 129}},
        {"a run past the width ends the row", kFlightMode320, {1, 200, 200, 1, 50}, 300, false, {1, 200, 100}},
        {"an image that ends mid-row: the rest covered", kFlightMode320, {1, 100}, 300, false, {1, 100, 200}},
        {"missing rows are covered", kFlightMode320, {}, 40, false, {0xFF, 40}},
    };
    for (const Row& row : rows) {
        // The display mode picks how the image's escapes are read, so it is set before each row.
        FlightDisplay.currentMode = row.mode;
        uint8_t out[64] = {};
        const int32_t n = BuildCockpitMask(row.image.data(), int32_t(row.image.size()), row.width,
                                           1, row.mirrored, out, sizeof out);
        // Only the n bytes the builder reports are compared.
        EXPECT_EQ(Bytes(out, out + n), row.want) << row.what;
    }
    // A second row after a row that ended past its width starts in the right place.
    FlightDisplay.currentMode = kFlightMode320;
    // The first row's 200 + 200 passes width 300, so it is cut to 200 + 100, and 0xFF is taken as
    // the second row's covered start.
    const Bytes two = {1, 200, 200, 0xFF, 50, 250};
    uint8_t out[64] = {};
    const int32_t n = BuildCockpitMask(two.data(), int32_t(two.size()), 300, 2, false, out, sizeof out);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{1, 200, 100, 0xFF, 50, 250}));
}

TEST_F(CockpitMaskTest, FullMasksOpenEveryRowAndStopAtTheBufferEnd) {
    struct Row {
        int32_t width;
        Bytes want;
    };
    // A full row is one open run. 255 fits one byte, 256 is 0, 1 (255 + 1), and 510 is 0, 255. 511
    // needs the three bytes 0, 0, 0 (511 + 0), and 640 is 0, 0, 129.
    const Row rows[] = {{255, {1, 255}}, {256, {1, 0, 1}}, {510, {1, 0, 255}}, {511, {1, 0, 0, 0}}, {640, {1, 0, 0, 129}}};
    for (const Row& row : rows) {
        uint8_t out[16] = {};
        const int32_t n = BuildFullMask(row.width, 2, out, sizeof out);
        Bytes want = row.want;
        // The wanted bytes are the row's bytes twice, one copy for each of the two rows.
        want.insert(want.end(), row.want.begin(), row.want.end());
        EXPECT_EQ(Bytes(out, out + n), want) << row.width;
        // Reading the output back must give every pixel of both rows open.
        EXPECT_EQ(OpenFlags(out, size_t(n), row.width, 2), std::vector<uint8_t>(size_t(row.width) * 2, 1));
    }
    // Room for one and a half rows: one row written, nothing of the second.
    uint8_t out[6] = {};
    // A 640 row takes 4 bytes, so 6 bytes of room hold one row, and the builder answers 4 without
    // writing part of a second.
    EXPECT_EQ(BuildFullMask(640, 4, out, 6), 4);
    // Each image row 1, 0, 64 becomes 1, 0, 65 (3 bytes), so room for 5 takes only the first.
    EXPECT_EQ(BuildCockpitMask(Bytes{1, 0, 64, 1, 0, 64}.data(), 6, 320, 2, false, out, 5), 3);
    // With no image, each row becomes a 3-byte covered row, so room for 4 holds one of them.
    EXPECT_EQ(BuildCockpitMask(nullptr, 0, 320, 2, false, out, 4), 3) << "no half-written covered row";
}

TEST_F(CockpitMaskTest, EncodedMasksComeBackAsTheirFlagsInBothCodings) {
    for (const bool wide : {false, true}) {
        FlightDisplay.currentMode = wide ? kFlightMode640 : kFlightMode320;
        const int32_t width = wide ? 640 : 320;
        const int32_t rows = 6;
        std::vector<uint8_t> open(size_t(width) * rows);
        // The cuts lie at and around the one-byte and escape limits. 600 passes the 320 width, so
        // std::min makes that row a single run.
        const int32_t cuts[rows] = {0, 1, 255, wide ? 257 : 256, 511, 600};
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < width; ++x) open[size_t(y) * width + x] = (x < std::min(cuts[y], width)) == (y % 2 == 0);
        // The encoder writes the flags in the image coding of the mode (wide for 640), which is
        // the input BuildCockpitMask reads.
        const Bytes image = tools::EncodeWindowMask(width, rows, open, wide);
        std::vector<uint8_t> out(4096);
        for (const bool mirrored : {false, true}) {
            const int32_t n =
                BuildCockpitMask(image.data(), int32_t(image.size()), width, rows, mirrored, out.data(), int32_t(out.size()));
            const std::vector<uint8_t> got = OpenFlags(out.data(), size_t(n), width, rows);
            // A mirrored mask must match the source flags read from the other edge, column x
            // against column width - 1 - x.
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < width; ++x)
                    ASSERT_EQ(got[size_t(y) * width + x], open[size_t(y) * width + (mirrored ? width - 1 - x : x)])
                        << (wide ? "640" : "320") << " mirrored " << mirrored << " at " << x << ", " << y;
        }
    }
}

// Glyphs handed to the driver, with the colour each was drawn in.
std::string Printed;
// Filled by RecordGlyph with one entry per glyph; each case clears what it checks.
std::vector<uint8_t> PrintedColours;
std::vector<uint8_t> PrintedOpaque;
// Installed as the driver's glyph hook. It records each character with the foreground and opaque
// flag in force when that glyph is drawn.
void RecordGlyph(uint8_t c) {
    Printed += char(c);
    PrintedColours.push_back(FlightText.foreground);
    PrintedOpaque.push_back(FlightText.opaque);
}

TEST_F(CockpitMaskTest, NumbersPrintTheirDigitsBlanksAndUnlitZeros) {
    ActiveVideoDriver.glyph = RecordGlyph;
    struct Row {
        uint16_t value;
        uint16_t digits;
        uint16_t forced;
        const char* want;
    };
    // Forced digits print even as leading zeros: 7 with 3 forced is 007, and with 1 forced it is
    // two blanks and 7. 65534 fills only five of seven cells, and 0xFFFF prints zeros in every
    // cell.
    const Row rows[] = {{7, 3, 1, "  7"},   {7, 3, 3, "007"},  {123, 2, 0, "93"},     {0, 3, 0, "   "},
                        {0, 2, 1, " 0"},    {105, 3, 1, "105"}, {65534, 5, 1, "65534"}, {65534, 7, 1, "65534"},
                        {0xFFFF, 3, 1, "000"}};
    for (const Row& row : rows) {
        Printed.clear();
        // The colour is set before each number, so the check after it shows that DrawNumber put
        // back the caller's remapped colour.
        SetTextColor(74);
        DrawNumber(row.value, row.digits, row.forced);
        EXPECT_EQ(Printed, row.want) << row.value << " " << row.digits << " " << row.forced;
        EXPECT_EQ(FlightText.foreground, FlightTextColourRemap[74]) << "the colour is as before";
    }
    // Lit digits fill their cells; unlit zeros are drawn dim over what is there.
    PrintedOpaque.clear();
    DrawNumber(42, 2, 1);
    EXPECT_EQ(PrintedOpaque, (std::vector<uint8_t>{1, 1}));
    PrintedColours.clear();
    PrintedOpaque.clear();
    // 0xFFFF with none forced draws both cells as unlit zeros, in remapped colour 64 and not
    // opaque.
    DrawNumber(0xFFFF, 2, 0);
    EXPECT_EQ(PrintedColours, (std::vector<uint8_t>(2, FlightTextColourRemap[64])));
    EXPECT_EQ(PrintedOpaque, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(FlightText.opaque, 1) << "the flag is as before";
    EXPECT_EQ(FlightText.foreground, FlightTextColourRemap[74]);
}

TEST_F(CockpitMaskTest, CoordinatesScaleByHalfAgainOutsideMode13h) {
    FlightDisplay.currentMode = kFlightMode320;
    EXPECT_EQ(ScaleCoordinate(40), 40);
    FlightDisplay.currentMode = kFlightMode640;
    EXPECT_EQ(ScaleCoordinate(40), 60);
    // The half is cut, so 7 becomes 10, not 11.
    EXPECT_EQ(ScaleCoordinate(7), 10);
}

TEST_F(CockpitMaskTest, LayoutsThatDoNotFitAreRefused) {
    // Each row spoils a copy of the demo layout, encodes it and reads it back against a 320 x 189
    // view with 11328 bytes of row-mask room.
    const CockpitLayout demo = tools::DemoCockpitLayout(false, false);
    struct Row {
        const char* what;
        void (*spoil)(CockpitLayout&);
        int32_t size;
        bool accepted;
    };
    // A view of kind 0 is not checked, so its window at x 999 passes. The A + B total is accepted
    // at 227 and refused at 228.
    const Row rows[] = {
        {"the demo layout", [](CockpitLayout&) {}, kCockpitLayoutBytes, true},
        {"one byte short", [](CockpitLayout&) {}, kCockpitLayoutBytes - 1, false},
        {"a window wider than the view", [](CockpitLayout& l) { l.views[1].x = 1; }, kCockpitLayoutBytes, false},
        {"a window below the view", [](CockpitLayout& l) { l.views[0].height = 190; }, kCockpitLayoutBytes, false},
        {"a window of a view that does not exist", [](CockpitLayout& l) { l.views[0].kind = 0, l.views[0].x = 999; },
         kCockpitLayoutBytes, true},
        {"A + B past the film viewer's images", [](CockpitLayout& l) { l.countA = 200, l.countB = 28; },
         kCockpitLayoutBytes, false},
        {"A + B just below", [](CockpitLayout& l) { l.countA = 200, l.countB = 27; }, kCockpitLayoutBytes, true},
    };
    for (const Row& row : rows) {
        CockpitLayout layout = demo;
        row.spoil(layout);
        const Bytes bytes = tools::EncodeCockpitLayout(layout);
        CockpitLayout out;
        EXPECT_EQ(DecodeCockpitLayout(bytes.data(), row.size, 320, 189, 11328, out), row.accepted) << row.what;
    }
    // Too little row-mask room for the view without a panel.
    const Bytes bytes = tools::EncodeCockpitLayout(demo);
    CockpitLayout out;
    // One byte under four per row for 189 rows is too little room, so the layout is refused.
    EXPECT_FALSE(DecodeCockpitLayout(bytes.data(), kCockpitLayoutBytes, 320, 189, 4 * 189 - 1, out));
    // Names and captions are cut and terminated.
    Bytes named = bytes;
    // Nine name bytes come back as eight and sixteen caption bytes as fifteen, each ended by a
    // terminator.
    std::memset(named.data() + 1, 'N', 9);
    std::memset(named.data() + 20, 'C', 16);
    ASSERT_TRUE(DecodeCockpitLayout(named.data(), kCockpitLayoutBytes, 320, 189, 11328, out));
    EXPECT_STREQ(out.views[0].name, "NNNNNNNN");
    EXPECT_STREQ(out.views[0].caption, "CCCCCCCCCCCCCCC");
    // A kind from 128 up names another view's panel, kind - 128, accepted up to 27. 128 + 28 and
    // 192 + 40 give kCockpitViews, meaning no source. Kind 2 gives the view's own number, 5.
    EXPECT_EQ(CockpitKindSource(128 + 27, 5), 27);
    EXPECT_EQ(CockpitKindSource(128 + 28, 5), kCockpitViews);
    EXPECT_EQ(CockpitKindSource(192 + 40, 5), kCockpitViews);
    EXPECT_EQ(CockpitKindSource(2, 5), 5);
}

// ------------------------------------------------------------------ in a flight

int BlackOuts = 0;
int PanelDraws = 0;
void (*RealBlackOut)() = nullptr;
void (*RealDrawRle)(const uint8_t*, int32_t, int32_t, int32_t, uint8_t, int32_t) = nullptr;
// Counts the panel repaint, then makes the real driver call so the screen still changes.
void CountBlackOut() {
    ++BlackOuts;
    RealBlackOut();
}
void CountDrawRle(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, int32_t mirror) {
    // Only draws that start in row 0 at the first or last column count as panel pictures; other
    // RLE draws pass through uncounted.
    if ((x == 0 || x == FlightScreen.width - 1) && y == 0) ++PanelDraws;  // a panel picture
    RealDrawRle(data, size, x, y, transparent, mirror);
}

class CockpitFlightTest : public MissionFlightTest {
public:
    // Starts DEMO.QEN in `mode` and runs `body` with the draw operations
    // counted; false when the flight ended on its own.
    bool Flight(uint16_t mode, const std::function<void()>& body) {
        // The hooks go in after StartMissionFlight and come out before EndMissionFlight, so only
        // the body's draws are counted.
        const int code = Fly(mode, "mission\\DEMO.QEN", [&] {
            StartMissionFlight();
            RealBlackOut = ActiveVideoDriver.blackOut;
            RealDrawRle = ActiveVideoDriver.drawRle;
            ActiveVideoDriver.blackOut = CountBlackOut;
            ActiveVideoDriver.drawRle = CountDrawRle;
            // A failing ASSERT in body returns from body alone, so the real driver calls are still
            // put back below.
            body();
            ActiveVideoDriver.blackOut = RealBlackOut;
            ActiveVideoDriver.drawRle = RealDrawRle;
            EndMissionFlight();
        });
        // Any code but 7 is taken as a flight that ended by itself, and the case fails with the
        // program's output.
        EXPECT_EQ(code, 7) << machine->stdoutText();
        return code == 7;
    }

    // Panel repaints and panel pictures drawn by selecting view v.
    static std::pair<int, int> Select(uint16_t v, uint16_t* result = nullptr) {
        BlackOuts = 0;
        PanelDraws = 0;
        // The counters are zeroed first, so the pair counts only this selection.
        const uint16_t r = SelectCockpitView(v);
        if (result != nullptr) *result = r;
        return {BlackOuts, PanelDraws};
    }

    static std::vector<uint8_t> MaskFlags() {
        // The row mask sits in the work buffer at rowMaskOffset. Everything from there to
        // viewBufferBytes is read back at the viewport's size.
        const uint8_t* mask = FlightGlobals.buffers.workBuffer + FlightViewport.rowMaskOffset;
        return OpenFlags(mask, size_t(FlightGlobals.viewBufferBytes) - FlightViewport.rowMaskOffset,
                         FlightViewport.width, FlightViewport.height);
    }
};

TEST_F(CockpitFlightTest, SwitchingRepaintsOnlyWhenThePanelChanges) {
    ASSERT_TRUE(Flight(kFlightMode320, [&] {
        ASSERT_EQ(PlayerCockpitLoaded, 1);
        ASSERT_EQ(CockpitView.current, 0);
        EXPECT_EQ(CockpitView.shown, 0);
        uint16_t result = 9;
        // Selecting the current view answers 1 and draws nothing.
        EXPECT_EQ(Select(0, &result), std::make_pair(0, 0)) << "the current view again";
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Select(7), std::make_pair(0, 0)) << "view 7 shows view 0's panel";
        EXPECT_EQ(CockpitView.current, 7);
        EXPECT_EQ(Select(1), std::make_pair(1, 1));
        EXPECT_EQ(Select(6), std::make_pair(0, 0)) << "view 6 shows view 1's panel";
        const std::vector<uint8_t> left = MaskFlags();
        // View 2 shows view 1's panel mirrored, so it has no source view to record as shown.
        EXPECT_EQ(Select(2), std::make_pair(1, 1)) << "mirrored";
        EXPECT_EQ(CockpitView.shown, kNoSourceView);
        EXPECT_EQ(CockpitView.mirrored, 1);
        const std::vector<uint8_t> right = MaskFlags();
        const int32_t w = FlightViewport.width;
        bool mirror = right.size() == left.size();
        for (size_t i = 0; mirror && i < right.size(); ++i)
            mirror = right[i] == left[(i / w) * w + (w - 1 - i % w)];
        EXPECT_TRUE(mirror) << "view 2's mask is view 1's mirrored";
        EXPECT_EQ(Select(5), std::make_pair(1, 1)) << "a mirrored view always repaints";
        EXPECT_EQ(Select(17), std::make_pair(1, 1));
        // View 28 is past the views, so it answers 0 and draws nothing.
        EXPECT_EQ(Select(28, &result), std::make_pair(0, 0));
        EXPECT_EQ(result, 0);
        // Kind 0 makes view 4 absent.
        PlayerCockpit.views[4].kind = 0;
        EXPECT_EQ(Select(4, &result), std::make_pair(0, 0));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(CockpitView.current, 17) << "a view that does not exist changes nothing";
        EXPECT_EQ(Select(27), std::make_pair(1, 1)) << "a bank read into the scratch buffer";
        EXPECT_EQ(CockpitViewBanks[27].handle, 0);
    }));
}

TEST_F(CockpitFlightTest, TheViewWithoutAPanelClearsTheViewAreaAndOpensEveryRow) {
    for (const uint16_t mode : {kFlightMode320, kFlightMode640}) {
        ASSERT_TRUE(Flight(mode, [&] {
            // View 18 has no panel: one repaint and no panel picture.
            EXPECT_EQ(Select(18), std::make_pair(1, 0));
            int32_t lit = 0;
            for (int32_t y = 0; y < FlightScreen.viewHeight; ++y) {
                const uint8_t* row = DrawTargetRow(y, true);
                ASSERT_NE(row, nullptr);
                // Counts every pixel that is not colour 0, across the full screen width and down
                // the whole view height.
                lit += int32_t(std::count_if(row, row + FlightScreen.width, [](uint8_t c) { return c != 0; }));
            }
            EXPECT_EQ(lit, 0) << "the view area is cleared to colour 0";
            EXPECT_EQ(FlightViewport.width, FlightScreen.width);
            EXPECT_EQ(FlightViewport.height, FlightScreen.viewHeight);
            EXPECT_EQ(FlightViewport.screenOffset, 0);
            // With no panel, the viewport is the whole view area and every row of its mask is
            // open.
            EXPECT_EQ(MaskFlags(), std::vector<uint8_t>(size_t(FlightScreen.width) * FlightScreen.viewHeight, 1));
        }));
    }
}

TEST_F(CockpitFlightTest, TheFrontViewTakesItsWindowMaskPaletteAndOffset) {
    for (const uint16_t mode : {kFlightMode320, kFlightMode640}) {
        ASSERT_TRUE(Flight(mode, [&] {
            const CockpitViewDef& front = PlayerCockpit.views[0];
            EXPECT_EQ(FlightViewport.width, front.width);
            EXPECT_EQ(FlightViewport.height, front.height);
            // The dashboard with its scopes lies under the 3D view; the
            // struts at its sides are covered, the middle of the view is
            // open.
            const std::vector<uint8_t> open = MaskFlags();
            const CockpitIndicator& scope = PlayerCockpit.indicators[0];
            EXPECT_GE(scope.y, front.y + front.height);
            // The first column of the middle row falls on a strut; the centre of that row is open.
            EXPECT_EQ(open[size_t(FlightViewport.height / 2) * FlightViewport.width], 0);
            EXPECT_EQ(open[size_t(FlightViewport.height / 2) * FlightViewport.width + FlightViewport.width / 2], 1);
            EXPECT_EQ(FlightPalette.entries[44 * 3 + 1], 12) << "the panel's scope colour";
            Select(8);
            // Selecting view 8 puts its vertical offset into VerticalViewOffset, and the demo's
            // view 8 has a nonzero one.
            EXPECT_EQ(VerticalViewOffset, PlayerCockpit.views[8].verticalOffset);
            EXPECT_NE(VerticalViewOffset, 0);
        }));
    }
}

TEST_F(CockpitFlightTest, DamagedCockpitFilesEndTheFlightWithTheirName) {
    struct Row {
        const char* what;
        const char* file;
        std::function<Bytes(Bytes)> spoil;
    };
    // shortBy(n) cuts the last n bytes off a file.
    auto shortBy = [](size_t n) { return [n](Bytes b) { b.erase(b.end() - std::ptrdiff_t(n), b.end()); return b; }; };
    const Row rows[] = {
        {"a short layout", "CP320/LANCE.INT", shortBy(1)},
        {"a layout whose window passes the view",
         "CP320/LANCE.INT",
         [](Bytes b) {
             // Bytes 14 and 15 hold view 0's width, low byte first, so 0x0141 is 321, one past the
             // 320 view.
             b[14] = 0x41;  // view 0's width 321
             b[15] = 0x01;
             return b;
         }},
        {"a bank cut inside a header", "CP320/FRONT.PQD", [](Bytes b) { b.erase(b.begin() + 8, b.end()); return b; }},
        {"a bank resource past the file", "CP320/FRONT.PQD", shortBy(1)},
        {"a bank whose picture claims more than the file",
         "CP320/FRONT.PQD",
         [](Bytes b) {
             // Setting byte 15 to 0x7F makes the picture claim more bytes than the file holds.
             b[15] = 0x7F;
             return b;
         }},
        {"a palette too small",
         "CP320/LEFT.PQD",
         [](Bytes b) {
             b.erase(b.end() - 100, b.end());
             // The palette's size in its header: the last resource.
             const size_t header = b.size() - (194 - 100) - 16;
             // The header's size field, low byte first, is set to the 94 bytes left. The file is
             // then whole, but the palette is too small.
             b[header + 12] = 94;
             b[header + 13] = 0;
             return b;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a fresh install tree, so only this row's file is damaged.
        TearDown();
        SetUp();
        const auto path = tree.install / row.file;
        std::ifstream in(path, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WriteDataFile(row.file, row.spoil(bytes));
        const int code = Fly(kFlightMode320, "mission\\DEMO.QEN", [] { StartMissionFlight(); });
        // Code 0 means the flight ended on its own through the missing-file text.
        EXPECT_EQ(code, 0);
        std::string name = row.file;
        // Index 5 is the slash after CP320; the message gives the name with a backslash.
        name[5] = '\\';
        EXPECT_NE(machine->stdoutText().find("missing or inaccessible: " + name), std::string::npos)
            << machine->stdoutText();
    }
}

}  // namespace
