// XINPCALL: input dispatch over input trees (lib/present/xinput.h): the
// per-frame input step, the tick pass and the draw pass.
//
// Geometry: a list of root nodes is placed in the origin rect and clipped to
// the canvas cut to it; a node's rect is its stored rect aligned in its
// parent's rect (XRectAlign; an alignment field of 3 counts as 0), its clip
// the parent's clip cut to that rect; children use the node's rect and
// clip. Hit tests use the clip, right and bottom exclusive; input callbacks
// get the pointer relative to the node rect's top-left.
//
// The input step turns the frame's pointer, buttons and pending key into
// calls:
// - Button events: while no button is down or released and nothing is
//   pressed, the pending key is peeked; otherwise each button gives press
//   (down while idle), held (down) or release (up after its own capture).
//   A button whose press nobody took (absorbed, states 3 and 4) gives held
//   events and no release; a button pressed while the other is captured
//   gives none.
// - Keys go to the shown and enabled nodes with XIN_KEY_FOCUS and an input
//   callback, in list order, each before its children, until one takes
//   it; a key offered to any of them is consumed even when none took it.
// - A captured node (it took a press in mode 2, 3 or 4) alone sees the
//   buttons until the release, with its rect and clip of the press: mode 2
//   is called at the release only, modes 3 and 4 every step.
// - A press goes to the topmost shown and enabled node under the pointer,
//   children first; a node without an input callback or in mode 0 absorbs
//   it. A node with the raise-on-click layout bit is brought to the front
//   of its siblings first and gets XIN_ACTIVATED.
// - Otherwise the topmost node under the pointer, children first, is
//   called in mode 4 (hover).
//
// The draw pass draws each list from its last node to its head (the head on
// top), each node before its children, with the redraw flag when the pass
// asks for it or the node has XIN_REDRAW or XIN_ALWAYS_REDRAW, and clears
// XIN_REDRAW on every node. The lists of one pass share a stack of 256
// entries: a list that does not fit is not drawn in that pass. The tick pass
// calls the tick callbacks of shown and enabled nodes, each before its
// children.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XInputNode;

// Button states of the dispatcher.
constexpr uint8_t XINPCALL_IDLE = 0;
constexpr uint8_t XINPCALL_FIRST_CAPTURED = 1;
constexpr uint8_t XINPCALL_SECOND_CAPTURED = 2;
constexpr uint8_t XINPCALL_FIRST_ABSORBED = 3;
constexpr uint8_t XINPCALL_SECOND_ABSORBED = 4;

constexpr int16_t XINPCALL_DRAW_STACK = 256;
// A list this long is refused by the draw pass (check 7).
constexpr int16_t XINPCALL_LONGEST_DRAWN = 1024;

// For tests: forgets the capture, the button state and the draw stack.
void XInpCallReset();

// One input step on the list (its first node) and all subtrees.
void XInpCallStep(XInputNode* list);
// The draw pass; the parent rect and clip of a list of roots (none) are the
// origin rect and the canvas cut to it.
void XInpCallDrawTree(XInputNode* list, const XRect* parentRect, const XRect* parentClip, int16_t redraw);
void XInpCallTick(XInputNode* list, int32_t frame);

// Where a root of the root list (or a dialog root) lies: its rect placed
// in the origin rect, and its clip.
void XInpCallPlaceRoot(const XInputNode* node, XRect* rect, XRect* clip);

// Forgets the captured node; the button state becomes idle.
void XInpCallResetCapture();
// The captured node (none), and the button state.
XInputNode* XInpCallGetCaptured();
uint8_t XInpCallGetButtonState();
// A node that goes: when it is the captured node, the capture ends as in
// XInpCallResetCapture.
void XInpCallForgetNode(const XInputNode* node);

// Gives XIN_KEY_FOCUS to the node and takes it from every other node of the
// current root's trees that has XIN_FOCUSABLE and XIN_KEY_FOCUS (the
// node's own children are not visited); the node and every node whose
// focus changed get XIN_REDRAW. Check 11 without a current root at check
// level 2 and above.
void XInpCallSetFocus(XInputNode* node);
// The node's parent within the current root's trees; none for a node of
// the top-level list or one not found.
XInputNode* XInpCallGetParent(const XInputNode* node);
