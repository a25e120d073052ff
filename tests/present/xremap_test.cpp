// XREMAP: the logical colours before and after a build on palettes with
// exact copies, ties, no near entry at all, and the module's checks.
#include "lib/present/xremap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xpal.h"
#include "tests/present/present_fixture.h"
#include "tools/lib/demo_present.h"

namespace {

using presenttest::Rgb;

Rgb Reference6(int logical) {
    const tools::PlttColour c = tools::DemoReferenceColour8(logical);
    return Rgb{uint8_t(c.red >> 2), uint8_t(c.green >> 2), uint8_t(c.blue >> 2)};
}

class XRemapTest : public presenttest::PresentFixture {
protected:
    static void SetCurrent(int16_t index, Rgb c) { XPalSetEntry(XPalGetCurrent(), c.red, c.green, c.blue, index); }
};

TEST_F(XRemapTest, BeforeAnyBuildEveryLogicalColourIsEntryZero) {
    for (int16_t logical = 0; logical < XREMAP_COLOURS; ++logical) EXPECT_EQ(XRemapColour(logical), 0) << logical;
}

TEST_F(XRemapTest, ExactCopiesAnywhereMapToTheirFirstPosition) {
    // Entry i holds reference (7i mod 37): every reference several times.
    for (int16_t i = 0; i < 256; ++i) SetCurrent(i, Reference6(i * 7 % 37));
    XRemapBuild();
    for (int16_t logical = 0; logical < XREMAP_COLOURS; ++logical) {
        int first = 0;
        while (first * 7 % 37 != logical) ++first;
        EXPECT_EQ(XRemapColour(logical), first) << logical;
    }
}

TEST_F(XRemapTest, TiesKeepTheLowestEntry) {
    XPalFill(XPalGetCurrent(), 63, 63, 0, 0, 256);
    SetCurrent(5, Rgb{0, 0, 0});
    SetCurrent(0, Rgb{0, 0, 0});
    SetCurrent(9, Rgb{0, 0, 1});
    XRemapBuild();
    EXPECT_EQ(XRemapColour(0), 0);
    SetCurrent(0, Rgb{1, 0, 0});  // now 5 is the first exact black
    XRemapBuild();
    EXPECT_EQ(XRemapColour(0), 5);
}

TEST_F(XRemapTest, WithNoEntryNearEnoughALogicalColourKeepsItsOwnNumber) {
    XPalFill(XPalGetCurrent(), 0, 0, 0, 0, 256);
    XRemapBuild();
    for (int16_t logical = 0; logical < XREMAP_COLOURS; ++logical) {
        const bool farFromBlack = (logical >= 4 && logical <= 6) || logical == 29 || logical == 30 || logical >= 35;
        EXPECT_EQ(XRemapColour(logical), farFromBlack ? logical : 0) << logical;
    }
    // Grey 168 is 3 x 42 x 42 = 5292 from black; one entry at grey 40 is
    // 3 x 2 x 2 = 12 away and takes it.
    SetCurrent(77, Rgb{40, 40, 40});
    XRemapBuild();
    EXPECT_EQ(XRemapColour(4), 77);
}

TEST_F(XRemapTest, ChecksNameTheModule) {
    const struct {
        const char* what;
        int16_t code;
        std::function<void()> body;
    } rows[] = {
        {"logical colour 37", XERR_BOUNDS, [] { XRemapColour(37); }},
        {"negative logical colour", XERR_BOUNDS, [] { XRemapColour(-1); }},
        {"lowest negative", XERR_BOUNDS, [] { XRemapColour(-32768); }},
        {"second init", XERR_CREATE_MODULE, [] { XRemapInit(); }},
    };
    for (const auto& row : rows) ExpectCheck(row.what, row.code, "XREMAP.C", row.body);
    XRemapShutdown();
    ExpectCheck("build before init", XERR_NOT_CREATED, "XREMAP.C", [] { XRemapBuild(); });
    ExpectCheck("colour before init", XERR_NOT_CREATED, "XREMAP.C", [] { XRemapColour(0); });
    XRemapInit();
}

}  // namespace
