// XBTNPUSH: push buttons in the view loop with scripted input (press, drag
// out and release; back in before the release; the second button; a click
// between two polls; keys), their look raised, pressed and without a label
// against the widget styles, labels, and the module's checks.
#include "lib/present/xbtnpush.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xfont.h"
#include "tests/present/input_fixture.h"
#include "tools/lib/font.h"

namespace {

using inputtest::Act;
using inputtest::Click;
using inputtest::Do;
using inputtest::Down;
using inputtest::Key;
using inputtest::MoveTo;
using inputtest::Note;
using inputtest::Up;
using Log = std::vector<std::string>;

// XRect is laid out top, left, bottom, right. R takes its arguments as left, top, right, bottom,
// so R(20, 20, 90, 36) gives a button 70 wide and 16 high whose right and bottom edges lie outside
// it.
XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

const XRect kButton = R(20, 20, 90, 36);

// The callback notes "clicked" only when XInpAttrTakeActivated returns non-zero. The recorder puts
// the frame number in front, as in "5 clicked".
int16_t NoteClicks(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) Note("clicked");
    return 1;
}

class XBtnPushTest : public inputtest::InputFixture {
protected:
    // Font 8 goes in slot 0 and font 6 in slot 1, so both button classes find a font for their
    // labels.
    void SetUp() override {
        InputFixture::SetUp();
        StandardColours();
        RegisterOne("FONT", "font8", tools::FontBytes(tools::DemoFont8()));
        RegisterOne("FONT", "font6", tools::FontBytes(tools::DemoFont6()));
        ASSERT_EQ(XFontLoad("font8", 0), 1);
        ASSERT_EQ(XFontLoad("font6", 1), 1);
        // What a button paints stays until it paints again.
        XViewEraseAllOff();
    }
    // The button's part of the canvas.
    static std::string Look(XRect r = kButton) { return Picture(XCanvasGetFront(), r); }
    // The look the styles give a button, painted on a cleared canvas.
    static std::string Reference(bool small, const char* label, int16_t pressed, XRect r = kButton) {
        // The canvas and clip are cleared so the reference is painted exactly as the button paints
        // itself. small selects the panel and caption (SBTN), otherwise the outlined button and
        // label (BUTN). A null label draws the frame alone.
        XCanvasClear();
        XCanvasResetClip();
        if (small) {
            XStyleDrawPanel(&r, pressed);
            if (label != nullptr) XStyleDrawCaption(label, &r, pressed);
        } else {
            XStyleDrawOutlinedButton(&r, pressed);
            if (label != nullptr) XStyleDrawLabel(label, &r, pressed);
        }
        return Look(r);
    }
};

