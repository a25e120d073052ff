// XBTNPUSH: the push-button classes BUTN and SBTN.
#include "lib/present/xbtnpush.h"

#include <cstring>

#include "lib/platform/xlib.h"
#include "lib/present/xdirty.h"
#include "lib/present/xstyle.h"

namespace {

const char* const kModule = "XBTNPUSH.C";
// Labels longer than this are drawn cut.
constexpr size_t kLongestDrawn = 255;

struct XBtnPushState {
    int16_t started = 0;
};

XBtnPushState xbtnpush;

// Both tags share the data layout and the callbacks.
bool IsButton(const XInputNode* node) { return node->tag == XBTNPUSH_TAG_BUTN || node->tag == XBTNPUSH_TAG_SBTN; }

bool NodeOk(const XInputNode* node) { return XInputNodeOk(kModule, node) != 0; }

XBtnPushData* Data(XInputNode* node) {
    // NodeOk runs first, so the tag is read only from a node that passed the check.
    return (NodeOk(node) && IsButton(node)) ? static_cast<XBtnPushData*>(node->extraBytes) : nullptr;
}

// Shared by both public creates; only the class tag differs.
XInputNode* Create(uint32_t tag, XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                   const char* label, int16_t id) {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xbtnpush.started != 0)) return nullptr;
    // Ties the struct to the six extra bytes asked of XInputCreateChild below.
    static_assert(sizeof(XBtnPushData) == 6, "six extra bytes");
    XInputNode* node = XInputCreateChild(parent, rect, priority, sizeof(XBtnPushData));
    if (node == nullptr) return nullptr;
    node->tag = tag;
    node->mode = XIN_MODE_DRAG;
    node->draw = XBtnPushDraw;
    node->input = XBtnPushInput;
    node->tick = tick;
    node->id = id;
    static_cast<XBtnPushData*>(node->extraBytes)->label = XBtnPushCopyText(label);
    return node;
}

}  // namespace

void XBtnPushInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xbtnpush.started == 0)) return;
    XInputRegisterClass(XBTNPUSH_TAG_BUTN, XBtnPushFromRecord, XBtnPushDestroy);
    // Shutdown unregisters in the reverse order.
    XInputRegisterClass(XBTNPUSH_TAG_SBTN, XBtnPushFromRecord, XBtnPushDestroy);
    xbtnpush.started = 1;
}

void XBtnPushShutdown() {
    if (xbtnpush.started == 0) return;
    XInputUnregisterClass(XBTNPUSH_TAG_SBTN);
    XInputUnregisterClass(XBTNPUSH_TAG_BUTN);
    xbtnpush.started = 0;
}

void XBtnPushReset() { xbtnpush = XBtnPushState{}; }

XInputNode* XBtnPushCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                           const char* label, int16_t id) {
    return Create(XBTNPUSH_TAG_BUTN, parent, rect, priority, tick, label, id);
}

XInputNode* XBtnPushCreateSmall(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                                const char* label, int16_t id) {
    return Create(XBTNPUSH_TAG_SBTN, parent, rect, priority, tick, label, id);
}

void XBtnPushSetLabel(XInputNode* node, const char* text) {
    XBtnPushData* data = Data(node);
    if (data == nullptr) return;
    // No text means an empty label, a one-byte handle, rather than no handle.
    const char* t = text != nullptr ? text : "";
    const size_t length = std::strlen(t);
    // The limit matches XBtnPushCopyText, keeping length + 1 at most 0x7FFF. The text is written
    // only when the resize reports success and a handle remains; redraw is requested either way.
    if (length < 0x7FFF && XMemHdlResize(&data->label, static_cast<int32_t>(length + 1), 0) != 0 &&
        data->label != 0) {
        // The handle may have kept its old size when it shrank a little.
        auto* p = static_cast<char*>(XMemHdlLock(data->label));
        // The terminator is copied too, so a handle left larger still ends the text at the right
        // place.
        std::memcpy(p, t, length + 1);
        XMemHdlUnlock(data->label);
    }
    node->state |= XIN_REDRAW;
}

XBtnPushData* XBtnPushGetData(XInputNode* node) { return Data(node); }

XHandle XBtnPushCopyText(const char* text) {
    if (text == nullptr) return 0;
    const size_t n = std::strlen(text) + 1;
    // n counts the terminator: a text of 32767 characters gives n 32768 and no handle.
    if (n > 0x7FFF) return 0;
    return XMemHdlAllocCopy(text, static_cast<int32_t>(n), 0);
}

