// XBTNSTR: text fields typed into through the input dispatch (filter mode
// 2, a refused key consumed all the same, arrow keys), the filter modes,
// the 255-character limit and the text read back into buffers of two
// sizes, Backspace and Delete, the focus and its caret moving between two
// fields and blinking with the clock, records, checks.
#include "lib/present/xbtnstr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xfont.h"
#include "lib/present/xstyle.h"
#include "tests/present/input_fixture.h"
#include "tools/lib/font.h"
#include "tools/lib/inpt.h"

namespace {

using inputtest::Click;
using inputtest::Do;
using inputtest::Key;
using inputtest::MoveTo;
using inputtest::Note;
using Log = std::vector<std::string>;

XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

const XRect kFirst = R(20, 20, 150, 36);
const XRect kSecond = R(20, 60, 150, 76);

std::string TextOf(XInputNode* field) {
    char buffer[XBTNSTR_BUFFER];
    XBtnStrGetText(field, buffer, sizeof buffer);
    return buffer;
}

int16_t NoteText(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) Note(std::string(1, char(node->id)) + " \"" + TextOf(node) + "\"");
    return 1;
}

class XBtnStrTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        StandardColours();
        RegisterOne("FONT", "font8", tools::FontBytes(tools::DemoFont8()));
        ASSERT_EQ(XFontLoad("font8", 0), 1);
        XViewEraseAllOff();
    }
    static XInputNode* Field(XRect rect, const char* text, uint8_t filter, char name) {
        return XBtnStrCreate(nullptr, &rect, 0, NoteText, text, filter, name);
    }
    // The caret's first pixel of a field holding `text`.
    static uint8_t CaretPixel(XRect rect, const char* text) {
        XFontSelect(0);
        const int x = rect.left + 4 + XFontStringWidth(text), y = rect.top + 11;
        return Pixels(XCanvasGetFront())[size_t(y) * 320 + size_t(x)];
    }
    static int16_t Press(XInputNode* field, uint16_t key) {
        return XBtnStrInput(field, &kFirst, &kFirst, key, XIN_EVENT_NONE, XIN_EVENT_NONE, 0, 0);
    }
};

TEST_F(XBtnStrTest, TypingGoesToTheFocusedFieldOnlyAndEveryTakenKeyIsReported) {
    XInputNode* a = Field(kFirst, "", 2, 'a');
    XInputNode* b = Field(kSecond, "", 0, 'b');
    XInputLinkRoot(a);
    XInputLinkRoot(b);
    const Log log = Run({Key(0, "minus"),                   // no field has the focus yet
                         MoveTo(1, 30, 25), Click(2, 1),    // the first field takes it
                         Key(4, "minus"), Key(5, "1"), Key(6, "minus"), Key(7, "2"), Key(8, "left"),
                         MoveTo(9, 30, 65), Click(10, 1),   // the second field takes it
                         Key(12, "x"), Key(13, "backspace"),
                         // The refused keys are not taken by the field.
                         Do(14, [a] { Note("refused " + std::to_string(Press(a, '-') + Press(a, 0x4B00))); })});
    EXPECT_EQ(log, (Log{"3 a \"\"", "5 a \"-\"", "6 a \"-1\"", "8 a \"-12\"", "11 b \"\"", "13 b \"x\"",
                        "14 b \"\"", "14 refused 0"}));
}

TEST_F(XBtnStrTest, FilterModesAcceptTheirKeysOnly) {
    struct Row {
        uint8_t filter;
        const char* accepted;
        const char* refused;
    } rows[] = {
        {0, " !09AZaz~", "\x1F\x7F"},
        {1, "AZaz", "@[`{09 -_"},
        {2, "09", "-a /:"},  // "-" into a field that holds something
        {3, "AZaz09_-", " !.~/"},
        {4, "", "aA0 -"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.filter));
        for (const char* k = row.accepted; *k != '\0'; ++k) EXPECT_EQ(XBtnStrAccepts(row.filter, uint8_t(*k), 1), 1) << *k;
        for (const char* k = row.refused; *k != '\0'; ++k) EXPECT_EQ(XBtnStrAccepts(row.filter, uint8_t(*k), 1), 0) << *k;
        // Arrow and function keys, and codes of 256 and above, in every mode.
        for (uint16_t key : {0x4B00, 0x3B00, 0x0100, 0x0141}) EXPECT_EQ(XBtnStrAccepts(row.filter, key, 0), 0) << key;
    }
    EXPECT_EQ(XBtnStrAccepts(2, '-', 0), 1) << "the first character of an empty field";
}

