// XINPUT: sibling order, roots and detached nodes in the loop, destroying
// (classes that keep their nodes, nodes cut off their lists, owned data),
// the plain panel, the module's checks; INPT resources: the demo trees,
// tree numbers, malformed resources refused with nothing left, the record
// and text buffers, hooks, and top-level entries that nothing would keep.
#include "lib/present/xinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xmemhdl.h"
#include "lib/present/xbtnchk.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xbtnstr.h"
#include "lib/present/xbtntext.h"
#include "tests/present/input_fixture.h"
#include "tools/lib/demo_input.h"
#include "tools/lib/inpt.h"
#include "tools/lib/lebytes.h"

namespace {

using inputtest::Click;
using inputtest::MoveTo;

class XInputTest : public inputtest::InputFixture {
protected:
    // The bytes in a handle of their own; the handle's rounding is filled
    // with 0xFF, so that nothing past the bytes reads as a small length.
    static XHandle Handle(const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> padded = bytes;
        padded.resize((bytes.size() + 15) / 16 * 16 + (bytes.empty() ? 16 : 0), 0xFF);
        return XMemHdlAllocCopy(padded.data(), static_cast<int32_t>(padded.size()), 0);
    }
    // The tree as text: each node's tag, then its label when it is a push
    // button, then its children in brackets; siblings in list order.
    static std::string Shape(const XInputNode* n) {
        std::string out;
        for (; n != nullptr; n = n->next) {
            if (!out.empty()) out += " ";
            char tag[5] = {char(n->tag >> 24), char(n->tag >> 16), char(n->tag >> 8), char(n->tag), 0};
            out += tag;
            if (n->tag == XBTNPUSH_TAG_BUTN || n->tag == XBTNPUSH_TAG_SBTN) out += ":" + Label(n);
            if (n->child != nullptr) out += "[" + Shape(n->child) + "]";
        }
        return out;
    }
    static std::string Label(const XInputNode* n) {
        const XBtnPushData* data = XBtnPushGetData(const_cast<XInputNode*>(n));
        if (data == nullptr || data->label == 0) return "(none)";
        const std::string text = static_cast<const char*>(XMemHdlLock(data->label));
        XMemHdlUnlock(data->label);
        return "\"" + text + "\"";
    }
    static XInputNode* Find(XInputNode* list, int16_t id, uint32_t tag) {
        for (XInputNode* n = list; n != nullptr; n = n->next) {
            if (n->id == id && n->tag == tag) return n;
            if (XInputNode* found = Find(n->child, id, tag); found != nullptr) return found;
        }
        return nullptr;
    }
};

XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

std::string Priorities(const XInputNode* n) {
    std::string out;
    for (; n != nullptr; n = n->next) out += std::to_string(n->priority) + (n->id != 0 ? "'" : "") + " ";
    return out;
}

TEST_F(XInputTest, SiblingsStayInDescendingPriorityAndEqualOnesJoinAtTheFront) {
    XInputNode* first = XInputCreateNode(nullptr, P(R(0, 0, 10, 10)), 5, 0);
    XInputCreateNode(nullptr, P(R(0, 0, 10, 10)), 10, 0);
    XInputNode* second = XInputCreateNode(nullptr, P(R(0, 0, 10, 10)), 5, 0);
    second->id = 1;  // marked '
    EXPECT_EQ(Priorities(XInputGetRootList()), "10 5' 5 ");
    EXPECT_EQ(XInputGetRoot(), XInputGetRootList());
    for (int16_t p : {5, 10, 5, -3, 7}) XInputCreateNode(first, P(R(0, 0, 1, 1)), p, 0);
    EXPECT_EQ(Priorities(first->child), "10 7 5 5 -3 ");
    XInputDestroyAll();
    EXPECT_EQ(XInputGetRootList(), nullptr);
}

TEST_F(XInputTest, ANewNodeHasTheDefaultsAndItsExtraBytes) {
    XInputNode* n = XInputCreateChild(nullptr, P(R(1, 2, 3, 4)), -7, XINPUT_MAX_EXTRA);
    EXPECT_EQ(n->tag, XINPUT_TAG_INPT);
    EXPECT_EQ(n->state, 0x022B);
    EXPECT_EQ(n->mode, XIN_MODE_RELEASE);
    EXPECT_EQ(n->priority, -7);
    EXPECT_EQ(n->layout, 0);
    EXPECT_EQ(n->id, 0);
    EXPECT_TRUE(XRectEqual(&n->rect, P(R(1, 2, 3, 4))));
    EXPECT_EQ(n->draw, nullptr);
    const auto* extra = static_cast<const uint8_t*>(XInputExtra(n));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(extra, extra + XINPUT_MAX_EXTRA), std::vector<uint8_t>(XINPUT_MAX_EXTRA, 0));
    XInputDestroyTree(n);
    XRect origin{};
    XInputGetOriginRect(&origin);
    EXPECT_TRUE(XRectEqual(&origin, P(R(0, 0, 320, 200))));
}

