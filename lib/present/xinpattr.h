// XINPATTR: the accessors of input nodes (lib/present/xinput.h): state
// bits, layout bits, rect, priority and callbacks. Each takes the node
// first; a none node fails check 9 (and, at check level 3, an address that
// is not a live small block). Setters and clearers change only their bits;
// testers answer the masked bit, nonzero when set. The id, the input mode
// and the two action words are written directly.
#pragma once

#include <cstdint>

#include "lib/present/xinput.h"

// ---------------------------------------------------------------- state and layout bits
void XInpAttrShow(XInputNode* node);
void XInpAttrHide(XInputNode* node);
uint16_t XInpAttrIsShown(const XInputNode* node);
void XInpAttrEnable(XInputNode* node);
void XInpAttrDisable(XInputNode* node);
uint16_t XInpAttrIsEnabled(const XInputNode* node);
void XInpAttrSetOwnsData(XInputNode* node);
void XInpAttrClearOwnsData(XInputNode* node);
uint16_t XInpAttrOwnsData(const XInputNode* node);
void XInpAttrSetMarkDirty(XInputNode* node);
void XInpAttrClearMarkDirty(XInputNode* node);
uint16_t XInpAttrGetMarkDirty(const XInputNode* node);
void XInpAttrSetAlwaysRedraw(XInputNode* node);
void XInpAttrClearAlwaysRedraw(XInputNode* node);
uint16_t XInpAttrGetAlwaysRedraw(const XInputNode* node);
void XInpAttrSetRedraw(XInputNode* node);
void XInpAttrClearRedraw(XInputNode* node);
uint16_t XInpAttrNeedsRedraw(const XInputNode* node);
void XInpAttrSetActivated(XInputNode* node);
void XInpAttrClearActivated(XInputNode* node);
uint16_t XInpAttrIsActivated(const XInputNode* node);
void XInpAttrSetUserFlagA(XInputNode* node);
void XInpAttrClearUserFlagA(XInputNode* node);
uint16_t XInpAttrGetUserFlagA(const XInputNode* node);
void XInpAttrSetUserFlagB(XInputNode* node);
void XInpAttrClearUserFlagB(XInputNode* node);
uint16_t XInpAttrGetUserFlagB(const XInputNode* node);
void XInpAttrSetRaiseOnClick(XInputNode* node);
void XInpAttrClearRaiseOnClick(XInputNode* node);
uint16_t XInpAttrGetRaiseOnClick(const XInputNode* node);
void XInpAttrSetOnTop(XInputNode* node);
void XInpAttrClearOnTop(XInputNode* node);
uint16_t XInpAttrGetOnTop(const XInputNode* node);
// Show and enable together; hide and disable together.
void XInpAttrShowEnable(XInputNode* node);
void XInpAttrHideDisable(XInputNode* node);
// Tests and clears XIN_ACTIVATED; the test.
uint16_t XInpAttrTakeActivated(XInputNode* node);

// Clears both alignment fields, then stores a horizontal 1 or 2 in bits 0-1
// and a vertical 1 or 2 in bits 4-5 (any other value leaves the field 0).
void XInpAttrSetAlign(XInputNode* node, int16_t horizontal, int16_t vertical);
void XInpAttrGetAlign(const XInputNode* node, int16_t* horizontal, int16_t* vertical);

// ---------------------------------------------------------------- geometry, priority, callbacks
// The stored rect (relative to the parent as the alignment says).
void XInpAttrSetRect(XInputNode* node, const XRect* rect);
void XInpAttrGetRect(const XInputNode* node, XRect* rect);
// Moves the stored rect so that its top-left is (x, y), keeping its size.
void XInpAttrMoveTo(XInputNode* node, int16_t x, int16_t y);
// The node keeps its place among its siblings (the order is made when it
// is linked and by XInpAttrBringToFront).
void XInpAttrSetPriority(XInputNode* node, int16_t priority);
void XInpAttrGetPriority(const XInputNode* node, int16_t* priority);
void XInpAttrSetDrawFunc(XInputNode* node, XInputDrawFn draw);
XInputDrawFn XInpAttrGetDrawFunc(const XInputNode* node);
void XInpAttrSetInputFunc(XInputNode* node, XInputInputFn input);
XInputInputFn XInpAttrGetInputFunc(const XInputNode* node);
void XInpAttrSetTickFunc(XInputNode* node, XInputTickFn tick);
XInputTickFn XInpAttrGetTickFunc(const XInputNode* node);
// Moves the node to the head of its parent's child list (found in the
// current root's trees; a node of the top-level list stays), numbers the
// siblings from it along the list 100, 101, ... clearing their on-top bits,
// and sets the moved node's on-top bit and XIN_REDRAW.
void XInpAttrBringToFront(XInputNode* node);
