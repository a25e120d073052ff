// XBTNTEXT: the input classes TEXT (a line of text centred in a box filled
// with the face colour) and FRAM (a one-pixel frame with its title set
// into the top edge). Neither takes input. Both draw in font slot 0 and in
// the node's colour, 26 when created.
//
// A FRAM's frame runs half the font's height (rounded down) below the
// rect's top, so that the title sits across it; the title's box, as high
// as the font and 4 pixels wider than the title, starts 2 pixels left of
// where the centred title starts and cuts the frame line behind it.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xinput.h"

constexpr uint32_t XBTNTEXT_TAG_TEXT = 0x54455854;  // "TEXT"
constexpr uint32_t XBTNTEXT_TAG_FRAM = 0x4652414D;  // "FRAM"
constexpr int16_t XBTNTEXT_COLOUR = 26;

// The class's extra bytes (XInputExtra).
struct XBtnTextData {
    XHandle text;  // a zero-terminated copy, or 0
    int16_t colour;
};

// Registers TEXT and FRAM; check 12 when started.
void XBtnTextInit();
void XBtnTextShutdown();
// For tests: forgets the module's state without freeing anything.
void XBtnTextReset();

// A TEXT node under the parent (detached without one) with a copy of the
// text (or none); none when no node was made. Check 14 before init.
XInputNode* XBtnTextCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                           const char* text, int16_t id);
// The same with class tag FRAM.
XInputNode* XBtnTextCreateFrame(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                                const char* text, int16_t id);
// The node's data, or none for a node of another class.
XBtnTextData* XBtnTextGetData(XInputNode* node);
// The title box of a FRAM with a title that many pixels wide.
void XBtnTextTitleBox(const XRect* rect, int16_t textWidth, XRect* out);

// The INPT create: TEXT or FRAM by the record's tag, the entry text, the
// colour from the class data when it has values; layout, state with
// XIN_REDRAW and action words from the record.
XInputNode* XBtnTextFromRecord(XInputNode* parent, const XInputRecord* record, const char* text);
// Frees the text; 1.
int16_t XBtnTextDestroy(XInputNode* node);
int16_t XBtnTextDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