TEST_F(XInputTest, RootsAreServedByTheLoopAndDetachedNodesAreNot) {
    const uint16_t blocks = LiveBlocks();
    XInputNode* root = Node('R', nullptr, R(0, 0, 100, 100), 0);
    XInputNode* detached = XInputCreateChild(nullptr, P(R(0, 0, 320, 200)), 50, 0);
    detached->id = 'D';
    detached->input = inputtest::RecordInput;
    detached->tick = inputtest::RecordTick;
    EXPECT_EQ(XInputGetRootList(), root);
    EXPECT_EQ(root->next, nullptr);
    const std::vector<std::string> log = Run({MoveTo(0, 10, 10), Click(1, 1), MoveTo(2, 200, 150), Click(3, 1)});
    EXPECT_EQ(log, (std::vector<std::string>{"2 R p- 10,10", "3 R r- 200,150"}));
    // The loop's end destroyed the root, not the detached node.
    EXPECT_EQ(XInputGetRootList(), nullptr);
    EXPECT_EQ(XMemPtrIsValid(detached), 1);
    XInputDestroyTree(detached);
    EXPECT_EQ(LiveBlocks(), blocks);
}

// A class whose destroy callback keeps nodes of id 1.
int16_t keepCalls = 0;
int16_t KeepOnes(XInputNode* node) {
    ++keepCalls;
    return node->id == 1 ? 0 : 1;
}

