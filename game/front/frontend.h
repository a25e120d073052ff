// Front-end start-up and shut-down, screen entry and exit, the Esc hook of
// every screen and the rule that skips some cut-scenes.
//
// The shell's resources (RESOURCE\DRAVON.PQD with the palette "standard",
// the ANIM actors "icons" and "cursors" and the fonts "font8" and "font6")
// are loaded once at start-up and kept off the lists that every screen's
// clean-up frees, so they serve every screen of the run.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xmem.h"

struct XPalette;

// The library started on the pools and the screenshot hook set; the screen
// cleared (unless the current state is 140); with bankFlag 0 the front-end
// sound banks opened with the music flag; the craft texts and game text;
// frame period 20; the cursor hidden; the shell's resources loaded and
// shown, the logical colours built, the whole screen marked for redraw on
// both pages; the resources taken off the screens' lists; the screen shadow
// on and the arrow cursor; the front options; the disc-retry prompt for the
// stream drive. A missing DRAVON.PQD or resource of it ends the game through
// FatalExit with a message that names it.
void StartFrontEnd(XMemPools* pools, int16_t bankFlag, int16_t musicFlag);
// The shell's resources freed, the texts freed, with keepBanks 0 the sound
// banks closed, the screen cleared (unless the current state is 290), and
// the library stopped. Nothing when the front end was not started.
void StopFrontEnd(int16_t keepBanks);

// On entering a state: the library's result reset, the Esc hook set, the
// current id and a clear skip flag, the state's music cues and captions.
void EnterScreen(ScreenId id);
// On leaving it: its captions stopped, the music of the next state (the
// library result; flights and the film viewer are entered with the launch
// scene's music), the previous id, a fade-out when the player skipped, and
// the screen copied into the shadow.
void LeaveScreen(ScreenId id);

// The quit hook of every screen: the pilot's computer, whose answer becomes
// the library result. Esc does nothing (the current result is returned)
// while a dialog is open, a transition runs or on the screen's first frame.
// Without a mouse, a stick switched on by this Esc is calibrated first;
// with the development switch of resdlg on, the resource dialog runs
// before the computer.
int16_t OnShellEscape(int32_t key);

// The screen faded out to black through the transition module.
void FadeOutScreen();
// Runs the pending transition over the canvas, with the cursor's show
// brackets while the cursor is visible.
void RunScreenTransition(int16_t fullShow);

// With the cut-scene option off: 120 gives 121, 130 gives 131 and 270 gives
// 4, the skipped scene's entry music applied, and the skip flag set when
// setSkip is nonzero. Any other id, or the option on: the id itself.
ScreenId SkipCutScene(ScreenId id, int16_t setSkip);

// The library's screenshot hook: the picture with the palette's colours as
// the next screen%d.pcx.
void WriteScreenshotHook(uint8_t* pixels, int16_t width, int16_t height, XPalette* palette);

// Nothing started, as the program starts (tests call it first).
void ResetFrontEndState();
