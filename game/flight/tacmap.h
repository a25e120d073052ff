// The tactical map: a full-screen page showing the battle area from above
// with an icon for every object, grid lines, labels and target keys.
#pragma once

#include <cstdint>

// 1 once the map's images and data are loaded.
extern uint8_t TacMapLoaded;

// The map page: runs its own loop until a key leaves it. Returns -1 for the
// previous page (Left), 1 for the next page (Right) and 0 to leave the pages
// (Esc, 'm', 'q', F1); the frame's key word is left at 'm'.
int16_t RunTacticalMap();

// Not loaded, as at program start (tests call it first).
void ResetTacMapState();
