#include "game/flight/controls.h"

#include "game/sim/hyper.h"
#include "lib/platform/notyet.h"

uint16_t CurrentTarget = 0xFFFF;
uint16_t PreviousTarget = 0xFFFF;
uint16_t IgnoreTarget = 0xFFFF;
std::array<uint16_t, 3> TargetMemory = {0xFFFF, 0xFFFF, 0xFFFF};

void ReadFrameInput() {
    NOT_YET_BUILT();
    // No flight key works while the hyperspace sequence runs.
    if (HyperspacePhase != 0) RunHyperspaceSequence();
}

uint8_t IsTargetInSights(uint16_t id, uint8_t strict) {
    NOT_YET_BUILT();
    (void)id;
    (void)strict;
    return 0;
}

void ResetControlsState() {
    CurrentTarget = 0xFFFF;
    PreviousTarget = 0xFFFF;
    IgnoreTarget = 0xFFFF;
    TargetMemory.fill(0xFFFF);
}

void DrawTargetBracket(uint16_t id) {
    NOT_YET_BUILT();
    (void)id;
}