TEST_F(XBtnPushTest, AButtonIsClickedWhenTheButtonGoesUpOverIt) {
    struct Row {
        const char* what;
        std::vector<Act> script;
        Log expected;
    };
    // Only one button is linked in each row, so the root list's first node is that button.
    const auto pressed = [] { Note("pressed " + std::to_string(XBtnPushGetData(XInputGetRootList())->pressed)); };
    // Scripted moves to (89, 35) land inside the button and (90, 30) lands just outside it,
    // because the right edge is exclusive. Row two therefore clicks, at frame 5 after the release
    // at frame 4, while the release at x 90 gives nothing. In the key row, XIoPeekKey shows 0 at
    // frame 2: the key was consumed even though the button did not take it.
    const std::vector<Row> rows = {
        {"press, drag out, release: no click",
         {MoveTo(0, 30, 30), Down(1, 1), Do(2, pressed), MoveTo(2, 200, 150), Do(3, pressed), Up(3, 1),
          Do(4, pressed)},
         {"2 pressed 1", "3 pressed 0", "4 pressed 0"}},
        {"press, drag out, back in, release: a click",
         {MoveTo(0, 30, 30), Down(1, 1), MoveTo(2, 200, 150), MoveTo(3, 89, 35), Do(4, pressed), Up(4, 1)},
         {"4 pressed 1", "5 clicked"}},
        {"the second button clicks as the first does",
         {MoveTo(0, 30, 30), Down(1, 2), Up(2, 2)},
         {"3 clicked"}},
        {"a click between two polls",
         {MoveTo(0, 30, 30), Click(1, 1)},
         {"3 clicked"}},
        {"a release just outside the rect after a drag there: no click",
         {MoveTo(0, 30, 30), Down(1, 1), MoveTo(2, 90, 30), Up(3, 1)},
         {}},
        {"a key is not taken, but consumed, being offered to a focused node",
         {Key(0, "A"), Do(2, [] { Note("pending " + std::to_string(XIoPeekKey())); })},
         {"2 pending 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        inputtest::Recorded().log.clear();
        // Each row links a fresh button and ReleaseAll tears it down, so no press state carries
        // over between rows.
        XInputLinkRoot(XBtnPushCreate(nullptr, &kButton, 0, NoteClicks, "OK", 1));
        EXPECT_EQ(Run(row.script), row.expected);
        ReleaseAll();
    }
}

TEST_F(XBtnPushTest, AButtonLooksPressedWhileHeldOverItAndRaisedAgainAfter) {
    std::vector<std::string> looks;
    const auto look = [&looks] { looks.push_back(Look()); };
    XInputLinkRoot(XBtnPushCreate(nullptr, &kButton, 0, nullptr, "OK", 1));
    // Looks are sampled at frames 0, 2, 3 and 4: before the press, while held over the button,
    // after the drag out, and after the release. Dragging out already restores the raised look.
    Run({Do(0, look), MoveTo(0, 30, 30), Down(1, 1), Do(2, look), MoveTo(2, 200, 150), Do(3, look), Up(3, 1),
         Do(4, look)});
    ASSERT_EQ(looks.size(), 4u);
    const std::string raised = Reference(false, "OK", 0), down = Reference(false, "OK", 1);
    EXPECT_NE(raised, down);
    EXPECT_EQ(looks[0], raised);
    EXPECT_EQ(looks[1], down);
    EXPECT_EQ(looks[2], raised) << "dragged out";
    EXPECT_EQ(looks[3], raised) << "released";
}

TEST_F(XBtnPushTest, BothClassesPaintTheirStyleWithOrWithoutALabel) {
    struct Row {
        const char* what;
        bool small;
        const char* label;
        int16_t pressed;
    } rows[] = {
        {"BUTN", false, "Start", 0}, {"BUTN pressed", false, "Start", 1}, {"BUTN without a label", false, nullptr, 0},
        {"SBTN", true, "Quit", 0},   {"SBTN pressed", true, "Quit", 1},   {"SBTN without a label", true, nullptr, 1},
    };
    std::vector<std::string> looks;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XInputNode* b = row.small ? XBtnPushCreateSmall(nullptr, &kButton, 0, nullptr, row.label, 0)
                                  : XBtnPushCreate(nullptr, &kButton, 0, nullptr, row.label, 0);
        // pressed is set directly, so each look can be drawn without scripted input.
        XBtnPushGetData(b)->pressed = row.pressed;
        XCanvasClear();
        XInpCallDrawTree(b, nullptr, nullptr, 0);  // new nodes carry XIN_REDRAW
        const std::string drawn = Look();
        looks.push_back(drawn);
        EXPECT_EQ(drawn, Reference(row.small, row.label, row.pressed));
        XCanvasClear();
        const std::string blank = Look();
        // The first draw cleared XIN_REDRAW, so this second call paints nothing over the cleared
        // canvas.
        XInpCallDrawTree(b, nullptr, nullptr, 0);
        EXPECT_EQ(Look(), blank) << "painted only when asked";
        XInputDestroyTree(b);
    }
    // With a label and without one, the looks must differ for both classes.
    EXPECT_NE(looks[0], looks[2]);
    EXPECT_NE(looks[3], looks[5]);
}

TEST_F(XBtnPushTest, LabelsAreCopiesAndCanBeReplaced) {
    const int16_t handles = XMemHandleCount;
    char text[] = "First";
    XInputNode* b = XBtnPushCreate(nullptr, &kButton, 0, nullptr, text, 4);
    // Changing the caller's buffer after create leaves the label at "First", which shows the label
    // is a copy.
    text[0] = 'X';
    auto label = [b] {
        const XBtnPushData* data = XBtnPushGetData(b);
        if (data->label == 0) return std::string("(none)");
        std::string s = static_cast<const char*>(XMemHdlLock(data->label));
        XMemHdlUnlock(data->label);
        return s;
    };
    EXPECT_EQ(label(), "First");
    EXPECT_EQ(b->id, 4);
    EXPECT_EQ(b->mode, XIN_MODE_DRAG);
    EXPECT_EQ(b->state, XIN_DEFAULT_STATE);
    // With the redraw flag cleared first, the check below can show that SetLabel alone sets it
    // again.
    XInpAttrClearRedraw(b);
    XBtnPushSetLabel(b, "A much longer label than before");
    EXPECT_EQ(label(), "A much longer label than before");
    EXPECT_NE(XInpAttrNeedsRedraw(b), 0);
    XBtnPushSetLabel(b, "Short");
    EXPECT_EQ(label(), "Short");
    // A null label leaves an empty string rather than handle 0, while a button created with no
    // label holds 0 until SetLabel gives it one.
    XBtnPushSetLabel(b, nullptr);
    EXPECT_EQ(label(), "");
    XInputNode* bare = XBtnPushCreateSmall(nullptr, &kButton, 0, nullptr, nullptr, 0);
    EXPECT_EQ(label(), "");
    EXPECT_EQ(XBtnPushGetData(bare)->label, 0);
    XBtnPushSetLabel(bare, "Now");
    EXPECT_NE(XBtnPushGetData(bare)->label, 0);
    // XBtnPushGetData returns null for a node that is not a push button. The child is destroyed
    // along with b's tree, which the handle count then confirms.
    EXPECT_EQ(XBtnPushGetData(XInputCreateChild(b, &kButton, 0, 0)), nullptr) << "not a button";
    XInputDestroyTree(b);
    XInputDestroyTree(bare);
    EXPECT_EQ(XMemHandleCount, handles);
    // Push buttons take no keys.
    XInputNode* k = XBtnPushCreate(nullptr, &kButton, 0, nullptr, "K", 0);
    // A key ('a') is refused with 0, while a call with no key returns 1.
    EXPECT_EQ(XBtnPushInput(k, &kButton, &kButton, 'a', XIN_EVENT_NONE, XIN_EVENT_NONE, 0, 0), 0);
    EXPECT_EQ(XBtnPushInput(k, &kButton, &kButton, 0, XIN_EVENT_NONE, XIN_EVENT_NONE, 0, 0), 1);
    XInputDestroyTree(k);
}

TEST_F(XBtnPushTest, ChecksNameTheModule) {
    // Shutdown removes both BUTN and SBTN. Create then fails with XERR_NOT_CREATED, and re-init
    // restores SBTN with XBtnPushFromRecord and XBtnPushDestroy as its hooks.
    ExpectCheck("second init", XERR_CREATE_MODULE, "XBTNPUSH.C", [] { XBtnPushInit(); });
    XBtnPushShutdown();
    EXPECT_EQ(XInputFindClass(XBTNPUSH_TAG_BUTN), nullptr);
    EXPECT_EQ(XInputFindClass(XBTNPUSH_TAG_SBTN), nullptr);
    ExpectCheck("create before init", XERR_NOT_CREATED, "XBTNPUSH.C",
                [] { XBtnPushCreate(nullptr, &kButton, 0, nullptr, "x", 0); });
    XBtnPushInit();
    const XInputClass* c = XInputFindClass(XBTNPUSH_TAG_SBTN);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->create, XBtnPushFromRecord);
    EXPECT_EQ(c->destroy, XBtnPushDestroy);
}

}  // namespace
