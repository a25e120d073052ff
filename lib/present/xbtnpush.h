// XBTNPUSH: push buttons, the input classes BUTN (an outlined bevelled
// button, its label in font slot 0) and SBTN (a bevelled panel, its label
// in font slot 1).
//
// A button shows pressed while the pointer holds it down over it and
// reports a click through XIN_ACTIVATED when the button is released over
// it (the last held event, or the press when there was none, found the
// pointer inside). Either button works. Buttons take no keys. Nodes are
// made in mode 3 (XIN_MODE_DRAG), with the class's six extra bytes.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xinput.h"

constexpr uint32_t XBTNPUSH_TAG_BUTN = 0x4255544E;  // "BUTN"
constexpr uint32_t XBTNPUSH_TAG_SBTN = 0x5342544E;  // "SBTN"

// The class's extra bytes (XInputExtra).
struct XBtnPushData {
    XHandle label;  // a zero-terminated copy of the label, or 0
    int16_t spare;  // always 0 here (menus keep a hot-key index in it)
    int16_t pressed;
};

// Registers BUTN and then SBTN; check 12 when started.
void XBtnPushInit();
// Unregisters SBTN and BUTN.
void XBtnPushShutdown();
// For tests: forgets the module's state without freeing anything.
void XBtnPushReset();

// A button under the parent (detached without one) with the rect,
// priority, tick callback (or none), label (or none) and id; none when no
// node was made. A label that cannot be had leaves the button without one.
// Check 14 before init.
XInputNode* XBtnPushCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                           const char* label, int16_t id);
// The same with class tag SBTN.
XInputNode* XBtnPushCreateSmall(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                                const char* label, int16_t id);
// The label becomes a copy of the text (empty for none); sets XIN_REDRAW.
void XBtnPushSetLabel(XInputNode* node, const char* text);
// The button's data, or none for a node of another class.
XBtnPushData* XBtnPushGetData(XInputNode* node);

// Label handles, shared with the other widgets that carry a text: a
// zero-terminated copy of the text in a new handle (memory type 0), or 0
// for none or when memory fails; and the text of such a handle copied into
// a buffer of `size` bytes (cut, always terminated; empty for handle 0).
// Nothing is drawn from a locked handle: widgets draw from the copy.
XHandle XBtnPushCopyText(const char* text);
// The pressed word of a button-like widget followed through one input
// call's events (the second button's when it has one, else the first's):
// a press sets it, a held event sets it while the pointer (relative to the
// rect) is inside the rect, a release clears it. 1 for a click: a release
// while pressed.
int16_t XBtnPushFollow(int16_t* pressed, const XRect* rect, int16_t first, int16_t second, int16_t x, int16_t y);
void XBtnPushReadText(XHandle handle, char* buffer, int16_t size);

// The INPT create: BUTN or SBTN by the record's tag, with its rect,
// priority and id and the text as label; then its layout, its state with
// XIN_REDRAW and its action words.
XInputNode* XBtnPushFromRecord(XInputNode* parent, const XInputRecord* record, const char* text);
// Frees the label; 1.
int16_t XBtnPushDestroy(XInputNode* node);
int16_t XBtnPushDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t XBtnPushInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                      int16_t second, int16_t x, int16_t y);
