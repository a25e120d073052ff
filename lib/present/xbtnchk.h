// XBTNCHK: the check-box class CHCK: a 12-pixel box at the rect's left
// (centred vertically when the rect is at least 12 high) and a label at
// left + 16 in font slot 0, in the node's colour (26 when created).
//
// The box shows pressed while the pointer holds it down over it; a release
// over it toggles the tick and sets XIN_ACTIVATED. The mark (logical 1,
// the box inset by 3) shows while ticked and pressed differ, so while the
// box is held it shows the state a release would give.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xinput.h"

constexpr uint32_t XBTNCHK_TAG = 0x4348434B;  // "CHCK"
constexpr int16_t XBTNCHK_BOX = 12;
constexpr int16_t XBTNCHK_LABEL_X = 16;
constexpr int16_t XBTNCHK_MARK_INSET = 3;

// The class's eight extra bytes (XInputExtra).
struct XBtnChkData {
    XHandle label;  // a zero-terminated copy, or 0
    int16_t colour;
    int16_t ticked;
    int16_t pressed;
};

// Registers CHCK; check 12 when started.
void XBtnChkInit();
void XBtnChkShutdown();
// For tests: forgets the module's state without freeing anything.
void XBtnChkReset();

// A check box under the parent (detached without one) with a copy of the
// label (or none), not ticked; none when no node was made. Check 14 before
// init.
XInputNode* XBtnChkCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                          const char* label, int16_t id);
// The node's data, or none for a node of another class.
XBtnChkData* XBtnChkGetData(XInputNode* node);
// Stores the tick; sets XIN_REDRAW.
void XBtnChkSetChecked(XInputNode* node, int16_t value);
int16_t XBtnChkIsChecked(XInputNode* node);
// The box of a check box at that rect.
void XBtnChkBox(const XRect* rect, XRect* out);

// The INPT create: the label, colour and tick from the class data when it
// has values; layout, state (as stored) and action words from the record.
XInputNode* XBtnChkFromRecord(XInputNode* parent, const XInputRecord* record, const char* text);
// Frees the label; 1.
int16_t XBtnChkDestroy(XInputNode* node);
int16_t XBtnChkDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t XBtnChkInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                     int16_t second, int16_t x, int16_t y);
