#include "game/sim/hyper.h"

#include "lib/platform/notyet.h"

uint8_t HyperspacePhase = 0;

void RunHyperspaceSequence() {
    NOT_YET_BUILT();
    HyperspacePhase = 0;  // no sequence to show: the flight goes on at once
}

void ResetHyperspaceState() { HyperspacePhase = 0; }
