// XINPCALL: the input step through the view loop with scripted pointer,
// buttons and keys (one table of cases), the draw pass (order, redraw
// flags, hidden and disabled nodes, alignment, the shared stack and its
// limits), the tick pass, focus and parent lookup.
#include "lib/present/xinpcall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/present/input_fixture.h"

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

class XInpCallTest : public inputtest::InputFixture {};

XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// Names a node by the single character stored in its id, or "none" for null, for the notes that
// the scripts log.
std::string NameOf(const XInputNode* n) { return n == nullptr ? "none" : std::string(1, static_cast<char>(n->id)); }

// Each row builds its trees, runs its script through the fixture's loop and compares the whole
// log; reported coordinates are relative to the node's left and top (pointer 50,50 on A at 10,10
// gives 40,40).
TEST_F(XInpCallTest, ScriptedInputReachesTheNodesTheDispatchChooses) {
    struct Row {
        const char* what;
        std::function<void()> build;
        std::vector<Act> script;
        Log expected;
    };
    const std::vector<Row> rows = {
        {"of two overlapping siblings the earlier (higher priority) takes the press; mode 2 hears the release",
         [] {
             Node('A', nullptr, R(10, 10, 60, 60), 10);
             // Both roots contain 50,50; A is listed first because its priority 10 is above B's 5.
             Node('B', nullptr, R(40, 40, 100, 100), 5);
         },
         {MoveTo(0, 50, 50), Down(1, 1), Up(3, 1)},
         {"2 A p- 40,40", "4 A r- 40,40"}},
        {"a press inside a child without a callback never reaches the parent; beside the children it does",
         [] {
             XInputNode* p = Node('P', nullptr, R(0, 0, 200, 100), 0, XIN_MODE_CLICK);
             // C covers 20,20, so the first click stops there; 100,50 lies inside P but outside C.
             Node('C', p, R(10, 10, 50, 50), 0, XIN_MODE_RELEASE, false);
         },
         {MoveTo(0, 20, 20), Click(1, 1), MoveTo(3, 100, 50), Click(4, 1)},
         {"5 P p- 100,50"}},
        {"mode 2 is called again only at the release, wherever the pointer is, with the rect of the press",
         [] { Node('M', nullptr, R(10, 10, 60, 60), 0); },
         {MoveTo(0, 20, 20), Down(1, 1), MoveTo(2, 200, 150),
          Do(2, [] { XInpAttrMoveTo(XInputGetRootList(), 100, 100); }), Up(4, 1)},
         {"2 M p- 10,10", "5 M r- 190,140"}},
        {"mode 1 hears the press only; its release reaches no node (the hover below sees no event)",
         [] {
             Node('K', nullptr, R(0, 0, 100, 100), 5, XIN_MODE_CLICK);
             // The release at 150,150 is outside K, so only H logs, with nothing pressed.
             Node('H', nullptr, R(0, 0, 200, 200), 1, XIN_MODE_HOVER);
         },
         {MoveTo(0, 20, 20), Down(1, 1), MoveTo(2, 150, 150), Up(2, 1)},
         {"2 K p- 20,20", "3 H -- 150,150", "4 H -- 150,150"}},
        {"a click that starts and ends between two polls is a press and a release",
         [] { Node('M', nullptr, R(0, 0, 50, 50), 0); },
         {MoveTo(0, 5, 5), Click(1, 1)},
         {"2 M p- 5,5", "3 M r- 5,5"}},
        {"the second button while the first is captured gives the captured node no second-button events",
         [] { Node('D', nullptr, R(0, 0, 100, 100), 0, XIN_MODE_DRAG); },
         {MoveTo(0, 10, 10), Down(1, 1), Down(2, 2), Up(3, 2), Up(4, 1)},
         {"2 D p- 10,10", "3 D h- 10,10", "4 D h- 10,10", "5 D r- 10,10"}},
        {"the second button alone captures as the first does",
         [] { Node('D', nullptr, R(0, 0, 100, 100), 0, XIN_MODE_DRAG); },
         {MoveTo(0, 10, 10), Down(1, 2), MoveTo(2, 30, 40), Up(3, 2)},
         {"2 D -p 10,10", "3 D -h 30,40", "4 D -r 30,40"}},
        {"a hidden node and its children are not hit; a disabled shown node does not shield the node below",
         [] {
             XInputNode* h = Node('H', nullptr, R(0, 0, 100, 100), 10);
             Node('h', h, R(0, 0, 50, 50), 0);
             XInpAttrHide(h);
             // D is disabled but still shown, and 10,10 reaches L at the lowest priority.
             XInpAttrDisable(Node('D', nullptr, R(0, 0, 100, 100), 5));
             Node('L', nullptr, R(0, 0, 100, 100), 1);
         },
         {MoveTo(0, 10, 10), Click(1, 1)},
         {"2 L p- 10,10", "3 L r- 10,10"}},
        {"mode 4 hears the pointer over it; a child over it without a callback shields it",
         [] {
             XInputNode* v = Node('V', nullptr, R(50, 50, 150, 150), 0, XIN_MODE_HOVER);
             // At 100,100 V reports 50,50; at 55,55 the pointer is inside c (50..70 after
             // offsetting by V), so V hears nothing; at 10,10 it is outside V.
             Node('c', v, R(0, 0, 20, 20), 0, XIN_MODE_RELEASE, false);
         },
         {MoveTo(0, 100, 100), MoveTo(1, 55, 55), MoveTo(2, 10, 10)},
         {"1 V -- 50,50"}},
        {"a press on no node is absorbed: the held button reaches only the hover, its release no node",
         [] { Node('V', nullptr, R(100, 0, 200, 100), 0, XIN_MODE_HOVER); },
         {MoveTo(0, 10, 10), Down(1, 1), MoveTo(2, 110, 10), Up(4, 1)},
         {"3 V -- 10,10", "4 V -- 10,10", "5 V -- 10,10", "6 V -- 10,10"}},
        {"raise on click brings a node to the front of its siblings, which then takes the overlap",
         [] {
             XInputNode* p = Node('P', nullptr, R(0, 0, 320, 200), 0, XIN_MODE_NONE, false);
             XInpAttrSetRaiseOnClick(Node('A', p, R(10, 10, 60, 60), 10));
             // The first click at 90,90 hits only B (40..100); after the raise, B is first and
             // takes 50,50 from A, as 10,10.
             XInpAttrSetRaiseOnClick(Node('B', p, R(40, 40, 100, 100), 5));
         },
         {MoveTo(0, 90, 90), Click(1, 1), MoveTo(3, 50, 50), Click(4, 1), Do(6, [] {
              std::string order;
              // Walks P's children, logging each priority with + for on top and ! for the
              // activated latch.
              for (XInputNode* n = XInputGetRootList()->child; n != nullptr; n = n->next)
                  order += " " + NameOf(n) + std::to_string(n->priority) + (XInpAttrGetOnTop(n) != 0 ? "+" : "") +
                           (XInpAttrIsActivated(n) != 0 ? "!" : "");
              Note("order" + order);
          })},
         {"2 B p- 50,50", "3 B r- 50,50", "5 B p- 10,10", "6 B r- 10,10", "6 order B100+! A101"}},
        {"a tree destroyed while its node is captured ends the capture; a new node takes the held button",
         [] { Node('R', nullptr, R(0, 0, 100, 100), 0, XIN_MODE_DRAG); },
         {MoveTo(0, 10, 10), Down(1, 1), Do(2, [] {
              // Destroys the captured tree mid-drag; the note shows that both capture and button
              // state were reset.
              XInputDestroyAll();
              Note("captured " + NameOf(XInpCallGetCaptured()) + " state " +
                   std::to_string(XInpCallGetButtonState()));
              Node('N', nullptr, R(0, 0, 100, 100), 0, XIN_MODE_DRAG);
          }),
          Up(4, 1)},
         {"2 R p- 10,10", "2 captured none state 0", "3 N p- 10,10", "4 N h- 10,10", "5 N r- 10,10"}},
        {"a key goes to a focused node before its children and stops where it is taken",
         [] {
             XInputNode* p = Node('P', nullptr, R(0, 0, 100, 100), 10);
             Node('C', p, R(0, 0, 50, 50), 0);
             Node('S', nullptr, R(0, 0, 100, 100), 5);
             // P refuses the key, so it goes on to P's child C; C takes it, and S is never offered
             // it.
             inputtest::Recorded().answers['P'] = 0;
         },
         {Key(0, "A")},
         {"1 P key 97", "1 C key 97"}},
        {"a key offered to a focused node is consumed though it refused it",
         [] {
             Node('F', nullptr, R(0, 0, 50, 50), 0);
             inputtest::Recorded().answers['F'] = 0;
         },
         {Key(0, "A"), Do(2, [] { Note("pending " + std::to_string(XIoPeekKey())); })},
         {"1 F key 97", "2 pending 0"}},
        {"a key that no reachable focused node is offered stays pending for the application",
         [] {
             XInputNode* h = Node('H', nullptr, R(0, 0, 50, 50), 1, XIN_MODE_RELEASE, false);
             Node('h', h, R(0, 0, 50, 50), 0);
             XInpAttrHide(h);
             XInputNode* u = Node('U', nullptr, R(0, 0, 50, 50), 0);
             // U loses its key focus and H is hidden, so no node is offered the key and it stays
             // pending.
             u->state &= static_cast<uint16_t>(~XIN_KEY_FOCUS);
         },
         {Key(0, "A"), Do(2, [] { Note("pending " + std::to_string(XIoPeekKey())); })},
         {"2 pending 97"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Log, answers and block count are reset per row, so a leak or a stale answer cannot carry
        // across rows.
        inputtest::Recorded().log.clear();
        inputtest::Recorded().answers.clear();
        const uint16_t blocks = LiveBlocks();
        row.build();
        EXPECT_EQ(Run(row.script), row.expected);
        // The loop's end destroyed the trees and the capture.
        EXPECT_EQ(XInputGetRootList(), nullptr);
        EXPECT_EQ(LiveBlocks(), blocks);
        EXPECT_EQ(XInpCallGetCaptured(), nullptr);
        // Releases both host buttons and clears pending input, capture, key and result, so the
        // next row starts with nothing held.
        machine->mouse().hostButton(1, false);
        machine->mouse().hostButton(2, false);
        XIoFlush();
        XInpCallResetCapture();
        XIoClearKey();
        XLibResetResult();
    }
}

// ---------------------------------------------------------------- draw pass

int16_t RecordDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    // The canvas clip is read so that a mismatch with the clip argument can be logged.
    XRect canvasClip{};
    XCanvasGetClip(&canvasClip);
    std::string line = std::string(1, static_cast<char>(node->id)) + std::to_string(redraw);
    // Only nodes with a nonzero actionCode log their rects, which keeps the order tests' lines
    // short.
    if (node->actionCode != 0) {
        line += " " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) +
                "," + std::to_string(rect->bottom) + " clip " + std::to_string(clip->left) + "," +
                std::to_string(clip->top) + "," + std::to_string(clip->right) + "," + std::to_string(clip->bottom);
        if (XRectEqual(&canvasClip, clip) == 0) line += " (canvas clip differs)";
    }
    inputtest::Recorded().log.push_back(line);
    // Returns 1 in every case.
    return 1;
}

