// XBTNTEXT: the static text and frame classes TEXT and FRAM.
#include "lib/present/xbtntext.h"

#include "lib/platform/xlib.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xpaint.h"
#include "lib/present/xstyle.h"

namespace {

// Module name used when XLIB_OK and XInputNodeOk report errors.
const char* const kModule = "XBTNTEXT.C";

struct XBtnTextState {
    int16_t started = 0;
};

XBtnTextState xbtntext;

// TEXT and FRAM share one data layout and one set of callbacks; only drawing tells them apart.
bool IsText(const XInputNode* node) { return node->tag == XBTNTEXT_TAG_TEXT || node->tag == XBTNTEXT_TAG_FRAM; }

XBtnTextData* Data(XInputNode* node) {
    if (XInputNodeOk(kModule, node) == 0 || !IsText(node)) return nullptr;
    return static_cast<XBtnTextData*>(XInputExtra(node));
}

// Shared by both creators and the record constructor; the tag decides whether Draw adds a frame.
XInputNode* Create(uint32_t tag, XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                   const char* text, int16_t id) {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xbtntext.started != 0)) return nullptr;
    // Keeps the extra-byte block at the four bytes passed to XInputCreateChild.
    static_assert(sizeof(XBtnTextData) == 4, "four extra bytes");
    XInputNode* node = XInputCreateChild(parent, rect, priority, sizeof(XBtnTextData));
    if (node == nullptr) return nullptr;
    node->tag = tag;
    node->mode = XIN_MODE_DRAG;
    // Only draw and tick callbacks are installed here.
    node->draw = XBtnTextDraw;
    node->tick = tick;
    node->id = id;
    auto* d = static_cast<XBtnTextData*>(XInputExtra(node));
    // The text is held as a handle made by XBtnPushCopyText and freed by XBtnTextDestroy.
    d->text = XBtnPushCopyText(text);
    d->colour = XBTNTEXT_COLOUR;
    return node;
}

}  // namespace

void XBtnTextInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xbtntext.started == 0)) return;
    // Both tags share the same constructor and destroy callback; Shutdown removes them in reverse
    // order.
    XInputRegisterClass(XBTNTEXT_TAG_TEXT, XBtnTextFromRecord, XBtnTextDestroy);
    XInputRegisterClass(XBTNTEXT_TAG_FRAM, XBtnTextFromRecord, XBtnTextDestroy);
    xbtntext.started = 1;
}

void XBtnTextShutdown() {
    if (xbtntext.started == 0) return;
    XInputUnregisterClass(XBTNTEXT_TAG_FRAM);
    XInputUnregisterClass(XBTNTEXT_TAG_TEXT);
    xbtntext.started = 0;
}

void XBtnTextReset() { xbtntext = XBtnTextState{}; }

XInputNode* XBtnTextCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                           const char* text, int16_t id) {
    return Create(XBTNTEXT_TAG_TEXT, parent, rect, priority, tick, text, id);
}

XInputNode* XBtnTextCreateFrame(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                                const char* text, int16_t id) {
    return Create(XBTNTEXT_TAG_FRAM, parent, rect, priority, tick, text, id);
}

XBtnTextData* XBtnTextGetData(XInputNode* node) { return Data(node); }

void XBtnTextTitleBox(const XRect* rect, int16_t textWidth, XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr && out != nullptr)) return;
    // Centres a box 4 wider than the text: rect 10..110 with text width 40 gives left 10 + 30 - 2
    // = 38, right 82, as tall as font 0.
    const int32_t left = rect->left + (int32_t{rect->right} - rect->left - textWidth) / 2 - 2;
    XRectSet(out, static_cast<int16_t>(left), rect->top, static_cast<int16_t>(left + textWidth + 4),
             static_cast<int16_t>(rect->top + XFontGetHeight(0)));
}

XInputNode* XBtnTextFromRecord(XInputNode* parent, const XInputRecord* record, const char* text) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return nullptr;
    // A record is made into a frame only when its tag is FRAM; any other tag gives TEXT.
    XInputNode* node = Create(record->tag == XBTNTEXT_TAG_FRAM ? XBTNTEXT_TAG_FRAM : XBTNTEXT_TAG_TEXT, parent,
                              &record->rect, record->priority, nullptr, text, record->id);
    if (node == nullptr) return nullptr;
    // A nonzero first class-data word means a colour word is present at +2.
    if (XInputRecordWord(record, XINPUT_CLASS_DATA) != 0) {
        static_cast<XBtnTextData*>(XInputExtra(node))->colour = XInputRecordWord(record, XINPUT_CLASS_DATA + 2);
    }
    node->layout = record->layout;
    node->state = static_cast<uint16_t>(record->state | XIN_REDRAW);
    node->actionFlag = record->actionFlag;
    node->actionCode = record->actionCode;
    return node;
}

int16_t XBtnTextDestroy(XInputNode* node) {
    // The handle is zeroed after freeing, so a second destroy frees nothing.
    if (XBtnTextData* d = Data(node); d != nullptr && d->text != 0) {
        XMemHdlFree(d->text);
        d->text = 0;
    }
    return 1;
}

int16_t XBtnTextDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    const XBtnTextData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return 0;
    // Without a redraw request nothing is painted and 0 is returned.
    if (redraw == 0) return 0;
    XPaintFillRect(rect, XStyleFaceColour());
    // Font 0 is selected for measuring and drawing; the previous font is restored at the end only
    // when one was reported.
    const int16_t before = XFontSelect(0);
    char text[256];
    XBtnPushReadText(d->text, text, sizeof text);
    // Only a node holding a text handle draws text or a title gap.
    const bool titled = d->text != 0;
    XRect box = *rect;
    if (node->tag == XBTNTEXT_TAG_FRAM) {
        XRect frame = *rect;
        // The frame's top is lowered by half a line so the title box sits across its top edge.
        if (titled) frame.top = static_cast<int16_t>(frame.top + XFontGetHeight(0) / 2);
        XPaintFrame(&frame, d->colour);
        if (titled) {
            XBtnTextTitleBox(rect, static_cast<int16_t>(XFontStringWidth(text)), &box);
            // Filling the title box with the face colour removes the frame line behind the title.
            XPaintFillRect(&box, XStyleFaceColour());
        }
    }
    // TEXT draws into the whole rect, FRAM into the title box; the font colour is restored
    // afterwards.
    if (titled) {
        const int16_t colour = XFontSetColour(d->colour);
        XFontDrawAligned(text, &box, 1, 1);
        XFontSetColour(colour);
    }
    if (before >= 0) XFontSelect(before);
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}