TEST_F(XInputTest, AClassThatKeepsItsNodeKeepsItAliveAndTheWalkGoesOn) {
    constexpr uint32_t kKeep = 0x4B454550;  // "KEEP"
    const uint16_t blocks = LiveBlocks();
    ASSERT_EQ(XInputRegisterClass(kKeep, nullptr, KeepOnes), 1);
    keepCalls = 0;
    XInputNode* root = XInputCreateNode(nullptr, P(R(0, 0, 100, 100)), 0, 0);
    XInputNode* kept = XInputCreateNode(root, P(R(0, 0, 10, 10)), 9, 16);
    kept->tag = kKeep;
    kept->id = 1;
    XInputCreateNode(kept, P(R(0, 0, 5, 5)), 0, 0);
    XInputNode* gone = XInputCreateNode(root, P(R(0, 0, 10, 10)), 5, 0);
    gone->tag = kKeep;
    XInputCreateNode(root, P(R(0, 0, 10, 10)), 1, 0);

    XInputDestroyAll();
    EXPECT_EQ(keepCalls, 2);
    EXPECT_EQ(XInputGetRootList(), nullptr);
    // Only the kept node and its extra bytes are left; its child went first
    // and it is linked nowhere.
    EXPECT_EQ(LiveBlocks(), blocks + 3) << "the class, the node and its extra bytes";
    EXPECT_EQ(XMemPtrIsValid(kept), 1);
    EXPECT_EQ(kept->child, nullptr);
    EXPECT_EQ(kept->next, nullptr);
    // Through XInputDestroyNode the class keeps it too, until it lets go.
    XInputDestroyNode(kept);
    EXPECT_EQ(XMemPtrIsValid(kept), 1);
    XInputUnregisterClass(kKeep);
    XInputDestroyNode(kept);
    EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(XInputTest, DestroyedNodesLeaveTheirListsAndTakeTheirOwnedData) {
    const uint16_t blocks = LiveBlocks();
    const int16_t handles = XMemHandleCount;
    XInputNode* a = XInputCreateNode(nullptr, P(R(0, 0, 1, 1)), 3, 0);
    XInputNode* b = XInputCreateNode(nullptr, P(R(0, 0, 1, 1)), 2, 0);
    XInputCreateNode(nullptr, P(R(0, 0, 1, 1)), 1, 0);
    XInputCreateNode(b, P(R(0, 0, 1, 1)), 0, 0);
    // A tree from a node in the middle of the root list: it and the nodes
    // after it go, the list ends before it.
    XInputDestroyTree(b);
    EXPECT_EQ(XInputGetRootList(), a);
    EXPECT_EQ(a->next, nullptr);
    // One node from the middle of a child list: its siblings stay linked.
    XInputNode* x = XInputCreateNode(a, P(R(0, 0, 1, 1)), 3, 0);
    XInputNode* y = XInputCreateNode(a, P(R(0, 0, 1, 1)), 2, 0);
    XInputNode* z = XInputCreateNode(a, P(R(0, 0, 1, 1)), 1, 0);
    y->data = XMemPtrAllocZero(10);
    y->dataHandle = XMemHdlAlloc(100, 0);
    XInpAttrSetOwnsData(y);
    XInputDestroyNode(y);
    EXPECT_EQ(a->child, x);
    EXPECT_EQ(x->next, z);
    // Without the owns-data bit the data stays with the application.
    z->data = XMemPtrAllocZero(10);
    void* data = z->data;
    XInputDestroyNode(z);
    EXPECT_EQ(XMemPtrIsValid(data), 1);
    XMemPtrFree(data);
    XInputDestroyTree(a);
    EXPECT_EQ(XInputGetRootList(), nullptr);
    EXPECT_EQ(LiveBlocks(), blocks);
    EXPECT_EQ(XMemHandleCount, handles);
}

TEST_F(XInputTest, PlainNodesDrawAsARaisedPanelOrASunkenField) {
    XInputNode* panel = XInputCreateNode(nullptr, P(R(10, 10, 60, 40)), 1, 0);
    XInputNode* back = XInputCreateNode(nullptr, P(R(100, 20, 180, 90)), 0, 0);
    back->tag = XINPUT_TAG_BACK;
    panel->draw = back->draw = XInputDrawPanel;
    StandardColours();
    XCanvasClear();
    XInputDrawAll(0);  // both carry XIN_REDRAW from their creation
    const std::vector<uint8_t> drawn = Pixels(XCanvasGetFront());
    XInputDrawAll(0);  // nothing asks for a redraw now
    EXPECT_EQ(Pixels(XCanvasGetFront()), drawn);
    XCanvasClear();
    XCanvasResetClip();
    XStyleDrawPanel(P(R(10, 10, 60, 40)), 0);
    XStyleDrawField(P(R(100, 20, 180, 90)));
    EXPECT_EQ(Pixels(XCanvasGetFront()), drawn);
    EXPECT_NE(drawn, std::vector<uint8_t>(drawn.size(), 0));
    XInputDestroyAll();
}

TEST_F(XInputTest, ChecksNameTheModule) {
    ExpectCheck("second init", XERR_CREATE_MODULE, "XINPUT.C", [] { XInputInit(); });
    ExpectCheck("extra bytes above 205", XERR_BOUNDS, "XINPUT.C",
                [this] { XInputCreateNode(nullptr, P(R(0, 0, 1, 1)), 0, XINPUT_MAX_EXTRA + 1); });
    ExpectCheck("no rect", XERR_POINTER, "XINPUT.C", [] { XInputCreateChild(nullptr, nullptr, 0, 0); });
    ExpectCheck("class not registered", XERR_NOT_IN_LIST, "XINPUT.C", [] { XInputUnregisterClass(0x4E4F4E45); });
    ExpectCheck("no node", XERR_POINTER, "XINPUT.C", [] { XInputLinkRoot(nullptr); });
    // The widget classes go with the module and come back after it.
    XBtnChkShutdown();
    XBtnTextShutdown();
    XBtnSldrShutdown();
    XBtnStrShutdown();
    XBtnPushShutdown();
    XInputShutdown();
    EXPECT_EQ(XInputFindClass(XINPUT_TAG_INPT), nullptr);
    ExpectCheck("register before init", XERR_NOT_CREATED, "XINPUT.C",
                [] { XInputRegisterClass(0x41424344, nullptr, nullptr); });
    ExpectCheck("create before init", XERR_NOT_CREATED, "XINPUT.C",
                [this] { XInputCreateNode(nullptr, P(R(0, 0, 1, 1)), 0, 0); });
    XInputInit();
    XBtnPushInit();
    XBtnStrInit();
    XBtnSldrInit();
    XBtnTextInit();
    XBtnChkInit();
    EXPECT_NE(XInputFindClass(XINPUT_TAG_BACK), nullptr);
}

// ---------------------------------------------------------------- INPT resources

TEST_F(XInputTest, TheDemoTreesBuildOneAtATime) {
    RegisterOne("INPT", "test", tools::InptBytes(tools::DemoTestInputTrees()));
    const XHandle handle = XInputLoadResource("test");
    ASSERT_NE(handle, 0);
    const uint16_t blocks = LiveBlocks();
    struct Row {
        int16_t n;
        const char* shape;
        uint16_t blocks;  // nodes, and the widgets' extra bytes
    } rows[] = {
        {0, "INPT[SBTN:\"Quit\" BUTN:\"Start\" BACK[TEXT STRG]]", 6 + 4},
        {1, "INPT[BUTN:\"\" BUTN:\"Yes\" FRAM[CHCK SLDR]]", 6 + 5},
        {2, "BACK[INPT[INPT[SBTN:\"Core\"]]]", 4 + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        XInputNode* tree = XInputBuildTree(handle, row.n);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Shape(tree), row.shape);
        EXPECT_EQ(LiveBlocks(), blocks + row.blocks) << "only this tree's nodes";
        EXPECT_EQ(XInputGetRootList(), nullptr) << "the top level is detached";
        XInputDestroyTree(tree);
        EXPECT_EQ(LiveBlocks(), blocks);
    }
    // The fields of the records.
    XInputNode* dialog = XInputBuildTree(handle, 1);
    EXPECT_EQ(dialog->layout, 0x0011);
    EXPECT_EQ(dialog->state, 0x022B | XIN_REDRAW);
    EXPECT_EQ(dialog->draw, XInputDrawPanel);
    XInputNode* yes = Find(dialog, 1, XBTNPUSH_TAG_BUTN);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->mode, XIN_MODE_DRAG);
    EXPECT_TRUE(XRectEqual(&yes->rect, P(R(20, 70, 90, 86))));
    EXPECT_EQ(yes->draw, XBtnPushDraw);
    XInputDestroyTree(dialog);
    XInputNode* nested = XInputBuildTree(handle, 2);
    const XInputNode* core = nested->child->child->child;
    EXPECT_EQ(core->actionFlag, 1);
    EXPECT_EQ(core->actionCode, 181);
    EXPECT_EQ(core->id, 3);
    XInputDestroyTree(nested);
    // Tree numbers outside the resource, handle 0, an empty name.
    ExpectCheck("tree 3 of 3", XERR_BOUNDS, "XINPUT.C", [&] { XInputBuildTree(handle, 3); });
    ExpectCheck("tree -1", XERR_BOUNDS, "XINPUT.C", [&] { XInputBuildTree(handle, -1); });
    ExpectCheck("handle 0", XERR_HANDLE_MEMORY, "XINPUT.C", [] { XInputBuildTree(0, 0); });
    ExpectCheck("empty name", XERR_STRING, "XINPUT.C", [] { XInputLoadResource(""); });
    EXPECT_EQ(XInputLoadResource("absent"), 0);
    XMemHdlFree(handle);
}