XInputNode* Drawn(char name, XInputNode* parent, XRect rect, int16_t priority) {
    XInputNode* n = XInputCreateNode(parent, &rect, priority, 0);
    n->id = name;
    n->draw = RecordDraw;
    // XIN_REDRAW is cleared so that a pass logs only the flags it passes down, starting from 0.
    n->state &= static_cast<uint16_t>(~XIN_REDRAW);
    return n;
}

std::string DrawPass(int16_t redraw) {
    inputtest::Recorded().log.clear();
    XInputDrawAll(redraw);
    std::string out;
    // Joins the logged lines with single spaces.
    for (const std::string& s : inputtest::Recorded().log) out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST_F(XInpCallTest, TheDrawPassDrawsLowPriorityFirstParentsBeforeChildrenWithTheirFlags) {
    XInputNode* a = Drawn('A', nullptr, R(0, 0, 100, 100), 10);
    XInputNode* b = Drawn('B', nullptr, R(50, 50, 150, 150), 5);
    Drawn('a', a, R(0, 0, 10, 10), 1);
    Drawn('b', a, R(20, 0, 30, 10), 2);
    XInputNode* hidden = Drawn('H', nullptr, R(0, 0, 10, 10), 1);
    Drawn('h', hidden, R(0, 0, 10, 10), 0);
    XInpAttrHide(hidden);
    // B's priority 5 is below A's 10, so B is drawn first.
    XInpAttrDisable(b);  // drawn all the same

    // B first, then A and its children (a, the lower priority, before b), all without the flag.
    EXPECT_EQ(DrawPass(0), "B0 A0 a0 b0");
    // The pass's flag reaches every node; a node's own flags reach it and its children.
    EXPECT_EQ(DrawPass(1), "B1 A1 a1 b1");
    XInpAttrSetRedraw(a);
    XInpAttrSetAlwaysRedraw(b);
    // The redraw flag on A reaches its children a and b; the always-redraw flag reaches B.
    EXPECT_EQ(DrawPass(0), "B1 A1 a1 b1");
    EXPECT_EQ(XInpAttrNeedsRedraw(a), 0) << "cleared by the pass";
    // A's flag was cleared by the previous pass; B's always-redraw flag keeps B at 1.
    EXPECT_EQ(DrawPass(0), "B1 A0 a0 b0");
    // XIN_REDRAW is cleared on hidden nodes too; the redraw-all request
    // counts once.
    XInpAttrSetRedraw(hidden);
    XInputRequestRedrawAll();
    EXPECT_EQ(DrawPass(0), "B1 A1 a1 b1");
    EXPECT_EQ(XInpAttrNeedsRedraw(hidden), 0);
    EXPECT_EQ(DrawPass(0), "B1 A0 a0 b0");
    XInputDestroyAll();
}

TEST_F(XInpCallTest, NodesArePlacedByTheirAlignmentAndClippedToTheirParents) {
    // The parent spans 100,50 to 200,150, a 100 by 100 area.
    XInputNode* parent = Drawn('P', nullptr, R(100, 50, 200, 150), 0);
    struct Row {
        char name;
        int16_t h, v;
        XRect rect;
        const char* expected;
    } rows[] = {
        {'s', 0, 0, R(10, 20, 30, 40), "s1 110,70,130,90 clip 110,70,130,90"},
        {'c', 1, 1, R(0, 0, 40, 20), "c1 130,90,170,110 clip 130,90,170,110"},
        {'e', 2, 2, R(10, 5, 30, 25), "e1 170,125,190,145 clip 170,125,190,145"},
        {'o', 0, 0, R(-20, 90, 20, 120), "o1 80,140,120,170 clip 100,140,120,150"},
    };
    for (const Row& row : rows) {
        XInputNode* n = Drawn(row.name, parent, row.rect, 0);
        XInpAttrSetAlign(n, row.h, row.v);
        // A nonzero actionCode makes RecordDraw log rect and clip.
        n->actionCode = 1;  // the recording callback notes its rects
    }
    inputtest::Recorded().log.clear();
    XInputDrawAll(1);
    const Log expected = {"P1", rows[0].expected, rows[1].expected, rows[2].expected, rows[3].expected};
    Log got = inputtest::Recorded().log;
    // All children have priority 0, so their order is not asserted: everything after P is sorted
    // before comparing.
    std::sort(got.begin() + 1, got.end());
    Log want = expected;
    std::sort(want.begin() + 1, want.end());
    EXPECT_EQ(got, want);
    // A node wholly outside its parent is not drawn, nor are its children.
    XInputNode* away = Drawn('x', parent, R(200, 200, 220, 220), 9);
    Drawn('y', away, R(0, 0, 5, 5), 0);
    EXPECT_EQ(DrawPass(1).find('x'), std::string::npos);
    XInputDestroyAll();
}

// Nodes outside the small-block pool (it holds about 250 nodes), linked
// under a parent for the draw pass only and unlinked before it is destroyed.
struct Siblings {
    // The vector owns the nodes; the tests null the parent's child pointer before a Siblings goes
    // out of scope, so that no tree destroy touches the vector's storage.
    std::vector<XInputNode> nodes;
    Siblings(XInputNode* parent, size_t n, char name) : nodes(n) {
        for (XInputNode& node : nodes) {
            XInputInitNode(&node, P(R(0, 0, 1, 1)), 0);
            node.id = name;
            node.draw = RecordDraw;
            // Each node is linked under parent in turn.
            XInputLinkChild(parent, &node);
        }
    }
    // Returns a pointer to one static rect, overwritten on each call, so the value must be used
    // before the next call.
    static const XRect* P(XRect r) {
        static XRect held;
        held = r;
        return &held;
    }
};

TEST_F(XInpCallTest, ListsThatDoNotFitTheDrawStackAreSkippedAndVeryLongListsFail) {
    XInputNode* root = Drawn('R', nullptr, R(0, 0, 320, 200), 0);
    {
        // 300 siblings: not drawn at all, without a report.
        Siblings many(root, 300, 's');
        // Only R's own line appears: the 300 siblings are neither drawn nor reported.
        EXPECT_EQ(DrawPass(1), "R1");
        // Unlinks the list before the vector is freed.
        root->child = nullptr;
    }
    {
        // 200 siblings fit, but the 100 children of one of them do not: the
        // stack is shared by the nested lists of one pass (1 + 200 + 100 > 256).
        Siblings level(root, 200, 's');
        XInputNode* first = root->child;
        std::string pass;
        {
            Siblings inner(first, 100, 'c');
            pass = DrawPass(1);
            // Each sibling logs "s1", so counting the character s counts the nodes drawn.
            EXPECT_EQ(std::count(pass.begin(), pass.end(), 's'), 200);
            EXPECT_EQ(pass.find('c'), std::string::npos);
            first->child = nullptr;
        }
        // 55 of them fit (1 + 200 + 55 = 256), and the stack is free again
        // for the next pass.
        Siblings inner(first, 55, 'c');
        // Two passes give the same count, so the first pass left no stack entries behind.
        for (int i = 0; i < 2; ++i) {
            pass = DrawPass(1);
            EXPECT_EQ(std::count(pass.begin(), pass.end(), 'c'), 55);
        }
        first->child = nullptr;
        root->child = nullptr;
    }
    // A list of 1024 nodes fails check 7.
    Siblings longest(root, 1024, 's');
    // A list of 1024 siblings is reported as XERR_BOUNDS from XINPCALL.C.
    ExpectCheck("1024 siblings", XERR_BOUNDS, "XINPCALL.C", [] { XInputDrawAll(1); });
    root->child = nullptr;
    XInputDestroyAll();
}

TEST_F(XInpCallTest, TicksReachShownEnabledNodesParentsFirst) {
    // Like Node, but with the tick callback that records each tick.
    auto ticked = [](char name, XInputNode* parent, int16_t priority) {
        XInputNode* n = Node(name, parent, R(0, 0, 10, 10), priority);
        n->tick = inputtest::RecordTick;
        return n;
    };
    XInputNode* a = ticked('A', nullptr, 5);
    ticked('a', a, 0);
    XInputNode* h = ticked('H', nullptr, 4);
    ticked('h', h, 0);
    XInputNode* d = ticked('D', nullptr, 3);
    ticked('d', d, 0);
    XInpAttrHide(h);
    XInpAttrDisable(d);
    XInputTickAll(0);
    // The hidden H and the disabled D get no tick, and neither do their children; A ticks before
    // its child a.
    EXPECT_EQ(Logged(), (Log{"0 A tick", "0 a tick"}));
    XInputDestroyAll();
}

TEST_F(XInpCallTest, FocusMovesBetweenFocusableNodesAndParentsAreFoundFromTheRoot) {
    XInputNode* root = Node('R', nullptr, R(0, 0, 320, 200), 0);
    XInputNode* f1 = Node('1', root, R(0, 0, 10, 10), 3);
    XInputNode* f2 = Node('2', root, R(0, 0, 10, 10), 2);
    XInputNode* plain = Node('p', root, R(0, 0, 10, 10), 1);  // key focus, not focusable
    XInputNode* inner = Node('i', f2, R(0, 0, 5, 5), 0);      // a focusable child of the new focus
    for (XInputNode* n : {f1, f2, inner}) n->state |= XIN_FOCUSABLE;
    // Redraw is cleared on all of them, so the flags checked after SetFocus come only from the
    // focus change.
    for (XInputNode* n : {root, f1, f2, plain, inner}) XInpAttrClearRedraw(n);
    // f2 starts without key focus, so the check below shows SetFocus giving it.
    f2->state &= static_cast<uint16_t>(~XIN_KEY_FOCUS);

    XInpCallSetFocus(f2);
    EXPECT_NE(f2->state & XIN_KEY_FOCUS, 0);
    EXPECT_EQ(f1->state & XIN_KEY_FOCUS, 0);
    EXPECT_NE(plain->state & XIN_KEY_FOCUS, 0) << "not focusable: keeps its focus";
    EXPECT_NE(inner->state & XIN_KEY_FOCUS, 0) << "the node's own children are not visited";
    EXPECT_NE(XInpAttrNeedsRedraw(f1), 0);
    EXPECT_NE(XInpAttrNeedsRedraw(f2), 0);
    EXPECT_EQ(XInpAttrNeedsRedraw(plain), 0);
    EXPECT_EQ(XInpAttrNeedsRedraw(inner), 0);

    EXPECT_EQ(XInpCallGetParent(inner), f2);
    EXPECT_EQ(XInpCallGetParent(plain), root);
    // root is in the top-level list, so it has no parent.
    EXPECT_EQ(XInpCallGetParent(root), nullptr) << "top-level list";
    XInputNode* detached = XInputCreateChild(nullptr, P(R(0, 0, 1, 1)), 0, 0);
    EXPECT_EQ(XInpCallGetParent(detached), nullptr) << "not found";
    // A dialog's root is searched while it is the modal root.
    XInputNode* child = XInputCreateChild(detached, P(R(0, 0, 1, 1)), 0, 0);
    XInputSetModalRoot(detached);
    EXPECT_EQ(XInputGetRoot(), detached);
    EXPECT_EQ(XInpCallGetParent(child), detached);
    // While detached is the modal root, a node of the main tree is not found.
    EXPECT_EQ(XInpCallGetParent(inner), nullptr);
    XInputSetModalRoot(nullptr);
    EXPECT_EQ(XInputGetRoot(), root);
    XInputDestroyTree(detached);
    XInputDestroyAll();
    // Without a root the focus is only given; at check level 2 that is check 11.
    XInputNode* lone = XInputCreateChild(nullptr, P(R(0, 0, 1, 1)), 0, 0);
    XInpCallSetFocus(lone);
    EXPECT_NE(lone->state & XIN_KEY_FOCUS, 0);
    XLibSetCheckLevel(2);
    // At check level 2 the same call is reported as XERR_NOT_IN_LIST from XINPCALL.C.
    ExpectCheck("no root", XERR_NOT_IN_LIST, "XINPCALL.C", [&] { XInpCallSetFocus(lone); });
}

TEST_F(XInpCallTest, ASiblingListThatComesBackToItsHeadFailsCheck11) {
    XInputNode* a = Node('a', nullptr, R(0, 0, 10, 10), 1);
    XInputNode* b = Node('b', nullptr, R(0, 0, 10, 10), 0);
    // a comes first (priority 1 over 0), so a->next is b, and b->next = a closes the list into a
    // loop.
    b->next = a;
    ExpectCheck("tick pass", XERR_NOT_IN_LIST, "XINPCALL.C", [] { XInputTickAll(0); });
    // Breaks the loop so that DestroyAll can walk the list to its end.
    b->next = nullptr;
    XInputDestroyAll();
}

}  // namespace
