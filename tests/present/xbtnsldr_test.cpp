// XBTNSLDR: sliders under scripted input in the view loop (arrow clicks and
// holds, paging towards the pointer, dragging the thumb past both ends, an
// empty range, the ends of the range), the layout of the thumb, the
// clamping setters, a track too short for the thumb, records, checks.
#include "lib/present/xbtnsldr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/present/xinpattr.h"
#include "tests/present/input_fixture.h"
#include "tools/lib/inpt.h"

namespace {

using inputtest::Act;
using inputtest::Down;
using inputtest::MoveTo;
using inputtest::Note;
using inputtest::Up;
using Log = std::vector<std::string>;

XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// A vertical slider 16 wide and 100 high: arrows (100, 50)-(116, 66) and
// (100, 134)-(116, 150), the track between them 68 high.
const XRect kVertical = R(100, 50, 116, 150);
// A vertical slider 16 wide over the whole 16-bit coordinate range.
const XRect kTallest = R(0, -32768, 16, 32767);

int16_t NoteChanges(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) Note("v" + std::to_string(XBtnSldrGetValue(node)));
    return 1;
}

class XBtnSldrTest : public inputtest::InputFixture {
protected:
    static XInputNode* Slider(XRect rect, int16_t minimum, int16_t maximum, int16_t value, uint8_t page = 4) {
        XInputNode* s = XBtnSldrCreate(nullptr, &rect, 0, NoteChanges, page, 7);
        XBtnSldrSetRange(s, minimum, maximum);
        XBtnSldrSetValue(s, value);
        return s;
    }
    struct Parts {
        XRect decrement, increment, track, thumb;
    };
    static Parts Layout(XInputNode* s, XRect rect) {
        Parts p{};
        XBtnSldrLayout(s, &rect, &p.decrement, &p.increment, &p.track, &p.thumb);
        return p;
    }
};

