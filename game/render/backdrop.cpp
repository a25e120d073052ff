#include "game/render/backdrop.h"

#include <cstring>

#include "lib/platform/notyet.h"

int32_t AxisStepTables[3][16][3] = {};
int32_t StarGrid[125][3] = {};

void ResetBackdropState() {
    std::memset(AxisStepTables, 0, sizeof(AxisStepTables));
    std::memset(StarGrid, 0, sizeof(StarGrid));
}

void QueueSprite(uint16_t id, uint16_t frame, uint16_t scale, int16_t x, int16_t y, int32_t depth, uint16_t angle) {
    NOT_YET_BUILT();
    (void)id;
    (void)frame;
    (void)scale;
    (void)x;
    (void)y;
    (void)depth;
    (void)angle;
}
