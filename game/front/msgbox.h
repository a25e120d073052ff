// The message box: a small modal box of 150 x 50 pixels in the middle of the
// screen with one or two lines of text and one or two buttons, run as a
// library dialog over whatever screen is up; and the prompt that asks the
// player to put the CD back when a file operation on the CD drive fails.
// Nothing here depends on the game's screens: the installer builds its boxes
// from the same callbacks.
//
// The buttons carry hot keys: the first button the first letter of its
// label, the second the first letter of its label that differs from the
// first label's first letter. Only the lower-case letter presses a button.
// Tab moves the focus frame between the buttons, Enter presses the framed
// one. The labels are drawn in font slot 1, the text in font slot 1 too;
// fonts 0 and 1 must be loaded.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"
#include "lib/present/xinput.h"

// The number (1 or 2) of the button that Tab and Enter act on; 1 when a box
// opens.
extern int16_t MessageBoxFocus;

// A button drawn with DrawMessageBoxButton shows its label in logical
// colour 1 instead of 6 while it carries this mark (user flag A).
constexpr uint16_t kMessageButtonUnavailable = XIN_USER_A;

// Runs the box: line2 may be null (one line), label2 null gives one button.
// The dialog result: 1 for the first button, 2 for the second, 0 when the
// dialog ended without a choice (the library result ended the loops). The
// box is gone when it returns.
int16_t ShowMessageBox(const char* line1, const char* line2, const char* label1, const char* label2);

// The hot-key index of the second button: the first position of label2 whose
// letter differs from label1's first letter, scanning while both labels
// last; 1 when label2 runs out first (or both together).
int16_t SecondHotKeyIndex(const char* label1, const char* label2);

// The file layer's media callback: asks for the CD with "Retry" and "Fail"
// over the screen that is up, keeping its result code and pausing the sound
// objects meanwhile. 0 to try the failed operation again, 1 to give up.
int32_t PromptReinsertCd();

// Tick callbacks of the buttons: a click sets the dialog result to 1 or 2.
// Both return 1.
int16_t OnMessageBoxButton1(XInputNode* node, int32_t frame);
int16_t OnMessageBoxButton2(XInputNode* node, int32_t frame);
// Input callback of the text panel, which is offered keys before the
// buttons: Tab moves the focus (and takes the key), Enter activates the
// focused button (and leaves the key to the buttons).
int16_t MessageBoxKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y);
// Input callback of the buttons: the lower-case hot-key letter clicks the
// button; everything else goes to the push button's own input.
int16_t MessageBoxButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                              int16_t second, int16_t x, int16_t y);
// Draw callbacks of the text panel and of the buttons (both paint only
// with the redraw flag). Both return 1.
int16_t DrawMessageBoxText(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DrawMessageBoxButton(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// Puts the focus back as the program starts (tests call it first).
void ResetMessageBoxState();
