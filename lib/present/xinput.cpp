// XINPUT: the class registry, input nodes and their trees, the root list
// and the modal root, the plain nodes' panel and the INPT reader.
#include "lib/present/xinput.h"

#include <cstring>

#include "lib/platform/lebytes.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xres.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xstyle.h"

namespace {

const char* const kModule = "XINPUT.C";
// A walk of a sibling list that has not ended after this many steps is a loop.
constexpr int32_t kLongestList = 32768;

struct XInputState {
    int16_t started = 0;
    XInputClass* classes = nullptr;
    XInputNode* roots = nullptr;
    XInputNode* modal = nullptr;
    XRect origin = {};
    int16_t redrawAll = 0;
};

XInputState xinput;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xinput.started != 0); }

bool NodeOk(const XInputNode* node) { return XInputNodeOk(kModule, node) != 0; }

template <typename Node>
bool WalkOk(const Node* node, const Node* head, int32_t steps) {
    return XLIB_OK(kModule, XERR_NOT_IN_LIST, steps <= kLongestList && (steps == 1 || node != head));
}

// Inserts the node into the list at *head before the first node whose
// priority is lower than or equal to its own.
void LinkInto(XInputNode** head, XInputNode* node) {
    XInputNode** link = head;
    for (int32_t steps = 1; *link != nullptr && (*link)->priority > node->priority; ++steps) {
        if (!WalkOk(*link, *head, steps)) return;
        link = &(*link)->next;
    }
    node->next = *link;
    *link = node;
}

// The link that points at `node` in the list at *head or in the child
// lists of its subtrees, or none.
XInputNode** FindLinkIn(XInputNode** head, const XInputNode* node, int16_t depth) {
    if (depth > 1024) return nullptr;
    XInputNode** link = head;
    for (int32_t steps = 1; *link != nullptr; ++steps) {
        if (!WalkOk(*link, *head, steps)) return nullptr;
        if (*link == node) return link;
        if (XInputNode** inner = FindLinkIn(&(*link)->child, node, static_cast<int16_t>(depth + 1)); inner != nullptr)
            return inner;
        link = &(*link)->next;
    }
    return nullptr;
}

// The link to the node in the root trees or the modal root's tree.
XInputNode** FindLink(const XInputNode* node) {
    if (XInputNode** link = FindLinkIn(&xinput.roots, node, 0); link != nullptr) return link;
    if (xinput.modal == node) return &xinput.modal;
    if (xinput.modal != nullptr) return FindLinkIn(&xinput.modal->child, node, 1);
    return nullptr;
}

// Frees the node (its class has let it go).
void FreeNode(XInputNode* node) {
    XInpCallForgetNode(node);
    if ((node->state & XIN_OWNS_DATA) != 0) {
        if (node->data != nullptr) XMemPtrFree(node->data);
        if (node->dataHandle != 0) XMemHdlFree(node->dataHandle);
    }
    node->data = nullptr;
    node->dataHandle = 0;
    if (node->extraBytes != nullptr) XMemPtrFree(node->extraBytes);
    XMemPtrFree(node);
}

// The class's answer: nonzero when the node may be freed.
bool ClassLetsGo(XInputNode* node) {
    const XInputClass* c = XInputFindClass(node->tag);
    return c == nullptr || c->destroy == nullptr || c->destroy(node) != 0;
}

void DestroyList(XInputNode* node, int16_t depth);

// The node with its subtree, children first; a kept node leaves the list.
void DestroyOne(XInputNode* node, int16_t depth) {
    if (node->child != nullptr) DestroyList(node->child, static_cast<int16_t>(depth + 1));
    node->child = nullptr;
    if (xinput.modal == node) xinput.modal = nullptr;
    if (ClassLetsGo(node)) {
        FreeNode(node);
    } else {
        node->next = nullptr;
    }
}