// A resource of one tree whose levels hold one plain entry each, `depth`
// levels deep.
std::vector<uint8_t> Nested(int depth) {
    std::vector<uint8_t> out;
    tools::PutU16(out, 0);
    tools::PutU16(out, 1);
    std::vector<uint8_t> record;
    std::string error;
    tools::InptRecordBytes(tools::InptRecord{}, record, error);
    for (int level = 0; level < depth; ++level) {
        tools::PutU16(out, 1);
        tools::PutBytes(out, "deep\0\0\0\0", 8);
        tools::PutU16(out, uint16_t(record.size()));
        tools::PutBytes(out, record.data(), record.size());
        tools::PutU16(out, 0);
    }
    tools::PutU16(out, 0);
    return out;
}

TEST_F(XInputTest, MalformedResourcesAreRefusedWithNothingLeft) {
    tools::InptEntry child{"child", {}, "Hi", {}};
    child.record.tag = "BUTN";
    const std::vector<uint8_t> good = tools::InptBytes({{tools::InptEntry{"root", {}, "", {child}}}});
    // Offsets in `good`: root entry at 6 (name), record length at 14, record
    // at 16..41, text length at 41, child level at 43; the child's record
    // length at 53, record at 55..80, text length at 80, text at 82..85,
    // its level at 85, the end at 87.
    ASSERT_EQ(good.size(), 87u);
    auto patched = [&](size_t at, uint16_t value) {
        std::vector<uint8_t> b = good;
        tools::SetU16(b, at, value);
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    std::vector<uint8_t> longRecord = patched(53, 257);
    longRecord.insert(longRecord.begin() + 80, 257 - 25, 0);
    std::vector<uint8_t> longText = patched(80, 257);
    longText.insert(longText.begin() + 85, 257 - 3, 'x');
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"shorter than its header", {0, 0, 1}},
        {"no level for the tree", cut(4)},
        {"more entries than there are", patched(4, 2)},
        {"a record longer than 256 bytes", longRecord},
        {"a text longer than 256 bytes", longText},
        {"a record running past the end", cut(70)},
        {"a text running past the end", cut(83)},
        {"no level for the children", cut(85)},
        {"entries 33 levels deep", Nested(33)},
    };
    const uint16_t blocks = LiveBlocks();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const XHandle h = Handle(row.bytes);
        const int16_t handles = XMemHandleCount;
        EXPECT_EQ(XInputBuildTree(h, 0), nullptr);
        EXPECT_EQ(LiveBlocks(), blocks);
        EXPECT_EQ(XMemHandleCount, handles);
        EXPECT_EQ(XMemLockCount, 0);
        XMemHdlFree(h);
    }
    // The good resource and 32 levels build.
    for (const std::vector<uint8_t>& bytes : {good, Nested(32)}) {
        const XHandle h = Handle(bytes);
        XInputNode* tree = XInputBuildTree(h, 0);
        EXPECT_NE(tree, nullptr);
        XInputDestroyTree(tree);
        XMemHdlFree(h);
    }
    // A broken tree after the one asked for is not read; asked for, it is refused.
    std::vector<uint8_t> two = good;
    tools::SetU16(two, 2, 2);
    two.insert(two.end(), {1, 0, 'x'});
    const XHandle h = Handle(two);
    XInputNode* first = XInputBuildTree(h, 0);
    EXPECT_NE(first, nullptr);
    XInputDestroyTree(first);
    EXPECT_EQ(XInputBuildTree(h, 1), nullptr);
    EXPECT_EQ(LiveBlocks(), blocks);
    XMemHdlFree(h);
}

