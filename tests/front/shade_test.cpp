// Shading: the colour-offset actor on its three paths, the shade table from
// the current palette (the tour desk's red, colour cycles left out), panels
// and the remap of a screen rectangle.
#include "game/front/shade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/front/shell.h"
#include "lib/present/xactanim.h"
#include "tests/present/cel_fixture.h"
#include "tools/lib/pltt.h"

namespace {

using celtest::Cel;
using celtest::CelFixture;
using tools::CelPacking;

class ShadeTest : public CelFixture {
protected:
    // ResetShellState runs here and again in TearDown, so each test starts and ends with the shell
    // state it set cleared; the shade state is reset only before the test.
    void SetUp() override {
        CelFixture::SetUp();
        ResetShellState();
        ResetShadeState();
    }
    void TearDown() override {
        ResetShellState();
        CelFixture::TearDown();
    }

    // The rectangle is half-open, so right x + 1 and bottom y + 1 cover one pixel.
    static void Poke(int16_t x, int16_t y, uint8_t value) {
        const XRect r = Rect(x, y, int16_t(x + 1), int16_t(y + 1));
        Fill(r, value);
    }
};

// ------------------------------------------------------------------ colour-offset actor

class ColourOffsetTest : public ShadeTest {
protected:
    // An ANIM actor whose one frame is the cel, offset 112, at (10, 10).
    XActor* OffsetActor(const std::vector<uint8_t>& cel) {
        // The cel array is one two-byte entry holding the cel's handle, low byte first; the actor
        // reads its frame's cel through it.
        celHandle = Hold(cel);
        celArray = XMemHdlAlloc(2, XMEM_TYPE_ANY);
        auto* entry = static_cast<uint8_t*>(XMemHdlLock(celArray));
        entry[0] = static_cast<uint8_t>(celHandle);
        entry[1] = static_cast<uint8_t>(celHandle >> 8);
        XMemHdlUnlock(celArray);
        // celCount is set by hand to 1, so the actor has exactly the one frame built above.
        XActor* a = XActAnimCreate(celArray, P(Rect(0, 0, 320, 200)), 10, 10, 0);
        a->celCount = 1;
        XActorSetDrawFunc(a, DrawColourOffsetActor);
        // 112 is the offset the draw adds to each canvas pixel under the shape.
        XActorSetColours(a, 112, 0);
        return a;
    }
    // The actor is freed before the two handles it refers to.
    void FreeActor(XActor* a) {
        XActorFree(a);
        XMemHdlFree(celArray);
        XMemHdlFree(celHandle);
    }
    // The canvas around the actor: 200 everywhere ('i' in the pictures),
    // 144 ('e') at three places, one of them in the cel's hole.
    static void Ground() {
        Fill(Rect(0, 0, 40, 30), 200);
        Poke(10, 10, 144);
        Poke(11, 11, 144);
        Poke(13, 12, 144);
    }
    XHandle celHandle = 0, celArray = 0;
};

// Each of the four clip cases runs on a packed and an unpacked cel, eight runs in all, because
// each path adds the offset in its own way.
TEST_F(ColourOffsetTest, AddsTheOffsetUnderTheShapeOnEachPath) {
    // A ring; the 0 in its top row is covered too (the cel's values are not
    // used), 'b' is its transparent key.
    const std::vector<std::string> ring = {"1.71", "1bb1", "1111"};
    struct Case {
        const char* what;
        XRect clip;
        int16_t result;
        std::vector<std::string> expected;  // columns 9..14, rows 9..13
        std::vector<std::string> dirty;
    };
    const Case cases[] = {
        {"wholly inside: 200 + 112 is 56 ('u'), 144 + 112 wraps to 0 and is written",
         Rect(0, 0, 320, 200),
         1,
         {"iiiiii", "i.uuui", "iueiui", "iuuu.i", "iiiiii"},
         {"10,10,14,13"}},
        {"partly inside: a sum of 0 keeps the pixel, the clipped column is untouched",
         Rect(11, 0, 320, 200),
         1,
         {"iiiiii", "ieuuui", "iieiui", "iiuuei", "iiiiii"},
         {"11,10,14,13"}},
        {"partly inside at the bottom: rows below the clip are untouched",
         Rect(0, 0, 320, 12),
         1,
         {"iiiiii", "ieuuui", "iueiui", "iiiiei", "iiiiii"},
         {"10,10,14,12"}},
        {"wholly outside: nothing", Rect(100, 100, 200, 200), 0, {"iiiiii", "ieiiii", "iieiii", "iiiiei", "iiiiii"},
         {}},
    };
    // 'b' in the ring marks key 11, so the hole at (11, 11) and (12, 11) keeps the ground's 144
    // and 200.
    for (CelPacking packing : {CelPacking::Packed, CelPacking::Unpacked}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (packing == CelPacking::Packed ? ", packed" : ", unpacked"));
            XActor* a = OffsetActor(Cel(0, 0, ring, packing, 11));
            Ground();
            // Reading Dirty() here drops the rectangles gathered so far, so the check below sees
            // only this draw's. The cel is 4 x 3 at (10, 10), hence 10,10,14,13.
            Dirty();
            XCanvasSetClip(&c.clip);
            // The last argument asks for a redraw; the result is 1 when any pixel lies inside the
            // clip.
            EXPECT_EQ(DrawColourOffsetActor(a, P(Rect(0, 0, 320, 200)), &c.clip, 10, 10, 1), c.result);
            XCanvasResetClip();
            EXPECT_EQ(Front(Rect(9, 9, 15, 14)), celtest::CelFixture::Expect(c.expected));
            EXPECT_EQ(Dirty(), c.dirty);
            FreeActor(a);
        }
    }
}

