// The shell: what every front-end screen shares. The shell record with the
// front end's common resources and the current and previous screen, the
// openers for files in the resource folder and in the install directory,
// the one call that runs a screen's view loop, and the skip keys of
// cut-scenes.
#pragma once

#include <cstdint>

#include "lib/platform/xres.h"
#include "pc/pc.h"

struct XPalette;
struct XActor;

// A front-end state. 910 as a next id means: take the next id from the
// screen queue.
using ScreenId = int16_t;

// The front end's common resources and the state of the screen chain. The
// record lives in the game driver for the whole run; the shell keeps a
// pointer to it (Shell), which every screen receives.
struct ShellRecord {
    XResFile* resourceFile = nullptr;  // "dravon.pqd"
    XPalette* palette = nullptr;       // "standard"
    XActor* icons = nullptr;           // ANIM "icons" (also the dialog pieces)
    XActor* cursors = nullptr;         // ANIM "cursors"
    int16_t font6Slot = 1;             // font slot of "font6"
    int16_t font8Slot = 0;             // font slot of "font8"
    ScreenId current = 0;
    ScreenId previous = 1;
    int16_t skip = 0;  // set when the player skipped the current screen
};

// The record of the run; null until the driver points it at its record.
extern ShellRecord* Shell;

// The two ids of the record (0 while there is no record).
ScreenId GetCurrentScreen();
ScreenId GetPreviousScreen();
// Sets or reads the skip flag.
void SetSkipFlag();
int16_t GetSkipFlag();

// Puts the shell pointer back as the program starts (tests call it first).
void ResetShellState();