// The node and every sibling after it; the next sibling is read before the
// current one goes.
void DestroyList(XInputNode* node, int16_t depth) {
    if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, depth <= 1024)) return;
    const XInputNode* head = node;
    for (int32_t steps = 1; node != nullptr; ++steps) {
        if (!WalkOk(node, head, steps)) return;
        XInputNode* next = node->next;
        DestroyOne(node, depth);
        node = next;
    }
}

// The node with its subtree, cut off the list that holds it first.
void DestroySubtree(XInputNode* node) {
    if (XInputNode** link = FindLink(node); link != nullptr) *link = node->next;
    node->next = nullptr;
    DestroyOne(node, 0);
}

// A node made by this module: zero-filled, with its extra bytes.
XInputNode* NewNode(const XRect* rect, int16_t priority, int16_t extra) {
    if (!Started()) return nullptr;
    if (!XLIB_OK(kModule, XERR_BOUNDS, extra >= 0 && extra <= XINPUT_MAX_EXTRA)) return nullptr;
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return nullptr;
    static_assert(sizeof(XInputNode) <= 256, "a node is one small block");
    auto* node = static_cast<XInputNode*>(XMemPtrAllocZero(sizeof(XInputNode)));
    if (!XLIB_OK(kModule, XERR_POINTER_MEMORY, node != nullptr)) return nullptr;
    if (extra > 0) {
        node->extraBytes = XMemPtrAllocZero(static_cast<uint16_t>(extra));
        if (!XLIB_OK(kModule, XERR_POINTER_MEMORY, node->extraBytes != nullptr)) {
            XMemPtrFree(node);
            return nullptr;
        }
    }
    XInputInitNode(node, rect, priority);
    return node;
}

// ---------------------------------------------------------------- the INPT reader

// A reader over a handle: every read is bounded by the handle's size.
struct Reader {
    XHandle handle;
    int32_t size;
    int32_t at;
    XInputBuildHook hook;
    bool failed;
};

bool Take(Reader& r, const uint8_t* base, void* out, int32_t n) {
    if (r.failed || n < 0 || n > r.size - r.at) {
        r.failed = true;
        return false;
    }
    if (out != nullptr) std::memcpy(out, base + r.at, static_cast<size_t>(n));
    r.at += n;
    return true;
}

bool TakeWord(Reader& r, const uint8_t* base, uint16_t* out) {
    uint8_t b[2] = {};
    if (!Take(r, base, b, 2)) return false;
    *out = LeU16(b);
    return true;
}

// The word at the reader's position (the handle locked meanwhile).
bool ReadWord(Reader& r, uint16_t* out) {
    const auto* base = static_cast<const uint8_t*>(XMemHdlLock(r.handle));
    if (base == nullptr) {
        r.failed = true;
        return false;
    }
    TakeWord(r, base, out);
    XMemHdlUnlock(r.handle);
    return !r.failed;
}

// One entry as stored; the text always ends with its terminator.
struct Entry {
    XInputRecord record;
    char text[XINPUT_TEXT_MAX + 1];
};

// Reads the entry at the reader's position (the handle locked meanwhile,
// never while anything is created).
bool ReadEntry(Reader& r, Entry& e) {
    const auto* base = static_cast<const uint8_t*>(XMemHdlLock(r.handle));
    if (base == nullptr) {
        r.failed = true;
        return false;
    }
    uint16_t recordLength = 0, textLength = 0;
    uint8_t bytes[XINPUT_RECORD_MAX] = {};
    std::memset(e.text, 0, sizeof e.text);
    const bool ok = Take(r, base, nullptr, 8) && TakeWord(r, base, &recordLength) &&
                    recordLength <= XINPUT_RECORD_MAX && Take(r, base, bytes, recordLength) &&
                    TakeWord(r, base, &textLength) && textLength <= XINPUT_TEXT_MAX &&
                    Take(r, base, e.text, textLength);
    XMemHdlUnlock(r.handle);
    if (!ok) {
        r.failed = true;
        return false;
    }
    XInputParseRecord(&e.record, bytes, static_cast<int16_t>(recordLength));
    return true;
}