// The three cases draw nothing: no redraw asked, an empty frame, and an actor with no cels. Each
// must return 0 and leave Ground's picture.
TEST_F(ColourOffsetTest, DrawsNothingWithoutARedrawACelOrAFrame) {
    const std::vector<std::string> untouched = {"iiiiii", "ieiiii", "iieiii", "iiiiei", "iiiiii"};
    XActor* a = OffsetActor(Cel(0, 0, {"1111"}));
    Ground();
    EXPECT_EQ(DrawColourOffsetActor(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 10, 10, 0), 0);
    EXPECT_EQ(Front(Rect(9, 9, 15, 14)), Expect(untouched)) << "not asked to redraw";
    FreeActor(a);

    // Ground is not painted again, because the case before it drew nothing.
    a = OffsetActor(tools::CelEmptyBytes());
    EXPECT_EQ(DrawColourOffsetActor(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 10, 10, 1), 0);
    EXPECT_EQ(Front(Rect(9, 9, 15, 14)), Expect(untouched)) << "an empty frame";
    FreeActor(a);

    XActor* bare = XActorAlloc(0);
    XActorSetColours(bare, 112, 0);
    EXPECT_EQ(DrawColourOffsetActor(bare, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 10, 10, 1), 0);
    EXPECT_EQ(Front(Rect(9, 9, 15, 14)), Expect(untouched)) << "no cels";
    XActorFree(bare);
}

// Here the draw function is reached through the actor list. The 2 x 2 cel at (10, 10) lands on two
// 144s, which become 0, and two 200s, which become 56 ('u').
TEST_F(ColourOffsetTest, TheDrawPassTintsWhatLiesUnderTheActor) {
    XActor* a = OffsetActor(Cel(0, 0, {"11", "11"}));
    XActorShow(a);
    Ground();
    XActorDrawAll(1);
    EXPECT_EQ(Front(Rect(9, 9, 13, 13)), Expect({"iiii", "i.ui", "iu.i", "iiii"}));
    FreeActor(a);
}

// ------------------------------------------------------------------ shade table

struct Colour {
    // The components run 0..63, the same range as the values below.
    uint8_t red, green, blue;
};

class ShadeTableTest : public ShadeTest {
protected:
    void SetUp() override {
        ShadeTest::SetUp();
        // 0 black, 1 white, 2 and 4 the same dark red, 3 a darker red, 5
        // blue, 6 grey 24, the rest green.
        const Colour colours[] = {{0, 0, 0}, {63, 63, 63}, {41, 0, 0}, {36, 0, 0}, {41, 0, 0}, {0, 0, 63}, {24, 24, 24}};
        // Entries 7..255 are all green, so a target that no listed colour comes near lands on 7.
        XPalette* current = XPalGetCurrent();
        for (int16_t i = 0; i < 256; ++i) {
            const Colour c = i < 7 ? colours[i] : Colour{0, 63, 0};
            XPalSetEntry(current, c.red, c.green, c.blue, i);
        }
    }
    // Shell points at the fixture's own record, which the shade table reads to tell the tour desk
    // from other screens.
    void OnScreen(ScreenId id) {
        record.current = id;
        Shell = &record;
    }
    // A listed palette cycling entries low..high, its cycling on or off.
    XPalette* Cycling(const char* name, uint8_t low, uint8_t high, bool on) {
        // Every colour is (1, 2, 3) with one cycle over low..high. Only the cycle's range and
        // whether it runs matter to the table.
        tools::Pltt pltt;
        pltt.colours.assign(256, tools::PlttColour{1, 2, 3});
        pltt.cycles.push_back(tools::PlttCycle{4915, low, high});
        RegisterPalette(name, tools::PlttBytes(pltt));
        XPalette* p = XPalLoad(name);
        EXPECT_NE(p, nullptr);
        if (on) XPalCycleStart(p);
        return p;
    }
    ShellRecord record;
};