// What the build hook saw.
std::vector<XInputRecord> hookRecords;
std::vector<std::string> hookTexts;
int16_t hookAfter = 0;
XInputNode* hookMade = nullptr;

XInputNode* Hook(XInputNode* node, const XInputRecord* record, const char* text) {
    if (node != nullptr) {
        ++hookAfter;
        return nullptr;
    }
    hookRecords.push_back(*record);
    hookTexts.push_back(text);
    // The hook makes the nodes of class HOOK itself.
    if (record->tag != 0x484F4F4B) return nullptr;
    XInputNode* own = XInputCreateChild(nullptr, &record->rect, 0, 0);
    own->id = 99;
    hookMade = own;
    return own;
}

TEST_F(XInputTest, EachEntryStartsFromAZeroedRecordAndATerminatedText) {
    tools::InptEntry full{"full", {}, "a text", {}};
    full.record.classData.assign(40, 0xFF);
    full.record.actionCode = -1;
    tools::InptEntry brief{"brief", {}, "", {}};
    brief.record.tag = "HOOK";
    brief.record.length = 20;  // up to the id: mode and action words missing
    tools::InptEntry open{"open", {}, "abc", {}};
    std::vector<uint8_t> bytes = tools::InptBytes({{tools::InptEntry{"root", {}, "", {full, brief, open}}}});
    // The last text without its terminator: length 3, the 0 byte taken out.
    ASSERT_EQ(bytes[bytes.size() - 3], 0);
    bytes.erase(bytes.end() - 3);
    tools::SetU16(bytes, bytes.size() - 7, 3);

    hookRecords.clear();
    hookTexts.clear();
    hookAfter = 0;
    hookMade = nullptr;
    const uint16_t blocks = LiveBlocks();
    const XHandle h = Handle(bytes);
    XInputNode* root = XInputBuildTreeHooked(h, 0, Hook);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(hookRecords.size(), 4u);
    EXPECT_EQ(hookAfter, 4) << "called after every node made, the hook's own too";
    const XInputRecord& b = hookRecords[2];
    EXPECT_EQ(b.length, 20);
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.actionCode, 0);
    EXPECT_EQ(std::vector<uint8_t>(b.bytes + 20, b.bytes + 256), std::vector<uint8_t>(236, 0));
    EXPECT_EQ(XInputRecordWord(&hookRecords[1], XINPUT_CLASS_DATA), -1);
    EXPECT_EQ(XInputRecordWord(&b, XINPUT_CLASS_DATA), 0);
    EXPECT_EQ(hookTexts, (std::vector<std::string>{"", "a text", "", "abc"}));
    // The hook's node is not linked under the parent (the hook was not
    // given it): the root holds the other two.
    EXPECT_EQ(Shape(root), "INPT[INPT INPT]");
    EXPECT_EQ(LiveBlocks(), blocks + 4);
    XInputDestroyTree(root);
    EXPECT_EQ(LiveBlocks(), blocks + 1);  // the hook's node is the hook's to free
    EXPECT_EQ(hookMade->id, 99);
    XInputDestroyTree(hookMade);
    XMemHdlFree(h);
}