// The node of the entry, made by the hook, the class or the default.
XInputNode* Make(const Reader& r, XInputNode* parent, const Entry& e) {
    XInputNode* node = r.hook != nullptr ? r.hook(nullptr, &e.record, e.text) : nullptr;
    if (node == nullptr) {
        const XInputClass* c = XInputFindClass(e.record.tag);
        node = (c != nullptr && c->create != nullptr) ? c->create(parent, &e.record, e.text)
                                                      : XInputCreateDefault(parent, &e.record, e.text);
    }
    if (node != nullptr && r.hook != nullptr) r.hook(node, &e.record, e.text);
    return node;
}

// Reads a level under the parent (none at a tree's top level, depth 1),
// making nodes when `create` is set; the node of the last entry, or none.
// A top-level node that a later entry replaces as the answer is destroyed
// unless something links it (it would be lost).
XInputNode* ReadLevel(Reader& r, XInputNode* parent, bool create, int16_t depth) {
    uint16_t count = 0;
    if (!ReadWord(r, &count)) return nullptr;
    if (count > 0 && depth > XINPUT_MAX_DEPTH) {
        r.failed = true;
        return nullptr;
    }
    XInputNode* last = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        Entry e;
        if (!ReadEntry(r, e)) return nullptr;
        XInputNode* node = create ? Make(r, parent, e) : nullptr;
        ReadLevel(r, node, node != nullptr, static_cast<int16_t>(depth + 1));
        if (r.failed) return nullptr;
        if (depth == 1 && last != nullptr && last != node && FindLink(last) == nullptr) DestroySubtree(last);
        last = node;
    }
    return last;
}

}  // namespace

// ------------------------------------------------------------------ module and classes

void XInputInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xinput.started == 0)) return;
    xinput = XInputState{};
    XCanvasGetRect(&xinput.origin);
    xinput.started = 1;
    XInputRegisterClass(XINPUT_TAG_INPT, nullptr, nullptr);
    XInputRegisterClass(XINPUT_TAG_BACK, nullptr, nullptr);
}

void XInputShutdown() {
    if (xinput.started == 0) return;
    XInputUnregisterClass(XINPUT_TAG_INPT);
    XInputUnregisterClass(XINPUT_TAG_BACK);
    xinput.started = 0;
}

void XInputReset() { xinput = XInputState{}; }

int16_t XInputRegisterClass(uint32_t tag, XInputCreateFn create, XInputDestroyFn destroy) {
    if (!Started()) return 0;
    auto* c = static_cast<XInputClass*>(XMemPtrAllocZero(sizeof(XInputClass)));
    if (!XLIB_OK(kModule, XERR_POINTER_MEMORY, c != nullptr)) return 0;
    c->tag = tag;
    c->create = create;
    c->destroy = destroy;
    c->next = xinput.classes;
    xinput.classes = c;
    return 1;
}

void XInputUnregisterClass(uint32_t tag) {
    XInputClass** link = &xinput.classes;
    for (int32_t steps = 1; *link != nullptr; ++steps) {
        if (!WalkOk(*link, xinput.classes, steps)) return;
        if ((*link)->tag == tag) {
            XInputClass* c = *link;
            *link = c->next;
            XMemPtrFree(c);
            return;
        }
        link = &(*link)->next;
    }
    XLIB_CHECK(kModule, XERR_NOT_IN_LIST, false, 1);
}

XInputClass* XInputFindClass(uint32_t tag) {
    int32_t steps = 0;
    for (XInputClass* c = xinput.classes; c != nullptr; c = c->next) {
        if (!WalkOk(c, xinput.classes, ++steps)) return nullptr;
        if (c->tag == tag) return c;
    }
    return nullptr;
}

// ------------------------------------------------------------------ nodes