// Each case maps entries to the values they should get. In the first, white (63, 63, 63) moves
// halfway towards black and lands on grey 24, entry 6.
TEST_F(ShadeTableTest, EntriesMoveTowardsTheTargetAndTakeTheNearestUsableEntry) {
    struct Case {
        const char* what;
        ScreenId screen;
        int cycleLow, cycleHigh;  // -1: no cycling palette
        bool cycling;
        std::vector<std::pair<int, int>> entries;  // entry -> table value
    };
    const Case cases[] = {
        {"black target: black stays, white becomes grey 24, dark red and blue go black", 0, -1, -1, false,
         {{0, 0}, {1, 6}, {2, 0}, {3, 0}, {5, 0}, {7, 0}, {255, 0}}},
        {"the tour desk: black goes to the red nearest (39, 0, 0), the first of two equal ones", kRedShadeScreen, -1,
         -1, false, {{0, 2}, {1, 6}, {5, 2}}},
        {"a running cycle over the reds: black takes the grey instead", kRedShadeScreen, 2, 4, true,
         {{0, 6}, {2, 6}, {3, 6}}},
        {"the same cycle stopped: the reds are usable again", kRedShadeScreen, 2, 4, false, {{0, 2}}},
        {"nothing usable within reach: the entry keeps itself", 0, 0, 6, true, {{5, 5}, {0, 7}, {1, 7}}},
        {"no shell record counts as another screen", -1, -1, -1, false, {{0, 0}, {1, 6}}},
    };
    // Each cycling palette is registered under a new name, cyc0, cyc1 and so on.
    int loaded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shell state is reset before each case, so the last case runs with no shell record at
        // all.
        ResetShellState();
        if (c.screen >= 0) OnScreen(c.screen);
        XPalette* cycling = c.cycleLow >= 0 ? Cycling(("cyc" + std::to_string(loaded++)).c_str(), uint8_t(c.cycleLow), uint8_t(c.cycleHigh), c.cycling)
                                            : nullptr;
        BuildShadeTable();
        const uint8_t* table = ShadeTable();
        for (const auto& [entry, value] : c.entries) EXPECT_EQ(table[entry], value) << "entry " << entry;
        // While a cycle runs, no entry may take a colour from its range unless the entry keeps
        // itself.
        for (int i = 0; c.cycling && i < 256; ++i) {
            const bool inRange = table[i] >= c.cycleLow && table[i] <= c.cycleHigh;
            const bool itself = table[i] == i;
            EXPECT_TRUE(!inRange || itself) << "entry " << i << " chose " << int(table[i]) << " of the running cycle";
        }
        // Freeing the whole palette list keeps this case's cycle from reaching the next case.
        if (cycling != nullptr) XPalFreeChain(XPalGetList());
    }
}

// ------------------------------------------------------------------ panels and remapping

TEST_F(ShadeTableTest, APanelGetsItsOutlineAndItsInsideShaded) {
    // The outline is the panel's border, one pixel wide, drawn in 16. The inside is shaded through
    // the table. A panel 2 pixels high or wide has no inside.
    struct Case {
        const char* what;
        XRect panel;
        std::vector<std::string> expected;  // columns 1..8, rows 1..6; 'g' is the outline's 16
    };
    const Case cases[] = {
        {"6 x 4", Rect(2, 2, 8, 6), {"11111111", "1gggggg1", "1g6666g1", "1g6666g1", "1gggggg1", "11111111"}},
        {"3 x 3: one pixel inside", Rect(2, 2, 5, 5),
         {"11111111", "1ggg1111", "1g6g1111", "1ggg1111", "11111111", "11111111"}},
        {"2 pixels high: the outline only", Rect(2, 2, 8, 4),
         {"11111111", "1gggggg1", "1gggggg1", "11111111", "11111111", "11111111"}},
        {"2 pixels wide: the outline only", Rect(2, 2, 4, 6),
         {"11111111", "1gg11111", "1gg11111", "1gg11111", "1gg11111", "11111111"}},
    };
    // With no shell record the target is black, so white (1) inside a panel becomes 6.
    BuildShadeTable();  // white (1) shades to grey 24 (6)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(Rect(0, 0, 20, 20), 1);
        ShadePanel(&c.panel);
        EXPECT_EQ(Front(Rect(1, 1, 9, 7)), Expect(c.expected));
    }
}

// next maps each value to the one after it, so 4 becomes 5, and the 255 poked at (11, 11) wraps to
// 0.
TEST_F(ShadeTest, RemappingReplacesEachPixelThroughTheTableWithinTheClip) {
    uint8_t next[256];
    for (int i = 0; i < 256; ++i) next[i] = static_cast<uint8_t>(i + 1);
    Fill(Rect(0, 0, 320, 200), 4);
    Poke(11, 11, 255);
    // Columns 10..12 and rows 10..11 are remapped, 3 wide and 2 high.
    RemapScreenRect(next, 10, 10, 3, 2);
    EXPECT_EQ(Front(Rect(9, 9, 14, 13)), Expect({"44444", "45554", "45.54", "44444"}));
    // Cut to the canvas and to its clip.
    RemapScreenRect(next, 317, 197, 10, 10);
    EXPECT_EQ(Front(Rect(315, 195, 320, 200)), Expect({"44444", "44444", "44555", "44555", "44555"}));
    // The clip stops at column 100 and row 31, so of the 5 x 5 area at (98, 29) only columns
    // 98..99 and rows 29..30 change.
    XCanvasSetClip(P(Rect(0, 0, 100, 31)));
    RemapScreenRect(next, 98, 29, 5, 5);
    XCanvasResetClip();
    EXPECT_EQ(Front(Rect(97, 28, 102, 33)), Expect({"44444", "45544", "45544", "44444", "44444"}));
}

}  // namespace
