// XINPATTR: every flag accessor changes and tests only its own bit; the
// alignment fields; taking the activated latch; priorities that do not
// reorder; moving; bringing a node to the front; the module's checks.
#include "lib/present/xinpattr.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/present/present_fixture.h"

namespace {

class XInpAttrTest : public presenttest::PresentFixture {};

// The braces follow XRect's member order (top, left, bottom, right), so the arguments are
// reordered: R(10, 20, 40, 60) gives left 10, top 20, right 40 and bottom 60.
XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

TEST_F(XInpAttrTest, EachFlagAccessorTouchesOnlyItsBit) {
    using Set = void (*)(XInputNode*);
    using Test = uint16_t (*)(const XInputNode*);
    // One accessor family per row; layout says whether its bit lives in the layout word rather
    // than the state word.
    struct Row {
        const char* what;
        Set set, clear;
        Test test;
        uint16_t bit;
        bool layout;
    };
    const Row rows[] = {
        {"shown", XInpAttrShow, XInpAttrHide, XInpAttrIsShown, XIN_SHOWN, false},
        {"enabled", XInpAttrEnable, XInpAttrDisable, XInpAttrIsEnabled, XIN_ENABLED, false},
        {"owns data", XInpAttrSetOwnsData, XInpAttrClearOwnsData, XInpAttrOwnsData, XIN_OWNS_DATA, false},
        {"mark dirty", XInpAttrSetMarkDirty, XInpAttrClearMarkDirty, XInpAttrGetMarkDirty, XIN_MARK_DIRTY, false},
        {"always redraw", XInpAttrSetAlwaysRedraw, XInpAttrClearAlwaysRedraw, XInpAttrGetAlwaysRedraw,
         XIN_ALWAYS_REDRAW, false},
        {"redraw", XInpAttrSetRedraw, XInpAttrClearRedraw, XInpAttrNeedsRedraw, XIN_REDRAW, false},
        {"activated", XInpAttrSetActivated, XInpAttrClearActivated, XInpAttrIsActivated, XIN_ACTIVATED, false},
        {"user A", XInpAttrSetUserFlagA, XInpAttrClearUserFlagA, XInpAttrGetUserFlagA, XIN_USER_A, false},
        {"user B", XInpAttrSetUserFlagB, XInpAttrClearUserFlagB, XInpAttrGetUserFlagB, XIN_USER_B, false},
        {"raise on click", XInpAttrSetRaiseOnClick, XInpAttrClearRaiseOnClick, XInpAttrGetRaiseOnClick,
         XIN_RAISE_ON_CLICK, true},
        {"on top", XInpAttrSetOnTop, XInpAttrClearOnTop, XInpAttrGetOnTop, XIN_ON_TOP, true},
    };
    // The loop writes state and layout directly, so the node's initial flags do not matter here.
    XInputNode* n = XInputCreateChild(nullptr, P(R(0, 0, 1, 1)), 0, 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // word is the field the row's bit belongs to, and other is the opposite field, filled with
        // 0x5A5A so that a write to the wrong field shows up.
        uint16_t& word = row.layout ? n->layout : n->state;
        uint16_t& other = row.layout ? n->state : n->layout;
        // Starting from both 0 and 0xFFFF shows that set and clear change only their bit: from
        // 0xFFFF, set leaves the word as it is and clear removes just that bit.
        for (uint16_t start : {uint16_t(0), uint16_t(0xFFFF)}) {
            word = start;
            other = 0x5A5A;
            row.set(n);
            EXPECT_EQ(word, start | row.bit);
            // The test accessor returns the masked bit itself, not 1.
            EXPECT_EQ(row.test(n), row.bit);
            row.clear(n);
            EXPECT_EQ(word, start & ~row.bit);
            EXPECT_EQ(row.test(n), 0);
            EXPECT_EQ(other, 0x5A5A);
        }
    }
    n->state = 0x0F00;
    XInpAttrShowEnable(n);
    // 0x0F00 becomes 0x0F03, so shown and enabled together are the low two bits, and the 0x0F00
    // bits are left alone.
    EXPECT_EQ(n->state, 0x0F03);
    XInpAttrHideDisable(n);
    EXPECT_EQ(n->state, 0x0F00);
    // The activated latch is taken once.
    XInpAttrSetActivated(n);
    // The first take reports the latch and clears it; the second finds it already cleared and
    // returns 0.
    EXPECT_NE(XInpAttrTakeActivated(n), 0);
    EXPECT_EQ(XInpAttrTakeActivated(n), 0);
    // 0x0F00 already held the activated bit, so setting it changed nothing; taking it removed
    // 0x0100 and gave 0x0E00.
    EXPECT_EQ(n->state, 0x0E00);
    XInputDestroyTree(n);
}

// Horizontal alignment is bits 0 and 1 and vertical is bits 4 and 5: 0x0333 with h 1 and v 2
// becomes 0x0321, and 0x0300 survives.
TEST_F(XInpAttrTest, AlignmentReplacesBothFieldsAndKeepsTheOtherLayoutBits) {
    XInputNode* n = XInputCreateChild(nullptr, P(R(0, 0, 1, 1)), 0, 0);
    struct Row {
        uint16_t layout;
        int16_t h, v;
        uint16_t expected;
    } rows[] = {
        {0x0333, 1, 2, 0x0321},
        {0x0000, 2, 1, 0x0012},
        {0x0333, 0, 0, 0x0300},
        {0x0111, 3, -1, 0x0100},  // other values leave the fields 0
    };
    for (const Row& row : rows) {
        n->layout = row.layout;
        XInpAttrSetAlign(n, row.h, row.v);
        EXPECT_EQ(n->layout, row.expected) << row.layout << " " << row.h << " " << row.v;
        // Both outputs start at -1, so a getter that wrote nothing would fail the checks below.
        int16_t h = -1, v = -1;
        XInpAttrGetAlign(n, &h, &v);
        EXPECT_EQ(h, row.expected & 3);
        EXPECT_EQ(v, (row.expected >> 4) & 3);
    }
    XInputDestroyTree(n);
}

TEST_F(XInpAttrTest, GeometryPriorityAndCallbacks) {
    XInputNode* parent = XInputCreateNode(nullptr, P(R(0, 0, 100, 100)), 0, 0);
    // Children created at priorities 30, 20 and 10 are listed in that order, the highest first.
    XInputNode* a = XInputCreateNode(parent, P(R(0, 0, 1, 1)), 30, 0);
    XInputNode* b = XInputCreateNode(parent, P(R(0, 0, 1, 1)), 20, 0);
    XInputNode* c = XInputCreateNode(parent, P(R(0, 0, 1, 1)), 10, 0);
    // A priority above the first's does not move the second.
    XInpAttrSetPriority(b, 99);
    int16_t priority = 0;
    XInpAttrGetPriority(b, &priority);
    EXPECT_EQ(priority, 99);
    EXPECT_EQ(parent->child, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);

    XInpAttrSetRect(b, P(R(10, 20, 40, 60)));
    // MoveTo keeps the size: the 30 by 40 rect moved to -5,7 ends at 25,47.
    XInpAttrMoveTo(b, -5, 7);
    XRect r{};
    XInpAttrGetRect(b, &r);
    EXPECT_TRUE(XRectEqual(&r, P(R(-5, 7, 25, 47))));

    XInpAttrSetDrawFunc(b, XInputDrawPanel);
    EXPECT_EQ(XInpAttrGetDrawFunc(b), XInputDrawPanel);
    // Captureless lambdas convert to the plain function pointer types the setters take.
    XInputTickFn tick = [](XInputNode*, int32_t) -> int16_t { return 1; };
    XInpAttrSetTickFunc(b, tick);
    EXPECT_EQ(XInpAttrGetTickFunc(b), tick);
    XInputInputFn input = [](XInputNode*, const XRect*, const XRect*, uint16_t, int16_t, int16_t, int16_t,
                             int16_t) -> int16_t { return 0; };
    XInpAttrSetInputFunc(b, input);
    EXPECT_EQ(XInpAttrGetInputFunc(b), input);

    // Brought to the front: first in the list, numbered from 100 along it,
    // the only one on top.
    XInpAttrSetOnTop(a);
    // Redraw on c is cleared first, so the check below shows that bringing it to the front sets
    // the flag again.
    XInpAttrClearRedraw(c);
    XInpAttrBringToFront(c);
    EXPECT_EQ(parent->child, c);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(c->priority, 100);
    EXPECT_EQ(a->priority, 101);
    EXPECT_EQ(b->priority, 102);
    EXPECT_NE(XInpAttrGetOnTop(c), 0);
    EXPECT_EQ(XInpAttrGetOnTop(a), 0);
    EXPECT_NE(XInpAttrNeedsRedraw(c), 0);
    // A node of the top-level list stays as it is.
    XInputNode* second = XInputCreateNode(nullptr, P(R(0, 0, 1, 1)), -1, 0);
    XInpAttrBringToFront(second);
    EXPECT_EQ(XInputGetRootList(), parent);
    EXPECT_EQ(XInpAttrGetOnTop(second), 0);
    XInputDestroyAll();
}

TEST_F(XInpAttrTest, ANoneNodeFailsCheck9) {
    // A null node is reported as XERR_POINTER from XINPATTR.C by each kind of accessor: flag,
    // latch and priority.
    ExpectCheck("show", XERR_POINTER, "XINPATTR.C", [] { XInpAttrShow(nullptr); });
    ExpectCheck("take activated", XERR_POINTER, "XINPATTR.C", [] { XInpAttrTakeActivated(nullptr); });
    ExpectCheck("priority", XERR_POINTER, "XINPATTR.C", [] { XInpAttrSetPriority(nullptr, 1); });
    XInputNode* n = XInputCreateChild(nullptr, P(R(0, 0, 1, 1)), 0, 0);
    XInputDestroyTree(n);
    // Check level 3 also catches a node that has already been freed; the level goes back to 1
    // afterwards.
    XLibSetCheckLevel(3);
    ExpectCheck("a freed node at check level 3", XERR_POINTER, "XINPATTR.C", [n] { XInpAttrIsShown(n); });
    XLibSetCheckLevel(1);
}

}  // namespace