// Links the node of id 7 into the root list.
XInputNode* LinkingHook(XInputNode* node, const XInputRecord*, const char*) {
    if (node != nullptr && node->id == 7) XInputLinkRoot(node);
    return nullptr;
}

TEST_F(XInputTest, ATreeAnswersItsLastTopLevelNodeAndLosesNoneOfTheOthers) {
    tools::InptEntry a{"a", {}, "", {tools::InptEntry{"kid", {}, "", {}}}};
    tools::InptEntry linked{"linked", {}, "", {}};
    linked.record.id = 7;
    tools::InptEntry b{"b", {}, "", {}};
    b.record.id = 2;
    const XHandle h = Handle(tools::InptBytes({{a, linked, b}}));
    const uint16_t blocks = LiveBlocks();
    // Without a hook the earlier top-level nodes would be lost: they go.
    XInputNode* last = XInputBuildTree(h, 0);
    EXPECT_EQ(last->id, 2);
    EXPECT_EQ(LiveBlocks(), blocks + 1);
    XInputDestroyTree(last);
    // A node the hook linked into the root list stays.
    last = XInputBuildTreeHooked(h, 0, LinkingHook);
    EXPECT_EQ(last->id, 2);
    EXPECT_EQ(LiveBlocks(), blocks + 2);
    ASSERT_NE(XInputGetRootList(), nullptr);
    EXPECT_EQ(XInputGetRootList()->id, 7);
    XInputDestroyTree(last);
    XInputDestroyAll();
    EXPECT_EQ(LiveBlocks(), blocks);
    XMemHdlFree(h);
}

}  // namespace
