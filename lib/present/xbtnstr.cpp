// XBTNSTR: the text-field class STRG.
#include "lib/present/xbtnstr.h"

#include <algorithm>
#include <cstring>

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"

namespace {

const char* const kModule = "XBTNSTR.C";
// Filter mode for fields from records without class data: letters, digits, "_" and "-".
constexpr uint8_t kRecordFilter = 3;
constexpr int16_t kTextInset = 3;
// The caret starts 4 pixels past the text's width, 11 below the top, and is 6 pixels long.
constexpr int16_t kCaretX = 4;
constexpr int16_t kCaretY = 11;
constexpr int16_t kCaretLength = 6;

// Module state: Create refuses until Init sets started, and Init refuses to run twice.
struct XBtnStrState {
    int16_t started = 0;
};

XBtnStrState xbtnstr;

// Every public call goes through here; a node of another class yields nullptr.
XBtnStrData* Data(XInputNode* node) {
    if (XInputNodeOk(kModule, node) == 0 || node->tag != XBTNSTR_TAG) return nullptr;
    return static_cast<XBtnStrData*>(XInputExtra(node));
}

// ASCII ranges only; codes above 127 are neither letters nor digits.
bool Letter(uint16_t k) { return (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }
bool Digit(uint16_t k) { return k >= '0' && k <= '9'; }

// The field's text (empty without a buffer).
void Text(const XBtnStrData& d, char (&out)[XBTNSTR_BUFFER]) {
    // Emptied first, so a field without a buffer reads as empty.
    out[0] = '\0';
    if (d.text == 0) return;
    // The whole buffer is copied under the lock and released at once, so callers work on a copy
    // without holding the handle.
    std::memcpy(out, XMemHdlLock(d.text), XBTNSTR_BUFFER);
    XMemHdlUnlock(d.text);
    // Forces a terminator at index 255 whatever the buffer holds.
    out[XBTNSTR_LONGEST] = '\0';
}

}  // namespace

void XBtnStrInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xbtnstr.started == 0)) return;
    // Registered with a destroy callback so the text handle is freed along with the node.
    XInputRegisterClass(XBTNSTR_TAG, XBtnStrFromRecord, XBtnStrDestroy);
    xbtnstr.started = 1;
}

void XBtnStrShutdown() {
    if (xbtnstr.started == 0) return;
    XInputUnregisterClass(XBTNSTR_TAG);
    xbtnstr.started = 0;
}

void XBtnStrReset() { xbtnstr = XBtnStrState{}; }

XInputNode* XBtnStrCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                          const char* text, uint8_t filter, int16_t id) {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xbtnstr.started != 0)) return nullptr;
    XInputNode* node = XInputCreateChild(parent, rect, priority, sizeof(XBtnStrData));
    if (node == nullptr) return nullptr;
    node->tag = XBTNSTR_TAG;
    // The field can take focus but starts without it.
    node->state = static_cast<uint16_t>((node->state | XIN_FOCUSABLE) & ~XIN_KEY_FOCUS);
    node->draw = XBtnStrDraw;
    node->input = XBtnStrInput;
    node->tick = tick;
    node->id = id;
    auto* d = static_cast<XBtnStrData*>(XInputExtra(node));
    d->filter = filter;
    // If allocation fails the field is still created with text 0; Input then refuses every event
    // and Draw shows an empty box.
    d->text = XMemHdlAlloc(XBTNSTR_BUFFER, 0);
    if (d->text != 0) {
        auto* p = static_cast<char*>(XMemHdlLock(d->text));
        std::memset(p, 0, XBTNSTR_BUFFER);
        // Zero-filled first and copied with at most 255 characters, so byte 255 stays a
        // terminator; a 300-character text keeps its first 255.
        if (text != nullptr) std::strncpy(p, text, XBTNSTR_LONGEST);
        XMemHdlUnlock(d->text);
    }
    return node;
}

XBtnStrData* XBtnStrGetData(XInputNode* node) { return Data(node); }

