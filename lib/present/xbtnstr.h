// XBTNSTR: the input class STRG, a one-line text field of at most 255
// characters in a sunken black box.
//
// Typing appends the keys the field's filter mode accepts; Backspace (8)
// and Delete (0x5300) remove the last character. A press on the field
// gives it the keyboard focus (XInpCallSetFocus takes it from every other
// focusable node). While focused and enabled, the field paints its caret,
// a 6-pixel underline after the text, on every draw pass: in the light
// colour while XIoBlinkSlow is set, black otherwise. Every key the field
// takes sets XIN_ACTIVATED. A new field has XIN_FOCUSABLE and no focus.
//
// Filter modes (keys of 256 and above are refused in every mode):
//   0  codes 32 to 126
//   1  letters A to Z and a to z
//   2  digits, and "-" only as the first character of an empty field
//   3  letters, digits, "_" and "-"
//   other: nothing
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xinput.h"

constexpr uint32_t XBTNSTR_TAG = 0x53545247;  // "STRG"
// Characters a field holds, and the size of its buffer.
constexpr int16_t XBTNSTR_LONGEST = 255;
constexpr int16_t XBTNSTR_BUFFER = 256;
constexpr uint16_t XBTNSTR_KEY_BACKSPACE = 8;
constexpr uint16_t XBTNSTR_KEY_DELETE = 0x5300;

// The class's extra bytes (XInputExtra).
struct XBtnStrData {
    XHandle text;  // a 256-byte buffer holding the zero-terminated text, or 0
    uint8_t filter;
};

// Registers STRG; check 12 when started.
void XBtnStrInit();
void XBtnStrShutdown();
// For tests: forgets the module's state without freeing anything.
void XBtnStrReset();

// A field under the parent (detached without one) holding at most 255
// characters of the initial text (none: empty); none when no node was
// made. Check 14 before init.
XInputNode* XBtnStrCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                          const char* text, uint8_t filter, int16_t id);
// The field's data, or none for a node of another class.
XBtnStrData* XBtnStrGetData(XInputNode* node);
// Copies at most size - 1 characters of the text and a terminator into the
// buffer (empty when the field has no text buffer). No buffer: check 8.
void XBtnStrGetText(XInputNode* node, char* buffer, int16_t size);
// Appends the character to a 256-byte text buffer: 0 when it already holds
// 255 characters, else 1. A character outside 0 to 255 fails check 7.
int16_t XBtnStrAppendChar(char* text, int16_t character);
// 1 when the filter mode lets the key into a field holding `length`
// characters.
int16_t XBtnStrAccepts(uint8_t filter, uint16_t key, int16_t length);

// The INPT create: filter mode 3 unless the class data gives one, the
// entry text as initial text; layout and action words from the record, its
// state with XIN_REDRAW and XIN_FOCUSABLE added and XIN_KEY_FOCUS taken
// away.
XInputNode* XBtnStrFromRecord(XInputNode* parent, const XInputRecord* record, const char* text);
// Frees the text buffer; 1.
int16_t XBtnStrDestroy(XInputNode* node);
int16_t XBtnStrDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t XBtnStrInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                     int16_t second, int16_t x, int16_t y);
