// The demo data set's palettes through the library: the standard palette
// of the game's resource file shows and carries every logical colour
// exactly, the installer's two palettes fill the two halves; the test
// palettes cycle, show partly and fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "tests/present/present_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace {

using presenttest::Rgb;

class DemoPalettesTest : public presenttest::PresentFixture {
protected:
    void SetUp() override {
        PresentFixture::SetUp();
        tools::DemoTree tree = tools::DemoTreeCreate(drives.root);
        demo_cache::Build(tree);
    }
    XResFile* Open(const char* path) {
        XResFile* file = XResOpenFile(path);
        if (file != nullptr) registered.push_back(file);
        return file;
    }
};

TEST_F(DemoPalettesTest, TheStandardPaletteShowsAndHoldsEveryLogicalColour) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\DRAVON.PQD"), nullptr);
    XPalette* standard = XPalLoad("standard");
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->first, 0);
    EXPECT_EQ(standard->count, 256);

    XPalShow(standard);
    EXPECT_EQ(XPalIsShown(standard), 1);
    for (int16_t i = 0; i < 256; ++i) {
        if (Entry(standard, i) != Rgb{63, 63, 63}) {
            EXPECT_EQ(Dac(i), Entry(standard, i)) << i;
        }
    }
    XRemapBuild();
    for (int16_t logical = 0; logical < XREMAP_COLOURS; ++logical) {
        const tools::PlttColour c = tools::DemoReferenceColour8(logical);
        const uint16_t index = XRemapColour(logical);
        EXPECT_EQ(Entry(standard, int16_t(index)),
                  (Rgb{uint8_t(c.red >> 2), uint8_t(c.green >> 2), uint8_t(c.blue >> 2)}))
            << "logical colour " << logical << " at entry " << index;
        EXPECT_LE(index, 32 + logical) << logical;
    }
    // The colours the library and the screens draw with by number stand apart.
    const int16_t contrasting[] = {0, 1, 2, 15, 16, 26};
    for (int16_t a : contrasting)
        for (int16_t b : contrasting)
            if (a < b) {
                EXPECT_NE(Entry(standard, a), Entry(standard, b)) << a << " and " << b;
            }
}

// The installer shows its background palette and then its standard one:
// the two halves of the DAC stay apart, and the logical colours still find
// their exact reference colours in the lower half.
TEST_F(DemoPalettesTest, TheInstallersPalettesFillTheTwoHalves) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\DRAVON.PQD"), nullptr);
    XPalette* game = XPalLoad("standard");
    ASSERT_NE(Open("D:\\QENDEMO\\RESOURCE\\INSTALL.PQD"), nullptr);
    XPalette* standard = XPalLoad("standard");
    XPalette* back = XPalLoad("back");
    XPalette* backlow = XPalLoad("backlow");
    for (XPalette* p : {game, standard, back, backlow}) ASSERT_NE(p, nullptr);
    EXPECT_EQ((std::vector<int16_t>{standard->first, standard->count}), (std::vector<int16_t>{0, 128}));
    EXPECT_EQ((std::vector<int16_t>{back->first, back->count}), (std::vector<int16_t>{128, 128}));
    EXPECT_EQ(XPalEqual(back, backlow, 128, 128, 128), 1);
    EXPECT_EQ(XPalEqual(game, standard, 0, 128, 0), 1);

    XPalShow(back);
    XPalShow(standard);
    for (int16_t i = 0; i < 256; ++i) {
        const Rgb expected = Entry(i < 128 ? standard : back, i);
        if (expected != Rgb{63, 63, 63}) {
            EXPECT_EQ(Dac(i), expected) << i;
        }
    }
    XRemapBuild();
    for (int16_t logical = 0; logical < XREMAP_COLOURS; ++logical) {
        const tools::PlttColour c = tools::DemoReferenceColour8(logical);
        const uint16_t index = XRemapColour(logical);
        EXPECT_LT(index, 128) << logical;
        EXPECT_EQ(Entry(standard, int16_t(index)),
                  (Rgb{uint8_t(c.red >> 2), uint8_t(c.green >> 2), uint8_t(c.blue >> 2)}))
            << "logical colour " << logical;
    }
}

TEST_F(DemoPalettesTest, TheTestPalettesCycleShowPartlyAndFade) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\TEST.PQD"), nullptr);
    XPalette* test = XPalLoad("test");
    XPalette* cycling = XPalLoad("cycling");
    XPalette* partial = XPalLoad("partial");
    ASSERT_NE(test, nullptr);
    ASSERT_NE(cycling, nullptr);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(XPalGetList(), test);
    EXPECT_EQ(test->next, cycling);
    EXPECT_EQ(cycling->next, partial);
    EXPECT_EQ(test->count, 255);
    EXPECT_EQ(partial->first, 16);
    EXPECT_EQ(partial->last, 31);
    ASSERT_EQ(cycling->cycleCount, 2);
    EXPECT_EQ(cycling->cycles[0].speed, 1);
    EXPECT_EQ(cycling->cycles[1].speed, 3);
    EXPECT_EQ(cycling->cycles[1].direction, -1);

    XPalShow(test);
    XPalShow(cycling);
    const Rgb first = Dac(96);
    XPalCycleStart(cycling);
    XPalCycleStepAt(1);
    EXPECT_EQ(Dac(97), first);  // entry 96's colour moved up by one
    EXPECT_EQ(Dac(96), Entry(cycling, 111));
    XPalCycleStopAll();
    EXPECT_EQ(Dac(96), first);

    const Rgb outside = Dac(32);
    XPalShow(partial);
    EXPECT_EQ(Dac(16), Entry(partial, 16));
    EXPECT_EQ(Dac(32), outside);

    // Half way from the shown palette to black: falling values truncate
    // toward their start (63 gives 32).
    XPalCurrentToSource(0, 0, 255);
    XPalFadeStep(XPAL_FADE_SOURCE_TO_COLOUR, 0, 255, 128, 0, 0, 0);
    XPalUploadAll();
    EXPECT_EQ(Entry(XPalGetSource(), 15), (Rgb{63, 63, 63}));
    EXPECT_EQ(Dac(15), (Rgb{32, 32, 32}));
    const Rgb blue = Entry(XPalGetSource(), 1);
    EXPECT_EQ(Dac(1), (Rgb{uint8_t(blue.red - blue.red / 2), uint8_t(blue.green - blue.green / 2),
                           uint8_t(blue.blue - blue.blue / 2)}));
}

}  // namespace
