#include "game/sim/mission.h"

#include "lib/platform/notyet.h"

uint8_t TrainingFlight = 0;

bool GetFlightGroupWaypoint(uint16_t group, uint16_t n, int16_t& x, int16_t& y, int16_t& z) {
    NOT_YET_BUILT();
    (void)group;
    (void)n;
    x = 0;
    y = 0;
    z = 0;
    return false;
}
