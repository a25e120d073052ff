#include "game/flight/playerloss.h"

#include "lib/platform/notyet.h"

int16_t RunInfoPages(int16_t page) {
    NOT_YET_BUILT();
    (void)page;
    return 0;
}