TEST_F(XBtnSldrTest, InputStepsClampsAndReportsEveryChange) {
    struct Row {
        const char* what;
        int16_t minimum, maximum, value;
        std::vector<Act> script;
        Log expected;
        int16_t after;
    };
    const std::vector<Row> rows = {
        {"a click on the decrement arrow steps once, at the release", 0, 20, 10,
         {MoveTo(0, 108, 55), Down(1, 1), Up(2, 1)}, {"3 v9"}, 9},
        {"a click on the increment arrow", 0, 20, 10, {MoveTo(0, 108, 140), Down(1, 1), Up(2, 1)}, {"3 v11"}, 11},
        {"held: nothing for 4 steps, then one per step; the release adds none", 0, 20, 10,
         {MoveTo(0, 108, 55), Down(1, 1), Up(8, 1)},
         {"3 v10", "4 v10", "5 v10", "6 v10", "7 v9", "8 v8"}, 8},
        {"a click on an arrow at the end of the range keeps the value", 0, 20, 0,
         {MoveTo(0, 108, 55), Down(1, 1), Up(2, 1)}, {"3 v0"}, 0},
        {"the increment arrow at the maximum", 0, 20, 20, {MoveTo(0, 108, 140), Down(1, 1), Up(2, 1)}, {"3 v20"}, 20},
        {"a press on the track below the thumb pages; held, it pages until the thumb reaches the pointer", 0, 20,
         10, {MoveTo(0, 108, 128), Down(1, 1), Up(12, 1)}, {"2 v14", "7 v18"}, 18},
        {"a press above the thumb pages down, clamped at the minimum", 0, 20, 3,
         {MoveTo(0, 108, 68), Down(1, 1), Up(2, 1)}, {"2 v0"}, 0},
        {"dragging the thumb follows the pointer, past either end to the limits", 0, 20, 10,
         {MoveTo(0, 108, 80), Down(1, 1), MoveTo(2, 108, 85), MoveTo(3, 108, 200), MoveTo(4, 108, 0), Up(5, 1)},
         {"3 v15", "4 v20", "5 v0"}, 0},
        {"an empty range: a press on the track is not taken", 5, 5, 5,
         {MoveTo(0, 108, 100), Down(1, 1), Up(2, 1)}, {}, 5},
        {"an empty range: the arrows still step, clamped", 5, 5, 5,
         {MoveTo(0, 108, 140), Down(1, 1), Up(2, 1)}, {"3 v5"}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        inputtest::Recorded().log.clear();
        XInputNode* s = Slider(kVertical, row.minimum, row.maximum, row.value);
        XInputLinkRoot(s);
        int16_t after = -1;
        std::vector<Act> script = row.script;
        script.push_back(inputtest::Do(row.script.back().frame + 1, [&] { after = XBtnSldrGetValue(s); }));
        EXPECT_EQ(Run(script), row.expected);
        EXPECT_EQ(after, row.after);
        ReleaseAll();
    }
}

TEST_F(XBtnSldrTest, TheThumbShowsTheValueAndTheUncoveredPartOfTheRange) {
    struct Row {
        const char* what;
        XRect rect;
        int16_t minimum, maximum, value;
        XRect thumb;
    } rows[] = {
        // Track 68 high, usable 64: a thumb 44 long moving one pixel per unit.
        {"0..20 at 10", kVertical, 0, 20, 10, R(102, 66 + 12, 114, 66 + 12 + 44)},
        {"0..20 at 0", kVertical, 0, 20, 0, R(102, 68, 114, 112)},
        // A range wider than the track: 6 long, travel 58, in proportion.
        {"0..100 at 100", kVertical, 0, 100, 100, R(102, 66 + 60, 114, 66 + 66)},
        {"0..100 at 50", kVertical, 0, 100, 50, R(102, 66 + 31, 114, 66 + 37)},
        // A range that passes 16 bits when subtracted.
        {"-30000..30000 at 30000", kVertical, -30000, 30000, 30000, R(102, 66 + 60, 114, 66 + 66)},
        {"an empty range sits at the start", kVertical, 7, 7, 7, R(102, 68, 114, 68 + 64)},
        {"horizontal, 100 x 16, 0..20 at 10", R(0, 0, 100, 16), 0, 20, 10, R(16 + 12, 2, 16 + 12 + 44, 14)},
        // The whole 16-bit range on the tallest slider there is: a track
        // from -32752 to 32751, usable 65499, a 6-pixel thumb travelling
        // 65493; offsets near 65535 x 65493 pass 32 bits in the product.
        {"-32768..32767 at -32768", kTallest, -32768, 32767, -32768, R(2, -32750, 14, -32744)},
        {"-32768..32767 at 0", kTallest, -32768, 32767, 0, R(2, -4, 14, 2)},
        {"-32768..32767 at 24600", kTallest, -32768, 32767, 24600, R(2, 24581, 14, 24587)},
        {"-32768..32767 at 32767", kTallest, -32768, 32767, 32767, R(2, 32743, 14, 32749)},
        // An inverted range keeps the value at the maximum; the thumb (not
        // drawn) then ends 2 inside the track's end.
        {"inverted 10..5", kVertical, 10, 5, 5, R(102, 63, 114, 132)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XInputNode* s = Slider(row.rect, row.minimum, row.maximum, row.value);
        const Parts p = Layout(s, row.rect);
        EXPECT_TRUE(XRectEqual(&p.thumb, &row.thumb))
            << p.thumb.left << "," << p.thumb.top << "," << p.thumb.right << "," << p.thumb.bottom;
        const int16_t s16 = row.rect.right - row.rect.left < row.rect.bottom - row.rect.top
                                ? row.rect.right - row.rect.left
                                : row.rect.bottom - row.rect.top;
        EXPECT_EQ(p.decrement.right - p.decrement.left, s16);
        EXPECT_EQ(p.decrement.bottom - p.decrement.top, s16);
        EXPECT_EQ(p.increment.bottom, row.rect.bottom);
        EXPECT_EQ(p.increment.right, row.rect.right);
        XInputDestroyTree(s);
    }
}

TEST_F(XBtnSldrTest, WideAndInvertedRangesKeepTheirArithmeticWhole) {
    // Dragging on the tallest slider over the whole range: the track starts
    // at -32750 and the thumb travels 65493, so the product of the range
    // and the position passes 32 bits.
    XInputNode* wide = Slider(kTallest, -32768, 32767, 0);
    const Parts p = Layout(wide, kTallest);
    const struct {
        int16_t y, value;
    } drags[] = {
        {-32768, -32768}, {-32750, -32768}, {0, 3}, {24000, 24018}, {32743, 32767}, {32767, 32767},
    };
    for (const auto& d : drags) {
        EXPECT_EQ(XBtnSldrValueAt(wide, &p.track, &p.thumb, 8, d.y), d.value) << "pointer at " << d.y;
    }
    XInputDestroyTree(wide);

    // The widest inverted range: the value stays the maximum, the thumb's
    // far edge 2 inside the track's end, and neither the track nor the
    // thumb takes a press.
    XInputNode* inverted = Slider(kVertical, 32767, -32768, 0);
    EXPECT_EQ(XBtnSldrGetValue(inverted), -32768);
    EXPECT_EQ(Layout(inverted, kVertical).thumb.bottom, 132);
    XInputLinkRoot(inverted);
    inputtest::Recorded().log.clear();
    int16_t after = 0;
    EXPECT_EQ(Run({MoveTo(0, 108, 100), Down(1, 1), MoveTo(2, 108, 70), Up(3, 1),
                   inputtest::Do(4, [&] { after = XBtnSldrGetValue(inverted); })}),
              Log{});
    EXPECT_EQ(after, -32768);
}

TEST_F(XBtnSldrTest, SettersClampAndTheRecordsValueComesIntoItsRange) {
    XInputNode* s = Slider(kVertical, 0, 20, 10);
    XBtnSldrSetValue(s, 25);
    EXPECT_EQ(XBtnSldrGetValue(s), 20);
    XBtnSldrSetValue(s, -70000);
    EXPECT_EQ(XBtnSldrGetValue(s), 0);
    XBtnSldrSetRange(s, 10, 5);
    EXPECT_EQ(XBtnSldrGetValue(s), 5) << "raised to 10, then lowered to 5; no check for the inverted range";
    int16_t minimum = 0, maximum = 0;
    XBtnSldrGetRange(s, &minimum, &maximum);
    EXPECT_EQ(minimum, 10);
    EXPECT_EQ(maximum, 5);
    XInputDestroyTree(s);

    tools::InptEntry entry{"s", {}, "", {}};
    entry.record.tag = "SLDR";
    entry.record.right = 16;
    entry.record.bottom = 100;
    entry.record.classData = tools::InptSliderData(3, 9, 2, 5);
    RegisterOne("INPT", "slider", tools::InptBytes({{entry}}));
    const XHandle handle = XInputLoadResource("slider");
    XInputNode* built = XInputBuildTree(handle, 0);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->draw, XBtnSldrDraw);
    EXPECT_EQ(XBtnSldrGetValue(built), 3) << "0 lies below the record's range";
    const XBtnSldrData* d = XBtnSldrGetData(built);
    EXPECT_EQ(d->held, 2);
    EXPECT_EQ(d->pageStep, 5);
    EXPECT_NE(built->state & XIN_REDRAW, 0);
    XInputDestroyTree(built);
    // Without values: page step 4, range 0..0.
    entry.record.classData.clear();
    RegisterOne("INPT", "plain", tools::InptBytes({{entry}}));
    const XHandle plain = XInputLoadResource("plain");
    built = XInputBuildTree(plain, 0);
    EXPECT_EQ(XBtnSldrGetData(built)->pageStep, 4);
    XInputDestroyTree(built);
    XMemHdlFree(handle);
    XMemHdlFree(plain);
}

TEST_F(XBtnSldrTest, ATrackTooShortForTheThumbDragsNothingButStillSteps) {
    // 16 x 40: a track of 8, usable 4; the 6-pixel thumb has no travel.
    const XRect rect = R(100, 50, 116, 90);
    XInputNode* s = Slider(rect, 0, 100, 40);
    const Parts p = Layout(s, rect);
    EXPECT_EQ(XBtnSldrValueAt(s, &p.track, &p.thumb, 108, 50), 40);
    EXPECT_EQ(XBtnSldrValueAt(s, &p.track, &p.thumb, 108, 89), 40);
    XInputLinkRoot(s);
    Run({MoveTo(0, 108, 55), Down(1, 1), Up(2, 1), MoveTo(3, 108, 85), Down(4, 1), Up(5, 1)});
    EXPECT_EQ(Logged(), (Log{"3 v39", "6 v40"}));
}

TEST_F(XBtnSldrTest, ChecksNameTheModule) {
    ExpectCheck("second init", XERR_CREATE_MODULE, "XBTNSLDR.C", [] { XBtnSldrInit(); });
    XInputNode* s = Slider(kVertical, 0, 20, 10);
    ExpectCheck("a value outside the range", XERR_BOUNDS, "XBTNSLDR.C", [s] {
        XBtnSldrGetData(s)->value = 21;
        XBtnSldrGetValue(s);
    });
    XBtnSldrGetData(s)->value = 10;
    ExpectCheck("no node", XERR_POINTER, "XBTNSLDR.C", [] { XBtnSldrSetValue(nullptr, 1); });
    XInputDestroyTree(s);
    XBtnSldrShutdown();
    EXPECT_EQ(XInputFindClass(XBTNSLDR_TAG), nullptr);
    ExpectCheck("create before init", XERR_NOT_CREATED, "XBTNSLDR.C",
                [] { XBtnSldrCreate(nullptr, &kVertical, 0, nullptr, 4, 0); });
    XBtnSldrInit();
}

}  // namespace