int16_t XBtnPushFollow(int16_t* pressed, const XRect* rect, int16_t first, int16_t second, int16_t x, int16_t y) {
    if (!XLIB_OK(kModule, XERR_POINTER, pressed != nullptr && rect != nullptr)) return 0;
    // The second button's event wins whenever it is not XIN_EVENT_NONE.
    switch (second != XIN_EVENT_NONE ? second : first) {
    // A press sets pressed wherever the pointer is.
    case XIN_EVENT_PRESS: *pressed = 1; break;
    case XIN_EVENT_HELD:
        *pressed = XRectContains(rect, static_cast<int16_t>(x + rect->left), static_cast<int16_t>(y + rect->top));
        break;
    case XIN_EVENT_RELEASE:
        // A release after the pointer was dragged out (pressed 0) changes nothing and is no click.
        if (*pressed == 1) {
            *pressed = 0;
            return 1;
        }
        break;
    default: break;
    }
    return 0;
}

void XBtnPushReadText(XHandle handle, char* buffer, int16_t size) {
    // A null buffer or a size of 0 or less writes nothing.
    if (buffer == nullptr || size <= 0) return;
    buffer[0] = '\0';
    if (handle == 0) return;
    // The handle's size bounds the copy, so a handle without a terminator is not read past its
    // end.
    const int32_t held = XMemHdlSize(handle);
    const auto* p = static_cast<const char*>(XMemHdlLock(handle));
    int32_t i = 0;
    // Stops at size - 1 so the terminator fits: size 4 with hello gives hel.
    for (; i < size - 1 && i < held && p[i] != '\0'; ++i) buffer[i] = p[i];
    buffer[i] = '\0';
    XMemHdlUnlock(handle);
}

XInputNode* XBtnPushFromRecord(XInputNode* parent, const XInputRecord* record, const char* text) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return nullptr;
    // Any tag other than SBTN makes a BUTN.
    XInputNode* node = record->tag == XBTNPUSH_TAG_SBTN
                           ? XBtnPushCreateSmall(parent, &record->rect, record->priority, nullptr, text, record->id)
                           : XBtnPushCreate(parent, &record->rect, record->priority, nullptr, text, record->id);
    if (node == nullptr) return nullptr;
    node->layout = record->layout;
    // XIN_REDRAW is added so the new button gets drawn.
    node->state = static_cast<uint16_t>(record->state | XIN_REDRAW);
    node->actionFlag = record->actionFlag;
    node->actionCode = record->actionCode;
    return node;
}

int16_t XBtnPushDestroy(XInputNode* node) {
    // Zeroing the handle keeps a second destroy from freeing it again; 1 is answered for any node.
    if (XBtnPushData* data = Data(node); data != nullptr && data->label != 0) {
        XMemHdlFree(data->label);
        data->label = 0;
    }
    return 1;
}

int16_t XBtnPushDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    XBtnPushData* data = Data(node);
    if (data == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return 0;
    if (redraw == 0) return 0;
    // SBTN draws a panel and a caption, BUTN an outlined button and a label, both following
    // pressed.
    const bool small = node->tag == XBTNPUSH_TAG_SBTN;
    if (small) {
        XStyleDrawPanel(rect, data->pressed);
    } else {
        XStyleDrawOutlinedButton(rect, data->pressed);
    }
    if (data->label != 0) {
        // Drawn from a copy: nothing is drawn while a handle is locked.
        char label[kLongestDrawn + 1] = {};
        XBtnPushReadText(data->label, label, sizeof label);
        if (small) {
            XStyleDrawCaption(label, rect, data->pressed);
        } else {
            XStyleDrawLabel(label, rect, data->pressed);
        }
    }
    // The whole clip is added to the dirty list, and only when the node's mark-dirty flag is set.
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t XBtnPushInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                      int16_t second, int16_t x, int16_t y) {
    XBtnPushData* data = Data(node);
    if (data == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    // Keys are not taken: 0 is answered and nothing changes.
    if (key != 0) return 0;
    // A click, which is a release while pressed, sets XIN_ACTIVATED; the flag is not cleared here.
    if (XBtnPushFollow(&data->pressed, rect, first, second, x, y) != 0) node->state |= XIN_ACTIVATED;
    // Redraw is requested on every pointer call so the pressed look follows the pointer.
    node->state |= XIN_REDRAW;
    return 1;
}
