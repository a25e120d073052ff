// XBTNCHK: the check-box class CHCK.
#include "lib/present/xbtnchk.h"

#include "lib/platform/xlib.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"

namespace {

const char* const kModule = "XBTNCHK.C";
// Default label colour; FromRecord replaces it when the record carries class data.
constexpr int16_t kLabelColour = 26;

struct XBtnChkState {
    int16_t started = 0;
};

XBtnChkState xbtnchk;

// Answers null for a node that fails the node check or belongs to another class, so every public
// call quietly ignores non-CHCK nodes.
XBtnChkData* Data(XInputNode* node) {
    if (XInputNodeOk(kModule, node) == 0 || node->tag != XBTNCHK_TAG) return nullptr;
    return static_cast<XBtnChkData*>(XInputExtra(node));
}

}  // namespace

void XBtnChkInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xbtnchk.started == 0)) return;
    XInputRegisterClass(XBTNCHK_TAG, XBtnChkFromRecord, XBtnChkDestroy);
    xbtnchk.started = 1;
}

void XBtnChkShutdown() {
    if (xbtnchk.started == 0) return;
    XInputUnregisterClass(XBTNCHK_TAG);
    xbtnchk.started = 0;
}

void XBtnChkReset() { xbtnchk = XBtnChkState{}; }

XInputNode* XBtnChkCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                          const char* label, int16_t id) {
    // Create fails before Init, which also keeps FromRecord from making nodes then.
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xbtnchk.started != 0)) return nullptr;
    // Ties the struct to the eight extra bytes asked of XInputCreateChild below.
    static_assert(sizeof(XBtnChkData) == 8, "eight extra bytes");
    XInputNode* node = XInputCreateChild(parent, rect, priority, sizeof(XBtnChkData));
    if (node == nullptr) return nullptr;
    node->tag = XBTNCHK_TAG;
    node->mode = XIN_MODE_DRAG;
    node->draw = XBtnChkDraw;
    node->input = XBtnChkInput;
    node->tick = tick;
    node->id = id;
    auto* d = static_cast<XBtnChkData*>(XInputExtra(node));
    // A null or over-long label gives handle 0, and Draw then draws no label.
    d->label = XBtnPushCopyText(label);
    d->colour = kLabelColour;
    return node;
}

XBtnChkData* XBtnChkGetData(XInputNode* node) { return Data(node); }

void XBtnChkSetChecked(XInputNode* node, int16_t value) {
    XBtnChkData* d = Data(node);
    if (d == nullptr) return;
    // Stored as given; Draw treats any nonzero value as ticked, while Input toggles it to 0 or 1.
    d->ticked = value;
    node->state |= XIN_REDRAW;
}

int16_t XBtnChkIsChecked(XInputNode* node) {
    const XBtnChkData* d = Data(node);
    return d != nullptr ? d->ticked : 0;
}

void XBtnChkBox(const XRect* rect, XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr && out != nullptr)) return;
    *out = *rect;
    out->right = static_cast<int16_t>(rect->left + XBTNCHK_BOX);
    const int32_t height = int32_t{rect->bottom} - rect->top;
    // A rect shorter than the box keeps its own height. Example: top 0, bottom 20 gives in 4, so
    // the box runs from 4 to 16, 12 high; an odd height such as 21 leaves it 13 high.
    if (height >= XBTNCHK_BOX) {
        const auto in = static_cast<int16_t>((height - XBTNCHK_BOX) / 2);
        out->top = static_cast<int16_t>(out->top + in);
        out->bottom = static_cast<int16_t>(out->bottom - in);
    }
}

XInputNode* XBtnChkFromRecord(XInputNode* parent, const XInputRecord* record, const char* text) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return nullptr;
    XInputNode* node = XBtnChkCreate(parent, &record->rect, record->priority, nullptr, text, record->id);
    if (node == nullptr) return nullptr;
    // A nonzero first word of the class data marks colour and tick as present; otherwise the
    // created colour 26 stays.
    if (XInputRecordWord(record, XINPUT_CLASS_DATA) != 0) {
        auto* d = static_cast<XBtnChkData*>(XInputExtra(node));
        d->colour = XInputRecordWord(record, XINPUT_CLASS_DATA + 2);
        d->ticked = XInputRecordWord(record, XINPUT_CLASS_DATA + 4);
    }
    node->layout = record->layout;
    // State is copied as stored, without adding XIN_REDRAW as push buttons do.
    node->state = record->state;
    node->actionFlag = record->actionFlag;
    node->actionCode = record->actionCode;
    return node;
}

int16_t XBtnChkDestroy(XInputNode* node) {
    // Zeroing the handle keeps a second destroy from freeing it again; 1 is answered even for a
    // node of another class.
    if (XBtnChkData* d = Data(node); d != nullptr && d->label != 0) {
        XMemHdlFree(d->label);
        d->label = 0;
    }
    return 1;
}

int16_t XBtnChkDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    const XBtnChkData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return 0;
    if (redraw == 0) return 0;
    XRect box{};
    XBtnChkBox(rect, &box);
    XStyleDrawPanel(&box, d->pressed);
    // The mark shows when exactly one of ticked and pressed is set: unticked and held shows it,
    // ticked and held hides it, previewing the release.
    if ((d->ticked != 0) != (d->pressed != 0)) {
        XRect mark = box;
        XRectInset(&mark, XBTNCHK_MARK_INSET, XBTNCHK_MARK_INSET);
        XPaintFillRect(&mark, static_cast<int16_t>(XRemapColour(1)));
    }
    if (d->label != 0) {
        char label[256];
        XBtnPushReadText(d->label, label, sizeof label);
        // Centres the font's line height: top 0, bottom 20 and height 8 give y 6.
        const auto y = static_cast<int16_t>(rect->top + (int32_t{rect->bottom} - rect->top - XFontGetHeight(0)) / 2);
        XFontDrawAt(label, static_cast<int16_t>(rect->left + XBTNCHK_LABEL_X), y, 0, d->colour);
    }
    // The whole clip, not only the box, is added to the dirty list.
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t XBtnChkInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                     int16_t second, int16_t x, int16_t y) {
    XBtnChkData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    // Keys are not taken: 0 is answered and nothing changes.
    if (key != 0) return 0;
    if (XBtnPushFollow(&d->pressed, rect, first, second, x, y) != 0) {
        node->state |= XIN_ACTIVATED;
        d->ticked = d->ticked != 0 ? 0 : 1;
    }
    // Redraw is requested on every pointer call, even when pressed did not change.
    node->state |= XIN_REDRAW;
    return 1;
}
