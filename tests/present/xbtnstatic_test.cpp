// XBTNTEXT and XBTNCHK: the frame's title set into its top edge, static
// text, the check box toggling only at a release over it with its mark
// showing what a release would give, the box's place in rects of several
// heights, records, checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xbtnchk.h"
#include "lib/present/xbtntext.h"
#include "lib/present/xfont.h"
#include "lib/present/xstyle.h"
#include "tests/present/input_fixture.h"
#include "tools/lib/font.h"
#include "tools/lib/inpt.h"

namespace {

using inputtest::Act;
using inputtest::Do;
using inputtest::Down;
using inputtest::MoveTo;
using inputtest::Note;
using inputtest::Up;
using Log = std::vector<std::string>;

XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// The check box's rect is 100 wide and 20 high at (20, 20). Only its leftmost 12 columns hold the
// box.
const XRect kCheck = R(20, 20, 120, 40);

// The note records XBtnChkIsChecked after the toggle, so "ticked 1" means it went from clear to
// checked.
int16_t NoteToggles(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) Note("ticked " + std::to_string(XBtnChkIsChecked(node)));
    return 1;
}

class XBtnStaticTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        StandardColours();
        RegisterOne("FONT", "font8", tools::FontBytes(tools::DemoFont8()));
        ASSERT_EQ(XFontLoad("font8", 0), 1);
        XViewEraseAllOff();
    }
    // At reads the front canvas as rows 320 pixels wide.
    static uint8_t At(int x, int y) { return Pixels(XCanvasGetFront())[size_t(y) * 320 + size_t(x)]; }
};

TEST_F(XBtnStaticTest, AFramesTitleSitsAcrossItsTopEdgeInABoxFourPixelsWider) {
    const XRect rect = R(10, 10, 110, 60);
    XInputNode* frame = XBtnTextCreateFrame(nullptr, &rect, 0, nullptr, "Opt", 0);
    XCanvasClear();
    XInpCallDrawTree(frame, nullptr, nullptr, 1);
    XFontSelect(0);
    const int h = XFontGetHeight(0), w = XFontStringWidth("Opt");
    // The frame's top line runs half the font's height below the rect's top. The title's box is
    // the text centred in the rect's 100 pixels and widened by 2 on each side. For a width of 18,
    // left = 10 + 41 - 2 = 49 and right = 49 + 22 = 71. That box reaches from the rect's top down
    // one font height.
    const int line = 10 + h / 2;
    const int left = 10 + (100 - w) / 2 - 2, right = left + w + 4;
    const uint8_t face = uint8_t(XStyleFaceColour());
    // The face and the frame colour must differ, or the checks below could not tell the line from
    // the gap.
    ASSERT_NE(face, XBTNTEXT_COLOUR);
    XRect box{};
    XBtnTextTitleBox(&rect, int16_t(w), &box);
    EXPECT_TRUE(XRectEqual(&box, P(R(int16_t(left), 10, int16_t(right), int16_t(10 + h)))));
    EXPECT_EQ(At(10, line), XBTNTEXT_COLOUR) << "the frame's corner, half the font's height down";
    EXPECT_EQ(At(10, 10), face) << "above the frame: the face";
    // The bottom and right edges are drawn on the rect's last row (59) and last column (109),
    // inside its exclusive edges.
    EXPECT_EQ(At(10, 59), XBTNTEXT_COLOUR);
    EXPECT_EQ(At(109, 40), XBTNTEXT_COLOUR);
    EXPECT_EQ(At(left - 1, line), XBTNTEXT_COLOUR);
    EXPECT_EQ(At(left, line), face) << "the title's box cuts the line";
    EXPECT_EQ(At(left + 1, line), face);
    EXPECT_EQ(At(right - 1, line), face);
    EXPECT_EQ(At(right, line), XBTNTEXT_COLOUR);
    // At least one pixel in the title's box must be in the frame colour, which shows the title
    // text itself was drawn.
    int titled = 0;
    for (int x = left; x < right; ++x)
        for (int y = 10; y < 10 + h; ++y) titled += At(x, y) == XBTNTEXT_COLOUR;
    EXPECT_GT(titled, 0) << "the title in the frame's colour";
    XInputDestroyTree(frame);

    // Without a title the frame runs along the rect's top; TEXT has none.
    XInputNode* bare = XBtnTextCreateFrame(nullptr, &rect, 0, nullptr, nullptr, 0);
    XCanvasClear();
    XInpCallDrawTree(bare, nullptr, nullptr, 1);
    // With no title, the top line sits on y 10 itself. TEXT draws no frame, so both the corner and
    // the line's height stay the face.
    EXPECT_EQ(At(60, 10), XBTNTEXT_COLOUR);
    XInputDestroyTree(bare);
    XInputNode* text = XBtnTextCreate(nullptr, &rect, 0, nullptr, "Opt", 0);
    XCanvasClear();
    XInpCallDrawTree(text, nullptr, nullptr, 1);
    EXPECT_EQ(At(10, 10), face);
    EXPECT_EQ(At(10, line), face);
    XInputDestroyTree(text);
}

