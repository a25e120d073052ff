#include "game/sim/hyper.h"

uint8_t HyperspacePhase = 0;

void ResetHyperspaceState() { HyperspacePhase = 0; }