TEST_F(XBtnStrTest, TheTextHoldsAtMost255CharactersAndComesBackWhole) {
    const std::string full(255, 'k');
    XInputNode* f = Field(kFirst, (full + "overflow").c_str(), 0, 'f');
    EXPECT_EQ(TextOf(f), full) << "the initial text is cut to 255";
    EXPECT_EQ(Press(f, 'z'), 0) << "the 256th character is refused";
    char small[255];
    XBtnStrGetText(f, small, sizeof small);
    EXPECT_EQ(std::string(small), full.substr(0, 254));
    char whole[256];
    XBtnStrGetText(f, whole, sizeof whole);
    EXPECT_EQ(std::string(whole), full) << "a buffer for all 255 loses nothing";
    // Delete and Backspace take the last character; on an empty field they
    // are taken and change nothing.
    EXPECT_EQ(Press(f, XBTNSTR_KEY_DELETE), 1);
    EXPECT_EQ(TextOf(f), full.substr(0, 254));
    XInputNode* e = Field(kSecond, nullptr, 0, 'e');
    e->state &= static_cast<uint16_t>(~XIN_ACTIVATED);
    EXPECT_EQ(Press(e, XBTNSTR_KEY_BACKSPACE), 1);
    EXPECT_EQ(TextOf(e), "");
    EXPECT_NE(e->state & XIN_ACTIVATED, 0);
    char buffer[XBTNSTR_BUFFER] = "ab";
    EXPECT_EQ(XBtnStrAppendChar(buffer, 255), 1);
    EXPECT_EQ(std::string(buffer), "ab\xFF");
    XInputDestroyTree(f);
    XInputDestroyTree(e);
}

TEST_F(XBtnStrTest, TheCaretFollowsTheFocusAndBlinksWithTheClock) {
    XInputNode* a = Field(kFirst, "ab", 0, 'a');
    XInputNode* b = Field(kSecond, "cd", 0, 'b');
    XInputLinkRoot(b);
    XInputLinkRoot(a);
    EXPECT_EQ(a->state & XIN_KEY_FOCUS, 0) << "a new field has no focus";
    EXPECT_NE(a->state & XIN_FOCUSABLE, 0);
    const uint8_t light = uint8_t(XStyleLightColour()), black = uint8_t(XRemapColour(0));
    // Frames until the blink has been seen on and off in both fields.
    struct Seen {
        int on = 0, off = 0, wrong = 0;
    };
    const auto watch = [&](XInputNode* focused, XRect rect, const char* text, XRect other, const char* otherText) {
        Seen seen;
        for (int frame = 0; frame < 200 && (seen.on == 0 || seen.off == 0); ++frame) {
            XInputDrawAll(0);
            const uint8_t expected = XIoBlinkSlow() != 0 ? light : black;
            if (CaretPixel(rect, text) != expected) ++seen.wrong;
            if (CaretPixel(other, otherText) != black) ++seen.wrong;
            (XIoBlinkSlow() != 0 ? seen.on : seen.off)++;
            XTimerWaitFrame();
        }
        EXPECT_NE(focused->state & XIN_KEY_FOCUS, 0);
        return seen;
    };
    XInpCallSetFocus(a);
    Seen first = watch(a, kFirst, "ab", kSecond, "cd");
    EXPECT_GT(first.on, 0);
    EXPECT_GT(first.off, 0);
    EXPECT_EQ(first.wrong, 0);
    // A click on the second field moves the focus; the first is repainted
    // without its caret.
    const XRect bRect = kSecond;
    EXPECT_EQ(XBtnStrInput(b, &bRect, &bRect, 0, XIN_EVENT_PRESS, XIN_EVENT_NONE, 3, 3), 1);
    EXPECT_EQ(a->state & XIN_KEY_FOCUS, 0);
    EXPECT_NE(a->state & XIN_REDRAW, 0);
    Seen second = watch(b, kSecond, "cd", kFirst, "ab");
    EXPECT_GT(second.on, 0);
    EXPECT_GT(second.off, 0);
    EXPECT_EQ(second.wrong, 0);
}

TEST_F(XBtnStrTest, RecordsGiveFilterTextAndFocusState) {
    tools::InptEntry entry{"s", {}, "pilot", {}};
    entry.record.tag = "STRG";
    entry.record.right = 100;
    entry.record.bottom = 16;
    entry.record.classData = tools::InptStringData(1);
    tools::InptEntry plain = entry;
    plain.record.classData.clear();
    RegisterOne("INPT", "fields", tools::InptBytes({{entry}, {plain}}));
    const XHandle handle = XInputLoadResource("fields");
    for (int16_t n : {0, 1}) {
        XInputNode* f = XInputBuildTree(handle, n);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(XBtnStrGetData(f)->filter, n == 0 ? 1 : 3);
        EXPECT_EQ(TextOf(f), "pilot");
        EXPECT_EQ(f->state, (0x022B | XIN_REDRAW | XIN_FOCUSABLE) & ~XIN_KEY_FOCUS);
        XInputDestroyTree(f);
    }
    XMemHdlFree(handle);
}

TEST_F(XBtnStrTest, ChecksNameTheModule) {
    ExpectCheck("second init", XERR_CREATE_MODULE, "XBTNSTR.C", [] { XBtnStrInit(); });
    XInputNode* f = Field(kFirst, "x", 0, 'f');
    ExpectCheck("no buffer", XERR_STRING, "XBTNSTR.C", [f] { XBtnStrGetText(f, nullptr, 10); });
    ExpectCheck("a character above 255", XERR_BOUNDS, "XBTNSTR.C", [] {
        char text[XBTNSTR_BUFFER] = "";
        XBtnStrAppendChar(text, 256);
    });
    XInputDestroyTree(f);
    XBtnStrShutdown();
    ExpectCheck("create before init", XERR_NOT_CREATED, "XBTNSTR.C",
                [] { XBtnStrCreate(nullptr, &kFirst, 0, nullptr, "", 0, 0); });
    XBtnStrInit();
}

}  // namespace
