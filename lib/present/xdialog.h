// XDIALOG: modal dialogs over the view, and the joystick calibration
// prompt.
//
// XDialogRun runs a detached input tree as a modal dialog: its root joins
// the dialog stack (the roots of the open dialogs, oldest first, linked
// through their sibling links; the last is the modal root of XINPUT), and
// until a callback sets a nonzero dialog result (or the library result
// ends the program's loops, as Esc does) only the dialog's tree gets
// input steps, ticks and draw passes. The screen under it is frozen:
// films, actors, palette cycling, sound objects, the screen's own trees
// and its frame hook get nothing. The root is placed in the origin rect
// like a root of the root list.
//
// The screen is saved when a dialog opens and restored when it ends. On a
// double-buffered canvas the first dialog copies the front canvas into the
// screen shadow (whose maintenance is off while dialogs are open) and the
// end of each dialog copies it back, drawing the dialogs still open, so the
// screen comes back pixel for pixel. On a single-buffered canvas the view
// is redrawn whole instead.
//
// The joystick prompt (XJoyCalRun) is a 300 x 40 box in the middle of the
// canvas that asks for the stick's centre, its top-left and its
// bottom-right corner, a button press each, and a fourth press to close.
// Its texts come from the program (GetCalibrationText). The module fills
// the dialogIsOpen and joyCalRun entries of XUpcalls, so that the input
// poll's Alt+C opens the prompt only while no dialog is open.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XInputNode;

constexpr int16_t XJOYCAL_WIDTH = 300;
constexpr int16_t XJOYCAL_HEIGHT = 40;
// The prompt's steps (in its node's action flag) and text kinds.
constexpr int16_t XJOYCAL_STEPS = 4;
constexpr int16_t XJOYCAL_TEXT_CENTRE = 0;
constexpr int16_t XJOYCAL_TEXT_TOP_LEFT = 1;
constexpr int16_t XJOYCAL_TEXT_BOTTOM_RIGHT = 2;
constexpr int16_t XJOYCAL_TEXT_BYTES = 64;
// The caption's colours: its shadow one pixel right and down, then the text.
constexpr int16_t XJOYCAL_SHADOW_COLOUR = 16;
constexpr int16_t XJOYCAL_TEXT_COLOUR = 15;

// Check 12 when started; fills the upcall entries.
void XDialogInit();
// Clears the upcall entries.
void XDialogShutdown();
// For tests: forgets the module's state without freeing anything.
void XDialogReset();

// Appends the root to the stack and makes it the modal root. Check 14
// before init, 9 for none, 11 for a root that is linked to a sibling.
void XDialogPush(XInputNode* root);
// Takes the root off the stack (check 11 when it is not on it); the last
// remaining root, or none, becomes the modal root.
void XDialogPop(XInputNode* root);
// The draw pass of the trees of every open dialog, oldest first.
void XDialogDrawAll(int16_t redraw);
// Nonzero while a dialog is open.
int16_t XDialogIsOpen();
// Runs the dialog loop on the detached root; the dialog result. Check 14
// before init or without a current view.
int16_t XDialogRun(XInputNode* root);
void XDialogSetResult(int16_t value);
int16_t XDialogGetResult();
void XDialogClearResult();
// The two halves of the screen handling of XDialogRun: the save keeps the
// view's clip in `saved` and narrows it to the root's clip; the restore
// puts the screen back and the clip to `saved`.
void XDialogSaveScreen(const XInputNode* root, XRect* saved);
void XDialogRestoreScreen(const XRect* saved);

// The joystick calibration prompt: 1 when all four presses were made, 0
// when the loop ended otherwise (the library result was set). The argument
// is not used (the upcall table passes one).
int16_t XJoyCalRun(int16_t unused);
int16_t XJoyCalTick(XInputNode* node, int32_t frame);
int16_t XJoyCalDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// Provided by each program: the prompt's text of the kind (centre, top-left
// corner, bottom-right corner) written zero-terminated into the buffer of
// `size` bytes, cut to fit.
void GetCalibrationText(char* buffer, int16_t size, int16_t kind);
