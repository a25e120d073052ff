// The game's start-up and shut-down of the support library: its modules
// brought up in one fixed order and taken down in the reverse order, and the
// emergency shut-down that the library's fatal report runs.
#pragma once

#include <cstdint>

#include "lib/platform/xmem.h"
#include "lib/platform/xtimer.h"

// The break hooks, then the pools record kept for OnFatalError and
// OnFatalError registered as the library's shutdown; then the memory
// manager on the pools (false at once when it cannot be set up: nothing
// else is started, the hooks and the shutdown stay), video mode 13h, the
// mouse, the timer with the game's timer callback, input, resources,
// palettes, colour remap, transitions, cursor, dirty rectangles (64), the
// 320 x 200 double-buffered canvas with 8192 scratch bytes, input trees,
// dialogs, the widgets, the actor types, fonts, the view and directory
// lists; last a cleared canvas whose first frame redraws the whole screen
// on both pages. True after a complete start-up.
bool StartLibrary(XMemPools* pools);

// Every module shut down in the reverse order, ending with the memory
// manager (its leak report) and the break hooks. The pools are not given
// back. Only the modules that the start-up brought up are shut down.
void StopLibrary();

// The library's fatal shutdown: the same shut-down as StopLibrary up to the
// memory manager, then the kept pools given back, the sound engine stopped
// and the break hooks removed. Returns 1.
int16_t OnFatalError();

// What differs between the programs' start-ups: the display step, the
// timer's callback and the canvas (which takes the size of the display
// mode that the display step set).
struct LibraryStartup {
    void (*setDisplay)();          // sets the display mode
    XTimerCallback timerCallback;  // none: the timer runs without one
    uint16_t canvasScratchBytes;
    int16_t canvasDoubleBuffer;    // 1: double-buffered, 0: a single buffer
};
// The game's: mode 13h, the sound's timer callback, 8192 scratch bytes and
// a double-buffered canvas.
extern const LibraryStartup kGameLibraryStartup;

// The modules above the memory manager, which must be up, in the start-up
// order with the program's arguments; then a cleared canvas whose first
// frame redraws the whole screen on both pages. StartLibrary runs it with
// the game's arguments; a program with start-up steps of its own around it
// (the installer) calls it itself.
void StartLibraryModules(const LibraryStartup& startup);
// The modules that are up, in the reverse order, then the memory manager
// (its leak report); what is not up is left alone.
void StopLibraryModules();

// Forgets the kept pools record (tests call it first).
void ResetLibStartState();
