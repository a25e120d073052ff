#include "game/front/frontend.h"

#include "lib/platform/notyet.h"

void StopFrontEnd(int16_t keepBanks) {
    NOT_YET_BUILT();
    (void)keepBanks;
}