void XBtnStrGetText(XInputNode* node, char* buffer, int16_t size) {
    const XBtnStrData* d = Data(node);
    // A null buffer is reported as XERR_STRING; a size of 0 or less writes nothing.
    if (!XLIB_OK(kModule, XERR_STRING, buffer != nullptr) || size <= 0) return;
    // Emptied before the node is checked, so a node of another class leaves an empty string.
    buffer[0] = '\0';
    if (d == nullptr) return;
    char text[XBTNSTR_BUFFER];
    Text(*d, text);
    // Truncated to leave room for the terminator: size 10 with "hello world" gives "hello wor".
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

int16_t XBtnStrAppendChar(char* text, int16_t character) {
    if (!XLIB_OK(kModule, XERR_POINTER, text != nullptr)) return 0;
    if (!XLIB_OK(kModule, XERR_BOUNDS, character >= 0 && character <= 255)) return 0;
    // The length is searched for only within the first 255 bytes; reaching 255 means the field is
    // full.
    const size_t length = strnlen(text, XBTNSTR_LONGEST);
    if (length >= static_cast<size_t>(XBTNSTR_LONGEST)) return 0;
    // With length at most 254, both writes land inside the 256-byte buffer.
    text[length] = static_cast<char>(character);
    text[length + 1] = '\0';
    return 1;
}

int16_t XBtnStrAccepts(uint8_t filter, uint16_t key, int16_t length) {
    // Keys above 255, such as Delete 0x5300, are refused in every mode.
    if (key > 255) return 0;
    switch (filter) {
    case 0: return key >= 32 && key <= 126 ? 1 : 0;
    case 1: return Letter(key) ? 1 : 0;
    // "-" is accepted only into an empty field: "-12" can be typed, "1-2" cannot.
    case 2: return Digit(key) || (key == '-' && length == 0) ? 1 : 0;
    case 3: return Letter(key) || Digit(key) || key == '_' || key == '-' ? 1 : 0;
    default: return 0;
    }
}

XInputNode* XBtnStrFromRecord(XInputNode* parent, const XInputRecord* record, const char* text) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return nullptr;
    // A nonzero first class-data word means the filter byte at +2 is present.
    const uint8_t filter = XInputRecordWord(record, XINPUT_CLASS_DATA) != 0
                               ? XInputRecordByte(record, XINPUT_CLASS_DATA + 2)
                               : kRecordFilter;
    XInputNode* node = XBtnStrCreate(parent, &record->rect, record->priority, nullptr, text, filter, record->id);
    if (node == nullptr) return nullptr;
    node->layout = record->layout;
    // The record's state replaces the created one, so focusable and no-focus are applied again
    // alongside XIN_REDRAW.
    node->state = static_cast<uint16_t>((record->state | XIN_REDRAW | XIN_FOCUSABLE) & ~XIN_KEY_FOCUS);
    node->actionFlag = record->actionFlag;
    node->actionCode = record->actionCode;
    return node;
}

int16_t XBtnStrDestroy(XInputNode* node) {
    // The handle is zeroed after freeing, so a second call frees nothing; nodes of other classes
    // still return 1.
    if (XBtnStrData* d = Data(node); d != nullptr && d->text != 0) {
        XMemHdlFree(d->text);
        d->text = 0;
    }
    return 1;
}

int16_t XBtnStrDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    const XBtnStrData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return 0;
    char text[XBTNSTR_BUFFER];
    // The text is read even without a redraw because the caret's position needs its width.
    Text(*d, text);
    bool painted = false;
    if (redraw != 0) {
        XStyleDrawField(rect);
        if (d->text != 0) {
            XFontDrawAt(text, static_cast<int16_t>(rect->left + kTextInset), static_cast<int16_t>(rect->top + kTextInset),
                        0, XStyleLightColour());
        }
        painted = true;
    }
    // The caret is drawn on every pass, redraw or not, so its blinking colour keeps updating while
    // the field is focused and enabled.
    if ((node->state & (XIN_ENABLED | XIN_KEY_FOCUS)) == (XIN_ENABLED | XIN_KEY_FOCUS)) {
        // Width is measured in font 0; the previous font is restored only when the select reported
        // one (not negative).
        const int16_t before = XFontSelect(0);
        const auto width = static_cast<int16_t>(XFontStringWidth(text));
        if (before >= 0) XFontSelect(before);
        const int16_t colour = XIoBlinkSlow() != 0 ? XStyleLightColour() : static_cast<int16_t>(XRemapColour(0));
        XPaintHLine(static_cast<int16_t>(rect->left + kCaretX + width), static_cast<int16_t>(rect->top + kCaretY),
                    kCaretLength, colour);
        painted = true;
    }
    // The clip is added to the dirty list only when something was painted and the node has
    // XIN_MARK_DIRTY.
    if (painted && (node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return painted ? 1 : 0;
}

int16_t XBtnStrInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                     int16_t, int16_t) {
    XBtnStrData* d = Data(node);
    // Without a text buffer the field takes no input at all.
    if (d == nullptr || d->text == 0) return 0;
    bool taken = false;
    if (key == 0) {
        // Pointer events other than a press are not taken; a press moves the focus to this field.
        if (first != XIN_EVENT_PRESS && second != XIN_EVENT_PRESS) return 0;
        XInpCallSetFocus(node);
        taken = true;
    } else {
        // The buffer is edited in place under the lock and unlocked before leaving this branch.
        auto* text = static_cast<char*>(XMemHdlLock(d->text));
        const auto length = static_cast<int16_t>(strnlen(text, XBTNSTR_LONGEST));
        if (key == XBTNSTR_KEY_BACKSPACE || key == XBTNSTR_KEY_DELETE) {
            // Removing from an empty field still counts as taken, so XIN_ACTIVATED is raised.
            if (length > 0) text[length - 1] = '\0';
            taken = true;
        } else if (XBtnStrAccepts(d->filter, key, length) != 0) {
            // A full field makes the append return 0, so the key is not taken and no redraw is
            // requested.
            taken = XBtnStrAppendChar(text, static_cast<int16_t>(key)) != 0;
        }
        XMemHdlUnlock(d->text);
    }
    if (!taken) return 0;
    node->state |= XIN_REDRAW | XIN_ACTIVATED;
    return 1;
}