TEST_F(XBtnStaticTest, ACheckBoxTogglesOnlyAtAReleaseOverIt) {
    struct Row {
        const char* what;
        std::vector<Act> script;
        Log expected;
    };
    // The mark is sampled 3 pixels inside the box, where a tick paints XRemapColour(1).
    const auto mark = [this] {
        XRect box{};
        XBtnChkBox(&kCheck, &box);
        Note(std::string("mark ") + (At(box.left + 3, box.top + 3) == XRemapColour(1) ? "on" : "off"));
    };
    const std::vector<Row> rows = {
        {"press and release over it",
         {MoveTo(0, 25, 30), Do(0, mark), Down(1, 1), Do(2, mark), Up(2, 1), Do(3, mark)},
         {"0 mark off", "2 mark on", "3 ticked 1", "3 mark on"}},
        {"dragged out while held: the mark returns, no toggle",
         {MoveTo(0, 25, 30), Down(1, 1), Do(2, mark), MoveTo(2, 200, 150), Do(3, mark), Up(3, 1), Do(4, mark)},
         {"2 mark on", "3 mark off", "4 mark off"}},
        {"the second button", {MoveTo(0, 110, 22), Down(1, 2), Up(2, 2)}, {"3 ticked 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        inputtest::Recorded().log.clear();
        XInputLinkRoot(XBtnChkCreate(nullptr, &kCheck, 0, NoteToggles, "Sound", 1));
        EXPECT_EQ(Run(row.script), row.expected);
        ReleaseAll();
    }
}

TEST_F(XBtnStaticTest, TheBoxIsTwelveSquareCentredInRectsAtLeastThatHigh) {
    struct Row {
        XRect rect;
        XRect box;
    } rows[] = {
        {R(20, 20, 120, 40), R(20, 24, 32, 36)},  // 20 high: 4 pixels down
        {R(0, 0, 50, 12), R(0, 0, 12, 12)},
        {R(0, 0, 50, 21), R(0, 4, 12, 17)},       // halves rounded down
        {R(0, 0, 50, 8), R(0, 0, 12, 8)},         // lower than the box: as high as the rect
    };
    for (const Row& row : rows) {
        XRect box{};
        XBtnChkBox(&row.rect, &box);
        EXPECT_TRUE(XRectEqual(&box, &row.box)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
    }
    XInputNode* c = XBtnChkCreate(nullptr, &kCheck, 0, nullptr, nullptr, 0);
    XBtnChkSetChecked(c, 1);
    EXPECT_EQ(XBtnChkIsChecked(c), 1);
    XCanvasClear();
    XInpCallDrawTree(c, nullptr, nullptr, 0);  // XIN_REDRAW from the setter
    // The tick fills the box inset by 3: pixels 3 and 8 in are marked, pixel 2 in is not.
    EXPECT_EQ(At(20 + 3, 24 + 3), XRemapColour(1));
    EXPECT_EQ(At(20 + 8, 24 + 8), XRemapColour(1));
    EXPECT_NE(At(20 + 2, 24 + 2), XRemapColour(1)) << "inset by 3";
    XInputDestroyTree(c);
}

TEST_F(XBtnStaticTest, RecordsGiveColourTextAndTick) {
    tools::InptEntry check{"c", {}, "Sound", {}};
    check.record.tag = "CHCK";
    check.record.right = 80;
    check.record.bottom = 12;
    // The class data gives colour 15 and a tick. The record's state 0x0003 is kept exactly as
    // written.
    check.record.state = 0x0003;
    check.record.classData = tools::InptCheckData(15, 1);
    tools::InptEntry title{"f", {}, "Options", {}};
    title.record.tag = "FRAM";
    title.record.classData = tools::InptColourData(12);
    // TEXT is a copy of the frame entry with its class data removed, so it falls back to
    // XBTNTEXT_COLOUR.
    tools::InptEntry text = title;
    text.record.tag = "TEXT";
    text.record.classData.clear();
    RegisterOne("INPT", "statics", tools::InptBytes({{check}, {title}, {text}}));
    const XHandle handle = XInputLoadResource("statics");
    XInputNode* c = XInputBuildTree(handle, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->state, 0x0003) << "the state as stored";
    EXPECT_EQ(XBtnChkGetData(c)->colour, 15);
    EXPECT_EQ(XBtnChkIsChecked(c), 1);
    XInputNode* f = XInputBuildTree(handle, 1);
    EXPECT_EQ(f->tag, XBTNTEXT_TAG_FRAM);
    EXPECT_EQ(XBtnTextGetData(f)->colour, 12);
    EXPECT_NE(f->state & XIN_REDRAW, 0);
    XInputNode* t = XInputBuildTree(handle, 2);
    EXPECT_EQ(t->tag, XBTNTEXT_TAG_TEXT);
    EXPECT_EQ(XBtnTextGetData(t)->colour, XBTNTEXT_COLOUR);
    for (XInputNode* n : {c, f, t}) XInputDestroyTree(n);
    XMemHdlFree(handle);
}

TEST_F(XBtnStaticTest, ChecksNameTheirModules) {
    // Each module's checks name its own source file. After both shutdowns, creating either class
    // fails with XERR_NOT_CREATED. The final inits leave both classes registered again.
    ExpectCheck("second init", XERR_CREATE_MODULE, "XBTNTEXT.C", [] { XBtnTextInit(); });
    ExpectCheck("second init", XERR_CREATE_MODULE, "XBTNCHK.C", [] { XBtnChkInit(); });
    XBtnChkShutdown();
    XBtnTextShutdown();
    EXPECT_EQ(XInputFindClass(XBTNTEXT_TAG_FRAM), nullptr);
    ExpectCheck("create before init", XERR_NOT_CREATED, "XBTNTEXT.C",
                [] { XBtnTextCreate(nullptr, &kCheck, 0, nullptr, "", 0); });
    ExpectCheck("create before init", XERR_NOT_CREATED, "XBTNCHK.C",
                [] { XBtnChkCreate(nullptr, &kCheck, 0, nullptr, "", 0); });
    XBtnTextInit();
    XBtnChkInit();
}

}  // namespace