XInputNode* XInputCreateNode(XInputNode* parent, const XRect* rect, int16_t priority, int16_t extra) {
    XInputNode* node = NewNode(rect, priority, extra);
    if (node == nullptr) return nullptr;
    if (parent != nullptr) {
        XInputLinkChild(parent, node);
    } else {
        XInputLinkRoot(node);
    }
    return node;
}

XInputNode* XInputCreateChild(XInputNode* parent, const XRect* rect, int16_t priority, int16_t extra) {
    XInputNode* node = NewNode(rect, priority, extra);
    if (node != nullptr && parent != nullptr) XInputLinkChild(parent, node);
    return node;
}

void XInputInitNode(XInputNode* node, const XRect* rect, int16_t priority) {
    if (!NodeOk(node) || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return;
    node->tag = XINPUT_TAG_INPT;
    node->next = nullptr;
    node->child = nullptr;
    node->rect = *rect;
    node->layout = 0;
    node->state = XIN_DEFAULT_STATE;
    node->priority = priority;
    node->id = 0;
    node->mode = XIN_MODE_RELEASE;
}

int16_t XInputNodeOk(const char* module, const XInputNode* node) {
    if (!XLIB_OK(module, XERR_POINTER, node != nullptr)) return 0;
    XLIB_CHECK3(module, XERR_POINTER, XMemPtrIsValid(node));
    return 1;
}

int16_t XInputWalkOk(const char* module, const XInputNode* node, const XInputNode* head, int32_t steps) {
    return XLIB_OK(module, XERR_NOT_IN_LIST, steps <= kLongestList && (steps == 1 || node != head)) ? 1 : 0;
}

void* XInputExtra(const XInputNode* node) { return NodeOk(node) ? node->extraBytes : nullptr; }

void XInputLinkRoot(XInputNode* node) {
    if (NodeOk(node)) LinkInto(&xinput.roots, node);
}

void XInputLinkChild(XInputNode* parent, XInputNode* node) {
    if (NodeOk(parent) && NodeOk(node)) LinkInto(&parent->child, node);
}

void XInputDestroyTree(XInputNode* node) {
    if (node == nullptr) return;
    if (!NodeOk(node)) return;
    // Cut off the list that holds it, so that nothing points at what goes.
    if (XInputNode** link = FindLink(node); link != nullptr) *link = nullptr;
    DestroyList(node, 0);
}

void XInputDestroyAll() {
    XInputNode* roots = xinput.roots;
    xinput.roots = nullptr;
    if (roots != nullptr) DestroyList(roots, 0);
}

void XInputDestroyNode(XInputNode* node) {
    if (!NodeOk(node)) return;
    if (!ClassLetsGo(node)) return;
    if (XInputNode** link = FindLink(node); link != nullptr) *link = node->next;
    if (xinput.modal == node) xinput.modal = nullptr;
    FreeNode(node);
}

// ------------------------------------------------------------------ roots

void XInputSetModalRoot(XInputNode* node) { xinput.modal = node; }
XInputNode* XInputGetModalRoot() { return xinput.modal; }
XInputNode* XInputGetRoot() { return xinput.modal != nullptr ? xinput.modal : xinput.roots; }
XInputNode* XInputGetRootList() { return xinput.roots; }

void XInputGetOriginRect(XRect* out) {
    if (XLIB_OK(kModule, XERR_POINTER, out != nullptr)) *out = xinput.origin;
}

// ------------------------------------------------------------------ per frame

void XInputStepAll(int32_t) { XInpCallStep(xinput.roots); }

void XInputTickAll(int32_t frame) { XInpCallTick(xinput.roots, frame); }

void XInputDrawAll(int16_t redraw) {
    XInpCallDrawTree(xinput.roots, nullptr, nullptr, static_cast<int16_t>(redraw | xinput.redrawAll));
    xinput.redrawAll = 0;
}

void XInputRequestRedrawAll() { xinput.redrawAll = 1; }

int16_t XInputDrawPanel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (!NodeOk(node) || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return 0;
    if (redraw != 0) {
        if (node->tag == XINPUT_TAG_BACK) {
            XStyleDrawField(rect);
        } else {
            XStyleDrawPanel(rect, 0);
        }
    }
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}

// ------------------------------------------------------------------ INPT resources

XHandle XInputLoadResource(const char* name) {
    if (!XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0')) return 0;
    return XResLoad(XINPUT_TYPE_INPT, name, 0);
}

XInputNode* XInputBuildTree(XHandle handle, int16_t n) { return XInputBuildTreeHooked(handle, n, nullptr); }

XInputNode* XInputBuildTreeHooked(XHandle handle, int16_t n, XInputBuildHook hook) {
    if (!XLIB_OK(kModule, XERR_HANDLE_MEMORY, handle != 0)) return nullptr;
    XLIB_CHECK3(kModule, XERR_HANDLE, XMemHdlIsValid(handle));
    Reader r{};
    r.handle = handle;
    r.size = XMemHdlSize(handle);
    r.hook = hook;
    uint16_t unused = 0, trees = 0;
    if (!ReadWord(r, &unused) || !ReadWord(r, &trees)) return nullptr;
    if (!XLIB_OK(kModule, XERR_BOUNDS, n >= 0 && n < trees)) return nullptr;
    // The trees up to n are read through once without making anything, so
    // that a broken resource is refused before a node exists.
    int32_t start = 0;
    for (int16_t i = 0; i <= n; ++i) {
        start = r.at;
        ReadLevel(r, nullptr, false, 1);
        if (r.failed) return nullptr;
    }
    r.at = start;
    return ReadLevel(r, nullptr, true, 1);
}

XInputNode* XInputCreateDefault(XInputNode* parent, const XInputRecord* record, const char*) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return nullptr;
    XInputNode* node = XInputCreateChild(parent, &record->rect, record->priority, 0);
    if (node == nullptr) return nullptr;
    node->tag = record->tag;
    node->layout = record->layout;
    node->state = static_cast<uint16_t>(record->state | XIN_REDRAW);
    node->id = record->id;
    node->mode = record->mode;
    node->actionFlag = record->actionFlag;
    node->actionCode = record->actionCode;
    node->draw = XInputDrawPanel;
    return node;
}

void XInputParseRecord(XInputRecord* record, const uint8_t* bytes, int16_t length) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return;
    std::memset(record, 0, sizeof *record);
    if (length < 0) length = 0;
    if (length > XINPUT_RECORD_MAX) length = XINPUT_RECORD_MAX;
    if (bytes != nullptr && length > 0) std::memcpy(record->bytes, bytes, static_cast<size_t>(length));
    record->length = length;
    const uint8_t* b = record->bytes;
    record->tag = LeU32(b);
    record->rect.top = static_cast<int16_t>(LeU16(b + 4));
    record->rect.left = static_cast<int16_t>(LeU16(b + 6));
    record->rect.bottom = static_cast<int16_t>(LeU16(b + 8));
    record->rect.right = static_cast<int16_t>(LeU16(b + 10));
    record->priority = static_cast<int16_t>(LeU16(b + 12));
    record->layout = LeU16(b + 14);
    record->state = LeU16(b + 16);
    record->id = static_cast<int16_t>(LeU16(b + 18));
    record->mode = b[20];
    record->actionFlag = static_cast<int16_t>(LeU16(b + 21));
    record->actionCode = static_cast<int16_t>(LeU16(b + 23));
}

uint8_t XInputRecordByte(const XInputRecord* record, int16_t offset) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return 0;
    return (offset >= 0 && offset < XINPUT_RECORD_MAX) ? record->bytes[offset] : 0;
}

int16_t XInputRecordWord(const XInputRecord* record, int16_t offset) {
    return static_cast<int16_t>(XInputRecordByte(record, offset) |
                                XInputRecordByte(record, static_cast<int16_t>(offset + 1)) << 8);
}
