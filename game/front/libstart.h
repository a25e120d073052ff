// The game's start-up and shut-down of the support library: its modules
// brought up in one fixed order and taken down in the reverse order, and the
// emergency shut-down that the library's fatal report runs.
#pragma once

#include <cstdint>

#include "lib/platform/xmem.h"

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

// Forgets the kept pools record (tests call it first).
void ResetLibStartState();
