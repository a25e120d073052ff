#include "game/sim/arrival.h"

#include "lib/platform/notyet.h"

uint16_t GetFlightGroupCurrentWaypoint(uint16_t group) {
    NOT_YET_BUILT();
    (void)group;
    return 0x8000;
}
