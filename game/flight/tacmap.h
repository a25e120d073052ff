// The tactical map: whether its data is loaded for this flight.
#pragma once

#include <cstdint>

// 1 once the map's images and data are loaded.
extern uint8_t TacMapLoaded;

// Not loaded, as at program start (tests call it first).
void ResetTacMapState();
